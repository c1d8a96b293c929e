// A write that meets another station's lock on the database waits for it
// with the busy cursor and the holder named in the status line, then goes
// through; held past the bound, it fails with the busy error and nothing of
// it is written. Every wait of the window thread lets its events run
// meanwhile: a transaction's (at its BEGIN, its COMMIT never waits), a read
// of rows in blocks, a script's and a connection's first statements. A
// transaction off the window thread lets the other stations read while it
// runs, one of the window thread does not.
#include "core/data/DatabaseLockWait.h"
#include "platform/UiServices.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/RowBlockReader.h"
#include "platform/db/Transaction.h"
#include "tests/common/TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace {

// The test's screen, readable from the other station's thread.
class Screen : public plat::ScriptedUi {
public:
    void setBusy(bool busy) override {
        plat::ScriptedUi::setBusy(busy);
        if (busy)
            ++shown;
        cursor = busy;
    }
    void showStatus(const QString& text) override {
        plat::ScriptedUi::showStatus(text);
        if (!text.isEmpty())
            statuses << text;
    }
    std::atomic<int> shown{0};
    std::atomic<bool> cursor{false};
    QStringList statuses;
};

// Another station on the same file: takes the write lock (a transaction of
// its own), the whole lock (its transaction committing) or the read lock (a
// walk through the table while this station commits), and lets go once this
// station shows the busy cursor, or when told.
class OtherStation {
public:
    enum Lock { Write, Whole, Read };
    OtherStation(const QString& file, Lock lock, const Screen& screen, bool releaseWhenShown)
        : thread_([this, file, lock, &screen, releaseWhenShown] {
              sqlite3* h = nullptr;
              sqlite3_open(file.toUtf8().constData(), &h);
              sqlite3_stmt* walk = nullptr;
              if (lock == Write) {
                  sqlite3_exec(h, "BEGIN IMMEDIATE; INSERT INTO Log VALUES ('other')", nullptr, nullptr, nullptr);
              } else if (lock == Whole) {
                  sqlite3_exec(h, "BEGIN EXCLUSIVE; INSERT INTO Log VALUES ('other')", nullptr, nullptr, nullptr);
              } else {
                  sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
                  sqlite3_prepare_v2(h, "SELECT Val FROM Log", -1, &walk, nullptr);
                  sqlite3_step(walk);
              }
              holding_ = true;
              while (!release_ && !(releaseWhenShown && screen.shown > 0))
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              if (walk)
                  sqlite3_finalize(walk);
              sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
              sqlite3_close(h);
          }) {
        while (!holding_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~OtherStation() {
        release_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> holding_{false};
    std::atomic<bool> release_{false};
    std::thread thread_;
};

// Counts the window thread's timer ticks while `inside` is set.
struct WindowThreadTicks {
    WindowThreadTicks() {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (inside)
                ++ticks;
        });
        timer.start();
    }
    QTimer timer;
    bool inside = false;
    int ticks = 0;
};

// A fresh file in `dir` with its empty table Log, the waits shown on
// `screen`.
db::Database& lockWaitLogOnScreen(const QTemporaryDir& dir, Screen& screen) {
    plat::setUi(&screen);
    db::Database& d = db::Database::atPath(dir.path());
    d.execSql("create table Log (Val varchar(20))");
    return d;
}

} // namespace

TEST(DatabaseLockWaitTest, AWriteWaitsForAnotherStationsLockWithTheBusyCursor) {
    struct Case {
        const char* name;
        OtherStation::Lock lock;
        bool releasedWhenShown; // else held past the bound
    };
    const Case cases[] = {
        {"write lock, let go", OtherStation::Write, true},
        {"read lock while committing, let go", OtherStation::Read, true},
        {"write lock held past the bound", OtherStation::Write, false},
        {"read lock held past the bound", OtherStation::Read, false},
    };
    InstallDatabaseLockWait();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Screen screen;
        db::Database& d = lockWaitLogOnScreen(dir, screen);
        d.setBusyTimeout(c.releasedWhenShown ? db::Database::DefaultBusyTimeoutMs : 1000);
        WindowThreadTicks ticks;
        {
            OtherStation other(d.filePath(), c.lock, screen, c.releasedWhenShown);
            ticks.inside = true;
            try {
                db::Transaction tx(d);
                d.execSql("insert into Log values ('mine')");
                d.execSql("insert into Log values ('mine too')");
                tx.commit();
                EXPECT_TRUE(c.releasedWhenShown) << "went through past the bound";
            } catch (const db::Error& e) {
                EXPECT_FALSE(c.releasedWhenShown) << e.message().toStdString();
                EXPECT_EQ(e.code(), db::ErrorCode::Busy);
                EXPECT_TRUE(e.message().startsWith("The database is busy: another program holds a lock on " +
                                                   d.filePath()))
                    << e.message().toStdString();
            }
            ticks.inside = false;
            EXPECT_EQ(screen.shown, 1);
            EXPECT_FALSE(screen.cursor); // gone when the wait ended
            EXPECT_TRUE(screen.status().isEmpty()) << screen.status().toStdString();
        }
        // The wait, met before the transaction began (a reader too: the
        // transaction takes the whole lock at its BEGIN), runs off the window
        // thread: its timers ran meanwhile.
        EXPECT_GT(ticks.ticks, 0);
        // All of it or none of it.
        const int mine = d.scalar("select count(*) from Log where Val like 'mine%'").toInt();
        EXPECT_EQ(mine, c.releasedWhenShown ? 2 : 0);
        EXPECT_FALSE(d.inTransaction());
        db::Database::closeAll();
        plat::setUi(nullptr);
    }
    UninstallDatabaseLockWait();
}

// Another process holds the write lock: the clerk's save waits with the
// windows running, the status line naming the station that holds it (or
// the program, when that names no station); the holder lets go only when
// the window thread's own timer has seen that line, so the save can only
// go through when the window thread ran its events during the wait.
TEST(DatabaseLockWaitTest, TheWaitNamesWhoHoldsTheLockWhileTheWindowsRun) {
    struct Case {
        const char* name;
        QStringList helperArguments; // after the folder and table
        QString holder;              // %1: the holder's process
    };
    const Case cases[] = {
        {"a station of the data root", {"BACK"}, "station BACK (process %1)"},
        {"a program that names no station", {}, "db_test_helper (process %1) on this machine"},
    };
    InstallDatabaseLockWait();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Screen screen;
        db::Database& d = lockWaitLogOnScreen(dir, screen);
        QProcess holder;
        holder.start(testing_support::testProgramDir() + "/db_test_helper",
                     QStringList{"hold", dir.path(), "Log"} + c.helperArguments);
        ASSERT_TRUE(holder.waitForStarted()) << holder.errorString().toStdString();
        ASSERT_TRUE(holder.waitForReadyRead()) << "the helper did not take the lock";
        ASSERT_EQ(holder.readLine().trimmed(), "holding");
        const QString expected = DatabaseLockWaitText(c.holder.arg(holder.processId()), d.filePath());
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (screen.status() == expected) {
                watch.stop();
                holder.write("release\n");
            }
        });
        watch.start();
        d.execSql("insert into Log values ('mine')"); // its own commit
        EXPECT_FALSE(watch.isActive()) << "the status line never read: " << expected.toStdString() << "\nbut: "
                                       << screen.statuses.join(" | ").toStdString();
        EXPECT_EQ(screen.shown, 1);
        EXPECT_FALSE(screen.cursor);
        // The wait ran the window thread's events: the helper's end may have
        // been taken in already, and waitForFinished answers false for a
        // process that is no longer running.
        EXPECT_TRUE(holder.state() == QProcess::NotRunning ||
                    holder.waitForFinished(testing_support::scaledBound(30000)))
            << "the helper did not end";
        EXPECT_EQ(holder.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(holder.exitCode(), 0) << holder.readAllStandardError().toStdString();
        EXPECT_EQ(d.scalar("select group_concat(Val, ' ') from Log").toString(), "held mine");
        db::Database::closeAll();
        plat::setUi(nullptr);
    }
    UninstallDatabaseLockWait();
}

// What else the window thread waits for while another station's transaction
// holds the whole lock, each let go once the busy cursor shows: the window
// thread's timers run meanwhile, and each gets what it asked for.
TEST(DatabaseLockWaitTest, EveryWaitOfTheWindowThreadLetsItsEventsRun) {
    struct Case {
        const char* name;
        std::function<void(db::Database& d)> ready; // before the lock is taken
        std::function<QString(db::Database& d)> run; // what it got
        const char* got;
    };
    const Case cases[] = {
        {"a read of rows in blocks", [](db::Database&) {},
         [](db::Database& d) {
             const db::RowBlockReader reader(d.connection(), "Log", {"Val"}, QString(), {}, 10);
             QStringList read;
             reader.readTexts(nullptr, [&read](db::TextRow& row) {
                 read << row.text(0).toString();
                 return true;
             });
             return read.join(' ');
         },
         "first other"},
        {"a script", [](db::Database&) {},
         [](db::Database& d) {
             d.connection().execScript("insert into Log values ('one'); insert into Log values ('two');");
             return d.scalar("select group_concat(Val, ' ') from Log").toString();
         },
         "first other one two"},
        {"a connection's first statements", [](db::Database&) { db::Database::closeAll(); },
         [](db::Database& d) { return d.scalar("select group_concat(Val, ' ') from Log").toString(); },
         "first other"},
    };
    InstallDatabaseLockWait();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Screen screen;
        db::Database& d = lockWaitLogOnScreen(dir, screen);
        d.execSql("insert into Log values ('first')");
        c.ready(d);
        WindowThreadTicks ticks;
        QString got;
        {
            OtherStation other(d.filePath(), OtherStation::Whole, screen, true);
            ticks.inside = true;
            got = c.run(d);
            ticks.inside = false;
        }
        EXPECT_EQ(got, c.got);
        EXPECT_EQ(screen.shown, 1);
        EXPECT_GT(ticks.ticks, 0) << "the window thread's events did not run during the wait";
        db::Database::closeAll();
        plat::setUi(nullptr);
    }
    UninstallDatabaseLockWait();
}

// Another station (a process of its own) reads the file while a
// transaction of this station is open. One a worker runs takes the write
// lock only: the read goes on at once, and the transaction's COMMIT waits
// on the worker for the read to end, then goes through. One of the window
// thread holds the whole lock from its BEGIN: the read waits for its end,
// here past the reader's bound. (The window thread waits for the reader
// without running its events: its transaction may be open.)
TEST(DatabaseLockWaitTest, AnotherStationReadsWhileAWorkersTransactionRunsButNotWhileTheWindowThreads) {
    InstallDatabaseLockWait();
    QTemporaryDir dir;
    db::Database& d = db::Database::atPath(dir.path());
    d.execSql("create table Log (Val varchar(20))");
    d.execSql("insert into Log values ('first')");
    // The other station's read begun: what it said, once it read or gave up.
    QProcess reader;
    const auto readerSays = [&] {
        reader.start(testing_support::testProgramDir() + "/db_test_helper",
                     {"read", dir.path(), "Log", "300"});
        EXPECT_TRUE(reader.waitForStarted()) << reader.errorString().toStdString();
        EXPECT_TRUE(reader.waitForReadyRead(testing_support::scaledBound(10000)))
            << "the other station said nothing";
        return QString::fromLocal8Bit(reader.readLine().trimmed());
    };

    {
        SCOPED_TRACE("a worker's transaction");
        std::atomic<bool> inside{false}, commit{false}, committed{false};
        std::thread worker([&] {
            db::Transaction tx(d);
            d.execSql("insert into Log values ('worker')");
            inside = true;
            while (!commit)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            tx.commit();
            committed = true;
        });
        ASSERT_TRUE(
            testing_support::waitForStep("the worker's transaction began", [&] { return bool(inside); }));
        EXPECT_EQ(readerSays(), "reading");
        // The COMMIT meets the read and waits for it on the worker.
        commit = true;
        reader.write("release\n");
        const bool done = testing_support::waitForStep("the worker's transaction committed",
                                                       [&] { return bool(committed); });
        worker.join();
        ASSERT_TRUE(done);
        ASSERT_TRUE(testing_support::waitForStep("the other station ended",
                                                 [&] { return reader.state() == QProcess::NotRunning; }));
        EXPECT_EQ(reader.readAll().trimmed(), "released");
    }
    {
        SCOPED_TRACE("the window thread's transaction");
        db::Transaction tx(d);
        d.execSql("insert into Log values ('window')");
        EXPECT_EQ(readerSays(), "busy");
        // A read that went on all the same ends with its input. (Qt answers
        // false for a process it saw end already.)
        reader.closeWriteChannel();
        ASSERT_TRUE(reader.state() == QProcess::NotRunning || reader.waitForFinished());
        tx.commit();
    }
    EXPECT_EQ(d.scalar("select group_concat(Val, ' ') from Log").toString(), "first worker window");
    db::Database::closeAll();
    UninstallDatabaseLockWait();
}
