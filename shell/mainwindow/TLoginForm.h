#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class TCombo2Box;

// What the log-on sequence needs of its dialog; the screen implementation is
// TLoginForm, tests script their own.
class LogonDialog {
public:
    virtual ~LogonDialog() = default;
    // The company names to choose from (none: the CMF is typed) and the one selected.
    virtual void SetCompanies(const QStringList& names, const QString& selected) = 0;
    virtual void SetUserId(const QString& userId) = 0;
    virtual void SetSetupLinkVisible(bool visible) = 0;
    virtual void ClearPassword() = 0;
    // Says in the dialog why the host refused the last log-on (empty: nothing).
    virtual void ShowRefusal(const QString& text) = 0;
    // Shows the dialog modally: true for Logon, false for Cancel.
    virtual bool Execute() = 0;
    virtual QString CmfText() const = 0;
    virtual QString UserId() const = 0;
    virtual QString Password() const = 0;
    // The company name chosen in the dialog changed (the CMF follows it).
    std::function<void(const QString& name)> OnCompanyChanged;
    // The reset links: "P" reset by support, "A" reset by authorisation code.
    std::function<void(const QString& mode)> OnResetPassword;
    std::function<void()> OnSetupCommunication;
};

// The "User Logon" dialog.
class TLoginForm : public QDialog, public LogonDialog {
    Q_OBJECT
public:
    explicit TLoginForm(QWidget* owner);

    void SetCompanies(const QStringList& names, const QString& selected) override;
    void SetUserId(const QString& userId) override;
    void SetSetupLinkVisible(bool visible) override;
    void ClearPassword() override;
    void ShowRefusal(const QString& text) override;
    bool Execute() override;
    QString CmfText() const override;
    QString UserId() const override;
    QString Password() const override;
    // From HoldAnswer to ReleaseAnswer the clerk's Logon or Cancel is kept
    // (the dialog stays, its boxes take the keys) and acted on at the
    // release: work the log-on must wait for runs meanwhile.
    void HoldAnswer();
    void ReleaseAnswer();
    // A Logon or Cancel given is kept.
    bool AnswerHeld() const { return heldAnswer_.has_value(); }

    QLabel* lblCMF = nullptr;
    QLabel* lblRefusal = nullptr;
    TCombo2Box* cbCMF = nullptr;
    QLineEdit* edtUserId = nullptr;
    QLineEdit* edtPassword = nullptr;
    QPushButton* LogonBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QLabel* lblVorcomSetup = nullptr;
    QLabel* lblResetEmail = nullptr;
    QLabel* lblResetPIN = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void UpdateLogonButton();

    bool holding_ = false;
    std::optional<int> heldAnswer_;
};
