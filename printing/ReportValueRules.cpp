#include "printing/ReportValueRules.h"

#include "core/TGlobal.h"
#include "core/TRegDataModule.h"
#include "core/TFeeBreakdown.h"
#include "printing/TdmReport.h"

namespace ReportValueRules {

int CentsOf(const QString& text) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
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

} // namespace ReportValueRules
