// The Alt keys of the running program typed into the real windows: the
// active window's own Alt key runs its command while the window is active
// (the registration list's and the inquiry window's "&Transmit" on Alt+T, the
// inventory list's "&Edit" on Alt+E), and the menu bar's letter opens its
// menu when no window claims the key.
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/inquiry/TInqEntryForm.h"
#include "host/workflow/inquiry/TInqListForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "inventory/windows/TInvListForm.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/common/ListClicks.h"
#include "tests/common/TestSupport.h"
#include "tests/support/CommandKeys.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/StatusLineWatch.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// The main window made the active window with the keyboard focus on `target`
// (a widget of the active child window): where the focus stands elsewhere,
// the clerk tabs to it.
void focusIn(TMainForm& form, QWidget* target) {
    clicks::activate(&form);
    for (int tab = 0; tab < 200 && QApplication::focusWidget() != target; ++tab) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : &form, Qt::Key_Tab);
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
        QTest::keyClick(form.ToolsMenu, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&form] { return !form.ToolsMenu->isVisible(); }));
    }
    if (form.menuBar()->activeAction()) {
        QTest::keyClick(form.menuBar(), Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&form] { return form.menuBar()->activeAction() == nullptr; }));
    }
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
// nothing ready, the clerk is told so; the Tools menu stays shut.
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
    QTest::keyClick(list->pmEditModes, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([list] { return !list->pmEditModes->isVisible(); }));
}
