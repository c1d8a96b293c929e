// The one rule of the lock files shared between stations: who holds a lock
// and how long ago it was renewed decide whether another station may take it
// over; a refused station is told the holder and the file.
#include "platform/StationLock.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <gtest/gtest.h>

using plat::StationLock;
using testing_support::DeadProcessId;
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
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
    }
    EXPECT_TRUE(testing_support::waitFor(
        [&] {
            return QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()) < 60;
        },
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
} // namespace

// A stray file far larger than a lock file (here 64 MB of zeros without a
// line end, sparse so it costs no disk) is judged by its size and age alone:
// one that changed lately keeps the lock from every station, one unchanged
// for longer than the stale time is taken over; either way nothing of it is
// read (the process's read count stays far below its size), and the clerk is
// told why.
TEST(StationLockTest, AFileFarLargerThanALockIsNeverReadAndIsStaleByItsAge) {
    struct Case {
        const char* name;
        qint64 ageSecs;
        bool takenOver;
    };
    const Case cases[] = {
        {"changed just now", 0, false},
        {"unchanged for a minute", 60, false},
        {"unchanged for a day", 24 * 3600, true},
    };
    constexpr qint64 garbageBytes = 64 * 1024 * 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("RegtComm.lck");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(garbageBytes));
            f.close();
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-c.ageSecs),
                                      QFileDevice::FileModificationTime));
        }
        const qint64 readBefore = bytesReadByThisProcess();
        ASSERT_GE(readBefore, 0) << "no /proc/self/io";
        StationLock lock(path);
        EXPECT_EQ(lock.tryLock(0), c.takenOver);
        EXPECT_FALSE(lock.unusable());
        if (c.takenOver) {
            EXPECT_LT(QFileInfo(path).size(), StationLock::MaxLockFileBytes);
            EXPECT_EQ(lock.holder(), QStringLiteral("machine %1, process %2")
                                         .arg(QSysInfo::machineHostName())
                                         .arg(QCoreApplication::applicationPid()));
        } else {
            EXPECT_EQ(lock.holder(), QString());
            EXPECT_EQ(lock.busyText("A transmission is running at another station."),
                      "A transmission is running at another station.\nThe lock file " + path +
                          " is no lock file of this program (it is too large); it is taken over once it has not "
                          "changed for 2 minutes.");
            EXPECT_EQ(QFileInfo(path).size(), garbageBytes); // left alone
        }
        EXPECT_LT(bytesReadByThisProcess() - readBefore, 1024 * 1024);
    }
}
