#include "core/config/TLogFile.h"
#include "core/data/TableDefs.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseRepair.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Transaction.h"
#include "shell/admin/tables/TTableRepair.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QApplication>
#include <atomic>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <sqlite3.h>

using namespace TableDefs;

namespace {

// A DATA folder with templates in BASE and one company folder whose tables
// the tests fill and damage by overwriting pages of the database file.
class TableRepairTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = dir.path() + "/DATA";
        base = data + "/BASE";
        company = data + "/Company 1";
        QDir().mkpath(base);
        QDir().mkpath(company);
        for (int id : {tiRegt, tiRegt2, tiRegtPurge})
            make(base, Definition(id));
        for (int id : {tiRegt, tiRegt2, tiRegtPurge, tiAIPostStatus})
            make(company, Definition(id));
    }
    void TearDown() override { db::Database::closeAll(); }

    static void make(const QString& folder, const db::TableDef& def)
    {
        db::SchemaOps::createTable(db::Database::atPath(folder), def);
    }
    db::Database& comp() { return db::Database::atPath(company); }

    void fill(const QString& table, int rows, int firstRow = 1)
    {
        db::Transaction tx(comp());
        const bool regt2 = table.compare("Regt2", Qt::CaseInsensitive) == 0;
        const QString sql = regt2 ? QStringLiteral("INSERT INTO Regt2 (Control, TradeTitle1, CertFile) VALUES (?, ?, ?)")
                                  : QStringLiteral("INSERT INTO %1 (Control, Own1LastName, OwnAddress1) VALUES (?, ?, ?)").arg(table);
        for (int i = firstRow; i < firstRow + rows; ++i)
            comp().execSql(sql,
                           {QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Owner %1").arg(i),
                            QString(30, QLatin1Char('a' + i % 26))});
        tx.commit();
    }
    int count(const QString& table) { return comp().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(); }

    // Overwrites page `page` of the company's database file with garbage.
    void smash(int page)
    {
        const int size = comp().scalar(QStringLiteral("PRAGMA page_size")).toInt();
        db::Database::closeAll();
        QFile f(company + "/plovan.sqlite");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(qint64(page - 1) * size);
        f.write(QByteArray(size, char(0x5A)));
    }
    // A leaf page of a table or index (the middle one) and its cell count.
    int leafOf(const QString& name, int* cells = nullptr)
    {
        const int n = comp().scalar("SELECT count(*) FROM dbstat WHERE name = ? AND pagetype = 'leaf'", {name}).toInt();
        const int page =
            comp().scalar("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET ?",
                          {name, n / 2}).toInt();
        if (cells)
            *cells = comp().scalar("SELECT ncell FROM dbstat WHERE pageno = ?", {page}).toInt();
        return page;
    }

    // Every field of a Regt row as stored, "Field=quoted value" in table order.
    QStringList regtRow(const QString& control)
    {
        QStringList quoted;
        QStringList names;
        for (const db::FieldDef& f : db::SchemaOps::columns(comp(), "Regt")) {
            quoted << QString("quote(\"%1\")").arg(f.name);
            names << f.name;
        }
        const QStringList values =
            comp().scalar(QString("SELECT %1 FROM Regt WHERE Control = ?").arg(quoted.join(" || char(9) || ")), {control})
                .toString()
                .split('\t');
        QStringList row;
        for (int i = 0; i < names.size(); ++i)
            row << names[i] + "=" + values.value(i);
        return row;
    }

    bool fixAll(TTableRepair& r)
    {
        r.Log = &log;
        r.SetAltSourceDirectory(base);
        r.SetSourceDirectory(company);
        r.SetRepairTempPath(company + "/Repair");
        return r.FixAll();
    }

    QTemporaryDir dir;
    QString data, base, company;
    TLogFile log{QString(), QStringLiteral("Repair.log")};
};

TEST_F(TableRepairTest, SoundFolderIsLeftAsItIsAndRepairFolderEmptied)
{
    fill("Regt", 50);
    const QByteArray before = testing_support::readFile(company + "/plovan.sqlite");
    db::Database::closeAll();
    TTableRepair r;
    EXPECT_TRUE(fixAll(r)) << r.LastError().toStdString();
    EXPECT_EQ(testing_support::readFile(company + "/plovan.sqlite"), before);
    EXPECT_TRUE(QDir(company + "/Repair").entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(TableRepairTest, DamagedIndexIsRebuiltWithEveryRow)
{
    fill("Regt2", 1500);
    const QString index = comp().scalar("SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'Regt2'").toString();
    ASSERT_FALSE(index.isEmpty());
    smash(leafOf(index));

    TTableRepair r;
    EXPECT_TRUE(fixAll(r)) << r.LastError().toStdString();
    EXPECT_EQ(db::SchemaOps::integrityCheck(comp()).value(0), "ok");
    EXPECT_EQ(count("Regt2"), 1500);
    EXPECT_EQ(comp().scalar("SELECT TradeTitle1 FROM Regt2 WHERE Control = 'C000750'").toString(), "Owner 750");
    EXPECT_TRUE(QDir(company + "/Repair").entryList(QDir::Files).isEmpty());
}

// Counts the commits of every SQLite connection opened while it lives, by
// the thread they ran on.
class CommitsByThread {
public:
    CommitsByThread()
    {
        onWindowThread = elsewhere = 0;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&CommitsByThread::opened));
    }
    ~CommitsByThread() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&CommitsByThread::opened)); }
    CommitsByThread(const CommitsByThread&) = delete;
    CommitsByThread& operator=(const CommitsByThread&) = delete;
    static inline std::atomic<int> onWindowThread, elsewhere;

private:
    static int opened(sqlite3* db, const char**, const sqlite3_api_routines*)
    {
        sqlite3_commit_hook(db, &CommitsByThread::committed, nullptr);
        return SQLITE_OK;
    }
    static int committed(void*)
    {
        ++(QThread::currentThread() == qApp->thread() ? onWindowThread : elsewhere);
        return 0;
    }
};

// The window thread goes on while the tables are read and the damaged one is
// rebuilt: a timer of the window thread fires in the middle of the run, the
// rebuilt file is copied into place on another thread, and no commit of the
// run (its lock, its work tables, the salvage, the rebuilt file) and no disk
// sync of one is made on the window thread.
TEST_F(TableRepairTest, ChecksAndRebuildLeaveTheWindowThreadFree)
{
    fill("Regt2", 1500);
    const QString index = comp().scalar("SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'Regt2'").toString();
    smash(leafOf(index));
    static std::atomic<int> copiedOnWindowThread, copiedElsewhere;
    copiedOnWindowThread = copiedElsewhere = 0;
    db::DatabaseRepair::CopyHook = [](int) {
        ++(QThread::currentThread() == qApp->thread() ? copiedOnWindowThread : copiedElsewhere);
    };
    bool running = false;
    int firedWhileRunning = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { firedWhileRunning += running ? 1 : 0; });
    ticks.start(0);
    TTableRepair r;
    running = true;
    bool fixed = false;
    {
        CommitsByThread commits;
        fixed = fixAll(r);
        EXPECT_EQ(CommitsByThread::onWindowThread, 0);
        EXPECT_GT(CommitsByThread::elsewhere, 0);
    }
    running = false;
    db::DatabaseRepair::CopyHook = nullptr;
    EXPECT_TRUE(fixed) << r.LastError().toStdString();
    EXPECT_EQ(r.RepairedTables(), QStringList{"Regt2"});
    EXPECT_GT(firedWhileRunning, 0);
    EXPECT_EQ(copiedOnWindowThread, 0);
    EXPECT_GT(copiedElsewhere, 0);
    EXPECT_EQ(count("Regt2"), 1500);
}

// Rows that break a field's limit, as an earlier version or a write from
// outside the program leaves them (past the table's CHECK constraints): the
// check sees them, the table is rebuilt, the text too long for its field is
// cut to its width and the number beyond its field's range cleared, as the
// table layer does on every write; each is named with the value as it was
// and written to the log. Every other field of the rows stays as it was, and
// the file keeps the marks of its header (the one-off moves of its deals).
TEST_F(TableRepairTest, RowsBreakingAFieldsLimitAreMendedAndNamedAndTheFileKeepsItsMarks)
{
    fill("Regt", 50);
    comp().execSql("PRAGMA user_version = 3");
    const QString longName = QString(60, QLatin1Char('Z'));
    comp().execSql("PRAGMA ignore_check_constraints = 1");
    comp().execSql("UPDATE Regt SET Own1LastName = ? WHERE Control = 'C000007'", {longName});
    comp().execSql("UPDATE Regt SET PlateId = 99999999999 WHERE Control = 'C000009'");
    comp().execSql("PRAGMA ignore_check_constraints = 0");
    QStringList want7 = regtRow("C000007"), want9 = regtRow("C000009");
    const QStringList sound = regtRow("C000008");
    want7.replace(want7.indexOf("Own1LastName='" + longName + "'"), "Own1LastName='" + longName.left(45) + "'");
    want9.replace(want9.indexOf("PlateId=99999999999"), "PlateId=NULL");
    db::Database::closeAll();

    TTableRepair r;
    EXPECT_TRUE(fixAll(r)) << r.LastError().toStdString();
    EXPECT_EQ(r.RepairedTables(), QStringList{"Regt"});
    EXPECT_EQ(r.MendedRows(),
              QStringList({"Regt C000007: Own1LastName cut to its width of 45 characters; it held \"" + longName + "\"",
                           "Regt C000009: PlateId cleared, its value is beyond the field's range; it held 99999999999"}));
    EXPECT_TRUE(r.SetAsideRows().isEmpty()) << r.SetAsideRows().join('\n').toStdString();
    EXPECT_EQ(count("Regt"), 50);
    EXPECT_EQ(regtRow("C000007"), want7);
    EXPECT_EQ(regtRow("C000009"), want9);
    EXPECT_EQ(regtRow("C000008"), sound);
    EXPECT_EQ(db::SchemaOps::integrityCheck(comp()).value(0), "ok");
    EXPECT_EQ(comp().scalar("PRAGMA user_version").toInt(), 3);
    const QString logged = QString::fromUtf8(testing_support::readFile(log.FullFileName()));
    EXPECT_TRUE(logged.contains("Mended: Regt C000007: Own1LastName cut to its width of 45 characters; it held \"" +
                                longName + "\""))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains("Mended: Regt C000009: PlateId cleared")) << logged.toStdString();

    // Nothing is left to mend: the next run rebuilds nothing.
    TTableRepair again;
    EXPECT_TRUE(fixAll(again)) << again.LastError().toStdString();
    EXPECT_TRUE(again.RepairedTables().isEmpty());
}

TEST_F(TableRepairTest, DamagedDataPageLosesOnlyItsRowsAndListsThem)
{
    fill("Regt", 1500);
    fill("Regt2", 20);
    const QByteArray sound = comp().scalar("SELECT group_concat(Control || TradeTitle1) FROM Regt2").toByteArray();
    fill("RegtPurge", 3);
    int cells = 0;
    const int page = leafOf("Regt", &cells);
    ASSERT_GT(cells, 0);
    smash(page);

    TTableRepair r;
    EXPECT_TRUE(fixAll(r)) << r.LastError().toStdString();
    EXPECT_EQ(db::SchemaOps::integrityCheck(comp()).value(0), "ok");
    EXPECT_EQ(count("Regt"), 1500 - cells);
    EXPECT_EQ(comp().scalar("SELECT group_concat(Control || TradeTitle1) FROM Regt2").toByteArray(), sound);
    EXPECT_EQ(count("RegtPurge"), 3);
    EXPECT_EQ(count("AIPostStatus"), 0);
}

TEST_F(TableRepairTest, RefusedTemplateStopsButEarlierDamageIsRebuilt)
{
    fill("Regt", 20);
    fill("RegtPurge", 20);
    // RegtPurge's template lacks a column: a rebuild against it would drop data.
    db::Database& b = db::Database::atPath(base);
    db::SchemaOps::dropTable(b, "RegtPurge");
    db::TableDef shortDef = Definition(tiRegtPurge);
    shortDef.fields.removeAt(3);
    db::SchemaOps::createTable(b, shortDef);
    // Regt2 without its key holds a duplicate; it is damaged, so it is rebuilt
    // against the template's key and the duplicate goes to KEYVIOL.
    db::Database& c = comp();
    db::SchemaOps::dropTable(c, "Regt2");
    db::TableDef loose = Definition(tiRegt2);
    loose.indexes.clear();
    db::SchemaOps::createTable(c, loose);
    fill("Regt2", 1500);
    fill("Regt2", 1, 1);
    const QByteArray regt = c.scalar("SELECT group_concat(Control || Own1LastName) FROM Regt").toByteArray();
    const QByteArray purge = c.scalar("SELECT group_concat(Control || Own1LastName) FROM RegtPurge").toByteArray();
    int cells = 0;
    smash(leafOf("Regt2", &cells));

    TTableRepair r;
    EXPECT_FALSE(fixAll(r));
    EXPECT_EQ(r.LastError(), "Bad structure Alternate Table Structure: " + base + "/RegtPurge.db");
    db::Database& work = db::Database::atPath(company + "/Repair");
    EXPECT_EQ(work.scalar("SELECT count(*) FROM KEYVIOL WHERE TableName = 'Regt2'").toInt(), 1);
    EXPECT_EQ(work.scalar("SELECT count(*) FROM RPOBLEMS WHERE TableName = 'Regt2'").toInt(), 1);
    EXPECT_EQ(work.scalar("SELECT ToRow - FromRow + 1 FROM RPOBLEMS WHERE TableName = 'Regt2'").toInt(), cells);
    EXPECT_EQ(work.scalar("SELECT count(*) FROM \"_Regt2\"").toInt(), 1501 - cells);
    EXPECT_TRUE(QFile::exists(company + "/Repair/plovan.sqlite.old"));
    EXPECT_EQ(db::SchemaOps::integrityCheck(comp()).value(0), "ok");
    EXPECT_EQ(count("Regt2"), 1500 - cells);
    ASSERT_NE(db::SchemaOps::readTableDef(comp(), "Regt2").primaryIndex(), nullptr);
    EXPECT_EQ(comp().scalar("SELECT group_concat(Control || Own1LastName) FROM Regt").toByteArray(), regt);
    EXPECT_EQ(comp().scalar("SELECT group_concat(Control || Own1LastName) FROM RegtPurge").toByteArray(), purge);
}

TEST_F(TableRepairTest, DamagedTemplateHeaderRefusesTheRun)
{
    fill("Regt", 10);
    db::Database::closeAll();
    QFile f(base + "/plovan.sqlite");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(QByteArray(100, 'x'));
    f.close();
    TTableRepair r;
    EXPECT_FALSE(fixAll(r));
    EXPECT_TRUE(r.LastError().startsWith("Bad header Alternate Table Header: " + base + "/")) << r.LastError().toStdString();
    EXPECT_EQ(count("Regt"), 10);
}

TEST_F(TableRepairTest, UnreadableFolderDatabaseFailsWithSqliteText)
{
    db::Database::closeAll();
    testing_support::writeFile(company + "/plovan.sqlite", QByteArray(4096, 'q'));
    TTableRepair r;
    EXPECT_FALSE(fixAll(r));
    EXPECT_TRUE(r.LastError().endsWith("file is not a database.")) << r.LastError().toStdString();
}

TEST_F(TableRepairTest, WritersAbortWithTheirTexts)
{
    TTableRepair r;
    try {
        r.SetSourceDirectory(dir.path() + "/missing");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Invalid directory " + dir.path() + "/missing/ in SetSourceDirectory");
    }
    try {
        r.SetAltSourceDirectory(dir.path() + "/nobase");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Invalid directory " + dir.path() + "/nobase/ in SetAltSourceDirectory");
    }
    EXPECT_FALSE(r.FixAll());
    EXPECT_EQ(r.LastError(), "Source or Alt Source Directory missing in FixAll");
    r.SetTableName("aipoststatus.DB");
    EXPECT_TRUE(r.IsUnrepairedTable());
    r.SetTableName("Regt.db");
    EXPECT_FALSE(r.IsUnrepairedTable());
}

} // namespace

namespace {

// A station killed while the rebuilt content is copied into place leaves the
// old content (SQLite's journal rolls the copy back); a second run repairs it.
TEST_F(TableRepairTest, KillDuringTheCopyLeavesTheOldFileAndARerunRepairs)
{
    fill("Regt2", 3000);
    fill("Regt", 500);
    const QString index = comp().scalar("SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'Regt2'").toString();
    smash(leafOf(index));
    const QByteArray damaged = testing_support::readFile(company + "/plovan.sqlite");
    db::Database::closeAll();
    const pid_t child = fork();
    if (child == 0) {
        db::DatabaseRepair::CopyHook = [](int steps) {
            if (steps == 3)
                ::kill(::getpid(), SIGKILL);
        };
        TTableRepair r;
        fixAll(r);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Opening rolls the interrupted copy back: the file holds its old pages.
    EXPECT_EQ(count("Regt"), 500);
    db::Database::closeAll();
    EXPECT_EQ(testing_support::readFile(company + "/plovan.sqlite"), damaged);
    TTableRepair r;
    EXPECT_TRUE(fixAll(r)) << r.LastError().toStdString();
    EXPECT_EQ(db::SchemaOps::integrityCheck(comp()).value(0), "ok");
    EXPECT_EQ(count("Regt2"), 3000);
    EXPECT_EQ(count("Regt"), 500);
}

} // namespace

namespace {

// Another station writes deals while the repair runs: its writes wait for the
// repair's lock (or land before it) and none is lost.
TEST_F(TableRepairTest, RowsAnotherStationWritesMeanwhileAreKept)
{
    fill("Regt2", 3000);
    fill("Regt", 10);
    const QString index = comp().scalar("SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'Regt2'").toString();
    smash(leafOf(index));
    db::Database::closeAll();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        ::close(ready[0]);
        db::Database& d = db::Database::atPath(company);
        for (int i = 0; i < 200; ++i) {
            d.execSql("INSERT INTO Regt (Control, Own1LastName) VALUES (?, 'other station')",
                      {QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'))});
            if (i == 5)
                (void)!::write(ready[1], "x", 1);
            ::usleep(2000);
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    TTableRepair r;
    EXPECT_TRUE(fixAll(r)) << r.LastError().toStdString();
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(comp().scalar("SELECT count(*) FROM Regt WHERE Own1LastName = 'other station'").toInt(), 200);
    EXPECT_EQ(count("Regt2"), 3000);
    EXPECT_EQ(db::SchemaOps::integrityCheck(comp()).value(0), "ok");
}

} // namespace
