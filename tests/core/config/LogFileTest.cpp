#include "core/config/TAutoLog.h"
#include "core/config/TLogFile.h"
#include "platform/Clock.h"
#include "platform/IoError.h"
#include "platform/db/Error.h"
#include "tests/common/StrayLogEntries.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using testing_support::readFile;
using testing_support::TempDataRoot;
using testing_support::writeFile;

namespace {
const QDateTime At(QDate(2026, 3, 4), QTime(14, 5, 6));
}

TEST(LogFile, FullFileNameRules) {
    TLogFile log("/data/LOGS", "Error.log");
    EXPECT_EQ(log.FullFileName(), "/data/LOGS/Error.log");
    log.LogFileName = "Trace";
    EXPECT_EQ(log.FullFileName(), "/data/LOGS/Trace.LOG");
    log.LogFileName = "/elsewhere/own.txt";
    EXPECT_EQ(log.FullFileName(), "/elsewhere/own.txt");
    log.LogFileName.clear();
    EXPECT_THROW(log.FullFileName(), db::Abort);
}

TEST(LogFile, FirstEntryCreatesHeaderThenLineFormat) {
    TempDataRoot root;
    plat::ScopedFixedClock clock(At);
    TLogFile log(root.path(), "Error.log");
    log.AppVersion = "123456789";
    log.WriteEntry("boom", TLogLevel::Error);
    log.WriteEntry("plain", TLogLevel::Progress, false);
    log.WriteEntry("hidden", TLogLevel::I, true, true);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(readFile(root.path() + "/Error.log"), "Log File - 03/04/2026 2:05:06 PM\r\n"
                                                    "03/04/2026 2:05:06 PM  E 1234567 boom\r\n"
                                                    "\t\t\t  1234567 plain\r\n");
}

TEST(LogFile, EmptyVersionLeavesTwoBlanksAfterTheTag) {
    TempDataRoot root;
    plat::ScopedFixedClock clock(At);
    TLogFile log(root.path(), "x.log");
    log.Open("Caption");
    log.WriteEntry("text", TLogLevel::A);
    EXPECT_TRUE(log.IsOpen());
    log.Close();
    EXPECT_EQ(readFile(root.path() + "/x.log"), "Caption - 03/04/2026 2:05:06 PM\r\n"
                                                "03/04/2026 2:05:06 PM  A  text\r\n");
}

TEST(LogFile, ClearWithAndWithoutHeader) {
    TempDataRoot root;
    plat::ScopedFixedClock clock(At);
    TLogFile log(root.path(), "OvrNight.Log");
    log.WriteEntry("x");
    log.Clear(false, "Overnight Log");
    EXPECT_FALSE(QFile::exists(root.path() + "/OvrNight.Log"));
    log.Clear(true, "Overnight Log");
    EXPECT_EQ(readFile(root.path() + "/OvrNight.Log"), "Overnight Log - 03/04/2026 2:05:06 PM\r\n");
}

TEST(LogFile, MissingFolderRaisesAndLeavesTheLogClosed) {
    TLogFile log("/nonexistent-folder-for-test", "Error.log");
    EXPECT_ANY_THROW(log.WriteEntry("x"));
    EXPECT_FALSE(log.IsOpen());
}

// A log's name taken by something that is no plain file is refused at once,
// saying what lies there: a named pipe nobody reads never holds the writer,
// and a link to a device never swallows the lines.
TEST(LogFile, AStrayEntryAtTheLogsNameIsRefusedWithoutWaiting) {
    for (const auto& [kind, what] : testing_support::StrayLogEntries) {
        SCOPED_TRACE(what);
        TempDataRoot root;
        const QString path = root.path() + "/DMVForms.log";
        ASSERT_TRUE(testing_support::makeStrayEntry(kind, path));
        TLogFile log(root.path(), "DMVForms.log");
        QString refused;
        EXPECT_TRUE(testing_support::endsWithoutAPipeReader({path, path + ".pipe"}, [&] {
            try {
                log.WriteEntry("x");
            } catch (const plat::IoError& e) {
                refused = e.message();
            }
        }));
        EXPECT_EQ(refused, "I/O error opening " + path + ": it is " + what + ", not a plain file");
        EXPECT_FALSE(log.IsOpen());
    }
}

TEST(LogFile, MergeSideFileLinesOnTopInReverse) {
    TempDataRoot root;
    TLogFile log(root.path(), "m.log");
    writeFile(root.path() + "/m.log", "X\r\n");
    writeFile(root.path() + "/m.log~", "A\r\nB\r\nC\r\n");
    log.MergePendingLines();
    EXPECT_EQ(readFile(root.path() + "/m.log"), "C\r\nB\r\nA\r\nX\r\n");
    EXPECT_FALSE(QFile::exists(root.path() + "/m.log~"));
}

TEST(LogFile, TrimKeepsUpToTheEndOfTheCutLine) {
    TempDataRoot root;
    QByteArray content(1000, 'a');
    content[530] = '\r';
    content[531] = '\n';
    writeFile(root.path() + "/t.log", content);
    TLogFile log(root.path(), "t.log");
    log.TrimToFraction(0.5);
    EXPECT_EQ(readFile(root.path() + "/t.log"), content.left(530));
}

TEST(AutoLog, AppendsTimeStampedOrPlainLines) {
    TempDataRoot root;
    plat::ScopedFixedClock clock(At);
    TAutoLog log;
    log.LogFilePath = root.path();
    log.LogFileName = "ESDUpdate.Log";
    log.Add("one");
    log.TimeStamp = false;
    log.Add("two");
    EXPECT_EQ(readFile(root.path() + "/ESDUpdate.Log"), "03/04/2026 2:05:06 PM one\r\ntwo\r\n");
}
