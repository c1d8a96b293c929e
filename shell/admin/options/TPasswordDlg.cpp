/*
 * Runs a modal prompt that closes with Accepted after SupportPassword::Check passes the typed
 * code. Each show refills the fields, and each change of text runs FieldChanged, which decides
 * whether OK can be pressed. A click then asks in a fixed order: are keys set up, is the prompt
 * unlocked, is the code right. The first refusal ends the click with a message and leaves the
 * dialog open. The dialog holds no count of its own: the click handler works on the shared one
 * through SupportPasswordAttempts.
 */
#include "shell/admin/options/TPasswordDlg.h"

#include "core/config/TGlobal.h"
#include "platform/Clock.h"
#include "platform/IoError.h"
#include "platform/UiServices.h"
#include "core/MainWindowServices.h"
#include "shell/admin/options/SupportPassword.h"
#include "shell/admin/options/SupportPasswordAttempts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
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
    // The limit also cuts text set by the program, so a longer user ID from the settings shows its
    // first 8 characters.
    UserID->setMaxLength(8);
    UserID->setToolTip(QStringLiteral("Enter QEL password"));
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setMaxLength(8);
    Password->setEchoMode(QLineEdit::Password);
    Password->setStyleSheet(QStringLiteral("lineedit-password-character: 88;")); // shown as "X"
    form->addRow(QStringLiteral("User ID:"), UserID);
    form->addRow(QStringLiteral("Password:"), Password);
    lblNotSetUp = new QLabel(NotSetUpText(), this);
    lblNotSetUp->setObjectName(QStringLiteral("lblNotSetUp"));
    lblNotSetUp->setWordWrap(true);
    // Wide enough that the text wraps into a few lines, not a narrow column.
    lblNotSetUp->setMinimumWidth(lblNotSetUp->fontMetrics().averageCharWidth() * 48);
    // Hidden until showEvent knows the user ID and can ask whether keys exist for it.
    lblNotSetUp->hide();
    form->addRow(lblNotSetUp);
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setToolTip(QStringLiteral("Process password"));
    OKBtn->setEnabled(false);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would press the
    // one with the focus. With this off on both, FieldChanged alone decides which button Enter
    // presses.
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
        // textEdited comes from the user's edits and not from setText, so the correction below
        // does not call this handler again. setText moves the cursor to the end, hence the saved
        // position: typing b between A and C gives "AbC" with the cursor at 2, and it must be at 2
        // again in "ABC", not at 3.
        if (text != text.toUpper()) {
            const int pos = UserID->cursorPosition();
            UserID->setText(text.toUpper());
            UserID->setCursorPosition(pos);
        }
    });
    // Key presses go to the child with the focus, not to the dialog, so the filter has to sit on
    // each child that can take it.
    UserID->installEventFilter(this);
    Password->installEventFilter(this);
    OKBtn->installEventFilter(this);
    CancelBtn->installEventFilter(this);
}

bool TPasswordDlg::KeyAllowed(QChar c) {
    // Control characters pass: Backspace, Tab and Ctrl combinations arrive as such text, and
    // refusing them would break editing.
    if (!c.isPrint()) return true;
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#' ||
           c == '&' || c == ' ';
}

void TPasswordDlg::showEvent(QShowEvent* event) {
    // Done at each show, so a dialog shown a second time does not start with the code typed
    // before.
    Password->clear();
    if (FixedUser == 1) {
        UserID->setText(SupportPassword::SupportUserId());
        UserID->setReadOnly(true);
    } else {
        // Upper-cased here because the handler that does it for typing does not see setText.
        // Without settings the field starts empty, and OK stays disabled until an ID is typed.
        UserID->setText(Settings ? Settings->UserID().toUpper() : QString());
        UserID->setReadOnly(false);
    }
    // Without keys no code can be right: say so before anything is typed,
    // the dialog grown to show the text whole.
    lblNotSetUp->setVisible(!SupportPassword::IsSetUp(UserID->text()));
    // After the label is shown or hidden, since a hidden widget takes no room in the layout.
    adjustSize();
    // clear() and setText() signal only a real change of text, so the state of OK is set here in
    // any case.
    FieldChanged();
    QDialog::showEvent(event);
    Password->setFocus();
}

bool TPasswordDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((watched == UserID || watched == Password) &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Enter in a field moves on to the next one instead of pressing the default button.
            // Returning true keeps the key from the field and the dialog.
            focusNextChild();
            return true;
        }
        const QString text = key->text();
        // Arrows and function keys carry no text and go through; a single refused character is
        // swallowed before the field sees it.
        if (text.size() == 1 && !KeyAllowed(text[0])) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TPasswordDlg::FieldChanged() {
    const bool both = !UserID->text().isEmpty() && !Password->text().isEmpty();
    OKBtn->setEnabled(both);
    // OK is the default button just while it can be pressed.
    OKBtn->setDefault(both);
}

void TPasswordDlg::OKBtnClick() {
    // Read once, so that the lock, the day's code and a new lock all use the same moment. A click
    // at 11:59:59 PM is judged by that day's code even if midnight passes while the count file is
    // read.
    const QDateTime now = plat::clock().now();
    // Asked again because the user ID may have been edited since the dialog was shown. Nothing is
    // counted on this path.
    if (!SupportPassword::IsSetUp(UserID->text())) {
        plat::ui().showMessage(NotSetUpText(), plat::MsgIcon::Information);
        return;
    }
    SupportPasswordAttempts attempts = SupportPasswordAttempts::Station();
    try {
        QString repaired;
        // Any value but 0 means locked. The code is then neither checked nor counted, so trying
        // again during a lock does not prolong it.
        if (const int seconds = attempts.SecondsLocked(now, &repaired)) {
            if (!repaired.isEmpty())
                MainWindow().LogError(QStringLiteral("Support password: ") + repaired);
            MainWindow().LogError(QStringLiteral("Support password: a code for user %1 was refused; the prompt is "
                                                 "locked until %2.")
                                      .arg(UserID->text(), LockEndText(attempts.LockedUntil())));
            const QString again = QStringLiteral("Try again in %1 seconds.").arg(seconds);
            plat::ui().showMessage(repaired.isEmpty()
                                       ? QStringLiteral("Too many wrong support passwords. ") + again
                                       : repaired + QLatin1Char('\n') + again,
                                   plat::MsgIcon::Warning);
            Password->clear();
            return;
        }
        if (SupportPassword::Check(UserID->text(), Password->text(), now.date())) {
            // Before accept(): if the count cannot be reset, the exception skips accept() and the
            // dialog stays open.
            attempts.Succeeded();
            accept();
            return;
        }
        Password->clear();
        Password->setFocus();
        // True for the wrong code that starts the lock, the fifth in a row. The first four get
        // false and go on to the plain message at the end.
        if (attempts.Failed(now)) {
            MainWindow().LogError(QStringLiteral("Support password: %1 wrong codes in a row for user %2; the prompt "
                                                 "is locked at every station until %3.")
                                      .arg(SupportPasswordAttempts::Limit)
                                      .arg(UserID->text(), LockEndText(attempts.LockedUntil())));
            plat::ui().showMessage(QStringLiteral("Five wrong support passwords in a row: the password entry is "
                                                  "locked for a minute."),
                                   plat::MsgIcon::Warning);
            return;
        }
    } catch (const plat::IoError& e) {
        // A count that cannot be kept opens nothing: the code is not tried.
        MainWindow().LogError(QStringLiteral("Support password: the count of wrong codes cannot be kept: %1")
                                  .arg(e.message()));
        // Emptied as after a wrong code; the next try has to be typed anew.
        Password->clear();
        plat::ui().showMessage(QStringLiteral("The support password cannot be checked now: %1\nTry again; if this "
                                              "goes on, call QEL Customer Support.")
                                   .arg(e.message()),
                               plat::MsgIcon::Error);
        return;
    }
    plat::ui().showMessage(QStringLiteral("Invalid password, please contact QEL Customer Support."),
                           plat::MsgIcon::Information);
}

QString TPasswordDlg::LockEndText(const QDateTime& until) {
    // The stored end is UTC, the log shows station time: 15:01 UTC reads 10:01:00 AM where the
    // clock is five hours behind. An invalid time gives an empty text.
    return until.toLocalTime().toString(QStringLiteral("MM/dd/yyyy h:mm:ss AP"));
}

QString TPasswordDlg::NotSetUpText() {
    return QStringLiteral("Support access is not set up on this station: the support password keys are not in "
                          "the settings. Ask your administrator to set them up.");
}
