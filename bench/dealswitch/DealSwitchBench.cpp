// Deal switch benchmark: switching between two deals on the widget-free
// entry form (save, load, screen pass), against the baseline of reading both
// deals' Regt and Regt2 rows field by field through the table layer in the
// same run.
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TableDefs.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/pages/DealSession.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Company {
    QTemporaryDir dir;
    plat::ScopedScriptedUi ui;
    std::unique_ptr<TQELApplication> paths;
    std::unique_ptr<TGlobal> settings;
    std::unique_ptr<TCompany> company;
    std::unique_ptr<TRegDataModule> module;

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
            if (HasDefinition(id))
                companyTables << Definition(id);
        const QString folder = TCompany::FolderOf(1);
        QDir().mkpath(folder);
        create(folder, companyTables);
        db::Database::atPath(AppPaths->DataDir)
            .execSql("insert into Company (CompanyId, CompType, QELCode, Name1) values (1, 'D', 'QEL00001', 'Bench')");
        db::Database& deals = db::Database::atPath(folder);
        for (const char* control : {"A0000001", "A0000002"}) {
            deals.execSql("insert into Regt (Control, TransactionStatus, PlateTagCode, TransType, Own1Type, OwnNames, "
                          "Own1FirstName, Own1LastName, Warranty, Lease2Character, VehMake, Plate) "
                          "values (?, 'N', 'N', 'REGT', 'I', '1', 'JOHN', 'PUBLIC', 'ZZY', 'BLKWHI', 'FORD', 'ABC123')",
                          {QString::fromLatin1(control)});
            deals.execSql("insert into Regt2 (Control, PlateType) values (?, 'PAS')", {QString::fromLatin1(control)});
        }
        Settings->SetActiveCompanyId(1);
        company.reset(CreateActiveCompany());
        module = std::make_unique<TRegDataModule>();
        ShownDeal::Table(*module).open();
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

void SwitchBetweenTwoDeals(benchmark::State& state) {
    Company& c = company();
    ScreenContext ctx;
    ctx.companyType = 'D';
    DealSession session(*c.module, ctx);
    session.list().assign({{"A0000001", 'N'}, {"A0000002", 'N'}});
    session.setCurrentIndex(0);
    session.skipSave = true;
    session.ControlComboChange();
    int next = 1;
    for (auto _ : state) {
        session.selectDeal(next);
        next = 1 - next;
    }
}
BENCHMARK(SwitchBetweenTwoDeals);

void BaselineReadBothRowsFieldByField(benchmark::State& state) {
    Company& c = company();
    db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
    db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
    regt.open();
    regt2.open();
    QString sink;
    const char* controls[] = {"A0000001", "A0000002"};
    int next = 1;
    for (auto _ : state) {
        const QString control = QString::fromLatin1(controls[next]);
        for (db::Table* t : {&regt, &regt2}) {
            t->locate("Control", control);
            for (int i = 0; i < t->fieldCount(); ++i)
                sink = t->field(i).asString();
        }
        next = 1 - next;
        benchmark::DoNotOptimize(sink);
    }
    (void)c;
}
BENCHMARK(BaselineReadBothRowsFieldByField);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
