/*
 * Prints pending transactions as four-line blocks, grouped by TransType, with subtotals per group
 * and grand totals at the end. The constructor lays out the bands and attaches callbacks that do
 * the work at print time. Printing is also what does the adding: cells of the detail band return
 * their text and add the row to Sub under the row's class. The group footer shows Sub, then moves
 * it into Grand and clears it, and the summary prints Grand. The totals therefore depend on the
 * bands printing in that order and on the adding cells running once for a row.
 */
#include "printing/reports/TqrPendDetail.h"

#include "core/data/DealColumns.h"
#include "core/data/TRegDataModule.h"
#include "printing/hub/ReportLookups.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;
namespace rv = ReportValueRules;

namespace {

// Height of one text line. The bands are measured in multiples of it, with a few points added for
// rules and gaps.
constexpr double kPendLine = 12;
// Seven columns of 10-point Courier New (6 points a character).
constexpr double kPendX[] = {0, 66, 142, 206, 296, 372, 452};
// Each width stops short of the next column's start, for example 66 + 74 = 140 before 142, and the
// last column ends at 452 + 88 = 540.
constexpr double kPendW[] = {64, 74, 62, 86, 74, 78, 88};

// 90 characters at 6 points each make 540, the full width of the seven columns.
QString pendDashes() { return QString(90, QLatin1Char('-')); }

// Cents as "1234.56" for the 64-bit counts and totals of the report.
QString centsText(std::int64_t cents) {
    // The sign is kept apart from the digits because dividing -5 by 100 gives 0 and would lose it;
    // here -5 cents becomes "-0.05".
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose positive
    // counterpart does not fit in a signed one.
    const std::uint64_t size = cents < 0 ? std::uint64_t(0) - std::uint64_t(cents) : std::uint64_t(cents);
    // The cents are padded to two digits, so 1205 prints as "12.05" and not "12.5".
    return sign + QString::number(size / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(qulonglong(size % 100), 2, 10, QLatin1Char('0'));
}

// Places one cell on the column grid, with y counted from the top of its band. Captions, values
// and totals share it, so a caption lines up with the figures below it. Columns 0 to 2 stay at the
// default alignment and columns 3 to 6 are set to the right. The element is returned so that the
// caller can attach an onPrint.
ReportElement* pendCell(ReportBand* b, const QString& name, int col, double y, const QString& text = QString()) {
    auto* e = b->addLabel(name, QRectF(kPendX[col], y, kPendW[col], kPendLine), text);
    e->autoSize = false;
    if (col >= 3)
        e->alignment = Qt::AlignRight | Qt::AlignTop;
    return e;
}

} // namespace

TqrPendDetail::TqrPendDetail(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrPendDetail")) {
    page.paper = PaperKind::PrinterDefault;
    page.units = PageUnits::Inches;
    baseFont = QFont(QStringLiteral("Courier New"), 10);
    printIfEmpty = true;
    reportTitle = QStringLiteral("PENDING TRANSACTION REPORT");

    // Report start: counts and totals begin at zero. The process-wide
    // currency symbol is left alone: every amount here is printed without one.
    beforePrint = [this](ReportForm&, bool&) {
        // Sub and Grand are members that the printing cells add to, so a second run of the same
        // form would otherwise start from the sums of the first.
        for (int c = 0; c < 2; ++c)
            Sub[c] = Grand[c] = ClassTotals{};
        Fees = TFeeBreakdown{};
    };
    buildHeader();
    buildGroup();
    buildDetail();
    buildSummary();
}

QString TqrPendDetail::field(const QString& name) const { return dataSource()->fieldText(name); }

// The class is worked out again from the current row at each call. It picks the captions and also
// serves as the index into Sub, so its values have to stay within 0 and 1, the range the reset and
// footer loops cover.
TqrPendDetail::RowClass TqrPendDetail::rowClass() const { return ClassOf(field(QStringLiteral("PlateTagCode"))); }

// ---- value rules ---------------------------------------------------------------------

TqrPendDetail::RowClass TqrPendDetail::ClassOf(const QString& code) {
    // Codes starting with D or S count as renewals; any other code, an empty one included, falls
    // to the title class.
    return (code.startsWith(QLatin1Char('D')) || code.startsWith(QLatin1Char('S'))) ? RenewalClass : TitleClass;
}

// The row's own sticker wins, and the second value is converted through StickerNumber when the
// first is empty.
QString TqrPendDetail::StickerText(const QString& sticker, const QString& unsticker) {
    if (!sticker.isEmpty())
        return sticker;
    return rv::StickerNumber(unsticker);
}

QString TqrPendDetail::ClassTagText(const QString& plateType, const QString& plate) {
    // The type is cut or padded on the left to exactly three characters, so the slash keeps its
    // place: "AB" with plate "123" gives " AB/123", and "ABCD" gives "ABC/123".
    return plateType.left(3).rightJustified(3, QLatin1Char(' ')) + QLatin1Char('/') + plate;
}

QString TqrPendDetail::WeightText(const QString& type, const QString& gross, const QString& rated,
                                  const QString& comb) {
    // The combined weight goes through a number and back, so it prints as a plain integer and not
    // as the field's own text.
    return rv::WeightClassText(type, gross, rated) + QLatin1Char('/') + QString::number(rv::NumberOf(comb));
}

QString TqrPendDetail::vehicleType() const {
    return rv::WeightVehicleClass(field(QStringLiteral("VehType")), field(QStringLiteral("VehBody")),
                                  QStringLiteral("control ") + field(QStringLiteral("Control")));
}

// ---- layout --------------------------------------------------------------------------

void TqrPendDetail::buildHeader() {
    const QFont big(QStringLiteral("Courier New"), 12);
    // The band starts with height 0 and gets its real height at the end, once the caption rows
    // have been placed.
    auto* h = addBand(BandKind::PageHeader, QStringLiteral("PageHeaderBand1"), 0);
    auto text = [&](const QString& name, const QRectF& r, const QString& caption) {
        auto* e = h->addLabel(name, r, caption);
        e->font = big;
        return e;
    };
    text(QStringLiteral("lblRunDate"), QRectF(0, 0, 80, 14), QStringLiteral("RUN DATE:"));
    h->addSysData(QStringLiteral("qrsRunDate"), QRectF(82, 0, 100, 14), SysDataKind::Date)->font = big;
    auto* company = h->addLabel(QStringLiteral("qrlCompanyName"), QRectF(190, 0, 230, 14), QString());
    company->font = big;
    company->alignment = Qt::AlignHCenter | Qt::AlignTop;
    // Read when the page prints, so the heading shows the hub's company name at that moment and
    // not the one at construction.
    company->onPrint = [this](ReportElement&, QString& v) { v = hub().CompanyName; };
    text(QStringLiteral("lblPage"), QRectF(440, 0, 50, 14), QStringLiteral("Page:"));
    h->addSysData(QStringLiteral("qrsPage"), QRectF(492, 0, 48, 14), SysDataKind::PageNumber)->font = big;
    text(QStringLiteral("lblRunTime"), QRectF(0, 14, 80, 14), QStringLiteral("RUN TIME:"));
    h->addSysData(QStringLiteral("qrsRunTime"), QRectF(82, 14, 100, 14), SysDataKind::Time)->font = big;
    auto* rep = text(QStringLiteral("lblDealership"), QRectF(150, 14, 310, 14), QStringLiteral("DEALERSHIP REPORTING"));
    rep->alignment = Qt::AlignHCenter | Qt::AlignTop;
    auto* title = text(QStringLiteral("qrlReportFor"), QRectF(60, 28, 420, 14), QString());
    title->alignment = Qt::AlignHCenter | Qt::AlignTop;
    title->onPrint = [this](ReportElement&, QString& v) {
        v = QStringLiteral("PENDING TRANSACTION REPORT FOR ") + TdmReport::FormatDate(hub().ReportDay);
    };
    text(QStringLiteral("lblDealer"), QRectF(0, 46, 70, 14), QStringLiteral("DEALER:"));
    h->addDBText(QStringLiteral("qrdDealer"), QRectF(72, 46, 120, 14), QStringLiteral("Dealer"))->font = big;

    // Caption row n describes line n of the detail block, column by column. Moving a value in
    // buildDetail means moving its caption here too. A null entry leaves the position without a
    // label.
    const char* titles[4][7] = {
        {"CONTROL", "STICKER", "EXP DATE", "PURCH PRICE", "TITLE FEE", "REG FEE", "TOTAL FEE"},
        {"TITLE #", "CLASS/TAG", "EFF DATE", "DEALER AMOUNT", "SCHG FEE", "TRANSFER", "AMT EFT"},
        {"TRAN TYP", "EXCEPTION", "GVW/GCW", "EXCISE TAX", "LIEN FEE", "MISC FEE", "AMT QE (-)"},
        {"NAME", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    double y = 66;
    for (int row = 0; row < 4; ++row, y += kPendLine)
        for (int col = 0; col < 7; ++col)
            if (titles[row][col])
                pendCell(h, QStringLiteral("lblCol%1_%2").arg(row + 1).arg(col + 1), col, y,
                     QString::fromLatin1(titles[row][col]));
    h->addLabel(QStringLiteral("lblHeaderRule"), QRectF(0, y, 540, kPendLine), pendDashes());
    // After four caption rows y is 66 + 4 * 12 = 114, which is where the rule sits, so the band
    // becomes 114 + 12 + 2 = 128 high.
    h->height = y + kPendLine + 2;
}

void TqrPendDetail::buildGroup() {
    // Groups break on TransType, but the caption and the subtotal shown come from the PlateTagCode
    // of the current row. The rows should arrive ordered by TransType, and those of one type
    // should share a class for the printed subtotal to cover the whole group.
    auto* g = addGroupHeader(QStringLiteral("GroupHeaderBand1"), 2 * kPendLine + 4, QStringLiteral("TransType"));
    // A page that continues a group starts with the group's heading again.
    g->reprintOnNewPage = true;
    auto* caption = g->addLabel(QStringLiteral("qrlGroupCaption"), QRectF(0, 2, 540, kPendLine), QString());
    caption->onPrint = [this, g](ReportElement&, QString& v) {
        v = rowClass() == RenewalClass ? QStringLiteral("RENEWAL & SUBSTITUTION TRANSACTIONS")
                                       : QStringLiteral("TITLE TRANSACTIONS");
        if (g->reprinting)
            v += QStringLiteral(" (continued)");
    };
    g->addLabel(QStringLiteral("lblGroupRule"), QRectF(0, 2 + kPendLine, 540, kPendLine), pendDashes());

    auto* f = addGroupFooter(g, QStringLiteral("GroupFooterBand1"), 3 * kPendLine + 4);
    pendCell(f, QStringLiteral("lblFootTransactions"), 4, 0, QStringLiteral("TRANSACTIONS"));
    pendCell(f, QStringLiteral("lblFootTotalFees"), 5, 0, QStringLiteral("TOTAL FEES"));
    pendCell(f, QStringLiteral("lblFootTotalEft"), 6, 0, QStringLiteral("TOTAL EFT"));
    for (int col = 4; col < 7; ++col)
        f->addShape(QStringLiteral("shpFootRule%1").arg(col), QRectF(kPendX[col], kPendLine, kPendW[col], 2), ShapeKind::HorLine);
    auto* which = f->addLabel(QStringLiteral("qrlSubtotalCaption"), QRectF(0, kPendLine + 2, 290, kPendLine), QString());
    which->onPrint = [this](ReportElement&, QString& v) {
        v = rowClass() == RenewalClass ? QStringLiteral("RENEWAL/SUBS SUBTOTAL") : QStringLiteral("TITLE SUBTOTAL");
    };
    // The three subtotal cells read Sub before the footer's afterPrint clears it.
    pendCell(f, QStringLiteral("qrlSubCount"), 4, kPendLine + 2)->onPrint = [this](ReportElement&, QString& v) {
        v = QString::number(Sub[rowClass()].count);
    };
    pendCell(f, QStringLiteral("qrlSubFees"), 5, kPendLine + 2)->onPrint = [this](ReportElement&, QString& v) {
        v = centsText(Sub[rowClass()].fees);
    };
    pendCell(f, QStringLiteral("qrlSubEft"), 6, kPendLine + 2)->onPrint = [this](ReportElement&, QString& v) {
        v = centsText(Sub[rowClass()].eft);
    };
    f->addLabel(QStringLiteral("lblFooterRule"), QRectF(0, 2 * kPendLine + 2, 540, kPendLine), pendDashes());
    // Moves the subtotals on once they have been shown. If the footer did not print, Sub is left
    // as it is and runs on into the next footer. Both classes are moved, whichever one was
    // displayed, so nothing counted is missing from the grand totals. Clearing Sub in the same
    // step keeps a group from being added twice.
    f->afterPrint = [this](ReportBand&, bool printed) {
        if (!printed)
            return;
        for (int c = 0; c < 2; ++c) {
            Grand[c].eft += Sub[c].eft;
            Grand[c].fees += Sub[c].fees;
            Grand[c].count += Sub[c].count;
            Sub[c] = ClassTotals{};
        }
    };
}

void TqrPendDetail::buildDetail() {
    auto* d = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), 4 * kPendLine + 4);
    // Splits the row's Msg1 into the shared Fees before the cells print, because the EFT cell
    // further down takes its amount from there.
    d->beforePrint = [this](ReportBand&, bool&) { ParseFeeBreakdown(field(QStringLiteral("Msg1")), Fees); };
    auto f = [this](const char* name) { return field(QString::fromLatin1(name)); };
    // Puts a value at a column and line of the block. The function is stored and runs when the
    // cell prints, so it sees the row current at that time.
    auto set = [d](const QString& name, int col, int line, std::function<QString()> fn) {
        pendCell(d, name, col, line * kPendLine)->onPrint = [fn = std::move(fn)](ReportElement&, QString& v) { v = fn(); };
    };
    // The lambda keeps the bare pointer to the column name, so callers must pass text that
    // outlives the form, such as the string literals used below.
    auto money = [f](const char* column) { return [f, column] { return rv::MoneyText(f(column)); }; };
    // The dealer amount, the total fee and the excise tax all start from this same figure in
    // cents.
    auto localTax = [f] { return rv::CentsOf(f("LocalTax")); };

    // Line 1
    set(QStringLiteral("qrlControl"), 0, 0, [this, f] {
        // This cell doubles as the row counter: removing it, or evaluating it twice for a row,
        // would change the transaction counts.
        ++Sub[rowClass()].count;
        return f("Control");
    });
    set(QStringLiteral("qrlSticker"), 1, 0,
        [f] { return StickerText(f(DealColumns::Sticker), f("Unsticker")); });
    set(QStringLiteral("qrlExpDate"), 2, 0, [f] { return rv::DateText(f("PlateExpDate")); });
    set(QStringLiteral("qrlCost"), 3, 0, [f] { return TdmReport::FormatMoney(f("Cost"), false, true, false); });
    set(QStringLiteral("qrlTitleFee"), 4, 0, money("Fee3"));
    set(QStringLiteral("qrlRegFee"), 5, 0, money("RegFee"));
    set(QStringLiteral("qrlTotalFee"), 6, 0, [this, f, localTax] {
        // The total is worked out once and used for both the subtotal and the text, so the printed
        // column adds up to the figure in the footer.
        const int total = rv::TotalCustomerFees(hub(), rv::CentsOf(f("EFTAmount")), localTax());
        Sub[rowClass()].fees += total;
        return CentsToText(total);
    });
    // Line 2
    set(QStringLiteral("qrlTitleNum"), 0, 1, [f] { return f("TitleNum"); });
    set(QStringLiteral("qrlClassTag"), 1, 1, [this, f] { return ClassTagText(hub().PlateType, f("Plate")); });
    set(QStringLiteral("qrlEffDate"), 2, 1, [f] { return rv::DateText(f("PlateIssueDate")); });
    set(QStringLiteral("qrlDealerAmount"), 3, 1,
        [this, localTax] { return CentsToText(hub().DealerTaxAllowance(localTax())); });
    set(QStringLiteral("qrlSchgFee"), 4, 1, money("Fee4"));
    set(QStringLiteral("qrlTransfer"), 5, 1, money("TransferFee"));
    set(QStringLiteral("qrlAmtEft"), 6, 1, [this] {
        // Adds the amount taken from Msg1 to the class's EFT sum, which depends on the band's
        // beforePrint having parsed this row.
        Sub[rowClass()].eft += Fees.Amount12;
        return CentsToText(Fees.Amount12);
    });
    // Line 3
    set(QStringLiteral("qrlTranTyp"), 0, 2, [this, f] {
        return TRegDataModule::FormTransactionCode(f("PlateTagCode"), hub().PlateType, hub().OldPlateType,
                                                   f("EmisTestType"), f("PlateEmissionCode"));
    });
    set(QStringLiteral("qrlException"), 1, 2, [f] { return f("VehColor"); });
    set(QStringLiteral("qrlWeights"), 2, 2,
        [this, f] { return WeightText(vehicleType(), f("VehGrossWeight"), f("VehGVW"), f("VehGrossCombWeight")); });
    set(QStringLiteral("qrlExciseTax"), 3, 2, [this, localTax] { return CentsToText(rv::TotalTax(hub(), localTax())); });
    set(QStringLiteral("qrlLienFee"), 4, 2, money("LienFee"));
    set(QStringLiteral("qrlMiscFee"), 5, 2, money("Fee5"));
    set(QStringLiteral("qrlAmtQE"), 6, 2, [] { return QString(); });
    // Line 4
    auto* name = d->addLabel(QStringLiteral("qrlName"), QRectF(0, 3 * kPendLine, 400, kPendLine), QString());
    // The name has the fourth line to itself, so it may run across several columns, up to a fixed
    // 400 points.
    name->autoSize = false;
    name->onPrint = [f](ReportElement&, QString& v) {
        v = rv::NameInReadingOrder(f("Own1FirstName"), f("Own1MiddleName"), f("Own1LastName"));
    };
}

// Prints the grand totals in the same columns as the group footers. Grand holds only what printed
// footers have moved into it, so this band has to come after the last of them.
void TqrPendDetail::buildSummary() {
    auto* s = addBand(BandKind::Summary, QStringLiteral("SummaryBand1"), 2 * kPendLine + 6);
    pendCell(s, QStringLiteral("lblSumTransactions"), 4, 0, QStringLiteral("TRANSACTIONS"));
    pendCell(s, QStringLiteral("lblSumTotalFees"), 5, 0, QStringLiteral("TOTAL FEES"));
    pendCell(s, QStringLiteral("lblSumTotalEft"), 6, 0, QStringLiteral("TOTAL EFT"));
    for (int col = 4; col < 7; ++col)
        s->addShape(QStringLiteral("shpSumRule%1").arg(col), QRectF(kPendX[col], kPendLine, kPendW[col], 2), ShapeKind::HorLine);
    s->addLabel(QStringLiteral("lblTotalDeposit"), QRectF(0, kPendLine + 2, 290, kPendLine), QStringLiteral("TOTAL DEPOSIT"));
    pendCell(s, QStringLiteral("qrlTotalCount"), 4, kPendLine + 2)->onPrint = [this](ReportElement&, QString& v) {
        // The two classes are kept apart up to here and joined just for display; with 3 title and
        // 2 renewal transactions the cell shows 5.
        v = QString::number(Grand[0].count + Grand[1].count);
    };
    pendCell(s, QStringLiteral("qrlTotalFees"), 5, kPendLine + 2)->onPrint = [this](ReportElement&, QString& v) {
        v = centsText(Grand[0].fees + Grand[1].fees);
    };
    pendCell(s, QStringLiteral("qrlTotalEft"), 6, kPendLine + 2)->onPrint = [this](ReportElement&, QString& v) {
        v = centsText(Grand[0].eft + Grand[1].eft);
    };
}
