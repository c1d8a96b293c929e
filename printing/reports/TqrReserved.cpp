/*
 * Lays out the list of reserved transactions: a title band with run data, issue date and dealer,
 * then one line of four columns per row. Headings and detail fields are built in two loops over
 * parallel arrays and share the column positions in x. The issue date comes from the data source
 * and the dealer from the hub, both read when the title prints.
 */
#include "printing/reports/TqrReserved.h"

#include "printing/hub/TdmReport.h"

using namespace rpt;

TqrReserved::TqrReserved(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrReserved")) {
    page.paper = PaperKind::PrinterDefault;
    page.units = PageUnits::Inches;
    baseFont = QFont(QStringLiteral("Courier New"), 12);
    // The title takes its issue date from a row, so a run without rows prints no report.
    printIfEmpty = false;
    reportTitle = QStringLiteral("RESERVED TRANSACTION REPORT");

    constexpr double line = 15;
    // A further column needs an entry here and in titles, columns and widths, and a higher bound
    // in both loops.
    constexpr double x[] = {0, 100, 300, 430};
    // Printed once, on the first page, while the first row is current.
    auto* t = addBand(BandKind::Title, QStringLiteral("TitleBand1"), 7 * line);
    t->addLabel(QStringLiteral("lblRunDate"), QRectF(0, 0, 80, line), QStringLiteral("RUN DATE:"));
    t->addSysData(QStringLiteral("qrsRunDate"), QRectF(82, 0, 110, line), SysDataKind::Date);
    t->addLabel(QStringLiteral("lblPage"), QRectF(430, 0, 50, line), QStringLiteral("Page:"));
    t->addSysData(QStringLiteral("qrsPage"), QRectF(482, 0, 58, line), SysDataKind::PageNumber);
    t->addLabel(QStringLiteral("lblRunTime"), QRectF(0, line, 80, line), QStringLiteral("RUN TIME:"));
    t->addSysData(QStringLiteral("qrsRunTime"), QRectF(82, line, 110, line), SysDataKind::Time);
    auto* title = t->addLabel(QStringLiteral("lblTitle"), QRectF(0, 2 * line, 540, line),
                              QStringLiteral("RESERVED TRANSACTION REPORT"));
    title->alignment = Qt::AlignHCenter | Qt::AlignTop;
    t->addLabel(QStringLiteral("lblIssueDate"), QRectF(0, 3 * line, 100, line), QStringLiteral("ISSUE DATE:"));
    t->addLabel(QStringLiteral("qrlIssueDate"), QRectF(102, 3 * line, 120, line), QString())->onPrint =
        [this](ReportElement&, QString& v) {
            v = TdmReport::FormatDate(dataSource()->fieldText(QStringLiteral("PlateIssueDate")));
        };
    t->addLabel(QStringLiteral("lblDealer"), QRectF(0, 4 * line, 70, line), QStringLiteral("DEALER:"));
    t->addLabel(QStringLiteral("qrlDealerCode"), QRectF(72, 4 * line, 100, line), QString())->onPrint =
        [this](ReportElement&, QString& v) { v = this->hub().CompanyDMVCode; };
    t->addLabel(QStringLiteral("qrlDealerName"), QRectF(180, 4 * line, 360, line), QString())->onPrint =
        [this](ReportElement&, QString& v) { v = this->hub().CompanyName; };
    const char* titles[] = {"CTRL NO", "OWNER", "CUSTOMER NUMBER", "STOCK NUMBER"};
    for (int i = 0; i < 4; ++i)
        t->addLabel(QStringLiteral("lblCol%1").arg(i + 1), QRectF(x[i], 5 * line, 190, line),
                    QString::fromLatin1(titles[i]));
    // At 12 points a Courier New character is 7.2 points wide, so 75 dashes fill the width of 540.
    t->addLabel(QStringLiteral("lblRule"), QRectF(0, 6 * line, 540, line), QString(75, QLatin1Char('-')));

    auto* d = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), line);
    const char* columns[] = {"Control", "Own1LastName", "Own1ID", "MotorHomeChassis"};
    // The first three widths stop 4 short of the next column, as 100 + 196 = 296 against 300, and
    // the last column ends at 430 + 110 = 540.
    const double widths[] = {96, 196, 126, 110};
    for (int i = 0; i < 4; ++i) {
        auto* e = d->addDBText(QStringLiteral("qrd%1").arg(QString::fromLatin1(columns[i])), QRectF(x[i], 0, widths[i], line),
                               QString::fromLatin1(columns[i]));
        // Holds the field at the width given above instead of fitting it to its text.
        e->autoSize = false;
    }
}
