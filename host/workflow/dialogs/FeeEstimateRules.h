#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The rules of the fee-estimation dialog (TTempTagFrm), without a screen:
// its fixed item lists, the enabling by type of registration and number of
// lienholders, which field the blank test applies to, the relation work
// value that becomes RepPlateType, and the TradeBody text. The dialog binds
// them; tests run them directly.
namespace FeeEstimateRules {

// The type of registration chosen in the dialog (PlateTagCode "N", "T", "W").
enum class RegType { None, NewIssue, Transfer, RenewalTransfer };
RegType RegTypeOfCode(const QString& plateTagCode);

// --- the fixed items ("Description|CODE") ------------------------------------
QStringList TaxExemptItems();
QStringList LienNameItems();
QStringList PlateTagCodeItems();
QStringList RegistrationPeriodItems();
// "-3700|3700", "+3700|3701", "00N/A|0", then "03000|3000" .. "80000|80000".
QStringList GrossWeightItems();
QStringList AcquisitionTypeItems();
QStringList RelationItems();
QStringList OwnershipDocTypeItems();
QStringList LienReleaseItems();

// --- enabling ---------------------------------------------------------------
// Which boxes a type of registration enables; no type chosen leaves the
// enabling as it is (nullopt).
struct RegTypeEnabling {
    bool period = true;
    bool expirationDate = true;
    bool previousClass = true;
    bool transferVin = true;
    // NEW ISSUE empties the transfer VIN.
    bool clearTransferVin = false;
};
std::optional<RegTypeEnabling> EnablingFor(RegType type);

// The lien code boxes enabled by the number of lienholders ("1", "2", "N").
struct LienEnabling {
    bool lien1 = false;
    bool lien2 = false;
};
LienEnabling LienEnablingFor(const QString& lienNamesCode);

// --- validation ---------------------------------------------------------------
// The fields of the validation group.
enum class Field {
    SalesPrice,
    RegType,
    GrossWeight,
    Plate,
    Sticker,
    ExpirationDate,
    RegistrationPeriod,
    NewClass,
    PreviousClass,
    TransferVin,
    Lien1Code,
    Lien2Code,
};
// True when the field must pass the blank test for that type of
// registration; false when it is optional. (The lien codes are checked
// against the lienholder table instead: see LienCodeChecked.)
bool BlankTestApplies(Field field, RegType type);
// True when the lien code box `which` (1 or 2) must name a lienholder of
// the table for that number of lienholders; false when it is optional.
bool LienCodeChecked(int which, const QString& lienNamesCode);

// --- the relation work value ---------------------------------------------------
// "YNN" and two blanks: the value a deal without RepPlateType gets.
QString InitialWorkValue();
// The work value after loading RepPlateType: its first five characters,
// blank-padded; an empty RepPlateType keeps `current`.
QString WorkValueAfterLoad(const QString& current, const QString& repPlateType);
// The relation code is the work value's fourth character.
QString RelationOf(const QString& workValue);
QString WithRelation(const QString& workValue, const QString& relationCode);

// --- TradeBody -----------------------------------------------------------------
// The acquisition jurisdiction: the text after TradeBody's first "/".
QString JurisdictionOfTradeBody(const QString& tradeBody);
// "yyyymmdd/" + the jurisdiction.
QString TradeBodyOf(const QDate& date, const QString& jurisdiction);

// --- lookups -----------------------------------------------------------------------
// The non-empty lines of a text file of the tables folder (the state codes
// of "StateCode.dat"); empty when the file cannot be read.
QStringList StateCodes(const QString& path);
// True when Lien.db of the data folder holds a lienholder with that code
// (bound value; an empty code is never found).
bool LienCodeExists(const QString& dataDir, const QString& code);

} // namespace FeeEstimateRules
