/*
 * Puts two owner addresses side by side and turns the clerk's radio button choice into one write
 * on the reply row when the dialog ends. The constructor looks the deal up and fills both memos
 * once; done() later reads the selected button and passes the choice on. Both work on whatever row
 * RegCommTbl stands on, so the caller must leave that cursor in place from construction to close.
 */
#include "host/workflow/transmit/TAddressDecisionForm.h"

#include "core/data/TRegDataModule.h"
#include "host/workflow/transmit/TransmitDecisionRules.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

// found_ is computed from deal_, which works because the header declares deal_ first and members
// are initialised in that order.
TAddressDecisionForm::TAddressDecisionForm(const QString& control, QWidget* parent)
    : QDialog(parent), found_(deal_.Find(control)) {
    setWindowTitle("Address Resolution");
    auto* grid = new QGridLayout(this);
    lblControl = new QLabel("Control Number: " + control, this);
    lblOwner = new QLabel(this);
    DMVAddrMemo = new QPlainTextEdit(this);
    EnteredAddrMemo = new QPlainTextEdit(this);
    DMVAddrMemo->setReadOnly(true);
    EnteredAddrMemo->setReadOnly(true);
    UseDMVRadioBtn = new QRadioButton("DMV Current Address", this);
    UseEnteredRadioBtn = new QRadioButton("Entered Address", this);
    UseDMVRadioBtn->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(UseDMVRadioBtn);
    group->addButton(UseEnteredRadioBtn);
    auto* text =
        new QLabel("The address on file with the MD DMV differs from the address you entered for this "
                   "owner.  Please select which address you wish to use for this owner.",
                   this);
    text->setWordWrap(true);
    btnExit = new QPushButton("E&xit", this);
    grid->addWidget(lblControl, 0, 0);
    grid->addWidget(lblOwner, 0, 1);
    grid->addWidget(text, 1, 0, 1, 2);
    grid->addWidget(UseDMVRadioBtn, 2, 0);
    grid->addWidget(UseEnteredRadioBtn, 2, 1);
    grid->addWidget(DMVAddrMemo, 3, 0);
    grid->addWidget(EnteredAddrMemo, 3, 1);
    grid->addWidget(btnExit, 4, 1, Qt::AlignRight);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);

    if (RegDataModule) {
        lblOwner->setText(TransmitDecisionRules::OwnerLabel(RegDataModule->RegCommTbl));
        DMVAddrMemo->setPlainText(TransmitDecisionRules::AddressLines(RegDataModule->RegCommTbl).join('\n'));
        if (found_) EnteredAddrMemo->setPlainText(TransmitDecisionRules::AddressLines(deal_.Deal()).join('\n'));
    }
}

// Exit, Escape and the window's close all end here, since QDialog routes accept() and reject()
// through done(); leaving without pressing Exit therefore still records the selected button.
void TAddressDecisionForm::done(int result) {
    if (!written_ && RegDataModule) {
        // Set before the write, so a repeated done() does not apply the decision twice.
        written_ = true;
        TransmitDecisionRules::ApplyAddressDecision(found_ && UseEnteredRadioBtn->isChecked(), deal_.Deal(),
                                                    RegDataModule->RegCommTbl);
    }
    QDialog::done(result);
}
