#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DailyRunTimer;
class LogonDialog;
class QWidget;

// The clerk's log-on to a company and the steps that follow it: the log-on
// dialog against the host (three refusals end a try), the token and ticket
// cache, what comes next (the company set-up when there is no company yet,
// the daily run when it is due or the lienholder table is empty, else the
// daily timer), then the company's own steps (role, verification method,
// welcome, station code, panels, company box, inventory). The main window
// owns it and gives it what the log-on needs of the window (Window).
class CompanyLogon {
public:
    // Makes the log-on dialog.
    using DialogFactory = std::function<std::unique_ptr<LogonDialog>(QWidget* owner)>;

    // What the log-on asks of the main window.
    struct Window {
        QWidget* owner = nullptr; // the dialogs' owner
        std::function<void(const QString& text)> logError;
        // The menus and the company box follow the log-on.
        std::function<void(bool loggedOn)> setFunctionsEnabled;
        // The user's panel of the status bar (empty: cleared).
        std::function<void(const QString& userId)> showUser;
        // The status text of the status bar is cleared.
        std::function<void()> clearStatusText;
        std::function<void(bool pending)> showMessagePending;
        std::function<void(const QString& companyName)> selectCompany;
        // Posts a main-window command; deliverCommands runs those posted.
        std::function<void(int command)> postCommand;
        std::function<void()> deliverCommands;
        // The Logon entry and the commands' states after a log-on.
        std::function<void()> updateCommands;
        std::function<void()> warnPendingOfflineTempTags;
        std::function<void()> refreshOrderNeeded;
        // The VIN decoding facade for the new log-on.
        std::function<void()> renewVinDecoder;
        // The table work an every-day start left for after the log-on
        // window's first paint, and its end (false: failed, the program ends).
        std::function<void(QWidget* logonWindow)> runTablePassesOnceShown;
        std::function<bool()> runDeferredTablePasses;
    };

    CompanyLogon(Window window, DailyRunTimer& daily);

    static void SetDialogFactory(DialogFactory factory);

    // Runs the log-on (mode 1: a company switch); false when the clerk gave
    // up, the host refused three times or the start's table work failed. A
    // log-on that fails on the way (what it stores cannot be stored, say)
    // is told to the clerk with its cause and runs again.
    bool Logon(int mode);
    // Asks the host for the clerk's verification method until there is one;
    // false when the clerk cancelled.
    bool CheckVerificationMethod();
    // After the maintenance view changed companies: when a log-on without
    // any company is waiting for the first one and it now exists, the
    // company's log-on steps run for it.
    void FirstCompanySetUp();

    // The live chat's identity of the last log-on.
    QString ChatCMF, ChatUser, ChatCustName;

private:
    // What the host accepted in the dialog.
    struct Accepted {
        QString cmf, password, appCredential;
        QString chosen; // the dialog's company (or typed CMF)
    };
    // The log-on from the dialog (made and filled) on: the dialog, what the
    // host accepted remembered, the company loaded, the next step and the
    // company's steps.
    bool LogonThrough(std::unique_ptr<LogonDialog>& dialog, bool haveCompanies, int mode);
    // The dialog until the host accepts (at most three refusals).
    std::optional<Accepted> RunDialog(LogonDialog& dialog, bool haveCompanies, bool& tablesFailed);
    // The chat identity, the token and the ticket of the accepted log-on.
    void RememberLogon(const Accepted& logon);
    // The company set-up, the daily run or the timer, as the log-on found.
    void ChooseNextStep(const Accepted& logon, bool haveCompanies);
    // The steps of a log-on for the active company once the host accepted
    // the clerk; false when the clerk gave no verification method or the
    // company could not be loaded (the log-on starts again).
    bool CompanyLogonSteps(const Accepted& logon);
    // Makes the company of `name` the active one; when it cannot be loaded
    // the clerk is told the company and the cause (and it is logged), and
    // the result is false: the log-on is run again.
    bool LoadCompany(const QString& name);
    // The host's account type against the company's, and the reminders.
    void FinishLogon();
    bool LienTableEmpty();
    // The reset links ("P", "A") for the company and the user ID the dialog
    // shows; an empty one is told, and nothing is asked of the host.
    void ResetPassword(const QString& mode, const LogonDialog& dialog, bool haveCompanies);
    void StoreStationSecurityCode();
    void RunWelcomeSteps();

    Window window_;
    DailyRunTimer& daily_;
    // A log-on accepted while no company existed, waiting for the first.
    std::optional<Accepted> firstCompanyLogon_;
};
