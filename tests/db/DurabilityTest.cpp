#include "DbFixture.h"

#include "platform/db/Transaction.h"
#include "tests/common/TestSupport.h"

#include <QProcess>
#include <QThread>
#include <QRandomGenerator>
#include <QSet>
#include <csignal>
#include <sys/types.h>

namespace {

void makeLog(db::Database& d)
{
    db::TableDef def;
    def.name = "Log";
    def.fields = {{"Val", db::FieldType::Alpha, 20}, {"N", db::FieldType::Integer, 0}};
    db::SchemaOps::createTable(d, def);
}

QStringList readLines(QProcess& p)
{
    QStringList out;
    while (p.canReadLine())
        out << QString::fromLocal8Bit(p.readLine()).trimmed();
    return out;
}

} // namespace

// A child posting rows is killed at a random moment: the file stays sound and
// holds every row whose post had returned.
TEST_F(DbTest, KilledWriterLosesNoAcknowledgedRow)
{
    makeLog(base());
    base().disconnect();
    for (int round = 0; round < 3; ++round) {
        QProcess p;
        p.start(testing_support::testProgramDir() + "/db_test_helper", {"post", folder, "Log", QStringLiteral("r%1").arg(round), "100000"});
        ASSERT_TRUE(p.waitForStarted());
        // Let it write for a random while (at least one acknowledged row).
        QStringList lines;
        while (lines.isEmpty() && p.waitForReadyRead(5000))
            lines << readLines(p);
        ASSERT_FALSE(lines.isEmpty()) << p.readAllStandardError().constData();
        QThread::msleep(QRandomGenerator::global()->bounded(20, 120));
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished();
        lines << readLines(p);
        lines << QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        int acknowledged = 0;
        for (const QString& l : lines)
            if (l.startsWith("ok "))
                acknowledged = std::max(acknowledged, l.mid(3).toInt());
        ASSERT_GT(acknowledged, 0);

        db::Database& d = base();
        EXPECT_EQ(db::SchemaOps::integrityCheck(d), QStringList({"ok"}));
        const int stored = d.scalar("select count(*) from Log where Val = ?", {QStringLiteral("r%1").arg(round)}).toInt();
        const int maxN = d.scalar("select max(N) from Log where Val = ?", {QStringLiteral("r%1").arg(round)}).toInt();
        EXPECT_GE(stored, acknowledged);
        EXPECT_LE(stored, acknowledged + 1); // the post in flight may or may not have landed
        EXPECT_EQ(stored, maxN);
        d.disconnect();
    }
}

// Two processes append to one table at the same time: nothing acknowledged is lost.
TEST_F(DbTest, TwoWritersLoseNothing)
{
    makeLog(base());
    base().disconnect();
    QProcess a, b;
    a.start(testing_support::testProgramDir() + "/db_test_helper", {"post", folder, "Log", "a", "30", "10000"});
    b.start(testing_support::testProgramDir() + "/db_test_helper", {"post", folder, "Log", "b", "30", "10000"});
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardOutput().right(200).constData();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardOutput().right(200).constData();
    db::Table t(base(), "Log");
    t.open();
    QSet<QString> seen;
    for (t.first(); !t.eof(); t.next())
        seen.insert(t["Val"].asString() + t["N"].asString());
    EXPECT_EQ(seen.size(), 60);
    EXPECT_EQ(t.recordCount(), 60);
}

// A lock held past the other side's busy time-out is a clear error there, and
// the row is not half written.
TEST_F(DbTest, LockPastTheBusyTimeoutIsAnError)
{
    makeLog(base());
    db::Table t(base(), "Log");
    t.open();
    db::Transaction hold(base());
    t.append();
    t["Val"].setAsString("holder");
    t.post();
    QProcess p;
    p.start(testing_support::testProgramDir() + "/db_test_helper", {"post", folder, "Log", "late", "1", "200"});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 3);
    // The transaction, begun on the window thread, holds the whole lock: the
    // other process's read of the table, before its first post, waits for it
    // too.
    EXPECT_TRUE(p.readAllStandardOutput().startsWith("busy 0"));
    hold.commit();
    EXPECT_EQ(base().scalar("select count(*) from Log").toInt(), 1);
}

// An open table sees another process's rows at the start of its next walk.
TEST_F(DbTest, OpenTableSeesAnotherProcesssRows)
{
    makeLog(base());
    db::Table t(base(), "Log");
    t.open();
    EXPECT_TRUE(t.isEmpty());
    QProcess p;
    p.start(testing_support::testProgramDir() + "/db_test_helper", {"post", folder, "Log", "other", "3"});
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_EQ(p.exitCode(), 0);
    EXPECT_EQ(t.recordCount(), 3);
    t.first();
    EXPECT_EQ(t["Val"].asString(), "other");
}
