// Decoding 10,000 VINs with VpicDecoder against the raw SQLite look-up of the
// same VINs' WMIs (one prepared statement on the same database file).
// Target: the decoder within 20x the baseline and under 2 ms per VIN.
//
// The VINs are the real VINs of tests/data/vin/RealVins.txt, repeated with
// their serial numbers (characters 12-17) varied, so every decode does the
// full pattern search.

#include "services/vin/VpicDecoder.h"

#include <QFile>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int VinCount = 10000;

const QStringList& vins() {
    static const QStringList list = [] {
        QStringList real;
        QFile file(QStringLiteral(PLOVAN_REAL_VINS));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            for (const QString& raw : QString::fromUtf8(file.readAll()).split('\n')) {
                const QString line = raw.trimmed();
                if (!line.isEmpty() && !line.startsWith('#'))
                    real.append(line.section('|', 0, 0));
            }
        QStringList out;
        for (int i = 0; !real.isEmpty() && out.size() < VinCount; ++i) {
            QString vin = real.at(i % real.size());
            vin.replace(11, 6, QString::number(100000 + (i * 7919) % 900000));
            out.append(vin);
        }
        return out;
    }();
    return list;
}

std::shared_ptr<const VpicDecoder> decoder() {
    static const auto d = VpicDecoder::Open(QStringLiteral(PLOVAN_VPIC_DB));
    return d;
}

void requireData(benchmark::State& state) {
    if (!decoder() || vins().size() != VinCount)
        state.SkipWithError("vPIC database or VIN list missing: run scripts/setup.sh");
}

// Baseline: the raw WMI look-up of each VIN.
void BM_RawWmiLookup(benchmark::State& state) {
    requireData(state);
    sqlite3* db = nullptr;
    sqlite3_open_v2(PLOVAN_VPIC_DB, &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT Id, MakeId, VehicleTypeId FROM Wmi WHERE Wmi = ?", -1, &stmt, nullptr);
    std::vector<QByteArray> wmis;
    for (const QString& vin : vins())
        wmis.push_back(vin.left(3).toLatin1());
    for (auto _ : state) {
        int found = 0;
        for (const QByteArray& wmi : wmis) {
            sqlite3_bind_text(stmt, 1, wmi.constData(), wmi.size(), SQLITE_STATIC);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                found += sqlite3_column_int(stmt, 0) > 0;
            sqlite3_reset(stmt);
        }
        benchmark::DoNotOptimize(found);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * VinCount);
}
BENCHMARK(BM_RawWmiLookup)->Unit(benchmark::kMillisecond);

void BM_VpicDecode(benchmark::State& state) {
    requireData(state);
    for (auto _ : state) {
        int decoded = 0;
        for (const QString& vin : vins())
            decoded += decoder()->Decode(vin).has_value();
        benchmark::DoNotOptimize(decoded);
    }
    state.SetItemsProcessed(state.iterations() * VinCount);
}
BENCHMARK(BM_VpicDecode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
