/*
 * Lays out the order form for controlled inventory items: a page header with the dealership and
 * order data, column captions, one detail line per query row, and a footer with ruled lines to
 * fill in. The constructor places the elements; small local lambdas give captions and values their
 * common look, and the value functions are kept as print handlers. Company data is therefore taken
 * from ActiveCompany, and order data from the current query row through field, when the header
 * prints. PhoneText and CityLine turn raw company fields into printed text.
 */
#include "printing/reports/TqrPurchaseOrder.h"

#include "core/data/TCompany.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;

namespace {

// Line pitch of the form. The page header has 12 lines, or 180: its last row starts at 84 + 15 +
// 15 + 22.5 + 15 = 151.5 and ends at 166.5.
constexpr double kPoLine = 15;
constexpr double kPoWidth = 540; // letter less two half-inch margins
constexpr double kPoRight = 300; // the right column of the header

// Takes a pointer to a member so that one test of ActiveCompany covers the company fields on the
// form; with no active company they come out empty.
QString company(QString TCompany::*member) { return ActiveCompany ? ActiveCompany->*member : QString(); }

QString padLeft(const QString& part, int width) { return part.rightJustified(width, QLatin1Char(' ')); }

} // namespace

TqrPurchaseOrder::TqrPurchaseOrder(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrPurchaseOrder")) {
    page.paper = PaperKind::Letter;
    page.units = PageUnits::Inches;
    page.orientation = PageOrientation::Portrait;
    page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = inch(0.5);
    baseFont = QFont(QStringLiteral("Arial"), 10);
    printIfEmpty = true;
    firstPageHeader = true;
    lastPageFooter = true;
    reportTitle = QString::fromLatin1(Title);

    // ---- page header --------------------------------------------------------------------
    auto* h = addBand(BandKind::PageHeader, QStringLiteral("PageHeaderBand1"), 12 * kPoLine);
    // The box spans the page width and autoSize is off, so the text is centred on the page and not
    // within its own width. The height follows the font: the title takes 14 + 6 = 20 and ends
    // above the next line at 24.
    auto centred = [h](const QString& name, double y, const QString& text, int size, bool bold) {
        auto* e = h->addLabel(name, QRectF(0, y, kPoWidth, size + 6), text);
        e->autoSize = false;
        e->alignment = Qt::AlignHCenter | Qt::AlignTop;
        e->font.setPointSize(size);
        e->font.setBold(bold);
        return e;
    };
    centred(QStringLiteral("lblTitle"), 0, QString::fromLatin1(Title), 14, true);
    centred(QStringLiteral("lblState"), 24, QStringLiteral("The Great State of Maryland"), 10, false);
    centred(QStringLiteral("lblDepartment"), 24 + kPoLine, QStringLiteral("Department of Motor Vehicles"), 10, false);
    centred(QStringLiteral("lblDelivery"), 24 + 2 * kPoLine, QStringLiteral("Allow 10 Days for Delivery"), 10, true);

    auto caption = [h](const QString& name, double x, double y, const QString& text) {
        auto* e = h->addLabel(name, QRectF(x, y, 80, kPoLine), text);
        e->autoSize = false;
        e->font.setBold(true);
        return e;
    };
    // Stores fn as the print handler, so the text is fetched when the header prints and not while
    // the form is built. Whatever fn captures must live as long as the form.
    auto value = [h](const QString& name, double x, double y, double w, std::function<QString()> fn) {
        auto* e = h->addLabel(name, QRectF(x, y, w, kPoLine), QString());
        e->autoSize = false;
        e->onPrint = [fn = std::move(fn)](ReportElement&, QString& v) { v = fn(); };
        return e;
    };
    double y = 24 + 4 * kPoLine;
    caption(QStringLiteral("lblCompany"), 0, y, QStringLiteral("Company:"));
    value(QStringLiteral("qrlName"), 84, y, 210, [] { return company(&TCompany::Name1); });
    caption(QStringLiteral("lblPoNumber"), kPoRight, y, QStringLiteral("PO Number:"));
    // One form covers one order, so whichever row is current when the header prints gives the
    // order's number and date.
    value(QStringLiteral("qrlPoNumber"), kPoRight + 84, y, 150, [this] { return field(QStringLiteral("IvDMVPoNumber")); });
    y += kPoLine;
    value(QStringLiteral("qrlAddress"), 84, y, 210, [] { return company(&TCompany::Address1); });
    caption(QStringLiteral("lblOrderDate"), kPoRight, y, QStringLiteral("Order Date:"));
    value(QStringLiteral("qrlOrderDate"), kPoRight + 84, y, 150,
          [this] { return TdmReport::FormatDate(field(QStringLiteral("IvPoOrderDate"))); });
    y += kPoLine;
    value(QStringLiteral("qrlCity"), 84, y, 210, [] {
        return CityLine(company(&TCompany::City), company(&TCompany::State), company(&TCompany::Zip));
    });
    y += 1.5 * kPoLine;
    caption(QStringLiteral("lblDealerId"), 0, y, QStringLiteral("Dealer ID:"));
    value(QStringLiteral("qrlDealerId"), 84, y, 210, [] { return company(&TCompany::DMVLicense); });
    caption(QStringLiteral("lblCmf"), kPoRight, y, QStringLiteral("CMF:"));
    value(QStringLiteral("qrlCmf"), kPoRight + 84, y, 150, [] { return company(&TCompany::QELCode); });
    y += kPoLine;
    caption(QStringLiteral("lblPhone"), 0, y, QStringLiteral("Phone:"));
    value(QStringLiteral("qrlPhone"), 84, y, 210, [] { return PhoneText(company(&TCompany::Phone)); });
    caption(QStringLiteral("lblAttention"), kPoRight, y, QStringLiteral("Attention:"));
    // No value goes with this caption; the rule from 384 to 540 leaves room to write a name.
    h->addShape(QStringLiteral("shpAttention"), QRectF(kPoRight + 84, y + kPoLine - 2, kPoWidth - kPoRight - 84, 1),
                ShapeKind::HorLine);

    // ---- column header ------------------------------------------------------------------
    auto* c = addBand(BandKind::ColumnHeader, QStringLiteral("ColumnHeaderBand1"), 4 * kPoLine);
    auto* items = c->addLabel(QStringLiteral("lblItems"), QRectF(0, 0, kPoWidth, kPoLine + 2),
                              QStringLiteral("Inventory Items Ordered"));
    items->autoSize = false;
    items->font.setBold(true);
    items->font.setPointSize(11);
    // The captions repeat the left edges of the detail fields (0, 90 and 170) and the quantity's
    // width of 60, so moving a column means changing both places.
    auto head = [c](const QString& name, double x, double y, double w, const QString& text, Qt::Alignment a) {
        auto* e = c->addLabel(name, QRectF(x, y, w, kPoLine), text);
        e->autoSize = false;
        e->alignment = a | Qt::AlignTop;
        e->font.setBold(true);
        return e;
    };
    head(QStringLiteral("lblQuantity"), 0, 1.5 * kPoLine, 60, QStringLiteral("Quantity"), Qt::AlignRight);
    head(QStringLiteral("lblOrdered"), 0, 2.5 * kPoLine, 60, QStringLiteral("Ordered"), Qt::AlignRight);
    head(QStringLiteral("lblType"), 90, 2.5 * kPoLine, 70, QStringLiteral("Type     "), Qt::AlignLeft);
    head(QStringLiteral("lblDescription"), 170, 2.5 * kPoLine, 300, QStringLiteral("Description"), Qt::AlignLeft);
    c->addShape(QStringLiteral("shpColumns"), QRectF(0, 3.6 * kPoLine, kPoWidth, 1), ShapeKind::HorLine);

    // ---- detail -------------------------------------------------------------------------
    auto* d = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), kPoLine);
    auto* count = d->addDBText(QStringLiteral("qrdCount"), QRectF(0, 0, 60, kPoLine), QStringLiteral("IvCount"));
    count->autoSize = false;
    count->alignment = Qt::AlignRight | Qt::AlignTop;
    d->addDBText(QStringLiteral("qrdTagCode"), QRectF(90, 0, 70, kPoLine), QStringLiteral("IvTagCode"))->autoSize =
        false;
    d->addDBText(QStringLiteral("qrdDescription"), QRectF(170, 0, 360, kPoLine), QStringLiteral("IvDescription"))
        ->autoSize = false;

    // ---- page footer --------------------------------------------------------------------
    auto* f = addBand(BandKind::PageFooter, QStringLiteral("PageFooterBand1"), 8 * kPoLine);
    // The three rows start at 15, 42 and 69, which leaves fy at 96, and the extra 9 puts the page
    // number and form number at 105. They end at 120, the full height of the band, so another row
    // needs a taller band.
    double fy = kPoLine;
    for (const auto& [name, text] : {std::pair{QStringLiteral("Comment"), QStringLiteral("Comment:")},
                                     std::pair{QStringLiteral("Signature"), QStringLiteral("Signature:")},
                                     std::pair{QStringLiteral("Title"), QStringLiteral("Title:")}}) {
        // The suffix makes the third label lblTitleLine, which keeps it apart from lblTitle in the
        // page header.
        auto* l = f->addLabel(QStringLiteral("lbl") + name + QStringLiteral("Line"), QRectF(0, fy, 80, kPoLine), text);
        l->autoSize = false;
        l->font.setBold(true);
        f->addShape(QStringLiteral("shp") + name, QRectF(84, fy + kPoLine - 2, kPoWidth - 84, 1), ShapeKind::HorLine);
        fy += 1.8 * kPoLine;
    }
    fy += 0.6 * kPoLine;
    f->addSysData(QStringLiteral("qrsPage"), QRectF(0, fy, 100, kPoLine), SysDataKind::PageNumber,
                  QStringLiteral("Page "));
    auto* form = f->addLabel(QStringLiteral("lblFormNumber"), QRectF(kPoWidth - 150, fy, 150, kPoLine),
                             QString::fromLatin1(FormNumber));
    form->autoSize = false;
    form->alignment = Qt::AlignRight | Qt::AlignTop;
}

QString TqrPurchaseOrder::field(const QString& name) const { return dataSource()->fieldText(name); }

// Counts characters, not digits, so punctuation in the stored phone shifts the parts. "5551234"
// gives "555-1234", and "55512" gives "555-  12", its short part padded to four. From eight
// characters on the form with the area code is used, and characters after the tenth are dropped.
QString TqrPurchaseOrder::PhoneText(const QString& phone) {
    // Without this test an empty phone would print as blanks around a hyphen.
    if (phone.isEmpty()) return QString();
    if (phone.size() < 8) return padLeft(phone.mid(0, 3), 3) + QLatin1Char('-') + padLeft(phone.mid(3, 4), 4);
    return QLatin1Char('(') + padLeft(phone.mid(0, 3), 3) + QStringLiteral(") ") + padLeft(phone.mid(3, 3), 3) +
           QLatin1Char('-') + padLeft(phone.mid(6, 4), 4);
}

QString TqrPurchaseOrder::CityLine(const QString& city, const QString& state, const QString& zip) {
    return city + QStringLiteral(", ") + state + QStringLiteral("  ") + zip;
}
