/*
 * Loads both insurer boxes with their lists first and then puts the snapshot's insurer over them.
 * The page type decides whether to stop after the lists, write the texts or select them, and only
 * the selecting path can change the snapshot.
 */
#include "entry/model/vehicle/VehicleInsurers.h"

#include "entry/model/fields/DealPageHooks.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/lookups/InsurerLookup.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/rules/DealSnapshot.h"

namespace {
constexpr int kRenewalPages = 4;
constexpr int kTempTagPages = 10;
constexpr int kInTransitPages = 11;
} // namespace

void VehicleInsurers::Install(DealSession& session, TRegDataModule& dataModule) {
    // The hook keeps references, so the session and data module must outlive it; the snapshot and
    // page type are read at each call.
    session.pageHooks().set(DealHook::FillInsurers, [&session, &dataModule](const DealHookCall&) {
        Show(dataModule, session.model(), session.snapshot(), session.dealPageType());
    });
}

void VehicleInsurers::Show(TRegDataModule& dataModule, FieldModel& model, DealSnapshot& snapshot, int pageType) {
    const FieldId name = FieldId::mcbVehInsuranceCompany;
    const FieldId code = FieldId::mcbVehMVAInsuranceCode;
    InsurerLookup::FillBoxes(dataModule, model, name, code);
    if (pageType == kRenewalPages)
        return;
    const bool write = pageType == kTempTagPages || pageType == kInTransitPages;
    const QString keptName = snapshot.InsCo.str();
    InsurerLookup::ShowKept(dataModule, model, name, code, keptName, snapshot.InsCode.str(), write);
    // The name brought by a listed code is the deal's from now on.
    const QString shown = model.text(name);
    // An empty box leaves the kept name alone.
    if (!write && !shown.isEmpty() && shown != keptName)
        snapshot.InsCo = shown;
}
