#pragma once

#include "core/config/TAutoLog.h"
#include "core/config/TLogFile.h"
#include "core/MainWindowServices.h"
#include "shell/mainwindow/CommandTable.h"
#include "shell/mainwindow/DailyRunTimer.h"
#include "shell/mainwindow/StartPoolHold.h"
#include "shell/mainwindow/TChildFormRegistry.h"
#include "platform/SteppedWork.h"

#include <QMainWindow>
#include <QPointer>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <array>
#include <exception>
#include <functional>
#include <memory>

class TdmdAI;
class TLoginForm;
struct TableUpkeepRun;
class WidgetUi;
class TdmdAWS;
class QComboBox;
class QImage;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPushButton;
class QTimer;
class QToolBox;
class QToolButton;
class CompanyLogon;
class TAboutBox;
class TQelVINExplosion;
class TVINExplosion;

// The main window: the only window the program creates at start. Its creation
// builds the shared objects every subsystem uses (SubsystemRegistration),
// creates and upgrades the tables and selects the company; it runs the
// log-on, keeps the registry of open child windows, switches the company and
// starts the daily processing from its one-minute timer. Its parts by
// subject: TMainForm.cpp the window and its messages, TMainFormStartup.cpp
// the start and the close, TMainFormCommands.cpp the menus and the pane,
// TMainFormChildren.cpp the child windows, TMainFormLogon.cpp the company
// switch and the binding of the log-on (CompanyLogon), TMainFormDaily.cpp the
// binding of the daily timer (DailyRunTimer); the demonstration company is
// DemoCompany.
class TMainForm : public QMainWindow, public MainWindowServices {
    Q_OBJECT
public:
    // The program's name: the main window's title, and what the window
    // manager shows after the title of every other window (main() makes it
    // the application's display name).
    static constexpr const char* ProgramName = "QEL Maryland WOX";
    // Window messages, kept as custom event types with their old numbers.
    static constexpr int WM_RESMESSAGE = 1124;  // wParam box type, lParam text number
    static constexpr int WM_MAINCOMMAND = 1125; // wParam command (see MainCommand)

    // Prints the screen print's picture (the main window rendered by itself);
    // unset: the picture goes out on the reports slot as every print-out of
    // the station does (PrintScreenPicture).
    using ScreenPrint = std::function<void(const QImage& picture)>;

    struct Options {
        // On a data root without companies, sets up the host stand-in's demo company.
        bool demoCompany = false;
        // Show the start-up notice and run the log-on when the window is shown.
        bool logonOnShow = true;
    };

    explicit TMainForm(const Options& options, QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- services of the main window (MainWindowServices) -----------------------------
    void LogError(const QString& text) override;
    bool ChildFormOpening(ChildKind kind) override;
    bool ChildFormClosed(ChildKind kind) override;
    bool ShowRegEntryForm(int flag) override;
    bool ShowInqEntryForm() override;
    void SetNavigationEnabled(bool enabled) override;
    bool ShowPurchaseOrders(bool startNew) override;
    bool ShowMaintView(int page) override;
    bool OnlyMainOpen() override;
    bool AskCreateOrder() override;
    void PlaceForm(QWidget* form, int left, int top) override;
    void SetMessagePanelVisible(bool visible) override;
    void ShowOrderNeeded(bool needed) override;
    void RefreshWindowState() override;
    void PostResMessage(int boxType, int textId) override;
    void PostMainCommand(int command) override { PostMainCommand(command, QString()); }
    bool Unattended() const override { return daily_ && daily_->Unattended(); }
    int EntryFormFlag() const override { return entryFormFlag_; }

    // ---- further operations ----------------------------------------------------------
    std::uint8_t OpenChildForms() const override { return children_.OpenChildForms(); }
    void SetOpenChildForms(std::uint8_t set) { children_.SetOpenChildForms(set); }
    // Opens the window of `kind` through its registered class, or brings the
    // open one up (the list commands of the menus use it); `afterShow` runs
    // on the shown window. False when it is not available or failed to open.
    bool OpenChild(ChildKind kind, const std::function<void(QWidget*)>& afterShow = nullptr);
    // The open window of a kind, or nullptr.
    QWidget* ChildWindow(ChildKind kind) const { return childWindows_[std::size_t(kind)]; }
    void EnableCompanyPages(bool enabled);
    bool CompanyPagesEnabled() const { return companyPagesEnabled_; }
    bool OrderNeededShown() const { return orderNeeded_; }
    void FillCompanyCombo();
    void WarnPendingOfflineTempTags();
    void ClearNmvtisFolder();
    void OfferInventorySync();
    // Runs the log-on (CompanyLogon; mode 1: a company switch).
    bool Logon(int mode);
    // The log-on and its company steps, bound to this window.
    CompanyLogon& LogonSteps() { return *logon_; }
    // Posts the window message 1125; `text` is the status text of command 123456.
    void PostMainCommand(int command, const QString& text);
    // The purchase-order button's image: 13 when something needs ordering, else 3.
    int OrderImage() const { return orderNeeded_ ? 13 : 3; }
    // Runs a main-window command at once: 0 log-on, 1 daily-processing
    // decision, 2 company set-up, 3 inventory synchronisation, 123456 status text.
    void MainCommand(int command, const QString& text = QString());
    // The daily-processing decision of the timer.
    void MainTimerTimer() { daily_->Tick(); }
    // The daily processing's timer and its state (failed, forced).
    DailyRunTimer& Daily() { return *daily_; }
    // True while the table work an every-day start leaves for after the
    // log-on window's first paint is still to run.
    bool TablePassesPending() const { return tablePassesDeferred_; }
    // The steps start-up has run, in order (numbered as the start-up list).
    const QStringList& StartupSteps() const { return startupSteps_; }
    // The long part of a hint: the text after "|", or the whole hint.
    static QString LongHint(const QString& hint);

    static void SetScreenPrint(ScreenPrint print);

    TLogFile ErrorLogFile;
    TLogFile RestoreLogFile;
    TAutoLog UpdateLog;
    bool ForceTableUpdate = false;

    QComboBox* CompanyCombo = nullptr;
    QLabel* ActiveFormLbl = nullptr;
    QPushButton* MessagePanel = nullptr;
    QTimer* MainTimer = nullptr; // the daily timer's
    // The two VIN decoders the decoding facade works over (the library one is
    // empty when its data cannot be loaded).
    std::unique_ptr<TVINExplosion> VINExplosionMn;
    std::unique_ptr<TQelVINExplosion> QelVINExplosionMn;
    std::unique_ptr<TdmdAI> accounting_; // the accounting interface's data module
    std::unique_ptr<TdmdAWS> webSuite_;  // the ADP web-suite settings (hidden options page)
    QLabel* StatusPanel(int index) const { return statusPanels_.value(index); }
    // The announcements since the clerk's last action (files written): the
    // newest on one line of the status bar beside the status text, the
    // earlier ones counted there and listed in its tip; the clerk's next key
    // or click in this window clears them.
    QLabel* AnnouncementLbl = nullptr;
    void Announce(const QString& text);
    const QStringList& Announcements() const { return announcements_; }
    // Points the screen's status texts and announcements at this window.
    void UseScreen(WidgetUi& screen);
    QAction* LogonItem = nullptr;
    QMenu* MessagesMenu = nullptr;
    QAction* ServiceConnect1 = nullptr;
    QMenu* FileMenu = nullptr;
    QMenu* ToolsMenu = nullptr;
    QMenu* ViewLogsMenu = nullptr;
    QMenu* WindowMenu = nullptr;
    QMenu* HelpMenu = nullptr;
    // The navigation pane: one page per pane page that has a command to show.
    QToolBox* napMain = nullptr;

    // ---- commands (shell/mainwindow/CommandTable.h) ------------------------------------------------
    // The action of a command of the table (its component name), or nullptr.
    QAction* Command(const QString& name) const;
    // The pane button of a pane command, or nullptr.
    QToolButton* PaneButton(const QString& name) const;
    // Re-reads which commands' targets are registered and lays out the menus
    // and the pane again (hidden entries, empty menus, pages and separators).
    void RefreshCommands();
    // Applies the enabling rules to the commands.
    void UpdateCommandStates();
    // The Accounting button follows the accounting interface's registration.
    void UpdateAccountingButton() override { RefreshCommands(); }
    bool AskSupportPassword(QWidget* owner) override;
    // Runs a command as if chosen from the menu or the pane.
    void RunCommand(const QString& name);
    // The Tools menu is opening: the F&I and no-child-window rules.
    void ToolsMenuClick();
    // The Window menu is opening: below its commands, the open windows in the
    // order they were opened, the active one checked; choosing one brings it
    // to the front.
    void WindowMenuClick();
    void CloseAllItemClick();
    // Closes the child windows in Close All's order, each by its own close;
    // with `stopAtRefusal` the first that refuses (and told the clerk why)
    // keeps itself and the windows after it open. False when one refused.
    bool CloseChildWindows(bool stopAtRefusal);
    void LogItemClick(int tag);
    void MessagesMenuClick();
    void JyvClick();
    void MenuItemLiveChatClick();
    void actShowRegListExecute(bool fromReports);
    void actShowInqListExecute(bool fromReports);
    void actInventoryExecute(bool fromReports);
    void actCommSetupExecute();
    void actPasswordUpdateExecute();
    void TransactionListItemClick();
    void Recover(const QStringList& controls);
    void OptionsItemClick();
    // The screen print of the main window on the reports slot (PrintScreenPicture).
    void PrintScreen();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildWindow();
    // Shows a child window's frame in front of the others and makes it the
    // active one (restored when it was minimised).
    void BringToFront(QMdiSubWindow* frame);
    void BuildMenus();
    void FormCreate();
    void AfterConstruction();
    void FormShow();
    void FormClose();
    void CreateSharedObjects();
    // The table work of the start, in a row.
    void RunTablePasses();
    // What the table work is run with: the start's settings and the note
    // shown while another station holds the table lock.
    TableUpkeepRun TablePassRun();
    // The active company loaded and its tables opened after the table work.
    void OpenCompanyAfterPasses();
    bool MayDeferTablePasses() const;
    // The data root completed a start before.
    static bool RootSetUpBefore();
    // Runs the table work an every-day start left for after the log-on
    // window's first paint (at once without a window); nothing when none is
    // left.
    void RunTablePassesOnceShown(QWidget* logonWindow);
    // The table work left for after the log-on window, when it is still to
    // do; false (said, the program ending) when it failed.
    bool RunDeferredTablePasses();
    // The deferred table work started in steps (plat::SteppedWork) beside
    // the log-on window, which holds a log-on given meanwhile until the
    // work has ended (EndDeferredTablePasses).
    void StartDeferredTablePasses();
    void EndDeferredTablePasses(std::exception_ptr failure);
    // The company box, the update markers and the commands after the work.
    void FinishTablePasses();
    // The start's table work failed: said, and the program ends.
    void TellStartFailed(const QString& cause);
    // The update markers the table work has read go.
    void RemoveUpdateMarkers();
    bool tablePassesDeferred_ = false;
    bool tablePassesFailed_ = false;
    std::unique_ptr<plat::SteppedWork> tableWork_;
    QPointer<TLoginForm> logonWindow_; // the log-on window the work started behind
    void CompanyComboChange(int index);
    void SetFunctionsEnabled(bool enabled);
    void ShowStatusText(const QString& text);
    void CompanySetUp();
    // Makes the log-on, bound to this window.
    void BuildLogon();
    void Step(const QString& step) { startupSteps_ << step; }
    bool NotAvailable(ChildKind kind);
    // The child window the work area has in front, or nullptr.
    const QWidget* FrontChildWindow() const;
    // The company box and the log-on item follow the windows marked open:
    // a company switch waits until only the inventory list is left.
    void FollowOpenChildForms();
    void CloseOwnedWindows(QWidget* owner);
    // Makes the daily timer, bound to this window.
    void BuildDailyTimer();
    // Closes every dialog and child window before the nightly run. A window
    // that refuses (an entry form waiting for the host) is asked again after
    // the others, since a list stays while its entry form is open; false,
    // logged, when one is still open after that.
    bool CloseAllForDaily();
    // What a failed nightly run takes away, as a failure found at log-on:
    // the menus, the company box, the navigation pane and the log-on, until
    // the program is started again.
    void DisableAfterFailedDaily();
    void ActiveControlChanged(QWidget* now);
    // An Alt key both the menu bar and the active child window offer, sent
    // to one of them as ambiguous: runs the child's own command while the
    // child is active, else opens the menu of that letter. False when the key
    // is neither's (Qt's handling stays).
    bool ResolveAmbiguousAltKey(QObject* receiver, const QKeySequence& key);
    void BuildCommands();
    static ScreenPrint& screenPrintHook();
    void RunTargetCommand(const char* target, bool onlyMainOpen);

    Options options_;
    TChildFormRegistry children_;
    QMdiArea* mdi_ = nullptr;
    QList<QLabel*> statusPanels_;
    QStringList announcements_;
    void ClearAnnouncements();
    QHash<QString, QAction*> commands_;
    // Command rows whose missing registration was logged; logged only once
    // the start-up's modules have registered theirs.
    QSet<QString> hiddenLogged_;
    bool registrationsComplete_ = false;
    QHash<QString, QToolButton*> paneButtons_;
    QHash<int, QWidget*> panePages_; // by CommandPlace
    // The pane page the clerk last chose (Process at start). The tool box
    // moves off a page it disables (before the log-on, without a company)
    // and while its pages are laid out again; the pane returns to this page
    // as soon as it can show it.
    int panePage_ = int(CommandPlace::ProcessPage); // a CommandPlace
    bool paneLayingOut_ = false;
    void ShowChosenPanePage(const QSet<int>& enabledPages);
    QAction* ViewLogItem_ = nullptr;
    std::unique_ptr<TAboutBox> splash_;
    // Qt's global thread pool held small from the start until the log-on
    // window has painted (the start's own paints; StartPoolHold).
    std::unique_ptr<StartPoolHold> startPool_;
    std::array<QPointer<QWidget>, 8> childWindows_;
    QStringList startupSteps_;
    QList<int> commandsBeforeNotice_;
    DailyRunTimer* daily_ = nullptr;
    int entryFormFlag_ = 0;
    const QEvent* lastPrintKey_ = nullptr;
    bool noticeShown_ = false;
    QString lastUnloggedShown_; // the last entry shown because the error log could not be written
    bool loggedOn_ = false;
    bool orderNeeded_ = false;
    bool companyPagesEnabled_ = false;
    std::unique_ptr<CompanyLogon> logon_;
    bool shownOnce_ = false;
};
