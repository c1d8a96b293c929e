#include "shell/TMainForm.h"

#include "core/CoreHooks.h"
#include "core/TCompany.h"
#include "core/TDataMigration.h"
#include "core/TGenTable.h"
#include "core/TGlobal.h"
#include "core/TQELApplication.h"
#include "core/TQELIniFile.h"
#include "core/TRegDataModule.h"
#include "core/TStringLibrary.h"
#include "core/TableDefs.h"
#include "host/HostLink.h"
#include "host/HostStandIn.h"
#include "host/TCacheValues.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "printing/PrintoutRegistry.h"
#include "printing/TWOXPrinterSetting.h"
#include "printing/HubReportServices.h"
#include "printing/TdmReport.h"
#include "services/SupportPortal.h"
#include "services/TActiveVinExplosion.h"
#include "services/TPolkRecords.h"
#include "services/TQelVINExplosion.h"
#include "services/TVINExplosion.h"
#include "services/TDOCIMAGINGParams.h"
#include "services/TNMVTISParams.h"
#include "services/WebServiceFrame.h"
#include "shell/TAboutBox.h"
#include "shell/TDailySchedule.h"
#include "shell/TLoginForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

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

plat::MsgIcon boxIcon(int boxType) {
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

void TMainForm::SetLogonDialogFactory(LogonDialogFactory factory) { logonDialogFactory() = std::move(factory); }

TMainForm::TMainForm(const Options& options, QWidget* parent) : QMainWindow(parent), options_(options) {
    BuildWindow();
    FormCreate();
    AfterConstruction();
}

TMainForm::~TMainForm() { FormClose(); }

// ---- window --------------------------------------------------------------------------

void TMainForm::BuildWindow() {
    setWindowTitle(QStringLiteral("QEL Maryland WOX"));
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
    connect(MessagePanel, &QPushButton::clicked, this, [] { hostLink().ViewMsg(); });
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
    CompanyCombo = new QComboBox(toolBar);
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
    MainTimer = new QTimer(this);
    MainTimer->setInterval(60000);
    connect(MainTimer, &QTimer::timeout, this, &TMainForm::MainTimerTimer);
    BuildMenus();
}

void TMainForm::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    LogonItem = file->addAction(QStringLiteral("&Logon as New User"), this, [this] { Logon(1); });
    LogonItem->setStatusTip(QStringLiteral("Change login ID (or logoff)"));
    file->addSeparator();
    windowActions_ << file->addAction(QStringLiteral("&Close Active Window"), mdi_, &QMdiArea::closeActiveSubWindow);
    windowActions_ << file->addAction(QStringLiteral("Close &All"), mdi_, &QMdiArea::closeAllSubWindows);
    file->addSeparator();
    file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    windowActions_ << window->addAction(QStringLiteral("&Cascade"), mdi_, &QMdiArea::cascadeSubWindows);
    windowActions_ << window->addAction(QStringLiteral("&Tile"), mdi_, &QMdiArea::tileSubWindows);
    windowActions_ << window->addAction(QStringLiteral("&Arrange"), mdi_, &QMdiArea::tileSubWindows);
    windowActions_ << window->addAction(QStringLiteral("&Minimize All"), this, [this] {
        const auto windows = mdi_->subWindowList();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            (*it)->showMinimized();
    });

    MessagesMenu = menuBar()->addMenu(QStringLiteral("M&essages"));
    connect(MessagesMenu, &QMenu::aboutToShow, this, [] { hostLink().ViewMsg(); });
    ServiceConnect1 = menuBar()->addAction(QStringLiteral("Service Connect"), this, [] { OpenSupportPortal(); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&QEL Support on the Web"), this, [] { plat::ui().openWebAddress(SupportUrl()); });
    help->addAction(QStringLiteral("Contact &Us"), this, [] { plat::ui().openWebAddress(ContactUrl()); });
    help->addAction(QStringLiteral("QEL Remote Support"), this, [] { plat::ui().openWebAddress(RemoteUrl()); });
    help->addSeparator();
    help->addAction(QStringLiteral("Release Notes"), this,
                    [] { plat::ui().openWebAddress(Settings->HelpFileUrl()); });
    help->addSeparator();
    help->addAction(QStringLiteral("&About"), this, [this] {
        TAboutBox about(this);
        about.exec();
    });
    RefreshWindowState();
}

void TMainForm::RefreshWindowState() {
    const bool children = !mdi_->subWindowList().isEmpty();
    for (QAction* a : windowActions_)
        a->setEnabled(children);
    QMdiSubWindow* active = mdi_->activeSubWindow();
    const QString caption = active && active->widget() ? active->widget()->windowTitle() : QString();
    ActiveFormLbl->setText(caption.isEmpty() ? QStringLiteral("QEL Maryland WOX") : caption);
}

void TMainForm::ShowStatusText(const QString& text) { statusPanels_[2]->setText(text); }

// ---- start-up --------------------------------------------------------------------------

void TMainForm::FormCreate() {
    ForcedDailyRun = false;
    ChatCMF.clear(), ChatUser.clear(), ChatCustName.clear();
    plat::ui().setBusy(true);
    struct BusyEnd {
        ~BusyEnd() { plat::ui().setBusy(false); }
    } busyEnd;
    children_.SetOpenChildForms(0);
    DailyFailed = false;

    CreateSharedObjects();
    RunTablePasses();

    ErrorLogFile.SetLogFileRoot(AppPaths->LogsDir);
    RestoreLogFile.SetLogFileRoot(AppPaths->LogsDir);
    FillCompanyCombo();
    statusPanels_[0]->setText(stationCaption(Settings->StationType()));

    if (!ConfigIniFile()->ValueExists(QStringLiteral("APPLICATION"), QStringLiteral("NextDailyProcessingTime"))) {
        Settings->SetNextDailyProcessingTime(TDailySchedule::FirstRun(plat::clock().now()));
        Settings->SetLastDateProcessed(QDateTime(plat::clock().today(), QTime(0, 0)));
    }
    if (Settings->UpdateSuccess()) {
        UpdateLog.Add(hostValue([] { return hostLink().UpdateMessage(); }) + " - Successfully Applied");
        hostLink().UpdateComplete();
        Settings->SetUpdateSuccess(false);
    }
    LoadCacheValues();
    ClearNmvtisFolder();
    ServiceConnect1->setVisible(Settings->ShowServiceConnect());
}

void TMainForm::CreateSharedObjects() {
    if (!AppPaths)
        AppPaths = new TQELApplication();
    StringLib = LoadStringLibrary(AppPaths->AppDir, QStringLiteral("WOXSR.DLL"));
    Settings = new TGlobal();
    ErrorLogFile.LogFileName = QStringLiteral("Error.log");
    ErrorLogFile.SetLogFileRoot(AppPaths->LogsDir);
    RestoreLogFile.LogFileName = QStringLiteral("Restore.log");
    UpdateLog.LogFileName = QStringLiteral("ESDUpdate.Log");
    UpdateLog.LogFilePath = AppPaths->LogsDir;

    if (options_.logonOnShow) {
        splash_ = std::make_unique<TAboutBox>(this);
        splash_->ShowAsSplash();
    }
    ForceTableUpdate = Settings->WelcomePending();

    // The company table may not exist yet on a fresh data root: the company
    // is loaded again after the table passes.
    try {
        CreateActiveCompany();
    } catch (const std::exception&) {
    }
    new TRegDataModule();
    new TdmReport();
    dmReport->OnReportError = [this](const QString& detail) { LogError(detail); };
    RegisterAllPrintouts();
    InstallHubReportServices(*dmReport);

    ActiveCompany->SetLoadListener(TCompany::LoadListener::RegistrationModule,
                                   [](TCompany&) { RegDataModule->SwitchCompany(); });
    ActiveCompany->SetLoadListener(TCompany::LoadListener::Pages,
                                   [this](TCompany& c) { EnableCompanyPages(c.CompanyId > 0); });
    Hooks().unattended = [this] { return Unattended; };
    setHostShell(this);
    InstallDocumentBundleHook();
    try {
        VINExplosionMn = std::make_unique<TVINExplosion>();
    } catch (const EDLLLoadError& e) {
        LogError(e.message());
    }
    QelVINExplosionMn = std::make_unique<TQelVINExplosion>();
    Hooks().inDailyProcessing = [] { return InDailyProcessing; };
    SetTableUpkeepHooks({[this](const QString& text) { LogError(text); },
                         [](int companyId) { ActiveCompany->Load(companyId); }, nullptr});
}

void TMainForm::RunTablePasses() {
    TGenTable::InstallSeedFiles(AppPaths->AppDir + "TBLS/");
    TGenTable::CreateSharedTables(ForceTableUpdate);
    if (options_.demoCompany)
        SetUpDemoCompany();
    const int activeId = Settings->ActiveCompanyId();
    TGenTable::CreateCompanyTables(ForceTableUpdate);
    UpgradeTables();
    if (activeId <= 0) {
        EnableCompanyPages(false);
        PostMainCommand(2);
    } else {
        ActiveCompany->Load(activeId);
    }
    ForceTableUpdate = false;
}

void TMainForm::SetUpDemoCompany() {
    // The stand-in host knows only users set up explicitly: make sure it knows
    // the demonstration clerk (a password changed since stays).
    if (auto* standIn = dynamic_cast<HostStandIn*>(&hostLink()))
        standIn->ensureUser(QStringLiteral("DEMO0001"), QStringLiteral("CLERK"), QStringLiteral("DEMO123"),
                            QStringLiteral("Demo Clerk"));
    if (ActiveCompany->Count() > 0)
        return;
    const int id = 1;
    db::Table companies(AppPaths->DataDir, "Company");
    companies.open();
    companies.append();
    companies["CompanyId"].setAsInteger(id);
    companies["CompType"].setAsString("D");
    companies["QELCode"].setAsString(QStringLiteral("DEMO0001"));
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
    ForceDir(TCompany::FolderOf(id));
    TGenTable::CreateNewCompanyTables(TCompany::FolderOf(id));
    Settings->SetActiveCompanyId(id);
}

void TMainForm::AfterConstruction() {
    for (int id = 0; id < TableDefs::TableCount; ++id) {
        const QString marker = AppPaths->UpdatesDir + TableDefs::SeedFileName(TableDefs::FileName(id));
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
    plat::ui().showMessage(
        "Access to the Motor Vehicle Administration (MVA) Mainframe is restricted to authorized users only and "
        "limited to approved business purposes.  Before using this system, make sure all user affidavits are "
        "completed and returned to the MVA.  Any unauthorized access or use of this system is prohibited and could "
        "be subject to criminal and civil penalties.",
        plat::MsgIcon::Warning);
    splash_.reset();
    statusPanels_[3]->setText(plat::clock().today().toString("MM/dd/yyyy"));
    MainCommand(0);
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
    Hooks() = CoreHooks();
    setHostShell(nullptr);
    SetTableUpkeepHooks({});
    RemoveHubReportServices();
    delete dmReport;
    delete ActiveCompany;
    delete RegDataModule;
    FreePrinterSettings();
    db::Database::closeAll();
    delete Settings;
    Settings = nullptr;
    FreeIniFiles();
    FreeCacheValues();
}

// ---- services ----------------------------------------------------------------------------

void TMainForm::LogError(const QString& text) {
    QString line = text;
    line.replace('\r', ' ');
    ErrorLogFile.WriteEntry(line, TLogLevel::Error);
}

bool TMainForm::ChildFormOpening(ChildKind kind) {
    if (!children_.ChildFormOpening(kind))
        return false;
    CompanyCombo->setEnabled(children_.CompanySwitchAllowed());
    LogonItem->setEnabled(CompanyCombo->isEnabled());
    return true;
}

bool TMainForm::ChildFormClosed(ChildKind kind) {
    if (!children_.ChildFormClosed(kind))
        return false;
    ActiveFormLbl->clear();
    if (children_.CompanySwitchAllowed())
        CompanyCombo->setEnabled(true);
    LogonItem->setEnabled(CompanyCombo->isEnabled());
    return true;
}

void TMainForm::EnableCompanyPages(bool enabled) { companyPagesEnabled_ = enabled; }

void TMainForm::setMessagePanelVisible(bool visible) { MessagePanel->setVisible(visible); }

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
            plat::ui().showMessage(text, boxIcon(m->wParam));
        return true;
    }
    if (event->type() == QEvent::Type(WM_MAINCOMMAND)) {
        const auto* m = static_cast<MainWindowMessage*>(event);
        MainCommand(m->wParam, m->text);
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::MainCommand(int command, const QString& text) {
    switch (command) {
    case 0: Logon(0); break;
    case 1: MainTimerTimer(); break;
    case 2: CompanySetUp(); break;
    case 123456: ShowStatusText(text); break;
    default: break;
    }
}

void TMainForm::CompanySetUp() {
    plat::ui().showMessage("No company is set up yet. Start the program once with the option --demo-company to set "
                           "up the demonstration company of the host stand-in, then log on with it.",
                           plat::MsgIcon::Information);
}

// ---- company switch -------------------------------------------------------------------------

void TMainForm::CompanyComboChange(int index) {
    const int picked = CompanyCombo->itemData(index).toInt();
    if (picked != ActiveCompany->CompanyId) {
        ActiveCompany->Load(picked);
        if (Logon(1)) {
            ActiveCompany->Load(picked);
            RegDataModule->EditList.clear();
            WarnPendingOfflineTempTags();
        } else {
            CompanyCombo->setCurrentIndex(CompanyCombo->findText(ActiveCompany->Name1));
        }
    }
}

// ---- daily processing -----------------------------------------------------------------------

void TMainForm::MainTimerTimer() {
    const QDateTime next = Settings->NextDailyProcessingTime();
    if (!TDailySchedule::Due(plat::clock().now(), next, ForcedDailyRun))
        return;
    statusPanels_[3]->setText(plat::clock().today().toString("MM/dd/yyyy"));
    if (!dailyRunner()) {
        // Without a daily run there is nothing to do but say so, once.
        if (!dailyUnavailableLogged_)
            LogError("Daily processing is due but not available in this installation.");
        dailyUnavailableLogged_ = true;
        return;
    }
    MainTimer->stop();
    mdi_->closeAllSubWindows();
    children_.SetOpenChildForms(0);
    RegDataModule->CloseLookupTables();
    RegDataModule->RegTbl.close();
    Unattended = true;
    InDailyProcessing = true;
    const int companyId = ActiveCompany->CompanyId;
    const QDateTime runDate = plat::clock().now();
    DailyResult result = DailyResult::Failed;
    try {
        result = dailyRunner()(ForcedDailyRun);
    } catch (...) {
        InDailyProcessing = false;
        Unattended = false;
        throw;
    }
    Unattended = false;
    InDailyProcessing = false;
    if (companyId > 0)
        ActiveCompany->Load(companyId);
    RegDataModule->OpenLookupTables();
    if (result == DailyResult::Failed) {
        plat::ui().showMessage("Failure in overnight processing - functionality disabled", plat::MsgIcon::Error);
        DailyFailed = true;
        LogonItem->setEnabled(false);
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
    MessagesMenu->setEnabled(enabled);
    CompanyCombo->setEnabled(enabled && children_.CompanySwitchAllowed());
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

bool TMainForm::Logon(int mode) {
    SetFunctionsEnabled(false);
    statusPanels_[1]->clear();
    statusPanels_[2]->clear();

    std::unique_ptr<LogonDialog> dialog = logonDialogFactory()(this);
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
        if (!dialog->Execute())
            break;
        Settings->SetUserID(dialog->UserId());
        cmf = haveCompanies ? ActiveCompany->QelCodeOfId(ActiveCompany->IdOfName(dialog->CmfText()))
                            : dialog->CmfText();
        accepted = hostLink().PreAuthenticate(cmf, Settings->UserID(), dialog->Password(), appCredential,
                                              RegistryKey, QString(), QString(), QString());
        password = hostValue([] { return hostLink().GetLastPassword(); });
        if (!accepted) {
            ++refused;
            dialog->SetSetupLinkVisible(true);
            dialog->ClearPassword();
        }
    }
    if (!accepted) {
        statusPanels_[2]->clear();
        return false;
    }

    ChatCMF = cmf.trimmed();
    const QString userName = hostValue([] { return hostLink().GetUserName(); });
    if (userName != ChatUser) {
        ChatUser = userName;
        ChatCustName = QString(userName).replace(' ', '+');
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

    if (!haveCompanies) {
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
        hostLink().PreAuthenticate(cmf, Settings->UserID(), password, appCredential, RegistryKey, QString(), QString(),
                                   QString());
        Settings->SetGhostedSystemSecurity(false);
        Settings->SetRole(hostValue([] { return hostLink().GetRole(); }));
        if (!CheckVerificationMethod()) {
            dialog.reset();
            return Logon(mode);
        }
        if (Settings->WelcomePending())
            Settings->SetRetainTrans(true);
        SetFunctionsEnabled(true);
        statusPanels_[1]->setText(Settings->UserID());
        MessagePanel->setVisible(hostLink().MessagePending());
        ActiveCompany->Load(ActiveCompany->IdOfName(ActiveCompany->Name1));
        CompanyCombo->setCurrentIndex(CompanyCombo->findText(ActiveCompany->Name1));
        WarnPendingOfflineTempTags();
    }

    QString accountType = hostValue([] { return hostLink().GetCode3(); });
    if (accountType.isEmpty())
        accountType = QStringLiteral("Dealer");
    if (accountType != ActiveCompany->TypeName() && hostValue([] { return hostLink().GetRegion(); }) == "PROD")
        plat::ui().showMessage(QString("Current CMF type '%1' is not valid. Please update CMF type to '%2'")
                                   .arg(ActiveCompany->TypeCaption(), accountType));
    RegDataModule->PendingDealsReminder();
    RegDataModule->UnsubmittedDocumentsReminder();
    statusPanels_[2]->clear();
    return true;
}
