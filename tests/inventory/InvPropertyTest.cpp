/*
 * Checks the inventory data module from two sides: long random sequences of status and batch
 * operations, and several processes drawing items from one database at the same time. The first
 * test reads all counters, lets Resync recount them and compares the two readings. In the second,
 * the test program starts itself twice more, limited to the child test, which finds the shared
 * database through an environment variable. Each child prints the item ids it reserved, and the
 * parent joins them with its own to check the total.
 */
#include "InvFixture.h"
#include "inventory/stock/TInvSelectionEngine.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <random>

// Random sequences of every operation that changes statuses or batches:
// afterwards the recount finds nothing to change, so the counters were exact
// all along (one counting rule everywhere).
TEST_F(InvFixture, RandomOperationsKeepTheCountersExact) {
    // A fixed answer, so that an operation that asks for a return reason goes on unattended.
    InvHooks().askReturnReason = [](const QString&, QString& reason) {
        reason = "1";
        return true;
    };
    const QStringList letters{"A", "U", "S", "M", "D", "R", "V", "P", "T", "N", "Z"};
    // The seed fixes the order of the operations and the arguments drawn with pick. The items come
    // from the database's own random(), so they differ from run to run even with the same seed.
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        // Gives 0 to n - 1, so n must be above zero. The unsigned modulo keeps the result from
        // going negative.
        const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        batch(1, "AA001", 20);
        batch(1, "BB001", 20);
        batch(2, "S00001", 10);
        TInvSelectionEngine engine(*dm_);
        for (int step = 0; step < 250; ++step) {
            // Takes an item in whatever state earlier steps left it, so unusual transitions are
            // tried as well, such as a new status for an item already reserved.
            const QVariant anyId =
                inv().scalar("select DetailIdCode from IvDetail order by random() limit 1");
            int id = anyId.toInt();
            const QString letter = letters[pick(letters.size())];
            switch (pick(10)) {
            case 0: {
                QString serial, tag;
                int got = 0;
                dm_->ReserveNext(1 + pick(2), serial, got, tag);
                break;
            }
            case 1:
                dm_->SetItemStatus(letter, id, "", "", pick(2) ? "" : "4", "C1");
                break;
            case 2:
                dm_->SetItemStatusQuiet(letter, id, "", "", "", "");
                break;
            case 3: {
                TInvInfo info;
                info.DetailId = id;
                dm_->ReserveChosen(info);
                break;
            }
            case 4: {
                const QString serial =
                    inv().scalar("select IvSerial from IvDetail where DetailIdCode = ?", {id}).toString();
                if (pick(2))
                    dm_->ReserveSerial(serial);
                else {
                    // With id 0 and a serial, the item has to be found by its serial, unlike cases
                    // 1 and 2, which pass the id and no serial.
                    int none = 0;
                    dm_->SetItemStatus(letter, none, serial, "", "PRE", "C2", QDate(), 1);
                }
                break;
            }
            case 5: {
                TInvRec rec;
                rec.PlateItem.DetailId = id;
                // Half of the records carry a sticker serial that none of the starting batches
                // holds, such as NEW42 at step 42; the others have no sticker serial.
                rec.StickerItem.Serial = pick(2) ? QString("NEW%1").arg(step) : QString();
                rec.StickerItem.SeriesId = 2;
                dm_->SetRecStatus(pick(2) ? "A" : "P", rec, "C3");
                break;
            }
            case 6: {
                engine.Mode = 1 + pick(2);
                engine.StationType = pick(4);
                const int master = dm_->MasterIdOfDetail(id);
                QList<TInvSelectionEngine::Row> rows;
                {
                    // Up to five items of one batch, with their status as it is now. The inner
                    // block ends the statement's life before the engine starts to write.
                    db::Stmt st =
                        inv().connection().prepare("select DetailIdCode, IvStat from IvDetail where "
                                                   "IvMasterID = ? order by random() limit 5");
                    st.bindAll({master});
                    while (st.step())
                        rows.append({int(st.int64(0)), st.text(1), QString()});
                }
                const QStringList requests{"U", "A", "S", "M", "D", "R", "N"};
                engine.ApplyStatusToSelection(rows, requests[pick(requests.size())], pick(3) ? "" : "5",
                                              pick(2) ? -1 : 1 + pick(3));
                break;
            }
            case 7:
                // One draw in four goes through, so a whole batch is returned in about 6 of the
                // 250 steps and the other operations still find varied items.
                if (pick(4) == 0) {
                    engine.Mode = 1 + pick(2);
                    engine.ReturnBatch(dm_->MasterIdOfDetail(id));
                }
                break;
            case 8:
                // The letter repeats every 26 steps: steps 4 and 30 both give CE001, so a batch
                // can be added whose first serial was used before.
                if (pick(5) == 0)
                    dm_->AddBatch(QString("C%1").arg(char('A' + step % 26)) + "001", "", 1 + pick(5), "PASS",
                                  pick(2) ? "" : "D");
                break;
            case 9:
                dm_->CreatePreloadedItem(letter, "PASS", QString("PL%1").arg(step));
                break;
            }
        }
        // Must be read before Resync, which rewrites the counters. A counter that had drifted
        // would then differ between the two readings.
        const QList<QVariantList> before = allCounters();
        ASSERT_FALSE(dm_->Resync());
        EXPECT_EQ(allCounters(), before) << "seed " << seed;
        // Empties both tables so that the next seed can create the same starting batches again.
        inv().execSql("delete from IvDetail");
        inv().execSql("delete from IvMaster");
    }
}

// ---- two stations ------------------------------------------------------------------------------

namespace {
// Set by the parent for its children and read by the child test. The parent never sets it in its
// own environment, so an ordinary run skips the child test.
const char* kPropertyChildFolder = "PLOVAN_INV_CHILD_FOLDER";
}

// A station of the test below: reserves from series 1 until nothing is left
// and prints each item id it got. Runs only when started by that test.
TEST(InvTwoStationChild, ReserveUntilEmpty) {
    const QByteArray folder = qgetenv(kPropertyChildFolder);
    if (folder.isEmpty()) GTEST_SKIP() << "started only as another station";
    // The folder is set before the data module is created, so that the child works on the parent's
    // database and not on one of its own.
    db::Database::inventory().setPath(QString::fromLocal8Bit(folder));
    TInvDM dm;
    for (;;) {
        QString serial, tag;
        int id = 0;
        // True means that no item was reserved. A failure would end the loop just like an empty
        // series, so it is the parent's total that shows whether all went through.
        if (dm.ReserveNext(1, serial, id, tag)) break;
        // The parent looks for lines that begin with "R " among the test framework's own output,
        // so both sides must keep this form.
        printf("R %d\n", id);
        fflush(stdout);
    }
    db::Database::closeAll();
}

// Three stations reserve 3,000 items from one series as fast as they can,
// with a busy loop taking a processor beside them, each with the program's
// own busy time-out: every reservation goes through (a station waits for the
// others' commits instead of failing), and no item is given twice.
TEST_F(InvFixture, ThreeStationsOnALoadedMachineReserveEveryItemOnce) {
    // Two batches of 1500 make the 3,000 items, so the stations also have to pass together from
    // one batch to the next.
    const int first = batch(1, "AA0001", 1500, QDate(2026, 1, 1));
    const int second = batch(1, "BB0001", 1500, QDate(2026, 1, 2));
    const QString folder = inv().path();
    QProcess busyLoop;
    // This shell loop never ends by itself; it runs until the kill below.
    busyLoop.start("/bin/sh", {"-c", "while :; do :; done"});
    ASSERT_TRUE(busyLoop.waitForStarted());
    QList<QProcess*> children;
    // Two children and this process make the three stations.
    for (int i = 0; i < 2; ++i) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kPropertyChildFolder, folder);
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=InvTwoStationChild.ReserveUntilEmpty"});
        children << p;
    }
    // This station reserves as well.
    QList<int> ids;
    for (;;) {
        QString serial, tag;
        int id = 0;
        if (dm_->ReserveNext(1, serial, id, tag)) break;
        ids << id;
    }
    const int here = int(ids.size());
    for (QProcess* p : children) {
        // Waiting also collects what the child has written to its pipe, which nobody reads while
        // this station is busy reserving.
        EXPECT_TRUE(p->waitForFinished(240000));
        const QByteArray out = p->readAllStandardOutput();
        EXPECT_EQ(p->exitCode(), 0) << out.right(600).constData() << p->readAllStandardError().constData();
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("R ")) ids << line.mid(2).toInt();
        delete p;
    }
    busyLoop.kill();
    busyLoop.waitForFinished();
    EXPECT_GT(here, 0);
    EXPECT_LT(here, 3000); // the others had their turns
    // The list shows that no reservation is missing, the set that none is doubled: one id given
    // twice in place of another would leave 3000 in the list but 2999 in the set.
    EXPECT_EQ(ids.size(), 3000);
    EXPECT_EQ(QSet<int>(ids.begin(), ids.end()).size(), 3000);
    EXPECT_EQ(inv().scalar("select count(*) from IvDetail where IvStat = 'V'").toInt(), 3000);
    // The first counter falls by one for each item that stops being available, so both batches
    // must end at 0.
    EXPECT_EQ(counters(first)[0], 0);
    EXPECT_EQ(counters(second)[0], 0);
}
