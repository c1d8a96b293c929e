// The one rule of the lock files shared between stations: who holds a lock
// and how long ago it was renewed decide whether another station may take it
// over; a refused station is told the holder and the file.
#include "platform/StationLock.h"
#include "platform/OffThread.h"
#include "tests/common/TestSupport.h"
#include "tests/common/TestTimeFactor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using plat::StationLock;
using testing_support::DeadProcessId;
using testing_support::makeStrayEntry;
using testing_support::setEntryAge;
using testing_support::StrayEntry;
using testing_support::writeStationLock;

TEST(StationLockTest, AnAbandonedLockIsTakenOverALiveOneNamesItsHolder) {
    struct Case {
        const char* name;
        qint64 pid;
        const char* machine; // empty: this machine
        qint64 ageSecs;
        bool takenOver;
    };
    const Case cases[] = {
        {"a process of this machine that has ended", DeadProcessId, "", 0, true},
        {"another machine, renewed just now", 4321, "FAR-STATION", 0, false},
        {"another machine, unrenewed for a minute", 4321, "FAR-STATION", 60, false},
        {"another machine, unrenewed for a day (lost power)", 4321, "FAR-STATION", 24 * 3600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("DEALIMPORT.LCK");
        writeStationLock(path, c.pid, QString::fromLatin1(c.machine), c.ageSecs);
        StationLock lock(path);
        EXPECT_EQ(lock.tryLock(0), c.takenOver);
        EXPECT_FALSE(lock.unusable());
        if (c.takenOver) {
            EXPECT_EQ(lock.holder(), QStringLiteral("machine %1, process %2")
                                         .arg(QSysInfo::machineHostName())
                                         .arg(QCoreApplication::applicationPid()));
        } else {
            const QString text = lock.busyText("Deals are being imported at another station.");
            EXPECT_EQ(text, "Deals are being imported at another station.\nHeld by machine FAR-STATION, process 4321 "
                            "(lock file " + path + ").");
        }
    }
}

TEST(StationLockTest, ALiveHolderOfThisMachineKeepsItAndItsFileIsRenewed) {
    QTemporaryDir dir;
    const QString path = dir.filePath("RegtComm.lck");
    StationLock first(path);
    ASSERT_TRUE(first.tryLock(0));
    // A second holder in this process waits like another station, is told who
    // holds the lock, and gets it once the first lets go.
    StationLock second(path);
    EXPECT_FALSE(second.tryLock(150));
    EXPECT_TRUE(second.busyText("Busy.").contains(
        QStringLiteral("process %1 (lock file %2)").arg(QCoreApplication::applicationPid()).arg(path)));

    // The holder renews its file: one set back by a day is current again
    // within a renewal period, so no station takes it over as stale.
    ASSERT_TRUE(setEntryAge(path, 24 * 3600));
    const QDateTime setBack = QFileInfo(path).lastModified();
    EXPECT_TRUE(testing_support::waitFor(
        [&] { return setBack.secsTo(QFileInfo(path).lastModified()) > 24 * 3600 - 60; },
        3 * StationLock::RenewEveryMs));
    EXPECT_FALSE(second.tryLock(0));

    first.unlock();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(second.tryLock(0));
}

TEST(StationLockTest, AFolderThatRefusesTheFileIsNoBusyStation) {
    QTemporaryDir dir;
    StationLock lock(dir.filePath("missing/AcctgIntrfc.lck"));
    EXPECT_FALSE(lock.tryLock(1000));
    EXPECT_TRUE(lock.unusable());
    EXPECT_TRUE(lock.unusableText().startsWith("The lock file " + dir.filePath("missing/AcctgIntrfc.lck") +
                                               " cannot be made"))
        << lock.unusableText().toStdString();
}

namespace {
// Bytes this process has read through read() and its kin so far.
qint64 bytesReadByThisProcess() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Runs `work` on a thread of its own and ends the test program when it has
// not returned within `seconds`: a lock that hangs fails the test at once
// instead of stalling the run.
template <class F> auto withinSeconds(int seconds, F&& work) {
    using R = decltype(work());
    auto done = std::make_shared<std::promise<R>>();
    std::future<R> result = done->get_future();
    std::thread([done, work] { done->set_value(work()); }).detach();
    if (result.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        ADD_FAILURE() << "hung for " << seconds << " s";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    return result.get();
}

} // namespace

// Anything at a lock's path that is not a lock file a station wrote - a
// 300 MB file, a named pipe, a folder, a link - is a damaged lock: it is
// judged by its directory entry alone (never opened, so a named pipe cannot
// block the station, and nothing of a large file is read), it keeps the lock
// while it changes and is taken over once it has not changed for the stale
// time; the clerk is told what lies at which path, before what the caller
// says of the work that waits. A folder that holds something is moved aside
// whole, never deleted.
// The station's clock may be off from the file system's (the server of a
// share) by minutes or years: a lock is taken over when it is stale by the
// file system's clock too, never because the station's clock says so alone.
TEST(StationLockTest, AStationWhoseClockIsOffNeverTakesOverALiveHolder) {
    struct Case {
        const char* name;
        qint64 clockOffSecs; // the station's clock ahead (+) or behind (-)
        qint64 ageSecs;      // unrenewed for, by the file system's clock
        bool takenOver;
    };
    const Case cases[] = {
        {"three minutes ahead, renewed just now", 3 * 60, 0, false},
        {"a year ahead, renewed just now", 365 * 24 * 3600, 0, false},
        {"a year behind, renewed just now", -365 * 24 * 3600, 0, false},
        {"a year ahead, unrenewed for three minutes", 365 * 24 * 3600, 3 * 60, true},
        {"a year behind, unrenewed for a day", -365 * 24 * 3600, 24 * 3600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("DEALIMPORT.LCK");
        writeStationLock(path, 4321, "FAR-STATION", c.ageSecs);
        // The station's clock, set from the file system's time of the lock.
        const qint64 stationNowMs =
            testing_support::entryModified(path).toMSecsSinceEpoch() + (c.ageSecs + c.clockOffSecs) * 1000;
        StationLock lock(path, [stationNowMs] { return stationNowMs; });
        EXPECT_EQ(lock.tryLock(0), c.takenOver);
        EXPECT_FALSE(lock.unusable());
        EXPECT_EQ(lock.holder(), c.takenOver ? QStringLiteral("machine %1, process %2")
                                                   .arg(QSysInfo::machineHostName())
                                                   .arg(QCoreApplication::applicationPid())
                                             : QStringLiteral("machine FAR-STATION, process 4321"));
    }
}

TEST(StationLockTest, ADamagedLockNeverHangsIsNamedAndIsTakenOverWhenStale) {
    struct Case {
        const char* name;
        StrayEntry stray;
        const char* told;
    };
    const Case cases[] = {
        {"a 300 MB file", StrayEntry::LargeFile, "it is a file of 314572800 bytes, more than the 4096 bytes allowed"},
        {"a named pipe", StrayEntry::NamedPipe, "it is a named pipe"},
        {"an empty folder", StrayEntry::EmptyFolder, "it is a folder"},
        {"a folder with a file", StrayEntry::FolderWithAFile, "it is a folder"},
        {"a link to a named pipe", StrayEntry::LinkToAPipe, "it is a link"},
        {"a link to an endless device", StrayEntry::LinkToZeros, "it is a link"},
    };
    for (const Case& c : cases) {
        for (const qint64 ageSecs : {qint64(0), qint64(60), qint64(24 * 3600)}) {
            SCOPED_TRACE(std::string(c.name) + ", unchanged for " + std::to_string(ageSecs) + " s");
            QTemporaryDir dir;
            const QString path = dir.filePath("RegtComm.lck");
            ASSERT_TRUE(makeStrayEntry(c.stray, path));
            ASSERT_TRUE(setEntryAge(path, ageSecs));
            const bool stale = ageSecs * 1000 > StationLock::StaleAfterMs;
            const qint64 readBefore = bytesReadByThisProcess();
            ASSERT_GE(readBefore, 0) << "no /proc/self/io";
            // The station's clock stands at the age given, read from the file
            // system's time of the entry: a step of the machine's clock while
            // the test runs leaves the age as set.
            const qint64 stationNowMs = testing_support::entryModified(path).toMSecsSinceEpoch() + ageSecs * 1000;
            StationLock lock(path, [stationNowMs] { return stationNowMs; });
            // Waiting a little: still no hang, still refused while it is fresh.
            EXPECT_EQ(withinSeconds(60, [&lock] { return lock.tryLock(300); }), stale);
            EXPECT_FALSE(lock.unusable());
            EXPECT_LT(bytesReadByThisProcess() - readBefore, 1024 * 1024);
            if (stale) {
                EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
                EXPECT_EQ(lock.holder(), QStringLiteral("machine %1, process %2")
                                             .arg(QSysInfo::machineHostName())
                                             .arg(QCoreApplication::applicationPid()));
                if (c.stray == StrayEntry::FolderWithAFile) {
                    const QStringList aside = QDir(dir.path()).entryList({"RegtComm.lck.damaged-*"}, QDir::Dirs);
                    ASSERT_EQ(aside.size(), 1);
                    EXPECT_EQ(testing_support::readFile(dir.filePath(aside[0] + "/notes.txt")), "keep me");
                }
                lock.unlock();
                EXPECT_FALSE(QFileInfo::exists(path));
            } else {
                EXPECT_EQ(lock.holder(), QString());
                EXPECT_EQ(withinSeconds(60, [&lock] { return lock.busyText("A transmission is running at another "
                                                                           "station."); }),
                          "The lock file " + path + " is damaged (" + c.told +
                              ", not a file a station writes); it is taken over once it has not changed for 2 "
                              "minutes.\nA transmission is running at another station.");
                EXPECT_TRUE(QFileInfo(path).exists() || QFileInfo(path).isSymLink()); // left alone
            }
        }
    }
}

namespace {

// Counts the mouse presses it receives.
struct ClickCounter : QObject {
    int presses = 0;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress)
            ++presses;
        return QObject::event(e);
    }
};

void clickOn(QObject* receiver) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &press);
}

} // namespace

// A lock another holder keeps is waited for on the window thread as any wait
// is: the window thread goes on turning (here, the other holder lets go from
// a timer of it) and counts as waiting, and the clerk's click meanwhile
// reaches its window once the lock is taken, not during the wait.
TEST(StationLockTest, AWaitOnTheWindowThreadKeepsItTurningAndHoldsTheClerksInput) {
    QTemporaryDir dir;
    const QString path = dir.filePath("TABLES.LCK");
    StationLock other(path);
    ASSERT_TRUE(other.tryLock(0));
    ClickCounter window;
    bool waiting = false;
    int pressesDuringTheWait = -1;
    QTimer::singleShot(0, [&] {
        waiting = plat::offThreadWorkRunning();
        clickOn(&window);
        pressesDuringTheWait = window.presses;
        other.unlock();
    });
    StationLock lock(path);
    EXPECT_TRUE(lock.tryLock(testing_support::scaledBound(60000)));
    EXPECT_TRUE(waiting);
    EXPECT_EQ(pressesDuringTheWait, 0);
    EXPECT_EQ(window.presses, 0);
    EXPECT_FALSE(plat::offThreadWorkRunning());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.presses, 1);
}

// A lock no station renews is waited for until it is taken over; the clerk
// is told so on the thread that asked for the lock, while the wait itself
// runs off it, and the wait ends when the entry goes.
TEST(StationLockTest, TheLongWaitIsToldOnTheThreadThatAsked) {
    QTemporaryDir dir;
    const QString path = dir.filePath("PLOVAN.INI.lock");
    writeStationLock(path, 4321, "FAR-STATION", 3 * StationLock::RenewEveryMs / 1000);
    const QDateTime lastChanged = testing_support::entryModified(path);
    StationLock lock(path);
    QThread* toldOn = nullptr;
    QDateTime takenOverAt;
    bool waiting = false;
    const bool taken = lock.tryLockUntilTakenOver(0, [&](const QDateTime& at) {
        toldOn = QThread::currentThread();
        takenOverAt = at;
        waiting = plat::offThreadWorkRunning();
        QFile::remove(path); // the station that stopped is cleared away
    });
    EXPECT_TRUE(taken);
    EXPECT_EQ(toldOn, QCoreApplication::instance()->thread());
    EXPECT_TRUE(waiting);
    // Taken over StaleAfterMs after the file's last change.
    EXPECT_LE(qAbs(lastChanged.addMSecs(StationLock::StaleAfterMs).msecsTo(takenOverAt)), 1000)
        << takenOverAt.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_TRUE(lock.isLocked());
}
