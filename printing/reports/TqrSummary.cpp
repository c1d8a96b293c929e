/*
 * Prints a landscape register of deals with running totals at three levels. For each deal the
 * detail band's beforePrint computes the four amounts in row_ and adds them to the sums of each
 * level, the control cell's callback raises the three counts, and afterPrint keeps the row's dates
 * for the footer captions. Each group footer prints the count and sums of its own level and then
 * zeroes just that level, so the outer totals run on. The constructor builds the bands once; the
 * form's beforePrint restores the starting state for a run.
 */
#include "printing/reports/TqrSummary.h"

#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "printing/reports/PrintoutElements.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;
namespace rv = ReportValueRules;

namespace {

constexpr double kSummaryLine = 12;
// Courier New 9 (5.4 points a character) across the landscape page.
constexpr double kMarkX = 0, kControlX = 58, kNameX = 116, kTransDateX = 202, kEftX = 294, kCustX = 376;
// The amount columns in the order of the Amount enum, as are the captions and names below; one
// index serves all of them. The last column ends at 660 + 60 = 720, the width of the rules.
constexpr double kAmountX[4] = {444, 516, 592, 660};
constexpr double kAmountW[4] = {66, 70, 62, 60};
const char* const kAmountCaptions[4] = {"EXCISE TAX", "MVA DISCOUNT", "FEES", "MVA AMT"};
const char* const kAmountNames[4] = {"ExciseTax", "Discount", "Fees", "MvaAmount"};
// Suffixes in the order of the Level enum. They keep the footers' element names apart, such as
// "qrlFeesTrans" and "qrlFeesEft".
const char* const kLevelNames[3] = {"Trans", "Eft", "Report"};

using PrintoutElements::label;
using PrintoutElements::printed;

// The active company decides when there is one; otherwise the settings do, and without either the
// answer is false, which prints the dealership heading.
bool salvageCompany() {
    if (ActiveCompany)
        return ActiveCompany->CompType == ctSalvage;
    return Settings && Settings->ActiveCompany().CompanyType == ctSalvage;
}

} // namespace

TqrSummary::TqrSummary(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrSummary")) {
    page.paper = PaperKind::Letter;
    page.orientation = PageOrientation::Landscape;
    page.units = PageUnits::Inches;
    baseFont = QFont(QStringLiteral("Courier New"), 9);
    printIfEmpty = true;
    reportTitle = QStringLiteral("QEL REGISTER");
    // Report start: no currency symbol (amounts print as "0.00"), every count
    // and sum at zero, outside a title block.
    beforePrint = [this](ReportForm&, bool&) {
        for (int level = 0; level < 3; ++level)
            resetLevel(level);
        lastTransactionDate_.clear();
        lastEftDate_.clear();
        inTitleBlock_ = leavingTitleBlock_ = false;
        // Looked up by name when the run starts, because the shape is created only later, in
        // buildDetail.
        if (ReportElement* separator = element(QStringLiteral("shpTitleBlockEnd")))
            separator->enabled = false;
    };
    buildHeader();
    buildGroups();
    buildDetail();
}

QString TqrSummary::field(const QString& name) const { return hub().Query.fieldByName(name).asString(); }

QString TqrSummary::FeeClassOf(const QString& warranty) {
    return warranty.size() < 2 ? QStringLiteral("ZZ") : warranty.left(2);
}

bool TqrSummary::IsTitleClass(const QString& feeClass) {
    // The length test comes first because it guards the two index accesses. "A1" and "A5" pass;
    // "A0", "A6" and "ZZ" do not.
    return feeClass.size() == 2 && feeClass[0] == QLatin1Char('A') && feeClass[1] >= QLatin1Char('1') &&
           feeClass[1] <= QLatin1Char('5');
}

void TqrSummary::resetLevel(int level) {
    Count[level] = 0;
    for (std::int64_t& sum : Sums[level])
        sum = 0;
}

// Fills row_ for the current deal and adds it to all three levels at once. It accumulates, so it
// must run exactly once per deal, or the subtotals and report totals would count that deal again.
void TqrSummary::computeRow() {
    // Amounts are held in whole cents. LocalTax goes through CentsOf, while the fee columns are
    // added as the plain numbers NumberOf reads, so those columns have to be in cents already.
    const int localTax = rv::CentsOf(field(QStringLiteral("LocalTax")));
    const std::int64_t allowance = hub().DealerTaxAllowance(localTax);
    std::int64_t fees = 0;
    for (const char* column : {"Fee3", "LienFee", "TransferFee", "Fee2", "Fee5", "RegFee", "Fee4"})
        fees += rv::NumberOf(field(QString::fromLatin1(column)));
    // The allowance is added back to the stored tax and also shown on its own: 29640 with an
    // allowance of 360 prints 300.00 as excise tax and 3.60 as discount.
    row_[ExciseTax] = localTax + allowance;
    row_[Discount] = allowance;
    row_[Fees] = fees;
    row_[Owed] = fees + row_[ExciseTax];
    // Names handed to CheckedTotal along with each new sum; their order has to follow the Amount
    // enum.
    static const QString what[4] = {QStringLiteral("excise tax total"), QStringLiteral("discount total"),
                                    QStringLiteral("fee total"), QStringLiteral("amount owed total")};
    for (int level = 0; level < 3; ++level)
        for (int a = 0; a < 4; ++a)
            Sums[level][a] = rv::CheckedTotal(Sums[level][a] + row_[a], what[a]);
}

void TqrSummary::buildHeader() {
    auto* h = addBand(BandKind::PageHeader, QStringLiteral("PageHeaderBand1"), 0);
    label(h, QStringLiteral("lblRunDate"), QRectF(0, 0, 60, kSummaryLine), QStringLiteral("RUN DATE:"));
    h->addSysData(QStringLiteral("qrsRunDate"), QRectF(64, 0, 64, kSummaryLine), SysDataKind::Date);
    label(h, QStringLiteral("lblRunTime"), QRectF(0, kSummaryLine, 60, kSummaryLine), QStringLiteral("RUN TIME:"));
    h->addSysData(QStringLiteral("qrsRunTime"), QRectF(64, kSummaryLine, 64, kSummaryLine), SysDataKind::Time);
    label(h, QStringLiteral("lblFinalDate"), QRectF(0, 2 * kSummaryLine, 60, kSummaryLine), QStringLiteral("FINAL DATE:"));
    // Read from the query when the page header prints, so the date is that of the row current at
    // that moment.
    printed(label(h, QStringLiteral("qrlFinalDate"), QRectF(64, 2 * kSummaryLine, 64, kSummaryLine)),
            [this] { return TdmReport::FormatDate(field(QStringLiteral("DMVDate"))); });
    auto centred = [h](const QString& name, double y, const QString& text) {
        auto* e = label(h, name, QRectF(220, y, 280, kSummaryLine), text);
        e->alignment = Qt::AlignHCenter | Qt::AlignTop;
        return e;
    };
    printed(centred(QStringLiteral("qrlCompanyName"), 0, QString()), [this] { return hub().CompanyName; });
    printed(centred(QStringLiteral("qrlReporting"), kSummaryLine, QString()), [] {
        return salvageCompany() ? QStringLiteral("SALVAGE REPORTING") : QStringLiteral("DEALERSHIP REPORTING");
    });
    centred(QStringLiteral("lblRegister"), 2 * kSummaryLine, QStringLiteral("QEL REGISTER"));
    label(h, QStringLiteral("lblPage"), QRectF(640, 0, 30, kSummaryLine), QStringLiteral("Page:"));
    h->addSysData(QStringLiteral("qrsPage"), QRectF(672, 0, 48, kSummaryLine), SysDataKind::PageNumber);

    const double y = 4 * kSummaryLine;
    label(h, QStringLiteral("lblTransDate"), QRectF(kTransDateX, y, 90, kSummaryLine), QStringLiteral("TRANSACTION DATE"));
    label(h, QStringLiteral("lblControl"), QRectF(kControlX, y, 56, kSummaryLine), QStringLiteral("CONTROL"));
    label(h, QStringLiteral("lblLastName"), QRectF(kNameX, y, 84, kSummaryLine), QStringLiteral("LAST NAME"));
    label(h, QStringLiteral("lblEftDate"), QRectF(kEftX, y, 80, kSummaryLine), QStringLiteral("EFT / MVA DATE"));
    label(h, QStringLiteral("lblCustNo"), QRectF(kCustX, y, 60, kSummaryLine), QStringLiteral("CUST NO."));
    for (int a = 0; a < 4; ++a)
        label(h, QStringLiteral("lbl") + QString::fromLatin1(kAmountNames[a]), QRectF(kAmountX[a], y, kAmountW[a], kSummaryLine),
              QString::fromLatin1(kAmountCaptions[a]))
            ->alignment = Qt::AlignRight | Qt::AlignTop;
    h->addShape(QStringLiteral("shpHeaderRule"), QRectF(0, y + kSummaryLine + 1, 720, 2), ShapeKind::HorLine);
    // The band is created with height 0 and sized here, once the rows are placed: y is 48, so the
    // height becomes 66 and leaves a small gap under the rule at 61.
    h->height = y + kSummaryLine + 6;
}

// The three group headers have no height; they exist to break the groups and to carry the footers.
// Mind the names: the group on EFTDate carries the Report level, the one on DMVDate the EftDate
// level, and the one on Own2Character the TransactionDate level.
void TqrSummary::buildGroups() {
    auto* eft = addGroupHeader(QStringLiteral("GroupHeaderEft"), 0, QStringLiteral("EFTDate"));
    eft->forceNewPage = true;
    auto* dmv = addGroupHeader(QStringLiteral("GroupHeaderDmv"), 0, QStringLiteral("DMVDate"));
    auto* trans = addGroupHeader(QStringLiteral("GroupHeaderTrans"), 0, QStringLiteral("Own2Character"));

    // One footer a level: caption, count and the four sums of the level.
    auto footer = [this](ReportBand* header, int level, const QString& name, double top, double height,
                         std::function<QString()> caption) {
        auto* f = addGroupFooter(header, name, height);
        const QString suffix = QString::fromLatin1(kLevelNames[level]);
        printed(label(f, QStringLiteral("qrlCaption") + suffix, QRectF(0, top, 370, kSummaryLine)), std::move(caption));
        auto* count = label(f, QStringLiteral("qrlCount") + suffix, QRectF(kCustX, top, 60, kSummaryLine));
        count->alignment = Qt::AlignRight | Qt::AlignTop;
        // The level and column are captured by value, since this callback runs long after the
        // helper has returned. The count is read at print time, when the group's deals have been
        // added.
        printed(count, [this, level] { return QString::number(Count[level]); });
        for (int a = 0; a < 4; ++a) {
            auto* e = label(f, QStringLiteral("qrl") + QString::fromLatin1(kAmountNames[a]) + suffix,
                            QRectF(kAmountX[a], top, kAmountW[a], kSummaryLine));
            e->alignment = Qt::AlignRight | Qt::AlignTop;
            printed(e, [this, level, a] { return rv::TotalText(Sums[level][a]); });
        }
        // Zeroing must wait until the footer has printed, because its cells read these totals.
        // Dropping the title-block flags here means that a group starting with another class gets
        // no separator, even if the previous group ended with title deals.
        f->afterPrint = [this, level](ReportBand&, bool) {
            resetLevel(level);
            inTitleBlock_ = leavingTitleBlock_ = false;
        };
        return f;
    };
    footer(trans, TransactionDate, QStringLiteral("GroupFooterTrans"), 4, kSummaryLine + 8, [this] {
        // The text is built before the date is cleared. The next printed deal fills the date again
        // in the detail band's afterPrint.
        const QString text = QStringLiteral("SUB TOTALS FOR TRANSACTION DATE ") + lastTransactionDate_;
        lastTransactionDate_.clear();
        return text;
    });
    footer(dmv, EftDate, QStringLiteral("GroupFooterDmv"), 2, kSummaryLine + 8, [this] {
        const QString text = QStringLiteral("SUB TOTALS FOR EFT DATE ") + lastEftDate_;
        lastEftDate_.clear();
        return text;
    });
    // This footer is taller than the others because its line of totals sits between two rules; top
    // is moved down by a line to make room for the upper one.
    auto* totals = footer(eft, Report, QStringLiteral("GroupFooterEft"), kSummaryLine + 2, 3 * kSummaryLine + 6,
                          [] { return QStringLiteral("REPORT TOTALS"); });
    // At 5.4 points a character, 133 signs take 718.2 points and just fit the 720-point label.
    const QString rule(133, QLatin1Char('='));
    label(totals, QStringLiteral("lblTotalsRuleTop"), QRectF(0, 0, 720, kSummaryLine), rule);
    label(totals, QStringLiteral("lblTotalsRuleBottom"), QRectF(0, 2 * kSummaryLine + 4, 720, kSummaryLine), rule);
}

void TqrSummary::buildDetail() {
    auto* d = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), kSummaryLine + 6);
    // The title-block separator above the line: drawn only for the first
    // deal of another class after title deals.
    auto* separator = d->addShape(QStringLiteral("shpTitleBlockEnd"), QRectF(0, 0, 720, 2), ShapeKind::HorLine);
    separator->penStyle = Qt::DashLine;
    separator->enabled = false;
    d->beforePrint = [this, separator](ReportBand&, bool&) {
        // Has to come before the cells print, since the amount cells only read row_.
        computeRow();
        const bool title = IsTitleClass(FeeClassOf(field(QStringLiteral("Warranty"))));
        // Tested against the old flag, before the lines below change it. For the classes A1, A3,
        // B1, B2 the flag is set at A1 and kept at A3; B1 finds it set, so the separator is drawn
        // there and the flag falls; B2 prints without one.
        leavingTitleBlock_ = inTitleBlock_ && !title;
        if (!inTitleBlock_)
            inTitleBlock_ = title;
        else if (!title)
            inTitleBlock_ = false;
        separator->enabled = leavingTitleBlock_;
    };
    d->afterPrint = [this, separator](ReportBand&, bool) {
        separator->enabled = false;
        leavingTitleBlock_ = false;
        // Kept for the subtotal captions, which print after the group's last deal and therefore
        // use the dates of the row printed last instead of reading the query.
        lastEftDate_ = TdmReport::FormatDate(field(QStringLiteral("DMVDate")));
        lastTransactionDate_ = TdmReport::FormatDate(field(QStringLiteral("Own2Character")));
    };
    const double y = 4;
    label(d, QStringLiteral("lblMark"), QRectF(kMarkX, y, 56, kSummaryLine), QStringLiteral("__________"));
    printed(label(d, QStringLiteral("qrlControl"), QRectF(kControlX, y, 56, kSummaryLine)), [this] {
        // Counting is a side effect of printing this cell: each deal raises all three levels by
        // one. Removing the cell, or evaluating its callback twice for a deal, would falsify the
        // footer counts.
        for (std::int64_t& count : Count)
            count = rv::CheckedTotal(count + 1, QStringLiteral("deal count"));
        return field(QStringLiteral("Control"));
    });
    printed(label(d, QStringLiteral("qrlLastName"), QRectF(kNameX, y, 84, kSummaryLine)),
            [this] { return field(QStringLiteral("Own1LastName")).left(15); });
    printed(label(d, QStringLiteral("qrlTransDate"), QRectF(kTransDateX, y, 90, kSummaryLine)),
            [this] { return TdmReport::FormatDate(field(QStringLiteral("Own2Character"))); });
    printed(label(d, QStringLiteral("qrlEftDate"), QRectF(kEftX, y, 80, kSummaryLine)),
            [this] { return TdmReport::FormatDate(field(QStringLiteral("DMVDate"))); });
    printed(label(d, QStringLiteral("qrlCustNo"), QRectF(kCustX, y, 60, kSummaryLine)),
            [this] { return field(QStringLiteral("EmissionsDoc")).left(10); });
    for (int a = 0; a < 4; ++a) {
        auto* e = label(d, QStringLiteral("qrl") + QString::fromLatin1(kAmountNames[a]), QRectF(kAmountX[a], y, kAmountW[a], kSummaryLine));
        e->alignment = Qt::AlignRight | Qt::AlignTop;
        // Shows what computeRow stored for this deal in the band's beforePrint; nothing is
        // calculated or added here.
        printed(e, [this, a] { return rv::TotalText(row_[a]); });
    }
}
