/*
 * Builds the vehicle page's parts in one pass and wires them to the session's model, snapshot,
 * hooks and rule engine. Each part gets a context of callbacks, so it reaches the engine or the
 * company database only through the functions set here. Those callbacks hold a plain pointer to
 * the engine, which belongs to the session, and the parts are created with the session as parent,
 * so they share its lifetime. The returned pointers are for access, not for deletion.
 */
#include "entry/model/vehicle/VehiclePage.h"

#include "entry/model/pages/DealSession.h"
#include "entry/model/fields/FieldModel.h"
#include "platform/db/Database.h"
#include "entry/model/vehicle/HovPermit.h"
#include "entry/model/vehicle/SafetyInspection.h"
#include "entry/model/vehicle/SalvageCert.h"
#include "entry/model/vehicle/TradeIns.h"
#include "entry/model/vehicle/VehicleClassRules.h"
#include "entry/model/vehicle/VehicleCodeLists.h"
#include "entry/model/vehicle/VehicleDescription.h"
#include "entry/model/vehicle/VehicleInsurers.h"
#include "entry/model/vehicle/VehicleValidators.h"
#include "entry/model/vehicle/VinEntry.h"
#include "platform/Clock.h"

VehiclePage::Parts VehiclePage::Install(DealSession& session, TRegDataModule* dataModule) {
    Parts parts;
    VehicleCodeLists::Fill(session.model(), &VehicleCodeLists::TblsLines, dataModule);
    VinEntry::Context c;
    c.bind(session.model(), session.snapshot(), session.hooks());
    c.pageHooks = &session.pageHooks();
    c.dataModule = dataModule;
    ScreenStateEngine* engine = &session.engine();
    c.refreshAndRecheck = [engine](const QList<FieldId>& ids) { engine->RefreshAndRecheck(ids); };
    c.classGroup = [engine] { return engine->ClassGroupOf(); };
    // The context is moved into the part and must not be used afterwards.
    parts.vin = new VinEntry(std::move(c), &session);
    parts.vin->install();

    VehicleValidators::Context v;
    v.bind(session.model(), session.snapshot(), session.hooks());
    // Asked at each check. The engine's date wins, so the rules agree with the rest of the deal,
    // and the clock serves only while that date is null.
    v.today = [engine] {
        const QDate today = engine->context().today;
        return today.isNull() ? plat::clock().today() : today;
    };
    v.classGroup = [engine] { return engine->ClassGroupOf(); };
    v.leaseDeal = [engine] { return engine->IsLeaseDeal(); };
    v.salvageCompany = [engine] { return engine->context().companyType == QLatin1Char('S'); };
    v.refreshAndRecheck = [engine](const QList<FieldId>& ids) { engine->RefreshAndRecheck(ids); };
    VehicleValidators::install(v);
    parts.description = new VehicleDescription(session, dataModule, &session);
    parts.description->install();
    parts.classRules = new VehicleClassRules(session, dataModule, &session);
    parts.classRules->install();
    // The insurer step takes the module by reference, so it is registered only when there is one.
    if (dataModule)
        VehicleInsurers::Install(session, *dataModule);

    SalvageCert::Context sc;
    sc.bind(session.model(), session.snapshot(), session.hooks());
    sc.pageHooks = &session.pageHooks();
    // Copied once, here; the salvageCompany callback above reads the engine's letter at each call
    // instead.
    sc.companyType = engine->context().companyType;
    // The first argument is ignored: the engine answers for the deal it holds.
    sc.dealField = [engine](const QString&, const QString& field) { return engine->dealField(field); };
    sc.clearDealCertificate = [](const QString& control) {
        db::Database::dbCompany().execSql("update Regt set TitleNum = ?, TradeTitle = ? where Control = ?",
                                          {QString(), QString(), control});
    };
    parts.salvage = new SalvageCert(std::move(sc), &session);
    parts.salvage->install();

    // TradeIns takes the VIN part by reference, so parts.vin must already exist.
    parts.tradeIns = new TradeIns(session.model(), session.hooks(), *parts.vin, &session);
    parts.tradeIns->install();

    HovPermit::Context hc;
    hc.bind(session.model(), session.snapshot(), session.hooks());
    // The permit choice is stored in the deal row's Lien1Chg column, so other uses of that column
    // must take it into account.
    hc.writeChoice = [](const QString& control, const QString& value) {
        db::Database::dbCompany().execSql("update Regt set Lien1Chg = ? where Control = ?", {value, control});
    };
    hc.recheckPermit = [engine] { engine->RefreshAndRecheck({FieldId::cbATVPermit}); };
    parts.hov = new HovPermit(std::move(hc), &session);

    SafetyInspection::Context si;
    si.bind(session.model(), session.snapshot(), session.hooks());
    si.refreshAndRecheck = [engine](const QList<FieldId>& ids) { engine->RefreshAndRecheck(ids); };
    parts.safetyInspection = new SafetyInspection(std::move(si), &session);
    parts.safetyInspection->install();
    return parts;
}
