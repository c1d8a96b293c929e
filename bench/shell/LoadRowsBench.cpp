// Reference-load benchmark: TExecuteUpdate::LoadRows writing 20,000 keyed
// fixed-width lines into a keyed table of 20,000 rows (nine lines in ten
// update a row, one in ten appends), in one transaction, against raw sqlite3
// doing the same work as prepared upserts in one transaction on a copy of the
// same database, in the same run.
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "shell/daily/TExecuteUpdate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace {

// Loads the same fixed-width lines into copies of one small database, once through LoadRows and
// once through a prepared sqlite upsert. The lines and the template are built on first use and
// shared by both benchmarks, outside the timed loops. Each iteration starts from a fresh file
// copy, because a load adds the new codes and a second load on the same file would only update.
// Copying and closing are done with the timer paused.
constexpr int kRows = 20000;

QTemporaryDir& dir() {
    static QTemporaryDir d;
    return d;
}

QString templateFolder() { return dir().path() + "/loadtemplate"; }

QString code(int i) { return QString("C%1").arg(i, 6, 10, QChar('0')); }

// Code 1-8, Name 9-38, City 39-58, Favorite 59.
QStringList& lines() {
    static QStringList l;
    if (l.isEmpty())
        for (int i = 0; i < kRows; ++i) {
            // For i = 7 the key stays 7 and hits an existing row; for i = 10 it becomes 20010,
            // past the last template code 19999. That makes 18,000 updates and 2,000 appends, with
            // no code twice.
            const int key = i % 10 == 0 ? kRows + i : i; // every tenth line is new
            // The padding yields 8 + 30 + 20 = 58 characters, so a line ends just before the
            // Favorite column.
            l << code(key).leftJustified(8) + QString("NEW NAME %1").arg(key).leftJustified(30) +
                     QString("CITY %1").arg(key % 97).leftJustified(20);
        }
    return l;
}

void makeTemplate() {
    static bool made = false;
    if (made)
        return;
    made = true;
    QDir().mkpath(templateFolder());
    db::Database& d = db::Database::atPath(templateFolder());
    // The primary key on Code is also what the raw run's ON CONFLICT(Code) needs.
    d.execSql("CREATE TABLE Codes (Code VARCHAR(8) NOT NULL PRIMARY KEY, Name VARCHAR(30), City VARCHAR(20), "
              "Favorite VARCHAR(1))");
    db::Transaction tx(d);
    // Favorite is 'F' in every row, so the raw upsert's exclusion of 'T' rows skips none.
    for (int i = 0; i < kRows; ++i)
        d.execSql("INSERT INTO Codes VALUES (?, ?, 'OLD CITY', 'F')", {code(i), QString("OLD NAME %1").arg(i)});
    tx.commit();
    d.disconnect();
}

QString freshCopy(const QString& name) {
    const QString folder = dir().path() + "/" + name;
    // The connection must let go of the old file before the folder is removed and filled again.
    if (db::Database::atPath(folder).isConnected())
        db::Database::atPath(folder).disconnect();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    if (!QFile::copy(templateFolder() + "/plovan.sqlite", folder + "/plovan.sqlite"))
        throw std::runtime_error("copy failed");
    return folder;
}

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

const QList<TQelFieldInfo>& fields() {
    // The starts 1, 9 and 39 count from one; the raw run cuts the same fields at offsets 0, 8 and
    // 38. Only Code, the primary key, carries true.
    static const QList<TQelFieldInfo> f{{"T_Code", "Code", "STRING", "", 1, 8, true},
                                        {"T_Name", "Name", "STRING", "", 9, 30, false},
                                        {"T_City", "City", "STRING", "", 39, 20, false}};
    return f;
}

void BM_LoadRows(benchmark::State& state) {
    makeTemplate();
    lines();
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = freshCopy("module");
        db::Table table(folder, "Codes");
        state.ResumeTiming();
        {
            // The inner block ends the transaction object before the timer is paused and the rows
            // are counted.
            db::Transaction tx(db::Database::atPath(folder));
            if (!TExecuteUpdate::LoadRows("T", false, fields(), lines(), false, "Favorite", &table))
                throw std::runtime_error("load failed");
            tx.commit();
        }
        state.PauseTiming();
        // The appends bring 20,000 rows to 22,000; updates leave the count alone.
        if (db::Database::atPath(folder).scalar("SELECT count(*) FROM Codes").toInt() != kRows + kRows / 10)
            throw std::runtime_error("wrong row count");
        db::Database::atPath(folder).disconnect();
        state.ResumeTiming();
    }
}

void BM_RawSqliteUpserts(benchmark::State& state) {
    makeTemplate();
    // The lines are converted here, so the raw run's time holds no QString conversion.
    std::vector<std::string> raw;
    for (const QString& l : lines())
        raw.push_back(l.toStdString());
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = freshCopy("raw");
        sqlite3* db = nullptr;
        check(sqlite3_open((folder + "/plovan.sqlite").toUtf8().constData(), &db), db);
        check(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr), db);
        state.ResumeTiming();
        sqlite3_stmt* up = nullptr;
        // C000007 exists and gets a new Name and City, keeping its Favorite; C020010 is inserted
        // with 'F'. IS NOT also lets a row with a null Favorite be updated, where <> would pass it
        // over.
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO Codes (Code, Name, City, Favorite) VALUES (?, ?, ?, 'F') "
                                 "ON CONFLICT(Code) DO UPDATE SET Name = excluded.Name, City = excluded.City "
                                 "WHERE Codes.Favorite IS NOT 'T'",
                                 -1, &up, nullptr),
              db);
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
        // Cuts n bytes from the zero-based offset and drops the trailing padding, so the name
        // field of key 7 becomes "NEW NAME 7". The size test matters because substr throws when
        // the offset lies beyond the end; such a line gives an empty value.
        auto field = [](const std::string& line, size_t at, size_t n) {
            std::string v = line.size() > at ? line.substr(at, n) : std::string();
            while (!v.empty() && v.back() == ' ')
                v.pop_back();
            return v;
        };
        for (const std::string& line : raw) {
            const std::string c = field(line, 0, 8), n = field(line, 8, 30), t = field(line, 38, 20);
            sqlite3_bind_text(up, 1, c.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(up, 2, n.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(up, 3, t.c_str(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(up), db);
            // Resetting readies the statement for the next line; the old bindings stay until the
            // three binds replace them.
            sqlite3_reset(up);
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        // Finalized before sqlite3_close, which would otherwise report busy and leave the file
        // open.
        sqlite3_finalize(up);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_RawSqliteUpserts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadRows)->Unit(benchmark::kMillisecond)->Iterations(3);
