/*
 * Holds the table of main-window commands and the rules that turn it into menus and pane pages.
 * buildTable fills the table once, with small helpers that each set a few fields of an entry.
 * CommandAvailable tests what an entry needs, LayOutPlace uses such a test to pick a place's
 * entries and put separators between them, and CommandEnabled and PlaceEnabled judge the entry and
 * its place from a CommandState. The table never changes after it is built, so the pointers handed
 * out by the look-ups and the layout stay valid.
 */
#include "shell/mainwindow/CommandTable.h"

#include "core/CommandTargets.h"

#include <QKeySequence>

namespace {

using P = CommandPlace;
using K = ChildKind;

CommandDef menu(const char* name, P place, const char* caption, const char* hint = "", int help = 0,
                bool separatorBefore = false) {
    // The braces fill the first five fields of CommandDef by position, so a change in the order of
    // those fields must be made here and in pane as well.
    CommandDef d{QString::fromUtf8(name), place, QString::fromUtf8(caption), QString::fromUtf8(hint), help};
    d.separatorBefore = separatorBefore;
    return d;
}

// Takes the entry by value and hands it back, so the helpers can be nested: actAccounting passes
// through pane, withWindow and withTarget and ends up needing both a window kind and a target.
CommandDef withTarget(CommandDef d, const char* target) {
    d.target = QString::fromUtf8(target);
    return d;
}

CommandDef withWindow(CommandDef d, ChildKind kind) {
    d.window = kind;
    return d;
}

// Unlike menu, sets no help context, which stays 0. An empty shortcut means the entry has none, as
// with actPassPref.
CommandDef pane(const char* name, P page, const char* caption, const char* shortcut, const char* hint) {
    CommandDef d{QString::fromUtf8(name), page, QString::fromUtf8(caption), QString::fromUtf8(hint)};
    d.shortcut = QString::fromUtf8(shortcut);
    return d;
}

// Gives the entry its log number, from 0 for the backup log to 4 for communications, which tells
// the entries apart in their common handler.
CommandDef logItem(const char* name, int tag, const char* caption, const char* hint) {
    CommandDef d = menu(name, P::ViewLogsMenu, caption, hint);
    d.tag = tag;
    return d;
}

// The order of the entries is their order within each place, and an entry with a separator starts
// a new group. Each pane shortcut uses the letter marked in its caption, such as Ctrl+Alt+H for
// Purc&hase Order, and no letter is used twice, so a new entry needs a free one. Several entries
// may need the same window kind: the five with MaintenanceView become available together.
std::vector<CommandDef> buildTable() {
    namespace t = command_target;
    return {
        // File (help context 104)
        menu("LogonItem", P::FileMenu, "&Logon as New User", "Change login ID (or logoff)", 104),
        menu("CloseActiveWindowItem", P::FileMenu, "&Close Active Window", "", 104, true),
        menu("CloseAllItem", P::FileMenu, "Close &All", "", 104),
        menu("ExitItem", P::FileMenu, "E&xit", "", 104, true),
        // Tools (107)
        withTarget(menu("TransactionListItem", P::ToolsMenu, "&Transaction List...",
                        "List of processed transactions from the QEL host", 63),
                   t::TransactionList),
        withTarget(menu("RecoverItem", P::ToolsMenu, "&Recover...",
                        "Recover processed transactions from the QEL host", 702),
                   t::Recover),
        withTarget(menu("mniExport", P::ToolsMenu, "E&xport", "Export data", 107), t::Export),
        withTarget(menu("BackupItem", P::ToolsMenu, "&Backup...", "Backup databases", 701, true), t::Backup),
        withTarget(menu("RestoreItem", P::ToolsMenu, "R&estore...", "Restore databases", 703), t::Restore),
        withTarget(menu("RebuildAllItem", P::ToolsMenu, "Rebuild &All",
                        "Rebuild all company's database tables", 107),
                   t::RebuildAll),
        menu("ViewLogItem", P::ToolsMenu, "&View Logs", "Select log file for viewing", 107, true),
        withTarget(menu("OptionsItem", P::ToolsMenu, "&Options...", "", 107, true), t::Options),
        withTarget(menu("actReportConfig", P::ToolsMenu, "Report &Configuration...",
                        "Select the state forms printed for each deal type", 107),
                   t::ReportConfiguration),
        // The printer slots stand with the other settings of the station.
        menu("actPrinterSlots", P::ToolsMenu, "&Printer Settings...",
             "Select the printers and paper bins of the print-outs", 107),
        // View Logs (one handler, the Tag selects)
        withTarget(logItem("BackupLogItem", 0, "&Backup", "View database backup log"), t::BackupLog),
        logItem("RestoreLogItem", 1, "&Restore", "View database restore log"),
        logItem("DailyLogItem", 2, "&Daily", "View daily activity, including overnight processing"),
        logItem("ErrorLogItem", 3, "&Errors", "View system error log"),
        logItem("CommunicationLogItem", 4, "&Communications", "View communications log"),
        // Window (111)
        menu("CascadeItem", P::WindowMenu, "&Cascade", "", 111),
        menu("TileItem", P::WindowMenu, "&Tile", "", 111),
        menu("ArrangeItem", P::WindowMenu, "&Arrange", "", 111),
        menu("MinimizeAllItem", P::WindowMenu, "&Minimize All", "", 111),
        // Menus without items
        menu("MessagesMenu", P::MenuBar, "M&essages"),
        menu("Jyv", P::MenuBar, "JYV"),
        menu("ServiceConnect1", P::MenuBar, "Service Connect"),
        // Help (112)
        menu("MenuItemLiveChat", P::HelpMenu, "L&ive Chat", "", 112),
        menu("SupportItem", P::HelpMenu, "&QEL Support on the Web", "", 112),
        menu("ContactItem", P::HelpMenu, "Contact &Us", "", 112),
        menu("QELRemoteSupport1", P::HelpMenu, "QEL Remote Support", "", 112),
        menu("MenuItemReleaseNotes", P::HelpMenu, "Release Notes", "", 112, true),
        menu("AboutItem", P::HelpMenu, "&About", "", 112, true),
        // Navigation pane
        withWindow(pane("actShowRegList", P::ProcessPage, "&Registration", "Ctrl+Alt+R",
                        "Registration List|Select to display the list of transactions for processing"),
                   K::RegistrationList),
        withWindow(pane("actShowInqList", P::ProcessPage, "&Inquiry", "Ctrl+Alt+I",
                        "Inquiry List|Select to show a list of inquiries or enter new inquiry transactions"),
                   K::InquiryList),
        withWindow(pane("actInventory", P::ProcessPage, "In&ventory", "Ctrl+Alt+V",
                        "Central Inventory|Select to launch the central inventory management system"),
                   K::InventoryList),
        withWindow(pane("actPurchaseOrder", P::ProcessPage, "Purc&hase Order", "Ctrl+Alt+H",
                        "Click to show purchase order selections"),
                   K::PurchaseOrders),
        withTarget(withWindow(pane("actAccounting", P::ProcessPage, "&Accounting", "Ctrl+Alt+A",
                                   "Accounting List|Select to display accounting interface windows"),
                              K::AccountingList),
                   t::AccountingEnabled),
        withWindow(
            pane("actRegReports", P::ReportsPage, "R&egistration", "Ctrl+Alt+E",
                 "Reprint|Select to view the various reprint options for title and registration reports"),
            K::RegistrationList),
        withWindow(
            pane("actInqReports", P::ReportsPage, "In&quiry", "Ctrl+Alt+Q",
                 "Archive|Select to view previously run inquiry transactions that have been run from this "
                 "station"),
            K::InquiryList),
        withTarget(
            pane("actInventoryReports", P::ReportsPage, "Inventor&y", "Ctrl+Alt+Y",
                 "Reports|Select to view the outstanding transactions that need to be completed for this "
                 "station"),
            t::InventoryReports),
        withTarget(
            pane("actBundleReports", P::ReportsPage, "&Bundle", "Ctrl+Alt+B",
                 "Daily Bundle Reports|Select to view list of dates of various bundle reports available on "
                 "your system"),
            t::BundleReports),
        pane("actCommSetup", P::CommunicationPage, "&Setup", "Ctrl+Alt+S",
             "Communications|Select to view or change communications options"),
        pane("actPasswordUpdate", P::CommunicationPage, "Pass&word Update", "Ctrl+Alt+W",
             "Password|Select to change your password"),
        pane("actPassPref", P::CommunicationPage, "2-Step &Verification", "", ""),
        withWindow(pane("actCompanyMaint", P::MaintenancePage, "Compa&ny", "Ctrl+Alt+N",
                        "List|Select to view company properties or add a new company for processing"),
                   K::MaintenanceView),
        withWindow(pane("actOwnerMaint", P::MaintenancePage, "&Owner", "Ctrl+Alt+O",
                        "Listing|Select to view or add owners to the owner selection list"),
                   K::MaintenanceView),
        withWindow(pane("actLienMaint", P::MaintenancePage, "&Lien", "Ctrl+Alt+L",
                        "Lien Holder Listing|Select to see a list of lien holders available"),
                   K::MaintenanceView),
        withWindow(pane("actInsMaint", P::MaintenancePage, "Ins&urance", "Ctrl+Alt+U",
                        "List of dealers|Select to view or add dealers to the consolidated dealer list"),
                   K::MaintenanceView),
        withWindow(
            pane("actDefineDefaults", P::MaintenancePage, "&Define Defaults", "Ctrl+Alt+D",
                 "Default Templates|Select to view or edit customized default entries for transactions"),
            K::MaintenanceView),
        pane("actProcess", P::PageSwitch, "&Process", "Ctrl+Alt+P", ""),
        pane("actReports", P::PageSwitch, "Repor&ts", "Ctrl+Alt+T", ""),
        pane("actCommunication", P::PageSwitch, "&Communication", "Ctrl+Alt+C", ""),
        pane("actMaintenance", P::PageSwitch, "&Maintenance", "Ctrl+Alt+M", ""),
    };
}

bool defaultKindRegistered(ChildKind kind) {
    return ChildWindowClassOf(kind) != nullptr;
}

// An unknown name gives false. A registered target without a visibility function counts as
// visible, otherwise that function is asked anew on each call.
bool defaultTargetAvailable(const QString& name) {
    const CommandTarget* target = CommandTargetOf(name);
    return target && (!target->visible || target->visible());
}

} // namespace

const std::vector<CommandDef>& CommandTable() {
    // Built on the first call and kept until the program ends; C++ makes this first build
    // thread-safe.
    static const std::vector<CommandDef> table = buildTable();
    return table;
}

const CommandDef* FindCommand(const QString& name) {
    for (const CommandDef& def : CommandTable())
        if (def.name == name) return &def;
    return nullptr;
}

// Compares the pressed key with the mnemonic Qt reads from the caption, so moving the & in a
// Process-page caption also changes the key. Alt+H gives actPurchaseOrder, while Alt+E gives
// nullptr, because R&egistration stands on the Reports page. Whether the command is available or
// enabled is not tested here and is left to the caller.
const CommandDef* FindCommandOfAltKey(int key) {
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(key)));
    for (const CommandDef& def : CommandTable())
        if (def.place == CommandPlace::ProcessPage && QKeySequence::mnemonic(def.caption) == pressed) return &def;
    return nullptr;
}

// Both needs have to be met, and an entry with neither, such as LogonItem, is available at once.
// An empty function selects the default look-up, so a caller can replace one of them and keep the
// other.
bool CommandAvailable(const CommandDef& def, const KindRegistered& kindRegistered,
                      const TargetAvailable& targetAvailable) {
    if (def.window && !(kindRegistered ? kindRegistered(*def.window) : defaultKindRegistered(*def.window)))
        return false;
    if (!def.target.isEmpty() &&
        !(targetAvailable ? targetAvailable(def.target) : defaultTargetAvailable(def.target)))
        return false;
    return true;
}

// Names the first lack only: if both needs of actAccounting are unregistered, the answer is the
// window. Unlike CommandAvailable it does not ask the target's visibility function, so an empty
// answer does not prove that the command shows.
QString MissingRegistration(const CommandDef& def) {
    if (def.window && !ChildWindowClassOf(*def.window))
        return QStringLiteral("window %1").arg(int(*def.window));
    if (!def.target.isEmpty() && !CommandTargetOf(def.target))
        return QStringLiteral("target ") + def.target;
    return QString();
}

QList<LaidOutCommand> LayOutPlace(CommandPlace place,
                                  const std::function<bool(const CommandDef&)>& available) {
    QList<LaidOutCommand> out;
    bool pendingSeparator = false;
    for (const CommandDef& def : CommandTable()) {
        if (def.place != place) continue;
        // A hidden entry passes its separator on. In the File menu, with CloseActiveWindowItem
        // hidden, the line moves to CloseAllItem; with both hidden, ExitItem gets one line, not
        // two.
        pendingSeparator = pendingSeparator || def.separatorBefore;
        bool shows = available(def);
        // Asks the same function again for the sub-menu. The call goes one level deep, since no
        // ViewLogItem stands in ViewLogsMenu.
        if (shows && def.name == QLatin1String("ViewLogItem"))
            shows = !LayOutPlace(CommandPlace::ViewLogsMenu, available).isEmpty();
        if (!shows) continue;
        // While out is empty a waiting separator is dropped, so the place never begins with one.
        out.append({&def, pendingSeparator && !out.isEmpty()});
        pendingSeparator = false;
    }
    return out;
}

// The rules go by component name, so an entry renamed in the table but not here falls through to
// the final true.
bool CommandEnabled(const CommandDef& def, const CommandState& state) {
    const QString& n = def.name;
    if (n == QLatin1String("TransactionListItem")) return state.stationType != 1;
    if (n == QLatin1String("BackupItem") || n == QLatin1String("RestoreItem") ||
        n == QLatin1String("RebuildAllItem"))
        return state.openChildForms == 0;
    if (def.place == CommandPlace::WindowMenu || n == QLatin1String("CloseActiveWindowItem") ||
        n == QLatin1String("CloseAllItem"))
        return state.childWindowsExist;
    return true;
}

// Judges the place alone and knows nothing of CommandEnabled's rules for single entries:
// TransactionListItem can be disabled while ToolsMenu is enabled.
bool PlaceEnabled(CommandPlace place, const CommandState& state) {
    switch (place) {
    case CommandPlace::ToolsMenu:
    case CommandPlace::ViewLogsMenu:
    case CommandPlace::CommunicationPage:
    case CommandPlace::MaintenancePage:
    case CommandPlace::PageSwitch:
        return state.loggedOn;
    case CommandPlace::ProcessPage:
    case CommandPlace::ReportsPage:
        return state.loggedOn && state.companyExists;
    // The File menu stays usable without a log-on, as its LogonItem is the way to one.
    default:
        return true;
    }
}
