/*
 * Serves the inspection station's ZIP and the inspected vehicle's make. A ZIP typed by the clerk
 * empties or refills the city, state and county boxes, and the five address boxes are then
 * re-checked together. The make is upper-cased on exit and passed to the hook, or written to the
 * snapshot when there is no hook.
 */
#include "entry/model/vehicle/SafetyInspection.h"

#include "entry/model/fields/EntryHooks.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/rules/DealSnapshot.h"

using F = FieldId;

SafetyInspection::SafetyInspection(Context context, QObject* parent) : QObject(parent), c_(std::move(context)) {}

void SafetyInspection::install() {
    c_.hooks->addChangeHandler(F::edStnZip, [this](FieldModel&, FieldId) { edStnZipChange(); });
    c_.hooks->addExitHandler(F::cbSIVehMake, [this](FieldModel&, FieldId) { cbSIVehMakeExit(); });
}

void SafetyInspection::edStnZipChange() {
    FieldModel& m = *c_.model;
    if (m.focused() != F::edStnZip)
        return;
    const QString zip = m.text(F::edStnZip);
    const bool changed = m.changedSinceEntry(F::edStnZip);
    if (zip.isEmpty()) {
        for (FieldId id : {F::cbStnCity, F::edStnState, F::cbStnCounty})
            m.clear(id);
    } else {
        // A new full ZIP drops the old city before the lookup, so the previous town cannot stay
        // beside it.
        if (zip.size() == 5 && changed)
            m.clear(F::cbStnCity);
        if (c_.hooks->fillFromZip)
            c_.hooks->fillFromZip(m, F::edStnZip, F::cbStnCity, F::edStnState, F::cbStnCounty,
                                  changed || m.text(F::cbStnCounty).isEmpty());
    }
    if (c_.refreshAndRecheck)
        c_.refreshAndRecheck({F::edStnZip, F::edStnAddress, F::cbStnCity, F::edStnState, F::cbStnCounty});
}

void SafetyInspection::cbSIVehMakeExit() {
    FieldModel& m = *c_.model;
    m.setText(F::cbSIVehMake, m.text(F::cbSIVehMake).toUpper());
    if (c_.hooks->makeChange)
        c_.hooks->makeChange(m, F::cbSIVehMake);
    else
        c_.snapshot->VehMake = m.text(F::cbSIVehMake);
}
