#pragma once

#include <QDateTime>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The support password dialog: the options dialog's guarded buttons, the
// inventory list's edit mode and the accounting posting templates show it
// modally and open their function only when it returns Accepted. The code is
// the day's support password (shell/admin/options/SupportPassword.h); a wrong one keeps the
// dialog open with the field emptied; five wrong codes in a row lock it for a
// minute at every station of the data root, across restarts
// (SupportPasswordAttempts); the lock and every code refused under it are
// logged. Without the keys in the settings the dialog says that support
// access is not set up.
class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    // `fixedUser` 1: the support user ID, read-only; 0: the current user, editable.
    static TPasswordDlg* CreateForMode(quint8 fixedUser, QWidget* owner = nullptr);
    explicit TPasswordDlg(quint8 fixedUser, QWidget* owner = nullptr);

    QLineEdit* UserID = nullptr;
    QLineEdit* Password = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QLabel* lblNotSetUp = nullptr;
    const quint8 FixedUser;

    // Whether a printable character passes the dialog's key filter.
    static bool KeyAllowed(QChar c);
    // What the dialog says when the keys are not set.
    static QString NotSetUpText();
    // The end of a lock as the log names it ("03/07/2026 10:01:00 AM").
    static QString LockEndText(const QDateTime& until);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FieldChanged();
    void OKBtnClick();
};
