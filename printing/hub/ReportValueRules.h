#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class TdmReport;

// The value rules the print-outs share: each turns stored deal values into
// the printed text the same way on every form.
namespace ReportValueRules {

// A money column (whole cents as text) as an amount; 0 for empty or
// non-numeric text.
int CentsOf(const QString& text);
// A money column printed: "0.00" for empty or non-numeric text.
QString MoneyText(const QString& centsText);
// A "yyyymmdd" column as "mm/dd/yyyy"; empty stays empty.
QString DateText(const QString& yyyymmdd);
// LocalTax plus the dealer tax allowance of the hub's current row.
int TotalTax(const TdmReport& hub, int localTaxCents);
// EFTAmount plus the dealer tax allowance of LocalTax.
int TotalCustomerFees(const TdmReport& hub, int eftCents, int localTaxCents);
// A customer number with all but its last four characters shown as "X".
QString CustomerNumber(const QString& id);
// A sticker column: the word "Unassigned" in any capitals counts as empty.
QString StickerNumber(const QString& text);
// "city, state zip"; empty when the city is empty and the form asks for that.
QString CityLine(const QString& city, const QString& state, const QString& zip, bool emptyWithoutCity = false);
// First, middle and last name in reading order.
QString NameInReadingOrder(const QString& first, const QString& middle, const QString& last);
// The lessee's line under a leased vehicle's owner: "C/O " and the first
// lessee LeaseName (`leaseName`, as stored) names. The line has room for
// one name: a second lessee is not printed there, and never the "#" that
// joins the two in storage.
QString CareOfLessee(const QString& leaseName);

// The weight class, one rule for every print-out that prints it (the deal
// reports, the tag return report, the certificates, the renewal notice and
// the salvage certificate): for the vehicle classes "A" and "M" "+3700"
// above 3700 pounds and "-3700" otherwise; for every other class the weight
// as a number (0 when not a number). `emptyTypeByWeight` (salvage reports)
// treats an empty class like "A" and "M". The weight is ClassWeight's.
QString WeightClassText(const QString& vehicleClass, const QString& grossWeight, const QString& ratedWeight,
                        bool emptyTypeByWeight = false);
// The weight the class is read from: the gross weight (VehGrossWeight), or,
// where the clerk left the GVW box empty, the rated weight (VehGVW) the
// vehicle page keeps beside it, so a car of 4036 pounds never prints as
// under 3700.
QString ClassWeight(const QString& grossWeight, const QString& ratedWeight);
// The forms that print the stored weight code (registration certificates,
// renewal notice): "3700" prints "-3700", "3701" prints "+3700", any other
// stored weight as stored. An empty (or "00N/A") GVW with a rated weight
// prints the class of the rated weight (WeightClassText; the vehicle class is asked of
// `vehicleClass` only then); with neither, "00N/A" when `emptyAsNA`, else
// nothing.
QString StoredWeightText(const QString& stored, const QString& ratedWeight,
                         const std::function<QString()>& vehicleClass, bool emptyAsNA);
// The vehicle class the weight rule reads: the first five characters of
// VehType; when that is empty the class of the body VehBody in the body
// table by its QEL, Polk and then DMV code, cut to five characters. A failed
// look-up raises rpt::ReportError naming `forWhat`.
QString WeightVehicleClass(const QString& vehType, const QString& vehBody, const QString& forWhat);
// A joined text that holds nothing but a comma (and blanks), as joins of
// empty parts give: empty; any other text as it is.
QString UnlessLoneComma(const QString& text);
// A stored number as an integer; 0 when it is not one.
long long NumberOf(const QString& text);
// A count or an amount of a report run: the value itself while it fits the
// 32-bit range the reports print; outside it rpt::ReportError naming `what`
// ends the run.
std::int64_t CheckedTotal(std::int64_t value, const QString& what);
// Cents as "1234.56" for the 64-bit counts and totals of the reports.
QString TotalText(std::int64_t cents);

} // namespace ReportValueRules
