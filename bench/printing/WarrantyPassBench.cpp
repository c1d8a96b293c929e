// The fee-class pass of the daily report set (DailyReportSet::prepareSummary)
// over the 2,000 completed deals of one day: the rows read with their Regt2
// plate types, the fee class computed and written into Warranty by a bound
// update a row inside one transaction. The baseline writes the same values
// into the same table with the raw sqlite3 C API, one prepared update inside
// BEGIN IMMEDIATE ... COMMIT. Target: the pass at most 3 times the baseline.
#include "core/data/TableDefs.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Transaction.h"
#include "printing/hub/DailyReportSet.h"
#include "printing/hub/TdmReport.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

constexpr int kDeals = 2000;
const QString kDay = QStringLiteral("20250110");
const char* const kCodes[] = {"N", "W", "SR", "SI", "T", "D", "LR", "X"};

struct Data {
    QTemporaryDir dir;
    std::vector<std::pair<QByteArray, QByteArray>> values; // control, warranty as the pass writes it

    Data() {
        db::Database& company = db::Database::dbCompany();
        company.setPath(dir.path());
        db::SchemaOps::createTable(company, TableDefs::Definition(TableDefs::tiRegt));
        db::SchemaOps::createTable(company, TableDefs::Definition(TableDefs::tiRegt2));
        db::Transaction t(company);
        for (int i = 0; i < kDeals; ++i) {
            const QString control = QStringLiteral("%1").arg(i + 1, 8, 10, QLatin1Char('0'));
            const QString code = QString::fromLatin1(kCodes[i % 8]);
            company.execSql(QStringLiteral("insert into Regt (Control, TransactionStatus, TransStat, PlateTagCode, "
                                           "Own2Character, Warranty) values (?, 'T', '0A', ?, ?, ?)"),
                            {control, code, kDay, i % 3 == 0 ? QStringLiteral("B1X") : QString()});
            company.execSql(QStringLiteral("insert into Regt2 (Control, PlateType, OldPlateType) values (?, ?, ?)"),
                            {control, QStringLiteral("PA"), i % 2 ? QStringLiteral("PA") : QStringLiteral("MC")});
        }
        t.commit();
        // The values the pass writes, for the baseline.
        TdmReport hub;
        DailyReportSet set(hub);
        set.setDay(kDay);
        set.prepareSummary();
        db::Query q(company);
        q.setSql(QStringLiteral("select Control, Warranty from Regt order by Control"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            values.emplace_back(q.fieldByName(QStringLiteral("Control")).asString().toUtf8(),
                                q.fieldByName(QStringLiteral("Warranty")).asString().toUtf8());
    }
};

Data& data() {
    static Data d;
    return d;
}

void BM_WarrantyPass(benchmark::State& state) {
    data();
    TdmReport hub;
    DailyReportSet set(hub);
    set.setDay(kDay);
    int written = 0;
    for (auto _ : state)
        written = set.prepareSummary();
    if (written != kDeals)
        state.SkipWithError("not every deal was written");
    state.counters["deals"] = benchmark::Counter(double(written) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WarrantyPass)->Unit(benchmark::kMillisecond);

void BM_WarrantyPass_Raw(benchmark::State& state) {
    Data& d = data();
    db::Database::dbCompany().disconnect();
    sqlite3* raw = nullptr;
    sqlite3_open(db::Database::dbCompany().filePath().toUtf8().constData(), &raw);
    sqlite3_exec(raw, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(raw, "update Regt set Warranty = ? where Control = ?", -1, &update, nullptr);
    for (auto _ : state) {
        sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const auto& [control, warranty] : d.values) {
            sqlite3_bind_text(update, 1, warranty.constData(), int(warranty.size()), SQLITE_STATIC);
            sqlite3_bind_text(update, 2, control.constData(), int(control.size()), SQLITE_STATIC);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(update);
    sqlite3_close(raw);
    state.counters["deals"] =
        benchmark::Counter(double(d.values.size()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WarrantyPass_Raw)->Unit(benchmark::kMillisecond);

} // namespace
