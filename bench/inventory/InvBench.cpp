// Inventory data module benchmark: each case has a raw sqlite3 baseline doing
// the same work on a database of the same content in the same run. See README.md.
#include "core/data/TableDefs.h"
#include "inventory/stock/SerialTemplates.h"
#include "inventory/stock/TInvDM.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// 100 batches of 1,000 make the 100,000 items that the Resync cases are named for.
constexpr int kBatches = 100;
constexpr int kPerBatch = 1000;
// Four digits have exactly 10,000 values, so one added batch runs from 0000 to 9999 under a single
// pair of letters.
constexpr int kAddCount = 10000;

// One test for exec, prepare and step: each of the three accepted codes means success for one of
// them. The message belongs to the connection's latest call, so this has to run before another
// call on the same connection.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// Tables, series and stock made through the layer in a folder; the module
// side works through TInvDM, the baseline opens the other folder with sqlite3.
void makeStore(const QString& folder) {
    db::Database& d = db::Database::atPath(folder);
    // One transaction covers the tables, rows and indexes, so the 100,000 item inserts do not each
    // pay for a commit.
    db::Transaction tx(d);
    for (int id : {TableDefs::tiIvSelect, TableDefs::tiIvMaster, TableDefs::tiIvDetail})
        db::SchemaOps::createTable(d, TableDefs::Definition(id));
    d.execSql("insert into IvSelect (IvSelectIdCode, IvTagType, IvTagCode, IvDescription, IvbeginTemplate, "
              "IvEndTemplate) values (1, 'P', 'PASS', 'PASSENGER', 'aa9999', 'aa9999')");
    for (int b = 0; b < kBatches; ++b) {
        const int master = b + 1;
        // Each batch is received one day after the one before it. Oldest-first selection therefore
        // has no ties on the date and takes batches 1, 2, 3 and so on.
        d.execSql(
            "insert into IvMaster (MasterIdCode, IvSelectID, IvTagCode, IvTagType, IvCount, IvAvailable, "
            "IvUnassigned, IvAssigned, IvRcvdDate, IvSerialLow) values (?, 1, 'PASS', 'P', ?, ?, 0, 0, ?, ?)",
            {master, kPerBatch, kPerBatch, QDate(2025, 1, 1).addDays(b),
             QString("AA%1").arg(b * kPerBatch, 4, 10, QChar('0'))});
        // Item ids run from 1 to 100,000 without a gap across the batches. For b = 37 the master
        // is 38, the first letter is 'A' + 3 = D and the number starts at 7 * 1000, which gives
        // DA7000 to DA7999.
        for (int i = 0; i < kPerBatch; ++i)
            d.execSql(
                "insert into IvDetail (DetailIdCode, IvMasterID, IvSerial, IvStat) values (?, ?, ?, 'A')",
                {b * kPerBatch + i + 1, master,
                 QString("%1%2")
                     .arg(QChar('A' + b / 10))
                     .arg(QString("A%1").arg(b % 10 * kPerBatch + i, 4, 10, QChar('0')))});
    }
    // The indexes are made once the rows are in, so the inserts need not maintain them. The one on
    // master, status and serial fits the search for the first available item of a batch.
    for (const char* sql : {"create index IvDetail_ByMaster on IvDetail (IvMasterID, IvStat, IvSerial)",
                            "create index IvDetail_BySerial on IvDetail (IvSerial)",
                            "create unique index IvDetail_ById on IvDetail (DetailIdCode)",
                            "create unique index IvMaster_ById on IvMaster (MasterIdCode)",
                            "create index IvMaster_BySeries on IvMaster (IvSelectID, IvAvailable)",
                            "create index IvMaster_ByTagCode on IvMaster (IvTagCode)"})
        d.execSql(sql);
    tx.commit();
}

// Two stores of equal content in one temporary folder, one for each side. The cases change them
// and nothing restores them in between, so what one case does is seen by the cases that run after
// it.
struct Stores {
    QTemporaryDir dir;
    QString moduleFolder, rawFolder;
    std::unique_ptr<TInvDM> dm;
    sqlite3* raw = nullptr;

    Stores() {
        moduleFolder = dir.path() + "/module";
        rawFolder = dir.path() + "/raw";
        QDir().mkpath(moduleFolder);
        QDir().mkpath(rawFolder);
        makeStore(moduleFolder);
        makeStore(rawFolder);
        // The layer lets go of the raw folder before sqlite3 opens the same database, so the
        // baseline does not share it with a second connection.
        db::Database::atPath(rawFolder).disconnect();
        // Both databases are pointed at the module folder before TInvDM is made, so that the
        // module works on this store.
        db::Database::dbBase().setPath(moduleFolder);
        db::Database::inventory().setPath(moduleFolder);
        dm = std::make_unique<TInvDM>();
        sqlite3_open((rawFolder + "/plovan.sqlite").toUtf8().constData(), &raw);
        sqlite3_busy_timeout(raw, 5000);
        // With a rollback journal and full sync, each commit of the baseline waits for the disk.
        // The sync level belongs to the connection and is not kept in the file, so it is set after
        // opening.
        exec("pragma journal_mode=DELETE");
        exec("pragma synchronous=FULL");
    }
    // The module goes before the databases it works through. The temporary folder is a member and
    // is removed after this body, when the connections are closed.
    ~Stores() {
        sqlite3_close(raw);
        dm.reset();
        db::Database::closeAll();
    }
    void exec(const char* sql) { check(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), raw); }
    // The caller owns the statement and must finalize it before the connection is closed, since
    // sqlite3_close refuses while statements remain.
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(raw, sql, -1, &st, nullptr), raw);
        return st;
    }
};

// The stores are made on the first call, which each case makes before its timed loop.
Stores& stores() {
    static Stores s;
    return s;
}

void BM_ReserveNext_Module(benchmark::State& state) {
    Stores& s = stores();
    for (auto _ : state) {
        QString serial, tag;
        int id = 0;
        // A nonzero result counts as a failed reservation.
        if (s.dm->ReserveNext(1, serial, id, tag)) state.SkipWithError("store exhausted");
        benchmark::DoNotOptimize(id);
    }
}

// The five statements are prepared once, outside the timing. Each pass picks the oldest batch with
// stock, takes its lowest available serial, marks it V and lowers the batch's available number by
// one.
void BM_ReserveNext_Raw(benchmark::State& state) {
    Stores& s = stores();
    sqlite3_stmt* batch = s.prepare("select MasterIdCode, IvTagCode from IvMaster where IvSelectID = ? and "
                                    "IvAvailable > 0 order by IvRcvdDate, IvSerialLow limit 1");
    sqlite3_stmt* item =
        s.prepare("select DetailIdCode, IvMasterID, IvSerial, IvStat, IvPoliceID from IvDetail "
                  "where IvMasterID = ? and IvStat = 'A' order by IvSerial, DetailIdCode limit 1");
    sqlite3_stmt* upd =
        s.prepare("update IvDetail set IvStat = 'V', IvRcvdDate = ?, IvClerk = ?, IvModDate = ? "
                  "where DetailIdCode = ?");
    sqlite3_stmt* read = s.prepare("select IvAvailable from IvMaster where MasterIdCode = ?");
    sqlite3_stmt* write =
        s.prepare("update IvMaster set IvAvailable = ?, IvClerk = ?, IvModDate = ? where MasterIdCode = ?");
    for (auto _ : state) {
        // Takes the write lock before the first read, so the selected item and the available
        // number cannot be changed by another connection before the updates.
        s.exec("begin immediate");
        sqlite3_bind_int(batch, 1, 1);
        check(sqlite3_step(batch), s.raw);
        const int master = sqlite3_column_int(batch, 0);
        // SQLite's text pointer is valid only until the statement is stepped or reset, so the text
        // is copied into a QString first.
        const QString tag = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(batch, 1)));
        // A select that stopped on a row stays active until it is reset, and binding to it in the
        // next pass would fail.
        sqlite3_reset(batch);
        sqlite3_bind_int(item, 1, master);
        check(sqlite3_step(item), s.raw);
        const int id = sqlite3_column_int(item, 0);
        const QString serial = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(item, 2)));
        sqlite3_reset(item);
        // The literal lives as long as the program, so SQLite may keep the pointer without a copy.
        sqlite3_bind_text(upd, 1, "2026-03-10", -1, SQLITE_STATIC);
        sqlite3_bind_null(upd, 2);
        sqlite3_bind_text(upd, 3, "2026-03-10", -1, SQLITE_STATIC);
        sqlite3_bind_int(upd, 4, id);
        check(sqlite3_step(upd), s.raw);
        sqlite3_reset(upd);
        sqlite3_bind_int(read, 1, master);
        check(sqlite3_step(read), s.raw);
        // The number is read and written back by two statements inside the same transaction, for
        // example 1000 and then 999. At 0 the batch no longer meets IvAvailable > 0 and the next
        // one is used.
        const int avail = sqlite3_column_int(read, 0);
        sqlite3_reset(read);
        sqlite3_bind_int(write, 1, avail - 1);
        sqlite3_bind_null(write, 2);
        sqlite3_bind_text(write, 3, "2026-03-10", -1, SQLITE_STATIC);
        sqlite3_bind_int(write, 4, master);
        check(sqlite3_step(write), s.raw);
        sqlite3_reset(write);
        s.exec("commit");
        benchmark::DoNotOptimize(serial);
        benchmark::DoNotOptimize(tag);
    }
    for (sqlite3_stmt* st : {batch, item, upd, read, write})
        sqlite3_finalize(st);
}

// "MA0000", "MB0000", ...: 10,000 serials under "aa9999" without a letter carry.
QString firstSerialOf(int round) {
    // Round 0 gives MA0000, round 25 MZ0000 and round 26 NA0000. The stock made at the start uses
    // only A to J as first letters, so added serials do not collide with it.
    return QString(QChar('M' + round / 26)) + QChar('A' + round % 26) + QStringLiteral("0000");
}

// The round moves on with each pass, so every AddBatch gets 10,000 serials of its own.
void BM_AddBatch10k_Module(benchmark::State& state) {
    Stores& s = stores();
    int round = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.dm->AddBatch(firstSerialOf(round++), "", kAddCount, "PASS", ""));
}

void BM_AddBatch10k_Raw(benchmark::State& state) {
    Stores& s = stores();
    int round = 0;
    sqlite3_stmt* master = s.prepare(
        "insert into IvMaster (IvSelectID, IvDescription, IvTagType, IvTagCode, IvCounty, IvSerialLow, "
        "IvSerialHigh, "
        "IvCount, IvAvailable, IvUnassigned, IvAssigned, IvRcvdDate, IvModDate, IvClerk) "
        "values (1, 'PASSENGER', 'P', 'PASS', null, ?, null, ?, ?, 0, 0, '2026-03-10', '2026-03-10', null)");
    sqlite3_stmt* item =
        s.prepare("insert into IvDetail (IvMasterID, IvSerial, IvStat, IvRcvdDate, IvModDate, IvClerk) "
                  "values (?, ?, 'A', '2026-03-10', '2026-03-10', null)");
    for (auto _ : state) {
        QStringList serials;
        // The serials are worked out inside the timing, because the module too is given only the
        // first serial and a count.
        QString serial = firstSerialOf(round++);
        serials << serial;
        // Starts at 1 because the first serial is already in the list. NextSerial changes the
        // string in place, and 9,999 steps lead from MA0000 to MA9999.
        for (int i = 1; i < kAddCount; ++i) {
            inv::NextSerial(serial, "aa9999", 1);
            serials << serial;
        }
        s.exec("begin immediate");
        const QByteArray low = serials.first().toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the byte array need not outlive the
        // step.
        sqlite3_bind_text(master, 1, low.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(master, 2, kAddCount);
        sqlite3_bind_int(master, 3, kAddCount);
        check(sqlite3_step(master), s.raw);
        sqlite3_reset(master);
        // Read before the items go in, because each item insert replaces the last rowid. The value
        // ties the items to their batch.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(s.raw);
        for (const QString& sr : serials) {
            const QByteArray b = sr.toUtf8();
            sqlite3_bind_int64(item, 1, id);
            sqlite3_bind_text(item, 2, b.constData(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(item), s.raw);
            sqlite3_reset(item);
        }
        s.exec("commit");
    }
    sqlite3_finalize(master);
    sqlite3_finalize(item);
}

void BM_Resync100k_Module(benchmark::State& state) {
    Stores& s = stores();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.dm->Resync());
}

void BM_Resync100k_Raw(benchmark::State& state) {
    Stores& s = stores();
    // The null test is needed because null <> 1 is not true in SQL, and items without a station
    // would be passed over. Items already at station 1 are left out, so a repeated pass does not
    // write them again.
    sqlite3_stmt* a = s.prepare("update IvDetail set StationID = 1 where IvMasterID = ? and IvStat = 'A' "
                                "and (StationID is null or StationID <> 1)");
    sqlite3_stmt* u = s.prepare("update IvDetail set StationID = null where IvMasterID = ? and "
                                "IvStat in ('U', 'M', 'D', 'R') and StationID is not null");
    // A comparison yields 1 or 0, so its sum counts the matching rows. Over no rows the sum is
    // null, which coalesce turns into 0.
    sqlite3_stmt* count =
        s.prepare("select count(*), coalesce(sum(IvStat = 'A'), 0), coalesce(sum(IvStat = 'U'), 0), "
                  "coalesce(sum(IvStat = 'S' or (IvStat = 'N' and IvPoliceID = 'S')), 0) from IvDetail where "
                  "IvMasterID = ?");
    // The numbered parameters let one bound value serve both the assignment and the test. "is not"
    // also compares nulls, so a batch is written only when at least one number differs.
    sqlite3_stmt* write = s.prepare(
        "update IvMaster set IvAvailable = ?1, IvUnassigned = ?2, IvAssigned = ?3, IvCount = ?4 where "
        "MasterIdCode = ?5 "
        "and (IvAvailable is not ?1 or IvUnassigned is not ?2 or IvAssigned is not ?3 or IvCount is not ?4)");
    for (auto _ : state) {
        s.exec("begin immediate");
        // Removes items without a batch. A single null in the inner list would keep "not in" from
        // ever being true, hence the filter on MasterIdCode.
        s.exec("delete from IvDetail where IvMasterID is null or IvMasterID not in "
               "(select MasterIdCode from IvMaster where MasterIdCode is not null)");
        s.exec("commit");
        // The ids are collected and the select is finalized first, so no read is open on IvMaster
        // while the loop below updates it.
        std::vector<int> batches;
        sqlite3_stmt* list = s.prepare("select MasterIdCode from IvMaster order by rowid");
        while (sqlite3_step(list) == SQLITE_ROW)
            batches.push_back(sqlite3_column_int(list, 0));
        sqlite3_finalize(list);
        // Each batch has its own transaction, so a pass over the initial stock makes 100 commits
        // here besides the one for the orphans.
        for (int id : batches) {
            s.exec("begin immediate");
            for (sqlite3_stmt* st : {a, u}) {
                sqlite3_bind_int(st, 1, id);
                check(sqlite3_step(st), s.raw);
                sqlite3_reset(st);
            }
            sqlite3_bind_int(count, 1, id);
            check(sqlite3_step(count), s.raw);
            int v[4];
            for (int i = 0; i < 4; ++i)
                v[i] = sqlite3_column_int(count, i);
            sqlite3_reset(count);
            for (int i = 0; i < 4; ++i)
                sqlite3_bind_int(write, i + 1, v[i]);
            sqlite3_bind_int(write, 5, id);
            check(sqlite3_step(write), s.raw);
            sqlite3_reset(write);
            s.exec("commit");
        }
    }
    for (sqlite3_stmt* st : {a, u, count, write})
        sqlite3_finalize(st);
}

} // namespace

// Resync first, on the 100,000 items as made; then the reservations; the
// added batches come last so they do not change the other cases' stores.
BENCHMARK(BM_Resync100k_Module)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Resync100k_Raw)->Unit(benchmark::kMillisecond)->Iterations(5);
// 2,000 reservations use up two batches of 1,000, far below the 100,000 items in stock.
BENCHMARK(BM_ReserveNext_Module)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_ReserveNext_Raw)->Unit(benchmark::kMicrosecond)->Iterations(2000);
// The fixed number of passes makes both stores grow alike, by 5 * 10,000 items. Left to choose,
// the library could run the two sides a different number of times.
BENCHMARK(BM_AddBatch10k_Module)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AddBatch10k_Raw)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
