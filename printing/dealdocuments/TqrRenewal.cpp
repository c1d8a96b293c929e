/*
 * Builds a two-sided card for a row of the hub's query. The constructor only places elements and
 * stores closures; no row is read until the engine prints a band and each closure fetches its
 * value through field(). The side selection is also read at that moment, so it has to be set
 * before a run starts. The front, the back and the scan line take their amount from
 * RenewalCents(), which keeps the three in agreement.
 */
#include "printing/dealdocuments/TqrRenewal.h"

#include "core/data/DealColumns.h"
#include "core/data/TFeeBreakdown.h"
#include "platform/Clock.h"
#include "printing/hub/DealDocumentRules.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"
#include "printing/engine/ReportFonts.h"
#include "printing/engine/TextMetrics.h"

using namespace rpt;
namespace R = DealDocumentRules;

namespace {
QRectF renewalRect(double x, double y, double w, double h) { return QRectF(inch(x), inch(y), inch(w), inch(h)); }
} // namespace

TqrRenewal::TqrRenewal(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrRenewal")) {
    // The name of the print-out in the preview and of its PDF file.
    reportTitle = QStringLiteral("Renewal Notice VR-1B");
    page.paper = PaperKind::Letter;
    page.units = PageUnits::Inches;
    page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = inch(0.5);
    baseFont = QFont(QStringLiteral("Arial"), 10);

    // The label is created empty and gets its text from `fn` on printing, so one set of elements
    // serves row after row. `fn` is moved into the handler because it runs long after this
    // constructor has returned. The element is handed back so that a caller can override the Arial
    // font, as the scan line does.
    auto value = [](ReportBand* band, const char* name, const QRectF& r, std::function<QString()> fn) {
        ReportElement* e = band->addLabel(QString::fromLatin1(name), r, QString());
        e->font = QFont(QStringLiteral("Arial"), 10);
        e->onPrint = [fn = std::move(fn)](ReportElement&, QString& v) { v = fn(); };
        return e;
    };
    auto caption = [](ReportBand* band, const char* name, const QRectF& r, const QString& text) {
        ReportElement* e = band->addLabel(QString::fromLatin1(name), r, text);
        e->font = QFont(QStringLiteral("Arial"), 10);
        return e;
    };

    // ---- front ------------------------------------------------------------------------------
    ReportBand* front = addBand(BandKind::Detail, QStringLiteral("QRBand1"), inch(9.5));
    // Each side is 9.5 inches high on a page with 10 inches between the margins (11 less twice
    // 0.5), so two sides can't share a page.
    front->forceNewPage = true;
    // Tested at print time, so the same form can print other sides on its next run. A value other
    // than 0, 1 or 2 fails both this test and the one on the back, and neither side prints.
    front->beforePrint = [this](ReportBand&, bool& print) { print = Sides() == 0 || Sides() == 2; };
    value(front, "qrdClass", renewalRect(0.2, 0.4, 0.6, 0.2), [this] { return this->hub().PlateType; });
    value(front, "qrdTag", renewalRect(0.9, 0.4, 1.1, 0.2), [this] { return field("Plate"); });
    value(front, "qrdTitle", renewalRect(2.1, 0.4, 1.4, 0.2), [this] { return field("TitleNum"); });
    // Four characters at the most: "CHEVROLET" prints as "CHEV", while a shorter make stays as it
    // is.
    value(front, "qrdMake", renewalRect(3.6, 0.4, 0.6, 0.2), [this] { return field("VehMake").left(4); });
    value(front, "qrdBody", renewalRect(4.3, 0.4, 0.5, 0.2), [this] { return field("VehBody"); });
    value(front, "qrdVIN", renewalRect(0.2, 0.8, 2.4, 0.2), [this] { return field("VehVIN"); });
    value(front, "QRDBText7", renewalRect(2.7, 0.8, 0.6, 0.2), [this] { return field("VehYear"); });
    value(front, "qrdRenewal", renewalRect(5.5, 0.8, 1.2, 0.2), [this] { return CentsToText(RenewalCents()); });
    value(front, "qrdExpDate", renewalRect(5.5, 0.4, 1.2, 0.2), [this] { return TdmReport::FormatDate(field("MultiExpDate")); });
    // The rule asks for fields by QString and field() wants a char pointer. The temporary from
    // toLatin1() lives until the whole call has ended, so the pointer stays valid while field()
    // uses it; don't store it in a variable first.
    value(front, "qrdGVW", renewalRect(0.2, 1.2, 0.8, 0.2), [this] { return R::GrossWeightText([this](const QString& name) { return field(name.toLatin1().constData()); }, false); });
    value(front, "qrdGCW", renewalRect(1.1, 1.2, 0.8, 0.2), [this] { return field("VehGrossCombWeight"); });
    value(front, "qrdExceptionCode", renewalRect(2.0, 1.2, 0.6, 0.2), [this] { return R::OwnershipExceptionCode(field("OwnSurvivor")); });
    value(front, "qrdSoundex1", renewalRect(2.7, 1.2, 1.8, 0.2), [this] { return field("OwnSupp1"); });
    value(front, "qrdSoundex2", renewalRect(4.6, 1.2, 1.8, 0.2), [this] { return field("OwnSupp2"); });
    value(front, "QRDBText6", renewalRect(6.5, 1.2, 0.5, 0.2), [this] { return field("VehColor"); });
    value(front, "qrdInsConame", renewalRect(0.2, 1.6, 2.5, 0.2), [this] { return field("InsCo"); });
    value(front, "QRDBText1", renewalRect(2.8, 1.6, 1.8, 0.2), [this] { return field("InsPolicy"); });
    value(front, "QRDBText2", renewalRect(4.7, 1.6, 2.0, 0.2), [this] { return field("InsAgent"); });
    // Both lines come out of one rule that looks at both names together, so each of the two labels
    // runs it again and picks its own line. The labels hold copies of this lambda, which carries
    // nothing but `this`.
    auto owners = [this] {
        return R::RenewalOwnerLines(
            ReportValueRules::NameInReadingOrder(field("Own1FirstName"), field("Own1MiddleName"), field("Own1LastName")),
            ReportValueRules::NameInReadingOrder(field("Own2FirstName"), field("Own2MiddleName"), field("Own2LastName")),
            field("Own2LastName"));
    };
    value(front, "qrdOwner", renewalRect(0.2, 2.2, 4.0, 0.2), [owners] { return owners()[0]; });
    value(front, "qrdCoOwner", renewalRect(0.2, 2.4, 4.0, 0.2), [owners] { return owners()[1]; });
    value(front, "qrdAddr1", renewalRect(0.2, 2.6, 4.0, 0.2), [this] { return field("OwnAddress1"); });
    value(front, "qrdCity", renewalRect(0.2, 2.8, 4.0, 0.2), [this] {
        return field("OwnCity") + QLatin1Char(' ') + field("OwnState") + QLatin1Char(' ') + field("OwnZIP");
    });
    // As wide as the printable page: 8.5 inches less two margins of 0.5. The font has to be set
    // after value() returns, since value() puts Arial on the element.
    ReportElement* scan = value(front, "QRDBText14", renewalRect(0, 3.4, 7.5, 0.25), [this] { return ScanLine(); });
    scan->font = ScanLineFontAt10Pitch();

    // ---- back -------------------------------------------------------------------------------
    ReportBand* back = addChild(front, QStringLiteral("ChildBand1"), inch(9.5));
    back->forceNewPage = true;
    back->beforePrint = [this](ReportBand&, bool& print) { print = Sides() == 1 || Sides() == 2; };
    struct Line {
        const char* caption;
        const char* captionName;
        const char* valueName;
        std::function<QString()> fn;
    };
    // This table is gone when the constructor ends. That does no harm, because value() takes `fn`
    // by value and each label keeps a copy of its own.
    const Line lines[] = {
        {"TITLE N:", "qrlTitleCaption", "QRDBText5", [this] { return field("TitleNum"); }},
        {"CLASS:", "qrlClassCaption", "QRDBText3", [this] { return field("PlateType"); }},
        {"TAG:", "qrlTagCaption", "QRDBText4", [this] { return field("Plate"); }},
        {"STICKER N:", "qrlStickerCaption", "qrdSticker", [this] { return field(DealColumns::Sticker); }},
        {"TRANS N:", "qrlTransCaption", "QE9999", [this] { return R::TransNumber(field("Dealer"), field("TradeTitle")); }},
        {"TRANS TYPE:", "qrlTransTypeCaption", "qrdPlateTagCode", [this] { return field("PlateTagCode"); }},
        {"TRANSACTION FEE:", "qrlFeeCaption", "QRLabel1", [this] { return CentsToText(RenewalCents()); }},
        {"DATE:", "qrlDateCaption", "QRSysData1", [] { return R::ShortDate(plat::clock().today()); }},
    };
    // Rows are 0.3 inch apart, so the eighth starts at 0.4 + 7 * 0.3 = 2.5 inches. A new table
    // entry moves the ones after it down and needs no other change.
    double y = 0.4;
    for (const Line& l : lines) {
        caption(back, l.captionName, renewalRect(0.2, y, 1.6, 0.2), QString::fromLatin1(l.caption));
        value(back, l.valueName, renewalRect(1.9, y, 3.0, 0.2), l.fn);
        y += 0.3;
    }
}

QFont TqrRenewal::ScanLineFontAt10Pitch() {
    // OCR-A is read at ten characters an inch (its standard size). The
    // installed face may be drawn wider at 12 point than the state's face;
    // the size is chosen so that one character advances 0.1 inch, which
    // also keeps the 68 characters of the line on the card.
    QFont font(QString::fromLatin1(ScanLineFont));
    font.setPointSizeF(12);
    // Ten zeros are measured at 12 points and the size is scaled in proportion. If they measure
    // 86.4 points, one character advances 8.64; the wanted advance is 7.2, so the size becomes 12
    // * 7.2 / 8.64 = 10. At that pitch 68 characters take 6.8 of the 7.5 inches available.
    const double advance = TextMetrics::textWidth(ReportFonts::resolved(font), QStringLiteral("0000000000")) / 10;
    // A measured width of zero would divide by zero, so the font then stays at 12 points.
    if (advance > 0)
        font.setPointSizeF(12 * inch(0.1) / advance);
    return font;
}

QString TqrRenewal::field(const char* name) const {
    return hub().Query.fieldByName(QString::fromLatin1(name)).asString();
}

// Worked out anew from the current row on each call and never cached, so it can't carry an amount
// over from the previous row. Both inputs become whole cents before they are added.
int TqrRenewal::RenewalCents() const {
    return ReportValueRules::TotalCustomerFees(hub(), ReportValueRules::CentsOf(field("EFTAmount")),
                                               ReportValueRules::CentsOf(field("LocalTax")));
}

// The parts come from the same sources as the front's labels, so what is scanned matches what is
// read. The class is the hub's PlateType, as on the front, whereas the back prints the row's own
// PlateType field. The expiry date goes in as stored, not through FormatDate.
QString TqrRenewal::ScanLine() const {
    return R::ScanLine(hub().PlateType, R::OwnershipExceptionCode(field("OwnSurvivor")), field("Plate"),
                       field("TitleNum"), RenewalCents(), field("MultiExpDate"));
}
