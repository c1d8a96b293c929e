#pragma once

#include "core/forms/validation/ValTypes.h"
#include "entry/model/fields/ControlRegistry.h"
#include "entry/model/rules/DealFields.h"

#include <QDate>
#include <QString>
#include <functional>

class EntryHooks;
class FieldModel;
struct DealSnapshot;

// The rules of the vehicle page's insurance, inspection and trade-in fields
// and the warnings their dates give on leaving. The rules are plain
// functions of their inputs; install() binds them to the form's fields.
class VehicleValidators {
public:
    // What the insurance rules read of the deal and the page.
    struct InsuranceInputs {
        QString plateTagCode;
        QString transType;
        QString status;      // the status letter
        QString vehicleType; // mcbVehicleType's code
        QString useType;
        bool leaseDeal = false;
        int classGroup = 0;
        QString gvw;
        QString purpose;
        QString insCo;
        QString insCode;
        bool blank = true; // the validated field is blank
    };
    static TValStatus InsuranceCompany(const InsuranceInputs& in);
    static TValStatus PolicyNumber(const InsuranceInputs& in);
    static TValStatus EffectiveDate(const InsuranceInputs& in);

    // A trade-in title number: "TEMP" or an 8-digit whole number.
    static TValStatus TradeTitleNumber(const QString& text);
    // A date edit's stored "yyyymmdd" against today: within `maxDaysOld`
    // days and not after today. Empty or unreadable: invalid.
    static TValStatus DateWithin(const QString& storage, const QDate& today, int maxDaysOld);
    static TValStatus TradeDate(const QString& storage, const QDate& today) {
        return DateWithin(storage, today, 90);
    }
    // The vehicle's safety inspection date.
    static TValStatus SafetyInspectionDate(const QString& status, const QString& plateTagCode, bool newVehicle,
                                           const QString& storage, const QDate& today);
    // The emissions inspection date: required and not after today on a
    // 60-day temporary tag deal (X), optional elsewhere.
    static TValStatus EmissionsInspectionDate(const QString& plateTagCode, const QString& storage,
                                              const QDate& today);
    // The page's temporary tag number: a 60-day or in-transit deal (X, XI)
    // keeps none (its tag is the deal itself), so it is optional there;
    // elsewhere the blank test. (The gross weight edit follows the class
    // rules, VehicleClassRules.)
    static TValStatus NotKeptOnTempTags(const QString& plateTagCode, bool blank);
    // The gross combined weight against the gross weight (both whole
    // numbers, 0 when not one): empty or 0 is optional; otherwise invalid
    // below the gross weight or above 80000. For class groups 10 and 11 it
    // must lie from 40000 to 80000 (so it is required there), unless the
    // vehicle is a salvage company's with a Maryland previous title.
    static TValStatus GrossCombinedWeight(const QString& gcw, const QString& gvw, int classGroup,
                                          bool salvageFromMaryland);

    // The warnings of the date exits (empty: none). The value stays.
    static QString InspectionDateWarning(const QString& storage, const QDate& today);
    static QString TradeDateWarning(const QString& storage, const QDate& today);

    static constexpr int kInspectionDays = 3653;
    static constexpr int kTradeDays = 90;

    struct Context : DealFields {
        std::function<QDate()> today;
        std::function<int()> classGroup;
        std::function<bool()> leaseDeal;
        // The company is a salvage company (default: not).
        std::function<bool()> salvageCompany;
        std::function<void(const QList<FieldId>&)> refreshAndRecheck;
    };
    // Registers the validators, the date exits and the insurance re-checks.
    static void install(const Context& context);
};
