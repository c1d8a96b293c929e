// The main window's commands against fake targets and the host stand-in:
// which entries show for which registrations, the enabling rules, Close All's
// order, the list commands, View Logs, the Communication page, the title
// service sign-on, live chat and the screen print.
#include "core/CommandTargets.h"
#include "core/MainWindowServices.h"
#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "host/exchange/HostLink.h"
#include "host/standin/HostStandIn.h"
#include "host/workflow/inquiry/TInqListForm.h"
#include "host/exchange/TCacheValues.h"
#include "inventory/windows/TfrmPoMain.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/printers/PrintWithoutPrinter.h"
#include "tests/common/FakePrinterCatalogue.h"
#include "services/web/TJyvParams.h"
#include "services/web/WebServiceFrame.h"
#include "services/web/WebServiceStandIn.h"
#include "services/web/WebServices.h"
#include "shell/mainwindow/CommandTable.h"
#include "shell/mainwindow/THoverHelp.h"
#include "shell/mainwindow/TLogViewerForm.h"
#include "shell/mainwindow/TLoginForm.h"
#include "shell/mainwindow/CompanyLogon.h"
#include "shell/mainwindow/TMainForm.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/admin/options/TfraGeneralOptions.h"
#include "shell/admin/maintenance/TfrmJyvCustReg.h"
#include "tests/common/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBox>
#include <QTreeWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using testing_support::waitFor;

namespace {

class OneTryLogon : public LogonDialog {
public:
    // Takes over the preselected company. The list itself is ignored, so a selection that is not
    // in it would be accepted as well.
    void SetCompanies(const QStringList&, const QString& selected) override { cmf_ = selected; }
    void SetUserId(const QString&) override {}
    void SetSetupLinkVisible(bool) override {}
    void ClearPassword() override {}
    void ShowRefusal(const QString&) override {}
    // True on the first call and false on later ones: used_ is 0, so !0 gives true, and then 1, so
    // !1 gives false. A refused log-on therefore ends as if the clerk had cancelled, where an
    // endless true could keep a retry loop running.
    bool Execute() override { return !used_++; }
    // Falls back to the demo company when nothing was preselected, since an empty company would
    // match no account.
    QString CmfText() const override { return cmf_.isEmpty() ? QStringLiteral("DEMO0001") : cmf_; }
    QString UserId() const override { return QStringLiteral("CLERK"); }
    QString Password() const override { return QStringLiteral("SECRET1"); }

private:
    QString cmf_;
    int used_ = 0;
};

// A child window that records the order windows are closed in.
class RecordingWindow : public QWidget {
public:
    RecordingWindow(int kind, QStringList* closed) : kind_(kind), closed_(closed) {}

protected:
    // Notes the kind before the base class handles the event, so the list has the order in which
    // closing began. Deleting a widget sends no close event, so a window that is merely destroyed
    // leaves no entry.
    void closeEvent(QCloseEvent* event) override {
        *closed_ << QString::number(kind_);
        QWidget::closeEvent(event);
    }

private:
    int kind_;
    // Borrowed from the test or from FakeWindows. It must outlive the close events of the window.
    QStringList* closed_;
};

// Window classes of every kind, recording what the commands ask of them.
struct FakeWindows {
    // Replaces the registration of kinds 0 to 7. The callbacks capture this object, so the
    // destructor has to take them out again. Create it after start(), because the main window
    // registers windows of its own while it starts, and call RefreshCommands() afterwards so the
    // menus follow.
    FakeWindows() {
        for (int k = 0; k < 8; ++k) {
            ChildWindowClass c;
            c.create = [this, k](QWidget*) -> QWidget* { return new RecordingWindow(k, &closed); };
            c.startNew = [this](QWidget*) { ++startedNew; };
            c.setReportMode = [this, k](QWidget*, bool report) {
                // A bool goes into the text as 1 or 0: kind 0 switched to its reports gives "0:1",
                // and back to normal work "0:0".
                modes << QString("%1:%2").arg(k).arg(report);
            };
            c.refreshList = [this](QWidget*) { ++refreshed; };
            // No page is ever reported as current, so a page a command asks for cannot look as if
            // it were already in front.
            c.currentPage = [](QWidget*) { return -1; };
            c.showPage = [this](QWidget*, int p) { pages << p; };
            RegisterChildWindow(ChildKind(k), c);
        }
    }
    // Registers empty classes and does not bring back what stood there before. A test that needs
    // the real windows later must have them registered again.
    ~FakeWindows() {
        for (int k = 0; k < 8; ++k)
            RegisterChildWindow(ChildKind(k), {});
    }
    QStringList closed, modes;
    QList<int> pages;
    int startedNew = 0;
    int refreshed = 0;
};

// Targets of every other command, recording their runs.
struct FakeTargets {
    // Registers three sorts of target: plain ones that note their name, the list and recovery pair
    // that pass picked lines along, and one that has nothing but a visibility rule. Like
    // FakeWindows, it has to come after start() and before RefreshCommands().
    FakeTargets() {
        for (const char* name :
             {command_target::Export, command_target::RebuildAll, command_target::Options,
              command_target::InventoryReports, command_target::BundleReports}) {
            const QString n = QString::fromLatin1(name);
            RegisterCommandTarget(n, {[this, n](QWidget*) { runs << n; }});
        }
        CommandTarget list;
        // Returns what the test put into picked at the time of the call, so one registration
        // serves both the run with lines and the run without.
        list.pickList = [this](QWidget*) {
            runs << "TransactionList";
            return picked;
        };
        RegisterCommandTarget(command_target::TransactionList, list);
        CommandTarget recover;
        recover.runWithList = [this](QWidget*, const QStringList& controls) {
            // The controls are joined into the entry, so one comparison checks the call, the lines
            // and their order: two picked lines give "Recover:A1000001,A1000002".
            runs << "Recover:" + controls.join(',');
        };
        RegisterCommandTarget(command_target::Recover, recover);
        CommandTarget accounting;
        // Only the visibility rule is set. The entry that depends on it can be shown, but this
        // target has no action to run.
        accounting.visible = [] { return true; };
        RegisterCommandTarget(command_target::AccountingEnabled, accounting);
    }
    // The callbacks hold a pointer to this object, so the eight names registered above are emptied
    // before it goes.
    ~FakeTargets() {
        for (const char* name :
             {command_target::Export, command_target::RebuildAll, command_target::Options,
              command_target::InventoryReports, command_target::BundleReports, command_target::TransactionList, command_target::Recover, command_target::AccountingEnabled})
            RegisterCommandTarget(QString::fromLatin1(name), {});
    }
    QStringList runs;
    QStringList picked;
};

// Lists the actions the menu holds, in order, with "-" for a separator. It does not ask
// isVisible(), so an entry that was hidden but left in the menu would still be listed. The
// expected lists thus check what the layout puts into the menu, separators included.
QStringList visibleEntries(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return out;
}

QStringList paneTitles(QToolBox* pane) {
    QStringList out;
    for (int i = 0; i < pane->count(); ++i)
        out << pane->itemText(i);
    return out;
}

// Answers the next modal dialog with `result`, noting its caption.
void answerModal(int result, QString* caption = nullptr) {
    // Call this before the command that opens the dialog. That command blocks in the dialog's own
    // event loop, and the zero timer fires in there. If no modal dialog is up at that moment,
    // nothing is answered and the timer is spent. The caption pointer must stay valid until then.
    QTimer::singleShot(0, [result, caption] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (caption) *caption = dialog->windowTitle();
            dialog->done(result);
        }
    });
}

} // namespace

class MainCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        paths_ = std::make_unique<TQELApplication>(testing_support::programDir() + "/plovan", root_.path());
        // AppPaths is a global that does not own its object. paths_ keeps it alive, and TearDown
        // clears the global before paths_ goes.
        AppPaths = paths_.get();
        host_ = std::make_unique<HostStandIn>(root_.path() + "/host");
        link_ = std::make_unique<ScopedHostLink>(*host_);
        web_ = std::make_unique<ScopedWebServices>(webStand_);
        CompanyLogon::SetDialogFactory(
            [](QWidget*) -> std::unique_ptr<LogonDialog> { return std::make_unique<OneTryLogon>(); });
        // Keeps the address in launched_ and reports success, so no browser starts during the
        // tests.
        SetServiceOpener([this](const QUrl& url) {
            launched_ << url.toString();
            return true;
        });
    }
    void TearDown() override {
        form_.reset();
        CompanyLogon::SetDialogFactory(nullptr);
        TMainForm::SetScreenPrint(nullptr);
        SetServiceOpener(nullptr);
        // The hooks are global. A test that sets orderNeeded would otherwise make later tests ask
        // about purchase orders.
        Inventory() = InventoryHooks();
        web_.reset();
        link_.reset();
        host_.reset();
        // Closes the database connections before the fixture's members go. root_ is declared first
        // and so is destroyed last, after everything that may have files in the folder.
        db::Database::closeAll();
        AppPaths = nullptr;
    }
    // Creates the window but does not log on. Some tests call it more than once in the same data
    // folder; they reset form_ first, and settings written in between are still there for the next
    // window. The region is stored with the user and later decides between the test and production
    // sign-on.
    void start(const QString& region = QStringLiteral("TEST")) {
        TMainForm::Options options;
        options.demoCompany = true;
        // Showing the window must not start a log-on by itself; tests that call show() do the
        // log-on through logOn().
        options.logonOnShow = false;
        form_ = std::make_unique<TMainForm>(options);
        // The welcome of a new version shows the options dialog at the log-on
        // (its own tests cover it); here the log-on goes straight through.
        EXPECT_TRUE(bool(Welcome().showOptions));
        Welcome().showOptions = [](QWidget*) {};
        host_->addUser("DEMO0001", "CLERK", "SECRET1", "Pat Clerk", "YN", QString(), region);
    }
    void logOn() {
        // The answer is queued first, because the message box during the log-on takes it from the
        // script. The log is cleared at the end, so a test can compare texts() with exactly what
        // its own commands said. A failed ASSERT here leaves this helper only, and the test goes
        // on.
        ui_->queueAnswer(plat::BtnOk);
        ASSERT_TRUE(form_->Logon(0));
        ui_->clear();
    }
    QAction* command(const char* name) { return form_->Command(QString::fromLatin1(name)); }

    testing_support::TempDataRoot root_;
    plat::ScopedScriptedUi ui_;
    // A fixed time, so that nothing depending on the date changes with the day the tests run.
    plat::ScopedFixedClock clock_{QDateTime(QDate(2026, 6, 1), QTime(9, 30))};
    std::unique_ptr<TQELApplication> paths_;
    std::unique_ptr<HostStandIn> host_;
    std::unique_ptr<ScopedHostLink> link_;
    WebServiceStandIn webStand_;
    std::unique_ptr<ScopedWebServices> web_;
    std::unique_ptr<TMainForm> form_;
    QStringList launched_; // addresses the title service had opened
};

TEST_F(MainCommandsTest, EntriesFollowTheRegistrationOfTheirTargets) {
    start();
    // The separator after View Logs stays between it and the printer set-up.
    // The options dialog and the backup commands register themselves with
    // the main window.
    EXPECT_EQ(visibleEntries(form_->ToolsMenu),
              QStringList({"mniExport", "-", "BackupItem", "RestoreItem", "RebuildAllItem", "-", "ViewLogItem", "-",
                           "OptionsItem", "actPrinterSlots"}));
    EXPECT_EQ(visibleEntries(form_->ViewLogsMenu),
              QStringList({"BackupLogItem", "RestoreLogItem", "DailyLogItem", "ErrorLogItem", "CommunicationLogItem"}));
    EXPECT_EQ(visibleEntries(form_->FileMenu),
              QStringList({"LogonItem", "-", "CloseActiveWindowItem", "CloseAllItem", "-", "ExitItem"}));
    EXPECT_EQ(visibleEntries(form_->HelpMenu),
              QStringList({"MenuItemLiveChat", "SupportItem", "ContactItem", "QELRemoteSupport1", "-",
                           "MenuItemReleaseNotes", "-", "AboutItem"}));
    // The windows and targets registered while the main window starts
    // (registration list, inquiry list, maintenance view, reports) show at
    // once; the others do not.
    EXPECT_EQ(paneTitles(form_->napMain),
              QStringList({"Process", "Reports", "Communication", "Maintenance"}));
    EXPECT_TRUE(command("actProcess")->isVisible());
    EXPECT_TRUE(command("actCommunication")->isVisible());
    EXPECT_TRUE(command("actShowRegList")->isVisible());
    EXPECT_TRUE(command("actShowInqList")->isVisible());
    // The printer set-up moved to the Tools menu.
    EXPECT_FALSE(form_->FileMenu->actions().contains(command("actPrinterSlots")));

    FakeWindows windows;
    FakeTargets targets;
    // Lays the menus out again from what is registered now. Transaction List and Recover were left
    // out before and now stand at the top of Tools.
    form_->RefreshCommands();
    EXPECT_EQ(
        visibleEntries(form_->ToolsMenu),
        QStringList({"TransactionListItem", "RecoverItem", "mniExport", "-", "BackupItem", "RestoreItem",
                     "RebuildAllItem", "-", "ViewLogItem", "-", "OptionsItem", "actPrinterSlots"}));
    EXPECT_EQ(visibleEntries(form_->ViewLogsMenu).first(), "BackupLogItem");
    EXPECT_EQ(paneTitles(form_->napMain),
              QStringList({"Process", "Reports", "Communication", "Maintenance"}));
    EXPECT_TRUE(command("actAccounting")->isVisible());

    // Needed before the triggers: Tools and the pane are disabled until someone has logged on.
    logOn();
    command("mniExport")->trigger();
    command("actBundleReports")->trigger();
    command("actInventoryReports")->trigger();
    EXPECT_EQ(targets.runs, QStringList({"Export", "BundleReports", "InventoryReports"}));

    // The Transaction List's picked lines go to Recover; an open list refreshes.
    targets.runs.clear();
    // The registration list has to be open, or there would be no window to refresh and the count
    // below would stay 0.
    command("actShowRegList")->trigger();
    targets.picked = {"A1000001", "A1000002"};
    command("TransactionListItem")->trigger();
    EXPECT_EQ(targets.runs, QStringList({"TransactionList", "Recover:A1000001,A1000002"}));
    EXPECT_EQ(windows.refreshed, 1);
    targets.runs.clear();
    targets.picked.clear();
    command("TransactionListItem")->trigger(); // nothing picked: no recovery
    EXPECT_EQ(targets.runs, QStringList({"TransactionList"}));

    // While a deal is open for editing, no recovery.
    ASSERT_TRUE(form_->ShowRegEntryForm(0));
    targets.runs.clear();
    command("RecoverItem")->trigger();
    EXPECT_TRUE(targets.runs.isEmpty());
    EXPECT_EQ(ui_->texts(), QStringList({"First close registration edit screen"}));
}

TEST_F(MainCommandsTest, EnablingRules) {
    start();
    FakeWindows windows;
    FakeTargets targets;
    form_->RefreshCommands();
    // Before the log-on: Tools, the pane and Messages are off.
    EXPECT_FALSE(form_->ToolsMenu->isEnabled());
    EXPECT_FALSE(form_->napMain->isEnabled());
    EXPECT_FALSE(form_->MessagesMenu->isEnabled());
    logOn();
    EXPECT_TRUE(form_->ToolsMenu->isEnabled());
    EXPECT_TRUE(form_->napMain->isEnabled());

    // Called directly in place of opening the menu. The enabled states are worked out at this
    // point, so each change of station or windows below needs another call before it is checked.
    form_->ToolsMenuClick();
    EXPECT_TRUE(command("TransactionListItem")->isEnabled());
    EXPECT_TRUE(command("BackupItem")->isEnabled());
    EXPECT_FALSE(command("CascadeItem")->isEnabled());
    EXPECT_FALSE(command("CloseAllItem")->isEnabled());

    // F&I station.
    Settings->SetStationType(1);
    form_->ToolsMenuClick();
    EXPECT_FALSE(command("TransactionListItem")->isEnabled());
    // Set back before the next block, where the station type would otherwise mix with the effect
    // of the open window.
    Settings->SetStationType(0);

    // A child window open: no backup, restore or rebuild; the window commands on.
    command("actInventory")->trigger();
    form_->ToolsMenuClick();
    EXPECT_FALSE(command("BackupItem")->isEnabled());
    EXPECT_FALSE(command("RestoreItem")->isEnabled());
    EXPECT_FALSE(command("RebuildAllItem")->isEnabled());
    // Recovery is not among the commands that need the child windows closed. What blocks it is an
    // open registration entry.
    EXPECT_TRUE(command("RecoverItem")->isEnabled());
    EXPECT_TRUE(command("CascadeItem")->isEnabled());
    EXPECT_TRUE(command("CloseAllItem")->isEnabled());

    // Without a company the Process and Reports pages are off.
    form_->EnableCompanyPages(false);
    // The numbers are positions in the pane: 0 Process, 1 Reports, 2 Communication. Communication
    // stays on, as it is where the clerk can still work without a company.
    EXPECT_FALSE(form_->napMain->isItemEnabled(0));
    EXPECT_FALSE(form_->napMain->isItemEnabled(1));
    EXPECT_TRUE(form_->napMain->isItemEnabled(2));
    form_->EnableCompanyPages(true);
    EXPECT_TRUE(form_->napMain->isItemEnabled(0));
}

TEST_F(MainCommandsTest, CloseAllClosesTheKindsInOrder) {
    start();
    FakeWindows windows;
    form_->RefreshCommands();
    logOn();
    for (const ChildKind kind :
         {ChildKind::AccountingList, ChildKind::RegistrationList, ChildKind::InquiryEntry,
          ChildKind::MaintenanceView, ChildKind::InventoryList})
        ASSERT_TRUE(form_->OpenChild(kind));
    // While child windows are open the company and the user are locked, since those windows work
    // on the current company's data.
    EXPECT_FALSE(form_->CompanyCombo->isEnabled());
    EXPECT_FALSE(form_->LogonItem->isEnabled());
    command("CloseAllItem")->trigger();
    // The numbers are the ChildKind values written by closeEvent. The registration list is 0 and
    // comes second, so the order is not that of the enum values.
    EXPECT_EQ(windows.closed, QStringList({"4", "0", "1", "5", "7"}));
    EXPECT_EQ(form_->OpenChildForms(), 0);
    // Closed windows may be waiting for a deferred delete, which does not run without an event
    // loop. It is forced here so that OnlyMainOpen() sees them gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form_->OnlyMainOpen());
    // Every window gone: the clerk may switch the company or log on again.
    EXPECT_TRUE(form_->CompanyCombo->isEnabled());
    EXPECT_TRUE(form_->LogonItem->isEnabled());
}

// Uses the real order window, without FakeWindows, because the page it opens on is what counts.
TEST_F(MainCommandsTest, PurchaseOrderOpensTheOrderWindowAndTheOrderPromptStartsANewOrder) {
    start();
    form_->RefreshCommands();
    logOn();
    QAction* order = command("actPurchaseOrder");
    ASSERT_NE(order, nullptr);
    EXPECT_TRUE(order->isVisible());
    EXPECT_EQ(order->shortcut(), QKeySequence("Ctrl+Alt+H"));
    order->trigger();
    auto* window = qobject_cast<TfrmPoMain*>(form_->ChildWindow(ChildKind::PurchaseOrders));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->PoPageControl->currentWidget(), window->PoPageControl->widget(0));
    window->close();
    // The first window must be gone before the second part. Otherwise the wait below could find
    // the old window instead of a newly opened one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form_->ChildWindow(ChildKind::PurchaseOrders) == nullptr; }, 5000));

    // Stock below its minimum and Yes: the window opens on a new order.
    Inventory().orderNeeded = [] { return true; };
    ui_->clear();
    // Queued before the trigger, because the prompt is answered from the script while the command
    // runs.
    ui_->queueAnswer(plat::BtnYes);
    command("actShowRegList")->trigger();
    // The prompt opens the window through the event loop, so the test waits for both the window
    // and its page. The null check comes first, as the window may not exist on the early rounds.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            auto* w = qobject_cast<TfrmPoMain*>(form_->ChildWindow(ChildKind::PurchaseOrders));
            return w && w->PoPageControl->currentWidget() == w->CreatePoSheet;
        },
        5000));
    EXPECT_TRUE(ui_->texts().contains("Check your month decal inventory and order as necessary."));
}

TEST_F(MainCommandsTest, RegistrationAndInquiryFromBothPages) {
    start();
    FakeWindows windows;
    form_->RefreshCommands();
    logOn();
    command("actRegReports")->trigger();
    command("actShowRegList")->trigger();
    command("actInqReports")->trigger();
    // One entry for each command: registration in report mode, the same kind back in normal mode,
    // then inquiry in report mode.
    EXPECT_EQ(windows.modes, QStringList({"0:1", "0:0", "3:1"}));

    // Reports while a deal is edited: refused; Process brings the entry forward.
    ASSERT_TRUE(form_->ShowRegEntryForm(0));
    command("actRegReports")->trigger();
    EXPECT_EQ(ui_->texts(), QStringList({"Registration reports not allowed while editing"}));
    command("actShowRegList")->trigger();
    EXPECT_EQ(form_->EntryFormFlag(), 1);

    // Stock below its minimum: the Process page offers the purchase order first.
    Inventory().orderNeeded = [] { return true; };
    ui_->clear();
    ui_->queueAnswer(plat::BtnYes);
    command("actShowInqList")->trigger();
    // The new order is started from a posted event, so startedNew would still be 0 without this.
    QCoreApplication::processEvents();
    EXPECT_EQ(windows.startedNew, 1);
    // An ASSERT, because the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(ui_->texts().size(), 1);
    EXPECT_TRUE(ui_->texts()[0].startsWith("One or more inventory items"));
    // Without the purchase-order window there is no prompt.
    RegisterChildWindow(ChildKind::PurchaseOrders, {});
    ui_->clear();
    command("actShowInqList")->trigger();
    EXPECT_TRUE(ui_->texts().isEmpty());
    EXPECT_NE(form_->ChildWindow(ChildKind::InquiryList), nullptr);

    command("actLienMaint")->trigger();
    command("actDefineDefaults")->trigger();
    // Both commands lead to the maintenance view and differ in the page they ask for: 2 for the
    // liens, 4 for the defaults.
    EXPECT_EQ(windows.pages, QList<int>({2, 4}));
}

// Alt+I, Alt+R and Alt+V typed in the inquiry list reach the main window's
// "&Inquiry", "&Registration" and "In&ventory" through the event loop; the
// list itself does nothing with them.
TEST_F(MainCommandsTest, InquiryListHandsAltIRVToTheMainWindow) {
    start();
    logOn();
    form_->show();
    // Opened before the other kinds are replaced, as this test needs the real inquiry list with
    // its own key handling.
    command("actShowInqList")->trigger();
    auto* list = qobject_cast<TInqListForm*>(form_->ChildWindow(ChildKind::InquiryList));
    ASSERT_NE(list, nullptr);
    // Recording windows stand in for the registration and inventory lists.
    QStringList closed;
    for (ChildKind kind : {ChildKind::RegistrationList, ChildKind::InventoryList}) {
        ChildWindowClass c;
        c.create = [&closed, kind](QWidget*) -> QWidget* { return new RecordingWindow(int(kind), &closed); };
        RegisterChildWindow(kind, c);
    }
    form_->RefreshCommands();
    // Compared at the end: the three keys must not add or remove rows in the list.
    const int rows = list->InqListGrid->rows()->rowCount();

    QTest::keyClick(list->InqListGrid, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(form_->ChildWindow(ChildKind::RegistrationList), nullptr); // posted, not yet run
    EXPECT_TRUE(waitFor([&] { return form_->ChildWindow(ChildKind::RegistrationList) != nullptr; }));
    // Alt+R has opened its own window and not the inventory as well.
    EXPECT_EQ(form_->ChildWindow(ChildKind::InventoryList), nullptr);

    QTest::keyClick(list->InqListGrid, Qt::Key_V, Qt::AltModifier);
    EXPECT_TRUE(waitFor([&] { return form_->ChildWindow(ChildKind::InventoryList) != nullptr; }));

    // Alt+I brings the one inquiry list forward again.
    QTest::keyClick(list->InqListGrid, Qt::Key_I, Qt::AltModifier);
    auto* mdi = form_->findChild<QMdiArea*>();
    ASSERT_NE(mdi, nullptr);
    // activeSubWindow() can be null while the windows change places, so it is tested before use.
    EXPECT_TRUE(waitFor([&] { return mdi->activeSubWindow() && mdi->activeSubWindow()->widget() == list; }));
    EXPECT_EQ(form_->ChildWindow(ChildKind::InquiryList), list);
    ASSERT_NE(mdi->activeSubWindow(), nullptr);
    EXPECT_EQ(mdi->activeSubWindow()->widget(), list);
    EXPECT_EQ(list->InqListGrid->rows()->rowCount(), rows);
    // Opening or raising one list closes none of the others.
    EXPECT_TRUE(closed.isEmpty());
    // The registered callbacks refer to the local list closed, so they are taken out before it
    // goes out of scope.
    for (ChildKind kind : {ChildKind::RegistrationList, ChildKind::InventoryList})
        RegisterChildWindow(kind, {});
}

TEST_F(MainCommandsTest, ViewLogs) {
    ScopedFakePrinters printers;
    printers->addPrinter("Office");
    printers->setDefaultPrinter("Office");
    start();
    logOn();
    QDir().mkpath(AppPaths->LogsDir);
    const QString restore = QDir(AppPaths->LogsDir).filePath("Restore.log"); // as the writer spells it
    // The first click has to find no file at all, whatever the start has written.
    QFile::remove(restore);

    command("RestoreLogItem")->trigger();
    EXPECT_EQ(ui_->texts(), QStringList({"No log information available"}));

    testing_support::writeFile(restore, "line one\nline two\n");
    QString caption;
    // Set up before the trigger, which does not return until the viewer is closed.
    answerModal(TLogViewerForm::PrintResult, &caption);
    command("RestoreLogItem")->trigger();
    EXPECT_EQ(caption, "Restore Log");
    ASSERT_EQ(printers->jobs().size(), 1);
    EXPECT_EQ(printers->jobs()[0].job.printer, "Office");
    EXPECT_EQ(printers->jobs()[0].job.title, "Restore Log");
    EXPECT_TRUE(printers->jobs()[0].pdf.startsWith("%PDF"));
    // Printing leaves the log in place; the Clear answer further down is what deletes it.
    EXPECT_TRUE(QFile::exists(restore));

    answerModal(TLogViewerForm::ClearResult);
    command("RestoreLogItem")->trigger();
    EXPECT_FALSE(QFile::exists(restore));
    ui_->clear();
    command("RestoreLogItem")->trigger();
    EXPECT_EQ(ui_->texts(), QStringList({"No log information available"}));

    // The Errors item shows the verbose log under enhanced exception handling.
    testing_support::writeFile(QDir(AppPaths->LogsDir).filePath("Verbose_error.log"), "verbose\n");
    ConfigIniFile()->WriteValue("EnhancedExceptionHandling", true, ivBoolean, QString());
    QString shownText;
    // Written out instead of using answerModal, because the lines must be read while the viewer is
    // still open.
    QTimer::singleShot(0, [&] {
        if (auto* viewer = qobject_cast<TLogViewerForm*>(QApplication::activeModalWidget())) {
            shownText = viewer->Lines().join('|');
            viewer->done(TLogViewerForm::ExitResult);
        }
    });
    command("ErrorLogItem")->trigger();
    // The line break at the end of the file makes no second line, or the joined text would be
    // "verbose|".
    EXPECT_EQ(shownText, "verbose");
}

TEST_F(MainCommandsTest, CommunicationPageThroughTheStandIn) {
    start();
    // Without an active company the password cannot be changed.
    const int company = ActiveCompany->CompanyId;
    // Zero stands for no active company. The old number is put back before logOn(), so the log-on
    // runs under normal conditions.
    ActiveCompany->CompanyId = 0;
    form_->actPasswordUpdateExecute();
    EXPECT_EQ(ui_->texts(), QStringList({"Must set active company first."}));
    ActiveCompany->CompanyId = company;
    logOn();

    const struct {
        const char* script;
        const char* text;
    } cases[] = {
        {"cancel", "Password update aborted by user."},
        {"fail", "Password update returned a failure."},
        {"7", "Password update returned an unrecognized error."},
        {"", "Password update successful."},
    };
    // The script decides how the host's dialog ends. The new password is set again for every case,
    // and the log is cleared so that one message per case can be compared. The success case comes
    // last, so the failures run against the old password.
    for (const auto& c : cases) {
        ui_->clear();
        host_->setFault(standin_fault::PasswordDialog, c.script);
        host_->setPendingPasswordChange("NEWPASS9");
        command("actPasswordUpdate")->trigger();
        EXPECT_EQ(ui_->texts(), QStringList({c.text})) << c.script;
    }

    ui_->clear();
    host_->setFault(standin_fault::ConfigurationError, "no modem");
    command("actCommSetup")->trigger();
    ASSERT_EQ(ui_->shown().size(), 1);
    // The message has a fixed text; the host's own detail, "no modem", does not appear in it.
    EXPECT_EQ(ui_->shown()[0].text, "Error in VORCOM32.DLL");
    EXPECT_EQ(ui_->shown()[0].icon, plat::MsgIcon::Error);
    host_->setFault(standin_fault::ConfigurationError, "");
    ui_->clear();
    command("actCommSetup")->trigger();
    ASSERT_EQ(ui_->shown().size(), 1);
    EXPECT_EQ(ui_->shown()[0].caption, "Setup Communication");

    // Messages: shown, and the panel follows what is still waiting.
    host_->addHostMessage("Host down at 6 PM");
    form_->MessagePanel->show();
    ui_->clear();
    form_->MessagesMenuClick();
    EXPECT_EQ(ui_->texts(), QStringList({"Host down at 6 PM"}));
    // The form is never shown in this test, so isVisible() would be false in any case.
    // isVisibleTo() tells whether the panel itself was hidden.
    EXPECT_FALSE(form_->MessagePanel->isVisibleTo(form_.get()));
}

// The region picks the test mode and the client id; saved import settings replace the default
// enterprise, store and system. With "PROD" and import settings, for example, the request carries
// "0", "ENT42", "STORE7" and "ADP". The case with settings stands last, because the loop does not
// undo what it saves.
TEST_F(MainCommandsTest, TitleServiceSignOnByRegionAndIdentity) {
    const struct {
        const char* region;
        bool dealerSystem;
        const char* testMode;
        const char* clientId;
        const char* enterprise;
        const char* store;
        const char* dms;
    } cases[] = {
        {"PROD", false, "0", JyvClientIdProd, "EMD0001", "DEMO0001", "GEN"},
        {"TEST", false, "1", JyvClientIdTest, "EMD0001", "DEMO0001", "GEN"},
        {"PROD", true, "0", JyvClientIdProd, "ENT42", "STORE7", "ADP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region);
        start(c.region);
        if (c.dealerSystem) {
            // Saved between the start and the log-on: Settings is there once the window is built,
            // and the log-on then finds the new values.
            ASSERT_TRUE(
                Settings->SaveDirectImportSettings("DEMO0001", "ADP", "01", "ENT42", "STORE7", false));
        }
        logOn();
        webStand_.AddJyvAccount("Demo Motors", "dm", "pw");
        // The company must be linked to an account before it can sign on, and the link needs the
        // account added just above.
        ASSERT_TRUE(LinkCompanyToJyv(CacheValues(), JyvCompanyOf("DEMO0001"), "Demo Motors", "dm", "pw"));
        ui_->clear();
        // Drops the calls made for the link, so the sign-on is the one request counted below.
        webStand_.ResetControls();
        command("Jyv")->trigger();
        ASSERT_EQ(webStand_.Requests().size(), 1);
        const QStringList v = webStand_.Requests()[0].values;
        EXPECT_EQ(webStand_.Requests()[0].requestByte, 1); // OpenSite
        // Fields are numbered from 1 and the list from 0, hence the "- 1": field 26 is element 25.
        // value() gives an empty string past the end, so a short request fails the comparison
        // instead of stopping the run.
        EXPECT_EQ(v.value(1 - 1), c.testMode);
        EXPECT_EQ(v.value(26 - 1), c.clientId);
        EXPECT_EQ(v.value(24 - 1), c.enterprise);
        EXPECT_EQ(v.value(22 - 1), c.store);
        EXPECT_EQ(v.value(21 - 1), c.dms);
        EXPECT_EQ(v.value(29 - 1), "True");
        // The company's link key, "MD_DEMO0001", followed directly by the user.
        EXPECT_EQ(v.value(27 - 1), "MD_DEMO0001CLERK");
        ASSERT_EQ(launched_.size(), 1);
        EXPECT_TRUE(launched_[0].startsWith("https://jyv.plovan.example/launch?session="));
        launched_.clear();
        // The next round builds a new window over the same folder, so the old one and its database
        // connections have to go first.
        form_.reset();
        db::Database::closeAll();
    }
}

TEST_F(MainCommandsTest, TitleServiceRefusesAFileLaunchAddress) {
    start("PROD");
    logOn();
    webStand_.AddJyvAccount("Demo Motors", "dm", "pw");
    ASSERT_TRUE(LinkCompanyToJyv(CacheValues(), JyvCompanyOf("DEMO0001"), "Demo Motors", "dm", "pw"));
    // The service answers as usual but with an address that is not a web address. The sign-on then
    // shows one error, and the opener is not called.
    webStand_.SetJyvLaunchBase("file:///etc/passwd");
    ui_->clear();
    command("Jyv")->trigger();
    EXPECT_TRUE(launched_.isEmpty());
    ASSERT_EQ(ui_->shown().size(), 1);
    EXPECT_EQ(ui_->shown()[0].icon, plat::MsgIcon::Error);
}

TEST_F(MainCommandsTest, LiveChatAndHelpAddresses) {
    start();
    logOn();
    // Holds two characters that have a meaning of their own in an address. Unencoded, "&" would
    // end the value and "#" would cut off the rest; they must arrive as %26 and %23. The space in
    // the clerk's name becomes "+".
    form_->LogonSteps().ChatCMF = "AB&C#1";
    command("MenuItemLiveChat")->trigger();
    command("MenuItemReleaseNotes")->trigger();
    ASSERT_EQ(ui_->openedAddresses().size(), 2);
    EXPECT_TRUE(
        ui_->openedAddresses()[0].startsWith("https://chat.plovan.example/ChatNoSC/servlet/AppMain?"));
    EXPECT_TRUE(ui_->openedAddresses()[0].contains("&custName=Pat+Clerk&"));
    EXPECT_TRUE(ui_->openedAddresses()[0].endsWith("&customerCMF=AB%26C%231"));
    // A chat host that is no web address is never opened.
    ConfigIniFile()->WriteString("APPLICATION", "ChatHost", "file:///tmp");
    command("MenuItemLiveChat")->trigger();
    // Still the two addresses from before, so the changed host was read at the click and turned
    // down.
    EXPECT_EQ(ui_->openedAddresses().size(), 2);
}

TEST_F(MainCommandsTest, ScreenPrintOfTheMainWindow) {
    // Made before the window, so the start already sees this printer and not those of the machine.
    ScopedFakePrinters printers;
    printers->addPrinter("Office");
    printers->setDefaultPrinter("Office");
    start();
    // The window is not shown here, so it is given a definite size for the picture.
    form_->resize(900, 700);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Print, Qt::NoModifier);
    QCoreApplication::sendEvent(form_->CompanyCombo, &release);
    ASSERT_EQ(printers->jobs().size(), 1); // once, though the key passes up the parents
    EXPECT_EQ(printers->jobs()[0].job.title, "Screen Print");
    EXPECT_TRUE(printers->jobs()[0].pdf.startsWith("%PDF"));

    // Without a printer it goes where the station's print-outs go: into a
    // PDF file of the station's folder, as the station answered.
    printers->setDefaultPrinter(QString());
    QTemporaryDir folder;
    // Answers the question of where to print for slots 1 to 6, so none of them has to ask during
    // the test.
    for (int slot = 1; slot <= 6; ++slot)
        PrintWithoutPrinter::StoreAnswer(slot, PrintWithoutPrinter::Output::PdfFile);
    // The folder is remembered for the whole run, so an earlier one is dropped before this test
    // sets its own.
    PdfFilePrinter::ForgetRunFolder();
    PdfFilePrinter::RememberFolder(folder.path());
    ui_->clear();
    QKeyEvent again(QEvent::KeyRelease, Qt::Key_Print, Qt::NoModifier);
    QCoreApplication::sendEvent(form_.get(), &again);
    // Still the one job from before: the second picture did not reach the printer.
    EXPECT_EQ(printers->jobs().size(), 1);
    const QStringList written = QDir(folder.path()).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written[0].startsWith("Screen Print ")) << written[0].toStdString();
    EXPECT_TRUE(ui_->texts().isEmpty()) << ui_->texts().join('|').toStdString();
    // The temporary folder is deleted when the test ends, and a later test must not be sent to it.
    PdfFilePrinter::ForgetRunFolder();
}

TEST_F(MainCommandsTest, LinkDialogOutcomes) {
    start("PROD");
    logOn();
    webStand_.ResetControls();
    TfrmJyvCustReg dialog(CacheValues(), "DEMO0001");
    EXPECT_EQ(dialog.windowTitle(), "JYV Customer Information");
    dialog.edtCmpName->setText("   ");
    dialog.edtUsername->setText("dm");
    dialog.edtPassword->setText("pw");
    // The handler is called directly and the dialog never runs, so its outcome is read from
    // result().
    dialog.btnOKClick();
    EXPECT_EQ(ui_->texts(),
              QStringList({"JYV Customer Name, Username and Password fields are mandatory to proceed."}));
    // Three blanks count as an empty name, and the check comes before the service is asked.
    EXPECT_EQ(webStand_.TotalCalls(), 0);

    ui_->clear();
    dialog.edtCmpName->setText("Demo Motors");
    dialog.btnOKClick();
    EXPECT_EQ(ui_->texts(), QStringList({"The customer name, user name or password is not valid."}));
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    ui_->clear();
    webStand_.AddJyvAccount("Demo Motors", "dm", "pw");
    dialog.btnOKClick();
    EXPECT_EQ(ui_->texts(), QStringList({"Linkage has been established!"}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(webStand_.JyvLinked("MD_DEMO0001"));
    // The password went to the service only.
    for (const QString& text : ui_->texts())
        EXPECT_FALSE(text.contains("pw"));
}

TEST_F(MainCommandsTest, ServiceConnectFollowsItsSetting) {
    start();
    EXPECT_FALSE(command("ServiceConnect1")->isVisible());
    ConfigIniFile()->WriteValue("ShowServiceConnect", true, ivBoolean, QString());
    // The first window goes before the second is built. The setting stays in the configuration,
    // and the new window picks it up as it starts.
    form_.reset();
    start();
    EXPECT_TRUE(command("ServiceConnect1")->isVisible());
    form_->RefreshCommands(); // the layout leaves it to its setting
    EXPECT_TRUE(command("ServiceConnect1")->isVisible());
}

TEST_F(MainCommandsTest, PaneButtonsShowTheHoverHelp) {
    start();
    logOn();
    form_->show();
    QToolButton* button = form_->PaneButton("actPasswordUpdate");
    ASSERT_NE(button, nullptr);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(button, &enter);
    THoverHelp& popup = HoverHelp();
    // Entering fills in the texts at once and starts the timer, so they can be checked without
    // waiting for the popup.
    EXPECT_TRUE(popup.tmrHoverEnter->isActive());
    EXPECT_EQ(popup.lblHint->text(), "Password");
    EXPECT_EQ(popup.lblHelp->text(), "Select to change your password");
    // The key shown after the bracket is left open, so the test does not depend on how it is
    // spelled.
    EXPECT_TRUE(popup.lblShortCut->text().startsWith("Password Update ("));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_FALSE(popup.tmrHoverEnter->isActive());
    EXPECT_FALSE(popup.isVisible());
}

// Every pane button's popup shows the command's picture and every line of
// its texts: no label is shorter than its text needs in the font in use, and
// the popup holds every label.
TEST_F(MainCommandsTest, EveryPaneButtonsHoverHelpShowsItsPictureAndWholeTexts) {
    start();
    logOn();
    form_->show();
    THoverHelp& popup = HoverHelp();
    int checked = 0;
    for (const CommandDef& def : CommandTable()) {
        QToolButton* button = form_->PaneButton(def.name);
        // Commands without a pane button and disabled ones are passed over. The count after the
        // loop makes sure this does not skip so many that the test proves nothing.
        if (!button || !button->isEnabled()) continue;
        SCOPED_TRACE(def.name.toStdString());
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(button, &enter);
        // Does what the timer would do when it runs out, so no real delay is needed for each
        // button.
        popup.HoverEnterTick();
        ASSERT_TRUE(popup.isVisible());
        EXPECT_FALSE(popup.imgIcon->pixmap().isNull());
        for (QLabel* label : {popup.lblShortCut, popup.lblHelp, popup.lblHint}) {
            // heightForWidth() gives the height the text needs once wrapped to the label's width.
            // A lower label would cut off its last line.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
            EXPECT_TRUE(popup.rect().contains(label->geometry())) << label->text().toStdString();
        }
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        ++checked;
    }
    EXPECT_GE(checked, 10);
}

TEST_F(MainCommandsTest, OptionsFromTheToolsMenuAfterLogOn) {
    start();
    logOn();
    QAction* options = command("OptionsItem");
    ASSERT_TRUE(options->isVisible());
    ASSERT_TRUE(options->isEnabled());
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfOptions*>(QApplication::activeModalWidget());
        // A failure here leaves the lambda only, not the test. The flag seen is what tells the
        // test body that the dialog really came up.
        ASSERT_NE(dialog, nullptr);
        seen = true;
        dialog->general->chkbxDisplayStickerColumn->setFocus();
        // Space ticks the box and Return, passed on to the dialog, confirms it. The setting
        // checked at the end is therefore the saved one and not just the state of the box.
        QTest::keyClick(dialog->general->chkbxDisplayStickerColumn, Qt::Key_Space);
        QTest::keyClick(dialog->general->chkbxDisplayStickerColumn, Qt::Key_Return);
    });
    options->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(Settings->DispSticker());
}
