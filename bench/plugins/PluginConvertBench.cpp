// Converting a 10,000-deal file through a plug-in's ProcessFile export into the
// staging table, against the baseline of reading the same file line by line.

#include "core/data/TableDefs.h"
#include "platform/ImportPluginLoader.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The number of lines in each deal file, and the number of rows expected in the staging table
// after a conversion.
constexpr int kDeals = 10000;

// Makes the definitions, both deal files and the staging table in one temporary folder, once for
// all cases.
struct Setup {
    QTemporaryDir dir;
    QString adpFile, adpDefinition, lsdFile, lsdDefinition, table;

    Setup() {
        QFile::copy(QStringLiteral(PLOVAN_SOURCE_TEST_DATA "/plugins/adp/Kvd_ADP.csv"), dir.filePath("Kvd_ADP.csv"));
        QFile::copy(QStringLiteral(PLOVAN_SOURCE_TEST_DATA "/plugins/lsd/Kvd_LSD.csv"), dir.filePath("Kvd_LSD.csv"));
        adpDefinition = dir.filePath("Kvd_ADP.csv");
        lsdDefinition = dir.filePath("Kvd_LSD.csv");
        adpFile = dir.filePath("BENCH.ADP");
        lsdFile = dir.filePath("BENCH.LSD");
        QByteArray adp, lsd;
        for (int i = 0; i < kDeals; ++i) {
            // Deal 42 gets "0000042". Its last six digits complete the 17-character vehicle number
            // in the ADP line, and all seven do so in the LSD line.
            const QByteArray n = QByteArray::number(i).rightJustified(7, '0');
            // Every third deal is a lease, 3,334 in all. The other branch has the same five
            // commas, so the number of columns does not change. The quoted address holds commas
            // that are not separators.
            adp += "S01,A" + n + ",1HGCM82633A" + n.right(6) +
                   ",2021,HOND,0012345,John Q,Q,SMITH,JR,Ann,SMITH,,12 MAIN ST,TOWSON,MD,21204,PRINCE GEORGE'S,"
                   "\"12 Main St, Towson, md 21204\",BANK,,07/04/2021,FORD,A,C,A," +
                   (i % 3 == 0 ? QByteArray("LEASE CO,1 RD,DOVER,DE,19901,L1") : QByteArray(",,,,,")) + ",000150\r\n";
            lsd += "L" + n + "|5YJ3E1EA7K" + n.right(7) + "|TESL|000100|07/04/21|" + (i % 3 == 0 ? "L" : "") +
                   "|ANNA|M|WHITE|JR|||KIM|22 BAY DR|ANNAPOLIS|MD|21401|ANNE ARUNDEL|X99|ABC BANK (LESSOR)|"
                   "9 BANK RD|DOVER|DE|19901||CHEV|000050\r\n";
        }
        // Both files are closed when the constructor ends, so their content is fully written
        // before a case reads them.
        QFile a(adpFile), l(lsdFile);
        if (a.open(QIODevice::WriteOnly))
            a.write(adp);
        if (l.open(QIODevice::WriteOnly))
            l.write(lsd);
        db::SchemaOps::createTable(db::Database::atPath(dir.path()),
                                   TableDefs::DefinitionNamed(TableDefs::tiRegtImport, "RegtImport"));
        table = dir.path() + "/RegtImport.DB";
    }
};

// The benchmarks call this while passing arguments, so the files are made before any timing
// starts.
Setup& setup() {
    static Setup s;
    return s;
}

void convert(benchmark::State& state, const char* extension, const QString& deal, const QString& definition) {
    // Finding and loading the plug-in happens once, outside the timed loop.
    plat::ImportPluginLoader plugin;
    plugin.load(plat::ImportPluginLoader::pluginPath(QStringLiteral(PLOVAN_BUILT_PROGRAM_DIR "/IMPORT"),
                                                     QString::fromLatin1(extension)));
    db::Database& database = db::Database::atPath(setup().dir.path());
    for (auto _ : state) {
        // Without emptying the table, rows would pile up to 30,000 over three passes and the check
        // below would fail.
        state.PauseTiming();
        db::SchemaOps::emptyTable(database, "RegtImport");
        state.ResumeTiming();
        if (!plugin.processFile(deal, definition, setup().table))
            state.SkipWithError("ProcessFile returned False");
    }
    // Only the rows of the last pass are left here, so one full file is the right number.
    const QVariant rows = database.scalar("select count(*) from RegtImport");
    if (rows.toInt() != kDeals)
        state.SkipWithError("not every deal was staged");
    // Lets the library report deals per second.
    state.SetItemsProcessed(state.iterations() * kDeals);
    state.counters["deals"] = kDeals;
}

// Baseline: the same file read line by line.
void readLines(benchmark::State& state, const QString& path) {
    for (auto _ : state) {
        // Opening the file is part of each timed pass, because ProcessFile too is given just a
        // path.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot read the deal file");
        int lines = 0;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            benchmark::DoNotOptimize(line.data());
            ++lines;
        }
        // Each deal ends with one line break and nothing follows the last, so lines and deals are
        // equal in number.
        if (lines != kDeals)
            state.SkipWithError("wrong line count");
    }
    state.SetItemsProcessed(state.iterations() * kDeals);
}

void BM_ReadLinesAdp(benchmark::State& state) { readLines(state, setup().adpFile); }
void BM_ConvertAdp(benchmark::State& state) { convert(state, "ADP", setup().adpFile, setup().adpDefinition); }
void BM_ReadLinesLsd(benchmark::State& state) { readLines(state, setup().lsdFile); }
void BM_ConvertLsd(benchmark::State& state) { convert(state, "LSD", setup().lsdFile, setup().lsdDefinition); }

BENCHMARK(BM_ReadLinesAdp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertAdp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadLinesLsd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertLsd)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closes the databases before the static Setup is destroyed and its temporary folder removed.
    db::Database::closeAll();
    return 0;
}
