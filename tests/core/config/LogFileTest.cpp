#include "core/config/TAutoLog.h"
#include "core/config/TLogFile.h"
#include "platform/Clock.h"
#include "platform/IoError.h"
#include "platform/db/Error.h"
#include "tests/common/StrayLogEntries.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {

// One hundred numbered lines of ten bytes each ("line 001" and CR LF).
QByteArray hundredLines() {
    QByteArray out;
    for (int i = 1; i <= 100; ++i)
        out += QString("line %1\r\n").arg(i, 3, 10, QChar('0')).toUtf8();
    return out;
}

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Whether process `pid` waits for a lock of a file (a "->" line of /proc/locks).
bool waitsForAFileLock(pid_t pid) {
    QFile locks("/proc/locks");
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QRegularExpression waiting(QString("->\\s+\\S+\\s+\\S+\\s+\\S+\\s+%1\\s").arg(pid));
    return waiting.match(QString::fromLatin1(locks.readAll())).hasMatch();
}

} // namespace

// The cut keeps the newest whole lines that fit in the size: a line the
// size begins inside goes, so no line is ever cut in half and the log never
// keeps more than its size. A log within its size is left as it is (not
// even rewritten).
TEST(LogFile, TrimKeepsTheNewestWholeLinesWithinTheSize) {
    const QByteArray lines = hundredLines(); // 1000 bytes
    QByteArray oneLong(1000, 'a');
    oneLong[998] = '\r';
    oneLong[999] = '\n';
    const struct {
        const char* what;
        QByteArray log;
        qint64 size;
        QByteArray kept; // empty: the log as it was
    } cases[] = {
        {"the size begins at a line's start", lines, 500, lines.mid(500)},
        {"the size begins inside a line: that line goes", lines, 455, lines.mid(550)},
        {"a size of one line keeps the last line", lines, 10, lines.mid(990)},
        {"the whole log", lines, 1000, {}},
        {"a log within its size", lines, 1500, {}},
        {"one line longer than the size goes", oneLong + "new\r\n", 500, "new\r\n"},
        {"lines ending in LF alone", "old\nolder\nnew\n", 4, "new\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDataRoot root;
        const QString path = root.path() + "/t.log";
        writeFile(path, c.log);
        const ino_t before = inodeOf(path);
        TLogFile(root.path(), "t.log").TrimToNewest(c.size);
        EXPECT_EQ(readFile(path), c.kept.isEmpty() ? c.log : c.kept);
        if (c.kept.isEmpty()) {
            EXPECT_EQ(inodeOf(path), before) << "rewritten";
        }
    }
}

// Lines written since the given time stay however small the size: the
// night's own errors are never cut. Lines without a stamp of their own go
// with the entry above them. Whatever is cut, the header line stays in front.
TEST(LogFile, TrimKeepsEveryLineWrittenSinceTheNightBegan) {
    const QByteArray header = "Log File - 03/03/2026 9:00:00 AM\r\n";
    const QByteArray old = header + "03/03/2026 9:00:01 AM  E  yesterday's error\r\n"
                           "\t\t\t     yesterday's detail\r\n";
    const QByteArray tonight = "03/04/2026 12:00:05 AM  E  tonight's first error\r\n"
                               "\t\t\t     tonight's detail\r\n"
                               "03/04/2026 2:05:06 PM  E  tonight's last error\r\n";
    const QDateTime nightBegan(QDate(2026, 3, 4), QTime(0, 0, 1));
    const struct {
        const char* what;
        qint64 size;
        QDateTime since;
        QByteArray kept;
    } cases[] = {
        {"the night's lines over the size stay whole", 10, nightBegan, header + tonight},
        {"within the size the older lines stay as well", header.size() + tonight.size() + 40, nightBegan,
         header + "\t\t\t     yesterday's detail\r\n" + tonight},
        {"no night given: the size alone, in which no line fits", 10, QDateTime(), header},
        {"a night after every line: the size alone", header.size() + 60, QDateTime(QDate(2026, 3, 5), QTime(0, 0)),
         header + "03/04/2026 2:05:06 PM  E  tonight's last error\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDataRoot root;
        const QString path = root.path() + "/Error.log";
        writeFile(path, old + tonight);
        TLogFile(root.path(), "Error.log").TrimToNewest(c.size, c.since);
        EXPECT_EQ(readFile(path), c.kept);
    }
}

TEST(LogFile, LineAndHeaderTimes) {
    EXPECT_EQ(TLogFile::LineTime("03/04/2026 2:05:06 PM  E  text\r\n"), QDateTime(QDate(2026, 3, 4), QTime(14, 5, 6)));
    EXPECT_EQ(TLogFile::LineTime("12/31/2026 12:59:59 AM     text"), QDateTime(QDate(2026, 12, 31), QTime(0, 59, 59)));
    EXPECT_FALSE(TLogFile::LineTime("\t\t\t     detail\r\n").isValid());
    EXPECT_FALSE(TLogFile::LineTime("line 001\r\n").isValid());
    EXPECT_FALSE(TLogFile::LineTime("Log File - 03/04/2026 2:05:06 PM\r\n").isValid());
    EXPECT_EQ(TLogFile::HeaderTime("Log File - 03/04/2026 2:05:06 PM\r\n"),
              QDateTime(QDate(2026, 3, 4), QTime(14, 5, 6)));
    EXPECT_FALSE(TLogFile::HeaderTime("03/04/2026 2:05:06 PM  E  text\r\n").isValid());
}

// A line another process appends while the log is cut is kept: it waits for
// the cut and goes into the cut log. So does the next line of a writer that
// held the log open across the cut.
TEST(LogFile, LinesWrittenWhileTheLogIsCutAreKept) {
    TempDataRoot root;
    const QString path = root.path() + "/Error.log";
    writeFile(path, hundredLines());
    plat::ScopedFixedClock clock(At);
    TLogFile held(root.path(), "Error.log");
    held.Open("Error Log");

    static pid_t writer = 0;
    static int writerStatus = -1;
    TLogFile::WhileRewriting = [](const QString& log) {
        writer = ::fork();
        if (writer == 0) {
            TLogFile(QFileInfo(log).absolutePath(), QFileInfo(log).fileName())
                .WriteEntry("written during the cut", TLogLevel::Error);
            ::_exit(0);
        }
        // The other process has written its line, or waits to.
        EXPECT_TRUE(testing_support::waitFor([] {
            return writerStatus != -1 || ::waitpid(writer, &writerStatus, WNOHANG) == writer ||
                   waitsForAFileLock(writer);
        }));
    };
    TLogFile(root.path(), "Error.log").TrimToNewest(500);
    TLogFile::WhileRewriting = nullptr;
    if (writerStatus == -1) {
        ASSERT_EQ(::waitpid(writer, &writerStatus, 0), writer);
    }
    ASSERT_TRUE(WIFEXITED(writerStatus) && WEXITSTATUS(writerStatus) == 0) << writerStatus;
    held.WriteEntry("written after the cut by a log held open");
    held.Close();

    EXPECT_EQ(readFile(path), hundredLines().mid(500) +
                                  "03/04/2026 2:05:06 PM  E  written during the cut\r\n"
                                  "03/04/2026 2:05:06 PM     written after the cut by a log held open\r\n");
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
