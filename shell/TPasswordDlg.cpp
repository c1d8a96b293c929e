#include "shell/TPasswordDlg.h"

#include "core/config/TGlobal.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "shell/SupportPassword.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TPasswordDlg* TPasswordDlg::CreateForMode(quint8 fixedUser, QWidget* owner) {
    return new TPasswordDlg(fixedUser, owner);
}

TPasswordDlg::TPasswordDlg(quint8 fixedUser, QWidget* owner) : QDialog(owner), FixedUser(fixedUser) {
    setWindowTitle(QStringLiteral("Password Entry"));
    setToolTip(QStringLiteral("Enter QEL password"));
    auto* form = new QFormLayout(this);
    UserID = new QLineEdit(this);
    UserID->setObjectName(QStringLiteral("UserID"));
    UserID->setMaxLength(8);
    UserID->setToolTip(QStringLiteral("Enter QEL password"));
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setMaxLength(8);
    Password->setEchoMode(QLineEdit::Password);
    Password->setStyleSheet(QStringLiteral("lineedit-password-character: 88;")); // shown as "X"
    form->addRow(QStringLiteral("User ID:"), UserID);
    form->addRow(QStringLiteral("Password:"), Password);
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setToolTip(QStringLiteral("Process password"));
    OKBtn->setEnabled(false);
    OKBtn->setAutoDefault(false);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setToolTip(QStringLiteral("Cancel operation"));
    CancelBtn->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    form->addRow(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(UserID, &QLineEdit::textChanged, this, &TPasswordDlg::FieldChanged);
    connect(Password, &QLineEdit::textChanged, this, &TPasswordDlg::FieldChanged);
    // Upper case as typed.
    connect(UserID, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != text.toUpper()) {
            const int pos = UserID->cursorPosition();
            UserID->setText(text.toUpper());
            UserID->setCursorPosition(pos);
        }
    });
    UserID->installEventFilter(this);
    Password->installEventFilter(this);
    OKBtn->installEventFilter(this);
    CancelBtn->installEventFilter(this);
}

bool TPasswordDlg::KeyAllowed(QChar c) {
    if (!c.isPrint()) return true;
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#' ||
           c == '&' || c == ' ';
}

void TPasswordDlg::showEvent(QShowEvent* event) {
    Password->clear();
    if (FixedUser == 1) {
        UserID->setText(SupportPassword::SupportUserId());
        UserID->setReadOnly(true);
    } else {
        UserID->setText(Settings ? Settings->UserID().toUpper() : QString());
        UserID->setReadOnly(false);
    }
    FieldChanged();
    QDialog::showEvent(event);
    Password->setFocus();
}

bool TPasswordDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((watched == UserID || watched == Password) &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            focusNextChild();
            return true;
        }
        const QString text = key->text();
        if (text.size() == 1 && !KeyAllowed(text[0])) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TPasswordDlg::FieldChanged() {
    const bool both = !UserID->text().isEmpty() && !Password->text().isEmpty();
    OKBtn->setEnabled(both);
    OKBtn->setDefault(both);
}

void TPasswordDlg::OKBtnClick() {
    if (SupportPassword::Check(UserID->text(), Password->text(), plat::clock().today())) {
        accept();
        return;
    }
    plat::ui().showMessage(QStringLiteral("Invalid password, please contact QEL Customer Support."),
                           plat::MsgIcon::Information);
    Password->clear();
    Password->setFocus();
}
