// The Alt keys of the running program typed into the real windows: the
// active window's own Alt key runs its command while the window is active
// (the registration list's and the inquiry window's "&Transmit" on Alt+T, the
// inventory list's "&Edit" on Alt+E, the letter a tool bar button
// underlines), and the menu bar's letter opens its menu when no window
// claims the key.
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/inquiry/TInqEntryForm.h"
#include "host/workflow/inquiry/TInqListForm.h"
#include "host/workflow/reglist/TRegListReports.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "inventory/windows/PoCreateSheet.h"
#include "inventory/windows/TInvListForm.h"
#include "inventory/windows/TfrmPoMain.h"
#include "tests/common/ClerkTyping.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/common/ListClicks.h"
#include "tests/common/TestSupport.h"
#include "tests/support/CommandKeys.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/StatusLineWatch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QMap>
#include <QToolBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;

namespace {

// The main window made the active window with the keyboard focus on `target`
// (a widget of the active child window): where the focus stands elsewhere,
// the clerk tabs to it.
void focusIn(TMainForm& form, QWidget* target) {
    clicks::activate(&form);
    for (int tab = 0; tab < 200 && QApplication::focusWidget() != target; ++tab) {
        QWidget* focused = QApplication::focusWidget();
        pressAsClerk(focused ? focused : &form, Qt::Key_Tab);
    }
    ASSERT_TRUE(waitFor([target] { return QApplication::focusWidget() == target; }))
        << "Tab did not bring the keyboard focus to " << target->metaObject()->className();
}

// Alt+<key> typed on the main window, the active one, as the display hands
// it over: to the widget that has the keyboard focus, if any.
void typeAlt(TMainForm& form, Qt::Key key) {
    clicks::activate(&form);
    QTest::keyClick(form.windowHandle(), key, Qt::AltModifier);
}

// A complete deal whose last send got no answer: ready to send.
void addReadyDeal(const QString& control) {
    RunningProgram::addDeal({{"Control", control},         {"StateCode", "MD01"},  {"TransactionStatus", "V"},
                             {"TransType", "REGT"},       {"PlateTagCode", "N"},  {"RegMonths", "24"},
                             {"VehEmptyWeight", "3200"},  {"VehVIN", "2T1BURHE0JC012345"},
                             {"VehYear", "2018"},         {"VehMake", "TOYT"},    {"VehType", "P"},
                             {"Lease2Character", "BLK"},  {"Own1Type", "I"},      {"OwnNames", "1"},
                             {"Own1LastName", "ALT"},     {"Own1FirstName", "JANE"},
                             {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},  {"OwnState", "MD"},
                             {"OwnZIP", "21204"},         {"LienNames", "N"},     {"NotaryDate", "20261101"}});
}

// The Tools menu, when open, closed with Escape, and the menu bar left with a
// second Escape when the first left its title lit.
void closeToolsMenu(TMainForm& form) {
    if (form.ToolsMenu->isVisible()) {
        pressAsClerk(form.ToolsMenu, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&form] { return !form.ToolsMenu->isVisible(); }));
    }
    if (form.menuBar()->activeAction()) {
        pressAsClerk(form.menuBar(), Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&form] { return form.menuBar()->activeAction() == nullptr; }));
    }
}

// The Alt keys two shown buttons of `window` share, each with the captions
// of the buttons that take it: a button takes the key its caption
// underlines, or that of the command it shows.
QStringList altKeysShared(QWidget* window) {
    QMap<QString, QStringList> owners;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisible()) continue;
        QKeySequence key = QKeySequence::mnemonic(b->text());
        if (auto* tool = qobject_cast<QToolButton*>(b); tool && key.isEmpty() && tool->defaultAction())
            key = tool->defaultAction()->shortcut();
        if (!key.isEmpty()) owners[key.toString()] << b->text();
    }
    QStringList shared;
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        if (it.value().size() > 1) shared << it.key() + ": " + it.value().join(", ");
    return shared;
}

} // namespace

// In the registration list, Alt+T sends the selected deal to the host (the
// list's "&Transmit"), and the Tools menu stays shut; with every window closed
// the same key opens the Tools menu.
TEST(MenuKeysInTheProgram, AltTTransmitsFromTheRegistrationListAndOpensToolsWithoutAWindow) {
    QStringList committed; // the host's answers the clerk committed
    ProgramClerk clerk([&committed](QWidget* modal, QStringList& boxes) {
        return ProgramClerk::SendAll(modal, boxes) || ProgramClerk::CommitHostAnswer(modal, committed);
    });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    const QString account = ActiveCompany->QELCode;
    addReadyDeal("A0000001");
    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(clicks::clickRow(list, "A0000001"));
    ASSERT_EQ(list->SelectedCount(), 1);
    focusIn(program.form(), list->lvRegListGrid);
    QStatusBar* status = program.form().statusBar();
    const StatusLineWatch statusLine(status);

    typeAlt(program.form(), Qt::Key_T);
    EXPECT_TRUE(waitFor([&statusLine] { return statusLine.shownStartingWith("Transmit:"); }, 30000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(waitFor([] {
        return RegEntryWindow::Instance() == nullptr || !RegEntryWindow::Instance()->controller().hostBusy();
    }));
    EXPECT_EQ(committed.size(), 1) << committed.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt("A0000001", "TransactionStatus"), "T");
    EXPECT_TRUE(program.host().store().deal(account, "A0000001").has_value());
    EXPECT_FALSE(program.form().ToolsMenu->isVisible());
    closeToolsMenu(program.form());

    // Every window closed (the deal's with its Exit, the list waits for it;
    // the rest, the inquiry list among them, with File, Close All): the menu
    // bar's letter opens its menu, and the company box and the log-on are
    // the clerk's again.
    auto* area = program.form().findChild<QMdiArea*>();
    ASSERT_TRUE(area);
    if (RegEntryWindow* entry = RegEntryWindow::Instance()) {
        ASSERT_TRUE(entry_keys::exitDeal(entry));
    }
    typeCommandKey(program.form(), "actShowInqList");
    ASSERT_TRUE(testing_support::waitForStep("the inquiry list up by its key", [] {
        return TInqListForm::Instance() && TInqListForm::Instance()->isVisible();
    }));
    clicks::chooseFromMenu(program.form().FileMenu, program.form().Command("CloseAllItem"));
    ASSERT_TRUE(waitFor([area] { return area->subWindowList().isEmpty(); }))
        << area->subWindowList().value(0)->windowTitle().toStdString();
    EXPECT_TRUE(program.form().CompanyCombo->isEnabled()) << "the company box stays off after Close All";
    EXPECT_TRUE(program.form().LogonItem->isEnabled()) << "Logon as New User stays off after Close All";
    typeAlt(program.form(), Qt::Key_T);
    EXPECT_TRUE(waitFor([&] { return program.form().ToolsMenu->isVisible(); }));
    closeToolsMenu(program.form());
}

// The inquiry window's Alt+T runs its "&Transmit" each time it is typed: with
// nothing ready, the clerk is told so; the Tools menu stays shut. No two of
// the inquiry windows' buttons share a letter: Alt+Y chooses Display and
// Alt+P Print.
TEST(MenuKeysInTheProgram, AltTTransmitsFromTheInquiryWindow) {
    // The new inquiry's number asked for is typed and taken with Return.
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) {
        return ProgramClerk::NewDealNumber(modal, "Q0000001", boxes);
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    // The inquiry list by its key, a new inquiry by its New button.
    typeCommandKey(program.form(), "actShowInqList");
    ASSERT_TRUE(waitFor([] { return TInqListForm::Instance() && TInqListForm::Instance()->isVisible(); }));
    TInqListForm* inquiries = TInqListForm::Instance();
    QToolButton* newButton = nullptr;
    for (QToolButton* button : inquiries->findChildren<QToolButton*>())
        if (button->defaultAction() == inquiries->NewBtn && button->isVisible())
            newButton = button;
    ASSERT_TRUE(newButton);
    clicks::clickButton(newButton);
    ASSERT_TRUE(waitFor([] { return TInqEntryForm::Instance() && TInqEntryForm::Instance()->IsActiveForm(); }));
    TInqEntryForm* entry = TInqEntryForm::Instance();
    EXPECT_EQ(altKeysShared(inquiries), QStringList());
    EXPECT_EQ(altKeysShared(entry), QStringList());
    QWidget* inside = entry->focusWidget() ? entry->focusWidget() : entry->nextInFocusChain();
    focusIn(program.form(), inside);
    clerk.boxes.clear();
    typeAlt(program.form(), Qt::Key_T);
    EXPECT_TRUE(waitFor([&] { return clerk.boxes.contains("No inquiries are ready to send"); }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_FALSE(program.form().ToolsMenu->isVisible());

    // Typed again (Qt hands a key two owners share to each in turn), the key
    // is still the window's.
    focusIn(program.form(), inside);
    typeAlt(program.form(), Qt::Key_T);
    EXPECT_TRUE(waitFor([&] { return clerk.boxes.count("No inquiries are ready to send") == 2; }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_FALSE(program.form().ToolsMenu->isVisible());
    closeToolsMenu(program.form());

    // Print and Display take their own letters, none of the tool bar's.
    clicks::press(inside, Qt::Key_Y, Qt::AltModifier);
    EXPECT_TRUE(testing_support::waitForStep("Display chosen by Alt+Y",
                                             [entry] { return entry->DisplayBtn->isChecked(); }));
    clicks::press(inside, Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(testing_support::waitForStep("Print chosen by Alt+P",
                                             [entry] { return entry->PrintBtn->isChecked(); }));
    EXPECT_EQ(clerk.boxes.count("No inquiries are ready to send"), 2) << clerk.boxes.join('|').toStdString();
}

// The inventory list's Alt+E ("&Edit") opens its edit modes, not the menu
// bar's "M&essages".
TEST(MenuKeysInTheProgram, AltEOpensTheInventoryListsEditModes) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    typeCommandKey(program.form(), "actInventory");
    ASSERT_TRUE(waitFor([] { return TInvListForm::Instance() && TInvListForm::Instance()->IsActiveForm(); }))
        << clerk.boxes.join('|').toStdString();
    TInvListForm* list = TInvListForm::Instance();
    QWidget* inside = list->focusWidget() ? list->focusWidget() : list->nextInFocusChain();
    focusIn(program.form(), inside);
    typeAlt(program.form(), Qt::Key_E);
    EXPECT_TRUE(waitFor([list] { return list->pmEditModes->isVisible(); }));
    EXPECT_FALSE(program.form().MessagesMenu->isVisible());
    pressAsClerk(list->pmEditModes, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([list] { return !list->pmEditModes->isVisible(); }));
}

// A tool bar button underlines the letter of its Alt key and answers it, in
// every window that has such buttons, and no two shown buttons of a window
// share a letter. Reports > Registration: Alt+F presses "&Full Report",
// Alt+T presses "Dup&Ttl App" (not the list's Transmit, whose bar is hidden),
// Alt+A shows the archive and Alt+C the current deals again, Alt+X leaves
// the reports. Purchase Order: Alt+C opens "&Create PO", the
// sheet's Alt+X leaves it, and the window's Alt+X closes the window.
TEST(MenuKeysInTheProgram, ToolBarButtonsAnswerTheLettersTheyUnderline) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();

    typeCommandKey(form, "actRegReports");
    ASSERT_TRUE(testing_support::waitForStep("the registration list in report mode by its key", [] {
        return TfrmReglist::Instance() && TfrmReglist::Instance()->IsReportMode();
    }));
    TfrmReglist* list = TfrmReglist::Instance();
    TRegListReports* reports = list->pnlReport;
    EXPECT_EQ(reports->tbReportTypes->widgetForAction(reports->btnFullReport)->property("text").toString(),
              "&Full Report");
    EXPECT_EQ(altKeysShared(list), QStringList());
    ASSERT_FALSE(reports->btnFullReport->isChecked());
    clicks::press(list->lvRegListGrid, Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(testing_support::waitForStep("Full Report pressed by Alt+F",
                                             [reports] { return reports->btnFullReport->isChecked(); }));
    EXPECT_FALSE(form.FileMenu->isVisible());
    if (form.FileMenu->isVisible()) QTest::keyClick(form.FileMenu, Qt::Key_Escape);
    clicks::press(list->lvRegListGrid, Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(testing_support::waitForStep("Dup Ttl App pressed by Alt+T",
                                             [reports] { return reports->btnVR18->isChecked(); }))
        << clerk.boxes.join('|').toStdString();
    clicks::press(list->lvRegListGrid, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(
        testing_support::waitForStep("the archive shown by Alt+A", [reports] { return reports->IsArchive(); }))
        << clerk.boxes.join('|').toStdString();
    clicks::press(list->lvRegListGrid, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(testing_support::waitForStep("the current deals shown by Alt+C",
                                             [reports] { return !reports->IsArchive(); }))
        << clerk.boxes.join('|').toStdString();
    const QPointer<TfrmReglist> alive(list);
    clicks::press(list->lvRegListGrid, Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(testing_support::waitForStep("the reports left by Alt+X", [&alive] {
        return !alive || !alive->isVisible() || !alive->IsReportMode();
    }));

    typeCommandKey(form, "actPurchaseOrder");
    ASSERT_TRUE(testing_support::waitForStep("the purchase orders up by their key", [&form] {
        return form.ChildWindow(ChildKind::PurchaseOrders) != nullptr;
    })) << clerk.boxes.join('|').toStdString();
    const QPointer<TfrmPoMain> po(qobject_cast<TfrmPoMain*>(form.ChildWindow(ChildKind::PurchaseOrders)));
    ASSERT_TRUE(po);
    EXPECT_EQ(po->CreatePoBtn->text(), "&Create PO");
    EXPECT_EQ(altKeysShared(po), QStringList());
    clicks::press(po, Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(testing_support::waitForStep("Create PO opened by Alt+C",
                                             [&po] { return po && po->CreatePoSheet->isVisible(); }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(altKeysShared(po), QStringList());
    clicks::press(po, Qt::Key_X, Qt::AltModifier);
    ASSERT_TRUE(testing_support::waitForStep("Create PO left by its Alt+X", [&po] {
        return po && !po->CreatePoSheet->isVisible() && po->PoToolBar->isVisible();
    })) << clerk.boxes.join('|').toStdString();
    clicks::press(po, Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(testing_support::waitForStep("the purchase orders closed by Alt+X",
                                             [&po] { return !po || !po->isVisible(); }))
        << clerk.boxes.join('|').toStdString();
}
