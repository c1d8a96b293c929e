// The command table against the menus and pane of the main window, its
// visibility and enabling rules, and the commands' window-free rules (chat
// address, password-update texts, log files and their printed pages,
// screen-print placement, support password, hover-help placement and
// caption).
#include "core/CommandTargets.h"
#include "printing/engine/TextMetrics.h"
#include "shell/admin/options/SupportPassword.h"
#include "shell/mainwindow/CommandTable.h"
#include "shell/mainwindow/HoverHelpRules.h"
#include "shell/mainwindow/LogonRules.h"
#include "shell/mainwindow/MainCommandRules.h"
#include "shell/mainwindow/PlainPrintJobs.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

using P = CommandPlace;

// Every entry of the menus and the pane, in order: place, component,
// caption, hint, help context, shortcut, separator before it.
struct Row {
    // Rows are filled by position, so a field added or moved here shifts the values after it in
    // each row.
    P place;
    const char* name;
    // The letter after "&" is the Alt letter; the Alt key and hover caption tests below rely on
    // it.
    const char* caption;
    // A "|" parts the short hint from the long help, the form that HoverTextsOf takes apart in the
    // last test.
    const char* hint;
    int help;
    const char* shortcut;
    // This is the separator the table asks for. What a menu shows can differ, because LayOutPlace
    // drops it from a leading entry and hands it on from a hidden one.
    bool separator;
};
// The order counts: rows are compared with the command table index by index, so a command inserted
// there needs its row at the same position here.
const Row Expected[] = {
    {P::FileMenu, "LogonItem", "&Logon as New User", "Change login ID (or logoff)", 104, "", false},
    {P::FileMenu, "CloseActiveWindowItem", "&Close Active Window", "", 104, "", true},
    {P::FileMenu, "CloseAllItem", "Close &All", "", 104, "", false},
    {P::FileMenu, "ExitItem", "E&xit", "", 104, "", true},
    {P::ToolsMenu, "TransactionListItem", "&Transaction List...",
     "List of processed transactions from the QEL host", 63, "", false},
    {P::ToolsMenu, "RecoverItem", "&Recover...", "Recover processed transactions from the QEL host", 702, "",
     false},
    {P::ToolsMenu, "mniExport", "E&xport", "Export data", 107, "", false},
    {P::ToolsMenu, "BackupItem", "&Backup...", "Backup databases", 701, "", true},
    {P::ToolsMenu, "RestoreItem", "R&estore...", "Restore databases", 703, "", false},
    {P::ToolsMenu, "RebuildAllItem", "Rebuild &All", "Rebuild all company's database tables", 107, "", false},
    {P::ToolsMenu, "ViewLogItem", "&View Logs", "Select log file for viewing", 107, "", true},
    {P::ToolsMenu, "OptionsItem", "&Options...", "", 107, "", true},
    {P::ToolsMenu, "actReportConfig", "Report &Configuration...", "Select the state forms printed for each deal type",
     107, "", false},
    {P::ToolsMenu, "actPrinterSlots", "&Printer Settings...",
     "Select the printers and paper bins of the print-outs", 107, "", false},
    {P::ViewLogsMenu, "BackupLogItem", "&Backup", "View database backup log", 0, "", false},
    {P::ViewLogsMenu, "RestoreLogItem", "&Restore", "View database restore log", 0, "", false},
    {P::ViewLogsMenu, "DailyLogItem", "&Daily", "View daily activity, including overnight processing", 0, "",
     false},
    {P::ViewLogsMenu, "ErrorLogItem", "&Errors", "View system error log", 0, "", false},
    {P::ViewLogsMenu, "CommunicationLogItem", "&Communications", "View communications log", 0, "", false},
    {P::WindowMenu, "CascadeItem", "&Cascade", "", 111, "", false},
    {P::WindowMenu, "TileItem", "&Tile", "", 111, "", false},
    {P::WindowMenu, "ArrangeItem", "&Arrange", "", 111, "", false},
    {P::WindowMenu, "MinimizeAllItem", "&Minimize All", "", 111, "", false},
    {P::MenuBar, "MessagesMenu", "M&essages", "", 0, "", false},
    {P::MenuBar, "Jyv", "JYV", "", 0, "", false},
    {P::MenuBar, "ServiceConnect1", "Service Connect", "", 0, "", false},
    {P::HelpMenu, "MenuItemLiveChat", "L&ive Chat", "", 112, "", false},
    {P::HelpMenu, "SupportItem", "&QEL Support on the Web", "", 112, "", false},
    {P::HelpMenu, "ContactItem", "Contact &Us", "", 112, "", false},
    {P::HelpMenu, "QELRemoteSupport1", "QEL Remote Support", "", 112, "", false},
    {P::HelpMenu, "MenuItemReleaseNotes", "Release Notes", "", 112, "", true},
    {P::HelpMenu, "AboutItem", "&About", "", 112, "", true},
    {P::ProcessPage, "actShowRegList", "&Registration",
     "Registration List|Select to display the list of transactions for processing", 0, "Ctrl+Alt+R", false},
    {P::ProcessPage, "actShowInqList", "&Inquiry",
     "Inquiry List|Select to show a list of inquiries or enter new inquiry transactions", 0, "Ctrl+Alt+I",
     false},
    {P::ProcessPage, "actInventory", "In&ventory",
     "Central Inventory|Select to launch the central inventory management system", 0, "Ctrl+Alt+V", false},
    {P::ProcessPage, "actPurchaseOrder", "Purc&hase Order", "Click to show purchase order selections", 0,
     "Ctrl+Alt+H", false},
    {P::ProcessPage, "actAccounting", "&Accounting",
     "Accounting List|Select to display accounting interface windows", 0, "Ctrl+Alt+A", false},
    {P::ReportsPage, "actRegReports", "R&egistration",
     "Reprint|Select to view the various reprint options for title and registration reports", 0, "Ctrl+Alt+E",
     false},
    {P::ReportsPage, "actInqReports", "In&quiry",
     "Archive|Select to view previously run inquiry transactions that have been run from this station", 0,
     "Ctrl+Alt+Q", false},
    {P::ReportsPage, "actInventoryReports", "Inventor&y",
     "Reports|Select to view the outstanding transactions that need to be completed for this station", 0,
     "Ctrl+Alt+Y", false},
    {P::ReportsPage, "actBundleReports", "&Bundle",
     "Daily Bundle Reports|Select to view list of dates of various bundle reports available on your system",
     0, "Ctrl+Alt+B", false},
    {P::CommunicationPage, "actCommSetup", "&Setup",
     "Communications|Select to view or change communications options", 0, "Ctrl+Alt+S", false},
    {P::CommunicationPage, "actPasswordUpdate", "Pass&word Update", "Password|Select to change your password",
     0, "Ctrl+Alt+W", false},
    {P::CommunicationPage, "actPassPref", "2-Step &Verification", "", 0, "", false},
    {P::MaintenancePage, "actCompanyMaint", "Compa&ny",
     "List|Select to view company properties or add a new company for processing", 0, "Ctrl+Alt+N", false},
    {P::MaintenancePage, "actOwnerMaint", "&Owner",
     "Listing|Select to view or add owners to the owner selection list", 0, "Ctrl+Alt+O", false},
    {P::MaintenancePage, "actLienMaint", "&Lien",
     "Lien Holder Listing|Select to see a list of lien holders available", 0, "Ctrl+Alt+L", false},
    {P::MaintenancePage, "actInsMaint", "Ins&urance",
     "List of dealers|Select to view or add dealers to the consolidated dealer list", 0, "Ctrl+Alt+U", false},
    {P::MaintenancePage, "actDefineDefaults", "&Define Defaults",
     "Default Templates|Select to view or edit customized default entries for transactions", 0, "Ctrl+Alt+D",
     false},
    {P::PageSwitch, "actProcess", "&Process", "", 0, "Ctrl+Alt+P", false},
    {P::PageSwitch, "actReports", "Repor&ts", "", 0, "Ctrl+Alt+T", false},
    {P::PageSwitch, "actCommunication", "&Communication", "", 0, "Ctrl+Alt+C", false},
    {P::PageSwitch, "actMaintenance", "&Maintenance", "", 0, "Ctrl+Alt+M", false},
};

// Writes a laid-out place as one list of names, with "-" before an entry that has a separator
// above it. One comparison then covers which entries are left, their order and the separators as
// laid out rather than as the table asks for them.
QStringList namesOf(const QList<LaidOutCommand>& entries) {
    QStringList names;
    for (const LaidOutCommand& e : entries)
        names << (e.separatorBefore ? "-" : "") + e.def->name;
    return names;
}

} // namespace

// Walks the table and the expected rows side by side. A single missing entry in the middle would
// make the entries after it fail too, so the first name reported is the one to look at.
TEST(CommandTable, EveryEntryAsTheTablesGiveIt) {
    const auto& table = CommandTable();
    // Must stop the test on a mismatch, since the loop below indexes both lists by the table's
    // size.
    ASSERT_EQ(table.size(), std::size(Expected));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const CommandDef& d = table[i];
        const Row& r = Expected[i];
        // Adds the row's name to a failure, which would otherwise show just the differing values.
        SCOPED_TRACE(r.name);
        EXPECT_EQ(d.place, r.place);
        EXPECT_EQ(d.name, r.name);
        EXPECT_EQ(d.caption, r.caption);
        EXPECT_EQ(d.hint, r.hint);
        EXPECT_EQ(d.helpContext, r.help);
        EXPECT_EQ(d.shortcut, r.shortcut);
        EXPECT_EQ(d.separatorBefore, r.separator);
    }
}

// Which entries show for which registrations: nothing of another issue's
// windows is offered before it registers, and no separator or menu is left
// standing alone.
TEST(CommandTable, UnregisteredTargetsHideTheirEntriesAndEmptyPlaces) {
    // CommandAvailable takes two questions, whether a child window kind is registered and whether
    // a named target is. Answering no to both leaves the entries that depend on no registration.
    const auto none = [](const CommandDef& d) {
        return CommandAvailable(
            d, [](ChildKind) { return false; }, [](const QString&) { return false; });
    };
    // Two separator rules at once. ViewLogItem asks for a separator but is now first, so it gets
    // none. OptionsItem is hidden, and its separator passes to actPrinterSlots, which has none of
    // its own in the table.
    EXPECT_EQ(namesOf(LayOutPlace(P::ToolsMenu, none)), QStringList({"ViewLogItem", "-actPrinterSlots"}));
    // BackupLogItem goes while the other four logs stay, so that entry hangs on a registration
    // although it sits in a menu of plain log files.
    EXPECT_EQ(namesOf(LayOutPlace(P::ViewLogsMenu, none)),
              QStringList({"RestoreLogItem", "DailyLogItem", "ErrorLogItem", "CommunicationLogItem"}));
    // An empty layout is how a place with nothing to offer is told from one to be shown.
    EXPECT_TRUE(LayOutPlace(P::ProcessPage, none).isEmpty());
    EXPECT_TRUE(LayOutPlace(P::ReportsPage, none).isEmpty());
    EXPECT_TRUE(LayOutPlace(P::MaintenancePage, none).isEmpty());
    // The three commands of this page need no registration, so the page is complete even here.
    EXPECT_EQ(LayOutPlace(P::CommunicationPage, none).size(), 3);
    // The File menu comes out exactly as the table gives it, both separators included.
    EXPECT_EQ(namesOf(LayOutPlace(P::FileMenu, none)),
              QStringList({"LogonItem", "-CloseActiveWindowItem", "CloseAllItem", "-ExitItem"}));

    // The opposite end: with both questions answered yes, nothing is hidden and the table's own
    // separators come back in their places.
    const auto all = [](const CommandDef& d) {
        return CommandAvailable(
            d, [](ChildKind) { return true; }, [](const QString&) { return true; });
    };
    EXPECT_EQ(namesOf(LayOutPlace(P::ToolsMenu, all)),
              QStringList({"TransactionListItem", "RecoverItem", "mniExport", "-BackupItem", "RestoreItem",
                           "RebuildAllItem", "-ViewLogItem", "-OptionsItem", "actReportConfig",
                           "actPrinterSlots"}));
    // Five is the full page, so actAccounting is among them once its window and its switch are
    // both there.
    EXPECT_EQ(LayOutPlace(P::ProcessPage, all).size(), 5);

    // Only the export: its separator before Backup goes with the hidden group.
    const auto exportOnly = [](const CommandDef& d) {
        // Says yes to a single target name and no to the child windows, so entries that open a
        // window stay hidden.
        return CommandAvailable(
            d, [](ChildKind) { return false; }, [](const QString& t) { return t == command_target::Export; });
    };
    // The hidden BackupItem and the visible ViewLogItem both ask for a separator between the
    // export and the logs, yet one line results, not two.
    EXPECT_EQ(namesOf(LayOutPlace(P::ToolsMenu, exportOnly)),
              QStringList({"mniExport", "-ViewLogItem", "-actPrinterSlots"}));
    // The accounting button needs both its window and the interface switched on.
    const CommandDef& accounting = *FindCommand("actAccounting");
    // The window kind is registered here and the target is not, which must be enough to hide the
    // button.
    EXPECT_FALSE(CommandAvailable(
        accounting, [](ChildKind) { return true; }, [](const QString&) { return false; }));
}

// Uses the one-argument CommandAvailable, which asks the real registries instead of functions
// passed in. Those outlive the test, so what is registered here has to be taken out again or later
// tests in the same process would see it.
TEST(CommandTable, RegisteredTargetsOfTheRegistries) {
    const CommandDef& backup = *FindCommand("BackupItem");
    // Holds as long as no other test in the process has left a Backup target behind.
    EXPECT_FALSE(CommandAvailable(backup));
    // The handler does nothing; that there is one is enough to make the entry available.
    RegisterCommandTarget(command_target::Backup, {[](QWidget*) {}});
    EXPECT_TRUE(CommandAvailable(backup));
    // Registering an empty target is the way to remove one: the entry is unavailable again
    // afterwards.
    RegisterCommandTarget(command_target::Backup, {});
    EXPECT_FALSE(CommandAvailable(backup));

    const CommandDef& accounting = *FindCommand("actAccounting");
    // Captured by reference below, so changing it changes the answer without a new registration.
    bool on = false;
    // The factory returns no window, and the command still becomes available: what counts is that
    // a factory is registered.
    RegisterChildWindow(ChildKind::AccountingList, {[](QWidget*) { return nullptr; }});
    CommandTarget enabled;
    enabled.visible = [&] { return on; };
    RegisterCommandTarget(command_target::AccountingEnabled, enabled);
    // Window and target are both registered by now, but the target's visible function says no, and
    // that hides the command.
    EXPECT_FALSE(CommandAvailable(accounting));
    on = true;
    // The visible function is asked anew on each query; an answer remembered from the check above
    // would fail here.
    EXPECT_TRUE(CommandAvailable(accounting));
    // The registered function refers to the local variable, so it must be gone before the test
    // returns. Left in place, a later query would read a variable that no longer exists.
    RegisterCommandTarget(command_target::AccountingEnabled, {});
    RegisterChildWindow(ChildKind::AccountingList, {});
}

// List windows pass Alt letters on to the Process page's commands. A letter found just on another
// page gives nothing, as with N of "Compa&ny" on the Maintenance page. V appears twice in the
// table, in "In&ventory" and "2-Step &Verification", and must give the Process page's command.
TEST(CommandTable, AltLettersTheListWindowsHandOn) {
    const struct {
        Qt::Key key;
        const char* command; // nullptr: none
    } cases[] = {{Qt::Key_I, "actShowInqList"}, {Qt::Key_R, "actShowRegList"}, {Qt::Key_V, "actInventory"},
                 {Qt::Key_Q, nullptr}, // "In&quiry" of the Reports page
                 {Qt::Key_E, nullptr}, {Qt::Key_N, nullptr}};
    for (const auto& c : cases) {
        const CommandDef* def = FindCommandOfAltKey(c.key);
        if (c.command) {
            // Stops here on a miss, because the next line reads through the pointer.
            ASSERT_NE(def, nullptr) << c.command;
            EXPECT_EQ(def->name, c.command);
        } else {
            EXPECT_EQ(def, nullptr) << int(c.key);
        }
    }
}

// Enabling is separate from visibility: these rules grey out an entry that is shown. Commands are
// judged by CommandEnabled, whole menus and pages by PlaceEnabled, both from a CommandState alone,
// so no window is needed.
TEST(CommandTable, EnablingRules) {
    struct Case {
        const char* name;
        CommandState state;
        bool enabled;
    };
    CommandState fni;
    // Station type 1 switches the transaction list off; the default state leaves it on.
    fni.stationType = 1;
    CommandState childOpen;
    // A set of bits, here with bit 1 set, giving the value 2. It is set along with
    // childWindowsExist so that the state is consistent for rules that read either field.
    childOpen.openChildForms = 1u << 1;
    childOpen.childWindowsExist = true;
    // Two groups pull in opposite directions. Backup, restore and rebuild are refused while a
    // child window is open, and the window commands are refused while none is. Recover stays
    // enabled with a child open, unlike its neighbours in the Tools menu.
    const Case cases[] = {
        {"TransactionListItem", {}, true},
        {"TransactionListItem", fni, false},
        {"BackupItem", {}, true},
        {"BackupItem", childOpen, false},
        {"RestoreItem", childOpen, false},
        {"RebuildAllItem", childOpen, false},
        {"RecoverItem", childOpen, true},
        {"CascadeItem", {}, false},
        {"CascadeItem", childOpen, true},
        {"CloseAllItem", {}, false},
        {"CloseActiveWindowItem", childOpen, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandEnabled(*FindCommand(c.name), c.state), c.enabled) << c.name;

    // The default state stands for the time before logon: not logged on and no company.
    CommandState before;
    EXPECT_FALSE(PlaceEnabled(P::ToolsMenu, before));
    EXPECT_FALSE(PlaceEnabled(P::CommunicationPage, before));
    CommandState loggedOn;
    loggedOn.loggedOn = true;
    EXPECT_TRUE(PlaceEnabled(P::ToolsMenu, loggedOn));
    // Logging on opens the Tools menu, but the pages that work on transactions wait for a company
    // as well.
    EXPECT_FALSE(PlaceEnabled(P::ProcessPage, loggedOn)); // no company
    loggedOn.companyExists = true;
    EXPECT_TRUE(PlaceEnabled(P::ReportsPage, loggedOn));
    // Help stays reachable before logon.
    EXPECT_TRUE(PlaceEnabled(P::HelpMenu, before));
}

// ChatQueryName keeps runs of letters, gives each a capital first letter and small ones after it,
// and joins them with "+". Other characters, digits included, just end a run: "mary-ann o'neil 2"
// gives Mary, Ann, O, Neil, and the 2 adds nothing. Leading and trailing marks leave no stray "+",
// and a name without letters becomes empty.
TEST(ChatAddress, CustomerNamesAndEncodedCmf) {
    const struct {
        const char* display;
        const char* name;
    } names[] = {
        {"JOHN Q. SMITH", "John+Q+Smith"},
        {"mary-ann o'neil 2", "Mary+Ann+O+Neil"},
        {"12345", ""},
        {"  --Pat", "Pat"},
        {"Pat--  ", "Pat"},
        {"", ""},
    };
    for (const auto& n : names)
        EXPECT_EQ(LogonRules::ChatQueryName(n.display), n.name) << n.display;

    // The name is passed already joined with "+" and must go in unchanged, while the customer
    // number is raw and has to be encoded by ChatAddress.
    const QString address = ChatAddress("https://chat.example/", "John+Q+Smith", "AB&C#1");
    EXPECT_TRUE(
        address.startsWith("https://chat.example/ChatNoSC/servlet/AppMain?__lFILE=LaunchNoSC.jsp"
                           "&OriginalQueue=NA+DIV-QEL+SPT-MD+1+EN+CH&custName=John+Q+Smith"
                           "&ChatNotAvailableURI=InternalChatNotAvailable.html&CRM=Vision&customerCMF="));
    // "&" becomes %26 and "#" becomes %23. Left raw, the "&" would start a new parameter and the
    // "#" would end the query, so the number would arrive as "AB".
    EXPECT_TRUE(address.endsWith("customerCMF=AB%26C%231"));
    // Reads the address back the way a receiver would, so the check covers the meaning and not
    // just the spelling.
    const QUrlQuery query(QUrl(address).query());
    EXPECT_EQ(query.queryItemValue("customerCMF", QUrl::FullyDecoded), "AB&C#1");
    EXPECT_FALSE(query.hasQueryItem("C#1"));
}

// The codes 0, 3 and 4 have texts of their own; the others tried here, 1 and 255, share the text
// for an unrecognized error.
TEST(CommandRules, PasswordUpdateTexts) {
    EXPECT_EQ(PasswordUpdateText(0), "Password update successful.");
    EXPECT_EQ(PasswordUpdateText(3), "Password update aborted by user.");
    EXPECT_EQ(PasswordUpdateText(4), "Password update returned a failure.");
    EXPECT_EQ(PasswordUpdateText(1), "Password update returned an unrecognized error.");
    EXPECT_EQ(PasswordUpdateText(255), "Password update returned an unrecognized error.");
}

// The tag picks the log and the last argument the verbose variant. A file found in the folder is
// returned with the spelling it has on disk, which matters on file systems that tell case apart.
TEST(CommandRules, LogFilesResolveWithoutRegardToCase) {
    QTemporaryDir dir;
    testing_support::writeFile(dir.filePath("Error.log"), "x");
    testing_support::writeFile(dir.filePath("Restore.log"), "x");
    EXPECT_EQ(LogFileOfTag(3, dir.path(), false), dir.filePath("Error.log"));
    EXPECT_EQ(LogFileOfTag(1, dir.path(), false), dir.filePath("Restore.log"));
    // No such file was written, so the built-in name comes back as it is. The same goes for the
    // daily log below: a missing file still yields a path, not an empty string.
    EXPECT_EQ(LogFileOfTag(3, dir.path(), true), dir.filePath("Verbose_error.log"));
    EXPECT_EQ(LogFileOfTag(2, dir.path(), false), dir.filePath("OvrNight.Log"));
    EXPECT_EQ(LogTitleOfTag(1), "Restore Log");
    EXPECT_EQ(LogTitleOfTag(2), "Daily Log");
    EXPECT_EQ(LogTitleOfTag(3), "Error Log");
}

// The Window menu's entries of the open windows: the first nine reached by
// their digit, an "&" of a caption shown as itself.
TEST(CommandRules, WindowListEntries) {
    EXPECT_EQ(WindowListItemText(1, "Inventory List"), "&1 Inventory List");
    EXPECT_EQ(WindowListItemText(2, "Title & Registration List"), "&2 Title && Registration List");
    EXPECT_EQ(WindowListItemText(9, "Purchase Order"), "&9 Purchase Order");
    // Positions count from 1. From 10 on there is no "&", since an Alt key is a single character
    // and "&10" would claim the 1 of the first window.
    EXPECT_EQ(WindowListItemText(10, "Maintenance View"), "10 Maintenance View");
}

// The window's picture is scaled to the page with its proportions kept, from the top left corner.
// A page taller than wide is filled across: 600 * 2550 / 800 = 1912.5, so 1913 high. Other pages
// are filled downwards: 1024 * 2550 / 768 = 3400, which is wider than the 3300 of the page and is
// not reduced. A window of no width gives an empty rectangle instead of a division by zero.
TEST(CommandRules, ScreenPrintScaling) {
    const struct {
        QSize window, page;
        QRect expected;
    } cases[] = {
        {{800, 600}, {2550, 3300}, {0, 0, 2550, 1913}},  // portrait: full width, 1912.5 rounds up
        {{1024, 768}, {3300, 2550}, {0, 0, 3400, 2550}}, // landscape: full height
        {{1000, 999}, {600, 600}, {0, 0, 601, 600}},     // square page counts as landscape
        {{801, 601}, {2550, 3300}, {0, 0, 2550, 1913}},  // 1913.26 rounds down
        {{0, 600}, {2550, 3300}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenPrintRect(c.window, c.page), c.expected)
            << c.window.width() << "x" << c.window.height();
}

// A log printed from View Logs: every line in order, a line wider than the
// page going on in the next (nothing cut off), tabs as blanks to every
// eighth column, an empty line kept as space, a new letter page once one is
// full.
TEST(MainCommandRules, LogPagesHoldEveryLineWholeAndInOrder) {
    // 150 characters without a blank, so the line has to be broken inside. The change from A to B
    // makes pieces in the wrong order show when they are joined.
    const QString wide = QString(100, 'A') + QString(50, 'B');
    const rpt::PreparedReport one =
        TextLinePages({"Log File - 12/14/2026", "\t\t\tSTEP done", "", wide, "last"}, "Daily Log");
    EXPECT_EQ(one.title, "Daily Log");
    ASSERT_EQ(one.pageCount(), 1);
    // US Letter in points, 72 to the inch: 8.5 by 11 inches.
    EXPECT_EQ(one.pages[0].size, QSizeF(612, 792));
    const QStringList texts = one.pages[0].textsOf("Line");
    // The five lines take six rows, the wide one needing two, but the empty line makes no item of
    // its own. That leaves five.
    ASSERT_EQ(texts.size(), 5) << texts.join('|').toStdString();
    // Three tabs from column 0 reach column 24, hence 24 blanks.
    EXPECT_EQ(texts.mid(0, 2), QStringList({"Log File - 12/14/2026", QString(24, ' ') + "STEP done"}));
    // The wide line in two pieces, the first as wide as the page takes
    // (about 90 characters of 10 point Courier), the second the rest.
    EXPECT_EQ(texts[2] + texts[3], wide);
    // Margins of 36 points leave 612 - 72 = 540, and Courier at 10 points is 6 wide, so 90
    // characters fit. The lower bound of 85 leaves room for slightly different font metrics.
    EXPECT_GE(texts[2].size(), 85);
    EXPECT_EQ(texts[4], "last");
    const QList<const rpt::PreparedItem*> items = one.pages[0].itemsNamed("Line");
    for (const rpt::PreparedItem* item : items) {
        EXPECT_GE(item->rect.left(), 36);
        // Measured with the item's own font, so a line that would run into the right margin is
        // caught even if its rectangle looks right. The 0.01 absorbs floating-point rounding.
        EXPECT_LE(item->rect.left() + rpt::TextMetrics::textWidth(item->font, item->text), 612 - 36 + 0.01);
        EXPECT_LE(item->rect.bottom(), 792 - 36 + 0.01);
    }
    // The empty line takes its row: the wide line stands two rows below the tab line.
    EXPECT_NEAR(items[2]->rect.top() - items[1]->rect.top(), 2 * items[1]->rect.height(), 0.01);

    // Between the margins there are 720 points of height, so 200 lines would fit on one page only
    // at 3.6 points a row. At least one page break is certain.
    QStringList many;
    for (int n = 1; n <= 200; ++n)
        many << QString("line %1").arg(n);
    const rpt::PreparedReport pages = TextLinePages(many, "Error Log");
    ASSERT_GE(pages.pageCount(), 2);
    QStringList printed;
    for (const rpt::PreparedPage& page : pages.pages) {
        // Guards against a blank page, such as one started after the last line has been placed.
        EXPECT_FALSE(page.textsOf("Line").isEmpty());
        printed << page.textsOf("Line");
    }
    // Gathered over the pages in order, the lines must equal the input, so none is lost or printed
    // twice at a page break.
    EXPECT_EQ(printed, many);
}

// A log line wider than the page goes on in the next line at a word
// boundary, as the nightly log's long lines read ("Posting ... not posted");
// only a word wider than a whole line is broken inside.
TEST(MainCommandRules, LongLogLinesBreakBetweenWords) {
    const struct {
        const char* line;
        int columns;
        QStringList pieces;
    } cases[] = {
        {"", 10, {""}},
        {"fits", 10, {"fits"}},
        {"exactly 10", 10, {"exactly 10"}},
        {"Message from: the host", 10, {"Message", "from: the", "host"}},
        {"deal W0000001 not posted", 12, {"deal", "W0000001 not", "posted"}},
        {"ab   cd efgh", 4, {"ab", "cd", "efgh"}},                        // the blanks at a break dropped
        {"to ABCDEFGHIJKLMNOP done", 8, {"to", "ABCDEFGH", "IJKLMNOP", "done"}}, // a word wider than a line
        {"    ABCDEFGHIJ", 8, {"    ABCD", "EFGHIJ"}},                    // indentation alone is no piece
        {"\tSTEP done", 12, {"        STEP", "done"}},                    // a tab to the eighth column
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextLinePieces(c.line, c.columns), c.pieces) << c.line;

    // On the page: about 90 characters of 10 point Courier a line; the
    // printed lines joined by one blank give the line back, so no word was
    // broken.
    const QString words = "Posting: " + QStringList(30, "deal W0000001 not posted;").join(' ');
    // Reads the first page alone, which is enough: the text has 788 characters, about nine lines
    // of 90.
    const QStringList printed = TextLinePages({words}, "Daily Log").pages[0].textsOf("Line");
    ASSERT_GE(printed.size(), 8);
    // Words are parted by single blanks here and a break drops the blank it falls on, so joining
    // with one blank must restore the text exactly.
    EXPECT_EQ(printed.join(' '), words);
}

// Codes at fixed dates under a site's keys (docs/support-password.md gives
// the formula); without a key there is no code.
TEST(SupportPasswordRules, CodesOfBothKindsOfUser) {
    const QDate day(2026, 3, 7);
    // The arguments after the date are the support user's name, the key for that user and the key
    // for everybody else.
    const auto code = [](const QString& user, const QDate& d) {
        return SupportPassword::CodeFor(user, d, "ZEPH", "site-support", "site-user");
    };
    const auto check = [](const QString& user, const QString& typed, const QDate& d) {
        return SupportPassword::Check(user, typed, d, "ZEPH", "site-support", "site-user");
    };
    // Typed in small letters on purpose: the next check but one wants the same code for "ZEPH".
    const int support = code("zeph", day);
    const int other = code("CLERK", day);
    EXPECT_EQ(support, code("ZEPH", day));
    EXPECT_NE(support, other);
    // Codes run from 0 to 9999, which leaves -1 free to mean that there is none.
    EXPECT_GE(support, 0);
    EXPECT_LT(support, 10000);
    EXPECT_NE(code("ZEPH", day.addDays(1)), support);
    // The same day of another year gives the same code.
    EXPECT_EQ(code("ZEPH", QDate(2027, 3, 7)), support);
    // Neither X nor Y is the support user, so both are worked out with the second key. The user
    // name itself does not enter the code, and the differing first key has no effect.
    EXPECT_EQ(SupportPassword::CodeFor("X", day, "ZEPH", "k1", "k2"),
              SupportPassword::CodeFor("Y", day, "ZEPH", "k0", "k2"));
    EXPECT_EQ(SupportPassword::CodeFor("DESK", day, "DESK", "k", ""), 8734);
    EXPECT_TRUE(check("ZEPH", QString::number(support), day));
    // The typed text is compared as a number, so leading zeros do no harm. CodeFor returns a plain
    // integer, and a small code may be typed with or without them.
    EXPECT_TRUE(check("ZEPH", QString("000") + QString::number(support), day));
    // The remainder keeps the wrong code in range: after 9999 comes 0, not a five-digit number
    // that would be refused for another reason.
    EXPECT_FALSE(check("ZEPH", QString::number((support + 1) % 10000), day));
    // Codes of the two kinds of user can coincide, as there are just 10000 of them. The clerk
    // would then rightly pass with this number, so the check applies only when they differ.
    if (support != other) {
        EXPECT_FALSE(check("CLERK", QString::number(support), day));
    }
    EXPECT_TRUE(check("CLERK", QString::number(other), day));
    EXPECT_FALSE(check("ZEPH", "12a4", day));
    EXPECT_FALSE(check("ZEPH", "", day));
    EXPECT_FALSE(check("ZEPH", "-1", day));
    // No key: no code, and nothing typed passes.
    EXPECT_EQ(SupportPassword::CodeFor("CLERK", day, "ZEPH", "site-support", ""), -1);
    // CodeFor has just answered -1 for this user, so a bare comparison of numbers would let a
    // typed "-1" through. Check has to refuse it separately.
    EXPECT_FALSE(SupportPassword::Check("CLERK", "-1", day, "ZEPH", "site-support", ""));
    EXPECT_FALSE(SupportPassword::Check("ZEPH", "1", day, "ZEPH", "", "site-user"));
}

// The hashed text for 7 March is "0307" and for 31 December "1231"; the year is left out, which is
// why codes repeat from year to year.
TEST(SupportPasswordRules, KnownVectors) {
    // Computed apart from the program (HMAC-SHA256 of "MMDD", first four bytes
    // big-endian, modulo 10000), so a change of the formula shows.
    EXPECT_EQ(SupportPassword::CodeFor("ZEPH", QDate(2026, 3, 7), "ZEPH", "k", "u"), 8734);
    // A result below 1000 stays the number 289, without padding to four digits.
    EXPECT_EQ(SupportPassword::CodeFor("CLERK", QDate(2026, 12, 31), "ZEPH", "k", "u"), 289);
}

// The popup goes below the control, flush with its left edge, if it fits. Too far right, it lines
// up with the control's right edge; too low, it goes above. The right-aligned case wants 10 more
// points of height: at y 470 the popup would end at 645, which passes for the control at x 110 but
// not for the one at x 700, where 655 exceeds 650.
TEST(HoverHelpRules, Placement) {
    const QSize popup(237, 145);
    // The limits are x plus width and y plus height. QRect's right() and bottom() answer one less,
    // 899 and 649, so using them would shift the edge cases below by a pixel.
    const QRect form(100, 50, 800, 600); // client area on the screen: right 900, bottom 650
    const struct {
        QRect control;
        QPoint expected;
    } cases[] = {
        {{110, 60, 80, 30}, {110, 90}},   // room right and below
        {{700, 60, 80, 30}, {543, 90}},   // 700+237+10 = 947 >= 900: right-aligned (700-237+80)
        {{653, 60, 80, 30}, {496, 90}},   // 653+237+10 = 900, not left of 900: right-aligned
        {{652, 60, 80, 30}, {652, 90}},   // 899 < 900: left-aligned
        {{110, 480, 80, 30}, {110, 335}}, // 480+30+145 = 655 >= 650: above
        {{110, 470, 80, 30}, {110, 500}}, // 645 < 650: below
        {{700, 470, 80, 30}, {543, 325}}, // right-aligned: 645+10 >= 650: above
        {{700, 460, 80, 30}, {543, 490}}, // 635+10 < 650: below
    };
    for (const auto& c : cases)
        EXPECT_EQ(HoverPopupPosition(c.control, form, popup), c.expected)
            << c.control.x() << "," << c.control.y();
}

// A shortcut is shown in brackets if there is one; otherwise the Alt letter is, in the case the
// caption has it, so "In&quiry" gives a small q. A doubled "&" is a literal one and names no Alt
// letter.
TEST(HoverHelpRules, Captions) {
    const struct {
        const char* caption;
        const char* shortcut;
        const char* expected;
    } cases[] = {
        {"&Registration", "Ctrl+Alt+R", "Registration (Ctrl+Alt+R)"},
        {"2-Step &Verification", "", "2-Step Verification (Alt-V)"},
        {"In&quiry", "", "Inquiry (Alt-q)"},
        {"Save&", "", "Save&"}, // "&" as the last character: no Alt rule
        {"Fish && Chips", "", "Fish & Chips"},
        {"Plain", "", "Plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HoverCaption(c.caption, c.shortcut), c.expected) << c.caption;
    const HoverTexts split = HoverTextsOf("Registration List|Select to display", 0);
    EXPECT_EQ(split.shortHint, "Registration List");
    EXPECT_EQ(split.longHelp, "Select to display");
    // Without a "|" the same text serves as both the short hint and the long help.
    const HoverTexts whole = HoverTextsOf("Click to show", 0);
    EXPECT_EQ(whole.shortHint, "Click to show");
    EXPECT_EQ(whole.longHelp, "Click to show");
    // With 40002 as the second argument the text is not split, and the short hint keeps its "|".
    const HoverTexts tagged = HoverTextsOf("Short|Long", 40002);
    EXPECT_EQ(tagged.shortHint, "Short|Long");
}
