/*
 * Builds a listing of inventory items when the object is constructed and fills it in while the
 * report prints. The constructor places the fixed captions and attaches callbacks. Those callbacks
 * read the hub or the current row through field(), so they need the data source on the row being
 * printed. The series lookup in series_ is shared by the rows of one run and replaced when the
 * next run starts.
 */
#include "printing/reports/TqrMissing.h"

#include "printing/hub/TdmReport.h"

using namespace rpt;

TqrMissing::TqrMissing(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrMissing")) {
    page.paper = PaperKind::Letter;
    page.units = PageUnits::Inches;
    baseFont = QFont(QStringLiteral("Courier New"), 12);
    printIfEmpty = true;
    reportTitle = QStringLiteral("MISSING-DAMAGED-RETURNED REPORT");
    // A fresh lookup object for each run keeps whatever the last one held out of this report.
    beforePrint = [this](ReportForm&, bool&) { series_ = ReportLookups::InventorySeries{}; };

    constexpr double line = 15;
    auto* h = addBand(BandKind::PageHeader, QStringLiteral("PageHeaderBand1"), 6 * line);
    h->addLabel(QStringLiteral("lblRunDate"), QRectF(0, 0, 80, line), QStringLiteral("RUN DATE:"));
    h->addSysData(QStringLiteral("qrsRunDate"), QRectF(82, 0, 110, line), SysDataKind::Date);
    h->addLabel(QStringLiteral("lblRunTime"), QRectF(0, line, 80, line), QStringLiteral("RUN TIME:"));
    h->addSysData(QStringLiteral("qrsRunTime"), QRectF(82, line, 110, line), SysDataKind::Time);
    auto* title = h->addLabel(QStringLiteral("lblTitle"), QRectF(0, 2 * line, 540, line),
                              QStringLiteral("MISSING-DAMAGED-RETURNED REPORT"));
    title->alignment = Qt::AlignHCenter | Qt::AlignTop;
    h->addLabel(QStringLiteral("lblDealer"), QRectF(0, 3 * line, 70, line), QStringLiteral("DEALER:"));
    h->addLabel(QStringLiteral("qrlDealer"), QRectF(72, 3 * line, 460, line), QString())->onPrint =
        [this](ReportElement&, QString& v) {
            v = QStringLiteral("%1    %2").arg(this->hub().CompanyDMVLicense, this->hub().CompanyName);
        };
    h->addLabel(QStringLiteral("lblStatus"), QRectF(0, 4 * line, 100, line), QStringLiteral("STATUS"));
    h->addLabel(QStringLiteral("lblSeries"), QRectF(110, 4 * line, 300, line), QStringLiteral("SERIES"));
    h->addLabel(QStringLiteral("lblSerial"), QRectF(420, 4 * line, 120, line), QStringLiteral("SERIAL"));
    // 75 characters of 12-point Courier New at 7.2 points each give 540, the width of the title.
    h->addLabel(QStringLiteral("lblRule"), QRectF(0, 5 * line, 540, line), QString(75, QLatin1Char('-')));

    auto* d = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), line);
    d->addLabel(QStringLiteral("qrlStatus"), QRectF(0, 0, 100, line), QString())->onPrint =
        [this](ReportElement&, QString& v) { v = StatusWord(field(QStringLiteral("IvStat"))); };
    auto* series = d->addLabel(QStringLiteral("qrlSeries"), QRectF(110, 0, 300, line), QString());
    // The fixed width ends the series at 410, so a long description cannot push into the serial at
    // 420.
    series->autoSize = false;
    series->onPrint = [this](ReportElement&, QString& v) {
        v = series_.description(field(QStringLiteral("IvMasterID")),
                                QStringLiteral("serial %1").arg(field(QStringLiteral("IvSerial"))));
    };
    d->addDBText(QStringLiteral("qrdSerial"), QRectF(420, 0, 120, line), QStringLiteral("IvSerial"));
}

QString TqrMissing::field(const QString& name) const { return dataSource()->fieldText(name); }

// Looks at the first character alone and is case-sensitive: "D2" gives "Damaged", while "d" and an
// empty status both give "Error".
QString TqrMissing::StatusWord(const QString& s) {
    if (s.startsWith(QLatin1Char('D')))
        return QStringLiteral("Damaged");
    if (s.startsWith(QLatin1Char('M')))
        return QStringLiteral("Missing");
    if (s.startsWith(QLatin1Char('R')))
        return QStringLiteral("Returned");
    return QStringLiteral("Error");
}
