// VIN entry on the Vehicle page: each iteration types a real VIN key by key
// into the VIN box of a deal open in the entry window of the running program
// (demonstration company, host stand-in, national VIN database) and leaves
// it with Tab, which decodes it, asks the host and fills the page. The
// baseline decodes the same VINs through the program's decoder alone, in
// the same run.
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "entry/ui/VehicleHostServices.h"
#include "host/standin/StandInInstall.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QStringList& vinEntryBenchVins() {
    static const QStringList list = [] {
        QStringList out;
        QFile file(QStringLiteral(PLOVAN_REAL_VINS));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            for (const QString& raw : QString::fromUtf8(file.readAll()).split('\n')) {
                const QString line = raw.trimmed();
                if (!line.isEmpty() && !line.startsWith('#'))
                    out.append(line.section('|', 0, 0));
            }
        return out;
    }();
    return list;
}

// The running program with one new registration deal open on its Vehicle
// page, made once for the whole run.
struct VinEntryBenchProgram {
    ProgramClerk clerk;
    RunningProgram program;
    RegEntryWindow* entry = nullptr;
    QLineEdit* vinBox = nullptr;

    VinEntryBenchProgram() {
        if (!program.start())
            return;
        const QString control = QStringLiteral("B7700001");
        RunningProgram::addDeal({{"Control", control},
                                 {"TransactionStatus", "I"},
                                 {"TransType", "REGT"},
                                 {"PlateTagCode", "N"},
                                 {"Own1Type", "I"},
                                 {"OwnNames", "1"}});
        TfrmReglist* list = program.registrationList();
        if (!list)
            return;
        list->RefreshList();
        list->SelectControls({control});
        list->actOpenExecute();
        if (!waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }))
            return;
        entry = RegEntryWindow::Instance();
        QWidget* sheet = entry->sheet(EntryPage::Vehicle);
        auto* scroll = sheet ? qobject_cast<QScrollArea*>(sheet->parentWidget()->parentWidget()) : nullptr;
        if (!scroll)
            return;
        entry->RegEntryPageControl->setCurrentWidget(scroll);
        vinBox = qobject_cast<QLineEdit*>(entry->binder().widget(FieldId::edVehVIN));
        if (vinBox)
            scroll->ensureWidgetVisible(vinBox);
    }
};

// Made by main under its QApplication and closed before it.
std::unique_ptr<VinEntryBenchProgram> vinEntryBenchRunning;

VinEntryBenchProgram& vinEntryBenchProgram() {
    if (!vinEntryBenchRunning)
        vinEntryBenchRunning = std::make_unique<VinEntryBenchProgram>();
    return *vinEntryBenchRunning;
}

// Arg 1: the program as it runs (one screen-state pass when the keys
// stop); arg 0: a pass on every key, as before typed keys were coalesced.
void BM_VinTypedIntoTheEntryWindow(benchmark::State& state) {
    VinEntryBenchProgram& p = vinEntryBenchProgram();
    if (!p.vinBox || vinEntryBenchVins().isEmpty()) {
        state.SkipWithError("the entry window did not open or the VIN list is missing");
        return;
    }
    p.entry->session().engine().setCoalescing(state.range(0) != 0);
    FieldModel& model = p.entry->session().model();
    int next = 0;
    int filled = 0;
    for (auto _ : state) {
        const QString& vin = vinEntryBenchVins().at(next++ % vinEntryBenchVins().size());
        QApplication::setActiveWindow(p.entry->window());
        p.vinBox->setFocus();
        p.vinBox->selectAll();
        QTest::keyClicks(p.vinBox, vin);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        filled += !model.text(FieldId::cbVehMake).isEmpty();
    }
    state.counters["filled"] = benchmark::Counter(filled, benchmark::Counter::kAvgIterations);
    state.counters["boxes"] = static_cast<double>(p.clerk.boxes.size());
    p.entry->session().engine().setCoalescing(true);
}
BENCHMARK(BM_VinTypedIntoTheEntryWindow)->ArgName("coalesced")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Baseline: the program's decoder alone on the same VINs.
void BM_DecoderAlone(benchmark::State& state) {
    if (!vinEntryBenchProgram().vinBox) {
        state.SkipWithError("the program did not start");
        return;
    }
    int next = 0;
    int decoded = 0;
    for (auto _ : state) {
        const QString& vin = vinEntryBenchVins().at(next++ % vinEntryBenchVins().size());
        decoded += !VehicleHostServices::Decode(vin).noMatch;
    }
    benchmark::DoNotOptimize(decoded);
}
BENCHMARK(BM_DecoderAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    InstallHostStandIn();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vinEntryBenchRunning.reset();
    return 0;
}
