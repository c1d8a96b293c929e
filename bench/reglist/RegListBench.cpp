// Registration list benchmark: TfrmReglist::RefreshList reading all 20,000
// deals of a company again, and as the baseline a raw sqlite3 read of the same
// columns of the same file in the same run. The target is at most three times
// the baseline.
#include "core/data/DealColumns.h"
#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TableDefs.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace {

constexpr int kDeals = 20000;

struct Company {
    QTemporaryDir dir;
    std::unique_ptr<TQELApplication> paths;
    std::unique_ptr<TGlobal> settings;
    std::unique_ptr<TCompany> company;
    std::unique_ptr<TRegDataModule> module;
    QString regtFile;

    Company() {
        qputenv("PLOVAN_COMMON_DATA", dir.path().toUtf8());
        paths = std::make_unique<TQELApplication>("/opt/prog/plovan", dir.path());
        AppPaths = paths.get();
        settings = std::make_unique<TGlobal>();
        Settings = settings.get();
        using namespace TableDefs;
        create(AppPaths->DataDir, {Definition(tiCompany), Definition(tiOwner), Definition(tiLien),
                                   Definition(tiInsco), Definition(tiLookup)});
        create(AppPaths->TblsDir, {Definition(tiMake), Definition(tiBody), Definition(tiPlate),
                                   Definition(tiPlateXfr), Definition(tiVehicleClass)});
        QList<db::TableDef> companyTables;
        for (int id = FirstCompanyId; id <= LastCompanyId; ++id)
            if (HasDefinition(id)) companyTables << Definition(id);
        const QString folder = TCompany::FolderOf(1);
        QDir().mkpath(folder);
        create(folder, companyTables);
        db::Database& data = db::Database::atPath(AppPaths->DataDir);
        data.execSql(
            "insert into Company (CompanyId, CompType, QELCode, Name1) values (1, 'D', 'QEL00001', 'Bench')");
        db::Database& deals = db::Database::atPath(folder);
        db::Transaction tx(deals);
        for (int i = 0; i < kDeals; ++i)
            deals.execSql("insert into Regt (Control, TransactionStatus, PlateTagCode, NotaryDate, Own1Type, "
                          "Own1LastName, Own1FirstName, TitleNum, Plate, EFTAmount, TransType) "
                          "values (?, ?, ?, ?, 'I', ?, 'JOHN', ?, ?, ?, '01')",
                          {QString("C%1").arg(i, 7, 10, QChar('0')), QString("IPTJ").at(i % 4),
                           i % 7 == 0 ? QString("X") : QString("LR"), QString("2024%1").arg(1010 + i % 18),
                           QString("OWNER %1").arg(i % 977), QString("T%1").arg(i), QString("P%1").arg(i),
                           QString::number(1000 + i % 5000)});
        tx.commit();
        Settings->SetActiveCompanyId(1);
        company.reset(CreateActiveCompany());
        module = std::make_unique<TRegDataModule>();
        regtFile = deals.filePath();
    }

    static void create(const QString& folder, const QList<db::TableDef>& defs) {
        db::Database& database = db::Database::atPath(folder);
        db::Transaction tx(database);
        for (const db::TableDef& def : defs)
            db::SchemaOps::createTable(database, def);
        tx.commit();
    }
};

Company& company() {
    static Company c;
    return c;
}

// The list read whole again, as after another station wrote the file: every
// deal read and built, only the rows that differ changed (none here). A
// transaction rolled back in between tells the list its rows may be stale.
void BM_RefreshList(benchmark::State& state) {
    Company& c = company();
    TfrmReglist list;
    list.RefreshList();
    db::Database& deals = db::Database::atPath(TCompany::FolderOf(1));
    for (auto _ : state) {
        state.PauseTiming();
        { db::Transaction undone(deals); }
        state.ResumeTiming();
        list.RefreshList();
        benchmark::DoNotOptimize(list.model->rowCount());
    }
    if (list.model->rowCount() != kDeals) state.SkipWithError("not every deal listed");
    state.SetItemsProcessed(state.iterations() * kDeals);
    (void)c;
}

void BM_RawSqliteRead(benchmark::State& state) {
    const QByteArray file = company().regtFile.toUtf8();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the deal file");
    const QByteArray sql =
        QStringLiteral("select Control, Own1Type, Own1FirstName, Own1LastName, Own1MiddleName, TitleNum, "
                       "NotaryDate, Plate, %1, PlateTagCode, TransactionStatus, TransType, EFTAmount, "
                       "LocalTax, VehWeightOverride, TradeBody from Regt")
            .arg(QLatin1String(DealColumns::Sticker))
            .toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        QStringList row;
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            row.clear();
            for (int i = 0; i < 16; ++i)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            ++rows;
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kDeals);
}

BENCHMARK(BM_RawSqliteRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    plat::ScriptedUi ui;
    plat::setUi(&ui);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    plat::setUi(nullptr);
    return 0;
}
