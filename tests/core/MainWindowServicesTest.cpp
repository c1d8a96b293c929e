#include "core/MainWindowServices.h"
#include "tests/common/RecordingMainWindow.h"

#include <QWidget>
#include <gtest/gtest.h>

// Without a main window every command answers with its stated default.
TEST(MainWindowServices, DefaultsWithoutAMainWindow) {
    MainWindowServices& none = MainWindow();
    EXPECT_FALSE(none.ShowRegEntryForm(1));
    EXPECT_FALSE(none.ShowInqEntryForm());
    EXPECT_FALSE(none.ShowPurchaseOrders(true));
    EXPECT_FALSE(none.ShowMaintView(0));
    EXPECT_FALSE(none.AskCreateOrder());
    EXPECT_TRUE(none.OnlyMainOpen());
    EXPECT_TRUE(none.ChildFormOpening(ChildKind::InventoryList));
    EXPECT_TRUE(none.ChildFormClosed(ChildKind::InventoryList));
    EXPECT_FALSE(none.Unattended());
    EXPECT_FALSE(IsUnattended());
    EXPECT_EQ(none.EntryFormFlag(), 0);
    none.SetMessagePanelVisible(true); // nothing to show it on
}

TEST(MainWindowServices, TheRegisteredWindowAnswersAndGoesAgain) {
    {
        RecordingMainWindow window;
        ASSERT_EQ(&MainWindow(), &window);
        window.unattended = true;
        EXPECT_TRUE(IsUnattended());
        MainWindow().ShowMaintView(int(MaintPage::Insurance));
        MainWindow().PostMainCommand(3);
        MainWindow().SetMessagePanelVisible(true);
        EXPECT_EQ(window.calls, QStringList({"ShowMaintView 3", "PostMainCommand 3", "SetMessagePanelVisible 1"}));
        EXPECT_TRUE(MainWindow().ChildFormOpening(ChildKind::RegistrationList));
        EXPECT_FALSE(MainWindow().ChildFormOpening(ChildKind::RegistrationList));
    }
    EXPECT_FALSE(IsUnattended());
}

TEST(MainWindowServices, ChildWindowClassesRegisterAndUnregister) {
    EXPECT_EQ(ChildWindowClassOf(ChildKind::AccountingList), nullptr);
    ChildWindowClass accounting;
    accounting.create = [](QWidget*) -> QWidget* { return nullptr; };
    RegisterChildWindow(ChildKind::AccountingList, accounting);
    EXPECT_NE(ChildWindowClassOf(ChildKind::AccountingList), nullptr);
    RegisterChildWindow(ChildKind::AccountingList, {});
    EXPECT_EQ(ChildWindowClassOf(ChildKind::AccountingList), nullptr);
    EXPECT_EQ(ChildWindowClassOf(ChildKind(9)), nullptr);
}

TEST(MainWindowServices, CaptionsOfTheKinds) {
    const QStringList expected = {"Title & Registration List", "Inventory List", "Registration Data Entry & Review",
                                  "Inquiry List", "Inquiry Data Entry", "Maintenance View", "Purchase Order",
                                  "Accounting List"};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(ChildKindCaption(ChildKind(k)), expected[k]);
}
