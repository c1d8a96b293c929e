// The program's one-instance guard: one holder at a time, free again the
// moment its holder is gone (whatever the holder left in the file), and taken
// without writing to the file. It sees the guard of an earlier build, which
// held it as a QLockFile on the same file, and that build sees it.
#include "platform/SingleInstance.h"
#include "tests/common/TestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using plat::SingleInstance;

namespace {

// A runtime folder of the test's own ($XDG_RUNTIME_DIR, which must be private).
class RuntimeFolder {
public:
    RuntimeFolder() : old_(qgetenv("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
    }
    ~RuntimeFolder() {
        if (old_.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", old_);
    }

private:
    QTemporaryDir dir_;
    QByteArray old_;
};

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

TEST(SingleInstanceTest, OneHolderAtATimeFreeOnceItIsGone) {
    RuntimeFolder runtime;
    auto first = std::make_unique<SingleInstance>(QStringLiteral("Guard"));
    ASSERT_TRUE(first->tryAcquire());
    EXPECT_TRUE(first->tryAcquire()); // held already
    SingleInstance second(QStringLiteral("Guard"));
    EXPECT_FALSE(second.tryAcquire());
    first.reset();
    EXPECT_TRUE(second.tryAcquire());
    EXPECT_EQ(contents(second.lockPath()), QByteArray()); // nothing written
}

// What a holder that died may have left at the guard's path: it is taken at
// once and left as it is.
TEST(SingleInstanceTest, WhatAHolderThatDiedLeftIsTakenAtOnce) {
    const QByteArray leftovers[] = {
        QByteArray(),
        // The lines a QLockFile of an earlier build wrote for a process that is gone.
        QByteArray::number(testing_support::DeadProcessId) + "\nplovan\n" + QSysInfo::machineHostName().toUtf8() +
            '\n' + QSysInfo::machineUniqueId() + '\n',
    };
    for (const QByteArray& left : leftovers) {
        SCOPED_TRACE(left.toStdString());
        RuntimeFolder runtime;
        SingleInstance guard(QStringLiteral("Guard"));
        QFile file(guard.lockPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(left);
        file.close();
        EXPECT_TRUE(guard.tryAcquire());
        EXPECT_EQ(contents(guard.lockPath()), left);
    }
}

TEST(SingleInstanceTest, AnEarlierBuildsLockFileAndThisGuardSeeEachOther) {
    RuntimeFolder runtime;
    SingleInstance guard(QStringLiteral("Guard"));
    {
        // The earlier build holds it.
        QLockFile earlier(guard.lockPath());
        earlier.setStaleLockTime(0);
        ASSERT_TRUE(earlier.tryLock(0));
        EXPECT_FALSE(guard.tryAcquire());
    }
    ASSERT_TRUE(guard.tryAcquire());
    // The earlier build starts while this one holds it: as it took a guard
    // (tried, then a stale one taken over), it is refused.
    QLockFile earlier(guard.lockPath());
    earlier.setStaleLockTime(0);
    EXPECT_FALSE(earlier.tryLock(0));
    EXPECT_FALSE(earlier.removeStaleLockFile());
    EXPECT_FALSE(earlier.tryLock(0));
}
