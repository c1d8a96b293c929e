/*
 * Asks how to handle a deal's administrative flags and under which control number to clear them.
 * The radio buttons drive the number field and OK: both clearing choices go through chooseClear,
 * and the refusal empties and locks the field. accept checks the number before the dialog may
 * close, and TAdminFeesDialog::Execute turns the final state into a code and a number.
 */
#include "host/workflow/transmit/TdlgAdminFees.h"

#include "host/workflow/transmit/TransmitDecisionRules.h"
#include "platform/UiServices.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TdlgAdminFees::TdlgAdminFees(const QString& feeCents, const QString& flagCount, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Administrative Flags");
    // Taken once and kept, so that switching between the choices offers the same number again.
    defaultControl = TransmitDecisionRules::TakeDefaultAdminControl();
    auto* layout = new QVBoxLayout(this);
    memo = new QPlainTextEdit(TransmitDecisionRules::AdminFeesText(flagCount, feeCents), this);
    memo->setReadOnly(true);
    layout->addWidget(memo);
    rdbAdminFeeTrans =
        new QRadioButton("Clear All Administrative Flags and also process the original transaction", this);
    rdbAdminFeeOnly = new QRadioButton(
        "Clear All Administrative Flags only and do not process the original transaction", this);
    rdbNone = new QRadioButton(
        "Do not clear Administrative Flags and do not process the original transaction", this);
    layout->addWidget(rdbAdminFeeTrans);
    layout->addWidget(rdbAdminFeeOnly);
    layout->addWidget(rdbNone);
    auto* box = new QGroupBox(" Control Number ", this);
    auto* boxLayout = new QHBoxLayout(box);
    edtControlNumber = new QLineEdit(box);
    edtControlNumber->setMaxLength(8);
    edtControlNumber->setToolTip("Enter deal control number (up to 8 characters)");
    edtControlNumber->setEnabled(false);
    boxLayout->addWidget(edtControlNumber);
    layout->addWidget(box);
    btnOk = new QPushButton("&OK", this);
    btnOk->setEnabled(false);
    layout->addWidget(btnOk, 0, Qt::AlignRight);

    connect(btnOk, &QPushButton::clicked, this, &TdlgAdminFees::accept);
    connect(rdbAdminFeeTrans, &QRadioButton::clicked, this, [this] { chooseClear(); });
    connect(rdbAdminFeeOnly, &QRadioButton::clicked, this, [this] { chooseClear(); });
    connect(rdbNone, &QRadioButton::clicked, this, [this] {
        edtControlNumber->clear();
        edtControlNumber->setEnabled(false);
        // Must follow clear(), whose textChanged signal disables OK when the field held text.
        btnOk->setEnabled(true);
    });
    connect(edtControlNumber, &QLineEdit::textChanged, this, [this](const QString& text) {
        // capitals only
        if (text != text.toUpper()) {
            const int pos = edtControlNumber->cursorPosition();
            // setText raises textChanged again with the capitals, and that nested call sets OK. It
            // also moves the cursor to the end, so typing "b" inside "AC" needs the saved position
            // put back.
            edtControlNumber->setText(text.toUpper());
            edtControlNumber->setCursorPosition(pos);
            return;
        }
        btnOk->setEnabled(!text.isEmpty());
    });
}

void TdlgAdminFees::chooseClear() {
    btnOk->setEnabled(false);
    edtControlNumber->setEnabled(true);
    edtControlNumber->setText(defaultControl);
    // Needed because setText sends no signal when the text stays the same, as when switching from
    // one clearing choice to the other. An empty default leaves OK disabled until something is
    // typed.
    btnOk->setEnabled(!edtControlNumber->text().isEmpty());
}

void TdlgAdminFees::accept() {
    if (!rdbNone->isChecked() && TransmitDecisionRules::ControlNumberInUse(edtControlNumber->text())) {
        plat::ui().showMessage(
            QString(TransmitDecisionRules::ControlInUseText).replace("%s", edtControlNumber->text()),
            plat::MsgIcon::Error);
        return; // stays open
    }
    QDialog::accept();
}

int TAdminFeesDialog::Execute(const QString& feeCents, const QString& flagCount) {
    TdlgAdminFees dialog(feeCents, flagCount);
    if (dialog.exec() != QDialog::Accepted) return 0;
    // Not reached on cancel, so ControlNumber then keeps its former value; after the refusal it
    // becomes empty.
    ControlNumber = dialog.edtControlNumber->text();
    if (dialog.rdbAdminFeeOnly->isChecked()) return 1;
    if (dialog.rdbAdminFeeTrans->isChecked()) return 2;
    return 0;
}
