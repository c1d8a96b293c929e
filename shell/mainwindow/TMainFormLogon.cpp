#include "shell/admin/maintenance/TfMaintView.h"
#include "shell/mainwindow/TMainForm.h"
#include "shell/mainwindow/WidgetUi.h"
#include "shell/mainwindow/WindowFit.h"

#include "core/CoreHooks.h"
#include "core/data/DatabaseBusyCursor.h"
#include "core/data/TCompany.h"
#include "core/data/TDataMigration.h"
#include "core/data/TGenTable.h"
#include "core/forms/windows/ModalCloseGuard.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TRegDataModule.h"
#include "core/config/TStringLibrary.h"
#include "core/data/TableDefs.h"
#include "core/data/TableUpkeep.h"
#include "host/exchange/HostLink.h"
#include "host/exchange/HostSettings.h"
#include "host/exchange/StandInControl.h"
#include "host/exchange/TCacheValues.h"
#include "host/workflow/inquiry/TInqEntryForm.h"
#include <QToolBox>
#include "host/workflow/inquiry/TInqListForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/CiPath.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Table.h"
#include "printing/PrintoutRegistry.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "printing/hub/HubReportServices.h"
#include "printing/printers/TdlgPrintWithoutPrinter.h"
#include "printing/hub/TdmReport.h"
#include "printing/printers/TdlgPrinterSlots.h"
#include "printing/dealerinventory/TfrmDealerInvRpt.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/admin/options/TfFilters.h"
#include "shell/admin/options/TfrmMultiStoreSetup.h"
#include "core/config/OptionsRegistry.h"
#include "printing/dmv/TCfgSetup.h"
#include "printing/dmv/TDmvPrint.h"
#include "printing/dmv/TfrmConfig.h"
#include "dealer/import/TfGetDeals.h"
#include "dealer/accounting/TdmdAI.h"
#include "dealer/options/TfraAdpAIOptions.h"
#include "dealer/options/TfraRrAIOptions.h"
#include "dealer/options/TdmdAWS.h"
#include "dealer/options/TfraAWSOptions.h"
#include "dealer/accounting/TdlgAIAcctgTrans.h"
#include "dealer/accounting/TfrmAIAccountingList.h"
#include "printing/reports/TqrPostingStatus.h"
#include "shell/admin/AccountingServices.h"
#include "core/CommandTargets.h"
#include "core/config/SecretCipher.h"
#include "entry/ui/RegEntryWindow.h"
#include "shell/mainwindow/CompanyBox.h"
#include "shell/mainwindow/DemoStock.h"
#include "shell/mainwindow/JyvDealSender.h"
#include "inventory/stock/InvShell.h"
#include "shell/admin/tables/ToolsCommands.h"
#include "shell/admin/backup/BackupCommands.h"
#include "shell/admin/backup/CompanyRestore.h"
#include "inventory/stock/TInvDM.h"
#include "inventory/windows/TInvListForm.h"
#include "shell/admin/options/TPasswordDlg.h"
#include "inventory/windows/TInvServices.h"
#include "inventory/windows/TfrmPoMain.h"
#include "services/dms/AdpDmsStandIn.h"
#include "services/dms/SupportPortal.h"
#include "services/vin/TActiveVinExplosion.h"
#include "services/vin/TPolkRecords.h"
#include "services/vin/TQelVINExplosion.h"
#include "services/vin/TVINExplosion.h"
#include "services/web/TDOCIMAGINGParams.h"
#include "services/imaging/TframeDocImaging.h"
#include "printing/printers/DocPagePrint.h"
#include "services/web/WebServiceStandIn.h"
#include "services/web/TNMVTISParams.h"
#include "services/web/WebServiceFrame.h"
#include "shell/mainwindow/CommandTable.h"
#include "shell/mainwindow/LogonRules.h"
#include "shell/mainwindow/MenuKeyClash.h"
#include "shell/mainwindow/TAboutBox.h"
#include "shell/daily/TDailySchedule.h"
#include "shell/mainwindow/TLoginForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QImage>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <utility>

namespace {

constexpr char RegistryKey[] = "\\Software\\QEL\\PLOVAN";

TMainForm::LogonDialogFactory& logonDialogFactory() {
    static TMainForm::LogonDialogFactory factory = [](QWidget* owner) -> std::unique_ptr<LogonDialog> {
        return std::make_unique<TLoginForm>(owner);
    };
    return factory;
}

} // namespace

void TMainForm::SetLogonDialogFactory(LogonDialogFactory factory) {
    // Without a factory the program's own dialog is made again.
    if (!factory)
        factory = [](QWidget* owner) -> std::unique_ptr<LogonDialog> { return std::make_unique<TLoginForm>(owner); };
    logonDialogFactory() = std::move(factory);
}

QString TMainForm::HostValue(const std::function<QString()>& getter) {
    try {
        return getter().trimmed();
    } catch (const std::exception&) {
        return QString();
    }
}

// ---- company switch -------------------------------------------------------------------------

void TMainForm::CompanyComboChange(int index) {
    const auto eachList = [this](const std::function<void(const ChildWindowClass&, QWidget*)>& step) {
        for (const ChildKind kind : {ChildKind::RegistrationList, ChildKind::InquiryList}) {
            const ChildWindowClass* windowClass = ChildWindowClassOf(kind);
            if (windowClass && ChildWindow(kind))
                step(*windowClass, ChildWindow(kind));
        }
    };
    const int picked = CompanyCombo->itemData(index).toInt();
    if (picked != ActiveCompany->CompanyId) {
        // The box was filled when it last opened: another station may have
        // deleted the company since.
        QStringList names;
        QList<int> ids;
        ActiveCompany->ListCompanies(names, ids);
        if (!ids.contains(picked)) {
            const QString gone = CompanyCombo->itemText(index).trimmed();
            FillCompanyCombo();
            plat::ui().showMessage(QStringLiteral("%1 is no longer in the company list: another station deleted it. "
                                                  "You are still working in %2.")
                                       .arg(gone, ActiveCompany->Name1.trimmed()),
                                   plat::MsgIcon::Warning);
            return;
        }
        eachList([](const ChildWindowClass& c, QWidget* w) {
            if (c.beforeCompanySwitch)
                c.beforeCompanySwitch(w);
        });
        const int loggedOn = ActiveCompany->CompanyId;
        ActiveCompany->Load(picked);
        if (Logon(1)) {
            ActiveCompany->Load(picked);
            if (ActiveCompany->CompS2)
                PostMainCommand(3);
            RegDataModule->EditList.clear();
            WarnPendingOfflineTempTags();
        } else {
            // The next start proposes the company that last logged on.
            Settings->SetActiveCompanyId(loggedOn);
            CompanyCombo->setCurrentIndex(CompanyCombo->findText(ActiveCompany->Name1));
        }
    }
    eachList([](const ChildWindowClass& c, QWidget* w) {
        if (c.afterCompanySwitch)
            c.afterCompanySwitch(w);
    });
    try {
        ShowOrderNeeded(Inventory().orderNeeded && Inventory().orderNeeded());
    } catch (const std::exception&) {
    }
}

// ---- log-on -----------------------------------------------------------------------------------

void TMainForm::SetFunctionsEnabled(bool enabled) {
    loggedOn_ = enabled;
    MessagesMenu->setEnabled(enabled);
    CompanyCombo->setEnabled(enabled && children_.CompanySwitchAllowed());
    // At a log-on the menus and the pane take in the windows and dialogs
    // registered since they were laid out (those of the start-up among them).
    if (enabled)
        RefreshCommands();
    else
        UpdateCommandStates();
}

void TMainForm::StoreStationSecurityCode() {
    try {
        db::Table stations(ActiveCompany->Folder, QStringLiteral("Stations"));
        stations.open();
        stations.first();
        stations.edit();
        stations["IvSecurityCode"].setAsString(HostValue([] { return hostLink().PCID(); }));
        stations.post();
        stations.close();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Station security code not stored: ") + QString::fromUtf8(e.what()));
    }
}

void TMainForm::RunWelcomeSteps() {
    Settings->SetRetainTrans(true);
    const WelcomeHooks& welcome = Welcome();
    if (welcome.showOptions)
        welcome.showOptions(this);
    if (welcome.runDataUpdater) {
        // Each such run starts an empty log.
        TLogFile log(AppPaths->LogsDir, QStringLiteral("TableUpdate.Log"));
        log.Open(QStringLiteral("TableUpdate Log"));
        log.Clear(false, QStringLiteral("TableUpdate Log"));
        try {
            welcome.runDataUpdater(log);
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Reference-data update: ") + QString::fromUtf8(e.what()));
        }
        log.Close();
    }
}

bool TMainForm::LienTableEmpty() {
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

void TMainForm::ResetPassword(const QString& mode) {
    hostLink().Initialize(RegistryKey, QString(), QString());
    const QString cmf = ActiveCompany->QelCodeOfId(ActiveCompany->IdOfName(ActiveCompany->Name1));
    if (cmf.trimmed().isEmpty()) {
        plat::ui().showMessage("Must set active company first.", plat::MsgIcon::Information);
        return;
    }
    if (Settings->UserID().trimmed().isEmpty()) {
        plat::ui().showMessage("Must set user id first.", plat::MsgIcon::Information);
        return;
    }
    QString message;
    hostLink().QelResetPassword(mode, cmf, Settings->UserID(), QString(), Settings->HostApplicationCode(), RegistryKey, QString(),
                                QString(), QString(), message);
}

bool TMainForm::CheckVerificationMethod() {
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

bool TMainForm::CompanyLogonSteps(const QString& cmf, const QString& password, const QString& appCredential) {
    hostLink().PreAuthenticate(cmf, Settings->UserID(), password, appCredential, RegistryKey, QString(), QString(),
                               QString());
    Settings->SetGhostedSystemSecurity(false);
    Settings->SetRole(HostValue([] { return hostLink().GetRole(); }));
    if (!CheckVerificationMethod())
        return false;
    if (Settings->WelcomePending())
        RunWelcomeSteps();
    StoreStationSecurityCode();
    SetFunctionsEnabled(true);
    statusPanels_[1]->setText(Settings->UserID());
    MessagePanel->setVisible(hostLink().MessagePending());
    ActiveCompany->Load(ActiveCompany->IdOfName(ActiveCompany->Name1));
    CompanyCombo->setCurrentIndex(CompanyCombo->findText(ActiveCompany->Name1));
    if (Inventory().ensureStationCodes)
        Inventory().ensureStationCodes();
    if (ActiveCompany->CompS2) {
        PostMainCommand(3);
        QCoreApplication::sendPostedEvents(this, QEvent::Type(WM_MAINCOMMAND));
    }
    WarnPendingOfflineTempTags();
    return true;
}

void TMainForm::FirstCompanySetUp() {
    if (!firstCompanyLogon_ || !ActiveCompany || ActiveCompany->CompanyId <= 0)
        return;
    const FirstCompanyLogon logon = *firstCompanyLogon_;
    firstCompanyLogon_.reset();
    if (!CompanyLogonSteps(logon.cmf, logon.password, logon.appCredential)) {
        Logon(0);
        return;
    }
    LogonItem->setEnabled(!daily_->Failed() && children_.CompanySwitchAllowed());
    MainTimer->start();
    UpdateCommandStates();
}

bool TMainForm::Logon(int mode) {
    SetFunctionsEnabled(false);
    statusPanels_[1]->clear();
    statusPanels_[2]->clear();

    std::unique_ptr<LogonDialog> dialog = logonDialogFactory()(this);
    RunTablePassesOnceShown(dynamic_cast<QWidget*>(dialog.get()));
    QStringList names;
    QList<int> ids;
    ActiveCompany->ListCompanies(names, ids);
    const bool haveCompanies = !names.isEmpty();
    dialog->SetCompanies(names, ActiveCompany->Name1);
    dialog->OnCompanyChanged = [](const QString& name) { ActiveCompany->Name1 = name; };
    dialog->OnResetPassword = [this](const QString& resetMode) { ResetPassword(resetMode); };
    dialog->OnSetupCommunication = [] { hostLink().Configuration(); };
    dialog->SetSetupLinkVisible(false);
    dialog->SetUserId(Settings->UserID());

    const QString appCredential = Settings->HostApplicationCode();
    QString cmf;
    QString password;
    bool accepted = false;
    int refused = 0;
    while (!accepted && refused < 3) {
        const bool logonChosen = dialog->Execute();
        // The table work of the start is done before anything goes further.
        if (!RunDeferredTablePasses())
            return false;
        if (!logonChosen)
            break;
        Settings->SetUserID(dialog->UserId());
        cmf = haveCompanies ? ActiveCompany->QelCodeOfId(ActiveCompany->IdOfName(dialog->CmfText()))
                            : dialog->CmfText();
        accepted = hostLink().PreAuthenticate(cmf, Settings->UserID(), dialog->Password(), appCredential,
                                              RegistryKey, QString(), QString(), QString());
        password = HostValue([] { return hostLink().GetLastPassword(); });
        if (!accepted) {
            ++refused;
            QString refusal = HostValue([] { return hostLink().GetLastRefusal(); });
            if (refusal.isEmpty())
                refusal = QStringLiteral("The host refused the log-on. Check the company, the user ID and the password.");
            dialog->SetSetupLinkVisible(true);
            dialog->ClearPassword();
            dialog->ShowRefusal(refusal);
            if (refused == 3)
                plat::ui().showMessage(refusal + QStringLiteral("\nThe log-on was refused three times; "
                                                                 "choose Logon again to retry."),
                                       plat::MsgIcon::Warning);
        }
    }
    if (!accepted) {
        statusPanels_[2]->clear();
        return false;
    }

    if (cmf.trimmed() != ChatCMF)
        ChatCMF = cmf.trimmed();
    const QString userName = HostValue([] { return hostLink().GetUserName(); });
    if (userName != ChatUser) {
        ChatUser = userName;
        ChatCustName = LogonRules::ChatQueryName(userName);
    }
    TCacheValues& cache = CacheValues();
    UpdateCacheValues(cache, Settings->HostApplicationCode(), Settings->UserID(), QStringLiteral("MD"), cmf,
                      QString(), TokenTimeoutSeconds, QString(), password, RegistryKey);
    QString value;
    FetchToken(cache, true, value);
    FetchTicket(cache, true, value);
    if (haveCompanies)
        ActiveCompany->Load(ActiveCompany->IdOfName(dialog->CmfText()));
    delete ActiveVinExplosion;
    ActiveVinExplosion = new TActiveVinExplosion(VINExplosionMn.get(), QelVINExplosionMn.get());

    firstCompanyLogon_.reset();
    if (!haveCompanies) {
        // The company set-up: once the clerk has saved the first company
        // there, the steps of a logged-on company follow for it
        // (FirstCompanySetUp), so its pages are usable at once.
        firstCompanyLogon_ = FirstCompanyLogon{cmf, password, appCredential};
        PostMainCommand(2);
    } else if (plat::clock().now() > Settings->NextDailyProcessingTime()) {
        PostMainCommand(1);
    } else if (LienTableEmpty()) {
        daily_->SetForced(true);
        PostMainCommand(1);
    } else {
        MainTimer->start();
    }
    QCoreApplication::sendPostedEvents(this, QEvent::Type(WM_MAINCOMMAND));

    if (!daily_->Failed() && haveCompanies) {
        if (!CompanyLogonSteps(cmf, password, appCredential)) {
            dialog.reset();
            return Logon(mode);
        }
    }

    QString accountType = HostValue([] { return hostLink().GetCode3(); });
    if (accountType.isEmpty())
        accountType = QStringLiteral("Dealer");
    if (accountType != ActiveCompany->TypeName() && HostValue([] { return hostLink().GetRegion(); }) == "PROD")
        plat::ui().showMessage(QString("Current CMF type '%1' is not valid. Please update CMF type to '%2'")
                                   .arg(ActiveCompany->TypeCaption(), accountType));
    RegDataModule->PendingDealsReminder();
    RegDataModule->UnsubmittedDocumentsReminder();
    ShowOrderNeeded(Inventory().orderNeeded && Inventory().orderNeeded());
    statusPanels_[2]->clear();
    LogonItem->setEnabled(!daily_->Failed() && children_.CompanySwitchAllowed());
    UpdateCommandStates();
    return true;
}

