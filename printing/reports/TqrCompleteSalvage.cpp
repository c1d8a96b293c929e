/*
 * Prints salvage deals and then title deals as two sections of one run, grouped by last name.
 * needData prepares each pass over the group footer, section summary and deal band, and its flags
 * decide which of them print. The deal band moves the query on after printing, so a group's footer
 * comes out in the pass after its last deal. Totals climb from group to section to report in the
 * footer's afterPrint.
 */
#include "printing/reports/TqrCompleteSalvage.h"

#include "platform/Clock.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"

#include <QDate>

using namespace rpt;
namespace rv = ReportValueRules;

namespace {

// Must equal the line height in TqrComplete.cpp: the shared subtotal block ends at 26, and the
// group name placed there ends at 38, inside a 40-point footer.
constexpr double kSalvageLine = 12;

void addInto(TqrComplete::Totals& to, const TqrComplete::Totals& from, const QString& what) {
    to.count = rv::CheckedTotal(to.count + from.count, what + QStringLiteral(" count"));
    to.fees = rv::CheckedTotal(to.fees + from.fees, what + QStringLiteral(" fee total"));
    to.eft = rv::CheckedTotal(to.eft + from.eft, what + QStringLiteral(" EFT total"));
}

} // namespace

TqrCompleteSalvage::TqrCompleteSalvage(TdmReport& hub)
    : TqrComplete(hub, QStringLiteral("qrCompleteSalvage"), true) {
    // The name of the print-out in the preview and of its PDF file.
    reportTitle = QStringLiteral("Complete Transaction Report");
    // Report start: everything at zero, the salvage section's query loaded;
    // without salvage deals the title section is in force from the first page.
    beforePrint = [this](ReportForm&, bool&) {
        GroupTotals = SectionTotals = ReportTotals = Totals{};
        GroupName.clear();
        Section = 0;
        titleCaptions_ = false;
        newPagePending_ = false;
        Fees = TFeeBreakdown{};
        loadSection(0);
        if (this->hub().Query.eof()) {
            loadSection(1);
            titleCaptions_ = true;
            // The title captions are in force already: no page break is due.
            SwitchPending = false;
        }
        // Starting with the same name as NextName keeps the first pass from printing a footer
        // before any deal.
        CurrentName = this->hub().Query.eof() ? QString() : field(QStringLiteral("Own1LastName"));
        EndSignalled = false;
    };
    setNeedData([this] { return needData(); });

    buildHeader();

    // One pass: group footer, section summary, deal band, each by its flag.
    auto* footer = addBand(BandKind::Detail, QStringLiteral("GroupFooterBand1"), 3 * kSalvageLine + 4);
    footer->beforePrint = [this](ReportBand&, bool& print) { print = PrintFooter; };
    subtotalBlock(
        footer, QStringLiteral("Sub"), [this] { return subtotalCaption(); }, [this] { return GroupTotals; });
    auto* name =
        footer->addLabel(QStringLiteral("qrlGroupName"), QRectF(0, 2 * kSalvageLine + 2, 300, kSalvageLine), QString());
    name->autoSize = false;
    name->onPrint = [this](ReportElement&, QString& v) { v = GroupName; };
    // The group has to go into the section before the section goes into the report. With groups of
    // 3 and 2 deals the section reaches 5 and the report receives 5; the other way round it would
    // receive 3.
    footer->afterPrint = [this](ReportBand&, bool) {
        if (PrintFooter) addInto(SectionTotals, GroupTotals, QStringLiteral("section"));
        if (SectionEnded) addInto(ReportTotals, SectionTotals, QStringLiteral("report"));
        if (PrintFooter) GroupTotals = Totals{};
    };

    auto* section = addChild(footer, QStringLiteral("SectionSummaryBand"), 3 * kSalvageLine + 4);
    section->beforePrint = [this](ReportBand&, bool& print) { print = SectionEnded; };
    subtotalBlock(
        section, QStringLiteral("Section"), [this] { return subtotalCaption(); },
        [this] { return SectionTotals; });
    // The captions change after the salvage summary has printed and before the next deal opens its
    // page, so the summary still reads SALVAGE and the new page's header reads TITLE.
    section->afterPrint = [this](ReportBand&, bool) {
        if (!SwitchPending) return;
        titleCaptions_ = true;
        newPagePending_ = true;
        SwitchPending = false;
        SectionTotals = Totals{};
    };

    auto* deal = addChild(section, QStringLiteral("DetailBand1"), 4 * kSalvageLine + 4);
    deal->beforePrint = [this](ReportBand& band, bool& print) {
        print = PrintRow;
        // The title section starts on a page of its own.
        band.forceNewPage = print && newPagePending_;
        if (print) {
            newPagePending_ = false;
            // Held for the footer, because the query has already moved on when that prints.
            GroupName = field(QStringLiteral("Own1LastName"));
        }
    };
    buildDetail(deal);
    deal->afterPrint = [this](ReportBand&, bool) {
        TdmReport& h = this->hub();
        if (h.Query.eof()) return;
        CurrentName = field(QStringLiteral("Own1LastName"));
        h.Query.next();
        NextName = h.Query.eof() ? QString() : field(QStringLiteral("Own1LastName"));
    };

    auto* s = addBand(BandKind::Summary, QStringLiteral("SummaryBand1"), 2 * kSalvageLine + 6);
    subtotalBlock(
        s, QStringLiteral("Total"), [] { return QStringLiteral("TOTAL DEPOSIT"); },
        [this] { return ReportTotals; });
}

// A group breaks where the name differs between neighbouring rows, so the order by Own1LastName is
// required. coalesce puts rows with a null PlateTagCode in section 0; a bare <> would drop them
// from both sections.
QStringList TqrCompleteSalvage::SectionSql(int section, bool withPeriod) {
    QStringList sql{QStringLiteral("select * from Regt where (TransactionStatus = 'T')"),
                    section == 0 ? QStringLiteral("and (coalesce(PlateTagCode, '') <> 'LR')")
                                 : QStringLiteral("and (PlateTagCode = 'LR')")};
    if (withPeriod) sql << QStringLiteral("and (own2character between :Day and :Today)");
    sql << QStringLiteral("order by Own1LastName, Control");
    return sql;
}

void TqrCompleteSalvage::loadSection(int section) {
    TdmReport& h = hub();
    Section = section;
    const bool withPeriod = !h.ReportDay.trimmed().isEmpty();
    h.Query.close();
    h.Query.setSql(SectionSql(section, withPeriod));
    // With a blank ReportDay the SQL has no period condition and names no parameters, so none are
    // bound.
    if (withPeriod) {
        h.Query.setParam(QStringLiteral("Day"), h.ReportDay.trimmed());
        h.Query.setParam(QStringLiteral("Today"), plat::clock().today().toString(QStringLiteral("yyyyMMdd")));
    }
    h.QueryReadsRegt = true;
    h.Query.open();
    h.Query.first();
    NextName = h.Query.eof() ? QString() : field(QStringLiteral("Own1LastName"));
    SwitchPending = section == 1 && !h.Query.eof();
}

// Sets the flags for the next pass. SectionEnded is read before the title query is loaded, since
// eof() then speaks for the new query. When no rows are left, EndSignalled allows one more pass
// without a deal, for the closing footer and summary; the call after it returns false.
bool TqrCompleteSalvage::needData() {
    TdmReport& h = hub();
    SectionEnded = h.Query.eof();
    if (h.Query.eof() && Section == 0) loadSection(1);
    PrintFooter = NextName != CurrentName || h.Query.eof();
    PrintRow = !h.Query.eof();
    if (!h.Query.eof()) return true;
    if (EndSignalled) return false;
    EndSignalled = true;
    return true;
}

QString TqrCompleteSalvage::subtotalCaption() const {
    return titleCaptions_ ? QStringLiteral("TITLE SUBTOTAL") : QStringLiteral("SALVAGE SUBTOTAL");
}

void TqrCompleteSalvage::countDeal() {
    GroupTotals.count = rv::CheckedTotal(GroupTotals.count + 1, QStringLiteral("group count"));
}

void TqrCompleteSalvage::addDealAmounts(std::int64_t totalFee, std::int64_t, std::int64_t printedEft) {
    // The EFT subtotal adds the amount the row prints (the breakdown's).
    GroupTotals.fees = rv::CheckedTotal(GroupTotals.fees + totalFee, QStringLiteral("group fee subtotal"));
    GroupTotals.eft = rv::CheckedTotal(GroupTotals.eft + printedEft, QStringLiteral("group EFT subtotal"));
}
