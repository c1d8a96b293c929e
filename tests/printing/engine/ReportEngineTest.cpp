/*
 * Runs report forms over small sets of rows and checks the pages that come out. Rows come from a
 * CSV fixture, a memory source or a pass callback; prepare() sends them through the form's bands
 * and handlers and returns pages, whose bands and items are then looked up by name. Forms take
 * their data source as a plain pointer, so the source must outlive the form. A form can be changed
 * and prepared again, but whatever its handlers capture keeps its state between runs. Positions
 * and heights are in points.
 */
#include "tests/printing/SampleReport.h"

#include "platform/Clock.h"
#include "printing/printers/ReportError.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rpt;

namespace {

// Top of the given occurrence of an item on the page, counted from 0. If there are fewer, -1 comes
// back, so the comparison fails instead of reading past the list.
double topOf(const PreparedPage& page, const QString& name, int occurrence = 0) {
    const auto items = page.itemsNamed(name);
    return occurrence < items.size() ? items[occurrence]->rect.top() : -1;
}

} // namespace

TEST(ReportEngine, GroupsChildBandsAndTotalsOverAFixture) {
    auto data = loadFixture("deals.csv");
    SampleReport form(data.get());
    const PreparedReport r = form.prepare();
    ASSERT_EQ(r.pageCount(), 1);
    const PreparedPage& p = r.pages[0];

    // The report start handler runs once for the whole run, not once for each group or page.
    EXPECT_EQ(form.reportStarts, 1);
    EXPECT_EQ(p.textsOf("txtGroupType"), QStringList({"T", "R"}));
    EXPECT_EQ(p.textsOf("lblGroupCount"), QStringList({"3", "2"}));
    // 10.00 + 20.00 + 5.50; the next group starts again from zero ("abc" reads 0).
    EXPECT_EQ(p.textsOf("lblGroupTotal"), QStringList({"35.50", "3.00"}));
    EXPECT_EQ(p.textsOf("lblTotalCount"), QStringList({"5"}));
    EXPECT_EQ(p.textsOf("lblTotal"), QStringList({"38.50"}));
    EXPECT_EQ(p.textsOf("txtFee"), QStringList({"10.00", "20.00", "5.50", "3.00", "0.00"}));
    // The footer prints while the group's last row is still current.
    EXPECT_EQ(form.footerRowControls, QStringList({"C0000003", "C0000005"}));

    // Bands in order, suppressed child bands take no space.
    QStringList order;
    // A page lists the bands it printed. Five rows give five Detail entries but two MessageBand
    // entries, so a suppressed band leaves no empty entry.
    for (const auto& b : p.bands)
        order << b.name;
    EXPECT_EQ(order, QStringList({"PageHeader", "ColumnHeader", "GroupHeader", "Detail", "Detail", "MessageBand",
                                  "Detail", "GroupFooter", "GroupHeader", "Detail", "Detail", "MessageBand",
                                  "GroupFooter", "Summary", "PageFooter"}));
    EXPECT_EQ(p.textsOf("txtMsg"), QStringList({"CHECK TITLE", "NOTE"}));
    // With a top margin of 36, the page header of 30, the column header of 16 and the group header
    // of 18 put the first row at 100. The second is at 120, the message at 140, and the third row
    // follows at 154, after the 14 points of the message.
    const double top = form.page.topMargin;
    EXPECT_DOUBLE_EQ(topOf(p, "txtControl", 0), top + 30 + 16 + 18);
    EXPECT_DOUBLE_EQ(topOf(p, "txtControl", 1), top + 30 + 16 + 18 + 20);
    EXPECT_DOUBLE_EQ(topOf(p, "txtMsg", 0), top + 30 + 16 + 18 + 40);
    EXPECT_DOUBLE_EQ(topOf(p, "txtControl", 2), top + 30 + 16 + 18 + 40 + 14);
    // Positions are the element's place in its band plus the left margin.
    EXPECT_DOUBLE_EQ(p.item("txtName")->rect.left(), form.page.leftMargin + 90);
    // Page footer at the bottom of the page.
    EXPECT_DOUBLE_EQ(topOf(p, "lblFooterPage"), form.page.pageLength() - form.page.bottomMargin - 20);
    EXPECT_EQ(p.textsOf("lblFooterPage"), QStringList({"Page 1"}));
}

TEST(ReportEngine, PageBreaksRepeatHeadersAndNumberPages) {
    MemoryDataSource data({"Control", "TransType", "Own1LastName", "Fee3", "Msg2"});
    // Every row has the same TransType, so the one group runs over all pages and its header takes
    // space on the first page alone.
    for (int i = 0; i < 100; ++i)
        data.addRow({QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0')), "T", "NAME", "100", ""});
    SampleReport form(&data);
    const PreparedReport r = form.prepare();

    // Letter, half-inch margins: 792 - 72 - 20 footer = 700 of body height;
    // page header 30 + column header 16 leave 654 for the first page's group
    // header 18 and detail rows of 20.
    const int firstPage = (654 - 18) / 20;
    // Integer division drops the part of a row that no longer fits: 636 / 20 gives 31 rows on the
    // first page and 654 / 20 gives 32 on the next.
    const int perPage = 654 / 20;
    ASSERT_GE(r.pageCount(), 3);
    EXPECT_EQ(r.pages[0].bandCount("Detail"), firstPage);
    EXPECT_EQ(r.pages[1].bandCount("Detail"), perPage);
    int rows = 0;
    for (int i = 0; i < r.pageCount(); ++i) {
        const PreparedPage& p = r.pages[i];
        rows += p.bandCount("Detail");
        EXPECT_EQ(p.textsOf("lblPage"), QStringList({QStringLiteral("PAGE  %1").arg(i + 1)})) << i;
        EXPECT_EQ(p.textsOf("lblFooterPage"), QStringList({QStringLiteral("Page %1").arg(i + 1)})) << i;
        EXPECT_EQ(p.bandCount("ColumnHeader"), 1);
        // Nothing of the body reaches into the footer.
        for (const auto& b : p.bands) {
            if (b.name != "PageFooter") {
                // The limit is 792 - 36 - 20 = 736 points; the small addend absorbs rounding in
                // the summed heights.
                EXPECT_LE(b.top + b.height, p.size.height() - form.page.bottomMargin - 20 + 1e-6);
            }
        }
    }
    // The sum over the pages shows that no row was lost or printed twice at a break.
    EXPECT_EQ(rows, 100);
    // Controls count from 0, so after 31 rows the second page has to start with C0000031.
    EXPECT_EQ(r.pages[1].textsOf("txtControl").first(), QStringLiteral("C%1").arg(firstPage, 7, 10, QLatin1Char('0')));
    // A fee of "100" counts as 1.00, and the total carries on over the page breaks to 100.00.
    EXPECT_EQ(r.pages.last().textsOf("lblTotal"), QStringList({"100.00"}));
}

TEST(ReportEngine, FirstPageHeaderAndLastPageFooterOptions) {
    MemoryDataSource data({"Control", "TransType", "Own1LastName", "Fee3", "Msg2"});
    // Sixty rows of 20 points need 1200, more than the 720 between the margins, so the first and
    // the last page are different ones.
    for (int i = 0; i < 60; ++i)
        data.addRow({"C", "T", "N", "1", ""});
    SampleReport form(&data);
    form.firstPageHeader = false;
    form.lastPageFooter = false;
    const PreparedReport r = form.prepare();
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(r.pages[0].bandCount("PageHeader"), 0);
    EXPECT_EQ(r.pages[1].bandCount("PageHeader"), 1);
    EXPECT_EQ(r.pages[0].bandCount("PageFooter"), 1);
    EXPECT_EQ(r.pages[1].bandCount("PageFooter"), 0);
}

// Three runs: an empty source with the default settings, the same source with empty reports
// switched off, and a source with rows whose run is refused by a handler.
TEST(ReportEngine, PrintIfEmptyAndReportStartAnswer) {
    MemoryDataSource empty({"Control", "TransType", "Own1LastName", "Fee3", "Msg2"});
    {
        SampleReport form(&empty);
        const PreparedReport r = form.prepare();
        ASSERT_EQ(r.pageCount(), 1);
        // An empty report still gets a page with its summary, but no rows and no group footer, and
        // the total reads 0.00 and not blank.
        EXPECT_EQ(r.pages[0].bandCount("Detail"), 0);
        EXPECT_EQ(r.pages[0].bandCount("GroupFooter"), 0);
        EXPECT_EQ(r.pages[0].textsOf("lblTotal"), QStringList({"0.00"}));
    }
    {
        SampleReport form(&empty);
        form.printIfEmpty = false;
        EXPECT_EQ(form.prepare().pageCount(), 0);
    }
    {
        auto data = loadFixture("deals.csv");
        SampleReport form(data.get());
        // Answering false cancels the run even though there are rows. The result then has no
        // pages, so pages[0] must not be read without a check.
        form.beforePrint = [](ReportForm&, bool& print) { print = false; };
        EXPECT_EQ(form.prepare().pageCount(), 0);
    }
}

TEST(ReportEngine, UnboundAndPassDrivenForms) {
    ReportForm form("qrUnbound");
    auto* detail = form.addBand(BandKind::Detail, "Detail", 20);
    detail->addLabel("lblPass", QRectF(0, 0, 100, 14), "x");
    // Without a data source the detail band prints once, and a database text comes out empty
    // instead of failing.
    detail->addDBText("txtNone", QRectF(0, 0, 100, 14), "Anything");
    EXPECT_EQ(form.prepare().pages[0].textsOf("lblPass"), QStringList({"x"}));
    EXPECT_EQ(form.prepare().pages[0].textsOf("txtNone"), QStringList({""}));

    QStringList items{"one", "two", "three"};
    // The callback counts up before each pass, the first included, so counting starts at -1.
    // Passes 0, 1 and 2 print; the fourth call makes it 3, which is not below 3, and ends the run.
    // Nothing resets the counter, so another prepare() would print no rows.
    int pass = -1;
    form.setNeedData([&] { return ++pass < items.size(); });
    form.element("lblPass")->onPrint = [&](ReportElement&, QString& v) { v = items[pass]; };
    const PreparedReport r = form.prepare();
    EXPECT_EQ(r.pages[0].textsOf("lblPass"), items);
    EXPECT_DOUBLE_EQ(r.pages[0].itemsNamed("lblPass")[2]->rect.top(), form.page.topMargin + 40);
}

TEST(ReportEngine, PerRowVisibilityForcedPagesAndStretchingMemos) {
    MemoryDataSource data({"Control", "Note"});
    data.addRow({"A", "short"});
    // Twelve characters forty times make 480, far more than one line of a field 200 points wide
    // can hold.
    data.addRow({"B", QString("a long note ").repeated(40)});
    data.addRow({"C", ""});
    ReportForm form("qrMemo");
    form.setDataSource(&data);
    auto* detail = form.addBand(BandKind::Detail, "Detail", 20);
    auto* ctl = detail->addDBText("txtControl", QRectF(0, 0, 50, 14), "Control");
    auto* memo = detail->addMemo("memNote", QRectF(60, 0, 200, 14), QString(), "Note");
    memo->autoStretch = true;
    // Runs before each row's band and reads the current row. The flag stays on the element, so it
    // is set both ways and not just switched off for "C".
    detail->beforePrint = [&](ReportBand&, bool&) { ctl->enabled = data.fieldText("Control") != "C"; };
    const PreparedReport r = form.prepare();
    const PreparedPage& p = r.pages[0];
    EXPECT_EQ(p.textsOf("txtControl"), QStringList({"A", "B"}));
    // Row C still prints its band; only the text inside it is hidden.
    ASSERT_EQ(p.bands.size(), 3);
    EXPECT_DOUBLE_EQ(p.bands[0].height, 20);
    EXPECT_GT(p.bands[1].height, 40); // the long note wraps over several lines
    EXPECT_DOUBLE_EQ(p.bands[2].top, p.bands[1].top + p.bands[1].height);

    // Now each row starts a page of its own: three rows make three pages, with no blank one in
    // front.
    detail->forceNewPage = true;
    EXPECT_EQ(form.prepare().pageCount(), 3);
}

TEST(ReportEngine, SystemDataUsesTheRunMoment) {
    // The clock has to be fixed before prepare() runs, because the texts are made during the run.
    plat::ScopedFixedClock clock(QDateTime(QDate(2023, 11, 5), QTime(14, 3, 9)));
    ReportForm form("qrSys");
    auto* d = form.addBand(BandKind::Title, "Title", 20);
    d->addSysData("lblDate", QRectF(0, 0, 100, 14), SysDataKind::Date);
    d->addSysData("lblTime", QRectF(0, 0, 100, 14), SysDataKind::Time);
    d->addSysData("lblDateTime", QRectF(0, 0, 100, 14), SysDataKind::DateTime, "Run ");
    // The page is copied, since the report that holds it is a temporary and ends with this
    // statement.
    const PreparedPage p = form.prepare().pages[0];
    EXPECT_EQ(p.textsOf("lblDate"), QStringList({"11/05/2023"}));
    // 14:03:09 becomes a 12-hour time without a leading zero, while the date above keeps its
    // zeros.
    EXPECT_EQ(p.textsOf("lblTime"), QStringList({"2:03:09 PM"}));
    EXPECT_EQ(p.textsOf("lblDateTime"), QStringList({"Run 11/05/2023 2:03:09 PM"}));
}

TEST(ReportEngine, HandlerFailureAndUnknownFieldAbortTheRun) {
    auto data = loadFixture("deals.csv");
    SampleReport form(data.get());
    // A column that the source does not have throws out of prepare(), unlike a form with no source
    // at all, where the text is simply empty.
    form.band("Detail")->addDBText("txtBad", QRectF(0, 0, 10, 10), "NoSuchColumn");
    EXPECT_THROW(form.prepare(), ReportError);
}

TEST(ReportEngine, PageAdjustmentsMoveTheBody) {
    PageSetup page;
    page.units = PageUnits::Inches;
    // adjust() changes the setup in place, so the starting values are kept for comparison.
    const double left = page.leftMargin, top = page.topMargin, len = page.pageLength();
    // Hundredths of an inch at 72 points an inch: 25 gives 18 points, -10 gives -7.2 and 50 gives
    // 36. The length goes to layoutLength() alone.
    page.adjust(25, -10, 50);
    EXPECT_DOUBLE_EQ(page.leftMargin, left + 18);
    EXPECT_DOUBLE_EQ(page.topMargin, top - 7.2);
    EXPECT_DOUBLE_EQ(page.layoutLength(), len + 36);
    EXPECT_DOUBLE_EQ(page.pageLength(), len); // the paper keeps its size
    PageSetup metric;
    metric.units = PageUnits::Millimetres;
    metric.leftMargin = 0;
    // In metric units the step is a hundredth of a millimetre: 254 is 2.54 mm, a tenth of an inch,
    // or 7.2 points.
    metric.adjust(254, 0, 0);
    EXPECT_NEAR(metric.leftMargin, 7.2, 1e-9);
}

TEST(ReportEngine, NestedGroupsCloseInnerToOuter) {
    MemoryDataSource data({"Type", "Code", "Amount"});
    // Code stays "B" from the third row to the fourth while Type changes. The inner group must
    // close there all the same, because its outer group ends.
    for (const auto& row : {QStringList{"T", "A", "1"}, {"T", "A", "2"}, {"T", "B", "3"}, {"R", "B", "4"}})
        data.addRow(row);
    ReportForm form("qrNested");
    form.setDataSource(&data);
    QStringList events;
    auto* outer = form.addGroupHeader("OuterHeader", 10, "Type");
    auto* inner = form.addGroupHeader("InnerHeader", 10);
    // A group can be keyed by a function as well as by a field name; the outer header uses the
    // name.
    inner->groupExpression = [&] { return data.fieldText("Code"); };
    // The footers are added outer first, yet the inner one has to print first: closing follows the
    // nesting, not the order of creation.
    auto* outerFoot = form.addGroupFooter(outer, "OuterFooter", 10);
    auto* innerFoot = form.addGroupFooter(inner, "InnerFooter", 10);
    auto* detail = form.addBand(BandKind::Detail, "Detail", 10);
    // Each event notes the amount of the row that is current when the band prints. InnerFooter:2
    // thus proves that the footer still sees the last row of its group, although row 3 caused the
    // break.
    for (ReportBand* b : {outer, inner, outerFoot, innerFoot, detail})
        b->afterPrint = [&events, &data](ReportBand& band, bool) {
            events << band.name() + ":" + data.fieldText("Amount");
        };
    form.prepare();
    EXPECT_EQ(events, QStringList({"OuterHeader:1", "InnerHeader:1", "Detail:1", "Detail:2", "InnerFooter:2",
                                   "InnerHeader:3", "Detail:3", "InnerFooter:3", "OuterFooter:3", "OuterHeader:4",
                                   "InnerHeader:4", "Detail:4", "InnerFooter:4", "OuterFooter:4"}));
}

TEST(ReportEngine, GroupHeadersMarkedForItRepeatOnPagesThatContinueTheirGroup) {
    MemoryDataSource data({"Type", "Code", "Amount"});
    for (const auto& row : {QStringList{"T", "A", "1"}, {"T", "A", "2"}, {"T", "A", "3"}, {"T", "B", "4"},
                            {"R", "B", "5"}, {"R", "B", "6"}, {"R", "B", "7"}})
        data.addRow(row);
    ReportForm form("qrRepeat");
    form.setDataSource(&data);
    // Without margins the whole length of 40 points is left for bands of 10.
    form.page.topMargin = form.page.bottomMargin = 0;
    form.page.length = 40; // four bands a page
    auto* outer = form.addGroupHeader("Outer", 10, "Type");
    // Inner lacks this flag, so page 4 opens with Outer* and goes straight on to the row, though
    // Inner's group continues there too.
    outer->reprintOnNewPage = true;
    auto* inner = form.addGroupHeader("Inner", 10, "Code"); // not repeated
    auto* outerFoot = form.addGroupFooter(outer, "OuterFoot", 10);
    auto* detail = form.addBand(BandKind::Detail, "Detail", 10);
    QStringList events;
    // An event reads name, a star for a repeated header, the current amount, and the page.
    // Outer*:3@2 is the header printed again on page 2 with row 3 current.
    for (ReportBand* b : {outer, inner, outerFoot, detail})
        b->afterPrint = [&](ReportBand& band, bool) {
            events << QString("%1%2:%3@%4")
                          .arg(band.name(), band.reprinting ? "*" : "", data.fieldText("Amount"))
                          .arg(form.pageNumber());
        };
    const PreparedReport r = form.prepare();
    EXPECT_EQ(events, QStringList({"Outer:1@1", "Inner:1@1", "Detail:1@1", "Detail:2@1",
                                   // page 2 continues group T: its header again, marked
                                   "Outer*:3@2", "Detail:3@2", "Inner:4@2", "Detail:4@2",
                                   // the footer of T starts page 3 and still belongs to T
                                   "Outer*:4@3", "OuterFoot:4@3",
                                   // a new group on a new page is no repetition
                                   "Outer:5@3", "Inner:5@3", "Outer*:5@4", "Detail:5@4", "Detail:6@4", "Detail:7@4",
                                   "Outer*:7@5", "OuterFoot:7@5"}));
    // The mark holds only while a repeated header prints and must not remain set after the run.
    EXPECT_FALSE(outer->reprinting);
    EXPECT_EQ(r.pageCount(), 5);
}
