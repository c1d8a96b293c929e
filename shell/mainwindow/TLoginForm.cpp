/*
 * Asks for company, user ID and password in a modal dialog and hands other requests to callbacks
 * the owner may set. Edits of the user ID and password run UpdateLogonButton, and done() takes the
 * button's enabled state as its test for accepting. An event filter drops unwanted characters
 * before the boxes see them. Between HoldAnswer and ReleaseAnswer an answer is stored instead of
 * closing the dialog.
 */
#include "shell/mainwindow/TLoginForm.h"

#include "core/forms/controls/TCombo2Box.h"
#include "shell/mainwindow/LogonRules.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {
// The dummy "#" target makes the text a link, so a click emits linkActivated, which the
// constructor connects to the callbacks.
QLabel* link(const QString& text, QWidget* parent) {
    auto* label = new QLabel(QString("<a href=\"#\">%1</a>").arg(text), parent);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}
} // namespace

TLoginForm::TLoginForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("User Logon"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    lblCMF = new QLabel(QStringLiteral("CMF:"), this);
    cbCMF = new TCombo2Box(this);
    cbCMF->setCharCase(TCombo2Box::ecUpperCase);
    cbCMF->setToolTip(QStringLiteral("Enter Vehicle Make Code"));
    form->addRow(lblCMF, cbCMF);
    edtUserId = new QLineEdit(this);
    edtUserId->setMaxLength(8);
    edtUserId->setToolTip(QStringLiteral("Enter user ID"));
    form->addRow(QStringLiteral("User ID:"), edtUserId);
    edtPassword = new QLineEdit(this);
    edtPassword->setMaxLength(8);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setToolTip(QStringLiteral("Enter password"));
    form->addRow(QStringLiteral("Password:"), edtPassword);
    layout->addLayout(form);
    lblRefusal = new QLabel(this);
    lblRefusal->setObjectName(QStringLiteral("lblRefusal"));
    lblRefusal->setWordWrap(true);
    lblRefusal->setStyleSheet(QStringLiteral("color: #b00000;"));
    lblRefusal->hide();
    layout->addWidget(lblRefusal);

    auto* buttons = new QHBoxLayout;
    LogonBtn = new QPushButton(QStringLiteral("&Logon"), this);
    LogonBtn->setDefault(true);
    LogonBtn->setEnabled(false);
    LogonBtn->setToolTip(QStringLiteral("Accept user ID"));
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setToolTip(QStringLiteral("Skip logon - functionality disabled"));
    buttons->addStretch();
    buttons->addWidget(LogonBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    lblVorcomSetup = link(QStringLiteral("Setup Communication"), this);
    lblVorcomSetup->hide();
    lblResetEmail = link(QStringLiteral("Reset Password by Auth Code"), this);
    lblResetPIN = link(QStringLiteral("Reset Password by QEL Support"), this);
    for (QLabel* l : {lblVorcomSetup, lblResetEmail, lblResetPIN})
        layout->addWidget(l);

    connect(LogonBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // setText emits textChanged again when upper-casing changed something; the nested run finds
    // the text unchanged and ends the chain. It also moves the cursor to the end, so the position
    // is put back: b typed between A and C leaves it at 2, not 3.
    connect(edtUserId, &QLineEdit::textChanged, this, [this] {
        const int at = edtUserId->cursorPosition();
        edtUserId->setText(edtUserId->text().toUpper());
        edtUserId->setCursorPosition(at);
        UpdateLogonButton();
    });
    connect(edtPassword, &QLineEdit::textChanged, this, &TLoginForm::UpdateLogonButton);
    // SetCompanies can cause this call too, since clearing and refilling the box changes its
    // current text.
    connect(cbCMF, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (OnCompanyChanged)
            OnCompanyChanged(text);
    });
    connect(lblVorcomSetup, &QLabel::linkActivated, this, [this] {
        if (OnSetupCommunication)
            OnSetupCommunication();
    });
    connect(lblResetEmail, &QLabel::linkActivated, this, [this] {
        if (OnResetPassword)
            OnResetPassword("A");
    });
    connect(lblResetPIN, &QLabel::linkActivated, this, [this] {
        if (OnResetPassword)
            OnResetPassword("P");
    });
    for (QWidget* w : {static_cast<QWidget*>(cbCMF), static_cast<QWidget*>(edtUserId), static_cast<QWidget*>(edtPassword)})
        w->installEventFilter(this);
    if (cbCMF->lineEdit())
        cbCMF->lineEdit()->installEventFilter(this);
    edtPassword->setFocus();
}

void TLoginForm::SetCompanies(const QStringList& names, const QString& selected) {
    cbCMF->clear();
    if (names.isEmpty()) {
        cbCMF->setEditable(true);
        if (cbCMF->lineEdit()) {
            cbCMF->lineEdit()->setMaxLength(8);
            // Making the box editable can create a new inner edit box, which needs the filter as
            // well. Repeated calls are harmless: the filter is not installed twice and the unique
            // connection is not doubled.
            cbCMF->lineEdit()->installEventFilter(this);
            connect(cbCMF->lineEdit(), &QLineEdit::textChanged, this, &TLoginForm::UpdateLogonButton,
                    Qt::UniqueConnection);
        }
        lblCMF->setText(QStringLiteral("CMF"));
    } else {
        cbCMF->setEditable(false);
        cbCMF->addItems(names);
        // A name not in the list gives -1, which becomes 0, the first company.
        cbCMF->setCurrentIndex(qMax(0, names.indexOf(selected)));
        lblCMF->setText(QStringLiteral("Name"));
    }
    // A choice from the list is not connected to the button check, so it is made here once the box
    // is filled.
    UpdateLogonButton();
}

// Goes through textChanged like typing, so the ID is upper-cased and the Logon button checked
// again.
void TLoginForm::SetUserId(const QString& userId) { edtUserId->setText(userId); }

void TLoginForm::SetSetupLinkVisible(bool visible) { lblVorcomSetup->setVisible(visible); }

void TLoginForm::ClearPassword() { edtPassword->clear(); }

void TLoginForm::ShowRefusal(const QString& text) {
    lblRefusal->setText(text);
    lblRefusal->setVisible(!text.isEmpty());
}

bool TLoginForm::Execute() {
    edtPassword->setFocus();
    return exec() == QDialog::Accepted;
}

QString TLoginForm::CmfText() const { return cbCMF->currentText(); }

QString TLoginForm::UserId() const { return edtUserId->text(); }

QString TLoginForm::Password() const { return edtPassword->text(); }

void TLoginForm::UpdateLogonButton() {
    LogonBtn->setEnabled(LogonRules::CanLogon(CmfText(), UserId(), Password()));
}

// accept() and reject() both end here, so buttons, Enter and Escape follow the same rules. During
// a hold the latest answer replaces an earlier one.
void TLoginForm::done(int result) {
    // Only Cancel, or Logon while the fields allow it, closes the dialog.
    if (result == QDialog::Accepted && !LogonBtn->isEnabled())
        return;
    if (holding_) {
        heldAnswer_ = result;
        return;
    }
    QDialog::done(result);
}

void TLoginForm::HoldAnswer() { holding_ = true; }

void TLoginForm::ReleaseAnswer() {
    // Must be cleared first, or done() would store the answer again. The test is for a stored
    // value, not for non-zero, so a held Cancel (0) counts. done() checks Logon anew: if the
    // fields no longer allow it, the dialog stays open.
    holding_ = false;
    if (const std::optional<int> answer = std::exchange(heldAnswer_, std::nullopt))
        done(*answer);
}

bool TLoginForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys without text, such as the arrows, pass unchecked. Control keys can carry a single
        // character too, so KeepsCharacter also decides on those. Returning true swallows the key.
        if (text.size() == 1 && !LogonRules::KeepsCharacter(text[0], watched == edtPassword))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
