/*
 * Lays out the landscape list of voided deals, one line a deal. One column table drives both the
 * captions in the page header and the value elements in the detail band, so the two stay aligned.
 * The values come from a second array matched to the table by position, and its lambdas read the
 * hub's shared Query through field() for the row being printed. TransactionTypeText and AmountText
 * hold the rules for the temporary tag code and need no query.
 */
#include "printing/reports/TqrVoid.h"

#include "core/data/DealColumns.h"
#include "platform/Clock.h"
#include "printing/reports/PrintoutElements.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;

namespace {

constexpr double kVoidLine = 13;
// Courier New 10 (6 points a character) across the landscape page.
struct VoidColumn {
    const char* caption;
    // The detail element's name. It must begin with a three-character prefix, because the
    // caption's element name is made by replacing those three characters with "lbl".
    const char* name;
    // Left edge and width in points. Neighbouring columns are 4 points apart, and the last one
    // ends at 652 + 68 = 720, the length of the header rule.
    double x, width;
};
// The order here must match the values array in the constructor. A column added, removed or moved
// in one needs the same change in the other; otherwise values print under the wrong caption or the
// index runs past the array.
const VoidColumn kColumns[] = {
    {"TITLE", "qrlTitle", 0, 76},          {"YEAR", "qrlYear", 80, 32},
    {"STICKER", "qrlSticker", 116, 66},    {"TYPE", "qrlType", 186, 30},
    {"CLASS", "qrlClass", 220, 36},        {"TAG", "qrlTag", 260, 30},
    {"CONTROL", "qrlControl", 294, 66},    {"OWNER NAME", "qrlOwner", 364, 180},
    {"TRANSACTION TYPE", "qrlTransactionType", 548, 100}, {"AMOUNT", "qrlAmount", 652, 68},
};

using PrintoutElements::label;
using PrintoutElements::printed;

} // namespace

TqrVoid::TqrVoid(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrVoid")) {
    page.paper = PaperKind::Letter;
    page.orientation = PageOrientation::Landscape;
    page.units = PageUnits::Inches;
    baseFont = QFont(QStringLiteral("Courier New"), 10);
    printIfEmpty = true;
    reportTitle = QStringLiteral("VOIDED REPORT");

    auto* h = addBand(BandKind::PageHeader, QStringLiteral("PageHeaderBand1"), 0);
    label(h, QStringLiteral("lblRunDate"), QRectF(0, 0, 76, kVoidLine), QStringLiteral("RUN DATE :"));
    h->addSysData(QStringLiteral("qrsRunDate"), QRectF(80, 0, 70, kVoidLine), SysDataKind::Date);
    label(h, QStringLiteral("lblRunTime"), QRectF(0, kVoidLine, 76, kVoidLine), QStringLiteral("RUN TIME :"));
    h->addSysData(QStringLiteral("qrsRunTime"), QRectF(80, kVoidLine, 70, kVoidLine), SysDataKind::Time);
    label(h, QStringLiteral("lblFinalDate"), QRectF(0, 2 * kVoidLine, 76, kVoidLine), QStringLiteral("FINAL DATE :"));
    printed(label(h, QStringLiteral("qrlFinalDate"), QRectF(80, 2 * kVoidLine, 70, kVoidLine)),
            [this] { return TdmReport::FormatDate(this->hub().ReportDay); });
    auto* company = label(h, QStringLiteral("qrlCompanyName"), QRectF(210, 0, 300, kVoidLine));
    company->alignment = Qt::AlignHCenter | Qt::AlignTop;
    printed(company, [this] { return this->hub().CompanyName; });
    label(h, QStringLiteral("lblReporting"), QRectF(210, kVoidLine, 300, kVoidLine), QStringLiteral("DEALERSHIP REPORTING"))
        ->alignment = Qt::AlignHCenter | Qt::AlignTop;
    auto* title = label(h, QStringLiteral("qrlReportFor"), QRectF(210, 3 * kVoidLine, 300, kVoidLine));
    title->alignment = Qt::AlignHCenter | Qt::AlignTop;
    // The heading takes the clock's current date, while FINAL DATE above takes the hub's
    // ReportDay, so the two differ when the report is run for another day.
    printed(title, [] {
        return QStringLiteral("VOIDED REPORT FOR ") + plat::clock().today().toString(QStringLiteral("MM/dd/yyyy"));
    });
    label(h, QStringLiteral("lblDealer"), QRectF(0, 4 * kVoidLine + 4, 56, kVoidLine), QStringLiteral("DEALER :"));
    printed(label(h, QStringLiteral("qrlDealer"), QRectF(60, 4 * kVoidLine + 4, 120, kVoidLine)),
            [this] { return field(QStringLiteral("Dealer")); });
    // The captions lie at 6 * 13 = 78, the rule at 93, and the band closes at 99.
    const double captions = 6 * kVoidLine;
    for (const VoidColumn& c : kColumns) {
        // Dropping three characters turns "qrlTitle" into "Title", so its caption is named
        // "lblTitle".
        auto* e = label(h, QStringLiteral("lbl") + QString::fromLatin1(c.name).mid(3), QRectF(c.x, captions, c.width, kVoidLine),
                        QString::fromLatin1(c.caption));
        // The amount is right-aligned in both bands, here and in the detail loop, so that caption
        // and figures share the right edge.
        if (QLatin1String(c.name) == QLatin1String("qrlAmount"))
            e->alignment = Qt::AlignRight | Qt::AlignTop;
    }
    h->addShape(QStringLiteral("shpHeaderRule"), QRectF(0, captions + kVoidLine + 2, 720, 2), ShapeKind::HorLine);
    h->height = captions + kVoidLine + 8;

    auto* d = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), kVoidLine + 2);
    auto f = [this](const char* name) { return field(QString::fromLatin1(name)); };
    // One entry for each row of kColumns, in the same order. The entries hold the form pointer and
    // not row data, so a single set serves the whole run.
    const std::function<QString()> values[] = {
        [f] { return f("TitleNum"); },
        [f] { return f("VehYear"); },
        [f] { return f(DealColumns::Sticker); },
        [f] { return f("TransType"); },
        [f] { return f("VehicleClass"); },
        [f] { return f("PlateTagCode"); },
        [f] { return f("Control"); },
        [f] { return ReportValueRules::NameInReadingOrder(f("Own1FirstName"), f("Own1MiddleName"), f("Own1LastName")); },
        [f] { return TransactionTypeText(f("PlateTagCode")); },
        [this, f] { return AmountText(f("PlateTagCode"), f("NotaryDate"), this->hub().ReportDay, f("RegFee")); },
    };
    int i = 0;
    for (const VoidColumn& c : kColumns) {
        auto* e = label(d, QString::fromLatin1(c.name), QRectF(c.x, 0, c.width, kVoidLine));
        printed(e, values[i++]);
        if (QLatin1String(c.name) == QLatin1String("qrlAmount"))
            e->alignment = Qt::AlignRight | Qt::AlignTop;
    }
}

QString TqrVoid::field(const QString& name) const { return hub().Query.fieldByName(name).asString(); }

// The comparison is exact: a lower-case "x" or a padded code is printed as it stands.
QString TqrVoid::TransactionTypeText(const QString& plateTagCode) {
    return plateTagCode == QLatin1String("X") ? QStringLiteral("60 Day Temp Tag") : plateTagCode;
}

QString TqrVoid::AmountText(const QString& plateTagCode, const QString& notaryDate, const QString& reportDay,
                            const QString& regFee) {
    // The dates are compared as text, so both must be written the same way; the same day in two
    // notations counts as different and leaves the amount blank. A blank amount therefore means
    // that the rule did not apply, not that the fee was zero.
    if (plateTagCode != QLatin1String("X") || notaryDate != reportDay)
        return QString();
    return TdmReport::FormatMoney(regFee, true, true, false);
}

