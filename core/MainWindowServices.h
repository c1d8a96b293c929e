#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class QWidget;
class TLogFile;

// The kinds of child window the main window keeps one of at a time, by their
// bit in the set of open child windows.
enum class ChildKind : int {
    RegistrationList = 0,
    InventoryList = 1,
    RegistrationEntry = 2,
    InquiryList = 3,
    InquiryEntry = 4,
    MaintenanceView = 5,
    PurchaseOrders = 6,
    AccountingList = 7,
};

// The caption a child window of that kind carries.
QString ChildKindCaption(ChildKind kind);

// Pages of the maintenance view.
enum class MaintPage : int { Company = 0, Owner = 1, Lienholder = 2, Insurance = 3, DefaultTemplates = 4 };

// How the main window makes and drives a kind of child window. The windows
// sit in layers below the main window, so each registers its class here
// (RegisterChildWindow); a kind without a registration is reported as not
// available by the command that would open it.
struct ChildWindowClass {
    // Makes the window (not yet shown) with `owner` as its owner.
    std::function<QWidget*(QWidget* owner)> create;
    // The window opens maximised in the main window's work area (the list
    // windows: their lists get the whole room).
    bool maximized = false;
    // The page the window shows, and switching it (the maintenance view):
    // the switch refreshes the window's content.
    std::function<int(QWidget* window)> currentPage;
    std::function<void(QWidget* window, int page)> showPage;
    // Starts a new record at once (the purchase-order window).
    std::function<void(QWidget* window)> startNew;
    // Company switch: before it, the window skips the refresh of its next
    // activation (the switch refreshes it itself); after it, the window moves
    // the focus off and back onto its list and updates its buttons.
    std::function<void(QWidget* window)> beforeCompanySwitch;
    std::function<void(QWidget* window)> afterCompanySwitch;
    // The lists (registration, inquiry): opened from the Reports page the
    // list shows its report mode, from the Process page its working mode.
    std::function<void(QWidget* window, bool reportMode)> setReportMode;
    // The registration list: re-reads its deals (after a recovery).
    std::function<void(QWidget* window)> refreshList;
    // The registration list: the options dialog has closed (Get Deals button,
    // sticker column).
    std::function<void(QWidget* window)> optionsChanged;
};

// Registers (or, with an empty `create`, removes) the class of a kind.
void RegisterChildWindow(ChildKind kind, ChildWindowClass windowClass);
// The registered class of a kind; nullptr when none.
const ChildWindowClass* ChildWindowClassOf(ChildKind kind);

// What the main window does for the windows and code below it. The main
// window registers itself at start-up (SetMainWindow) and removes itself when
// it goes; without a registration MainWindow() answers with the stated
// defaults of NoMainWindow below.
class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;

    // Writes a line to the error log.
    virtual void LogError(const QString& text) = 0;
    // A window of `kind` is about to open: false when one is open already.
    virtual bool ChildFormOpening(ChildKind kind) = 0;
    // A window of `kind` has closed: false when none was marked open.
    virtual bool ChildFormClosed(ChildKind kind) = 0;
    // Opens (or brings up) the registration entry window; `flag` non-zero
    // lets it load the deal's documents by itself. False when the window
    // cannot be opened (not available, or refused).
    virtual bool ShowRegEntryForm(int flag) = 0;
    virtual bool ShowInqEntryForm() = 0;
    // Opens the purchase-order window; `startNew` starts a new order there.
    virtual bool ShowPurchaseOrders(bool startNew) = 0;
    // Opens the maintenance view on `page` (MaintPage).
    virtual bool ShowMaintView(int page) = 0;
    // True when only the main window is open; otherwise says so and is false.
    virtual bool OnlyMainOpen() = 0;
    // Asks whether a purchase order is to be made for stock below its minimum.
    virtual bool AskCreateOrder() = 0;
    // Places `form` relative to the main window (see TMainForm::PlaceForm).
    virtual void PlaceForm(QWidget* form, int left, int top) = 0;
    // Shows or hides the "CLICK FOR MESSAGES" panel.
    virtual void SetMessagePanelVisible(bool visible) = 0;
    // Marks the purchase-order command as needed (stock below minimum).
    virtual void ShowOrderNeeded(bool needed) = 0;
    // Re-reads the active window's caption and the window commands.
    virtual void RefreshWindowState() = 0;
    // Posts the window message 1124: a text of the string library in a box.
    virtual void PostResMessage(int boxType, int textId) = 0;
    // Posts the window message 1125: a main-window command.
    virtual void PostMainCommand(int command) = 0;
    // The daily processing runs unattended: errors are logged, not shown.
    virtual bool Unattended() const = 0;
    // The flag the last ShowRegEntryForm was given.
    virtual int EntryFormFlag() const = 0;
    // The set of open child windows, one bit per ChildKind. Default: none.
    virtual std::uint8_t OpenChildForms() const { return 0; }
    // Switches the navigation pane off while a window transmits, and on
    // again afterwards. Default: nothing.
    virtual void SetNavigationEnabled(bool enabled) { (void)enabled; }
    // Shows or hides the Accounting button after the accounting settings
    // changed. Default: nothing.
    virtual void UpdateAccountingButton() {}
    // The support password dialog for the current user, modal: true when the
    // day's code was given. Default: false (nothing guarded opens).
    virtual bool AskSupportPassword(QWidget* owner) { (void)owner; return false; }
};

// The answers of a program without a main window: error lines go to the
// program's warning output, every window may open by itself, no child window
// is opened for a caller (false), nothing is shown, and the program is not
// unattended.
class NoMainWindow : public MainWindowServices {
public:
    void LogError(const QString& text) override;
    bool ChildFormOpening(ChildKind) override { return true; }
    bool ChildFormClosed(ChildKind) override { return true; }
    bool ShowRegEntryForm(int) override { return false; }
    bool ShowInqEntryForm() override { return false; }
    bool ShowPurchaseOrders(bool) override { return false; }
    bool ShowMaintView(int) override { return false; }
    bool OnlyMainOpen() override { return true; }
    bool AskCreateOrder() override { return false; }
    void PlaceForm(QWidget*, int, int) override {}
    void SetMessagePanelVisible(bool) override {}
    void ShowOrderNeeded(bool) override {}
    void RefreshWindowState() override {}
    void PostResMessage(int, int) override {}
    void PostMainCommand(int) override {}
    bool Unattended() const override { return false; }
    int EntryFormFlag() const override { return 0; }
};

// The registered main window, or the NoMainWindow defaults.
MainWindowServices& MainWindow();
// Registers `window` (not owned); nullptr removes it.
void SetMainWindow(MainWindowServices* window);
// True while the main window runs the daily processing unattended.
bool IsUnattended();

// What the main window asks of the inventory layer, registered by it; each
// unset entry has the stated default.
struct InventoryHooks {
    // Items wait for a status update from the host (default: false).
    std::function<bool()> hasPendingUpdates;
    // Some stock is below its minimum (default: false).
    std::function<bool()> orderNeeded;
    // Fills the station's security code and terminal id when empty (default: nothing).
    std::function<void()> ensureStationCodes;
    // Runs the "Inventory Status Update" window modally (default: nothing).
    std::function<void(QWidget* owner)> showStatusUpdate;
    // Opens and closes the inventory, order and accounting tables around
    // daily processing and company loads (default: nothing).
    std::function<void()> openTables;
    std::function<void()> closeTables;
};
InventoryHooks& Inventory();

// What the first start of a new program version runs after the log-on,
// registered by the administration windows (each unset: skipped).
struct WelcomeHooks {
    // The Options dialog, as from Tools > Options.
    std::function<void(QWidget* owner)> showOptions;
    // The reference-data updater run once, writing to `log`.
    std::function<void(TLogFile& log)> runDataUpdater;
};
WelcomeHooks& Welcome();
