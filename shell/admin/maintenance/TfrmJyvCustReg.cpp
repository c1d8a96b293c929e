/*
 * Collects a customer name, username and password and passes them to LinkCompanyToJyv for the
 * company code given at construction. The dialog is accepted only when that call reports success;
 * after a failure it stays open with the entries intact, so the user can correct them or cancel.
 */
#include "shell/admin/maintenance/TfrmJyvCustReg.h"

#include "platform/UiServices.h"
#include "services/web/TJyvParams.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

// The cache is held by reference and used only when the link button is pressed, so it must outlive
// the dialog.
TfrmJyvCustReg::TfrmJyvCustReg(TCacheValues& cache, const QString& qelCode, QWidget* owner)
    : QDialog(owner), cache_(cache), qelCode_(qelCode) {
    setWindowTitle(QStringLiteral("JYV Customer Information"));
    auto* form = new QFormLayout(this);
    edtCmpName = new QLineEdit(this);
    edtUsername = new QLineEdit(this);
    edtPassword = new QLineEdit(this);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // shown as "*"
    form->addRow(QStringLiteral("JYV Customer Name"), edtCmpName);
    form->addRow(QStringLiteral("JYV Username"), edtUsername);
    form->addRow(QStringLiteral("JYV Password"), edtPassword);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("&Link"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    form->addRow(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmJyvCustReg::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmJyvCustReg::btnOKClick() {
    // Trimming is for the test only: a field of nothing but blanks counts as empty, while the
    // values passed on below keep their outer blanks.
    if (edtCmpName->text().trimmed().isEmpty() || edtUsername->text().trimmed().isEmpty() ||
        edtPassword->text().trimmed().isEmpty()) {
        plat::ui().showMessage(
            QStringLiteral("JYV Customer Name, Username and Password fields are mandatory to proceed."),
            plat::MsgIcon::Information);
        return;
    }
    // The customer name goes as typed, not trimmed.
    if (LinkCompanyToJyv(cache_, JyvCompanyOf(qelCode_), edtCmpName->text(), edtUsername->text(),
                         edtPassword->text()))
        accept();
}
