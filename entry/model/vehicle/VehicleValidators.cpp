/*
 * Decides the state of the vehicle page's insurance, trade-in, inspection, weight and temporary
 * tag fields. The rules are plain functions of their arguments, and install() binds them to the
 * page: each validator reads the model and snapshot afresh when it runs and passes the values on.
 * Validators only set a state, while the exit handlers show a message and can refuse the exit.
 * Leaving an insurance box also updates its partner box and the snapshot before the insurance
 * fields are checked again.
 */
#include "entry/model/vehicle/VehicleValidators.h"

#include "core/forms/validation/TValControlItem.h"
#include "entry/model/fields/EntryHooks.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/lookups/InsurerLookup.h"
#include "entry/model/rules/DealSnapshot.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"

using F = FieldId;

namespace {

// Looks at the first character only and is case sensitive; an empty status matches no list.
bool isOneOfLetters(const QString& letter, const char* letters) {
    return !letter.isEmpty() && QString::fromLatin1(letters).contains(letter.at(0));
}

TValStatus blankTest(bool blank) {
    return blank ? vsInvalid : vsValid;
}

// A trailer on a tag-only deal needs no insurance: vehicle type "C" with a
// use type other than RENTAL, not a lease.
bool trailerException(const VehicleValidators::InsuranceInputs& in) {
    return in.vehicleType == QLatin1String("C") && in.useType != QLatin1String("RENTAL") && !in.leaseDeal;
}

// Codes L and LD count unless the transaction type is RENI or RENC. Only the company and code rule
// uses this test; the policy number and effective date rules do not.
bool titleOnly(const VehicleValidators::InsuranceInputs& in) {
    return (in.plateTagCode == QLatin1String("L") || in.plateTagCode == QLatin1String("LD")) &&
           in.transType != QLatin1String("RENI") && in.transType != QLatin1String("RENC");
}

// Empty or malformed text gives an invalid date, so callers test isValid() before comparing.
QDate dateOfStorage(const QString& storage) {
    return QDate::fromString(storage.trimmed(), QStringLiteral("yyyyMMdd"));
}

} // namespace

// The order of the tests matters: the first that applies decides, so a title-only deal is optional
// whatever its vehicle type or class, and an NR deal never reaches the class or status tests.
TValStatus VehicleValidators::InsuranceCompany(const InsuranceInputs& in) {
    if (titleOnly(in))
        return vsOptional;
    if (in.plateTagCode == QLatin1String("NR"))
        return trailerException(in) ? vsOptional : blankTest(in.blank);
    // Outside NR deals type C is optional even when leased or used as RENTAL, unlike in
    // trailerException().
    if (in.vehicleType == QLatin1String("C"))
        return vsOptional;
    // For class groups 12 and 13 the weight and purpose decide and the status letter is not
    // consulted. A GVW of 9999 with a purpose other than E or R passes even when the box is blank;
    // 10000, or a GVW that is no number, requires an entry.
    if (in.classGroup == 12 || in.classGroup == 13) {
        bool ok = false;
        const int gvw = in.gvw.trimmed().toInt(&ok);
        const bool light = ok && gvw <= 9999;
        if (light && in.purpose != QLatin1String("E") && in.purpose != QLatin1String("R"))
            return vsValid;
        return blankTest(in.blank);
    }
    return isOneOfLetters(in.status, "INYZ") ? vsOptional : blankTest(in.blank);
}

TValStatus VehicleValidators::PolicyNumber(const InsuranceInputs& in) {
    if (in.plateTagCode == QLatin1String("NR"))
        return trailerException(in) ? vsOptional : blankTest(in.blank);
    if (isOneOfLetters(in.status, "NYZ") || in.vehicleType == QLatin1String("C"))
        return vsOptional;
    if (in.insCo.trimmed().isEmpty() || in.insCode.trimmed().isEmpty())
        return vsValid;
    return blankTest(in.blank);
}

// This rule never yields vsInvalid: the date is optional for the listed statuses or once company
// and code are both present, and valid otherwise.
TValStatus VehicleValidators::EffectiveDate(const InsuranceInputs& in) {
    if (isOneOfLetters(in.status, "NYZ"))
        return vsOptional;
    if (!in.insCo.trimmed().isEmpty() && !in.insCode.trimmed().isEmpty())
        return vsOptional;
    return vsValid;
}

// Only the blank test trims. TEMP must match exactly, and a number needs eight digits with no
// spaces, so "1234567 " has the right length but fails on its last character.
TValStatus VehicleValidators::TradeTitleNumber(const QString& text) {
    if (text.trimmed().isEmpty())
        return vsInvalid;
    if (text == QLatin1String("TEMP"))
        return vsValid;
    if (text.size() != 8)
        return vsInvalid;
    for (QChar c : text)
        if (!c.isDigit())
            return vsInvalid;
    return vsValid;
}

// Both ends of the range are allowed. With a limit of 90, a date from today back to 90 days ago
// passes; tomorrow and 91 days ago fail.
TValStatus VehicleValidators::DateWithin(const QString& storage, const QDate& today, int maxDaysOld) {
    const QDate d = dateOfStorage(storage);
    if (!d.isValid())
        return vsInvalid;
    if (d > today || d.daysTo(today) > maxDaysOld)
        return vsInvalid;
    return vsValid;
}

// The status and tag code pick the state for an empty field, and an entered date can only worsen
// it. A bad date therefore turns even a disabled field invalid, while a good one leaves the state
// as it was.
TValStatus VehicleValidators::SafetyInspectionDate(const QString& status, const QString& plateTagCode,
                                                   bool newVehicle, const QString& storage, const QDate& today) {
    TValStatus state = vsOptional;
    if (isOneOfLetters(status, "JOP") && plateTagCode != QLatin1String("XI"))
        state = newVehicle ? vsDisabled : vsOptional;
    if (!storage.trimmed().isEmpty() && DateWithin(storage, today, kInspectionDays) == vsInvalid)
        state = vsInvalid;
    return state;
}

// Only tag code X demands this date. There is no age limit: any readable date up to today passes.
TValStatus VehicleValidators::EmissionsInspectionDate(const QString& plateTagCode, const QString& storage,
                                                      const QDate& today) {
    if (plateTagCode != QLatin1String("X"))
        return vsOptional;
    if (storage.trimmed().isEmpty())
        return vsInvalid;
    const QDate d = dateOfStorage(storage);
    return !d.isValid() || d > today ? vsInvalid : vsValid;
}

// An empty or unreadable date gives no message, so the exit handler does not hold the clerk in the
// field; the age limit is the one SafetyInspectionDate() uses.
QString VehicleValidators::InspectionDateWarning(const QString& storage, const QDate& today) {
    const QDate d = dateOfStorage(storage);
    if (!d.isValid())
        return QString();
    if (d > today)
        return QStringLiteral("Date may not be greater than the current date");
    if (d.daysTo(today) > kInspectionDays)
        return QStringLiteral("Value is not a valid date");
    return QString();
}

// Uses the same limits as the trade date validator, but stays silent on an unreadable date, which
// only the validator marks.
QString VehicleValidators::TradeDateWarning(const QString& storage, const QDate& today) {
    const QDate d = dateOfStorage(storage);
    if (!d.isValid())
        return QString();
    if (d > today)
        return QStringLiteral("Date may not be greater than the current date");
    if (d.daysTo(today) > kTradeDays)
        return QStringLiteral("Trade dates may NOT be any older than 90 days from current system date");
    return QString();
}

TValStatus VehicleValidators::NotKeptOnTempTags(const QString& plateTagCode, bool blank) {
    const QString kind = plateTagCode.trimmed().toUpper();
    if (kind == QLatin1String("X") || kind == QLatin1String("XI"))
        return vsOptional;
    return blank ? vsInvalid : vsValid;
}

// Text that is no number counts as 0. A combined weight of 50000 under a gross weight of 60000 is
// invalid, and so is anything above 80000. Class groups 10 and 11 also need at least 40000: 30000
// over a gross of 20000 passes the first test and fails the second.
TValStatus VehicleValidators::GrossCombinedWeight(const QString& gcw, const QString& gvw, int classGroup,
                                                  bool salvageFromMaryland) {
    const auto number = [](const QString& text) {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        return ok ? n : 0;
    };
    const int combined = number(gcw);
    const int gross = number(gvw);
    TValStatus state = vsOptional;
    if (combined <= 0) {
        // Returning here skips the range test below, so an empty weight stays optional for a
        // salvage vehicle from MD even in class groups 10 and 11, where it would otherwise be
        // invalid.
        if (salvageFromMaryland || classGroup == 3 || classGroup == 14 || classGroup == 15 || classGroup == 16)
            return state;
    } else {
        state = combined < gross || combined > 80000 ? vsInvalid : vsValid;
    }
    if (state != vsInvalid && (classGroup == 10 || classGroup == 11))
        state = combined < 40000 || combined > 80000 ? vsInvalid : vsValid;
    return state;
}

// The handlers copy the context but keep its raw pointers, so the model, snapshot and hooks must
// outlive them.
void VehicleValidators::install(const Context& c) {
    FieldModel* m = c.model;
    DealSnapshot* snap = c.snapshot;
    EntryHooks& hooks = *c.hooks;
    const auto today = [c] { return c.today ? c.today() : plat::clock().today(); };
    // Gathers the values at each check, so a rule sees the current page. Without the callbacks the
    // deal counts as not leased and the class group as 0.
    const auto inputs = [c, m, snap](FieldId id) {
        InsuranceInputs in;
        in.plateTagCode = snap->PlateTagCode.str();
        in.transType = snap->TransType.str();
        in.status = snap->TransactionStatus.str();
        in.vehicleType = m->code(F::mcbVehicleType);
        in.useType = m->code(F::mcbUseType);
        in.leaseDeal = c.leaseDeal ? c.leaseDeal() : false;
        in.classGroup = c.classGroup ? c.classGroup() : 0;
        in.gvw = m->text(F::edVehGVW);
        in.purpose = m->code(F::mcbPurpose);
        in.insCo = m->text(F::mcbVehInsuranceCompany);
        in.insCode = m->text(F::mcbVehMVAInsuranceCode);
        in.blank = TValControlItem::BlankStatus(m->control(id)) != vsValid;
        return in;
    };
    // Both boxes share one rule, but each is judged on its own blankness.
    for (FieldId id : {F::mcbVehInsuranceCompany, F::mcbVehMVAInsuranceCode})
        hooks.setValidator(id, [inputs, id](TValControlItem*, EntryControl*, TValStatus& s) {
            s = InsuranceCompany(inputs(id));
        });
    hooks.setValidator(F::edVehPolicyNumber, [inputs](TValControlItem*, EntryControl*, TValStatus& s) {
        s = PolicyNumber(inputs(F::edVehPolicyNumber));
    });
    hooks.setValidator(F::deInsuranceEffectiveDate, [inputs](TValControlItem*, EntryControl*, TValStatus& s) {
        s = EffectiveDate(inputs(F::deInsuranceEffectiveDate));
    });
    for (FieldId id : {F::edtTrade1Title, F::edtTrade2Title})
        hooks.setValidator(id, [m, id](TValControlItem*, EntryControl*, TValStatus& s) {
            s = TradeTitleNumber(m->text(id));
        });
    for (FieldId id : {F::deTrade1Date, F::deTrade2Date}) {
        hooks.setValidator(id, [m, id, today](TValControlItem*, EntryControl*, TValStatus& s) {
            s = TradeDate(m->storage(id), today());
        });
        // The validator marks a bad date, while this handler stops the clerk from leaving the
        // field with it.
        hooks.addExitHandler(id, [today](FieldModel& model, FieldId field) {
            const QString warning = TradeDateWarning(model.storage(field), today());
            if (!warning.isEmpty()) {
                plat::ui().showMessage(warning, plat::MsgIcon::Error);
                model.refuseExit();
            }
        });
    }
    // Any vehicle type code but U counts as new, an empty one included.
    hooks.setValidator(F::dmeVehSafetyInspectionDate, [m, snap, today](TValControlItem*, EntryControl*,
                                                                       TValStatus& s) {
        s = SafetyInspectionDate(snap->TransactionStatus.str(), snap->PlateTagCode.str(),
                                 m->code(F::mcbVehType) != QLatin1String("U"),
                                 m->storage(F::dmeVehSafetyInspectionDate), today());
    });
    hooks.setValidator(F::dmeVehEmissionsInspectionDate, [m, snap, today](TValControlItem*, EntryControl*,
                                                                          TValStatus& s) {
        s = EmissionsInspectionDate(snap->PlateTagCode.str(), m->storage(F::dmeVehEmissionsInspectionDate),
                                    today());
    });
    hooks.setValidator(F::edVehGCW, [c, m](TValControlItem*, EntryControl*, TValStatus& s) {
        // Both conditions are needed: a salvage company and a previous title from MD. Without the
        // callback the exemption never applies.
        const bool salvageFromMaryland = c.salvageCompany && c.salvageCompany()
                                         && m->code(F::mcbVehPrevTitleState).trimmed().toUpper() == QLatin1String("MD");
        s = GrossCombinedWeight(m->text(F::edVehGCW), m->text(F::edVehGVW), c.classGroup ? c.classGroup() : 0,
                                salvageFromMaryland);
    });
    hooks.setValidator(F::edVehTemporaryTag, [snap](TValControlItem*, EntryControl* t, TValStatus& s) {
        s = NotKeptOnTempTags(snap->PlateTagCode.str(), TValControlItem::BlankStatus(t) != vsValid);
    });
    // These three fields share the warning on exit, though only the first gets a validator in this
    // function.
    for (FieldId id : {F::dmeVehSafetyInspectionDate, F::dmeSISafetyInsDate, F::dmeVehSafetyIns})
        hooks.addExitHandler(id, [today](FieldModel& model, FieldId field) {
            const QString warning = InspectionDateWarning(model.storage(field), today());
            if (!warning.isEmpty()) {
                plat::ui().showMessage(warning, plat::MsgIcon::Error);
                model.refuseExit();
            }
        });

    // Either insurance box changed, or the purpose left: the four insurance
    // fields are checked again.
    const QList<FieldId> insurance{F::mcbVehInsuranceCompany, F::mcbVehMVAInsuranceCode, F::edVehPolicyNumber,
                                   F::deInsuranceEffectiveDate};
    const auto recheckInsurance = [c, insurance](FieldModel&, FieldId) {
        if (c.refreshAndRecheck)
            c.refreshAndRecheck(insurance);
    };
    hooks.addChangeHandler(F::mcbVehInsuranceCompany, recheckInsurance);
    hooks.addChangeHandler(F::mcbVehMVAInsuranceCode, recheckInsurance);
    // The purpose takes part in the company and code rule for class groups 12 and 13, so leaving
    // it can change their state.
    hooks.addExitHandler(F::mcbPurpose, recheckInsurance);

    // Leaving an insurance box: the other box follows the insurer looked up
    // (or is emptied, and the clerk told, when the table has none), the
    // snapshot keeps both, and the four fields are checked again.
    for (const bool byName : {true, false})
        hooks.addExitHandler(byName ? F::mcbVehInsuranceCompany : F::mcbVehMVAInsuranceCode,
                             [c, snap, recheckInsurance, byName](FieldModel& model, FieldId id) {
                                 // LeaveBox may alter the partner box, so it runs before the texts
                                 // are copied to the snapshot and before the recheck, whose rules
                                 // read both boxes from the model. The lookups are taken from the
                                 // hooks at exit time.
                                 const QString refusal = InsurerLookup::LeaveBox(
                                     model, F::mcbVehInsuranceCompany, F::mcbVehMVAInsuranceCode, byName,
                                     model.changedSinceEntry(id),
                                     {c.hooks->insurerCodeOfName, c.hooks->insurerNameOfCode});
                                 snap->InsCo = model.text(F::mcbVehInsuranceCompany);
                                 snap->InsCode = model.text(F::mcbVehMVAInsuranceCode);
                                 recheckInsurance(model, id);
                                 // The message comes last, when the boxes, snapshot and field
                                 // states already agree; the exit itself is not refused here.
                                 if (!refusal.isEmpty())
                                     plat::ui().showMessage(refusal, plat::MsgIcon::Warning);
                             });
}
