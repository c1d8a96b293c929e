// Screen-state benchmark: ValChange on a loaded deal where nothing changes
// (every rule runs, no control changes, only the sender is re-checked),
// against the baseline of the same run followed by a re-validation of every
// control of the deal's rule tables, as an engine without change detection
// would do. The ratio shows that
// the engine touches only what changes.
#include "entry/model/fields/EntryHooks.h"
#include "entry/model/fields/EntryValidation.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/rules/DealSnapshot.h"
#include "entry/model/rules/ScreenRules.h"
#include "entry/model/rules/ScreenStateEngine.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using F = FieldId;

struct LoadedDeal {
    FieldModel model;
    DealSnapshot snap;
    EntryHooks hooks;
    EntryValGroups groups{model, &hooks};
    ScreenStateEngine engine{model, snap};
    QList<FieldId> ruleControls;

    LoadedDeal() {
        snap.Control = QStringLiteral("00001234");
        snap.TransactionStatus = QStringLiteral("I");
        snap.PlateTagCode = QStringLiteral("N");
        snap.TransType = QStringLiteral("REGT");
        snap.setTransTypeKind(snap.TransType.str());
        model.setItems(F::mcbOwnType, {"INDIVIDUAL|I", "COMPANY|C"});
        model.selectCode(F::mcbOwnType, "I");
        model.setItems(F::mcbNumOfTradeIn, {"0|0", "1|1", "2|2"});
        model.selectCode(F::mcbNumOfTradeIn, "1");
        engine.useValidation(groups);
        engine.RefreshVehicleGroups();
        engine.SetScreenReady(true);
        for (RuleBlock b : {RuleBlock::Owner, RuleBlock::Vehicle, RuleBlock::Inspection, RuleBlock::Deal,
                            RuleBlock::Lessee, RuleBlock::Lien, RuleBlock::Plate})
            for (FieldId id : ScreenRules::controlsOf(b))
                if (!ruleControls.contains(id))
                    ruleControls.append(id);
    }
};

void ValChangeNothingChanges(benchmark::State& state) {
    LoadedDeal deal;
    deal.engine.resetCounters();
    for (auto _ : state)
        deal.engine.ValChange(F::edVehStockNumber);
    state.counters["rechecks_per_call"] =
        benchmark::Counter(double(deal.engine.recheckCount()) / double(state.iterations()));
}
BENCHMARK(ValChangeNothingChanges);

void ValChangeForcedRecheckOfEveryControl(benchmark::State& state) {
    LoadedDeal deal;
    for (auto _ : state) {
        deal.engine.ApplyDealStateToScreen();
        for (FieldId id : deal.ruleControls)
            deal.groups.recheck(id);
    }
    state.counters["rechecks_per_call"] = double(deal.ruleControls.size());
}
BENCHMARK(ValChangeForcedRecheckOfEveryControl);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
