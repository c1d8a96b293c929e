// Archive benchmark: TDataMaintenance::ArchiveFinishedDeals moving 2,000
// finished deals into an archive of 100,000 rows, against raw sqlite3 doing
// the same moves (one pass for the candidates and their old archive rows,
// then per deal one immediate transaction: old archive row deleted, copy
// appended, Regt2 row and deal deleted) on a copy of the same database.
#include "core/data/TCompany.h"
#include "core/config/TLogFile.h"
#include "core/data/TableDefs.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Transaction.h"
#include "shell/admin/tables/TDataMaintenance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

// Measures two ways of moving finished deals into the archive from the same starting state. The
// template database is built on the first call of makeTemplate, and freshCopy then hands every
// iteration a folder with an untouched copy, because a run empties Regt and changes the archive.
// Copying the file, checking the result and closing the database happen while the timer is paused.
// makeTemplate must have run before the first freshCopy, which copies the template's file.
constexpr int kArchive = 100000;
constexpr int kDeals = 2000;

QTemporaryDir& dir()
{
    static QTemporaryDir d;
    return d;
}

QString templateFolder() { return dir().path() + "/template"; }

void makeTemplate()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    QDir().mkpath(templateFolder());
    db::Database& d = db::Database::atPath(templateFolder());
    // One transaction spans the table creation and all inserts; otherwise SQLite would commit each
    // of the 100,000 archive rows by itself.
    db::Transaction tx(d);
    for (int id : {TableDefs::tiRegt, TableDefs::tiRegt2, TableDefs::tiRegtPurge})
        db::SchemaOps::createTable(d, TableDefs::Definition(id));
    for (int i = 0; i < kArchive; ++i)
        d.execSql("INSERT INTO RegtPurge (Control, TransactionStatus, PlateTagCode, DMVDate, Own1LastName, OwnAddress1) "
                  "VALUES (?, 'T', 'N', '20250101', 'Archived owner', '1 Main Street')",
                  {QString("P%1").arg(i, 7, 10, QChar('0'))});
    // For i = 10 the control is P0000370, and the largest, i = 1990, gives P0073630, still below
    // kArchive, so each of these 200 deals meets an archive row. The other 1,800 get D controls,
    // which the archive does not hold. Odd i are 'T' and even i 'X', and the raw queries take
    // both.
    for (int i = 0; i < kDeals; ++i) {
        // Every tenth deal was archived before and is replaced.
        const QString control = i % 10 == 0 ? QString("P%1").arg(i * 37, 7, 10, QChar('0')) : QString("D%1").arg(i, 7, 10, QChar('0'));
        d.execSql("INSERT INTO Regt (Control, TransactionStatus, PlateTagCode, DMVDate, Own1LastName, OwnAddress1) "
                  "VALUES (?, ?, 'N', '20260101', 'Owner', '2 Main Street')",
                  {control, i % 2 ? "T" : "X"});
        d.execSql("INSERT INTO Regt2 (Control, TradeTitle1) VALUES (?, 'x')", {control});
    }
    tx.commit();
    // freshCopy copies the database as a plain file, so the connection is given up first.
    db::Database::atPath(templateFolder()).disconnect();
}

QString freshCopy(const QString& name)
{
    const QString folder = dir().path() + "/" + name;
    // A folder name is used again on later iterations, so a connection still open on it is closed
    // before its file is removed. The void() merely gives the conditional a second arm of the same
    // type.
    db::Database::atPath(folder).isConnected() ? db::Database::atPath(folder).disconnect() : void();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // QFile::copy does not overwrite, so this relies on the folder having been emptied above.
    if (!QFile::copy(templateFolder() + "/plovan.sqlite", folder + "/plovan.sqlite"))
        throw std::runtime_error("copy failed");
    return folder;
}

void check(int rc, sqlite3* db)
{
    // Prepare and exec report success as SQLITE_OK, a step as SQLITE_ROW or SQLITE_DONE; one check
    // serves them all.
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void exec(sqlite3* db, const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db); }

void BM_ArchiveFinishedDeals(benchmark::State& state)
{
    makeTemplate();
    TLogFile log(dir().path(), "OvrNight.Log");
    for (auto _ : state) {
        state.PauseTiming();
        TCompany company(false);
        company.Folder = freshCopy("module");
        state.ResumeTiming();
        TDataMaintenance(log).ArchiveFinishedDeals(company);
        state.PauseTiming();
        // Every template deal is finished, so a complete move leaves Regt empty.
        if (db::Database::atPath(company.Folder).scalar("SELECT count(*) FROM Regt").toInt() != 0)
            throw std::runtime_error("deals left");
        db::Database::atPath(company.Folder).disconnect();
        state.ResumeTiming();
    }
}

void BM_RawSqlite(benchmark::State& state)
{
    makeTemplate();
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = freshCopy("raw");
        sqlite3* db = nullptr;
        check(sqlite3_open((folder + "/plovan.sqlite").toUtf8().constData(), &db), db);
        // With the rollback journal and full sync, each of the 2,000 commits below waits for its
        // data to be flushed to disk.
        exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
        state.ResumeTiming();
        // Candidates and their old archive rows, one pass each.
        std::vector<std::pair<sqlite3_int64, std::string>> deals;
        sqlite3_stmt* st = nullptr;
        // The list is read to its end before the first delete, so no select is walking Regt while
        // its rows disappear.
        check(sqlite3_prepare_v2(db,
                                 "SELECT rowid, Control FROM Regt WHERE TransactionStatus = 'T' OR TransactionStatus = 'X' "
                                 "ORDER BY Control",
                                 -1, &st, nullptr),
              db);
        while (sqlite3_step(st) == SQLITE_ROW)
            deals.emplace_back(sqlite3_column_int64(st, 0), reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
        // Maps a control to the rowids of its old archive rows. The text from sqlite is valid only
        // until the next step, so the key is a std::string copy.
        std::map<std::string, std::vector<sqlite3_int64>> old;
        check(sqlite3_prepare_v2(db,
                                 "SELECT rowid, Control FROM RegtPurge WHERE Control IN (SELECT Control FROM Regt WHERE "
                                 "TransactionStatus = 'T' OR TransactionStatus = 'X')",
                                 -1, &st, nullptr),
              db);
        while (sqlite3_step(st) == SQLITE_ROW)
            old[reinterpret_cast<const char*>(sqlite3_column_text(st, 1))].push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        sqlite3_stmt *sel, *delOld, *ins, *del2, *del;
        // The columns read are not used; this step costs the re-read of the deal inside its
        // transaction.
        check(sqlite3_prepare_v2(db, "SELECT TransactionStatus, PlateTagCode, NotaryDate, VehWeightOverride FROM Regt WHERE rowid = ? AND Control = ?", -1, &sel, nullptr), db);
        check(sqlite3_prepare_v2(db, "DELETE FROM RegtPurge WHERE rowid = ? AND Control = ?", -1, &delOld, nullptr), db);
        // SELECT * matches columns by position, so RegtPurge must have the same columns in the
        // same order as Regt.
        check(sqlite3_prepare_v2(db, "INSERT INTO RegtPurge SELECT * FROM Regt WHERE rowid = ?", -1, &ins, nullptr), db);
        check(sqlite3_prepare_v2(db, "DELETE FROM Regt2 WHERE Control = ?", -1, &del2, nullptr), db);
        check(sqlite3_prepare_v2(db, "DELETE FROM Regt WHERE rowid = ?", -1, &del, nullptr), db);
        for (const auto& [rowid, control] : deals) {
            // IMMEDIATE takes the write lock at once instead of at the first delete. Each deal's
            // steps take effect together at its COMMIT.
            exec(db, "BEGIN IMMEDIATE");
            sqlite3_bind_int64(sel, 1, rowid);
            sqlite3_bind_text(sel, 2, control.c_str(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(sel), db);
            // The step stopped on a row, and sqlite refuses to bind to a statement that has not
            // been reset.
            sqlite3_reset(sel);
            // For a control without archive rows, such as D0000001, operator[] creates an empty
            // vector and the loop does nothing; P0000370 has one rowid to delete.
            for (sqlite3_int64 o : old[control]) {
                sqlite3_bind_int64(delOld, 1, o);
                sqlite3_bind_text(delOld, 2, control.c_str(), -1, SQLITE_TRANSIENT);
                check(sqlite3_step(delOld), db);
                sqlite3_reset(delOld);
            }
            // Must come before the deal's own delete: with the row gone the select would find
            // nothing, and the insert would append no row yet still end in SQLITE_DONE.
            sqlite3_bind_int64(ins, 1, rowid);
            check(sqlite3_step(ins), db);
            sqlite3_reset(ins);
            sqlite3_bind_text(del2, 1, control.c_str(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(del2), db);
            sqlite3_reset(del2);
            sqlite3_bind_int64(del, 1, rowid);
            check(sqlite3_step(del), db);
            sqlite3_reset(del);
            exec(db, "COMMIT");
        }
        // sqlite3_close refuses to close a connection that still has unfinalized statements.
        for (sqlite3_stmt* s : {sel, delOld, ins, del2, del})
            sqlite3_finalize(s);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_RawSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ArchiveFinishedDeals)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
