#include "tests/app/ProgramProcess.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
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
    QDirIterator it(folder, {"*.lock", "*.LCK", "*.lck"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        testing_support::setEntryAge(it.next(), 3600);
}

// True once the program counts its data root as set up: the schedule in the
// settings' [APPLICATION] section. A station's own section gets the schedule
// first, so a start killed between the two writes is a first start cut short,
// where an empty database file counts as a new one.
bool rootSetUp(const QString& dataRoot) {
    const QString text = readText(dataRoot + "PLCONFIG.INI");
    const qsizetype section = text.indexOf("[APPLICATION]");
    if (section < 0)
        return false;
    const qsizetype next = text.indexOf("\n[", section);
    return text.mid(section, next < 0 ? -1 : next - section).contains("\nNextDailyProcessingTime=");
}

} // namespace

TEST(ProgramStart, AnEmptiedStandInDatabaseIsFoundAtStart) {
    TempDataRoot root;
    const QString dataRoot = root.dataRoot();
    const QString standIn = dataRoot + "VORCOM32/StandIn/";
    auto first = startProgram(root, {"--demo-company"});
    ASSERT_TRUE(first->waitForStarted(10000));
    // Set up once: the first start's schedule is written after the table work.
    ASSERT_TRUE(waitFor([&] { return rootSetUp(dataRoot); }, 120000)) << first->readAllStandardError().toStdString();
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
    // A start that ended by itself did so before the kill.
    const std::string seen = "Error.log: " + log.toStdString() + "\nthe second start " +
                             (second->exitStatus() == QProcess::NormalExit
                                  ? "ended by itself, exit code " + std::to_string(second->exitCode())
                                  : std::string("was still running")) +
                             "; its error output:\n" + second->readAllStandardError().toStdString();
    ASSERT_TRUE(found) << seen;
    EXPECT_TRUE(log.contains(named)) << seen;
}
