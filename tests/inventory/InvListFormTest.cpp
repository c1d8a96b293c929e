/*
 * Drives the inventory list window through its own buttons, actions and dialogs, then checks both
 * what the clerk sees and what is stored in IvMaster and IvDetail. A test first stocks batches,
 * opens the form, picks an edit mode and clicks. Message boxes take answers queued beforehand, and
 * dialogs are worked by callbacks that WhenShown registers before the click that opens them. The
 * fixture adds a recording main window and a password hook whose answer a test can set. One test
 * starts this same program as a second process to compete for an item.
 */
#include "core/data/TCompany.h"
#include "core/forms/controls/TQELListView.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "inventory/stock/InvShell.h"
#include "inventory/windows/TInvChgForm.h"
#include "inventory/windows/TInvListForm.h"
#include "inventory/windows/TInvServices.h"
#include "inventory/windows/TfReturnReason.h"
#include "inventory/windows/TfrmInvDelBatch.h"
#include "tests/common/RecordingMainWindow.h"
#include "tests/inventory/StockFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {
// Environment variable that carries the inventory folder to the child process. Unset or empty, the
// station test skips itself, so an ordinary full run passes over it.
const char* kChildFolder = "PLOVAN_INVLIST_CHILD_FOLDER";
}

// The second station of the delete race: reserves one sticker and ends.
// Runs only when started by the test below.
TEST(InvListSecondStation, ReserveOneSticker) {
    const QByteArray folder = qgetenv(kChildFolder);
    if (folder.isEmpty()) GTEST_SKIP() << "started only as the second station";
    // Pointing at the parent's folder makes the reservation land in the very tables the parent is
    // about to delete from, but through a separate process.
    db::Database::inventory().setPath(QString::fromLocal8Bit(folder));
    TInvDM dm;
    QString serial, tag;
    int id = 0;
    const bool none = dm.ReserveNext(2, serial, id, tag);
    // The parent looks for a line starting with "R " and reads the rest as the item id, so this
    // format and the parent's loop must change together. A 0 makes the parent's assertion fail.
    printf("R %d\n", none ? 0 : id);
    db::Database::closeAll();
}

class InvListFormTest : public StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        // As in the program: the window's hooks (the module refreshes it).
        InstallInventoryWindow();
        // Assigned after InstallInventoryWindow so that this answer is the one in force. Counting
        // the calls lets a test prove that a mode was refused before the password was asked for.
        InvHooks().askSupportPassword = [this](QWidget*) {
            ++passwordAsked_;
            return passwordOk_;
        };
    }
    void TearDown() override {
        // The form goes first because it was built on dm_ and the window's hooks are still
        // installed at this point. If it has already deleted itself, the QPointer is null and the
        // delete does nothing.
        delete form_.data();
        UninstallInventoryWindow();
        StockFixture::TearDown();
    }
    // Puts a new form into form_ without deleting an earlier one, so a test that opens in a loop
    // must get rid of the previous form first. Stock has to be in the tables before the call to
    // appear in the lists.
    TInvListForm& open() {
        form_ = new TInvListForm(*dm_);
        form_->show();
        QCoreApplication::processEvents();
        return *form_;
    }
    // Selects items of the item list by row.
    void selectItems(const QList<int>& rows) {
        // Each select call adds a whole row to the cleared selection, so {0, 1, 2} ends as three
        // selected items. The list must not be empty, because its first entry becomes the current
        // row.
        TQELListView* grid = form_->InvDetailGrid;
        grid->clearSelection();
        for (int r : rows)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current row without touching the selection; an ordinary move could
        // replace the rows just selected with a single one.
        grid->selectionModel()->setCurrentIndex(grid->model()->index(rows.first(), 0), QItemSelectionModel::NoUpdate);
    }
    // Writes the enabled states as digits in the fixed order Edit, New, DeleteSingle, Change,
    // Delete. "00011" therefore means that Change and Delete can be used and the other three
    // cannot.
    QString buttons() {
        QString s;
        for (QWidget* b : QList<QWidget*>{form_->EditBtn, form_->NewBtn, form_->DeleteSingleBtn, form_->ChangeBtn,
                                          form_->DeleteBtn})
            s += b->isEnabled() ? "1" : "0";
        return s;
    }

    // Keeps the calls it receives as text, and lets a test set the mask of open windows and the
    // unattended flag.
    RecordingMainWindow main_;
    // Becomes null when the form deletes itself on closing, which the closing test checks and
    // which keeps TearDown from deleting it twice.
    QPointer<TInvListForm> form_;
    bool passwordOk_ = true;
    int passwordAsked_ = 0;
};

TEST_F(InvListFormTest, ListsShowBatchesWithCountersAndTheFirstBatchsItems) {
    // One letter makes one item in that status, so "AAVN" is 000101 to 000104. The counter column
    // shows 2 for the two A items, and row 2, the V, reads Reserved.
    stock("000101", "AAVN");
    stock("000201", "UAA");
    open();
    const TQELListRows& batches = *form_->InvMasterGrid->rows();
    ASSERT_EQ(batches.rowCount(), 2);
    EXPECT_EQ(batches.text(0, 0), "STICKER 2027");
    EXPECT_EQ(batches.text(0, 1), "000101-000104");
    EXPECT_EQ(batches.text(0, 2), "2");
    EXPECT_EQ(form_->InvDetailGrid->rows()->rowCount(), 4);
    EXPECT_EQ(form_->InvDetailGrid->rows()->text(2, 0), "Reserved");
    // Moving to the other batch reloads the item list: "UAA" has three items where the first batch
    // had four.
    form_->InvMasterGrid->setCurrentRow(1);
    EXPECT_EQ(form_->InvDetailGrid->rows()->rowCount(), 3);
    // Items wait for the host: Send Update is offered on a single station.
    EXPECT_TRUE(form_->SendTransferBtn->isEnabled());
    EXPECT_EQ(form_->SendTransferBtn->text(), "&Send Update"); // "&" underlines the Alt key
    EXPECT_EQ(form_->SendTransferBtn->shortcut().toString(), "Alt+S");
}

TEST_F(InvListFormTest, HeaderClicksSortCountsAsNumbersAndReverseOnTheSameColumn) {
    // The batches hold 10, 9 and 11 available items because these sort differently as text, where
    // "10" and "11" come before "9".
    stock("000101", "AAAAAAAAAA");
    stock("000201", "AAAAAAAAA");
    stock("000301", "AAAAAAAAAAA");
    open();
    const auto avl = [&] {
        QStringList out;
        for (int i = 0; i < form_->InvMasterGrid->rows()->rowCount(); ++i)
            out << form_->InvMasterGrid->rows()->text(i, 2);
        return out;
    };
    EXPECT_EQ(avl(), (QStringList{"10", "9", "11"})); // table order until a header is clicked
    form_->SortByColumn(form_->InvMasterGrid, 2);
    EXPECT_EQ(avl(), (QStringList{"9", "10", "11"}));
    form_->SortByColumn(form_->InvMasterGrid, 2);
    EXPECT_EQ(avl(), (QStringList{"11", "10", "9"}));
    // The second click on column 2 left the direction descending, so the highest range comes
    // first: 11 items from 000301 end at 000311.
    form_->SortByColumn(form_->InvMasterGrid, 1); // another column keeps the direction
    EXPECT_EQ(form_->InvMasterGrid->rows()->text(0, 1), "000301-000311");
}

TEST_F(InvListFormTest, EditModesAreRefusedWhileTheEntryWindowIsOpen) {
    stock("000101", "AA");
    open();
    // ChildKind values are bit numbers in the open mask, so this makes the main window report the
    // registration entry window as open.
    main_.open |= 1u << int(ChildKind::RegistrationEntry);
    form_->actEditDailyMode->trigger();
    form_->actEditRootMode->trigger();
    EXPECT_EQ(ui_->texts(), (QStringList{"Inventory closed due to active registration processing",
                                         "Inventory closed due to active registration processing"}));
    // Root Mode was tried as well, so a count of 0 shows that the open window is checked before
    // the password question.
    EXPECT_EQ(passwordAsked_, 0);
    EXPECT_EQ(form_->EditMode(), 0);
    EXPECT_EQ(buttons(), "10000");
}

TEST_F(InvListFormTest, ButtonsPerModeAndAfterACompanySwitch) {
    stock("000101", "AA");
    open();
    EXPECT_EQ(buttons(), "10000");
    form_->actEditDailyMode->trigger();
    EXPECT_EQ(form_->EditMode(), 1);
    EXPECT_EQ(buttons(), "00011");
    TInvServices services;
    // The New digit is 0 in Daily Mode, so no editing is reported; in Root Mode it is 1 and the
    // same services object answers true.
    EXPECT_FALSE(services.InventoryEditing()); // the deal lock follows New Batch
    InvHooks().leaveEditMode = [this] { form_->LeaveEditMode(); };
    InvHooks().leaveEditMode();
    EXPECT_EQ(buttons(), "10000");
    EXPECT_EQ(form_->EditMode(), 1); // the mode stays until the window closes

    // Root Mode behind the password: Cancel changes nothing, OK opens it all.
    passwordOk_ = false;
    form_->actEditRootMode->trigger();
    EXPECT_EQ(passwordAsked_, 1);
    EXPECT_EQ(buttons(), "10000");
    passwordOk_ = true;
    form_->actEditRootMode->trigger();
    EXPECT_EQ(form_->EditMode(), 2);
    // Root Mode adds New and DeleteSingle to the two buttons that Daily Mode opens.
    EXPECT_EQ(buttons(), "01111");
    EXPECT_EQ(form_->actEdit->text(), "Admin &Edit");
    EXPECT_TRUE(form_->actEditRootMode->isChecked());
    EXPECT_TRUE(services.InventoryEditing());
    form_->LeaveEditMode();
    EXPECT_FALSE(services.InventoryEditing());
}

TEST_F(InvListFormTest, WithoutBatchesChangeAndDeleteStayOff) {
    open();
    form_->actEditDailyMode->trigger();
    // Daily Mode turns Edit off and would turn Change and Delete on, but with no batch to act on
    // those two stay off as well, leaving five zeros.
    EXPECT_EQ(buttons(), "00000");
}

TEST_F(InvListFormTest, MarkingARangeMissingAsksFirstAndNoChangesNothing) {
    const int b = stock("000101", "AAAAA");
    open();
    form_->actEditDailyMode->trigger();
    const auto changeToMissing = [&] {
        selectItems({0, 1, 2});
        // Registered before the click, because the callback works on the dialog while ChangeBtn's
        // click is still being handled.
        WhenShown<TInvChgForm>([](TInvChgForm* d) {
            // Reserved is refused in Daily Mode; Missing is taken.
            d->lbStatus->setCurrentRow(TInvChgRules::Reserved);
            EXPECT_FALSE(d->btnOK->isEnabled());
            d->lbStatus->setCurrentRow(TInvChgRules::Missing);
            ASSERT_TRUE(d->btnOK->isEnabled());
            d->btnOK->click();
        });
        form_->ChangeBtn->click();
    };
    ui_->queueAnswer(plat::BtnNo);
    changeToMissing();
    EXPECT_TRUE(ui_->texts().last().startsWith("You are choosing to mark a RANGE OF ITEMS as "));
    EXPECT_EQ(count("select count(*) from IvDetail where IvStat = 'A'"), 5);

    ui_->queueAnswer(plat::BtnYes);
    changeToMissing();
    // The change is first noted as pending: IvStat becomes N and the wanted letter M goes to
    // IvPoliceID. Three of the five items move, so the available counter drops from 5 to 2.
    EXPECT_EQ(count("select count(*) from IvDetail where IvStat = 'N' and IvPoliceID = 'M'"), 3);
    EXPECT_EQ(counters(b)[0], 2);
    EXPECT_EQ(form_->InvDetailGrid->rows()->text(0, 0), "Update");
    EXPECT_EQ(form_->InvMasterGrid->rows()->text(0, 2), "2");
    EXPECT_TRUE(form_->SendTransferBtn->isEnabled());
    EXPECT_TRUE(main_.calls.contains("ShowOrderNeeded 0"));
}

TEST_F(InvListFormTest, ChangeWithoutSelectionWarns) {
    stock("000101", "AA");
    open();
    form_->actEditDailyMode->trigger();
    form_->InvDetailGrid->clearSelection();
    // No dialog callback is registered, since the warning has to come instead of the change
    // dialog.
    form_->ChangeBtn->click();
    EXPECT_EQ(ui_->texts(), QStringList{"No inventory detail items selected"});
}

TEST_F(InvListFormTest, ReturningAsksTheReasonAndKeepsTheChangeDialogOpenOnCancel) {
    stock("000101", "AA");
    open();
    form_->actEditDailyMode->trigger();
    selectItems({0});
    int reasonsShown = 0;
    // One change dialog leads to two reason dialogs. An inner callback is registered just before
    // each click on btnOK; cancelling the first leaves the change dialog open, so the second click
    // can be answered differently.
    WhenShown<TInvChgForm>([&](TInvChgForm* d) {
        d->lbStatus->setCurrentRow(TInvChgRules::Returned);
        WhenShown<TfReturnReason>([&](TfReturnReason* r) {
            ++reasonsShown;
            EXPECT_FALSE(r->ReasonCodes[4]->isEnabled()); // "5" only at a remote station
            r->CancelBtn->click();
        });
        d->btnOK->click();
        EXPECT_TRUE(d->isVisible());
        WhenShown<TfReturnReason>([&](TfReturnReason* r) {
            ++reasonsShown;
            // ReasonCodes counts from 0, so index 2 is reason "3". The stored fields then join to
            // "N", "R" and "3".
            r->ReasonCodes[2]->click();
            r->OkBtn->click();
        });
        d->btnOK->click();
    });
    form_->ChangeBtn->click();
    EXPECT_EQ(reasonsShown, 2);
    const int id = form_->InvDetailGrid->rows()->value(0, Qt::UserRole + 1).toInt();
    EXPECT_EQ(field(id, "IvStat") + field(id, "IvPoliceID") + field(id, "IvReasonCode"), "NR3");
}

TEST_F(InvListFormTest, DeleteBatchAnswers) {
    // What each answer must leave behind: Cancel keeps the batch as it was, Delete removes it, and
    // Return keeps it with its three items pending as R with reason 5. The U item in "AAU" does
    // not stand in the way of a delete.
    struct Case {
        TfrmInvDelBatch::Answer answer;
        int batchesLeft;
        int returned;
    } cases[] = {{TfrmInvDelBatch::Cancel, 1, 0}, {TfrmInvDelBatch::Delete, 0, 0}, {TfrmInvDelBatch::Return, 1, 3}};
    for (const Case& c : cases) {
        // The three rounds share one database, so both tables are emptied or the counts below
        // would include the previous round's batch.
        inv().execSql("delete from IvDetail");
        inv().execSql("delete from IvMaster");
        stock("000101", "AAU");
        open();
        form_->actEditDailyMode->trigger();
        WhenShown<TfrmInvDelBatch>([&](TfrmInvDelBatch* d) {
            (c.answer == TfrmInvDelBatch::Delete   ? d->btnDelete
             : c.answer == TfrmInvDelBatch::Return ? d->btnReturn
                                                   : d->btnCancel)
                ->click();
        });
        form_->DeleteBtn->click();
        EXPECT_EQ(count("select count(*) from IvMaster"), c.batchesLeft) << c.answer;
        EXPECT_EQ(count("select count(*) from IvDetail where IvStat = 'N' and IvPoliceID = 'R' and "
                        "IvReasonCode = '5'"),
                  c.returned)
            << c.answer;
        EXPECT_TRUE(ui_->texts().isEmpty()) << c.answer;
        EXPECT_EQ(form_->DeleteBtn->isEnabled(), c.batchesLeft > 0);
        delete form_.data();
    }
}

TEST_F(InvListFormTest, ABatchWithAUsedItemOnlyOffersTheReturn) {
    stock("000101", "AVU");
    open();
    form_->actEditDailyMode->trigger();
    // The V item rules out the delete, so a yes/no question replaces the choice dialog. Yes
    // returns the A and the U item, which gives two N, and leaves the V alone.
    ui_->queueAnswer(plat::BtnYes);
    form_->DeleteBtn->click();
    ASSERT_EQ(ui_->texts().size(), 1);
    EXPECT_TRUE(ui_->texts().first().startsWith("To delete a series, it must contain only available"));
    // The question names the batch it returns.
    EXPECT_TRUE(ui_->texts().first().endsWith("\n\nBatch: STICKER 2027 000101-000103")) << ui_->texts().first().toStdString();
    EXPECT_EQ(count("select count(*) from IvDetail where IvStat = 'N'"), 2);
    EXPECT_EQ(count("select count(*) from IvDetail where IvStat = 'V'"), 1);
}

TEST_F(InvListFormTest, AnItemReservedByAnotherStationWhileAskingStopsTheDelete) {
    const int b = stock("000101", "AAA");
    open();
    form_->actEditDailyMode->trigger();
    int reserved = 0;
    // The other station runs while the choice dialog is already on screen. The batch could be
    // deleted when the question was asked, but holds a reserved item by the time Delete is
    // clicked.
    WhenShown<TfrmInvDelBatch>([&](TfrmInvDelBatch* d) {
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildFolder, inv().path());
        second.setProcessEnvironment(env);
        second.start(QCoreApplication::applicationFilePath(),
                     {"--gtest_filter=InvListSecondStation.ReserveOneSticker"});
        // Waiting for the child to end, for up to 60 seconds, puts the reservation in the tables
        // before the click and makes its whole output readable.
        EXPECT_TRUE(second.waitForFinished(60000));
        for (const QByteArray& line : second.readAllStandardOutput().split('\n'))
            if (line.startsWith("R ")) reserved = line.mid(2).toInt();
        d->btnDelete->click();
    });
    ui_->queueAnswer(plat::BtnNo); // the return question that follows
    form_->DeleteBtn->click();
    // A 0 would mean that the child reserved nothing, and the unchanged batch below would then
    // prove nothing about the race.
    ASSERT_GT(reserved, 0);
    EXPECT_EQ(count("select count(*) from IvMaster where MasterIdCode = ?", {b}), 1);
    EXPECT_EQ(count("select count(*) from IvDetail where IvMasterID = ?", {b}), 3);
    EXPECT_EQ(field(reserved, "IvStat"), "V");
    ASSERT_EQ(ui_->texts().size(), 1);
    EXPECT_TRUE(ui_->texts().first().startsWith("To delete a series"));
}

TEST_F(InvListFormTest, DeletePlateInRootModeMarksTheItemDeleted) {
    const int b = stock("000101", "AA");
    open();
    form_->actEditRootMode->trigger();
    selectItems({1});
    form_->DeleteSingleBtn->click();
    // The item is kept and marked Z, so row 1 is still in the list and reads Deleted.
    EXPECT_EQ(field(items(b)[1], "IvStat"), "Z");
    EXPECT_EQ(form_->InvDetailGrid->rows()->text(1, 0), "Deleted");
}

TEST_F(InvListFormTest, ClosingTellsTheMainWindowAndOffersTheSyncOnlyWhenAttended) {
    // Of the four rounds just one offers the sync: the batch has a pending N item and somebody is
    // attending the station.
    for (bool unattended : {false, true}) {
        for (bool pending : {false, true}) {
            inv().execSql("delete from IvDetail");
            inv().execSql("delete from IvMaster");
            stock("000101", pending ? "AN" : "AA");
            main_.calls.clear();
            main_.unattended = unattended;
            open();
            // Another user is set on purpose, so the CLERK1 found after closing must have been put
            // back by the close.
            Settings->SetUserID("SOMEONE");
            form_->close();
            QCoreApplication::processEvents();
            // Closing only schedules the form's deletion, and processEvents does not carry out a
            // deferred delete posted at this level. Sending it explicitly is what makes form_ null
            // below.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(form_.isNull());
            EXPECT_TRUE(main_.calls.contains("ChildFormClosed 1"));
            EXPECT_EQ(main_.calls.contains("PostMainCommand 3"), pending && !unattended)
                << pending << unattended;
            EXPECT_EQ(Settings->UserID(), "CLERK1");
            // CompS2 follows the pending item in the unattended rounds too, where no sync is
            // offered.
            EXPECT_EQ(ActiveCompany->CompS2, pending);
        }
    }
}

TEST_F(InvListFormTest, SummaryAndAssignmentFromTheLists) {
    stock("000101", "AAM");
    open();
    form_->BatchBtn->click();
    ASSERT_EQ(ui_->texts().size(), 1);
    EXPECT_TRUE(ui_->texts().first().startsWith("  2\tAvailable\r"));
    // Station assignment only on the title clerk's station.
    form_->InvDetailGrid->setCurrentRow(0);
    form_->DetailBtn->click();
    // Still the one text from the summary: the click on DetailBtn showed no box here.
    EXPECT_EQ(ui_->texts().size(), 1);
}
