/*
 * Builds a small report and the rows to feed it. loadFixture turns a text file into an in-memory
 * data source, and the SampleReport constructor lays out the bands and hangs lambdas on them.
 * While printing, the detail band adds each row to the group counters, the footer shows them and
 * then moves them into the totals, and the summary shows the totals. The lambdas hold the form's
 * own pointer, so the form must stay in place while it prints.
 */
#include "tests/printing/SampleReport.h"

#include "core/data/TFeeBreakdown.h"
#include "tests/common/TestSupport.h"

#include <QFile>

using namespace rpt;

// Blank lines are dropped before the first line is taken as the column names, so an empty line at
// the top or the end of the file adds no row.
std::unique_ptr<MemoryDataSource> loadFixture(const QString& name) {
    const QStringList lines = QString::fromUtf8(testing_support::readFile(
                                                    testing_support::testDataPath(QStringLiteral("printing/") + name)))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    auto ds = std::make_unique<MemoryDataSource>(lines.value(0).split(QLatin1Char('|')));
    for (int i = 1; i < lines.size(); ++i)
        ds->addRow(lines[i].split(QLatin1Char('|')));
    return ds;
}

namespace {
// Text that is not a whole number counts as 0: " 150 " gives 150, while "" and "12A" give 0.
int cents(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}
} // namespace

SampleReport::SampleReport(ReportDataSource* data) : ReportForm(QStringLiteral("qrSample")) {
    reportTitle = QStringLiteral("Sample Log");
    baseFont = QFont(QStringLiteral("Courier New"), 10);
    setDataSource(data);
    // Starts each run from zero, so one form can be printed twice without doubling its sums.
    // reportStarts is left out of the reset because it counts the runs.
    beforePrint = [this](ReportForm&, bool&) {
        ++reportStarts;
        groupCount = groupCents = totalCount = totalCents = 0;
        footerRowControls.clear();
    };

    auto* header = addBand(BandKind::PageHeader, QStringLiteral("PageHeader"), 30);
    header->addSysData(QStringLiteral("lblTitle"), QRectF(0, 0, 300, 14), SysDataKind::ReportTitle);
    header->addSysData(QStringLiteral("lblPage"), QRectF(400, 0, 100, 14), SysDataKind::PageNumber,
                       QStringLiteral("PAGE  "));
    auto* cols = addBand(BandKind::ColumnHeader, QStringLiteral("ColumnHeader"), 16);
    cols->addLabel(QStringLiteral("lblColControl"), QRectF(0, 0, 80, 14), QStringLiteral("CONTROL"));
    cols->addShape(QStringLiteral("shpRule"), QRectF(0, 14, 540, 2), ShapeKind::HorLine);

    auto* group = addGroupHeader(QStringLiteral("GroupHeader"), 18, QStringLiteral("TransType"));
    group->addDBText(QStringLiteral("txtGroupType"), QRectF(0, 0, 100, 14), QStringLiteral("TransType"));
    auto* footer = addGroupFooter(group, QStringLiteral("GroupFooter"), 18);
    // The label is built with empty text and filled when it prints, because the count is not known
    // while the bands are laid out.
    footer->addLabel(QStringLiteral("lblGroupCount"), QRectF(0, 0, 60, 14), QString())->onPrint =
        [this](ReportElement&, QString& v) { v = QString::number(groupCount); };
    auto* gt = footer->addLabel(QStringLiteral("lblGroupTotal"), QRectF(100, 0, 80, 14), QString());
    gt->alignment = Qt::AlignRight | Qt::AlignTop;
    gt->onPrint = [this](ReportElement&, QString& v) { v = CentsToText(groupCents); };
    footer->beforePrint = [this](ReportBand&, bool&) {
        footerRowControls.push_back(dataSource()->fieldText(QStringLiteral("Control")));
    };
    // Runs after the footer's labels have shown the group's figures; clearing them any earlier
    // would print zeros. The summary depends on this step for its totals.
    footer->afterPrint = [this](ReportBand&, bool) {
        totalCount += groupCount;
        totalCents += groupCents;
        groupCount = groupCents = 0;
    };

    auto* detail = addBand(BandKind::Detail, QStringLiteral("Detail"), 20);
    detail->addDBText(QStringLiteral("txtControl"), QRectF(0, 0, 80, 14), QStringLiteral("Control"));
    detail->addDBText(QStringLiteral("txtName"), QRectF(90, 0, 150, 14), QStringLiteral("Own1LastName"));
    auto* fee = detail->addDBText(QStringLiteral("txtFee"), QRectF(250, 0, 80, 14), QStringLiteral("Fee3"));
    fee->alignment = Qt::AlignRight | Qt::AlignTop;
    fee->onPrint = [](ReportElement&, QString& v) { v = CentsToText(cents(v)); };
    // Sums the raw field, not the text of txtFee, which its onPrint has turned into money format.
    detail->beforePrint = [this](ReportBand&, bool&) {
        ++groupCount;
        groupCents += cents(dataSource()->fieldText(QStringLiteral("Fee3")));
    };
    auto* msg = addChild(detail, QStringLiteral("MessageBand"), 14);
    msg->addDBText(QStringLiteral("txtMsg"), QRectF(20, 0, 400, 14), QStringLiteral("Msg2"));
    // A row with an empty Msg2 gets no message band at all, not a blank one.
    msg->beforePrint = [this](ReportBand&, bool& print) {
        print = !dataSource()->fieldText(QStringLiteral("Msg2")).isEmpty();
    };

    auto* summary = addBand(BandKind::Summary, QStringLiteral("Summary"), 20);
    summary->addLabel(QStringLiteral("lblTotalCount"), QRectF(0, 0, 60, 14), QString())->onPrint =
        [this](ReportElement&, QString& v) { v = QString::number(totalCount); };
    summary->addLabel(QStringLiteral("lblTotal"), QRectF(100, 0, 80, 14), QString())->onPrint =
        [this](ReportElement&, QString& v) { v = CentsToText(totalCents); };

    auto* pf = addBand(BandKind::PageFooter, QStringLiteral("PageFooter"), 20);
    pf->addSysData(QStringLiteral("lblFooterPage"), QRectF(0, 0, 100, 14), SysDataKind::PageNumber,
                   QStringLiteral("Page "));
}
