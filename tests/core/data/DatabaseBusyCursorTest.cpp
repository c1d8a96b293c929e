// A short write that meets another station's lock on the database waits for
// it with the busy cursor showing, then goes through; held past the bound, it
// fails with the busy error and nothing of it is written.
#include "core/data/DatabaseBusyCursor.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"

#include <QTemporaryDir>
#include <atomic>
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
    std::atomic<int> shown{0};
    std::atomic<bool> cursor{false};
};

// Another station on the same file: takes the write lock (a transaction of
// its own) or the read lock (a walk through the table while this station
// commits), and lets go once this station shows the busy cursor, or when
// told.
class OtherStation {
public:
    enum Lock { Write, Read };
    OtherStation(const QString& file, Lock lock, const Screen& screen, bool releaseWhenShown)
        : thread_([this, file, lock, &screen, releaseWhenShown] {
              sqlite3* h = nullptr;
              sqlite3_open(file.toUtf8().constData(), &h);
              sqlite3_stmt* walk = nullptr;
              if (lock == Write) {
                  sqlite3_exec(h, "BEGIN IMMEDIATE; INSERT INTO Log VALUES ('other')", nullptr, nullptr, nullptr);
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

} // namespace

TEST(DatabaseBusyCursorTest, AWriteWaitsForAnotherStationsLockWithTheBusyCursor) {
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
    InstallDatabaseBusyCursor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Screen screen;
        plat::setUi(&screen);
        db::Database& d = db::Database::atPath(dir.path());
        d.execSql("create table Log (Val varchar(20))");
        d.setBusyTimeout(c.releasedWhenShown ? db::Database::DefaultBusyTimeoutMs : 1000);
        {
            OtherStation other(d.filePath(), c.lock, screen, c.releasedWhenShown);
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
            EXPECT_EQ(screen.shown, 1);
            EXPECT_FALSE(screen.cursor); // gone when the wait ended
        }
        // All of it or none of it.
        const int mine = d.scalar("select count(*) from Log where Val like 'mine%'").toInt();
        EXPECT_EQ(mine, c.releasedWhenShown ? 2 : 0);
        EXPECT_FALSE(d.inTransaction());
        db::Database::closeAll();
        plat::setUi(nullptr);
    }
    UninstallDatabaseBusyCursor();
}
