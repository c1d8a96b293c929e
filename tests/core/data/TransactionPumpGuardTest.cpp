// Every test program runs with the guard of the program's debug build: a
// run of the window thread's events while its database connection holds a
// transaction open stops the program at once, naming the pump and the
// database, and so does a wait for another station's lock that cannot
// leave the window thread, naming the statement and where its transaction
// began. The same pumps outside a transaction, and a worker's own
// transaction while the window thread waits for it, run on.
#include "platform/OffThread.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <thread>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

struct GuardedPump {
    const char* name;
    std::function<void()> run; // ends by itself when nothing stops it
    const char* named;         // how the guard names it
};

const GuardedPump guardedPumps[] = {
    {"the one pump", [] { plat::pumpEventsHoldingInput(); },
     "plat::pumpEventsHoldingInput called from .* \\(TransactionPumpGuardTest\\.cpp:[0-9]+\\)"},
    {"a wait for work off the window thread", [] { plat::runOffThread([] {}); },
     "plat::runOffThread called from .* \\(TransactionPumpGuardTest\\.cpp:[0-9]+\\)"},
    {"a dialog's own loop",
     [] {
         QDialog asked;
         asked.setWindowTitle("Asked inside");
         QTimer::singleShot(0, &asked, &QDialog::accept);
         asked.exec();
     },
     "the event loop of the modal window \"Asked inside\" \\(.*\\)"},
    {"a nested loop",
     [] {
         QEventLoop loop;
         QTimer::singleShot(0, &loop, &QEventLoop::quit);
         loop.exec();
     },
     "an event loop \\(loop level [0-9]+, the program's main loop at 1\\)"},
    {"a plain run of the pending events", [] { QCoreApplication::processEvents(); },
     "a run of pending events outside any event loop"},
    {"a queued call run by sendPostedEvents",
     [] {
         QObject target;
         target.setObjectName("called");
         QMetaObject::invokeMethod(&target, [] {}, Qt::QueuedConnection);
         QCoreApplication::sendPostedEvents(&target);
     },
     "QCoreApplication::sendPostedEvents \\(a queued call to QObject \"called\"\\)"},
};

} // namespace

TEST(TransactionPumpGuardTest, APumpInsideATransactionStopsTheProgramNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    db::Database::atPath(dir.path()).execSql("CREATE TABLE Log (Val TEXT)");
    db::Database::closeAll();
    for (const GuardedPump& pump : guardedPumps) {
        SCOPED_TRACE(pump.name);
        EXPECT_DEATH(
            {
                db::Database& d = db::Database::atPath(dir.path());
                db::Transaction tx(d);
                d.execSql("INSERT INTO Log VALUES ('half written')");
                pump.run();
            },
            std::string(pump.named) + " ran the window thread's events while its transaction on .*plovan\\.sqlite is open");
    }
}

// Another station holds the lock (a connection of its own in the dying
// process) while the window thread waits where the wait cannot leave it:
// inside a transaction on another database.
TEST(TransactionPumpGuardTest, AWaitThatCannotLeaveTheWindowThreadStopsTheProgramNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir mine, theirs;
    for (const QTemporaryDir* dir : {&mine, &theirs})
        db::Database::atPath(dir->path()).execSql("CREATE TABLE Log (Val TEXT)");
    db::Database::atPath(mine.path()).execSql("INSERT INTO Log VALUES ('read')");
    db::Database::closeAll();
    const auto otherStationHolds = [](db::Database& d, const char* lock) {
        sqlite3* other = nullptr;
        sqlite3_open(d.filePath().toUtf8().constData(), &other);
        sqlite3_exec(other, lock, nullptr, nullptr, nullptr);
    };
    EXPECT_DEATH(
        {
            db::Database& mineDb = db::Database::atPath(mine.path());
            db::Database& theirsDb = db::Database::atPath(theirs.path());
            theirsDb.scalar("SELECT count(*) FROM Log");
            otherStationHolds(theirsDb, "BEGIN EXCLUSIVE");
            db::Transaction tx(mineDb);
            mineDb.execSql("INSERT INTO Log VALUES ('half written')");
            theirsDb.scalar("SELECT count(*) FROM Log");
        },
        "\"SELECT count\\(\\*\\) FROM Log\" waits on the window thread for another station's lock on "
        ".*plovan\\.sqlite inside the transaction on .*plovan\\.sqlite \\(the transaction began in "
        ".*TransactionPumpGuardTest\\.cpp:[0-9]+\\)");
}

TEST(TransactionPumpGuardTest, PumpsOutsideATransactionAndAWorkersOwnTransactionRunOn) {
    QTemporaryDir dir;
    db::Database& d = db::Database::atPath(dir.path());
    d.execSql("CREATE TABLE Log (Val TEXT)");
    for (const GuardedPump& pump : guardedPumps) {
        SCOPED_TRACE(pump.name);
        {
            db::Transaction tx(d);
            d.execSql("INSERT INTO Log VALUES ('written')");
            tx.commit();
        }
        pump.run();
    }
    // The worker's transaction, on a connection of its own folder, stays
    // open until the window thread has run a timer's event meanwhile.
    QTemporaryDir workerFolder;
    std::atomic<bool> windowThreadRan{false};
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] { windowThreadRan = true; });
    tick.start();
    plat::runOffThread([&] {
        db::Database& own = db::Database::atPath(workerFolder.path());
        db::Transaction tx(own);
        own.execSql("CREATE TABLE Work (Val TEXT)");
        while (!windowThreadRan)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        tx.commit();
    });
    EXPECT_EQ(d.scalar("SELECT count(*) FROM Log").toInt(), int(std::size(guardedPumps)));
    db::Database::closeAll();
}
