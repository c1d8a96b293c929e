/*
 * Exercises the list of waiting inventory changes against a fixture database: how marked items are
 * grouped into rows, how a row is withdrawn, who may hold the list, and what sending and receiving
 * do to it. Most tests stock items with a status per serial, call Build to fill the VuroInvxlist
 * table, and then read that table or the item and counter tables back with SQL. Because the table
 * is shared, a lock file admits one holder at a time. The later tests drive the same table through
 * the form and ReceiveTransfers, with seeded host records supplying the answers.
 */
#include "inventory/stock/TInvSelectionEngine.h"
#include "inventory/stock/TInvUpdateList.h"
#include "inventory/windows/TVuroInvxForm.h"
#include "platform/StationLock.h"
#include "tests/common/TestSupport.h"
#include "tests/inventory/InvStandInFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSysInfo>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {
// The list rows as "tag low-high count letter station name".
QStringList listRows() {
    // A row without a station id leaves two spaces between the letter and the name, as in "10 M
    // FRONT X". The closing X is the IvReturn value of a row that has just been built.
    QStringList out;
    db::Stmt st = db::Database::inventory().connection().prepare(
        "select IvTagCode, IvSerialLow, IvSerialHigh, IvCount, IvStatus, StationID, IvStationName, IvReturn "
        "from VuroInvxlist order by rowid");
    while (st.step())
        out << QString("%1 %2-%3 %4 %5 %6 %7 %8")
                   .arg(st.text(0), st.text(1), st.text(2), st.text(3), st.text(4), st.text(5), st.text(6),
                        st.text(7));
    return out;
}
} // namespace

// Each build uses a new TInvUpdateList on the fixture's data module, so nothing carries over in
// the object. What is compared is the stored table, not the value Build returns.
class InvUpdateListTest : public StockFixture {
protected:
    QStringList build() {
        TInvUpdateList list(*dm_);
        list.Build();
        return listRows();
    }
};

// A row covers serials that follow one another and agree in tag code, letter and station; a change
// in one of these, or a missing serial, starts a new row. Each case stocks its items in a lambda
// so that the work waits until the loop has emptied the tables.
TEST_F(InvUpdateListTest, RangesOfConsecutiveSerials) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        QStringList rows;
    } cases[] = {
        {"ten in a row", [&] { stock("000101", "NNNNNNNNNN"); }, {"2027 000101-000110 10 M  FRONT X"}},
        {"gap",
         [&] { stock("000101", "NNNNANNNNN"); },
         {"2027 000101-000104 4 M  FRONT X", "2027 000106-000110 5 M  FRONT X"}},
        {"station",
         [&] {
             // Six items start at station 2 and indexes 3 to 5 move to station 3, so the split
             // falls between 000103 and 000104.
             const int b = stock("000101", "NNNNNN", "M", 2);
             for (int i = 3; i < 6; ++i) setItem(items(b)[i], {{"StationID", 3}});
         },
         {"2027 000101-000103 3 M 2 BACK X", "2027 000104-000106 3 M 3 LOT X"}},
        {"letter",
         [&] {
             // Only the letter differs here: indexes 2 and 3 are 000103 and 000104, which leave
             // the M row although the serials run on.
             const int b = stock("000101", "NNNN", "M");
             setItem(items(b)[2], {{"IvPoliceID", "D"}});
             setItem(items(b)[3], {{"IvPoliceID", "D"}});
         },
         {"2027 000101-000102 2 M  FRONT X", "2027 000103-000104 2 D  FRONT X"}},
        {"across batches",
         [&] {
             // The second batch begins right after the first ends, so batch borders alone must not
             // split a row.
             stock("000101", "NNN");
             stock("000104", "NNN");
         },
         {"2027 000101-000106 6 M  FRONT X"}},
        {"two tag codes, one template",
         [&] {
             // The serials would join into 000101-000106, but the two types carry different tag
             // codes and must stay apart.
             stock("000101", "NNN", "M", 0, 4);
             stock("000104", "NNN", "M", 0, 5);
         },
         {"VRP 000101-000103 3 M  FRONT X", "VRPIV 000104-000106 3 M  FRONT X"}},
        {"deleted batch",
         [&] {
             // The batch is removed by its master id after stocking, and none of its three serials
             // may show up in the list.
             const int gone = stock("000101", "NNN");
             stock("000201", "NN");
             inv().execSql("delete from IvMaster where MasterIdCode = ?", {gone});
         },
         {"2027 000201-000202 2 M  FRONT X"}},
        {"station name",
         [&] {
             // Station 9 has no name in the fixture, so its row is still listed with an empty name
             // instead of being dropped.
             const int b = stock("000101", "NNN", "M", 3);
             setItem(items(b)[2], {{"StationID", 9}});
         },
         {"2027 000101-000102 2 M 3 LOT X", "2027 000103-000103 1 M 9  X"}},
    };
    for (const Case& c : cases) {
        // The cases share one database, so the stock of the previous case goes first. The list
        // table itself is not cleared here: Build has to replace the old rows, or the exact
        // comparison below would fail.
        inv().execSql("delete from IvDetail");
        inv().execSql("delete from IvMaster");
        c.setUp();
        EXPECT_EQ(build(), c.rows) << c.name;
    }
}

// Withdrawing a row has to undo the marking completely: status, station, letter, dates and saved
// originals. The batch counters are then compared with what Resync leaves, which shows that the
// running updates had not drifted.
TEST_F(InvUpdateListTest, WithdrawalRestoresStatusAndStationAndCountersAsResync) {
    const int b = stock("000101", "AAAAAA");
    for (int id : items(b)) setItem(id, {{"StationID", 2}});
    TInvSelectionEngine engine(*dm_);
    engine.Mode = TInvSelectionEngine::DailyMode;
    QList<TInvSelectionEngine::Row> rows;
    // Five of the six items are marked and the last stays available, which is why the first
    // counter reads 1 after the change and 6 after the withdrawal.
    for (int id : items(b).mid(0, 5)) rows << TInvSelectionEngine::Row{id, "A", "Available"};
    ASSERT_EQ(engine.ApplyStatusToSelection(rows, "M", "", -1), 5);
    EXPECT_EQ(counters(b)[0], 1);

    TInvUpdateList list(*dm_);
    ASSERT_EQ(list.Build(), 1);
    // Withdraw takes the rowid of a list row. Build made just one, so the smallest rowid is that
    // row, and the result is the number of items restored.
    EXPECT_EQ(list.Withdraw(count("select min(rowid) from VuroInvxlist")), 5);
    EXPECT_EQ(TInvUpdateList::RowCount(), 0);
    // The count is 6 because the item that was never marked must meet the same conditions as the
    // five restored ones. Checking the columns for null shows that no trace of the change is left
    // behind.
    EXPECT_EQ(count("select count(*) from IvDetail where IvMasterID = ? and IvStat = 'A' and StationID = 2 and "
                    "IvOrigStat is null and OrigStationID is null and IvPoliceID is null and IvIssueDate is null",
                    {b}),
              6);
    const auto afterWithdrawal = allCounters();
    // False together with unchanged counters means that Resync found nothing to alter.
    EXPECT_FALSE(dm_->Resync());
    EXPECT_EQ(allCounters(), afterWithdrawal);
    EXPECT_EQ(counters(b)[0], 6);
}

// The list row can be older than the items it describes. Withdraw must look at the items' present
// state, return 0 and leave both status and counters alone.
TEST_F(InvUpdateListTest, WithdrawingASettledRowChangesNothing) {
    const int b = stock("000101", "NNN", "M");
    TInvUpdateList list(*dm_);
    ASSERT_EQ(list.Build(), 1);
    // The host settled the range meanwhile.
    for (int id : items(b)) setItem(id, {{"IvStat", "M"}, {"IvPoliceID", QVariant()}});
    // Taken after the items were edited directly, so the later comparison covers Withdraw alone.
    const auto before = allCounters();
    EXPECT_EQ(list.Withdraw(count("select min(rowid) from VuroInvxlist")), 0);
    EXPECT_EQ(count("select count(*) from IvDetail where IvStat = 'M'"), 3);
    EXPECT_EQ(allCounters(), before);
}

// Both objects live in the same process, so the lock must tell holders apart by object and not
// merely by process id.
TEST_F(InvUpdateListTest, TheListIsHeldByOneStationAtATime) {
    TInvUpdateList first(*dm_), second(*dm_);
    ASSERT_TRUE(first.Lock());
    EXPECT_FALSE(second.Lock());
    stock("000101", "NN");
    // Puts one row in the table, so that an unwanted clearing by the refused dialog would be
    // noticed.
    first.Build();
    // The refused dialog says so and empties nothing.
    TVuroInvxForm form(*dm_);
    // Prepare fails while the first object holds the lock.
    EXPECT_FALSE(form.Prepare());
    // The clerk is told who holds the list: this process, on this machine.
    ASSERT_EQ(ui_->texts().size(), 1);
    // The first arg call fills %1 and %2 together; the chained calls then fill the lowest marker
    // left, %3 and then %4.
    EXPECT_EQ(ui_->texts().first(),
              QStringLiteral("%1\nHeld by machine %2, process %3 (lock file %4).")
                  .arg(TInvUpdateList::InUseText, QSysInfo::machineHostName())
                  .arg(QCoreApplication::applicationPid())
                  .arg(QDir(inv().path()).filePath(TInvUpdateList::LockFileName)));
    EXPECT_EQ(TInvUpdateList::RowCount(), 1);
    // Releasing is enough for the waiting object to succeed; it needs no rebuilding.
    first.Unlock();
    EXPECT_TRUE(second.Lock());
}

TEST_F(InvUpdateListTest, ALockWhoseHolderHasEndedIsTakenOver) {
    const QString path = QDir(inv().path()).filePath(TInvUpdateList::LockFileName);
    // The last argument is the age in seconds. At 0 the lock is fresh, so it can be taken over
    // only because its process has ended.
    testing_support::writeStationLock(path, testing_support::DeadProcessId, QString(), 0);
    TInvUpdateList list(*dm_);
    EXPECT_TRUE(list.Lock());
    list.Unlock();
    // A station of another machine that stopped renewing the lock a day ago
    // (it lost power) has given it up too; one that renewed it just now has not.
    testing_support::writeStationLock(path, 4321, "FAR-STATION", 24 * 3600);
    EXPECT_TRUE(list.Lock());
    list.Unlock();
    // Machine and process are the same as in the stale case and only the age differs, so age
    // decides for a holder on another machine.
    testing_support::writeStationLock(path, 4321, "FAR-STATION", 0);
    EXPECT_FALSE(list.Lock());
    EXPECT_TRUE(list.RefusedText().contains("machine FAR-STATION, process 4321")) << list.RefusedText().toStdString();
}

// A damaged entry where the list's lock file belongs (a 300 MB sparse file,
// a named pipe, a folder, a link) never blocks the station: while it is
// fresh the lock is refused at once and the clerk is told the file and what
// lies there; once it has not changed for the lock time it is taken over.
TEST_F(InvUpdateListTest, ADamagedLockFileNeverHangsAndIsTakenOverOnceStale) {
    const QString path = QDir(inv().path()).filePath(TInvUpdateList::LockFileName);
    for (const auto& [kind, what] : testing_support::DamagedLocks) {
        // Every kind of entry is tried fresh and then stale. The 180 seconds set for the stale
        // round must exceed the lock time for the takeover to happen.
        for (const bool stale : {false, true}) {
            SCOPED_TRACE(std::string(what) + (stale ? ", stale" : ", fresh"));
            QFile::remove(path + ".pipe"); // the pipe a link points to
            ASSERT_TRUE(testing_support::makeStrayEntry(kind, path));
            ASSERT_TRUE(testing_support::setEntryAge(path, stale ? 3 * 60 : 0));
            TInvUpdateList list(*dm_);
            // One comparison covers both rounds: refused when fresh, granted when stale.
            EXPECT_EQ(list.Lock(), stale);
            if (stale) {
                list.Unlock();
                // After takeover and release the path must be free, or the next kind could not
                // start clean.
                EXPECT_FALSE(QFileInfo::exists(path));
                continue;
            }
            // Named as damaged first, before what the caller says of its work.
            EXPECT_TRUE(list.RefusedText().startsWith("The lock file " + path + " is damaged"))
                << list.RefusedText().toStdString();
            EXPECT_TRUE(list.RefusedText().contains(what)) << list.RefusedText().toStdString();
            // A refused lock leaves the entry in place, so it is cleared before the stale round
            // creates it again.
            ASSERT_TRUE(plat::StationLock::ClearDamaged(path));
        }
    }
}

// ---- sending and transfers through the stand-in ---------------------------------------------------

class InvUpdateSendTest : public InvStandInFixture {};

TEST_F(InvUpdateSendTest, SendAnswersEveryRangeWithItsCodeAndMessages) {
    // One range per answer: 0 done, 0 given to a station (an assignment
    // travels without a letter), 2 not known there, 3 not on hand, 4 another
    // station's, 5 transmitted.
    const int ok = stock("000101", "NN", "M");
    stock("000201", "NN", "S");
    stock("000301", "NN", "M");
    stock("000401", "NN", "M");
    stock("000501", "NN", "M");
    stock("000601", "NN", "M");
    // Each seeding prepares one answer: station T1 with O succeeds, D gives 3, station T2 gives 4
    // and T gives 5. Serials 000301 and 000302 are left out on purpose, which gives 2.
    InventoryStateRecords::SeedItems(store(), account(), "2027", {"000101", "000102"}, "T1", "O");
    InventoryStateRecords::SeedItems(store(), account(), "2027", {"000201", "000202"}, "T1", "O");
    InventoryStateRecords::SeedItems(store(), account(), "2027", {"000401", "000402"}, "T1", "D");
    InventoryStateRecords::SeedItems(store(), account(), "2027", {"000501", "000502"}, "T2", "O");
    InventoryStateRecords::SeedItems(store(), account(), "2027", {"000601", "000602"}, "T1", "T");

    TVuroInvxForm form(*dm_);
    ASSERT_TRUE(form.Prepare());
    // The ranges lie a hundred apart, so none merge and grid row r matches results[r].
    ASSERT_EQ(form.VuroInvxlistGrid->rowCount(), 6);
    EXPECT_TRUE(form.SendBtn->isEnabled());
    form.SendBtnClick();
    QStringList codes;
    const int results[] = {0, 0, 2, 3, 4, 5};
    for (int r = 0; r < 6; ++r) {
        // Moving the current cell makes the form show that row's messages, so it must come before
        // the message checks.
        form.VuroInvxlistGrid->setCurrentCell(r, 0);
        codes << form.VuroInvxlistGrid->item(r, 6)->text();
        const QString expected = InventoryStateRecords::StatusResultText(results[r]);
        // A code without a text of its own has no message, and the list box is then hidden rather
        // than empty.
        if (expected.isEmpty()) {
            EXPECT_TRUE(form.MessagesListBox->isHidden()) << r;
        } else {
            ASSERT_GE(form.MessagesListBox->count(), 1) << r;
            EXPECT_EQ(form.MessagesListBox->item(0)->text(), expected);
        }
    }
    // The inner query orders the rows first, so the joined codes read in list order.
    EXPECT_EQ(inv().scalar("select group_concat(IvReturn, '') from (select IvReturn from VuroInvxlist order by "
                           "rowid)")
                  .toString(),
              "002345");
    EXPECT_EQ(codes.first(), "Successful Update");
    EXPECT_EQ(count("select count(*) from IvDetail where IvMasterID = ? and IvStat = 'M'", {ok}), 2);
    // Items still waiting keep both buttons on.
    EXPECT_TRUE(form.SendBtn->isEnabled());
    EXPECT_TRUE(form.ExitBtn->isEnabled());
}

// With no transfer seeded the call still returns true, tells the clerk, and leaves the owner
// window enabled.
TEST_F(InvUpdateSendTest, NoTransfersFound) {
    QWidget owner;
    EXPECT_TRUE(ReceiveTransfers(*dm_, &owner));
    EXPECT_TRUE(shown().contains("No inventory transfer records were found."));
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(InvUpdateSendTest, ADownloadThatCouldNotStartLeavesTheSeedRowAndSaysNothingMore) {
    // Without a link the download cannot start. The row for T1 stays and the "none found" message
    // must not appear, since nobody was asked.
    link_.reset(); // no host
    QWidget owner;
    EXPECT_TRUE(ReceiveTransfers(*dm_, &owner));
    EXPECT_FALSE(shown().contains("No inventory transfer records were found."));
    EXPECT_EQ(TInvUpdateList::TransferState(), 1);
    EXPECT_EQ(inv().scalar("select StationID from VuroInvxlist").toString(), "T1");
}

TEST_F(InvUpdateSendTest, TransfersBecomeBatchesOnceUnknownAndOverlapsAreRefused) {
    stock("000050", "AAAAA"); // 000050..000054 held already
    // Three outcomes are set up: a free range, a range sharing 000052 to 000054 with stock already
    // held, and an unknown type.
    InventoryStateRecords::SeedTransfer(store(), account(), "T1", "2027", "000101", "000110", 10);
    InventoryStateRecords::SeedTransfer(store(), account(), "T1", "2027", "000052", "000060", 9);
    InventoryStateRecords::SeedTransfer(store(), account(), "T1", "ZZZZ", "000001", "000002", 2);
    const auto receive = [&] {
        // Registered before the call because the window opens during ReceiveTransfers and needs
        // its OK button clicked for the run to go on.
        WhenShown<TVuroRecInvxForm>([](TVuroRecInvxForm* d) {
            EXPECT_TRUE(d->OkBtn->isEnabled());
            d->OkBtn->click();
        });
        QWidget owner;
        ReceiveTransfers(*dm_, &owner);
    };
    receive();
    QStringList results;
    // Sorted by first serial, so the results come in a different order from the seeding.
    db::Stmt st = inv().connection().prepare(
        "select IvSerialLow, IvReturn, coalesce(Msg1, '') from VuroInvxlist order by IvSerialLow");
    while (st.step()) results << st.text(0) + " " + st.text(1) + " " + st.text(2);
    EXPECT_EQ(results, (QStringList{"000001 1 Inventory type  does not exist in the IvSelect table.  Inventory "
                                    "not added.",
                                    "000052 2 Duplicate inventory would be generated.  Inventory not added.",
                                    "000101 0 "}));
    EXPECT_EQ(count("select count(*) from IvDetail d join IvMaster m on m.MasterIdCode = d.IvMasterID where "
                    "m.IvSerialLow = '000101' and d.IvStat = 'A'"),
              10);
    // The same transfer again is duplicate inventory.
    InventoryStateRecords::SeedTransfer(store(), account(), "T1", "2027", "000101", "000110", 10);
    // The second run finds the batch made by the first, so the code turns from 0 to 2 and the
    // number of batches stays at one.
    receive();
    EXPECT_EQ(inv().scalar("select IvReturn from VuroInvxlist where IvSerialLow = '000101'").toString(), "2");
    EXPECT_EQ(count("select count(*) from IvMaster where IvSerialLow = '000101'"), 1);
}
