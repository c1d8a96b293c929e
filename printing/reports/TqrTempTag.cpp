/*
 * Lays out a letter-size listing of temporary tags, two lines a deal. The constructor builds a
 * page header and a detail band once and reads no row data. The column values are lambdas that go
 * through field() to the hub's shared Query, so that query has to stand on the row being printed
 * when they run. Dates pass through the hub's formatter and the owner's name through OwnerText,
 * which depends on its arguments alone.
 */
#include "printing/reports/TqrTempTag.h"

#include "core/data/TRegDataModule.h"
#include "printing/reports/PrintoutElements.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;

namespace {

constexpr double kTempTagLine = 13;

using PrintoutElements::label;
using PrintoutElements::printed;

} // namespace

TqrTempTag::TqrTempTag(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrTempTag")) {
    page.paper = PaperKind::Letter;
    page.units = PageUnits::Inches;
    baseFont = QFont(QStringLiteral("Courier New"), 10);
    printIfEmpty = true;
    reportTitle = QStringLiteral("TEMPORARY TAG REPORT");

    // The band starts with height 0 because its height follows from the rows placed in it; it is
    // set after the last header element.
    auto* h = addBand(BandKind::PageHeader, QStringLiteral("PageHeaderBand1"), 0);
    label(h, QStringLiteral("lblRunDate"), QRectF(0, 0, 62, kTempTagLine), QStringLiteral("RUN DATE:"));
    h->addSysData(QStringLiteral("qrsRunDate"), QRectF(64, 0, 70, kTempTagLine), SysDataKind::Date);
    label(h, QStringLiteral("lblRunTime"), QRectF(0, kTempTagLine, 62, kTempTagLine), QStringLiteral("RUN TIME:"));
    h->addSysData(QStringLiteral("qrsRunTime"), QRectF(64, kTempTagLine, 70, kTempTagLine), SysDataKind::Time);
    auto* company = label(h, QStringLiteral("qrlCompanyName"), QRectF(150, 0, 240, kTempTagLine));
    company->alignment = Qt::AlignHCenter | Qt::AlignTop;
    // Inside the constructor the plain name hub means the parameter, which the lambda does not
    // capture, so the member function has to be called as this->hub(). The name is looked up when
    // the lambda runs, not while the form is built.
    printed(company, [this] { return this->hub().CompanyName; });
    auto* title = h->addSysData(QStringLiteral("qrsReportTitle"), QRectF(150, kTempTagLine, 240, kTempTagLine),
                                SysDataKind::ReportTitle);
    title->autoSize = false;
    title->alignment = Qt::AlignHCenter | Qt::AlignTop;
    label(h, QStringLiteral("lblPage"), QRectF(450, 0, 34, kTempTagLine), QStringLiteral("Page:"));
    h->addSysData(QStringLiteral("qrsPage"), QRectF(486, 0, 54, kTempTagLine), SysDataKind::PageNumber);
    label(h, QStringLiteral("lblDealer"), QRectF(0, 3 * kTempTagLine, 50, kTempTagLine), QStringLiteral("DEALER:"));
    // The company's name stands in for the deal's dealer number.
    printed(label(h, QStringLiteral("qrlDealer"), QRectF(52, 3 * kTempTagLine, 240, kTempTagLine)),
            [this] { return this->hub().CompanyName; });
    // With 13-point lines the captions start at 65, the second caption row at 78 and the rule at
    // 93, which gives a band height of 99.
    const double y = 5 * kTempTagLine;
    label(h, QStringLiteral("lblTempTag"), QRectF(0, y, 70, kTempTagLine), QStringLiteral("TEMP TAG"));
    label(h, QStringLiteral("lblIssueDate"), QRectF(90, y, 70, kTempTagLine), QStringLiteral("ISSUE DATE"));
    label(h, QStringLiteral("lblExpDate"), QRectF(180, y, 70, kTempTagLine), QStringLiteral("EXP DATE"));
    label(h, QStringLiteral("lblVIN"), QRectF(270, y, 120, kTempTagLine), QStringLiteral("VIN"));
    label(h, QStringLiteral("lblOwner"), QRectF(0, y + kTempTagLine, 150, kTempTagLine), QStringLiteral("OWNER"));
    label(h, QStringLiteral("lblCustomerID"), QRectF(270, y + kTempTagLine, 120, kTempTagLine), QStringLiteral("CustomerID"));
    h->addShape(QStringLiteral("shpHeaderRule"), QRectF(0, y + 2 * kTempTagLine + 2, 540, 2), ShapeKind::HorLine);
    h->height = y + 2 * kTempTagLine + 8;

    auto* d = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), 2 * kTempTagLine + 6);
    // The value lambdas below copy f, which holds just the form pointer, so they stay usable after
    // the constructor returns. They must not outlive the form.
    auto f = [this](const char* name) { return field(QString::fromLatin1(name)); };
    printed(label(d, QStringLiteral("qrlPlate"), QRectF(0, 0, 86, kTempTagLine)), [f] { return f("Plate"); });
    printed(label(d, QStringLiteral("qrlIssueDate"), QRectF(90, 0, 86, kTempTagLine)),
            [f] { return TdmReport::FormatDate(f("PlateIssueDate")); });
    printed(label(d, QStringLiteral("qrlExpDate"), QRectF(180, 0, 86, kTempTagLine)),
            [f] { return TdmReport::FormatDate(f("PlateExpDate")); });
    printed(label(d, QStringLiteral("qrlVIN"), QRectF(270, 0, 130, kTempTagLine)), [f] { return f("VehVIN"); });
    printed(label(d, QStringLiteral("qrlOwner"), QRectF(0, kTempTagLine, 260, kTempTagLine)),
            [f] { return OwnerText(f("Own1FirstName"), f("Own1MiddleName"), f("Own1LastName")); });
    printed(label(d, QStringLiteral("qrlCustomerID"), QRectF(270, kTempTagLine, 130, kTempTagLine)),
            [f] { return f("OwnSupp1"); });
}

QString TqrTempTag::field(const QString& name) const { return hub().Query.fieldByName(name).asString(); }

QString TqrTempTag::OwnerText(const QString& first, const QString& middle, const QString& last) {
    // The comma is added only when there is a given name, so a company entered as a last name
    // prints without one. An empty last name with a given name yields text that starts with the
    // comma.
    const QString given = TRegDataModule::JoinNames(first, middle);
    const QString text = given.isEmpty() ? last : last + QStringLiteral(", ") + given;
    // The cut applies to the joined text: a last name of 23 characters or more leaves no room for
    // the given names.
    return text.left(23);
}
