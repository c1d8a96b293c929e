/*
 * Lets the clerk choose between the DMV's name and the entered name for one owner and writes the
 * choice to the reply row as the dialog ends. The constructor fills both memos from the reply row
 * and the stored deal, then the button signals lead to updateState, which decides whether a reason
 * can be picked and whether Exit is enabled. The write sits in done, where closing by button,
 * Escape or window frame comes together.
 */
#include "host/workflow/transmit/TNameDecisionForm.h"

#include "core/data/TRegDataModule.h"
#include "host/workflow/transmit/TransmitDecisionRules.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

// found_ is initialised from deal_ and must stay declared after it in the class, because members
// are built in declaration order.
TNameDecisionForm::TNameDecisionForm(const QString& control, int owner, QWidget* parent)
    : QDialog(parent), owner_(owner), found_(deal_.Find(control)) {
    setWindowTitle("Name Resolution");
    auto* grid = new QGridLayout(this);
    lblControl = new QLabel("Control Number: " + control, this);
    lblOwner = new QLabel(owner == 1 ? "Co-Owner" : "Owner", this);
    DMVNameMemo = new QPlainTextEdit(this);
    EnteredNameMemo = new QPlainTextEdit(this);
    DMVNameMemo->setReadOnly(true);
    EnteredNameMemo->setReadOnly(true);
    UseDMVRadioBtn = new QRadioButton("DMV Current Name", this);
    UseEnteredRadioBtn = new QRadioButton("Entered Name", this);
    UseDMVRadioBtn->setChecked(true);
    auto* choice = new QButtonGroup(this);
    choice->addButton(UseDMVRadioBtn);
    choice->addButton(UseEnteredRadioBtn);
    ReasonCodeGroup = new QGroupBox("Reason for name change", this);
    auto* reasonLayout = new QGridLayout(ReasonCodeGroup);
    reasons = new QButtonGroup(this);
    const QStringList texts = TransmitDecisionRules::NameReasons();
    for (int i = 0; i < texts.size(); ++i) {
        auto* b = new QRadioButton(texts[i], ReasonCodeGroup);
        // The list position becomes the button id and thus the code reason() returns, so the order
        // of NameReasons carries meaning.
        reasons->addButton(b, i);
        reasonLayout->addWidget(b, 0, i); // four columns
    }
    ReasonCodeGroup->setEnabled(false);
    auto* text =
        new QLabel("The name on file with the MD DMV differs from the name you entered for this owner.  "
                   "Please select which name you wish to use for this owner.",
                   this);
    text->setWordWrap(true);
    btnExit = new QPushButton("E&xit", this);
    grid->addWidget(lblControl, 0, 0);
    grid->addWidget(lblOwner, 0, 1);
    grid->addWidget(text, 1, 0, 1, 2);
    grid->addWidget(UseDMVRadioBtn, 2, 0);
    grid->addWidget(UseEnteredRadioBtn, 2, 1);
    grid->addWidget(DMVNameMemo, 3, 0);
    grid->addWidget(EnteredNameMemo, 3, 1);
    grid->addWidget(ReasonCodeGroup, 4, 0, 1, 2);
    grid->addWidget(btnExit, 5, 1, Qt::AlignRight);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
    connect(UseDMVRadioBtn, &QRadioButton::toggled, this, [this] { updateState(); });
    connect(UseEnteredRadioBtn, &QRadioButton::toggled, this, [this] { updateState(); });
    connect(reasons, &QButtonGroup::idClicked, this, [this] { updateState(); });

    if (RegDataModule) {
        DMVNameMemo->setPlainText(
            TransmitDecisionRules::NameLines(RegDataModule->RegCommTbl, owner).join('\n'));
        if (found_) EnteredNameMemo->setPlainText(TransmitDecisionRules::NameLines(deal_.Deal(), owner).join('\n'));
    }
    updateState();
}

int TNameDecisionForm::reason() const {
    return reasons->checkedId();
}

void TNameDecisionForm::updateState() {
    // Disabling the group does not uncheck its button: a reason picked earlier is still returned
    // by reason() after a switch back to the DMV name.
    ReasonCodeGroup->setEnabled(UseEnteredRadioBtn->isChecked());
    btnExit->setEnabled(TransmitDecisionRules::NameExitEnabled(UseDMVRadioBtn->isChecked(), reason()));
}

void TNameDecisionForm::done(int result) {
    if (!written_ && RegDataModule) {
        // Set before the write so that a second call of done does not apply the decision twice.
        // Without a stored deal the flag passed below is false, whichever button is checked.
        written_ = true;
        TransmitDecisionRules::ApplyNameDecision(owner_, found_ && UseEnteredRadioBtn->isChecked(), reason(),
                                                 deal_.Deal(), RegDataModule->RegCommTbl);
    }
    QDialog::done(result);
}
