// The recovery-list dialog and the recovery window against the stand-in host,
// and their registration as the Tools commands' targets.
#include "core/CommandTargets.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/forms/controls/TQELListView.h"
#include "host/workflow/recovery/TRcvrForm.h"
#include "host/workflow/recovery/TRlstForm.h"
#include "platform/Clock.h"
#include "tests/common/ClerkTyping.h"
#include "tests/support/RegListHostFixture.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>

namespace {

// Works the recovery list dialog and the recovery window through their own controls, against deals
// planted on the host with hostHas. Answers and dialog handlers are queued before the action that
// needs them, because the action asks while it is still running. Outcomes are then read from the
// grid rows, the captured message texts and the local deal table. SetUp adds the tiRlst table to
// what the base fixture prepares, and runs after it because the data directory is reached through
// AppPaths.
class RecoveryWindowsTest : public RegListHostFixture {
protected:
    void SetUp() override {
        RegListHostFixture::SetUp();
        createAll(AppPaths->DataDir, {TableDefs::Definition(TableDefs::tiRlst)});
    }
};

TEST_F(RecoveryWindowsTest, ListDialogFetchesAndHandsOverTheSelection) {
    // The two deals differ in host state, R and P, so a single row after the fetch shows that the
    // rbInitial choice filtered the list.
    hostHas("A0000001", "R", {{"PlateTagCode", "N"}});
    hostHas("A0000002", "P", {{"PlateTagCode", "N"}});
    TRlstForm form;
    EXPECT_TRUE(form.rbAll->isChecked());
    EXPECT_EQ(form.deTo->GetDate(), plat::clock().today());
    // The default range is yesterday to today. Both sides take the date from plat::clock(), so the
    // comparison does not depend on the machine's date.
    EXPECT_EQ(form.deFrom->GetDate(), plat::clock().today().addDays(-1));
    EXPECT_FALSE(form.btnRecover->isEnabled());
    form.rbInitial->setChecked(true);
    form.deFrom->SetDate(plat::clock().today().addDays(-2));
    form.deTo->SetDate(plat::clock().today().addDays(1));
    form.SendClick();
    ASSERT_EQ(form.lbControls->count(), 1);
    EXPECT_EQ(form.lbControls->item(0)->text(), "A0000002");
    EXPECT_TRUE(form.btnRecover->isEnabled());
    // Recover is enabled by the list having rows, not by a selection, so the click itself has to
    // cope with nothing selected. It reports that, and the second click ends the dialog with
    // RecoverResult.
    form.RecoverClick();
    EXPECT_TRUE(ui_->texts().contains("No items selected"));
    form.lbControls->item(0)->setSelected(true);
    form.RecoverClick();
    EXPECT_EQ(form.result(), TRlstForm::RecoverResult);
    EXPECT_EQ(form.SelectedControls(), QStringList{"A0000002"});
}

TEST_F(RecoveryWindowsTest, RecoveryWindowRecoversItsListAndShowsEachOutcome) {
    hostHas("A0000001", "R", {{"PlateTagCode", "N"}, {"Own1LastName", "DOE"}});
    TRcvrForm form;
    EXPECT_FALSE(form.btnSend->isEnabled());
    // Four entries become three rows: blanks around a number are trimmed and the empty entry is
    // dropped.
    form.AddControls({" A0000001 ", "", "NOSUCH1", "GONE1"});
    ASSERT_EQ(form.lvRecover->rows()->rowCount(), 3);
    EXPECT_EQ(form.lvRecover->rows()->text(0, 0), "A0000001");
    EXPECT_EQ(form.lvRecover->rows()->text(0, 1), "Unsent");
    EXPECT_TRUE(form.btnSend->isEnabled());
    EXPECT_FALSE(form.btnDelete->isEnabled());
    // Send depends on there being rows, Delete on a row being selected. The index names column 0
    // only, and the Rows flag widens the selection to the whole row.
    form.lvRecover->selectionModel()->select(form.lvRecover->model()->index(2, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(form.btnDelete->isEnabled());
    ui_->queueAnswer(plat::BtnYes);
    form.btnDelete->trigger();
    ASSERT_EQ(form.lvRecover->rows()->rowCount(), 2);
    form.btnSend->trigger();
    // Each remaining row carries its own outcome in column 1, so one number the host does not know
    // leaves the other's success standing.
    EXPECT_EQ(form.lvRecover->rows()->text(0, 1), "Completed Registration Successfully Recovered");
    EXPECT_EQ(form.lvRecover->rows()->text(1, 1), "Failure: CONTROL NUMBER NOT FOUND");
    EXPECT_EQ(dealValue("A0000001", "Own1LastName"), "DOE");
    EXPECT_TRUE(form.tbRecover->isEnabled());
}

TEST_F(RecoveryWindowsTest, AProblemDuringRecoveryIsReported) {
    // The rule matches transactions of type RCVR and leaves them unanswered. The row then keeps
    // "Unsent" and does not take a failure text, since the host gave no verdict on the deal.
    StandInRule r;
    r.kind = hmkTransaction;
    r.transType = "RCVR";
    r.action = StandInRule::Silence;
    standIn_->addRule(r);
    TRcvrForm form;
    form.AddControl("A0000001");
    form.SendClick();
    EXPECT_TRUE(ui_->texts().contains("Problem during recovery processing"));
    EXPECT_EQ(form.lvRecover->rows()->text(0, 1), "Unsent");
}

TEST_F(RecoveryWindowsTest, ToolsCommandsHaveTheirTargetsWhileInstalled) {
    InstallRecoveryWindows();
    const CommandTarget* list = CommandTargetOf(command_target::TransactionList);
    const CommandTarget* recover = CommandTargetOf(command_target::Recover);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(recover, nullptr);
    EXPECT_TRUE(bool(list->pickList));
    EXPECT_TRUE(bool(recover->runWithList));
    // The handler is set before runWithList because it has to act while the window is open.
    // Rejecting the dialog is what lets that call return.
    onDialog([](QDialog* dialog) {
        auto* form = dynamic_cast<TRcvrForm*>(dialog);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->lvRecover->rows()->rowCount(), 2);
        dialog->reject();
    });
    recover->runWithList(nullptr, {"A1", "B1"});
    // The targets exist only between install and uninstall; the pointers looked up above are not
    // used past this point.
    UninstallRecoveryWindows();
    EXPECT_EQ(CommandTargetOf(command_target::TransactionList), nullptr);
    EXPECT_EQ(CommandTargetOf(command_target::Recover), nullptr);
}

} // namespace

// The recovery list searches as every list does: letters typed open the
// search box over the Control column, Enter there marks the first number
// that contains them, and Delete removes that number and no other.
TEST_F(RecoveryWindowsTest, TheRecoveryListFindsANumberByTypingAndDeletesIt) {
    TRcvrForm form;
    form.show();
    form.AddControls({"A0000001", "GONE1", "B0000002"});
    form.lvRecover->setFocus();
    // The letter that opens the box is also its first character, so G followed by "one" reads
    // GONE, in capitals.
    QTest::keyClick(form.lvRecover, Qt::Key_G);
    ASSERT_TRUE(form.lvRecover->isSearching()) << "a letter opened no search box";
    testing_support::typeAsClerk(form.lvRecover->searchBox(), "one");
    EXPECT_EQ(form.lvRecover->searchBox()->text(), "GONE");
    QTest::keyClick(form.lvRecover->searchBox(), Qt::Key_Return);
    EXPECT_FALSE(form.lvRecover->isSearching());
    // The match is marked both as the selection and as the current row. Delete is enabled by that
    // selection, and rows 0 and 2 must survive it.
    EXPECT_EQ(form.lvRecover->selectedRowNumbers(), QList<int>{1});
    EXPECT_EQ(form.lvRecover->currentRow(), 1);
    ASSERT_TRUE(form.btnDelete->isEnabled());
    ui_->queueAnswer(plat::BtnYes);
    form.btnDelete->trigger();
    ASSERT_EQ(form.lvRecover->rows()->rowCount(), 2);
    EXPECT_EQ(form.lvRecover->rows()->text(0, 0), "A0000001");
    EXPECT_EQ(form.lvRecover->rows()->text(1, 0), "B0000002");
}
