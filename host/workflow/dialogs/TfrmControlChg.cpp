/*
 * Asks for a new control number and lets it through only while no row of Regt has it. Each change
 * of the box goes through textChanged(), which corrects the text, looks it up and sets the OK
 * button; that button's enabled state is then the "usable" flag that accept(), done() and
 * closeEvent() rely on. Closing without OK runs through done(), which empties the box and may
 * refuse to close.
 */
#include "host/workflow/dialogs/TfrmControlChg.h"

#include "core/forms/validation/TValForm.h"
#include "host/workflow/dialogs/ControlNumberRules.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The query selects a constant, so a valid result means a row was found and an invalid one that
// none was.
bool ControlNumberInUse(const QString& control) {
    return db::Database::dbCompany()
        .scalar(QStringLiteral("select 1 from Regt where Control = ?"), {control})
        .isValid();
}

TfrmControlChg::TfrmControlChg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Change Control Number"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Enter New Control Number:"), this));
    edNewControlNumber = new QLineEdit(this);
    edNewControlNumber->setMaxLength(8);
    edNewControlNumber->setToolTip(QStringLiteral("Enter new control number"));
    layout->addWidget(edNewControlNumber);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmControlChg::accept);
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        cancelled_ = true;
        done(QDialog::Rejected);
    });
    connect(edNewControlNumber, &QLineEdit::textChanged, this, [this] { textChanged(); });
    edNewControlNumber->installEventFilter(this);
    // Runs once by hand so that the button and the box colour match the empty box from the start.
    textChanged();
}

QString TfrmControlChg::NewControlNumber() const {
    return edNewControlNumber->text();
}

// The proposal depends on OldPlateTagCode, so the caller sets that field first. The leading "::"
// picks the free function; without it the name would resolve to this method. An empty control
// leaves the box as it is.
void TfrmControlChg::SuggestControlNumber(const QString& control) {
    if (control.isEmpty()) return;
    edNewControlNumber->setText(::SuggestControlNumber(control, OldPlateTagCode));
}

void TfrmControlChg::textChanged() {
    const QString text = edNewControlNumber->text();
    const QString fitted = FitControlNumber(text);
    if (fitted != text) {
        // Pasted text: upper case, at most 8 (textChanged runs again).
        const int pos = edNewControlNumber->cursorPosition();
        // setText() runs this method again at once for the fitted text, which sets the button and
        // colour. The return below keeps this outer run from looking up the old text, for instance
        // "ab12" after "AB12" was checked.
        edNewControlNumber->setText(fitted);
        edNewControlNumber->setCursorPosition(std::min<int>(pos, int(fitted.size())));
        return;
    }
    // An empty box is refused without a query; other texts cost one query per change.
    const bool usable = !text.isEmpty() && !ControlNumberInUse(text);
    btnOK->setEnabled(usable);
    QPalette palette = edNewControlNumber->palette();
    palette.setColor(QPalette::Base, usable ? TValForm::btnFaceColor() : TValForm::windowColor());
    edNewControlNumber->setPalette(palette);
}

bool TfrmControlChg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edNewControlNumber && event->type() == QEvent::KeyPress) {
        // Arrow keys and the like carry no text, so they pass; only a single typed character is
        // tested. Returning true swallows the key.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && !ControlChgKeyAllowed(text.at(0))) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmControlChg::accept() {
    const QString number = edNewControlNumber->text();
    if (number.isEmpty() || !btnOK->isEnabled()) return;
    // Someone else may have saved the number since the last change of the box, so it is looked up
    // again. textChanged() then disables OK, and the dialog stays open with the number still in
    // the box.
    if (ControlNumberInUse(number)) {
        plat::ui().showMessage(QStringLiteral("Control number ") + number +
                                   QStringLiteral(" is already in use"),
                               plat::MsgIcon::Error);
        textChanged();
        return;
    }
    QDialog::accept();
}

void TfrmControlChg::done(int result) {
    if (result != QDialog::Accepted) {
        // This must be worked out before clear(), which runs textChanged() and disables OK. Cancel
        // always closes; another rejection, such as Escape, closes only if a usable number was in
        // the box. After OK this block is skipped, so the number can still be read.
        const bool allowed = cancelled_ || btnOK->isEnabled();
        cancelled_ = false;
        edNewControlNumber->clear();
        if (!allowed) return;
    }
    QDialog::done(result);
}

void TfrmControlChg::closeEvent(QCloseEvent* event) {
    // The title bar's close: allowed only with a usable number; the box is emptied either way.
    if (btnOK->isEnabled()) {
        QDialog::closeEvent(event); // rejects, which empties the box
        return;
    }
    edNewControlNumber->clear();
    event->ignore();
}
