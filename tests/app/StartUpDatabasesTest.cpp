#include "tests/app/ProgramProcess.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <csignal>

// The host stand-in keeps its state in a database of its own beside the
// data root's. Emptied while the program was down, it is found at the next
// start (with the demonstration set-up, which calls the stand-in), moved
// aside and named in the error log, before the stand-in makes its tables
// again.
namespace {

void ageLockFilesLeftIn(const QString& folder) {
    const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-3600);
    QDirIterator it(folder, {"*.lock", "*.LCK", "*.lck"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile lock(it.next());
        if (lock.open(QIODevice::ReadWrite))
            lock.setFileTime(longAgo, QFileDevice::FileModificationTime);
    }
}

} // namespace

TEST(ProgramStart, AnEmptiedStandInDatabaseIsFoundAtStart) {
    TempDataRoot root;
    const QString dataRoot = root.dataRoot();
    const QString standIn = dataRoot + "VORCOM32/StandIn/";
    auto first = startProgram(root, {"--demo-company"});
    ASSERT_TRUE(first->waitForStarted(10000));
    // Set up once: the first start's schedule is written after the table work.
    ASSERT_TRUE(waitFor([&] { return readText(dataRoot + "PLCONFIG.INI").contains("NextDailyProcessingTime"); },
                        120000))
        << first->readAllStandardError().toStdString();
    ASSERT_TRUE(QFileInfo(standIn + "plovan.sqlite").size() > 0);
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(10000));
    // The kill may land between a lock's making and its naming its holder:
    // such a lock is taken over only once stale. The crash counts as long
    // past, so what it left is stale at the next start.
    ageLockFilesLeftIn(dataRoot);

    QFile(standIn + "plovan.sqlite").resize(0);
    auto second = startProgram(root, {"--demo-company"});
    ASSERT_TRUE(second->waitForStarted(10000));
    const auto aside = [&] { return QDir(standIn).entryList({"plovan.sqlite.DAMAGED-*"}, QDir::Files); };
    const QString named = QDir::toNativeSeparators(standIn + "plovan.sqlite") + " is damaged (the file is empty)";
    const bool found = waitFor([&] { return !aside().isEmpty(); }, 120000);
    // The file is moved aside before its notice reaches the log.
    waitFor([&] { return readText(dataRoot + "LOGS/Error.log").contains(named); }, 30000);
    const QString log = readText(dataRoot + "LOGS/Error.log");
    second->kill();
    second->waitForFinished(10000);
    ASSERT_TRUE(found) << log.toStdString();
    EXPECT_TRUE(log.contains(named)) << log.toStdString();
}
