// The Master rows of the dealer inventory reports (DealerInvReports::
// MasterRows) over 100,000 items in 100 batches held by 5 stations in runs
// of 100 items. The baseline reads the same rows (stations, batches, then
// each batch's items by serial) with the raw sqlite3 C API from the same
// file in the same run. Target: at most twice the baseline.
#include "core/data/TableDefs.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Transaction.h"
#include "printing/dealerinventory/DealerInvReports.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kBatches = 100;
constexpr int kPerBatch = 1000;
constexpr int kStations = 5;
constexpr int kRun = 100;

struct Data {
    QTemporaryDir dir;
    Data() {
        db::Database& d = db::Database::inventory();
        d.setPath(dir.path());
        db::Transaction tx(d);
        for (int id : {TableDefs::tiIvMaster, TableDefs::tiIvDetail, TableDefs::tiStations})
            db::SchemaOps::createTable(d, TableDefs::Definition(id));
        for (int s = 1; s <= kStations; ++s)
            d.execSql("insert into Stations (IvStationIdCode, Name) values (?, ?)", {s, QString("STATION %1").arg(s)});
        const char* letters = "AASUTMDRVP";
        for (int b = 0; b < kBatches; ++b) {
            d.execSql("insert into IvMaster (MasterIdCode, IvSelectID, IvDescription, IvTagCode, IvSerialLow, "
                      "IvSerialHigh, IvCount, IvRcvdDate) values (?, 1, ?, '2027', ?, ?, ?, '2026-01-05')",
                      {b + 1, b % 2 ? "STICKER 2027" : "STICKER 2028", QString("%1").arg(b * kPerBatch + 1, 7, 10, QChar('0')),
                       QString("%1").arg((b + 1) * kPerBatch, 7, 10, QChar('0')), kPerBatch});
            for (int i = 0; i < kPerBatch; ++i) {
                const int n = b * kPerBatch + i;
                // Station 0 (none) counts as station 1.
                const int station = (n / kRun) % (kStations + 1);
                d.execSql("insert into IvDetail (DetailIdCode, IvMasterID, StationID, IvSerial, IvStat) "
                          "values (?, ?, ?, ?, ?)",
                          {n + 1, b + 1, station, QString("%1").arg(n + 1, 7, 10, QChar('0')),
                           QString(QChar(letters[n % 10]))});
            }
        }
        d.execSql("create index IvDetail_ByMaster on IvDetail (IvMasterID, IvStat, IvSerial)");
        d.execSql("create index IvDetail_BySerial on IvDetail (IvSerial)");
        tx.commit();
    }
};

Data& data() {
    static Data d;
    return d;
}

void BM_MasterRows(benchmark::State& state) {
    data();
    qsizetype rows = 0;
    for (auto _ : state) {
        const TRptCol master = DealerInvReports::MasterRows({}, {});
        rows = master.size();
        benchmark::DoNotOptimize(master.data());
    }
    if (rows <= kStations) state.SkipWithError("no range lines");
    state.counters["rows"] = double(rows);
    state.counters["items"] = benchmark::Counter(double(kBatches * kPerBatch) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MasterRows)->Unit(benchmark::kMillisecond);

void BM_MasterRows_RawRead(benchmark::State& state) {
    data();
    sqlite3* raw = nullptr;
    sqlite3_open_v2(db::Database::inventory().filePath().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stations = nullptr;
    sqlite3_stmt* batches = nullptr;
    sqlite3_stmt* items = nullptr;
    sqlite3_prepare_v2(raw, "select IvStationIdCode, Name from Stations order by Name", -1, &stations, nullptr);
    sqlite3_prepare_v2(raw, "select MasterIdCode, IvDescription, IvRcvdDate from IvMaster "
                            "order by IvDescription, IvSerialLow", -1, &batches, nullptr);
    sqlite3_prepare_v2(raw, "select IvSerial, IvStat, StationID from IvDetail where IvMasterID = ? order by IvSerial",
                       -1, &items, nullptr);
    qint64 read = 0;
    for (auto _ : state) {
        read = 0;
        while (sqlite3_step(stations) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(stations, 1));
        sqlite3_reset(stations);
        while (sqlite3_step(batches) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(batches, 1));
            benchmark::DoNotOptimize(sqlite3_column_text(batches, 2));
            sqlite3_bind_int64(items, 1, sqlite3_column_int64(batches, 0));
            while (sqlite3_step(items) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_text(items, 0));
                benchmark::DoNotOptimize(sqlite3_column_text(items, 1));
                benchmark::DoNotOptimize(sqlite3_column_text(items, 2));
                ++read;
            }
            sqlite3_reset(items);
        }
        sqlite3_reset(batches);
    }
    sqlite3_finalize(stations);
    sqlite3_finalize(batches);
    sqlite3_finalize(items);
    sqlite3_close(raw);
    if (read != kBatches * kPerBatch) state.SkipWithError("not every item was read");
    state.counters["items"] = benchmark::Counter(double(read) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MasterRows_RawRead)->Unit(benchmark::kMillisecond);

} // namespace
