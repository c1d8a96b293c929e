/*
 * Takes a clerk from the log-on dialog to a loaded company. Logon sets up the dialog, RunDialog
 * lets the host accept or refuse the entries, and the accepted log-on travels as one Accepted
 * value through RememberLogon, ChooseNextStep and CompanyLogonSteps before FinishLogon ends the
 * work. Without a company yet, the value is held in firstCompanyLogon_ until FirstCompanySetUp
 * picks it up. A company that cannot be loaded or a missing verification method starts Logon
 * afresh with a new dialog, while a cancelled dialog or a third refusal ends it with false.
 */
#include "shell/mainwindow/CompanyLogon.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "host/exchange/HostLink.h"
#include "host/exchange/TCacheValues.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Error.h"
#include "platform/db/Table.h"
#include "shell/mainwindow/DailyRunTimer.h"
#include "shell/mainwindow/LogonRules.h"
#include "shell/mainwindow/TLoginForm.h"

#include <utility>

namespace {

constexpr char RegistryKey[] = "\\Software\\QEL\\PLOVAN";

std::unique_ptr<LogonDialog> programDialog(QWidget* owner) { return std::make_unique<TLoginForm>(owner); }

// One factory serves all CompanyLogon objects; the function-local static is made on first use and
// so does not depend on the start-up order of other files.
CompanyLogon::DialogFactory& dialogFactory() {
    static CompanyLogon::DialogFactory factory = programDialog;
    return factory;
}

// The host library's getters are read trimmed; an error there reads as empty.
QString hostValue(const std::function<QString()>& getter) {
    // Turns a failed host call into an empty text, so each caller has to decide what empty means:
    // FinishLogon takes Dealer, RunDialog a general refusal text.
    try {
        return getter().trimmed();
    } catch (const std::exception&) {
        return QString();
    }
}

} // namespace

CompanyLogon::CompanyLogon(Window window, DailyRunTimer& daily) : window_(std::move(window)), daily_(daily) {}

void CompanyLogon::SetDialogFactory(DialogFactory factory) {
    // Without a factory the program's own dialog is made again.
    dialogFactory() = factory ? std::move(factory) : DialogFactory(programDialog);
}

void CompanyLogon::StoreStationSecurityCode() {
    try {
        db::Table stations(ActiveCompany->Folder, QStringLiteral("Stations"));
        stations.open();
        stations.first();
        stations.edit();
        stations["IvSecurityCode"].setAsString(hostValue([] { return hostLink().PCID(); }));
        stations.post();
        stations.close();
    } catch (const std::exception& e) {
        window_.logError(QStringLiteral("Station security code not stored: ") + QString::fromUtf8(e.what()));
    }
}

void CompanyLogon::RunWelcomeSteps() {
    Settings->SetRetainTrans(true);
    const WelcomeHooks& welcome = Welcome();
    if (welcome.showOptions)
        welcome.showOptions(window_.owner);
    if (welcome.runDataUpdater) {
        // Each such run starts an empty log.
        TLogFile log(AppPaths->LogsDir, QStringLiteral("TableUpdate.Log"));
        log.Open(QStringLiteral("TableUpdate Log"));
        log.Clear(false, QStringLiteral("TableUpdate Log"));
        // Caught here so that the log is closed below and the log-on goes on after a failed
        // update.
        try {
            welcome.runDataUpdater(log);
        } catch (const std::exception& e) {
            window_.logError(QStringLiteral("Reference-data update: ") + QString::fromUtf8(e.what()));
        }
        log.Close();
    }
}

// A table opened just for this question is closed again. An error counts as not empty, so an
// unreadable table does not force a daily run.
bool CompanyLogon::LienTableEmpty() {
    try {
        db::Table& lien = RegDataModule->LienTbl;
        const bool wasOpen = lien.active();
        if (!wasOpen)
            lien.open();
        const bool empty = lien.isEmpty();
        if (!wasOpen)
            lien.close();
        return empty;
    } catch (const std::exception&) {
        return false;
    }
}

// Can run before any log-on was accepted, so it initializes the host link itself. Company and user
// are read from the dialog at the moment of the call and not from Settings, which gets the user
// only when the dialog is confirmed.
void CompanyLogon::ResetPassword(const QString& mode, const LogonDialog& dialog, bool haveCompanies) {
    hostLink().Initialize(RegistryKey, QString(), QString());
    // The company and the user the dialog shows now, as a log-on would take them.
    const QString chosen = dialog.CmfText();
    // With companies the chosen name is turned into its code; without any, the text entered is
    // itself taken as the code.
    const QString cmf = haveCompanies ? ActiveCompany->QelCodeOfId(ActiveCompany->IdOfName(chosen)) : chosen;
    if (cmf.trimmed().isEmpty()) {
        plat::ui().showMessage("Must set active company first.", plat::MsgIcon::Information);
        return;
    }
    const QString userId = dialog.UserId().trimmed();
    if (userId.isEmpty()) {
        plat::ui().showMessage("Must set user id first.", plat::MsgIcon::Information);
        return;
    }
    QString message;
    hostLink().QelResetPassword(mode, cmf, userId, QString(), Settings->HostApplicationCode(), RegistryKey, QString(),
                                QString(), QString(), message);
}

// Asks until the host knows a verification method or the clerk cancels. The second test follows
// QelAuthPref directly, so a method just entered ends the loop without a question.
bool CompanyLogon::CheckVerificationMethod() {
    for (;;) {
        if (!hostLink().IsAuthPrefExist())
            hostLink().QelAuthPref();
        if (hostLink().IsAuthPrefExist())
            return true;
        if (plat::ui().ask("You must provide a verification method (Email/ Mobile No.) for security purposes.",
                           plat::MsgIcon::Information, plat::BtnOk | plat::BtnCancel, plat::BtnOk) != plat::BtnOk)
            return false;
    }
}

// Follows an accepted log-on for a company, from LogonThrough or, for a first company, from
// FirstCompanySetUp. False means that the clerk gave no verification method or the company failed
// to load; both callers then start Logon again, which also switches off the functions that may
// have been enabled here.
bool CompanyLogon::CompanyLogonSteps(const Accepted& logon) {
    hostLink().PreAuthenticate(logon.cmf, Settings->UserID(), logon.password, logon.appCredential, RegistryKey,
                               QString(), QString(), QString());
    Settings->SetGhostedSystemSecurity(false);
    Settings->SetRole(hostValue([] { return hostLink().GetRole(); }));
    if (!CheckVerificationMethod())
        return false;
    if (Settings->WelcomePending())
        RunWelcomeSteps();
    StoreStationSecurityCode();
    window_.setFunctionsEnabled(true);
    window_.showUser(Settings->UserID());
    window_.showMessagePending(hostLink().MessagePending());
    if (!LoadCompany(ActiveCompany->Name1))
        return false;
    window_.selectCompany(ActiveCompany->Name1);
    if (Inventory().ensureStationCodes)
        Inventory().ensureStationCodes();
    if (ActiveCompany->CompS2) {
        window_.postCommand(3);
        window_.deliverCommands();
    }
    window_.warnPendingOfflineTempTags();
    return true;
}

// Does nothing while no first log-on is held or no company is saved yet, so a call that comes too
// early leaves the held log-on for a later one.
void CompanyLogon::FirstCompanySetUp() {
    if (!firstCompanyLogon_ || !ActiveCompany || ActiveCompany->CompanyId <= 0)
        return;
    // The held log-on is taken out before the steps run, so a second call during or after them
    // finds nothing to do.
    const Accepted logon = *std::exchange(firstCompanyLogon_, std::nullopt);
    if (!CompanyLogonSteps(logon)) {
        Logon(0);
        return;
    }
    daily_.Watch();
    window_.updateCommands();
}

std::optional<CompanyLogon::Accepted> CompanyLogon::RunDialog(LogonDialog& dialog, bool haveCompanies,
                                                              bool& tablesFailed) {
    const QString appCredential = Settings->HostApplicationCode();
    int refused = 0;
    // Only refusals count: the first two bring the dialog back with the reason, the third adds a
    // message and ends the loop. A cancelled dialog returns at once.
    while (refused < 3) {
        const bool logonChosen = dialog.Execute();
        // The table work of the start is done before anything goes further.
        if (!window_.runDeferredTablePasses()) {
            tablesFailed = true;
            return std::nullopt;
        }
        if (!logonChosen)
            return std::nullopt;
        Settings->SetUserID(dialog.UserId());
        const QString chosen = dialog.CmfText();
        const QString cmf = haveCompanies ? ActiveCompany->QelCodeOfId(ActiveCompany->IdOfName(chosen)) : chosen;
        const bool accepted = hostLink().PreAuthenticate(cmf, Settings->UserID(), dialog.Password(), appCredential,
                                                         RegistryKey, QString(), QString(), QString());
        const QString password = hostValue([] { return hostLink().GetLastPassword(); });
        if (accepted)
            return Accepted{cmf, password, appCredential, chosen};
        ++refused;
        QString refusal = hostValue([] { return hostLink().GetLastRefusal(); });
        if (refusal.isEmpty())
            refusal = QStringLiteral("The host refused the log-on. Check the company, the user ID and the password.");
        dialog.SetSetupLinkVisible(true);
        dialog.ClearPassword();
        dialog.ShowRefusal(refusal);
        if (refused == 3)
            plat::ui().showMessage(refusal + QStringLiteral("\nThe log-on was refused three times; "
                                                             "choose Logon again to retry."),
                                   plat::MsgIcon::Warning);
    }
    return std::nullopt;
}

void CompanyLogon::RememberLogon(const Accepted& logon) {
    if (logon.cmf.trimmed() != ChatCMF)
        ChatCMF = logon.cmf.trimmed();
    const QString userName = hostValue([] { return hostLink().GetUserName(); });
    // ChatCustName is derived from the user name, so it is renewed together with it.
    if (userName != ChatUser) {
        ChatUser = userName;
        ChatCustName = LogonRules::ChatQueryName(userName);
    }
    TCacheValues& cache = CacheValues();
    UpdateCacheValues(cache, Settings->HostApplicationCode(), Settings->UserID(), QStringLiteral("MD"), logon.cmf,
                      QString(), TokenTimeoutSeconds, QString(), logon.password, RegistryKey);
    QString value;
    FetchToken(cache, true, value);
    FetchTicket(cache, true, value);
}

// The first case that fits wins. With the next daily time at 02:00 and the clock at 08:00 that
// day, command 1 is posted without a look at the lien table; before that time an empty lien table
// forces the same command. Only when nothing is due does the daily timer start watching.
void CompanyLogon::ChooseNextStep(const Accepted& logon, bool haveCompanies) {
    firstCompanyLogon_.reset();
    if (!haveCompanies) {
        // The company set-up: once the clerk has saved the first company
        // there, the steps of a logged-on company follow for it
        // (FirstCompanySetUp), so its pages are usable at once.
        firstCompanyLogon_ = logon;
        window_.postCommand(2);
    } else if (plat::clock().now() > Settings->NextDailyProcessingTime()) {
        window_.postCommand(1);
    } else if (LienTableEmpty()) {
        daily_.SetForced(true);
        window_.postCommand(1);
    } else {
        daily_.Watch();
    }
    window_.deliverCommands();
}

bool CompanyLogon::LoadCompany(const QString& name) {
    try {
        ActiveCompany->Load(ActiveCompany->IdOfName(name));
        return true;
    } catch (const std::exception& e) {
        // Never a log-on without its company: told, and the log-on again.
        const QString cause = QString::fromUtf8(e.what());
        window_.logError(QStringLiteral("Company %1 could not be loaded: %2").arg(name.trimmed(), cause));
        plat::ui().showMessage(QStringLiteral("%1 could not be loaded:\n%2\nLog on again to work in it.")
                                   .arg(name.trimmed(), cause),
                               plat::MsgIcon::Warning);
        return false;
    }
}

void CompanyLogon::FinishLogon() {
    QString accountType = hostValue([] { return hostLink().GetCode3(); });
    if (accountType.isEmpty())
        accountType = QStringLiteral("Dealer");
    // The region is asked only when the types differ, and an error there reads as empty, so no
    // message comes.
    if (accountType != ActiveCompany->TypeName() && hostValue([] { return hostLink().GetRegion(); }) == "PROD")
        plat::ui().showMessage(QString("Current CMF type '%1' is not valid. Please update CMF type to '%2'")
                                   .arg(ActiveCompany->TypeCaption(), accountType));
    RegDataModule->PendingDealsReminder();
    RegDataModule->UnsubmittedDocumentsReminder();
    window_.refreshOrderNeeded();
    window_.clearStatusText();
    window_.updateCommands();
}

// The mode is only handed on to a repeated log-on. The functions go off first, so a cancelled or
// refused log-on leaves them off.
bool CompanyLogon::Logon(int mode) {
    window_.setFunctionsEnabled(false);
    window_.showUser(QString());
    window_.clearStatusText();

    std::unique_ptr<LogonDialog> dialog = dialogFactory()(window_.owner);
    // The cast gives null when the factory made a dialog that is no widget.
    window_.runTablePassesOnceShown(dynamic_cast<QWidget*>(dialog.get()));
    QStringList names;
    QList<int> ids;
    ActiveCompany->ListCompanies(names, ids);
    const bool haveCompanies = !names.isEmpty();
    dialog->SetCompanies(names, ActiveCompany->Name1);
    dialog->OnCompanyChanged = [](const QString& name) { ActiveCompany->Name1 = name; };
    const LogonDialog* shown = dialog.get();
    // The callback holds a plain pointer, as it lives inside the dialog it points to; owning it
    // would tie the dialog to itself.
    dialog->OnResetPassword = [this, shown, haveCompanies](const QString& resetMode) {
        ResetPassword(resetMode, *shown, haveCompanies);
    };
    dialog->OnSetupCommunication = [] { hostLink().Configuration(); };
    dialog->SetSetupLinkVisible(false);
    dialog->SetUserId(Settings->UserID());
    try {
        return LogonThrough(dialog, haveCompanies, mode);
    } catch (const db::Abort&) {
        // Caught ahead of std::exception so that an abort reaches the caller and does not bring
        // the dialog back.
        throw;
    } catch (const std::exception& e) {
        // Never left half logged on, the functions off: told, and the
        // log-on again (the clerk logs on in the window again).
        const QString cause = QString::fromUtf8(e.what());
        window_.logError(QStringLiteral("The log-on could not be completed: ") + cause);
        plat::ui().showMessage(QStringLiteral("The log-on could not be completed:\n%1\nLog on again.").arg(cause),
                               plat::MsgIcon::Warning);
        dialog.reset();
        return Logon(mode);
    }
}

// Takes the owner of the dialog by reference, so it can destroy the old window before Logon makes
// the next one.
bool CompanyLogon::LogonThrough(std::unique_ptr<LogonDialog>& dialog, bool haveCompanies, int mode) {
    bool tablesFailed = false;
    const std::optional<Accepted> logon = RunDialog(*dialog, haveCompanies, tablesFailed);
    if (tablesFailed)
        return false;
    if (!logon) {
        window_.clearStatusText();
        return false;
    }
    RememberLogon(*logon);
    if (haveCompanies && !LoadCompany(logon->chosen)) {
        dialog.reset();
        return Logon(mode);
    }
    window_.renewVinDecoder();
    ChooseNextStep(*logon, haveCompanies);

    // Failed is read after ChooseNextStep has delivered its command. After a failed daily run or
    // without a company the company steps are skipped here, yet the log-on still finishes.
    if (!daily_.Failed() && haveCompanies && !CompanyLogonSteps(*logon)) {
        dialog.reset();
        return Logon(mode);
    }
    FinishLogon();
    return true;
}
