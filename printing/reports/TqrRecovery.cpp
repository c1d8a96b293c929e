/*
 * Lays out the recovery list: a title band with run data, company, selection dates and fixed
 * captions, then one control number per row of the hub's query. The texts that depend on the run
 * are handed to printed as lambdas, which read the hub, ActiveCompany or Settings when called, so
 * the hub has to be filled before the report is prepared.
 */
#include "printing/reports/TqrRecovery.h"

#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "platform/Clock.h"
#include "printing/reports/PrintoutElements.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;

namespace {

constexpr double kRecoveryLine = 15;

using PrintoutElements::label;
using PrintoutElements::printed;

} // namespace

// The first date is the given report day as FormatDate writes it; the second is the clock's day at
// the time of the call, so the same report printed a day later shows a later end date.
QString TqrRecovery::DatesText(const QString& reportDay) {
    return QStringLiteral("Dates: ") + TdmReport::FormatDate(reportDay) + QStringLiteral(" to ") +
           plat::clock().today().toString(QStringLiteral("MM/dd/yyyy"));
}

TqrRecovery::TqrRecovery(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrRecovery")) {
    page.paper = PaperKind::Letter;
    page.units = PageUnits::Inches;
    baseFont = QFont(QStringLiteral("Courier New"), 12);
    // With no rows the title band still prints, above an empty list.
    printIfEmpty = true;
    reportTitle = QStringLiteral("RECOVERY LIST TRANSACTION REPORT");

    auto* t = addBand(BandKind::Title, QStringLiteral("TitleBand1"), 12 * kRecoveryLine);
    label(t, QStringLiteral("lblRunDate"), QRectF(0, 0, 80, kRecoveryLine), QStringLiteral("RUN DATE:"));
    t->addSysData(QStringLiteral("qrsRunDate"), QRectF(82, 0, 90, kRecoveryLine), SysDataKind::Date);
    label(t, QStringLiteral("lblRunTime"), QRectF(0, kRecoveryLine, 80, kRecoveryLine), QStringLiteral("RUN TIME:"));
    t->addSysData(QStringLiteral("qrsRunTime"), QRectF(82, kRecoveryLine, 90, kRecoveryLine), SysDataKind::Time);
    label(t, QStringLiteral("lblPage"), QRectF(440, 0, 40, kRecoveryLine), QStringLiteral("PAGE"));
    t->addSysData(QStringLiteral("qrsPage"), QRectF(482, 0, 58, kRecoveryLine), SysDataKind::PageNumber);
    auto centred = [t](const QString& name, double y, const QString& text = QString()) {
        auto* e = label(t, name, QRectF(0, y, 540, kRecoveryLine), text);
        e->alignment = Qt::AlignHCenter | Qt::AlignTop;
        return e;
    };
    // this->hub() is spelled out because plain hub in the constructor names the parameter, which
    // hides the inherited accessor.
    printed(centred(QStringLiteral("qrlCompanyName"), 2 * kRecoveryLine), [this] { return this->hub().CompanyName; });
    printed(centred(QStringLiteral("qrlReporting"), 3 * kRecoveryLine), [] {
        // The active company decides; the settings are asked only when there is none. With
        // neither, the result is false and the line reads DEALERSHIP REPORTING.
        const bool salvage = ActiveCompany ? ActiveCompany->CompType == ctSalvage
                                           : (Settings && Settings->ActiveCompany().CompanyType == ctSalvage);
        return salvage ? QStringLiteral("SALVAGE REPORTING") : QStringLiteral("DEALERSHIP REPORTING");
    });
    centred(QStringLiteral("lblTitle"), 4 * kRecoveryLine + 6, QStringLiteral("RECOVERY LIST TRANSACTION REPORT"));
    label(t, QStringLiteral("lblCriteria"), QRectF(0, 6 * kRecoveryLine, 300, kRecoveryLine), QStringLiteral("SELECTION CRITERIA"));
    printed(label(t, QStringLiteral("qrlDates"), QRectF(24, 7 * kRecoveryLine, 500, kRecoveryLine)),
            [this] { return DatesText(this->hub().ReportDay); });
    label(t, QStringLiteral("lblResponse"), QRectF(0, 8 * kRecoveryLine + 4, 300, kRecoveryLine), QStringLiteral("RESPONSE STATUS"));
    label(t, QStringLiteral("lblSuccess"), QRectF(24, 9 * kRecoveryLine + 4, 300, kRecoveryLine), QStringLiteral("SUCCESS"));
    label(t, QStringLiteral("lblList"), QRectF(0, 10 * kRecoveryLine + 8, 300, kRecoveryLine), QStringLiteral("CONTROL NUMBER LIST"));

    auto* d = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), kRecoveryLine);
    // Reads the hub's Query directly instead of going through dataSource(), so Query must stand on
    // the row being printed.
    printed(label(d, QStringLiteral("qrlControl"), QRectF(24, 0, 200, kRecoveryLine)),
            [this] { return this->hub().Query.fieldByName(QStringLiteral("Control")).asString(); });
}
