#include "printing/TqrTempTag.h"

#include "printing/PrintoutElements.h"
#include "printing/ReportValueRules.h"
#include "printing/TdmReport.h"

using namespace rpt;

namespace {

constexpr double kLine = 13;

using PrintoutElements::label;
using PrintoutElements::printed;

} // namespace

TqrTempTag::TqrTempTag(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrTempTag")) {
    page.paper = PaperKind::Letter;
    page.units = PageUnits::Inches;
    baseFont = QFont(QStringLiteral("Courier New"), 10);
    printIfEmpty = true;
    reportTitle = QStringLiteral("TEMPORARY TAG REPORT");

    auto* h = addBand(BandKind::PageHeader, QStringLiteral("PageHeaderBand1"), 0);
    label(h, QStringLiteral("lblRunDate"), QRectF(0, 0, 62, kLine), QStringLiteral("RUN DATE:"));
    h->addSysData(QStringLiteral("qrsRunDate"), QRectF(64, 0, 70, kLine), SysDataKind::Date);
    label(h, QStringLiteral("lblRunTime"), QRectF(0, kLine, 62, kLine), QStringLiteral("RUN TIME:"));
    h->addSysData(QStringLiteral("qrsRunTime"), QRectF(64, kLine, 70, kLine), SysDataKind::Time);
    auto* company = label(h, QStringLiteral("qrlCompanyName"), QRectF(150, 0, 240, kLine));
    company->alignment = Qt::AlignHCenter | Qt::AlignTop;
    printed(company, [this] { return this->hub().CompanyName; });
    auto* title = h->addSysData(QStringLiteral("qrsReportTitle"), QRectF(150, kLine, 240, kLine),
                                SysDataKind::ReportTitle);
    title->autoSize = false;
    title->alignment = Qt::AlignHCenter | Qt::AlignTop;
    label(h, QStringLiteral("lblPage"), QRectF(450, 0, 34, kLine), QStringLiteral("Page:"));
    h->addSysData(QStringLiteral("qrsPage"), QRectF(486, 0, 54, kLine), SysDataKind::PageNumber);
    label(h, QStringLiteral("lblDealer"), QRectF(0, 3 * kLine, 50, kLine), QStringLiteral("DEALER:"));
    // The company's name stands in for the deal's dealer number.
    printed(label(h, QStringLiteral("qrlDealer"), QRectF(52, 3 * kLine, 240, kLine)),
            [this] { return this->hub().CompanyName; });
    const double y = 5 * kLine;
    label(h, QStringLiteral("lblTempTag"), QRectF(0, y, 70, kLine), QStringLiteral("TEMP TAG"));
    label(h, QStringLiteral("lblIssueDate"), QRectF(90, y, 70, kLine), QStringLiteral("ISSUE DATE"));
    label(h, QStringLiteral("lblExpDate"), QRectF(180, y, 70, kLine), QStringLiteral("EXP DATE"));
    label(h, QStringLiteral("lblVIN"), QRectF(270, y, 120, kLine), QStringLiteral("VIN"));
    label(h, QStringLiteral("lblOwner"), QRectF(0, y + kLine, 150, kLine), QStringLiteral("OWNER"));
    label(h, QStringLiteral("lblCustomerID"), QRectF(270, y + kLine, 120, kLine), QStringLiteral("CustomerID"));
    h->addShape(QStringLiteral("shpHeaderRule"), QRectF(0, y + 2 * kLine + 2, 540, 2), ShapeKind::HorLine);
    h->height = y + 2 * kLine + 8;

    auto* d = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), 2 * kLine + 6);
    auto f = [this](const char* name) { return field(QString::fromLatin1(name)); };
    printed(label(d, QStringLiteral("qrlPlate"), QRectF(0, 0, 86, kLine)), [f] { return f("Plate"); });
    printed(label(d, QStringLiteral("qrlIssueDate"), QRectF(90, 0, 86, kLine)),
            [f] { return TdmReport::FormatDate(f("PlateIssueDate")); });
    printed(label(d, QStringLiteral("qrlExpDate"), QRectF(180, 0, 86, kLine)),
            [f] { return TdmReport::FormatDate(f("PlateExpDate")); });
    printed(label(d, QStringLiteral("qrlVIN"), QRectF(270, 0, 130, kLine)), [f] { return f("VehVIN"); });
    printed(label(d, QStringLiteral("qrlOwner"), QRectF(0, kLine, 260, kLine)),
            [f] { return OwnerText(f("Own1FirstName"), f("Own1MiddleName"), f("Own1LastName")); });
    printed(label(d, QStringLiteral("qrlCustomerID"), QRectF(270, kLine, 130, kLine)),
            [f] { return f("OwnSupp1"); });
}

QString TqrTempTag::field(const QString& name) const { return hub().Query.fieldByName(name).asString(); }

QString TqrTempTag::OwnerText(const QString& first, const QString& middle, const QString& last) {
    const QString given = (first + QLatin1Char(' ') + middle).trimmed();
    const QString text = given.isEmpty() ? last : last + QStringLiteral(", ") + given;
    return text.left(23);
}
