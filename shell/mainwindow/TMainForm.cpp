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
#include "inventory/InvShell.h"
#include "shell/admin/tables/ToolsCommands.h"
#include "shell/admin/backup/BackupCommands.h"
#include "shell/admin/backup/CompanyRestore.h"
#include "inventory/TInvDM.h"
#include "inventory/TInvListForm.h"
#include "shell/admin/options/TPasswordDlg.h"
#include "inventory/TInvServices.h"
#include "inventory/TfrmPoMain.h"
#include "services/AdpDmsStandIn.h"
#include "services/SupportPortal.h"
#include "services/TActiveVinExplosion.h"
#include "services/TPolkRecords.h"
#include "services/TQelVINExplosion.h"
#include "services/TVINExplosion.h"
#include "services/TDOCIMAGINGParams.h"
#include "services/imaging/TframeDocImaging.h"
#include "printing/printers/DocPagePrint.h"
#include "services/WebServiceStandIn.h"
#include "services/TNMVTISParams.h"
#include "services/WebServiceFrame.h"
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

constexpr int StatusPanelWidths[] = {55, 50, 370, 75};
constexpr char RegistryKey[] = "\\Software\\QEL\\PLOVAN";

// A window message posted to the main window.
class MainWindowMessage : public QEvent {
public:
    MainWindowMessage(int type, int wParam, int lParam, QString text)
        : QEvent(QEvent::Type(type)), wParam(wParam), lParam(lParam), text(std::move(text)) {}
    const int wParam;
    const int lParam;
    const QString text;
};

TMainForm::DailyRunner& dailyRunner() {
    static TMainForm::DailyRunner runner;
    return runner;
}

TMainForm::ScreenPrint& screenPrint() {
    static TMainForm::ScreenPrint print;
    return print;
}

TMainForm::LogonDialogFactory& logonDialogFactory() {
    static TMainForm::LogonDialogFactory factory = [](QWidget* owner) -> std::unique_ptr<LogonDialog> {
        return std::make_unique<TLoginForm>(owner);
    };
    return factory;
}

QString stationCaption(int stationType) {
    static const char* const captions[] = {"Single", "F & I", "Title Clerk", "Remote T/C", "Counter S/C"};
    return stationType >= 0 && stationType < 5 ? QString(captions[stationType]) : QString();
}

plat::MsgIcon msgIconOf(int boxType) {
    switch (boxType) {
    case 0: return plat::MsgIcon::Warning;
    case 1: return plat::MsgIcon::Error;
    case 2: return plat::MsgIcon::Information;
    case 3: return plat::MsgIcon::Confirmation;
    default: return plat::MsgIcon::None;
    }
}

// The host library's getters are read trimmed; an error there reads as empty.
QString hostValue(const std::function<QString()>& getter) {
    try {
        return getter().trimmed();
    } catch (const std::exception&) {
        return QString();
    }
}

} // namespace

void TMainForm::SetDailyRunner(DailyRunner runner) { dailyRunner() = std::move(runner); }

void TMainForm::SetLogonDialogFactory(LogonDialogFactory factory) {
    // Without a factory the program's own dialog is made again.
    if (!factory)
        factory = [](QWidget* owner) -> std::unique_ptr<LogonDialog> { return std::make_unique<TLoginForm>(owner); };
    logonDialogFactory() = std::move(factory);
}

void TMainForm::SetScreenPrint(ScreenPrint print) { screenPrint() = std::move(print); }

TMainForm::ScreenPrint& TMainForm::screenPrintHook() { return screenPrint(); }

QString TMainForm::LongHint(const QString& hint) {
    const int bar = hint.indexOf('|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

TMainForm::TMainForm(const Options& options, QWidget* parent) : QMainWindow(parent), options_(options) {
    // From the first table on, a wait for another station's lock on a
    // database shows the busy cursor.
    InstallDatabaseBusyCursor();
    // The state-form configuration's Tools entry; it opens the configuration
    // that start-up makes (step 8).
    RegisterReportConfigurationCommand();
    BuildWindow();
    FormCreate();
    AfterConstruction();
}

TMainForm::~TMainForm() {
    // The window area's and the application's signals must not reach this
    // half-destroyed window while the child windows and controls go.
    mdi_->disconnect(this);
    if (qApp) {
        qApp->removeEventFilter(this);
        disconnect(qApp, nullptr, this, nullptr);
    }
    // The child windows go first: their close handling may still call back.
    for (QPointer<QWidget>& window : childWindows_)
        delete window.data();
    FormClose();
    UninstallDatabaseBusyCursor();
}

// ---- window --------------------------------------------------------------------------

void TMainForm::BuildWindow() {
    setWindowTitle(QString::fromLatin1(ProgramName));
    setMinimumSize(800, 600);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MessagePanel = new QPushButton(QStringLiteral("CLICK FOR MESSAGES"), central);
    MessagePanel->setFlat(true);
    MessagePanel->setStyleSheet(QStringLiteral("background-color: #FFFFBA; font-weight: bold;"));
    MessagePanel->setFixedHeight(18);
    MessagePanel->hide();
    MessagePanel->setObjectName(QStringLiteral("MessagePanel"));
    connect(MessagePanel, &QPushButton::clicked, this, [this] { MessagesMenuClick(); });
    layout->addWidget(MessagePanel);
    mdi_ = new QMdiArea(central);
    layout->addWidget(mdi_);
    setCentralWidget(central);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { RefreshWindowState(); });

    auto* toolBar = addToolBar(QStringLiteral("ToolBar"));
    toolBar->setMovable(false);
    ActiveFormLbl = new QLabel(toolBar);
    QFont bold = ActiveFormLbl->font();
    bold.setBold(true);
    ActiveFormLbl->setFont(bold);
    toolBar->addWidget(ActiveFormLbl);
    auto* spacer = new QWidget(toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    auto* companyBox = new CompanyBox(toolBar);
    companyBox->setRefill([this] { FillCompanyCombo(); });
    CompanyCombo = companyBox;
    CompanyCombo->setMinimumWidth(220);
    CompanyCombo->setEnabled(false);
    toolBar->addWidget(CompanyCombo);
    connect(CompanyCombo, &QComboBox::activated, this, &TMainForm::CompanyComboChange);

    for (const int width : StatusPanelWidths) {
        auto* panel = new QLabel(this);
        panel->setMinimumWidth(width);
        statusBar()->addWidget(panel, width == 370 ? 1 : 0);
        statusPanels_ << panel;
    }
    // Permanent: a status text shown over the panels leaves it in view.
    AnnouncementLbl = new QLabel(this);
    AnnouncementLbl->setObjectName(QStringLiteral("lblAnnouncement"));
    AnnouncementLbl->setTextFormat(Qt::PlainText);
    AnnouncementLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AnnouncementLbl->hide();
    statusBar()->addPermanentWidget(AnnouncementLbl);
    MainTimer = new QTimer(this);
    MainTimer->setInterval(60000);
    connect(MainTimer, &QTimer::timeout, this, &TMainForm::MainTimerTimer);
    // Tools > Options and the welcome's options, before the menus are built.
    RegisterOptionsDialog();
    BuildMenus();
}

void TMainForm::BuildMenus() {
    // The menus and the pane come from the command table (TMainFormCommands.cpp).
    BuildCommands();
    RefreshWindowState();
}

void TMainForm::RefreshWindowState() {
    UpdateCommandStates();
    ActiveControlChanged(QApplication::focusWidget());
    QMdiSubWindow* active = mdi_->activeSubWindow();
    const QString caption = active && active->widget() ? active->widget()->windowTitle() : QString();
    ActiveFormLbl->setText(caption.isEmpty() ? QString::fromLatin1(ProgramName) : caption);
}

void TMainForm::ActiveControlChanged(QWidget* now) {
    if (!now || !now->window()->isActiveWindow())
        return;
    const QString tip = now->statusTip().isEmpty() ? now->toolTip() : now->statusTip();
    ShowStatusText(LongHint(tip));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // Every window the program shows fits the screen, its title whole, also
    // when its title is set once it is up.
    if ((event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange) && watched != this &&
        watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && (event->type() == QEvent::Show || window->isVisible()))
            FitWindowToScreen(window);
    }
    // The clerk's next key or click in this window (not in a box or dialog
    // in front, not on the status bar) is the next action: what was
    // announced has been seen.
    if (!announcements_.isEmpty() &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == this && !QApplication::activeModalWidget() && !statusBar()->isAncestorOf(widget) &&
            widget != statusBar())
            ClearAnnouncements();
    }
    // Shortcut events come only after Qt matched a shortcut: typing in the
    // edit boxes never reaches this.
    if (event->type() == QEvent::Shortcut) {
        auto* shortcut = static_cast<QShortcutEvent*>(event);
        if (shortcut->isAmbiguous() && ResolveAmbiguousAltKey(watched, shortcut->key())) return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        // Help requests open the web help.
        plat::ui().openWebAddress(WebhelpUrl());
        return true;
    }
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Print &&
        !static_cast<QKeyEvent*>(event)->isAutoRepeat() && watched->isWidgetType() && event != lastPrintKey_) {
        // A key event passes the filter again on its way up to the parents.
        lastPrintKey_ = event;
        // The screen print of the main window; the key itself goes on to its
        // receiver.
        PrintScreen();
    }
    return QMainWindow::eventFilter(watched, event);
}

namespace {

// The command of `child` that Qt would run for `key` were it not also a
// menu's letter: an enabled, shown action with that shortcut whose widgets
// are in the child, or an enabled, shown button whose caption or shortcut
// carries it. Null when the child has none.
QObject* mainFormChildCommandOfKey(QWidget* child, const QKeySequence& key) {
    QList<QAction*> actions = child->actions();
    for (QAction* a : child->findChildren<QAction*>())
        if (!actions.contains(a)) actions << a;
    for (QAction* a : std::as_const(actions)) {
        if (!a->isEnabled() || !a->isVisible() || !a->shortcuts().contains(key)) continue;
        for (QObject* owner : a->associatedObjects()) {
            auto* w = qobject_cast<QWidget*>(owner);
            if (w && (w == child || child->isAncestorOf(w)) && w->isVisible()) return a;
        }
    }
    for (QAbstractButton* b : child->findChildren<QAbstractButton*>()) {
        if (!b->isEnabled() || !b->isVisible()) continue;
        if (b->shortcut() == key || QKeySequence::mnemonic(b->text()) == key) return b;
    }
    return nullptr;
}

} // namespace

bool TMainForm::ResolveAmbiguousAltKey(QObject* receiver, const QKeySequence& key) {
    if (QApplication::activeWindow() != this) return false;
    QMdiSubWindow* frame = mdi_->activeSubWindow();
    QObject* command = frame && frame->widget() ? mainFormChildCommandOfKey(frame->widget(), key) : nullptr;
    QStringList captions;
    const QList<QAction*> menuActions = menuBar()->actions();
    for (QAction* a : menuActions) captions << (a->isVisible() && a->isEnabled() ? a->text() : QString());
    const MenuKeyClash clash(captions);
    switch (clash.OwnerOf(key, command ? QList<QKeySequence>{key} : QList<QKeySequence>{})) {
    case AltKeyOwner::ActiveChild:
        if (auto* action = qobject_cast<QAction*>(command))
            action->trigger();
        else if (auto* button = qobject_cast<QAbstractButton*>(command))
            button->animateClick();
        return true;
    case AltKeyOwner::MenuBar: {
        // The menu bar opens the menu itself when the key reached it.
        if (receiver == menuBar()) return false;
        QAction* menuAction = menuActions.at(clash.MenuOfKey(key));
        if (menuAction->menu())
            menuBar()->setActiveAction(menuAction);
        else
            menuAction->trigger();
        return true;
    }
    case AltKeyOwner::Nobody:
        break;
    }
    return false;
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    // Alt+I, Alt+R and Alt+V, also as the list windows hand them on: the
    // Process-page command carrying the letter runs when it may.
    if (event->modifiers() == Qt::AltModifier) {
        if (const CommandDef* def = FindCommandOfAltKey(event->key())) {
            QAction* action = commands_.value(def->name);
            if (action && action->isVisible() && action->isEnabled()) action->trigger();
            event->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

void TMainForm::ShowStatusText(const QString& text) { statusPanels_[2]->setText(text); }

void TMainForm::UseScreen(WidgetUi& screen) {
    // The screen may outlive this window: a text after it went is dropped.
    QPointer<TMainForm> self(this);
    screen.setStatusSink([self](const QString& text) {
        if (self)
            self->statusBar()->showMessage(text);
    });
    screen.setAnnouncementSink([self](const QString& text) {
        if (self)
            self->Announce(text);
    });
}

void TMainForm::Announce(const QString& text) {
    announcements_ << text;
    // At most a few lines: the status bar stays a bar.
    constexpr int shownLines = 4;
    QStringList lines = announcements_.mid(std::max<int>(0, announcements_.size() - shownLines));
    if (announcements_.size() > shownLines)
        lines.prepend(QStringLiteral("%1 earlier: see the tip").arg(announcements_.size() - shownLines));
    const QFontMetrics metrics(AnnouncementLbl->font());
    const int room = std::max(300, width() * 3 / 5);
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideMiddle, room);
    AnnouncementLbl->setText(lines.join(QLatin1Char('\n')));
    AnnouncementLbl->setToolTip(announcements_.join(QLatin1Char('\n')));
    AnnouncementLbl->show();
}

void TMainForm::ClearAnnouncements() {
    if (announcements_.isEmpty())
        return;
    announcements_.clear();
    AnnouncementLbl->clear();
    AnnouncementLbl->setToolTip(QString());
    AnnouncementLbl->hide();
}

// ---- start-up --------------------------------------------------------------------------

void TMainForm::FormCreate() {
    Step("1 fields");
    ForcedDailyRun = false;
    ChatCMF.clear(), ChatUser.clear(), ChatCustName.clear();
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
    DailyFailed = false;

    CreateSharedObjects();
    // An every-day start shows the log-on window before the table work, which
    // runs once that window is up and before the clerk's log-on goes to the
    // host (RunDeferredTablePasses).
    tablePassesDeferred_ = MayDeferTablePasses();
    if (!tablePassesDeferred_)
        RunTablePasses();

    Step("19 log roots");
    ErrorLogFile.SetLogFileRoot(AppPaths->LogsDir);
    RestoreLogFile.SetLogFileRoot(AppPaths->LogsDir);
    Step("20 company box");
    FillCompanyCombo();
    statusPanels_[0]->setText(stationCaption(Settings->StationType()));

    Step("21 schedule");
    if (!ConfigIniFile()->ValueExists(QStringLiteral("APPLICATION"), QStringLiteral("NextDailyProcessingTime"))) {
        Settings->SetNextDailyProcessingTime(TDailySchedule::FirstRun(plat::clock().now()));
        Settings->SetLastDateProcessed(QDateTime(plat::clock().today(), QTime(0, 0)));
    }
    Step("22 update note");
    if (Settings->UpdateSuccess()) {
        UpdateLog.Add(hostValue([] { return hostLink().UpdateMessage(); }) + " - Successfully Applied");
        hostLink().UpdateComplete();
        Settings->SetUpdateSuccess(false);
    }
    Step("24 cache values");
    LoadCacheValues();
    Step("25 NMVTIS folder");
    ClearNmvtisFolder();
    Step("26 Service Connect");
    ServiceConnect1->setVisible(Settings->ShowServiceConnect());
    // The menus and the pane were laid out with the window, before the
    // modules registered their windows and command targets above: laid out
    // again, the pages and entries of the registered windows show.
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
    // Ends start-up (TCfgSetupFatal) without "DMVForms.ini" or when its
    // configuration folder cannot be made; ProgramMain gives the exit code.
    if (!CfgSetup)
        CfgSetup = new TCfgSetup(QStringLiteral("PLOVAN"), AppPaths->DataRoot, AppPaths->AppDir);
    // The options dialog's "Configure..." and its two DMV Forms boxes.
    OptionsEntries& options = OptionsRegistry();
    options.configureStateForms = &ShowReportConfiguration;
    options.printOnCompletion = [] { return CfgSetup && CfgSetup->PrintOnCompletion(); };
    options.setPrintOnCompletion = [](bool value) { if (CfgSetup) CfgSetup->SetPrintOnCompletion(value); };
    options.showConfigOnPrint = [] { return CfgSetup && CfgSetup->ShowConfigOnPrint(); };
    options.setShowConfigOnPrint = [](bool value) { if (CfgSetup) CfgSetup->SetShowConfigOnPrint(value); };
    // The remote title clerk filters and the direct import's store list.
    TfFilters::Register();
    TfrmMultiStoreSetup::Register();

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
        FirstCompanySetUp();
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
    new TdmReport();
    dmReport->OnReportError = [this](const QString& detail) { LogError(detail); };
    dmReport->AskWithoutPrinter = [this](PrintWithoutPrinter& question) {
        return TdlgPrintWithoutPrinter::Ask(question, this);
    };
    RegisterAllPrintouts();
    InstallHubReportServices(*dmReport)
        .setStateForms([] { return CfgSetup && CfgSetup->PrintOnCompletion(); },
                       HubReportServices::PrinterMaker([] { return std::make_unique<TDmvPrint>(); }));
    new TInvDM();
    static TInvServices inventory;
    setInventoryServices(&inventory);
    InstallDealImport();
    accounting_ = std::make_unique<TdmdAI>();
    Accounting() = AccountingServices{
        [] { return dmdAI->InterfaceEnabled(); },
        [] { return dmdAI->PostsOvernight(); },
        [](const QString& companyCode, TLogFile& log) {
            // The company of the given host code, looked up in the company table.
            const QVariant id = db::Database::atPath(AppPaths->DataDir)
                                    .scalar("select CompanyId from Company where QELCode = ?", {companyCode});
            if (!id.isNull()) dmdAI->PurgePostingStatus(TCompany::FolderOf(id.toInt()), log);
        },
        [] { dmdAI->CloseTables(); },
        [] { dmdAI->OpenTables(); },
        [] { dmdAI->UpdateEnabled(); },
        {}, // PostDay, set below
    };
    InstallAccountingList();
    // "&Accounting" shows while the station's accounting interface is on
    // (RefreshCommands asks again after the options change it).
    CommandTarget accountingOn;
    accountingOn.visible = [] {
        try {
            return AccountingInterfaceEnabled();
        } catch (const std::exception&) {
            return false; // no company tables to read yet
        }
    };
    RegisterCommandTarget(command_target::AccountingEnabled, accountingOn);
    PostingStatusReportHook() = [](const QStringList& dates) { return PreviewPostingStatus(*dmReport, dates); };
    Accounting().PostDay = [](const QString& companyCode, const QString& postingDate,
                              TLogFile& log) -> PostingOutcome {
        if (!dmdAI || !dmdAI->InterfaceEnabled() || !dmdAI->PostsOvernight()) return {};
        // The posting reads the loaded company's tables: the nightly run loads
        // each company before its steps.
        if (!ActiveCompany || ActiveCompany->QELCode != companyCode) {
            const QString text = QStringLiteral("Accounting posting skipped: company %1 is not loaded").arg(companyCode);
            log.WriteEntry(text, TLogLevel::Error);
            return {PostingOutcome::Failed, text};
        }
        TdlgAIAcctgTrans dialog(*dmdAI);
        dialog.Action = TdlgAIAcctgTrans::PostAction;
        dialog.SendAll = false;
        dialog.Unattended = true;
        dialog.PostingDate = postingDate;
        dialog.SetRunLog(log);
        dialog.Execute();
        return dialog.Outcome;
    };
    // The two accounting pages of the options dialog.
    OptionsRegistry().adpAccounting.create = [](QWidget* parent) -> QWidget* {
        return dmdAI ? new TfraAdpAIOptions(*dmdAI, parent) : nullptr;
    };
    OptionsRegistry().adpAccounting.save = [](QWidget* frame) { static_cast<TfraAcctOptions*>(frame)->FrameExit(); };
    OptionsRegistry().rrAccounting.create = [](QWidget* parent) -> QWidget* {
        return dmdAI ? new TfraRrAIOptions(*dmdAI, parent) : nullptr;
    };
    OptionsRegistry().rrAccounting.save = OptionsRegistry().adpAccounting.save;
    // The web-suite settings: their tables join the start-up passes; the
    // page is registered but the dialog keeps it hidden (nothing reads them).
    TdmdAWS::RegisterTables();
    webSuite_ = std::make_unique<TdmdAWS>();
    OptionsRegistry().adpWebSuite.create = [this](QWidget* parent) -> QWidget* {
        return new TfraAWSOptions(*webSuite_, parent);
    };
    OptionsRegistry().adpWebSuite.save = [](QWidget* frame) { static_cast<TfraAWSOptions*>(frame)->PostPending(); };
    InvHooks().postResMessage = [this](int boxType, int textId) { PostResMessage(boxType, textId); };
    InvHooks().showOrderNeeded = [this](bool needed) { ShowOrderNeeded(needed); };
    Inventory().hasPendingUpdates = [] { return InvDM->HasPendingUpdates(); };
    Inventory().orderNeeded = [] { return InvDM->OrderNeeded(); };
    Inventory().ensureStationCodes = [] { InvDM->EnsureStationCodes(); };
    Inventory().openTables = [] {
        InvDM->OpenInventoryTables();
        InvDM->OpenOrderTables();
    };
    Inventory().closeTables = [] {
        InvDM->CloseInventoryTables();
        InvDM->CloseOrderTables();
    };
    ActiveCompany->SetLoadListener(TCompany::LoadListener::Inventory, [](TCompany&) {
        InvDM->ReopenForCompany();
        // An open inventory window locks its maintenance again for the new company.
        if (InvHooks().leaveEditMode)
            InvHooks().leaveEditMode();
    });
    InvHooks().askSupportPassword = [](QWidget* owner) {
        std::unique_ptr<TPasswordDlg> dialog(TPasswordDlg::CreateForMode(1, owner));
        return dialog->exec() == QDialog::Accepted;
    };

    ActiveCompany->SetLoadListener(TCompany::LoadListener::RegistrationModule,
                                   [](TCompany&) { RegDataModule->SwitchCompany(); });
    ActiveCompany->SetLoadListener(TCompany::LoadListener::Pages,
                                   [this](TCompany& c) { EnableCompanyPages(c.CompanyId > 0); });
    InstallDocumentBundleHook();
    InstallDocumentImaging();
    InstallDocPagePrint();
    // The stand-in image service keeps its bundles beside the host stand-in's files.
    DefaultWebServiceStandIn().SetDocumentStoreFolder(HostStandInFolder() + QStringLiteral("/DocImages"));
    // The VIN database loads on a thread of its own: the windows do not wait
    // for it, the first decode does.
    VINExplosionMn = std::make_unique<TVINExplosion>(TPolkVIN::InBackground{});
    QelVINExplosionMn = std::make_unique<TQelVINExplosion>();
    Hooks().inDailyProcessing = [] { return InDailyProcessing; };
    InstallRegistrationList();
    InstallPurchaseOrderWindow();
    InstallInventoryWindow();
    InstallRegEntryWindow();
    InstallJyvDealServices();
    InstallInquiryEntry();
    InstallInquiryList();
    InstallVinServices(VINExplosionMn.get());
    InstallActiveVinServices();
    InstallNmvtisServices();
    SetTableUpkeepHooks({[this](const QString& text) { LogError(text); },
                         [](int companyId) {
                             AccountingCloseTables();
                             // A pass over every company: the clerk's choice stays.
                             ActiveCompany->Visit(companyId);
                         },
                         [](const QString& folder) { TdmdAI::StampTemplateCmfIn(folder); }});
}

void TMainForm::RunTablePasses() {
    Step("15 table passes");
    // A restore a crash cut off is finished or undone before any table is
    // read, and the clerk is told.
    RestoreLogFile.SetLogFileRoot(AppPaths->LogsDir);
    for (const QString& text : CompanyRestore::FinishInterrupted(AppPaths->DataDir)) {
        LogError(text);
        RestoreLogFile.WriteEntry(text, TLogLevel::I);
        plat::ui().showMessage(text, plat::MsgIcon::Warning);
    }
    // Another station starting on the same data root may hold the table
    // lock: a small window says so while this one waits.
    std::unique_ptr<QLabel> waitNote;
    TableUpkeepRun run;
    run.force = ForceTableUpdate;
    run.seedFolder = AppPaths->AppDir + "TBLS/";
    run.rootSetUpBefore = RootSetUpBefore();
    if (options_.demoCompany)
        run.beforeCompanyTables = [this] { SetUpDemoCompany(); };
    // The stand-in host keeps its state in a database of its own, made
    // (and its tables created) when the program first calls the host.
    if (HostLinkIsStandIn())
        run.moreDatabaseFolders << AddBackslash(HostStandInFolder());
    CheckDatabasesAhead(run.moreDatabaseFolders);
    run.onWait = [this, &waitNote](const QString& text, const QString& holder) {
        LogError(text + " (" + holder + ")");
        plat::ui().showStatus(text);
        waitNote = std::make_unique<QLabel>(text);
        waitNote->setWindowTitle(QApplication::applicationDisplayName());
        waitNote->setMargin(24);
        waitNote->setWindowFlag(Qt::WindowStaysOnTopHint);
        waitNote->show();
    };
    run.idle = [] { plat::ui().processEvents(); };
    run.onWaitEnd = [&waitNote] {
        waitNote.reset();
        plat::ui().showStatus(QString());
    };
    RunTableUpkeep(run);
    int activeId = Settings->ActiveCompanyId();
    // A first start cut short may have left the company row without the
    // setting that names it: a company that is there is used, never reported
    // as missing.
    if (activeId <= 0) {
        const QList<int> ids = TGenTable::CompanyIds();
        if (!ids.isEmpty()) {
            activeId = ids.first();
            Settings->SetActiveCompanyId(activeId);
        }
    }
    Step("16 company");
    if (activeId > 0) {
        try {
            ActiveCompany->Load(activeId);
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Company %1 could not be loaded: %2").arg(activeId).arg(QString::fromUtf8(e.what())));
            activeId = 0;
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
                ReceiveDemoStock();
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Company %1 could not be opened: %2").arg(activeId).arg(QString::fromUtf8(e.what())));
        }
    }
}

namespace {

// The stand-in ADP dealer system the demonstration company posts to (only
// with the host stand-in), on 127.0.0.1.
std::unique_ptr<AdpDmsStandIn>& DemoDms() {
    static std::unique_ptr<AdpDmsStandIn> dms;
    return dms;
}

// Starts the stand-in dealer system: on the port of the setting
// AdpDmsStandInPort when one is set and free, else on any free port the
// system offers (a fixed port may be held by another program, which would
// then answer the postings or leave them unanswered).
void StartDemoDms() {
    const int wanted = ConfigIniFile()->ReadValue(QStringLiteral("AdpDmsStandInPort"), ivInteger, 0, QString()).toInt();
    if (wanted > 0 && wanted <= 65535) {
        DemoDms() = std::make_unique<AdpDmsStandIn>(quint16(wanted));
        if (DemoDms()->listening())
            return;
        MainWindow().LogError(QStringLiteral("The stand-in ADP dealer system could not listen on port %1 "
                                             "(AdpDmsStandInPort); it listens on a free port instead.")
                                  .arg(wanted));
    }
    DemoDms() = std::make_unique<AdpDmsStandIn>(quint16(0));
    if (!DemoDms()->listening())
        MainWindow().LogError(QStringLiteral("The stand-in ADP dealer system could not listen on any port."));
}

// The demonstration company posts its day to the stand-in ADP system: the
// station's accounting system, the ADP settings row and a header and detail
// template (title and registration fees from the customer's account 1200 to
// the fees payable, 2000), each set once. A settings row that points at the
// stand-in (127.0.0.1, the port it listened on last, kept in the setting
// AdpDmsStandInLastPort) follows it to the port it listens on at this start;
// a row the clerk pointed elsewhere is left alone. The stand-in logs what
// reaches it to AdpDms.log in the log folder.
void SetUpDemoAccounting(const QString& folder) {
    if (!DemoDms())
        StartDemoDms();
    DemoDms()->SetLogFile(AppPaths->LogsDir + QStringLiteral("AdpDms.log"));
    const QString port = QString::number(DemoDms()->port());
    if (Settings->AcctIntrfcType().isEmpty())
        Settings->SetAcctIntrfcType(QStringLiteral("ADP"));
    db::Database& d = db::Database::atPath(folder);
    for (int id : {TableDefs::tiAdpAcctgIntrfc, TableDefs::tiAIPostTmpltHdr, TableDefs::tiAIPostTmpltDtl})
        if (!d.tableExists(TableDefs::TableName(id))) db::SchemaOps::createTable(d, TableDefs::Definition(id));
    if (d.scalar("select count(*) from AdpAcctgIntrfc where HostDmsIpAddress <> ''").toInt() == 0) {
        d.execSql("delete from AdpAcctgIntrfc");
        d.execSql("insert into AdpAcctgIntrfc (Enabled, UserID, LoginName, LoginPassword, HostDmsIpAddress, TimeOut, "
                  "GroupName, ProductName, ProductServerName, PortNumber, PostingOption, PostingTrigger) "
                  "values (1, 'CLERK', 'CLERK', ?, '127.0.0.1', 30, 'DEMO', 'QEL', 'DMS', ?, 'S', 'O')",
                  {SecretCipher::Seal(QStringLiteral("DEMO")), port});
    } else if (DemoDms()->listening()) {
        // Rows of an earlier start; before the port was chosen at start it was 15301.
        const QString last = QString::number(
            ConfigIniFile()->ReadValue(QStringLiteral("AdpDmsStandInLastPort"), ivInteger, 15301, QString()).toInt());
        d.execSql("update AdpAcctgIntrfc set PortNumber = ? where trim(HostDmsIpAddress) = '127.0.0.1' and "
                  "trim(PortNumber) = ?",
                  {port, last});
    }
    if (DemoDms()->listening())
        ConfigIniFile()->WriteValue(QStringLiteral("AdpDmsStandInLastPort"), int(DemoDms()->port()), ivInteger);
    if (d.scalar("select count(*) from AIPostTmpltHdr").toInt() == 0)
        d.execSql("insert into AIPostTmpltHdr (SourceCo, ReferNoPrefix, ReferNo, ReferNoSuffix, AcctgDate, DocType, "
                  "JournalNo, JrnlDesc) values (2, 22, 23, 24, 13, 14, 15, 17)");
    // The fees are debited to the customer's account (element 28, 1200) and
    // credited to the fees payable to the state (element 9, 2000), the
    // company (element 2) on both lines.
    if (d.scalar("select count(*) from AIPostTmpltDtl").toInt() == 0)
        d.execSql("insert into AIPostTmpltDtl (TargetCo, AccountNo, Amount1, Sign1, ControlNo, PostDesc) values "
                  "(2, 28, '3|4', 25, 11, 17), (2, 9, '3|4', 26, 11, 17)");
}

} // namespace

void TMainForm::SetUpDemoCompany() {
    // The stand-in host knows only users set up explicitly: make sure it knows
    // the demonstration clerks (a password changed since stays).
    if (StandInControl* standIn = hostStandInControl()) {
        standIn->ensureCompanyClerks(QStringLiteral("DEMO0001"));
        // The state records, fees, plates and flags of the demonstration's deals.
        standIn->loadDemonstrationRecords(QStringLiteral("DEMO0001"), AppPaths->AppDir);
    }
    // The stand-in title-processing service knows the demonstration company.
    if (auto* webStandIn = dynamic_cast<WebServiceStandIn*>(&webServices()))
        webStandIn->LinkJyvCompany(QStringLiteral("MD_DEMO0001"));
    const int id = 1;
    const QString demoCode = QStringLiteral("DEMO0001");
    db::Table companies(AppPaths->DataDir, "Company");
    companies.open();
    if (companies.recordCount() > 0) {
        // Set up already, or a first start that was cut short: complete the
        // demonstration company when its row is there, leave others alone.
        const bool demoThere = companies.locate("CompanyId", id) &&
                               companies["QELCode"].asString().trimmed() == demoCode;
        companies.close();
        if (!demoThere)
            return;
    } else {
        companies.append();
        companies["CompanyId"].setAsInteger(id);
        companies["CompType"].setAsString("D");
        companies["QELCode"].setAsString(demoCode);
        companies["Name1"].setAsString(QStringLiteral("Demo Motors"));
        companies["Address1"].setAsString(QStringLiteral("100 Main Street"));
        companies["City"].setAsString(QStringLiteral("Baltimore"));
        companies["State"].setAsString(QStringLiteral("MD"));
        companies["ZIP"].setAsString(QStringLiteral("21201"));
        companies["DMVLicense"].setAsString(QStringLiteral("D1234"));
        companies["CompM1"].setAsString(QStringLiteral("A0000001"));
        companies["UseAutoControl"].setAsBoolean(true);
        companies.post();
        companies.close();
    }
    ForceDir(TCompany::FolderOf(id));
    TGenTable::CompleteCompanyTables(TCompany::FolderOf(id));
    if (hostStandInControl()) {
        try {
            SetUpDemoAccounting(TCompany::FolderOf(id));
        } catch (const std::exception& e) {
            LogError(QStringLiteral("The demonstration accounting set-up failed: ") + QString::fromUtf8(e.what()));
        }
    }
    if (Settings->ActiveCompanyId() <= 0)
        Settings->SetActiveCompanyId(id);
    // Get Deals of the demonstration imports ADP deal files from a folder of
    // the data root, where one demonstration file waits. Set up once: when
    // that folder is not there yet (the import folder setting always has a
    // value, so it cannot tell).
    const QString deals = AppPaths->DataRoot + QStringLiteral("DEMODEALS/");
    if (!QFileInfo::exists(deals)) {
        ForceDir(deals);
        if (!QFile::copy(AppPaths->AppDir + QStringLiteral("DemoDeals.ADP"), deals + QStringLiteral("DEMO1.ADP")))
            LogError(QStringLiteral("The demonstration deal file %1 could not be copied to %2.")
                         .arg(AppPaths->AppDir + QStringLiteral("DemoDeals.ADP"), deals));
        Settings->SetImportDir(deals);
        Settings->SetImportExtension(QStringLiteral("ADP"));
        Settings->SetImportType(QStringLiteral("F"));
        Settings->SetFnIImport(true);
    }
}

void TMainForm::ReceiveDemoStock() {
    if (!InvDM || ActiveCompany->QELCode.trimmed() != QLatin1String("DEMO0001"))
        return;
    int received = 0;
    const QString missing = DemoStock::ReceiveIfEmpty(*InvDM, hostStandInControl(), ActiveCompany->QELCode.trimmed(),
                                                      plat::clock().today().year(), received);
    if (!missing.isEmpty())
        LogError(missing);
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
    if (!tablePassesDeferred_)
        return;
    if (!logonWindow) {
        RunDeferredTablePasses();
        return;
    }
    // Queued behind the log-on window's first paint: the clerk sees it at
    // once, and keys typed meanwhile wait in the queue.
    class FirstPaint : public QObject {
    public:
        FirstPaint(QWidget* window, TMainForm* form) : QObject(window), form_(form) { window->installEventFilter(this); }
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                QTimer::singleShot(0, form_, [form = form_] { form->RunDeferredTablePasses(); });
                deleteLater();
                parent()->removeEventFilter(this);
            }
            return false;
        }

    private:
        TMainForm* form_; // runs the log-on that owns the window
    };
    new FirstPaint(logonWindow, this);
}

bool TMainForm::RunDeferredTablePasses() {
    if (!tablePassesDeferred_)
        return true;
    tablePassesDeferred_ = false;
    plat::ui().setBusy(true);
    struct BusyEnd {
        ~BusyEnd() { plat::ui().setBusy(false); }
    } busyEnd;
    try {
        RunTablePasses();
        FillCompanyCombo();
        RemoveUpdateMarkers();
        return true;
    } catch (const std::exception& e) {
        // As a start that could not make its tables: said, and the program ends.
        plat::ui().showMessage(QStringLiteral("Plovan could not start: ") + QString::fromUtf8(e.what()),
                               plat::MsgIcon::Error);
        QCoreApplication::exit(1);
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
    if (options_.logonOnShow)
        QTimer::singleShot(0, this, &TMainForm::FormShow);
}

void TMainForm::FormShow() {
    Step("show: notice");
    plat::ui().showMessage(
        "Access to the Motor Vehicle Administration (MVA) Mainframe is restricted to authorized users only and "
        "limited to approved business purposes.  Before using this system, make sure all user affidavits are "
        "completed and returned to the MVA.  Any unauthorized access or use of this system is prohibited and could "
        "be subject to criminal and civil penalties.",
        plat::MsgIcon::Warning);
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
    MainTimer->stop();
    QMainWindow::closeEvent(event);
}

void TMainForm::FormClose() {
    MainTimer->stop();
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
    DemoDms().reset();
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
    UnregisterReportConfigurationCommand();
    OptionsEntries& options = OptionsRegistry();
    options.configureStateForms = {};
    options.printOnCompletion = {};
    options.setPrintOnCompletion = {};
    options.showConfigOnPrint = {};
    options.setShowConfigOnPrint = {};
    TfFilters::Unregister();
    TfrmMultiStoreSetup::Unregister();
    delete CfgSetup;
    CfgSetup = nullptr;
}

// ---- services ----------------------------------------------------------------------------

void TMainForm::LogError(const QString& text) {
    QString line = text;
    line.replace('\r', ' ');
    try {
        ErrorLogFile.WriteEntry(line, TLogLevel::Error);
    } catch (const std::exception&) {
        // The log cannot be written (a read-only folder, a full disk): the
        // entry's own cause is what the clerk must see, not the log's failure.
        if (text != lastUnloggedShown_) {
            lastUnloggedShown_ = text;
            plat::ui().showMessage(text, plat::MsgIcon::Error);
        }
    }
}

bool TMainForm::ChildFormOpening(ChildKind kind) {
    if (!children_.ChildFormOpening(kind))
        return false;
    if (kind != ChildKind::InventoryList)
        CompanyCombo->setEnabled(false);
    LogonItem->setEnabled(!DailyFailed && children_.CompanySwitchAllowed());
    UpdateCommandStates();
    return true;
}

bool TMainForm::ChildFormClosed(ChildKind kind) {
    if (!children_.ChildFormClosed(kind))
        return false;
    ActiveFormLbl->clear();
    // Before a log-on the company box stays off whatever closes.
    if (children_.CompanySwitchAllowed() && loggedOn_)
        CompanyCombo->setEnabled(true);
    LogonItem->setEnabled(!DailyFailed && children_.CompanySwitchAllowed());
    UpdateCommandStates();
    return true;
}

bool TMainForm::NotAvailable(ChildKind kind) {
    const QString text = QString("The window \"%1\" is not available in this installation.").arg(ChildKindCaption(kind));
    if (Unattended())
        LogError(text);
    else
        plat::ui().showMessage(text, plat::MsgIcon::Information);
    return false;
}

bool TMainForm::OpenChild(ChildKind kind, const std::function<void(QWidget*)>& afterShow) {
    if (dailyInProgress_) {
        // A window closing before the run (an entry form handing back its
        // list) opens nothing; the clerk opens what is needed afterwards.
        LogError(QStringLiteral("The window \"%1\" was not opened: daily processing is in progress.")
                     .arg(ChildKindCaption(kind)));
        return false;
    }
    const ChildWindowClass* windowClass = ChildWindowClassOf(kind);
    if (!windowClass)
        return NotAvailable(kind);
    QPointer<QWidget>& slot = childWindows_[std::size_t(kind)];
    if (!slot) {
        // The company's own values another station may have changed (its
        // price limit, its control numbers) as the new window should use them.
        if (ActiveCompany)
            ActiveCompany->Reread();
        if (!ChildFormOpening(kind)) {
            // Marked open by a window this one does not hold: leave it be.
            LogError(QString("The window \"%1\" is marked open but cannot be found.").arg(ChildKindCaption(kind)));
            return false;
        }
        QWidget* window = nullptr;
        try {
            window = windowClass->create(this);
        } catch (const std::exception& e) {
            ChildFormClosed(kind);
            LogError(QString("The window \"%1\" could not be opened: %2").arg(ChildKindCaption(kind), QString::fromUtf8(e.what())));
            plat::ui().showMessage(QString("The window \"%1\" could not be opened: %2")
                                       .arg(ChildKindCaption(kind), QString::fromUtf8(e.what())),
                                   plat::MsgIcon::Error);
            return false;
        }
        if (!window) {
            ChildFormClosed(kind);
            return NotAvailable(kind);
        }
        if (window->windowTitle().isEmpty())
            window->setWindowTitle(ChildKindCaption(kind));
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Closed while one of its dialogs or boxes runs (the nightly run, a
        // screen reader), it ends them first and goes once they returned.
        ModalCloseGuard::Install(window);
        // However the window goes, its kind is free again.
        connect(window, &QObject::destroyed, this, [this, kind] { ChildFormClosed(kind); });
        QMdiSubWindow* frame = mdi_->addSubWindow(window);
        // The frame goes with the window however the window is closed.
        connect(window, &QObject::destroyed, frame, &QObject::deleteLater);
        slot = window;
    }
    QWidget* window = slot;
    const bool opening = !window->isVisible();
    window->show();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        if (opening && windowClass->maximized) {
            sub->showMaximized();
        } else if (opening && !sub->isMaximized()) {
            // A window larger than the work area opens fitted into it, its
            // title bar and left edge in view.
            const QSize room = mdi_->viewport()->size();
            sub->resize(sub->size().boundedTo(room).expandedTo(sub->minimumSize()));
            sub->move(qBound(0, sub->x(), qMax(0, room.width() - sub->width())),
                      qBound(0, sub->y(), qMax(0, room.height() - sub->height())));
        }
        // A window of a kind already open comes to the front.
        BringToFront(sub);
    }
    if (afterShow)
        afterShow(window);
    RefreshWindowState();
    return true;
}

void TMainForm::BringToFront(QMdiSubWindow* frame) {
    if (frame->isMinimized())
        frame->showNormal();
    frame->show();
    frame->raise();
    mdi_->setActiveSubWindow(frame);
    RefreshWindowState();
}

bool TMainForm::ShowRegEntryForm(int flag) {
    entryFormFlag_ = flag;
    return OpenChild(ChildKind::RegistrationEntry);
}

bool TMainForm::ShowInqEntryForm() { return OpenChild(ChildKind::InquiryEntry); }

bool TMainForm::AskSupportPassword(QWidget* owner) {
    std::unique_ptr<TPasswordDlg> dialog(TPasswordDlg::CreateForMode(0, owner ? owner : this));
    return dialog->exec() == QDialog::Accepted;
}

void TMainForm::SetNavigationEnabled(bool enabled) {
    if (napMain)
        napMain->setEnabled(enabled);
}

bool TMainForm::ShowPurchaseOrders(bool startNew) {
    return OpenChild(ChildKind::PurchaseOrders, [startNew](QWidget* window) {
        const ChildWindowClass* windowClass = ChildWindowClassOf(ChildKind::PurchaseOrders);
        if (!startNew || !windowClass || !windowClass->startNew)
            return;
        // Started once the window has been shown, as a posted message would.
        QPointer<QWidget> target(window);
        QTimer::singleShot(0, window, [target] {
            const ChildWindowClass* current = ChildWindowClassOf(ChildKind::PurchaseOrders);
            if (target && current && current->startNew)
                current->startNew(target);
        });
    });
}

bool TMainForm::ShowMaintView(int page) {
    if (page < int(MaintPage::Company) || page > int(MaintPage::DefaultTemplates)) {
        LogError(QString("Maintenance view page %1 does not exist.").arg(page));
        return false;
    }
    return OpenChild(ChildKind::MaintenanceView, [page](QWidget* window) {
        const ChildWindowClass* windowClass = ChildWindowClassOf(ChildKind::MaintenanceView);
        if (windowClass && windowClass->showPage &&
            (!windowClass->currentPage || windowClass->currentPage(window) != page))
            windowClass->showPage(window, page);
    });
}

bool TMainForm::OnlyMainOpen() {
    // The windows in the way, by their captions, so the clerk knows which to close.
    QStringList open;
    const auto caption = [](const QWidget* w) {
        const QString title = w->windowTitle().trimmed();
        return title.isEmpty() ? QStringLiteral("(untitled window)") : QStringLiteral("\"%1\"").arg(title);
    };
    for (QMdiSubWindow* frame : mdi_->subWindowList())
        if (frame->widget())
            open << caption(frame->widget());
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == this || top == splash_.get() || !top->isVisible() || !top->isWindow())
            continue;
        const Qt::WindowType type = top->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
            continue;
        open << caption(top);
    }
    if (open.isEmpty())
        return true;
    plat::ui().showMessage("Only the main menu may be open when selecting this option. Please close all pop-up "
                           "windows, exit the registration, Inquiry and inventory screens, then select this option "
                           "again.\nStill open: " + open.join(QStringLiteral(", ")) + ".",
                           plat::MsgIcon::Information);
    return false;
}

bool TMainForm::AskCreateOrder() {
    // Without the purchase-order window no order could be made.
    if (!ChildWindowClassOf(ChildKind::PurchaseOrders))
        return NotAvailable(ChildKind::PurchaseOrders);
    return plat::ui().ask("One or more inventory items are below the minimum quantity\rand should be reordered now "
                          "to avoid running out.\r\rDo you want to create a purchase order now?",
                          plat::MsgIcon::Warning, plat::BtnYes | plat::BtnNo, plat::BtnYes) == plat::BtnYes;
}

void TMainForm::OfferInventorySync() {
    const InventoryHooks& inventory = Inventory();
    if (!inventory.hasPendingUpdates || !inventory.hasPendingUpdates())
        return;
    if (plat::ui().ask("Synchronize inventory items now?", plat::MsgIcon::Confirmation, plat::BtnOk | plat::BtnCancel,
                       plat::BtnOk) != plat::BtnOk)
        return;
    if (inventory.showStatusUpdate)
        inventory.showStatusUpdate(this);
}

void TMainForm::ShowOrderNeeded(bool needed) {
    orderNeeded_ = needed;
    UpdateCommandStates();
}

void TMainForm::EnableCompanyPages(bool enabled) {
    companyPagesEnabled_ = enabled;
    UpdateCommandStates();
}

void TMainForm::SetMessagePanelVisible(bool visible) { MessagePanel->setVisible(visible); }

void TMainForm::FillCompanyCombo() {
    QStringList names;
    QList<int> ids;
    ActiveCompany->ListCompanies(names, ids);
    CompanyCombo->clear();
    for (int i = 0; i < names.size(); ++i)
        CompanyCombo->addItem(names[i], ids[i]);
    CompanyCombo->setCurrentIndex(CompanyCombo->findText(ActiveCompany->Name1));
    CompanyCombo->setMaxVisibleItems(qMax(1, int(names.size())));
}

void TMainForm::WarnPendingOfflineTempTags() {
    if (RegDataModule->HasOpenTempTags())
        plat::ui().showMessage(QString("You have Pending Offline Temporary Tag Transactions; please complete them "
                                       "immediately or call QEL Support at %1.")
                                   .arg(WebServiceSupportPhone),
                               plat::MsgIcon::Warning);
}

void TMainForm::ClearNmvtisFolder() {
    if (AppPaths)
        DeleteAllFiles(NmvtisReportFolder());
}

void TMainForm::PlaceForm(QWidget* form, int left, int top) {
    const QRect main = geometry();
    const int y = top > 0 ? main.top() + top : main.top() + main.height() - form->height();
    const int x = left > 0 ? main.left() + left : main.left() + main.width() - form->width() + 1;
    form->move(x, y);
}

void TMainForm::PostResMessage(int boxType, int textId) {
    QCoreApplication::postEvent(this, new MainWindowMessage(WM_RESMESSAGE, boxType, textId, QString()));
}

void TMainForm::PostMainCommand(int command, const QString& text) {
    QCoreApplication::postEvent(this, new MainWindowMessage(WM_MAINCOMMAND, command, 0, text));
}

bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::Type(WM_RESMESSAGE)) {
        const auto* m = static_cast<MainWindowMessage*>(event);
        QString text;
        LibLoadString(StringLib, m->lParam, text, 255);
        if (!text.isEmpty())
            plat::ui().showMessage(text, msgIconOf(m->wParam));
        return true;
    }
    if (event->type() == QEvent::Type(WM_MAINCOMMAND)) {
        const auto* m = static_cast<MainWindowMessage*>(event);
        if (options_.logonOnShow && !noticeShown_ && m->wParam != 123456) {
            // Nothing runs before the start-up notice has been shown.
            commandsBeforeNotice_ << m->wParam;
            return true;
        }
        MainCommand(m->wParam, m->text);
        return true;
    }
    if (event->type() == QEvent::StatusTip) {
        // Hints go to the hint panel, never over the status panels.
        ShowStatusText(LongHint(static_cast<QStatusTipEvent*>(event)->tip()));
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::MainCommand(int command, const QString& text) {
    switch (command) {
    case 0: Logon(0); break;
    case 1: MainTimerTimer(); break;
    case 2: CompanySetUp(); break;
    case 3: OfferInventorySync(); break;
    case 123456: ShowStatusText(text); break;
    default: break;
    }
}

void TMainForm::CompanySetUp() {
    if (ChildWindowClassOf(ChildKind::MaintenanceView)) {
        ShowMaintView(int(MaintPage::Company));
    } else {
        plat::ui().showMessage("No company is set up yet. Start the program once with the option --demo-company to "
                               "set up the demonstration company of the host stand-in, then log on with it.",
                               plat::MsgIcon::Information);
    }
    if (!ConfigIniFile()->ValueExists(QStringLiteral("APPLICATION"), QStringLiteral("StationType")) &&
        Inventory().ensureStationCodes)
        Inventory().ensureStationCodes();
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

// ---- daily processing -----------------------------------------------------------------------

void TMainForm::CloseOwnedWindows(QWidget* owner) {
    const QObjectList children = owner->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* window = qobject_cast<QWidget*>(*it);
        if (!window || !window->isWindow() || window == splash_.get())
            continue;
        QPointer<QWidget> alive(window);
        CloseOwnedWindows(window);
        if (alive)
            window->close();
        QCoreApplication::processEvents();
    }
}

bool TMainForm::CloseAllForDaily() {
    CloseOwnedWindows(this);
    const auto stillOpen = [this] {
        QStringList open;
        for (QMdiSubWindow* frame : mdi_->subWindowList())
            if (QWidget* window = frame->widget())
                open << window->windowTitle();
        return open;
    };
    // In the Close All order, entry forms first; a window that refused
    // because another was still open (the list behind its entry form) is
    // asked again once that one is gone.
    for (int round = 0; round < 3 && !stillOpen().isEmpty(); ++round) {
        CloseAllItemClick();
        mdi_->closeAllSubWindows();
        // Windows that close late (deferred deletes) finish their own close
        // handling before the tables go.
        for (int pass = 0; pass < 100 && !stillOpen().isEmpty(); ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    std::uint8_t openKinds = 0;
    for (std::size_t kind = 0; kind < childWindows_.size(); ++kind)
        if (childWindows_[kind])
            openKinds |= std::uint8_t(1u << kind);
    children_.SetOpenChildForms(openKinds);
    repaint();
    const QStringList refused = stillOpen();
    if (!refused.isEmpty()) {
        LogError(QStringLiteral("Daily processing is due; it starts once these windows can close: %1")
                     .arg(refused.join(QStringLiteral(", "))));
        return false;
    }
    return true;
}

void TMainForm::DisableAfterFailedDaily() {
    plat::ui().showMessage("Failure in overnight processing - functionality disabled", plat::MsgIcon::Error);
    DailyFailed = true;
    SetFunctionsEnabled(false);
    LogonItem->setEnabled(false);
}

void TMainForm::MainTimerTimer() {
    // A failed run is not retried until the program starts again.
    if (DailyFailed)
        return;
    const QDateTime next = Settings->NextDailyProcessingTime();
    if (!TDailySchedule::Due(plat::clock().now(), next, ForcedDailyRun))
        return;
    // A dialog or box is up: the code that opened it waits for the clerk's
    // answer, and the run would close its window and tables under it. The
    // run starts at the first tick after it was answered.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        modal = QApplication::activePopupWidget();
    if (modal) {
        // A box is named by its text (its caption is the program's name).
        QString what = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            what = box->text().section(QLatin1Char('\n'), 0, 0);
        if (!dailyWaitLogged_)
            LogError(QStringLiteral("Daily processing is due; it starts once \"%1\" is answered.").arg(what));
        dailyWaitLogged_ = true;
        return;
    }
    dailyWaitLogged_ = false;
    statusPanels_[3]->setText(plat::clock().today().toString("MM/dd/yyyy"));
    if (!dailyRunner()) {
        // Without a daily run there is nothing to do but say so, once.
        if (!dailyUnavailableLogged_)
            LogError("Daily processing is due but not available in this installation.");
        dailyUnavailableLogged_ = true;
        return;
    }
    MainTimer->stop();
    // From here to the run's end no child window opens.
    dailyInProgress_ = true;
    struct DailyEnds {
        bool& flag;
        ~DailyEnds() { flag = false; }
    } dailyEnds{dailyInProgress_};
    if (!CloseAllForDaily()) {
        // Tried again at the next tick.
        MainTimer->start();
        return;
    }
    RegDataModule->CloseLookupTables();
    RegDataModule->RegTbl.close();
    if (Inventory().closeTables)
        Inventory().closeTables();
    unattended_ = true;
    InDailyProcessing = true;
    const int companyId = ActiveCompany->CompanyId;
    const QDateTime runDate = plat::clock().now();
    DailyResult result = DailyResult::Failed;
    QString thrown;
    try {
        result = dailyRunner()(ForcedDailyRun);
    } catch (const std::exception& e) {
        thrown = QString::fromUtf8(e.what());
    } catch (...) {
        thrown = QStringLiteral("unknown error");
    }
    unattended_ = false;
    InDailyProcessing = false;
    // The window comes back whatever the run did: company, tables, timer.
    try {
        if (companyId > 0)
            ActiveCompany->Load(companyId);
        RegDataModule->OpenLookupTables();
        if (companyId > 0 && Inventory().openTables)
            Inventory().openTables();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Tables could not be reopened after daily processing: ") + QString::fromUtf8(e.what()));
    }
    if (!thrown.isEmpty()) {
        LogError(QStringLiteral("MD: Daily processing stopped: ") + thrown);
        FillCompanyCombo();
        DisableAfterFailedDaily();
        return;
    }
    if (result == DailyResult::Failed) {
        DisableAfterFailedDaily();
        return;
    }
    if (result == DailyResult::Succeeded) {
        if (ForcedDailyRun) {
            ForcedDailyRun = false;
        } else {
            Settings->SetNextDailyProcessingTime(TDailySchedule::NextAfterRun(runDate, next));
            Settings->SetLastDateProcessed(QDateTime(runDate.date(), QTime(0, 0)));
        }
    }
    MainTimer->start();
    FillCompanyCombo();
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
        stations["IvSecurityCode"].setAsString(hostValue([] { return hostLink().PCID(); }));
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
    Settings->SetRole(hostValue([] { return hostLink().GetRole(); }));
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
    LogonItem->setEnabled(!DailyFailed && children_.CompanySwitchAllowed());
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
        password = hostValue([] { return hostLink().GetLastPassword(); });
        if (!accepted) {
            ++refused;
            QString refusal = hostValue([] { return hostLink().GetLastRefusal(); });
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
    const QString userName = hostValue([] { return hostLink().GetUserName(); });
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
        ForcedDailyRun = true;
        PostMainCommand(1);
    } else {
        MainTimer->start();
    }
    QCoreApplication::sendPostedEvents(this, QEvent::Type(WM_MAINCOMMAND));

    if (!DailyFailed && haveCompanies) {
        if (!CompanyLogonSteps(cmf, password, appCredential)) {
            dialog.reset();
            return Logon(mode);
        }
    }

    QString accountType = hostValue([] { return hostLink().GetCode3(); });
    if (accountType.isEmpty())
        accountType = QStringLiteral("Dealer");
    if (accountType != ActiveCompany->TypeName() && hostValue([] { return hostLink().GetRegion(); }) == "PROD")
        plat::ui().showMessage(QString("Current CMF type '%1' is not valid. Please update CMF type to '%2'")
                                   .arg(ActiveCompany->TypeCaption(), accountType));
    RegDataModule->PendingDealsReminder();
    RegDataModule->UnsubmittedDocumentsReminder();
    ShowOrderNeeded(Inventory().orderNeeded && Inventory().orderNeeded());
    statusPanels_[2]->clear();
    LogonItem->setEnabled(!DailyFailed && children_.CompanySwitchAllowed());
    UpdateCommandStates();
    return true;
}
