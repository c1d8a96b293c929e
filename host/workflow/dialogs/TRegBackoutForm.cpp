/*
 * Lays out three radio groups and turns the clerk's choices into a code, a text and a disposition
 * number. PreCutover picks which groups count and must be set before the dialog is shown, since
 * showEvent swaps the groups and clears the old choice by it. Clicks run through choiceChanged or
 * straight to updateOk, which asks RegBackout whether OK may be pressed. The reading methods look
 * at the buttons anew at each call and keep no result.
 */
#include "host/workflow/dialogs/TRegBackoutForm.h"

#include "core/MainWindowServices.h"
#include "host/workflow/dialogs/RegBackoutRules.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Hands the button group back through the reference parameter; the box owns it. Button ids are the
// positions in items, which the RegBackout functions expect.
QGroupBox* radioGroup(QWidget* parent, const QString& caption, const QStringList& items, QButtonGroup*& group) {
    auto* box = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    return box;
}

void clearChoice(QButtonGroup* group) {
    // An exclusive group refuses to uncheck its checked button, so exclusiveness is lifted while
    // the buttons are cleared.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

} // namespace

TRegBackoutForm::TRegBackoutForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Registration Backout"));
    // Placed by hand so that the disposition group's height can move the rest.
    gbDisposition = radioGroup(this, QStringLiteral(" Inventory Disposition "), RegBackout::DispositionCaptions(),
                               rgDisposition);
    gbDisposition->setToolTip(QStringLiteral("Indicate how inventory should be handled"));
    gbDisposition->setGeometry(8, 8, 420, 100);
    gbPreCutover = radioGroup(this, QStringLiteral("Precutover Inventory Disposition"),
                              RegBackout::PreCutoverCaptions(), rgPreCutover);
    // Same rectangle as gbDisposition: the two groups take turns in one place, and showEvent sees
    // that they are not visible together.
    gbPreCutover->setGeometry(8, 8, 420, 100);
    gbPreCutover->hide();
    lbText = new QLabel(QStringLiteral("A reason code is required for backout registrations. Press OK to backout "
                                       "this registration."),
                        this);
    lbText->setWordWrap(true);
    lbText->setGeometry(8, 116, 420, 36);
    gbReason = new QGroupBox(QStringLiteral(" Reason Code "), this);
    auto* grid = new QGridLayout(gbReason);
    rgReason = new QButtonGroup(gbReason);
    const QStringList& reasons = RegBackout::ReasonCaptions();
    for (int i = 0; i < reasons.size(); ++i) {
        auto* b = new QRadioButton(reasons[i], gbReason);
        rgReason->addButton(b, i);
        grid->addWidget(b, i, 0);
    }
    edOther = new QLineEdit(gbReason);
    edOther->setMaxLength(30);
    edOther->setEnabled(false);
    grid->addWidget(edOther, RegBackout::OtherItem, 1);
    gbReason->setGeometry(8, 160, 420, 330);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnOK->setGeometry(260, 498, 80, 28);
    btnCancel->setGeometry(348, 498, 80, 28);
    btnOK->setDefault(true);
    setFixedSize(436, 534);
    // The distance from the disposition group to the text, 116 - 8 = 108, is taken once here,
    // before anything moves.
    moveDistance_ = lbText->y() - gbDisposition->y();

    connect(rgReason, &QButtonGroup::idClicked, this, &TRegBackoutForm::choiceChanged);
    connect(rgPreCutover, &QButtonGroup::idClicked, this, &TRegBackoutForm::choiceChanged);
    connect(rgDisposition, &QButtonGroup::idClicked, this, [this] { updateOk(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
    // The choices are cleared before closing, so outside pre-cutover mode ReasonCode is empty and
    // InventoryDisposition 0 after Cancel. As 2 is not zero, callers must compare the result with
    // 1 instead of testing it as true or false.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        clearChoice(rgDisposition);
        clearChoice(rgReason);
        done(2);
    });
    updateOk();
}

void TRegBackoutForm::SetShowInventoryDisposition(bool value) {
    // Without this return a repeated call would move the controls a second time.
    if (value == dispositionShown_) return;
    dispositionShown_ = value;
    gbDisposition->setVisible(value);
    // Showing moves down, hiding up, by the distance as laid out.
    const int delta = value ? moveDistance_ : -moveDistance_;
    for (QWidget* w : {static_cast<QWidget*>(lbText), static_cast<QWidget*>(gbReason),
                       static_cast<QWidget*>(btnOK), static_cast<QWidget*>(btnCancel)})
        w->move(w->x(), w->y() + delta);
    setFixedSize(width(), height() + delta);
    updateOk();
}

void TRegBackoutForm::showEvent(QShowEvent* event) {
    // Forgetting the last item makes the first click after showing count as a change, so text left
    // in edOther from an earlier use is cleared.
    lastItem_ = -1;
    lastCaption_.clear();
    if (PreCutover) {
        gbDisposition->hide();
        gbPreCutover->show();
        clearChoice(rgPreCutover);
    } else {
        gbDisposition->setVisible(dispositionShown_);
        gbPreCutover->hide();
        MainWindow().PlaceForm(this, 0, 0);
        clearChoice(rgReason);
    }
    // Unchecking by code sends no idClicked, so OK is set again by hand.
    updateOk();
    QDialog::showEvent(event);
}

void TRegBackoutForm::choiceChanged(int item) {
    // Clicking the chosen item again keeps the typed text. With item 11 chosen, a second click on
    // it changes nothing, while a click on item 3 empties and disables edOther.
    if (item != lastItem_) {
        edOther->setEnabled(!PreCutover && item == RegBackout::OtherItem);
        edOther->clear();
        lastItem_ = item;
        lastCaption_ = PreCutover ? RegBackout::PreCutoverCaptions().value(item)
                                  : RegBackout::ReasonCaptions().value(item);
    }
    updateOk();
}

void TRegBackoutForm::updateOk() {
    // checkedId is -1 for a group without a choice, which OkEnabled takes as not chosen.
    btnOK->setEnabled(RegBackout::OkEnabled(PreCutover, rgReason->checkedId(), dispositionShown_,
                                            rgDisposition->checkedId(), rgPreCutover->checkedId()));
}

QString TRegBackoutForm::ReasonCode() const {
    if (PreCutover) return RegBackout::PreCutoverCodeOf(rgPreCutover->checkedId());
    return RegBackout::ReasonCodeOf(rgReason->checkedId(), dispositionShown_);
}

QString TRegBackoutForm::ReasonText() const {
    return RegBackout::ReasonTextOf(PreCutover, rgReason->checkedId(), rgPreCutover->checkedId(), edOther->text());
}

int TRegBackoutForm::InventoryDisposition() const {
    // Counts from 1, so 0 means no choice: the first item gives 1 and the third 3.
    return (PreCutover ? rgPreCutover->checkedId() : rgDisposition->checkedId()) + 1;
}
