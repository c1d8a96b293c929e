/*
 * Turns stored column text into printed text with small functions that keep no state of their own.
 * Unreadable numbers become 0 instead of failing; only CheckedTotal and the body look-up behind
 * WeightVehicleClass raise an error. The tax sums depend on the current row of the hub's query
 * through DealerTaxAllowance, so they must be called while the printed deal is that row.
 */
#include "printing/hub/ReportValueRules.h"

#include "core/config/TGlobal.h"
#include "core/data/LesseeColumns.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TFeeBreakdown.h"
#include "printing/hub/ReportLookups.h"
#include "printing/hub/TdmReport.h"
#include "printing/printers/ReportError.h"

#include <limits>

namespace ReportValueRules {

int CentsOf(const QString& text) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    // A number beyond 32 bits counts as unreadable: "3000000000" gives 0, not a cut-off value.
    if (!ok || v > INT32_MAX || v < INT32_MIN)
        return 0;
    return static_cast<int>(v);
}

QString MoneyText(const QString& centsText) { return CentsToText(CentsOf(centsText)); }

QString DateText(const QString& yyyymmdd) { return TdmReport::FormatDate(yyyymmdd); }

int TotalTax(const TdmReport& hub, int localTaxCents) {
    return localTaxCents + hub.DealerTaxAllowance(localTaxCents);
}

int TotalCustomerFees(const TdmReport& hub, int eftCents, int localTaxCents) {
    // The allowance is worked out from the local tax alone; the EFT amount does not enter it.
    return eftCents + hub.DealerTaxAllowance(localTaxCents);
}

QString CustomerNumber(const QString& id) { return TGlobal::MaskCustomerId(id); }

QString StickerNumber(const QString& text) {
    return text.compare(QStringLiteral("Unassigned"), Qt::CaseInsensitive) == 0 ? QString() : text;
}

QString CityLine(const QString& city, const QString& state, const QString& zip, bool emptyWithoutCity) {
    if (emptyWithoutCity && city.isEmpty())
        return QString();
    return QStringLiteral("%1, %2 %3").arg(city, state, zip);
}

QString NameInReadingOrder(const QString& first, const QString& middle, const QString& last) {
    return TRegDataModule::JoinNamesSuffix(first, middle, last);
}

QString CareOfLessee(const QString& leaseName) {
    return QStringLiteral("C/O ") + LesseeColumns::FirstNamedLessee(leaseName);
}

long long NumberOf(const QString& text) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// A gross weight of "0" or "00N/A" reads as 0 like an empty one, so the rated weight is taken.
QString ClassWeight(const QString& gross, const QString& rated) {
    return NumberOf(gross) > 0 ? gross : rated;
}

QString WeightClassText(const QString& type, const QString& gross, const QString& rated, bool emptyTypeByWeight) {
    const long long weight = NumberOf(ClassWeight(gross, rated));
    // The limit itself belongs to the lower class: 3700 prints "-3700", 3701 prints "+3700".
    if (type == QLatin1String("A") || type == QLatin1String("M") || (emptyTypeByWeight && type.isEmpty()))
        return weight > 3700 ? QStringLiteral("+3700") : QStringLiteral("-3700");
    return QString::number(weight);
}

QString StoredWeightText(const QString& stored, const QString& rated, const std::function<QString()>& vehicleClass,
                         bool emptyAsNA) {
    if (stored == QLatin1String("3700"))
        return QStringLiteral("-3700");
    if (stored == QLatin1String("3701"))
        return QStringLiteral("+3700");
    // Comes after the two coded values, which are printed without asking for a class. A stored
    // "00N/A" with a rated weight of 4036 and class "A" gives "+3700". vehicleClass may run a
    // database query, so it is called only on this path.
    if (NumberOf(stored) <= 0 && NumberOf(rated) > 0)
        return WeightClassText(vehicleClass(), stored, rated);
    if (!stored.isEmpty())
        return stored;
    return emptyAsNA ? QStringLiteral("00N/A") : QString();
}

QString WeightVehicleClass(const QString& vehType, const QString& vehBody, const QString& forWhat) {
    const QString type = vehType.left(5);
    if (!type.isEmpty())
        return type;
    return ReportLookups::VehicleClassOfBody(vehBody, forWhat).left(5);
}

QString UnlessLoneComma(const QString& text) {
    return text.trimmed() == QLatin1String(",") ? QString() : text;
}

std::int64_t CheckedTotal(std::int64_t value, const QString& what) {
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        throw rpt::ReportError(QStringLiteral("The %1 (%2) is too large for the report").arg(what).arg(value));
    return value;
}

QString TotalText(std::int64_t cents) {
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    // Subtracting in unsigned arithmetic gives the size of even the smallest 64-bit value, where
    // negating the signed number would overflow. For -5 the size is 5 and the text "-0.05".
    const std::uint64_t size = cents < 0 ? std::uint64_t(0) - std::uint64_t(cents) : std::uint64_t(cents);
    return sign + QString::number(size / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(qulonglong(size % 100), 2, 10, QLatin1Char('0'));
}

} // namespace ReportValueRules
