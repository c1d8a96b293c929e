// Status-update list benchmark: each case has a raw sqlite3 baseline doing
// the same reads and writes on a database of the same content in the same
// run. See README.md.
#include "core/data/TableDefs.h"
#include "inventory/stock/SerialTemplates.h"
#include "inventory/stock/TInvDM.h"
#include "inventory/stock/TInvUpdateList.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// 20 batches of 1,000 give the 20,000 items in the case names. The status letter changes every 100
// items, which makes 200 ranges for the list.
constexpr int kBatches = 20;
constexpr int kPerBatch = 1000;
constexpr int kRange = 100;

// Accepts the success codes of exec, prepare and step alike and throws the connection's message
// for anything else.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
}

// Pads to six digits to fit the "######" template: 1 becomes 000001 and 20,000 becomes 020000.
QString serialOf(int n) {
    return QString("%1").arg(n, 6, 10, QChar('0'));
}

// Fills a folder with stock that is entirely in status N, so that every item belongs on the list.
// The single transaction keeps the 20,000 inserts from each paying for a commit.
void makeStore(const QString& folder) {
    db::Database& d = db::Database::atPath(folder);
    db::Transaction tx(d);
    for (int id : {TableDefs::tiIvSelect, TableDefs::tiIvMaster, TableDefs::tiIvDetail, TableDefs::tiStations,
                   TableDefs::tiVuroInvxlist})
        db::SchemaOps::createTable(d, TableDefs::Definition(id));
    d.execSql("insert into IvSelect (IvSelectIdCode, IvTagType, IvTagCode, IvDescription, IvbeginTemplate, "
              "IvEndTemplate) values (1, 'Y', '2027', 'STICKER 2027', '######', '')");
    d.execSql("insert into Stations (IvStationIdCode, Name, IvTerminalId) values (1, 'FRONT', 'T1')");
    for (int b = 0; b < kBatches; ++b) {
        // Batch b = 3 gets id 4 and the serials 003001 to 004000.
        d.execSql("insert into IvMaster (MasterIdCode, IvSelectID, IvTagCode, IvTagType, IvCount, IvAvailable, "
                  "IvUnassigned, IvAssigned, IvSerialLow, IvSerialHigh) values (?, 1, '2027', 'Y', ?, 0, 0, 0, ?, ?)",
                  {b + 1, kPerBatch, serialOf(b * kPerBatch + 1), serialOf((b + 1) * kPerBatch)});
        for (int i = 0; i < kPerBatch; ++i) {
            // n counts from 0 while ids and serials count from 1. Items 0 to 99 get M, 100 to 199
            // get D, and so on. A batch ends on D and the next starts on M, so no range crosses a
            // batch edge.
            const int n = b * kPerBatch + i;
            d.execSql("insert into IvDetail (DetailIdCode, IvMasterID, IvSerial, IvStat, IvPoliceID, IvOrigStat) "
                      "values (?, ?, ?, 'N', ?, 'A')",
                      {n + 1, b + 1, serialOf(n + 1), (n / kRange) % 2 ? "D" : "M"});
        }
    }
    // Made after the rows, so the inserts need not maintain them. The withdrawal looks items up by
    // serial, and the list walk reads them by batch.
    for (const char* sql : {"create index IvDetail_ByMaster on IvDetail (IvMasterID, IvStat, IvSerial)",
                            "create index IvDetail_BySerial on IvDetail (IvSerial)",
                            "create unique index IvDetail_ById on IvDetail (DetailIdCode)",
                            "create unique index IvMaster_ById on IvMaster (MasterIdCode)",
                            "create index IvMaster_ByTagCode on IvMaster (IvTagCode)"})
        d.execSql(sql);
    tx.commit();
}

// Puts every item back into N (outside the timing).
const char* kBackToN = "update IvDetail set IvStat = 'N', IvPoliceID = case when ((DetailIdCode - 1) / 100) % 2 "
                       "then 'D' else 'M' end, IvOrigStat = 'A'; update IvMaster set IvAvailable = 0";

// One folder for each side with equal content. The withdrawal cases change the items, so they put
// them back before each timed part.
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
        // Frees the raw folder from the layer before sqlite3 opens the same database.
        db::Database::atPath(rawFolder).disconnect();
        // The paths are set before TInvDM is made, so that the module works on the module folder.
        db::Database::dbBase().setPath(moduleFolder);
        db::Database::inventory().setPath(moduleFolder);
        dm = std::make_unique<TInvDM>();
        sqlite3_open((rawFolder + "/plovan.sqlite").toUtf8().constData(), &raw);
        sqlite3_busy_timeout(raw, 5000);
        // Gives the baseline a rollback journal with full sync, so the cost of waiting for the
        // disk is part of every commit.
        exec("pragma journal_mode=DELETE");
        exec("pragma synchronous=FULL");
    }
    // The module is released before the databases it uses, and the temporary folder goes last, as
    // a member, after the files are closed.
    ~Stores() {
        sqlite3_close(raw);
        dm.reset();
        db::Database::closeAll();
    }
    void exec(const char* sql) { check(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), raw); }
    // Every statement has to be finalized by its user, or sqlite3_close will refuse to close the
    // connection.
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(raw, sql, -1, &st, nullptr), raw);
        return st;
    }
};

Stores& stores() {
    static Stores s;
    return s;
}

// A null column has no text pointer and comes back as an empty string. The walk in rawBuild needs
// this to treat two items without a station as equal.
QString text(sqlite3_stmt* st, int i) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return t ? QString::fromUtf8(t) : QString();
}

void BM_Build20k_Module(benchmark::State& state) {
    Stores& s = stores();
    TInvUpdateList list(*s.dm);
    for (auto _ : state) benchmark::DoNotOptimize(list.Build());
}

// The raw side of Build: the same select, walk and inserts.
int rawBuild(Stores& s) {
    // The order puts neighboring serials of a batch next to each other, so a range can be found by
    // comparing each row with the one before it. The outer join keeps items that have no batch.
    sqlite3_stmt* sel = s.prepare(
        "select d.IvSerial, d.StationID, d.IvPoliceID, m.IvTagCode, m.MasterIdCode from IvDetail d "
        "left outer join IvMaster m on m.MasterIdCode = d.IvMasterID where d.IvStat = 'N' "
        "order by d.IvMasterID, d.IvSerial, d.StationID");
    sqlite3_stmt* ins = s.prepare("insert into VuroInvxlist (IvTagCode, IvSerialLow, IvSerialHigh, IvCount, "
                                  "IvStatus, StationID, IvStationName, IvReturn) values (?, ?, ?, ?, ?, ?, ?, 'X')");
    sqlite3_stmt* tmpl = s.prepare("select IvbeginTemplate from IvSelect where IvTagCode = ? limit 1");
    // Emptying and refilling the list are one transaction, so another connection sees either the
    // old list or the new one.
    s.exec("begin immediate");
    s.exec("delete from VuroInvxlist");
    // These hold the range that is still open; count 0 means there is none yet. t is the serial
    // template.
    QString tag, low, high, letter, station, t;
    int count = 0, rows = 0;
    // Writes the open range as one list row. The byte arrays end with the call, so SQLite is told
    // to copy them.
    const auto post = [&] {
        const QByteArray a = tag.toUtf8(), l = low.toUtf8(), h = high.toUtf8(), p = letter.toUtf8(),
                         st = station.toUtf8();
        sqlite3_bind_text(ins, 1, a.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, l.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, h.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 4, count);
        sqlite3_bind_text(ins, 5, p.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 6, st.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 7, "FRONT", -1, SQLITE_STATIC);
        check(sqlite3_step(ins), s.raw);
        sqlite3_reset(ins);
        ++rows;
    };
    while (sqlite3_step(sel) == SQLITE_ROW) {
        const QString serial = text(sel, 0), st = text(sel, 1), police = text(sel, 2), tg = text(sel, 3);
        // The template is looked up for the first row and then kept, which fits this store because
        // it has a single tag code.
        if (t.isEmpty()) {
            const QByteArray b = tg.toUtf8();
            sqlite3_bind_text(tmpl, 1, b.constData(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(tmpl), s.raw);
            t = text(tmpl, 0);
            sqlite3_reset(tmpl);
        }
        // A range grows only while tag, station and letter stay the same and the serial directly
        // follows the last one. After 000099 the M item 000100 joins and makes 100. Then 000101
        // has letter D, so 000001 to 000100 is posted and a new range starts.
        if (count > 0 && tg == tag && st == station && police == letter) {
            // NextSerial changes its argument, so it works on a copy and high stays intact if the
            // range ends here.
            QString next = high;
            inv::NextSerial(next, t, 1);
            if (next == serial) {
                high = serial;
                ++count;
                continue;
            }
        }
        if (count > 0) post();
        tag = tg;
        low = high = serial;
        letter = police;
        station = st;
        count = 1;
    }
    // The last range has no following row that would post it.
    if (count > 0) post();
    s.exec("commit");
    for (sqlite3_stmt* st : {sel, ins, tmpl}) sqlite3_finalize(st);
    return rows;
}

// Preparing and finalizing the three statements is part of the time, since rawBuild does both on
// each call.
void BM_Build20k_Raw(benchmark::State& state) {
    Stores& s = stores();
    for (auto _ : state) benchmark::DoNotOptimize(rawBuild(s));
}

void BM_Withdraw20k_Module(benchmark::State& state) {
    Stores& s = stores();
    TInvUpdateList list(*s.dm);
    for (auto _ : state) {
        // A withdrawal takes items out of N, so each pass first resets them and builds the list
        // again, outside the timing.
        state.PauseTiming();
        db::Database::inventory().connection().execScript(kBackToN);
        const int rows = list.Build();
        state.ResumeTiming();
        // The lowest rowid is asked for anew before each withdrawal and is part of the time, as on
        // the raw side, which also selects the first row each time.
        for (int r = 0; r < rows; ++r) benchmark::DoNotOptimize(list.Withdraw(db::Database::inventory().scalar("select min(rowid) from VuroInvxlist").toLongLong()));
    }
}

void BM_Withdraw20k_Raw(benchmark::State& state) {
    Stores& s = stores();
    sqlite3_stmt* first = s.prepare("select rowid, IvTagCode, IvSerialLow, IvCount, IvStatus from VuroInvxlist "
                                    "order by rowid limit 1");
    // Finds an item by tag, serial and letter while it is still in N. A null letter matches an
    // empty one through coalesce, and of several matches the lowest id is taken.
    sqlite3_stmt* find = s.prepare(
        "select d.DetailIdCode, d.IvMasterID, d.IvPoliceID, d.IvOrigStat, d.OrigStationID from IvDetail d "
        "join IvMaster m on m.MasterIdCode = d.IvMasterID where m.IvTagCode = ? and d.IvSerial = ? and "
        "d.IvStat = 'N' and coalesce(d.IvPoliceID, '') = ? order by d.DetailIdCode limit 1");
    sqlite3_stmt* read = s.prepare("select IvAvailable from IvMaster where MasterIdCode = ?");
    sqlite3_stmt* write =
        s.prepare("update IvMaster set IvAvailable = ?, IvClerk = ?, IvModDate = ? where MasterIdCode = ?");
    sqlite3_stmt* upd = s.prepare(
        "update IvDetail set IvStat = ?, StationID = ?, IvOrigStat = null, OrigStationID = null, "
        "IvPoliceID = null, IvIssueDate = null, IvReasonCode = null, IvControlID = null, IvClerk = ?, "
        "IvModDate = ? where DetailIdCode = ?");
    sqlite3_stmt* del = s.prepare("delete from VuroInvxlist where rowid = ?");
    for (auto _ : state) {
        state.PauseTiming();
        s.exec(kBackToN);
        const int rows = rawBuild(s);
        state.ResumeTiming();
        // Each turn deletes the list row it worked on, so the select for the first row moves on to
        // the next range.
        for (int r = 0; r < rows; ++r) {
            check(sqlite3_step(first), s.raw);
            const sqlite3_int64 rowId = sqlite3_column_int64(first, 0);
            const QByteArray tag = text(first, 1).toUtf8(), letter = text(first, 4).toUtf8();
            QString serial = text(first, 2);
            const int count = sqlite3_column_int(first, 3);
            // The values are copied out by now. The reset ends the read before the transaction
            // starts and lets the statement run again for the next range.
            sqlite3_reset(first);
            // The items of a range and its list row change together, with one commit for each
            // range, 200 in a pass.
            s.exec("begin immediate");
            for (int i = 0; i < count; ++i) {
                // The first item is the low serial itself. A range of 100 from 000101 takes 99
                // steps and ends at 000200.
                if (i > 0) inv::NextSerial(serial, "######", 1);
                const QByteArray sb = serial.toUtf8();
                sqlite3_bind_text(find, 1, tag.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(find, 2, sb.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(find, 3, letter.constData(), -1, SQLITE_TRANSIENT);
                // An item that is not found in N is passed over and the range goes on. The reset
                // is needed on this path too, or the next bind would fail.
                if (sqlite3_step(find) != SQLITE_ROW) {
                    sqlite3_reset(find);
                    continue;
                }
                const int id = sqlite3_column_int(find, 0), master = sqlite3_column_int(find, 1);
                QString orig = text(find, 3);
                sqlite3_reset(find);
                // An item without a stored original status goes back to A.
                if (orig.isEmpty()) orig = "A";
                sqlite3_bind_int(read, 1, master);
                check(sqlite3_step(read), s.raw);
                const int avail = sqlite3_column_int(read, 0);
                sqlite3_reset(read);
                // kBackToN sets the number to 0, so it climbs by one per item to 1,000 when a
                // whole batch is withdrawn.
                sqlite3_bind_int(write, 1, avail + 1);
                sqlite3_bind_text(write, 2, "CLERK1", -1, SQLITE_STATIC);
                sqlite3_bind_text(write, 3, "2026-03-10", -1, SQLITE_STATIC);
                sqlite3_bind_int(write, 4, master);
                check(sqlite3_step(write), s.raw);
                sqlite3_reset(write);
                const QByteArray ob = orig.toUtf8();
                sqlite3_bind_text(upd, 1, ob.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_null(upd, 2);
                sqlite3_bind_text(upd, 3, "CLERK1", -1, SQLITE_STATIC);
                sqlite3_bind_text(upd, 4, "2026-03-10", -1, SQLITE_STATIC);
                sqlite3_bind_int(upd, 5, id);
                check(sqlite3_step(upd), s.raw);
                sqlite3_reset(upd);
            }
            // The row is deleted by the rowid read at the start, after its items and inside the
            // same transaction.
            sqlite3_bind_int64(del, 1, rowId);
            check(sqlite3_step(del), s.raw);
            sqlite3_reset(del);
            s.exec("commit");
        }
    }
    for (sqlite3_stmt* st : {first, find, read, write, upd, del}) sqlite3_finalize(st);
}

} // namespace

BENCHMARK(BM_Build20k_Module)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Build20k_Raw)->Unit(benchmark::kMillisecond)->Iterations(10);
// Each pass withdraws all 20,000 items, so a few passes are enough.
BENCHMARK(BM_Withdraw20k_Module)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Withdraw20k_Raw)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
