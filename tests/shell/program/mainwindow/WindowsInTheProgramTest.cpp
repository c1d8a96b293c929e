// The main window's child windows as a clerk moves between them with the
// mouse and the Window menu: a window of a kind already open comes to the
// front (also over a maximised one) and the Window menu lists the open
// windows, each chosen there brought forward.
#include "core/MainWindowServices.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/ListClicks.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBox>
#include <QToolButton>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;

namespace {

// The window of `kind` is the active child, on top of the others and shown.
bool inFront(TMainForm& form, ChildKind kind) {
    QWidget* window = form.ChildWindow(kind);
    auto* mdi = form.findChild<QMdiArea*>();
    if (!window || !mdi)
        return false;
    QMdiSubWindow* frame = mdi->activeSubWindow();
    const QList<QMdiSubWindow*> stack = mdi->subWindowList(QMdiArea::StackingOrder);
    return frame && frame->widget() == window && !stack.isEmpty() && stack.last() == frame &&
           frame->isVisible() && !frame->isMinimized() && window->isVisible();
}

void clickPane(TMainForm& form, const char* name) {
    QToolButton* button = form.PaneButton(QString::fromLatin1(name));
    ASSERT_TRUE(button) << name;
    ASSERT_TRUE(waitFor([button] { return button->isVisible() && button->isEnabled(); }))
        << name << " visible " << button->isVisible() << " enabled " << button->isEnabled() << " page "
        << form.napMain->currentIndex() << " " << form.napMain->itemText(form.napMain->currentIndex()).toStdString()
        << " window " << form.isVisible() << " dock " << form.napMain->isVisible();
    QTest::mouseClick(button, Qt::LeftButton);
}

// The captions of the Window menu's list of open windows, as shown.
QStringList listedWindows(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        if (a->isCheckable())
            out << a->text() + (a->isChecked() ? "*" : "");
    return out;
}

} // namespace

TEST(WindowsInTheProgram, AnOpenWindowComesToTheFrontAndTheWindowMenuListsIt) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();

    clickPane(form, "actInventory");
    ASSERT_TRUE(waitFor([&] { return inFront(form, ChildKind::InventoryList); })) << clerk.boxes.join('|').toStdString();
    clickPane(form, "actPurchaseOrder");
    ASSERT_TRUE(waitFor([&] { return inFront(form, ChildKind::PurchaseOrders); })) << clerk.boxes.join('|').toStdString();
    auto* mdi = form.findChild<QMdiArea*>();
    ASSERT_TRUE(mdi);
    EXPECT_TRUE(mdi->activeSubWindow()->isMaximized()) << "the order window opens maximised";

    // Back and forth: each click brings the open window of its kind forward.
    for (int round = 0; round < 4; ++round) {
        clickPane(form, "actInventory");
        EXPECT_TRUE(waitFor([&] { return inFront(form, ChildKind::InventoryList); })) << "round " << round;
        clickPane(form, "actPurchaseOrder");
        EXPECT_TRUE(waitFor([&] { return inFront(form, ChildKind::PurchaseOrders); })) << "round " << round;
    }
    EXPECT_EQ(mdi->subWindowList().size(), 2) << "no second window of a kind";
    entry_keys::shoot(&form, "windows-order-in-front");

    // The Window menu: its commands, then the open windows, the active one checked.
    QMenu* windowMenu = form.findChild<QMenu*>("WindowMenu");
    ASSERT_TRUE(windowMenu);
    ASSERT_TRUE(clicks::activate(&form));
    QTest::keyClick(form.windowHandle(), Qt::Key_W, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return windowMenu->isVisible(); }));
    EXPECT_EQ(listedWindows(windowMenu), QStringList({"&1 Inventory List", "&2 Purchase Order*"}));
    entry_keys::shoot(windowMenu, "windows-window-menu");
    // "1" chooses the inventory list.
    pressAsClerk(windowMenu, Qt::Key_1);
    EXPECT_TRUE(waitFor([&] { return inFront(form, ChildKind::InventoryList); }));
    EXPECT_FALSE(windowMenu->isVisible());
    entry_keys::shoot(&form, "windows-inventory-in-front");

    // A closed window leaves the list.
    ASSERT_TRUE(closeChildWindow(form, form.ChildWindow(ChildKind::PurchaseOrders)));
    ASSERT_TRUE(waitFor([&] { return form.ChildWindow(ChildKind::PurchaseOrders) == nullptr; }));
    QTest::keyClick(form.windowHandle(), Qt::Key_W, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return windowMenu->isVisible(); }));
    EXPECT_EQ(listedWindows(windowMenu), QStringList({"&1 Inventory List*"}));
    pressAsClerk(windowMenu, Qt::Key_Escape);
}
