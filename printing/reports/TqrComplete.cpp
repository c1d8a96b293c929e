/*
 * Builds and totals the complete transaction report. Construction only lays out bands and attaches
 * callbacks; the work happens while the report prints. For each deal the detail band parses the
 * fee breakdown, the control cell counts the deal and the total-fee cell adds its amounts to
 * Group, so printing a cell changes the totals. The group footer shows Group and then moves it
 * into Report, which the summary adds up. The salvage report reuses the header, the deal lines and
 * the subtotal block, and redirects the totals by overriding countDeal and addDealAmounts.
 */
#include "printing/reports/TqrComplete.h"

#include "core/data/DealColumns.h"
#include "core/data/TRegDataModule.h"
#include "printing/reports/DepositReportHeader.h"
#include "printing/hub/ReportLookups.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"
#include "printing/printers/ReportError.h"

using namespace rpt;
namespace rv = ReportValueRules;

namespace {

constexpr double kCompleteLine = 12;
// Seven columns of 10-point Courier New (6 points a character).
constexpr double kX[] = {0, 66, 142, 206, 296, 372, 452};
// Neighbouring columns leave a gap of 2 to 4 points, and the last one ends at 452 + 88 = 540, the
// width of the dashed rules (90 characters of 6 points). A changed width needs the next kX entry
// checked too.
constexpr double kW[] = {64, 74, 62, 86, 74, 78, 88};

QString dashes() {
    return QString(90, QLatin1Char('-'));
}

// Places one title or value on the column grid. Columns 3 to 6 are right-aligned so that amounts
// line up under their titles; with autoSize off the box, and so its right edge, stays put.
ReportElement* cell(ReportBand* b, const QString& name, int col, double y, const QString& text = QString()) {
    auto* e = b->addLabel(name, QRectF(kX[col], y, kW[col], kCompleteLine), text);
    e->autoSize = false;
    if (col >= 3) e->alignment = Qt::AlignRight | Qt::AlignTop;
    return e;
}

// `fn` runs at each printing of the element, so one with side effects, such as the control cell's,
// must print once per deal.
void setText(ReportElement* e, std::function<QString()> fn) {
    e->onPrint = [fn = std::move(fn)](ReportElement&, QString& v) { v = fn(); };
}

} // namespace

TqrComplete::TqrComplete(TdmReport& hub) : TqrComplete(hub, QStringLiteral("qrComplete"), false) {
    // Report start: counts and totals begin at zero, no group is held. The
    // process-wide currency symbol is left alone: every amount here is printed
    // without one.
    beforePrint = [this](ReportForm&, bool&) {
        for (int k = 0; k < 2; ++k)
            Group[k] = Report[k] = Totals{};
        GroupCode.clear();
        GroupHeadingPrinted = false;
        Fees = TFeeBreakdown{};
    };
    buildHeader();
    buildGroup();
    buildDetail(addBand(BandKind::Detail, QStringLiteral("DetailBand1"), 4 * kCompleteLine + 4));
    buildSummary();
}

// Sets up the page and the salvage flag but adds no bands, because the salvage report puts its own
// footer, section and deal bands where this one has a data group.
TqrComplete::TqrComplete(TdmReport& hub, const QString& formName, bool salvage)
    : TPrintoutForm(hub, formName), salvage_(salvage) {
    page.paper = PaperKind::Letter;
    page.units = PageUnits::Inches;
    // The page header prints in 12 points; the seven money columns of a deal
    // need 10 points to hold a ten-digit control number and an amount each
    // across a portrait page.
    baseFont = QFont(QStringLiteral("Courier New"), 10);
    printIfEmpty = true;
    reportTitle = QStringLiteral("COMPLETE TRANSACTION REPORT");
}

QString TqrComplete::field(const QString& name) const {
    return hub().Query.fieldByName(name).asString();
}

TqrComplete::RowKind TqrComplete::rowKind() const {
    return KindOf(field(QStringLiteral("TransType")));
}

QString TqrComplete::vehicleType() const {
    return rv::WeightVehicleClass(field(QStringLiteral("VehType")), field(QStringLiteral("VehBody")),
                                  QStringLiteral("control ") + field(QStringLiteral("Control")));
}

// ---- value rules ---------------------------------------------------------------------

TqrComplete::RowKind TqrComplete::KindOf(const QString& transType) {
    return transType == QLatin1String("RENC") ? RenewalKind : OtherKind;
}

// `groupCode` is the code held from the group before, not the new one. With none held, a REGT
// group of code "A" gets a heading; a following REGT group of code "B" finds "A" held and gets
// none, and its footer stays out as well.
bool TqrComplete::HeadingPrints(const QString& transType, const QString& groupCode,
                                const QString& plateTagCode) {
    return transType == QLatin1String("RENC") ||
           (transType == QLatin1String("REGT") && groupCode.isEmpty()) || plateTagCode == QLatin1String("X");
}

// The renewal kind is tested first, so a RENC row with group code "X" reads as renewal and not as
// temp tag. SubtotalCaption tests in the same order, which keeps heading and subtotal in step.
QString TqrComplete::HeadingText(RowKind kind, const QString& groupCode, bool continued) {
    QString text = kind == RenewalKind               ? QStringLiteral("RENEWAL & SUBSTITUTION TRANSACTIONS")
                   : groupCode == QLatin1String("X") ? QStringLiteral("TEMP TAG TRANSACTIONS")
                                                     : QStringLiteral("TITLE TRANSACTIONS");
    if (continued) text += QStringLiteral(" (continued)");
    return text;
}

QString TqrComplete::SubtotalCaption(RowKind kind, const QString& groupCode) {
    return kind == RenewalKind               ? QStringLiteral("RENEWAL/SUBS SUBTOTAL")
           : groupCode == QLatin1String("X") ? QStringLiteral("TEMP TAG SUBTOTAL")
                                             : QStringLiteral("TITLE SUBTOTAL");
}

// The type is cut or left-padded to exactly three characters so that the slash lines up from row
// to row: "AB" with plate "123" gives " AB/123", "ABCD" gives "ABC/123".
QString TqrComplete::ClassTagText(const QString& plateType, const QString& plate) {
    return plateType.left(3).rightJustified(3, QLatin1Char(' ')) + QLatin1Char('/') + plate;
}

QString TqrComplete::StickerText(const QString& sticker, const QString& unsticker) {
    return sticker.isEmpty() ? rv::StickerNumber(unsticker) : sticker;
}

// ---- accumulation --------------------------------------------------------------------

void TqrComplete::countDeal() {
    Group[rowKind()].count = rv::CheckedTotal(Group[rowKind()].count + 1, QStringLiteral("group count"));
}

// Adds one deal, in cents, to the bucket of its kind. This report ignores the third amount, the
// printed EFT; the salvage override totals that one and ignores the second.
void TqrComplete::addDealAmounts(std::int64_t totalFee, std::int64_t eftColumn, std::int64_t) {
    // The EFT subtotal adds the stored EFTAmount, not the breakdown's amount
    // the column prints.
    Totals& g = Group[rowKind()];
    g.fees = rv::CheckedTotal(g.fees + totalFee, QStringLiteral("group fee subtotal"));
    g.eft = rv::CheckedTotal(g.eft + eftColumn, QStringLiteral("group EFT subtotal"));
}

// ---- layout --------------------------------------------------------------------------

void TqrComplete::buildHeader() {
    DepositHeaderLayout layout;
    layout.centreX = 190;
    layout.centreWidth = 230;
    layout.pageX = 440;
    layout.pageWidth = 48;
    layout.titleX = 60;
    layout.titleWidth = 420;
    layout.dealerLabelWidth = 80;
    layout.reporting = salvage_ ? QStringLiteral("SALVAGE REPORTING") : QStringLiteral("DEALERSHIP REPORTING");
    layout.titlePrefix = QStringLiteral("COMPLETE TRANSACTION REPORT FOR ");
    layout.dealerCaption = salvage_ ? QStringLiteral("SALVAGE:") : QStringLiteral("DEALER:");
    auto* h = AddDepositReportHeader(*this, layout);

    // Titles stand in the same rows and columns as the cells of buildDetail, and a null entry
    // leaves its place without a label. The salvage texts are swapped in before the loop makes the
    // labels; a later change to the table would have no effect.
    const char* titles[4][7] = {
        {"CONTROL", "STICKER", "EXP DATE", "PURCH PRICE", "TITLE FEE", "REG FEE", "TOTAL FEE"},
        {"TITLE #", "CLASS/TAG", "EFF DATE", "MVA DISCOUNT", "SCHG FEE", "TRANSFER", "AMT EFT"},
        {"TRAN TYP", "EXCEPTION", "GVW/GCW", "EXCISE TAX", "LIEN FEE", "MISC FEE", "AMT QE (-)"},
        {"STOCK #", "CUSTOMER #", "NAME", nullptr, nullptr, nullptr, "ADMIN FEE"},
    };
    if (salvage_) {
        titles[1][3] = "DEALER AMT";
        titles[3][0] = "TRANS ID";
        titles[3][1] = "NAME";
        titles[3][2] = nullptr;
        titles[3][3] = "CustomerID";
        titles[3][6] = nullptr;
    }
    double y = 78;
    for (int row = 0; row < 4; ++row, y += kCompleteLine)
        for (int col = 0; col < 7; ++col)
            if (titles[row][col])
                cell(h, QStringLiteral("lblCol%1_%2").arg(row + 1).arg(col + 1), col, y,
                     QString::fromLatin1(titles[row][col]));
    if (salvage_) {
        // The title fee column and the heading line follow the section.
        setText(h->element(QStringLiteral("lblCol1_5")), [this] {
            return titleCaptions_ ? QStringLiteral("TITLE FEE") : QStringLiteral("SALVG FEE");
        });
        h->element(QStringLiteral("lblCol4_4"))->alignment = Qt::AlignLeft | Qt::AlignTop;
    }
    h->addLabel(QStringLiteral("lblHeaderRule"), QRectF(0, y, 540, kCompleteLine), dashes());
    y += kCompleteLine;
    if (salvage_) {
        auto* heading = h->addLabel(QStringLiteral("qrlSectionHeading"), QRectF(0, y, 540, kCompleteLine), QString());
        setText(heading, [this] {
            return titleCaptions_ ? QStringLiteral("TITLE TRANSACTIONS")
                                  : QStringLiteral("SALVAGE TRANSACTIONS");
        });
        y += kCompleteLine;
    }
    h->height = y + 2;
}

void TqrComplete::buildGroup() {
    auto* g =
        addGroupHeader(QStringLiteral("GroupHeaderBand1"), 2 * kCompleteLine + 4, QStringLiteral("PlateTagCode"));
    // A page that continues a group starts with the group's heading again.
    g->reprintOnNewPage = true;
    // The heading is decided once per group against the code of the group before, so GroupCode may
    // be replaced only after the HeadingPrints call. A reprint on a new page skips both steps: by
    // then GroupCode holds this group's own code, and a title group asked again could lose its
    // heading and its footer.
    g->beforePrint = [this](ReportBand& band, bool& print) {
        if (!band.reprinting) {
            GroupHeadingPrinted = HeadingPrints(field(QStringLiteral("TransType")), GroupCode,
                                                field(QStringLiteral("PlateTagCode")));
            GroupCode = field(QStringLiteral("PlateTagCode"));
        }
        print = GroupHeadingPrinted;
    };
    auto* caption = g->addLabel(QStringLiteral("qrlGroupCaption"), QRectF(0, 2, 540, kCompleteLine), QString());
    // At the group's start the count is still 0 and the plain heading prints. Once a deal has been
    // counted, a reprint on the next page finds a count above 0 and adds " (continued)".
    setText(caption, [this] { return HeadingText(rowKind(), GroupCode, Group[rowKind()].count > 0); });
    g->addLabel(QStringLiteral("lblGroupRule"), QRectF(0, 2 + kCompleteLine, 540, kCompleteLine), dashes());

    auto* f = addGroupFooter(g, QStringLiteral("GroupFooterBand1"), 3 * kCompleteLine + 4);
    f->beforePrint = [this](ReportBand&, bool& print) { print = GroupHeadingPrinted; };
    subtotalBlock(
        f, QStringLiteral("Sub"), [this] { return SubtotalCaption(rowKind(), GroupCode); },
        [this] { return Group[rowKind()]; });
    f->addLabel(QStringLiteral("lblFooterRule"), QRectF(0, 2 * kCompleteLine + 2, 540, kCompleteLine), dashes());
    // Every group end, whether its footer printed or not, carries the group
    // values into the report's.
    f->afterPrint = [this](ReportBand&, bool) {
        // Groups are formed by PlateTagCode, not by transaction type, so one group may fill both
        // buckets and both are carried over. They are cleared here, after the footer has shown
        // them, so that the next group starts at zero.
        for (int k = 0; k < 2; ++k) {
            Totals& r = Report[k];
            r.count = rv::CheckedTotal(r.count + Group[k].count, QStringLiteral("transaction count"));
            r.fees = rv::CheckedTotal(r.fees + Group[k].fees, QStringLiteral("fee total"));
            r.eft = rv::CheckedTotal(r.eft + Group[k].eft, QStringLiteral("EFT total"));
            Group[k] = Totals{};
        }
    };
}

// Captions sit at 0, rules at 12 and figures at 14, so the block takes 26 points of its band.
// `prefix` keeps the element names of several blocks apart, as in qrlSubCount and qrlTotalCount.
// Each figure calls `values` afresh as it prints, so the totals must not change until the whole
// band is done.
void TqrComplete::subtotalBlock(ReportBand* b, const QString& prefix, std::function<QString()> caption,
                                std::function<Totals()> values) {
    cell(b, QStringLiteral("lbl") + prefix + QStringLiteral("Transactions"), 3, 0,
         QStringLiteral("TRANSACTIONS"));
    cell(b, QStringLiteral("lbl") + prefix + QStringLiteral("TotalFees"), 4, 0, QStringLiteral("TOTAL FEES"));
    cell(b, QStringLiteral("lbl") + prefix + QStringLiteral("TotalEft"), 5, 0, QStringLiteral("TOTAL EFT"));
    cell(b, QStringLiteral("lbl") + prefix + QStringLiteral("AmtQE"), 6, 0, QStringLiteral("AMT QE (-)"));
    for (int col = 3; col < 7; ++col)
        b->addShape(QStringLiteral("shp") + prefix + QStringLiteral("Rule%1").arg(col),
                    QRectF(kX[col], kCompleteLine, kW[col], 2), ShapeKind::HorLine);
    auto* which = b->addLabel(QStringLiteral("qrl") + prefix + QStringLiteral("Caption"),
                              QRectF(0, kCompleteLine + 2, 200, kCompleteLine), QString());
    which->autoSize = false;
    setText(which, std::move(caption));
    setText(cell(b, QStringLiteral("qrl") + prefix + QStringLiteral("Count"), 3, kCompleteLine + 2),
            [values] { return QString::number(values().count); });
    setText(cell(b, QStringLiteral("qrl") + prefix + QStringLiteral("Fees"), 4, kCompleteLine + 2),
            [values] { return rv::TotalText(values().fees); });
    setText(cell(b, QStringLiteral("qrl") + prefix + QStringLiteral("Eft"), 5, kCompleteLine + 2),
            [values] { return rv::TotalText(values().eft); });
}

void TqrComplete::buildDetail(ReportBand* d) {
    auto f = [this](const char* name) { return field(QString::fromLatin1(name)); };
    auto set = [d](const QString& name, int col, int line, std::function<QString()> fn) {
        setText(cell(d, name, col, line * kCompleteLine), std::move(fn));
    };
    // The callback keeps the bare `column` pointer after buildDetail has returned, so pass only
    // string literals or other storage that lasts.
    auto money = [f](const char* column) { return [f, column] { return rv::MoneyText(f(column)); }; };
    auto localTax = [f] { return rv::CentsOf(f("LocalTax")); };
    auto allowance = [this, localTax] { return hub().DealerTaxAllowance(localTax()); };

    // Line 1
    set(QStringLiteral("qrlControl"), 0, 0, [this, f] {
        countDeal();
        return f("Control");
    });
    set(QStringLiteral("qrlSticker"), 1, 0,
        [f] { return StickerText(f(DealColumns::Sticker), f("Unsticker")); });
    set(QStringLiteral("qrlExpDate"), 2, 0, [f] { return rv::DateText(f("PlateExpDate")); });
    set(QStringLiteral("qrlCost"), 3, 0, [f] {
        const QString cost = f("Cost");
        return cost.isEmpty() ? QString() : TdmReport::FormatMoney(cost, false, true, false);
    });
    set(QStringLiteral("qrlTitleFee"), 4, 0, money("Fee3"));
    set(QStringLiteral("qrlRegFee"), 5, 0, money("RegFee"));
    set(QStringLiteral("qrlTotalFee"), 6, 0, [this, f, allowance] {
        // The total fee is the stored EFT amount plus the dealer allowance: 125.00 and 3.00 give
        // 12500 + 300 = 12800 cents. The same sum is printed and handed to the totals.
        const std::int64_t eft = rv::CentsOf(f("EFTAmount"));
        const std::int64_t total = eft + allowance();
        addDealAmounts(total, eft, Fees.Amount12);
        return rv::TotalText(total);
    });
    // Line 2
    set(QStringLiteral("qrlTitleNum"), 0, 1, [f] { return f("TitleNum"); });
    set(QStringLiteral("qrlClassTag"), 1, 1, [this, f] { return ClassTagText(hub().PlateType, f("Plate")); });
    set(QStringLiteral("qrlEffDate"), 2, 1, [f] { return rv::DateText(f("PlateIssueDate")); });
    set(QStringLiteral("qrlDiscount"), 3, 1, [allowance] { return CentsToText(allowance()); });
    set(QStringLiteral("qrlSchgFee"), 4, 1, money("Fee4"));
    set(QStringLiteral("qrlTransfer"), 5, 1, money("TransferFee"));
    set(QStringLiteral("qrlAmtEft"), 6, 1, [this] { return CentsToText(Fees.Amount12); });
    // Line 3
    set(QStringLiteral("qrlTranTyp"), 0, 2, [this, f] {
        return TRegDataModule::FormTransactionCode(f("PlateTagCode"), hub().PlateType, hub().OldPlateType,
                                                   f("EmisTestType"), f("PlateEmissionCode"));
    });
    set(QStringLiteral("qrlException"), 1, 2, [f] { return f("VehColor"); });
    set(QStringLiteral("qrlWeights"), 2, 2, [this, f] {
        return rv::WeightClassText(vehicleType(), f("VehGrossWeight"), f("VehGVW"), salvage_) + QLatin1Char('/') +
               QString::number(rv::NumberOf(f("VehGrossCombWeight")));
    });
    set(QStringLiteral("qrlExciseTax"), 3, 2,
        [localTax, allowance] { return rv::TotalText(std::int64_t(localTax()) + allowance()); });
    set(QStringLiteral("qrlLienFee"), 4, 2, money("LienFee"));
    set(QStringLiteral("qrlMiscFee"), 5, 2, money("Fee5"));
    set(QStringLiteral("qrlAmtQE"), 6, 2, [] { return QString(); });
    // Line 4
    if (salvage_) {
        set(QStringLiteral("qrlTransId"), 0, 3, [f] { return f("Own1TimeCity"); });
        // Made without cell() because the name is wider than one column: 66 + 140 = 206 is where
        // column 3 begins, so it stops where the customer ID starts.
        auto* name = d->addLabel(QStringLiteral("qrlName"), QRectF(kX[1], 3 * kCompleteLine, 140, kCompleteLine), QString());
        name->autoSize = false;
        setText(name, [f] { return f("Own1LastName"); });
        auto* id =
            d->addLabel(QStringLiteral("qrlCustomerID"), QRectF(kX[3], 3 * kCompleteLine, 160, kCompleteLine), QString());
        id->autoSize = false;
        setText(id, [f] { return f("OwnSupp1"); });
    } else {
        set(QStringLiteral("qrlStock"), 0, 3, [f] { return f("RepDecal"); });
        set(QStringLiteral("qrlCustomer"), 1, 3, [f] { return f("EmissionsDoc"); });
        auto* name = d->addLabel(QStringLiteral("qrlName"), QRectF(kX[2], 3 * kCompleteLine, 300, kCompleteLine), QString());
        name->autoSize = false;
        setText(name, [f] {
            return rv::NameInReadingOrder(f("Own1FirstName"), f("Own1MiddleName"), f("Own1LastName"));
        });
        set(QStringLiteral("qrlAdminFee"), 6, 3, money("Fee2"));
    }
    // The breakdown is read before the first value of the row prints.
    auto before = d->beforePrint;
    // A handler already on the band is kept and called after the breakdown is parsed. The salvage
    // report relies on this and sets its own before calling buildDetail; set afterwards, it would
    // replace this one and Fees would not be filled.
    d->beforePrint = [this, before](ReportBand& band, bool& print) {
        ParseFeeBreakdown(field(QStringLiteral("Msg1")), Fees);
        if (before) before(band, print);
    };
}

void TqrComplete::buildSummary() {
    auto* s = addBand(BandKind::Summary, QStringLiteral("SummaryBand1"), 2 * kCompleteLine + 6);
    subtotalBlock(
        s, QStringLiteral("Total"), [] { return QStringLiteral("TOTAL DEPOSIT"); },
        [this] {
            // Each bucket has passed its own check, but two that pass can still add up to a value
            // that does not, so the sums are checked again before they print.
            Totals t;
            for (int k = 0; k < 2; ++k) {
                t.count += Report[k].count;
                t.fees += Report[k].fees;
                t.eft += Report[k].eft;
            }
            t.count = rv::CheckedTotal(t.count, QStringLiteral("transaction count"));
            t.fees = rv::CheckedTotal(t.fees, QStringLiteral("fee total"));
            t.eft = rv::CheckedTotal(t.eft, QStringLiteral("EFT total"));
            return t;
        });
}
