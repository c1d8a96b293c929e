#include "shell/mainwindow/TMainForm.h"

#include "core/CommandTargets.h"
#include "core/CoreHooks.h"
#include "core/config/OptionsRegistry.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/config/TStringLibrary.h"
#include "core/data/TCompany.h"
#include "core/data/TGenTable.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TableDefs.h"
#include "core/data/TableUpkeep.h"
#include "core/forms/windows/TEditDefaultsForm.h"
#include "dealer/accounting/PostingLink.h"
#include "dealer/accounting/TdmdAI.h"
#include "dealer/accounting/TfrmAIAccountingList.h"
#include "dealer/import/TfGetDeals.h"
#include "dealer/options/TdmdAWS.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/exchange/HostLink.h"
#include "host/exchange/HostSettings.h"
#include "host/exchange/TCacheValues.h"
#include "host/workflow/inquiry/TInqEntryForm.h"
#include "host/workflow/inquiry/TInqListForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "inventory/stock/InvShell.h"
#include "inventory/stock/TInvDM.h"
#include "inventory/windows/TInvListForm.h"
#include "inventory/windows/TfrmPoMain.h"
#include "platform/CiPath.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "printing/dealerinventory/TfrmDealerInvRpt.h"
#include "printing/hub/HubReportServices.h"
#include "printing/hub/TdmReport.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "services/vin/TActiveVinExplosion.h"
#include "services/vin/TVINExplosion.h"
#include "services/web/TNMVTISParams.h"
#include "shell/admin/AccountingServices.h"
#include "shell/admin/backup/BackupCommands.h"
#include "shell/admin/backup/CompanyArchive.h"
#include "shell/admin/backup/CompanyRestore.h"
#include "shell/admin/maintenance/TfMaintView.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/admin/tables/ToolsCommands.h"
#include "shell/daily/TDailySchedule.h"
#include "shell/mainwindow/CompanyLogon.h"
#include "shell/mainwindow/DemoCompany.h"
#include "shell/mainwindow/FirstPaint.h"
#include "shell/mainwindow/JyvDealSender.h"
#include "shell/mainwindow/LogonRules.h"
#include "shell/mainwindow/SubsystemRegistration.h"
#include "shell/mainwindow/TAboutBox.h"
#include "shell/mainwindow/TLoginForm.h"
#include "shell/mainwindow/TableWaitNote.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include <utility>

// ---- start-up --------------------------------------------------------------------------

namespace {

// The host library's note of the update applied; an error there reads as empty.
QString HostUpdateMessage() {
    try {
        return hostLink().UpdateMessage().trimmed();
    } catch (const std::exception&) {
        return QString();
    }
}

// Finishes or undoes a restore a crash cut off, telling the clerk; false when
// there was none.
bool FinishInterruptedRestore(TMainForm& form) {
    form.RestoreLogFile.SetLogFileRoot(AppPaths->LogsDir);
    const QStringList told = CompanyRestore::FinishInterrupted(AppPaths->DataDir);
    for (const QString& text : told) {
        form.LogError(text);
        form.RestoreLogFile.WriteEntry(text, TLogLevel::I);
        plat::ui().showMessage(text, plat::MsgIcon::Warning);
    }
    return !told.isEmpty();
}

// Takes away what backups a crash cut off left in the companies' Backup
// folders (their work folders hold whole copies of the deals); the error log
// names each.
void RemoveBackupLeftovers(TMainForm& form) {
    for (const QString& path : CompanyArchive::RemoveLeftoversIn(AppPaths->DataDir))
        form.LogError(QStringLiteral("Removed what a backup that was cut off left: %1").arg(QDir::toNativeSeparators(path)));
}

} // namespace

void TMainForm::FormCreate() {
    Step("1 fields");
    plat::ui().setBusy(true);
    struct BusyEnd {
        ~BusyEnd() { plat::ui().setBusy(false); }
    } busyEnd;
    Step("3 application hooks");
    if (qApp) {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { ActiveControlChanged(now); });
    }
    Step("4 child registry");
    children_.SetOpenChildForms(0);
    daily_->Reset();

    CreateSharedObjects();
    // An every-day start shows the log-on window before the table work, which
    // runs once that window is up and before the clerk's log-on goes to the
    // host (RunDeferredTablePasses).
    // A restore a crash cut off is finished or undone before the table work,
    // and the clerk is told at once; such a start does its table work first.
    tablePassesDeferred_ = !FinishInterruptedRestore(*this) && MayDeferTablePasses();
    if (!tablePassesDeferred_)
        RunTablePasses();

    Step("19 log roots");
    ErrorLogFile.SetLogFileRoot(AppPaths->LogsDir);
    RestoreLogFile.SetLogFileRoot(AppPaths->LogsDir);
    RemoveBackupLeftovers(*this);
    Step("20 company box");
    FillCompanyCombo();
    statusPanels_[0]->setText(LogonRules::StationCaption(Settings->StationType()));

    Step("21 schedule");
    if (!ConfigIniFile()->ValueExists(QStringLiteral("APPLICATION"), QStringLiteral("NextDailyProcessingTime"))) {
        Settings->SetNextDailyProcessingTime(TDailySchedule::FirstRun(plat::clock().now()));
        Settings->SetLastDateProcessed(QDateTime(plat::clock().today(), QTime(0, 0)));
    }
    Step("22 update note");
    if (Settings->UpdateSuccess()) {
        UpdateLog.Add(HostUpdateMessage() + " - Successfully Applied");
        hostLink().UpdateComplete();
        Settings->SetUpdateSuccess(false);
    }
    Step("24 cache values");
    LoadCacheValues();
    Step("25 NMVTIS folder");
    ClearNmvtisFolder();
    Step("26 Service Connect");
    ServiceConnect1->setVisible(Settings->ShowServiceConnect());
    // The menus and the pane, laid out now that the modules have registered
    // their windows and command targets above: the pages and entries of the
    // registered windows show.
    registrationsComplete_ = true;
    RefreshCommands();
}

void TMainForm::CreateSharedObjects() {
    Step("5 folders");
    if (!AppPaths)
        AppPaths = new TQELApplication();
    // The databases' start-up check runs beside the rest of the start, unless
    // the table work waits for the log-on window (an every-day start, where
    // the checks' threads would only slow the window's making down).
    if (!options_.logonOnShow || !RootSetUpBefore())
        CheckDatabasesAhead();
    Step("6 string library");
    StringLib = LoadStringLibrary(AppPaths->AppDir, QStringLiteral("WOXSR.DLL"));
    Step("7 settings");
    Settings = new TGlobal();
    ErrorLogFile.LogFileName = QStringLiteral("Error.log");
    ErrorLogFile.SetLogFileRoot(AppPaths->LogsDir);
    RestoreLogFile.LogFileName = QStringLiteral("Restore.log");
    UpdateLog.LogFileName = QStringLiteral("ESDUpdate.Log");
    UpdateLog.LogFilePath = AppPaths->LogsDir;
    Step("8 state-form configuration");
    SubsystemRegistration::RegisterStateForms();

    SetMainWindow(this);
    RegisterToolsCommands(ErrorLogFile);
    RegisterBackupCommands([this](const QString& text) { LogError(text); }, RestoreLogFile, [this] {
        FillCompanyCombo();
        EnableCompanyPages(ActiveCompany && ActiveCompany->CompanyId > 0);
    });
    RegisterInventoryReportsCommand();
    RegisterMaintenanceView([this] {
        FillCompanyCombo();
        EnableCompanyPages(ActiveCompany && ActiveCompany->CompanyId > 0);
        logon_->FirstCompanySetUp();
    });

    Step("10 splash");
    if (options_.logonOnShow) {
        splash_ = std::make_unique<TAboutBox>(this);
        splash_->ShowAsSplash();
    }
    Step("11 force table update");
    ForceTableUpdate = Settings->WelcomePending();

    // The company table may not exist yet on a fresh data root: the company
    // is loaded again after the table passes.
    Step("13 active company");
    try {
        CreateActiveCompany();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Company could not be created: ") + QString::fromUtf8(e.what()));
    }
    if (!ActiveCompany)
        ActiveCompany = new TCompany(false);
    Step("14 data modules");
    new TRegDataModule();
    SubsystemRegistration::RegisterReports(*this);
    SubsystemRegistration::RegisterInventory(*this);
    InstallDealImport();
    SubsystemRegistration::RegisterAccounting(*this);
    ActiveCompany->SetLoadListener(TCompany::LoadListener::RegistrationModule,
                                   [](TCompany&) { RegDataModule->SwitchCompany(); });
    ActiveCompany->SetLoadListener(TCompany::LoadListener::Pages,
                                   [this](TCompany& c) { EnableCompanyPages(c.CompanyId > 0); });
    SubsystemRegistration::RegisterWindowsAndServices(*this);
    SetTableUpkeepHooks({[this](const QString& text) { LogError(text); },
                         [](int companyId) {
                             AccountingCloseTables();
                             // A pass over every company: the clerk's choice stays.
                             ActiveCompany->Visit(companyId);
                         },
                         [](const QString& folder) { TdmdAI::StampTemplateCmfIn(folder); }});
}

TableUpkeepRun TMainForm::TablePassRun() {
    TableUpkeepRun run;
    run.force = ForceTableUpdate;
    run.seedFolder = AppPaths->AppDir + "TBLS/";
    run.rootSetUpBefore = RootSetUpBefore();
    if (options_.demoCompany)
        run.beforeCompanyTables = &DemoCompany::SetUp;
    // The stand-in host keeps its state in a database of its own, made
    // (and its tables created) when the program first calls the host.
    if (HostLinkIsStandIn())
        run.moreDatabaseFolders << AddBackslash(HostStandInFolder());
    // Another station starting on the same data root may hold the table
    // lock: a small window says so while this one waits. It belongs to the
    // log-on window when that is up (which may take it down with it).
    struct Note {
        QPointer<TableWaitNote> window;
        ~Note() { delete window.data(); }
    };
    const auto waitNote = std::make_shared<Note>();
    run.onWait = [this, waitNote](const QString& text, const QString& holder) {
        LogError(text + " (" + holder + ")");
        plat::ui().showStatus(text);
        waitNote->window = new TableWaitNote(text, QApplication::activeModalWidget());
        waitNote->window->show();
    };
    run.onWaitEnd = [waitNote] {
        delete waitNote->window.data();
        plat::ui().showStatus(QString());
    };
    return run;
}

void TMainForm::RunTablePasses() {
    Step("15 table passes");
    const TableUpkeepRun run = TablePassRun();
    CheckDatabasesAhead(run.moreDatabaseFolders);
    RunTableUpkeep(run);
    OpenCompanyAfterPasses();
}

void TMainForm::OpenCompanyAfterPasses() {
    int activeId = Settings->ActiveCompanyId();
    // A first start cut short may have left the company row without the
    // setting that names it: a company that is there is used, never reported
    // as missing.
    if (activeId <= 0) {
        const QList<int> ids = TGenTable::CompanyIds();
        if (!ids.isEmpty()) {
            activeId = ids.first();
            try {
                Settings->SetActiveCompanyId(activeId);
            } catch (const std::exception& e) {
                // The company is used all the same; its load stores it again.
                LogError(QStringLiteral("Company %1 could not be stored as this station's: %2")
                             .arg(activeId)
                             .arg(QString::fromUtf8(e.what())));
            }
        }
    }
    Step("16 company");
    if (activeId > 0) {
        try {
            ActiveCompany->Load(activeId);
        } catch (const std::exception& e) {
            // The company is there, so this is no start without one: the
            // log-on loads it again and tells the clerk when it still cannot.
            LogError(QStringLiteral("Company %1 could not be loaded: %2").arg(activeId).arg(QString::fromUtf8(e.what())));
        }
    }
    if (activeId <= 0) {
        EnableCompanyPages(false);
        PostMainCommand(2);
    }
    Step("17 tables closed");
    if (Inventory().closeTables)
        Inventory().closeTables();
    ForceTableUpdate = false;
    if (activeId > 0) {
        Step("18 tables opened");
        try {
            if (Inventory().openTables)
                Inventory().openTables();
            ActiveCompany->Load(activeId);
            // After the passes, so the accounting tables are created and seeded there.
            AccountingOpenTables();
            if (options_.demoCompany)
                DemoCompany::ReceiveStock();
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Company %1 could not be opened: %2").arg(activeId).arg(QString::fromUtf8(e.what())));
        }
    }
}

bool TMainForm::MayDeferTablePasses() const {
    // A data root set up before, its saved company read and no welcome
    // pending: the log-on window shows what it would show after the work (the
    // company list and the saved company), and the work creates no company.
    return options_.logonOnShow && !ForceTableUpdate && ActiveCompany && ActiveCompany->CompanyId > 0 &&
           RootSetUpBefore();
}

bool TMainForm::RootSetUpBefore() {
    return ConfigIniFile()->ValueExists(QStringLiteral("APPLICATION"), QStringLiteral("NextDailyProcessingTime"));
}

void TMainForm::RunTablePassesOnceShown(QWidget* logonWindow) {
    if (!tablePassesDeferred_ || tableWork_)
        return;
    if (!logonWindow) {
        RunDeferredTablePasses();
        return;
    }
    // Started behind the log-on window's first paint: the clerk sees it at
    // once, and types into it while the work runs.
    logonWindow_ = qobject_cast<TLoginForm*>(logonWindow);
    AfterFirstPaint(logonWindow, this, [this] {
        if (tablePassesDeferred_ && !tableWork_)
            StartDeferredTablePasses();
    });
}

void TMainForm::StartDeferredTablePasses() {
    Step("15 table passes");
    plat::ui().setBusy(true);
    // A log-on the clerk gives meanwhile waits for the work's end: nothing
    // goes to the host before it.
    if (logonWindow_)
        logonWindow_->HoldAnswer();
    const TableUpkeepRun run = TablePassRun();
    CheckDatabasesAhead(run.moreDatabaseFolders);
    std::vector<plat::SteppedWork::Step> steps = TableUpkeepSteps(run);
    steps.push_back({[this] { OpenCompanyAfterPasses(); }});
    steps.push_back({[this] {
        // The tables are ready: the entries whose rules read them take their place.
        tablePassesDeferred_ = false;
        FinishTablePasses();
    }});
    tableWork_ = std::make_unique<plat::SteppedWork>(std::move(steps), [this](std::exception_ptr failure) {
        EndDeferredTablePasses(failure);
    });
    tableWork_->start();
}

void TMainForm::FinishTablePasses() {
    FillCompanyCombo();
    RemoveUpdateMarkers();
    // The entries whose rules read the company's tables take their place.
    RefreshCommands();
}

void TMainForm::EndDeferredTablePasses(std::exception_ptr failure) {
    tablePassesDeferred_ = false;
    plat::ui().setBusy(false);
    if (failure) {
        tablePassesFailed_ = true;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            TellStartFailed(QString::fromUtf8(e.what()));
        } catch (...) {
            TellStartFailed(QStringLiteral("an unexpected error in the table work"));
        }
    }
    if (logonWindow_)
        logonWindow_->ReleaseAnswer();
}

void TMainForm::TellStartFailed(const QString& cause) {
    // As a start that could not make its tables: said, and the program ends.
    plat::ui().showMessage(QStringLiteral("Plovan could not start: ") + cause, plat::MsgIcon::Error);
    QCoreApplication::exit(1);
}

bool TMainForm::RunDeferredTablePasses() {
    // Started and still running (a log-on window that did not wait for it):
    // what is left runs here.
    if (tableWork_ && tableWork_->running())
        tableWork_->finishHere();
    if (!tablePassesDeferred_)
        return !tablePassesFailed_;
    // Not started: no log-on window painted.
    tablePassesDeferred_ = false;
    plat::ui().setBusy(true);
    struct BusyEnd {
        ~BusyEnd() { plat::ui().setBusy(false); }
    } busyEnd;
    try {
        RunTablePasses();
        FinishTablePasses();
        return true;
    } catch (const std::exception& e) {
        tablePassesFailed_ = true;
        TellStartFailed(QString::fromUtf8(e.what()));
        return false;
    }
}

void TMainForm::AfterConstruction() {
    if (!tablePassesDeferred_)
        RemoveUpdateMarkers();
}

void TMainForm::RemoveUpdateMarkers() {
    Step("after construction: update markers");
    // Markers are matched without regard to case, as the table pass reads them.
    for (int id = 0; id < TableDefs::TableCount; ++id) {
        const QString marker = plat::ciPath(AppPaths->UpdatesDir + TableDefs::SeedFileName(TableDefs::FileName(id)));
        if (QFileInfo(marker).isFile())
            QFile::remove(marker);
    }
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    if (isMaximized())
        PaintOnceSized(this);
    if (options_.logonOnShow)
        QTimer::singleShot(0, this, &TMainForm::FormShow);
}

void TMainForm::FormShow() {
    Step("show: notice");
    plat::ui().showNotice(
        "Access to the Motor Vehicle Administration (MVA) Mainframe is restricted to authorized users only and "
        "limited to approved business purposes.  Before using this system, make sure all user affidavits are "
        "completed and returned to the MVA.  Any unauthorized access or use of this system is prohibited and could "
        "be subject to criminal and civil penalties.");
    noticeShown_ = true;
    splash_.reset();
    statusPanels_[3]->setText(plat::clock().today().toString("MM/dd/yyyy"));
    // Commands posted while the window was made (the company set-up) run
    // now, after the notice and before the log-on.
    Step("show: log-on");
    for (const int command : std::exchange(commandsBeforeNotice_, {}))
        PostMainCommand(command);
    PostMainCommand(0);
    QCoreApplication::sendPostedEvents(this, QEvent::Type(WM_MAINCOMMAND));
    Step("show: order needed");
    try {
        ShowOrderNeeded(Inventory().orderNeeded && Inventory().orderNeeded());
    } catch (const std::exception&) {
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // The child windows close first, each by its own close: one that refuses
    // (a deal it cannot save, documents still loading) has told the clerk
    // why, and the program stays open on it and the windows after it.
    if (!CloseChildWindows(true)) {
        event->ignore();
        return;
    }
    MainTimer->stop();
    QMainWindow::closeEvent(event);
}

void TMainForm::FormClose() {
    MainTimer->stop();
    // Table work still running is left (its lock goes with it).
    if (tableWork_ && tableWork_->running())
        plat::ui().setBusy(false);
    tableWork_.reset();
    delete ActiveVinExplosion;
    ActiveVinExplosion = nullptr;
    if (RegDataModule) {
        try {
            RegDataModule->CloseLookupTables();
        } catch (const std::exception&) {
        }
    }
    ClearNmvtisFolder();
    UninstallRegistrationList();
    UninstallPurchaseOrderWindow();
    UninstallInventoryWindow();
    UninstallRegEntryWindow();
    TEditDefaultsForm::setInsurerSelector({});
    UninstallJyvDealServices();
    InvHooks().askSupportPassword = nullptr;
    UninstallInquiryEntry();
    UninstallInquiryList();
    UninstallVinServices();
    UninstallNmvtisServices();
    Hooks() = CoreHooks();
    if (&MainWindow() == this)
        SetMainWindow(nullptr);
    RegisterMaintenanceView({});
    UnregisterToolsCommands();
    UnregisterBackupCommands();
    UnregisterInventoryReportsCommand();
    UnregisterOptionsDialog();
    SetTableUpkeepHooks({});
    Accounting() = AccountingServices{};
    OptionsRegistry().adpAccounting = {};
    OptionsRegistry().rrAccounting = {};
    OptionsRegistry().adpWebSuite = {};
    webSuite_.reset();
    TdmdAWS::UnregisterTables();
    UninstallAccountingList();
    RegisterCommandTarget(command_target::AccountingEnabled, {});
    PostingStatusReportHook() = nullptr;
    PostingLink::BeforeConnectHook() = nullptr;
    DemoCompany::StopDealerSystem();
    accounting_.reset();
    RemoveHubReportServices();
    delete dmReport;
    UninstallDealImport();
    setInventoryServices(nullptr);
    delete InvDM;
    InvHooks() = InvShell();
    Inventory() = InventoryHooks();
    delete ActiveCompany;
    delete RegDataModule;
    FreePrinterSettings();
    db::Database::closeAll();
    delete Settings;
    Settings = nullptr;
    FreeIniFiles();
    FreeCacheValues();
    SubsystemRegistration::UnregisterStateForms();
}

