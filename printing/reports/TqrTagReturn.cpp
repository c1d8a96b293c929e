/*
 * Prints tag return deals as blocks of seven lines on a landscape page, grouped by TransType, with
 * a count and a registration fee subtotal under each group. Callbacks attached by the build
 * methods read the query's current row as each cell prints; the control and fee cells also add to
 * Count and RegFees, in the slot that KindOf assigns to the row's type. The group footer prints
 * these totals and then clears them, and the form's beforePrint clears them for a new run. The
 * static value rules only convert text, so they work without a query.
 */
#include "printing/reports/TqrTagReturn.h"

#include "core/data/DealColumns.h"
#include "core/data/TFeeBreakdown.h"
#include "core/config/TGlobal.h"
#include "printing/hub/DealDocumentRules.h"
#include "printing/reports/DepositReportHeader.h"
#include "printing/hub/ReportLookups.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;
namespace rv = ReportValueRules;

namespace {

constexpr double kReturnLine = 12;
// Seven columns of 12-point Courier New (7.2 points a character) across the
// landscape page.
constexpr double kReturnX[] = {0, 128, 216, 304, 392, 480, 606};
// The last column ends at 606 + 114 = 720. The first holds a 17-character VIN (17 x 7.2 = 122.4),
// and the sixth the equally long caption "REASON-FOR-RETURN".
constexpr double kReturnW[] = {126, 86, 86, 86, 86, 124, 114};

QString returnDashes() {
    // 100 dashes at 7.2 points each fill the 720 points between the margins exactly.
    return QString(100, QLatin1Char('-'));
}

// Places a cell in the column grid. A width of 0 means the column's own width; a larger one lets
// the text run across the following columns, as the owner lines do. Automatic sizing is switched
// off so that the cell keeps this width and right-aligned text ends at the column's edge.
ReportElement* returnCell(ReportBand* b, const QString& name, int col, double y, const QString& text = QString(),
                    double width = 0) {
    auto* e = b->addLabel(name, QRectF(kReturnX[col], y, width > 0 ? width : kReturnW[col], kReturnLine), text);
    e->autoSize = false;
    return e;
}

// The function is moved into the element and called at print time; its result replaces whatever
// text the label was given.
void setReturnText(ReportElement* e, std::function<QString()> fn) {
    e->onPrint = [fn = std::move(fn)](ReportElement&, QString& v) { v = fn(); };
}

} // namespace

TqrTagReturn::TqrTagReturn(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrTagReturn")) {
    page.paper = PaperKind::Letter;
    page.orientation = PageOrientation::Landscape;
    page.units = PageUnits::Inches;
    baseFont = QFont(QStringLiteral("Courier New"), 12);
    printIfEmpty = true;
    reportTitle = QStringLiteral("COMPLETE TAG RETURN REPORT");
    // Report start: counts and subtotals at zero; amounts print without a
    // currency symbol.
    beforePrint = [this](ReportForm&, bool&) {
        // Both slots are cleared, one for each kind that KindOf can return, so printing the form
        // again does not carry totals over.
        for (int k = 0; k < 2; ++k)
            Count[k] = RegFees[k] = 0;
    };
    buildHeader();
    buildGroup();
    buildDetail();
}

QString TqrTagReturn::field(const QString& name) const {
    return hub().Query.fieldByName(name).asString();
}

TqrTagReturn::RowKind TqrTagReturn::rowKind() const {
    return KindOf(field(QStringLiteral("TransType")));
}

// ---- value rules ---------------------------------------------------------------------

TqrTagReturn::RowKind TqrTagReturn::KindOf(const QString& transType) {
    // The match is exact and case-sensitive; any other value, an empty one included, counts as
    // OtherKind.
    return transType == QLatin1String("RENC") ? RenewalKind : OtherKind;
}

QString TqrTagReturn::ExpiryText(const QString& e) {
    // Turns an eight-digit date, year first, into month and two-digit year: "20250630" becomes
    // "06/25". A value of another length is printed as it stands.
    return e.size() == 8 ? e.mid(4, 2) + QLatin1Char('/') + e.mid(2, 2) : e;
}

QString TqrTagReturn::YesNo(const QString& v) {
    // Only the exact letters are translated; other values, blanks included, pass through
    // unchanged, so unexpected data stays visible on the report.
    if (v == QLatin1String("Y")) return QStringLiteral("YES");
    if (v == QLatin1String("N")) return QStringLiteral("NO");
    return v;
}

QString TqrTagReturn::NewUsed(const QString& v) {
    // Here "N" stands for new, whereas in YesNo it means no; the two functions cannot be
    // exchanged.
    if (v == QLatin1String("N")) return QStringLiteral("NEW");
    if (v == QLatin1String("U")) return QStringLiteral("USED");
    return v;
}

QString TqrTagReturn::ReturnDateText(const QString& d) {
    // An empty date stays empty instead of printing two bare slashes. Otherwise the year-first
    // digits are rearranged: "20250314" becomes "03/14/25".
    if (d.isEmpty()) return QString();
    return d.mid(4, 2) + QLatin1Char('/') + d.mid(6, 2) + QLatin1Char('/') + d.mid(2, 2);
}

QString TqrTagReturn::CityLine(const QString& city, const QString& state, const QString& zip) {
    // Only the first five characters of the ZIP are printed: "21201-1234" ends the line as
    // "21201".
    return DealDocumentRules::FormatText(QStringLiteral("%s %s %s"), {city, state, zip.left(5)});
}

QString TqrTagReturn::RegFeeText(const QString& regFee, std::int64_t& cents, bool& valid) {
    bool ok = false;
    // The fee is stored as whole cents, so "12850" prints as 128.50. Text that is no whole number,
    // such as "" or "128.50", sets valid to false and cents to 0; the caller can then add cents
    // without a test of its own.
    const qlonglong v = regFee.trimmed().toLongLong(&ok);
    valid = ok;
    cents = ok ? v : 0;
    return rv::TotalText(cents);
}

// ---- layout --------------------------------------------------------------------------

void TqrTagReturn::buildHeader() {
    DepositHeaderLayout layout;
    // The centred block (230 + 260 / 2) and the title (160 + 400 / 2) both have their middle at
    // 360, half of the 720-point width.
    layout.centreX = 230;
    layout.centreWidth = 260;
    layout.pageX = 600;
    layout.pageWidth = 68;
    layout.titleX = 160;
    layout.titleWidth = 400;
    layout.dealerLabelWidth = 70;
    layout.reporting = QStringLiteral("DEALERSHIP REPORTING");
    layout.titlePrefix = QStringLiteral("COMPLETE TAG RETURN REPORT FOR ");
    layout.dealerCaption = QStringLiteral("DEALER:");
    auto* h = AddDepositReportHeader(*this, layout);

    // Each row of captions describes the detail line of the same number, column by column. Moving
    // a cell in buildDetail means moving its caption here too.
    const char* titles[3][7] = {
        {"CONTROL", "CLASS/TAG", "TITLE#", "EXP-DATE", "STICKER", "EX-CODE", "REG-FEE"},
        {"REG-CARD", "#TAGS", "TAGS", "STICKERS", "RTN-DATE", "REASON-FOR-RETURN", "RCPT #"},
        {"VIN", "MAKE", "BS", "YEAR", "GVW", "STOCK#", "CUSTOMER#"},
    };
    // The captions start below the shared heading that AddDepositReportHeader has laid out. Three
    // rows bring y to 114 for the owner captions, the rule follows at 126, and the band ends at
    // 140.
    double y = 78;
    for (int row = 0; row < 3; ++row, y += kReturnLine)
        for (int col = 0; col < 7; ++col)
            returnCell(h, QStringLiteral("lblCol%1_%2").arg(row + 1).arg(col + 1), col, y,
                 QString::fromLatin1(titles[row][col]));
    h->element(QStringLiteral("lblCol1_7"))->alignment = Qt::AlignRight | Qt::AlignTop;
    // Columns 0 and 3 with widths of 300 and 410, the same as the owner and co-owner cells of the
    // detail band, so that the captions stand above their text.
    returnCell(h, QStringLiteral("lblCol4_1"), 0, y, QStringLiteral("OWNER-INFORMATION"), 300);
    returnCell(h, QStringLiteral("lblCol4_2"), 3, y, QStringLiteral("CO-OWNER-INFORMATION"), 410);
    y += kReturnLine;
    h->addLabel(QStringLiteral("lblHeaderRule"), QRectF(0, y, 720, kReturnLine), returnDashes());
    h->height = y + kReturnLine + 2;
}

void TqrTagReturn::buildGroup() {
    auto* g = addGroupHeader(QStringLiteral("GroupHeaderBand1"), 2 * kReturnLine + 4, QStringLiteral("TransType"));
    // A page that continues a group starts with the group's heading again.
    g->reprintOnNewPage = true;
    auto* caption = g->addLabel(QStringLiteral("qrlGroupCaption"), QRectF(0, 2, 720, kReturnLine), QString());
    setReturnText(caption, [this] {
        // The footer clears the counts, so a count above zero while the heading prints means that
        // deals of this group have already been printed and the heading is being repeated on a
        // further page.
        return QStringLiteral("TAG RETURN TRANSACTIONS") +
               (Count[OtherKind] > 0 ? QStringLiteral(" (continued)") : QString());
    });
    g->addLabel(QStringLiteral("lblGroupRule"), QRectF(0, 2 + kReturnLine, 720, kReturnLine), returnDashes());

    auto* f = addGroupFooter(g, QStringLiteral("GroupFooterBand1"), 3 * kReturnLine + 4);
    auto* c1 = returnCell(f, QStringLiteral("lblFootTransactions"), 5, 0, QStringLiteral("TRANSACTIONS"));
    auto* c2 = returnCell(f, QStringLiteral("lblFootRegFees"), 6, 0, QStringLiteral("TOTAL REG-FEES"));
    c1->alignment = c2->alignment = Qt::AlignRight | Qt::AlignTop;
    for (int col = 5; col < 7; ++col)
        f->addShape(QStringLiteral("shpFootRule%1").arg(col), QRectF(kReturnX[col], kReturnLine, kReturnW[col], 2),
                    ShapeKind::HorLine);
    auto* which = returnCell(f, QStringLiteral("qrlSubtotalCaption"), 0, kReturnLine + 2, QString(), 300);
    setReturnText(which, [this] {
        return rowKind() == RenewalKind ? QStringLiteral("RENEWAL/SUBS SUBTOTAL")
                                        : QStringLiteral("TAG RETURN TOTAL");
    });
    auto* n = returnCell(f, QStringLiteral("qrlSubCount"), 5, kReturnLine + 2);
    auto* s = returnCell(f, QStringLiteral("qrlSubRegFees"), 6, kReturnLine + 2);
    n->alignment = s->alignment = Qt::AlignRight | Qt::AlignTop;
    setReturnText(n, [this] { return QString::number(Count[rowKind()]); });
    setReturnText(s, [this] { return rv::TotalText(RegFees[rowKind()]); });
    f->addLabel(QStringLiteral("lblFooterRule"), QRectF(0, 2 * kReturnLine + 2, 720, kReturnLine), returnDashes());
    // Runs after the subtotal cells have read the totals. Clearing both kinds gives the next group
    // a fresh start and keeps "(continued)" off its first heading.
    f->afterPrint = [this](ReportBand&, bool) {
        for (int k = 0; k < 2; ++k)
            Count[k] = RegFees[k] = 0;
    };
}

void TqrTagReturn::buildDetail() {
    auto* d = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), 8 * kReturnLine + 4);
    auto f = [this](const char* name) { return field(QString::fromLatin1(name)); };
    // Adds one cell by column and zero-based line and attaches its text function. The callbacks
    // passed in capture f by value, because they run after buildDetail has returned.
    auto set = [d](const QString& name, int col, int line, std::function<QString()> fn, double width = 0) {
        setReturnText(returnCell(d, name, col, line * kReturnLine, QString(), width), std::move(fn));
    };
    // Line 1
    set(QStringLiteral("qrlControl"), 0, 0, [this, f] {
        // The deal is counted while its control cell prints, so this callback must run once per
        // deal. The group heading relies on the same count to recognise a continued page.
        Count[rowKind()] = rv::CheckedTotal(Count[rowKind()] + 1, QStringLiteral("tag return count"));
        return f("Control");
    });
    set(QStringLiteral("qrlClassTag"), 1, 0,
        [this, f] { return hub().PlateType + QLatin1Char('/') + f("Plate"); });
    set(QStringLiteral("qrlTitleNum"), 2, 0, [f] { return f("TitleNum"); });
    set(QStringLiteral("qrlExpDate"), 3, 0, [f] { return ExpiryText(f("PlateExpDate")); });
    set(QStringLiteral("qrlSticker"), 4, 0, [f] {
        // The deal's own sticker column comes first; only when it is empty is the number derived
        // from Unsticker.
        const QString sticker = f(DealColumns::Sticker);
        return sticker.isEmpty() ? rv::StickerNumber(f("Unsticker")) : sticker;
    });
    set(QStringLiteral("qrlExCode"), 5, 0, [f] { return f("VehColor").left(4); });
    set(QStringLiteral("qrlRegFee"), 6, 0, [this, f] {
        std::int64_t cents = 0;
        bool valid = false;
        const QString text = RegFeeText(f("RegFee"), cents, valid);
        // A missing fee prints as 0.00 and is logged; the day's report goes on.
        if (!valid && hub().OnReportError)
            hub().OnReportError(
                QStringLiteral("Tag return report: control %1 has no valid registration fee (\"%2\"); "
                               "printed as 0.00")
                    .arg(f("Control"), f("RegFee")));
        // Added as the cell prints, ahead of the group footer. An invalid fee adds 0, so the
        // subtotal always agrees with the fees shown above it.
        RegFees[rowKind()] =
            rv::CheckedTotal(RegFees[rowKind()] + cents, QStringLiteral("registration fee subtotal"));
        return text;
    });
    d->element(QStringLiteral("qrlRegFee"))->alignment = Qt::AlignRight | Qt::AlignTop;
    // Line 2
    set(QStringLiteral("qrlRegCard"), 0, 1, [f] { return YesNo(f("InsType")); });
    set(QStringLiteral("qrlTagCount"), 1, 1, [f] { return f("LeaseNames"); });
    set(QStringLiteral("qrlTags"), 2, 1, [f] { return NewUsed(f("LeaseChg1")); });
    set(QStringLiteral("qrlStickers"), 3, 1, [f] { return NewUsed(f("LeaseChg2")); });
    set(QStringLiteral("qrlRtnDate"), 4, 1, [f] { return ReturnDateText(f("InsEffDate")); });
    set(QStringLiteral("qrlReason"), 5, 1, [f] { return f("LeaseMailZIP"); });
    set(QStringLiteral("qrlRcptNo"), 6, 1, [f] { return f("InsAgentNo"); });
    // Line 3
    set(QStringLiteral("qrlVIN"), 0, 2, [f] { return f("VehVIN"); });
    set(QStringLiteral("qrlMake"), 1, 2, [f] { return f("VehMake").left(4); });
    set(QStringLiteral("qrlBody"), 2, 2, [f] {
        return ReportLookups::BodyValue(QStringLiteral("DMVBodyCode"), QStringLiteral("POLKBodyCode"),
                                        f("VehBody"), QStringLiteral("control ") + f("Control"));
    });
    set(QStringLiteral("qrlYear"), 3, 2, [f] { return f("VehYear"); });
    set(QStringLiteral("qrlGVW"), 4, 2, [f] {
        // The row's own vehicle type is preferred, cut to five characters. Without one it is
        // looked up from the body code, so the weight rule below can still work from a type.
        QString type = f("VehType").left(5);
        if (type.isEmpty())
            type = ReportLookups::VehicleClassOfBody(f("VehBody"), QStringLiteral("control ") + f("Control"));
        return rv::WeightClassText(type, f("VehGrossWeight"), f("VehGVW"));
    });
    set(QStringLiteral("qrlStock"), 5, 2, [f] { return f("RepDecal"); });
    set(QStringLiteral("qrlCustomer"), 6, 2, [f] { return f("EmissionsDoc"); });
    // Lines 4 to 7: owner (left) and co-owner (right)
    const std::array<std::function<QString()>, 4> owner = {
        [f] { return TGlobal::MaskCustomerId(f("OwnSupp1")); },
        [f] { return rv::NameInReadingOrder(f("Own1FirstName"), f("Own1MiddleName"), f("Own1LastName")); },
        [f] { return f("OwnAddress1"); },
        [f] { return CityLine(f("OwnCity"), f("OwnState"), f("OwnZIP")); },
    };
    // Same order as the owner array: number, name, street, city line. The co-owner's address comes
    // from the OwnDwell columns.
    const std::array<std::function<QString()>, 4> coOwner = {
        [f] { return TGlobal::MaskCustomerId(f("OwnSupp2")); },
        [f] { return rv::NameInReadingOrder(f("Own2FirstName"), f("Own2MiddleName"), f("Own2LastName")); },
        [f] { return f("OwnDwellAddr1"); },
        [f] { return CityLine(f("OwnDwellCity"), f("OwnDwellState"), f("OwnDwellZIP")); },
    };
    // The index picks the entry of both arrays and the print line, 3 to 6, so owner and co-owner
    // details stand side by side. The owner cell ends at 300 and the co-owner cell starts at 304.
    for (int i = 0; i < 4; ++i) {
        set(QStringLiteral("qrlOwner%1").arg(i + 1), 0, 3 + i, owner[i], 300);
        set(QStringLiteral("qrlCoOwner%1").arg(i + 1), 3, 3 + i, coOwner[i], 410);
    }
}
