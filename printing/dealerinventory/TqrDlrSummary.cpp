#include "printing/dealerinventory/TqrDlrSummary.h"

TqrDlrSummary::TqrDlrSummary(TdmReport& hub)
    : TDealerInvPrintout(hub, QStringLiteral("qrDlrSummary"), CompanyTitle(QStringLiteral(" Master Inventory Summary")),
                         {
         {QStringLiteral("StationName"), QStringLiteral("Station"), 0, 0},
         {QStringLiteral("IvDescription"), QStringLiteral("Series"), 0, 150},
         {QStringLiteral("IvRcvdDate"), QStringLiteral("Received"), 155, 70},
         {QStringLiteral("IvRange"), QStringLiteral("Serial Numbers"), 230, 150},
         {QStringLiteral("Used"), QStringLiteral("Used"), 385, 45, Qt::AlignRight},
         {QStringLiteral("Unused"), QStringLiteral("Onhand"), 435, 45, Qt::AlignRight},
         {QStringLiteral("IvCount"), QStringLiteral("Total"), 485, 50, Qt::AlignRight}},
                         false) {
    // Each station heading carries the column titles under the station's
    // name; heading rows print only there. A page that continues a station's
    // lines (its first row is not a heading) shows the titles at its top.
    constexpr double kDlrSummaryLine = 14;
    columnHeader_->beforePrint = [this](rpt::ReportBand&, bool& print) {
        print = rows_.fieldText("StationName").isEmpty();
    };
    detail_->beforePrint = [this](rpt::ReportBand&, bool& print) { print = rows_.fieldText("StationName").isEmpty(); };
    auto* h = addChild(detail_, QStringLiteral("StationHeaderBand"), 2.8 * kDlrSummaryLine);
    h->beforePrint = [this](rpt::ReportBand&, bool& print) { print = !rows_.fieldText("StationName").isEmpty(); };
    auto* name = h->addDBText(QStringLiteral("qrdStationName"), QRectF(0, 0.4 * kDlrSummaryLine, 380, kDlrSummaryLine), "StationName");
    name->autoSize = false;
    name->font.setBold(true);
    name->font.setPointSize(10);
    for (const Column& col : columns_) {
        if (col.width <= 0) continue;
        auto* t = h->addLabel(QStringLiteral("lblStation") + col.field, QRectF(col.x, 1.5 * kDlrSummaryLine, col.width, kDlrSummaryLine),
                              col.caption);
        t->autoSize = false;
        t->alignment = col.align | Qt::AlignTop;
        t->font.setBold(true);
    }
    h->addShape(QStringLiteral("shpStationColumns"), QRectF(0, 2.6 * kDlrSummaryLine, 540, 1), rpt::ShapeKind::HorLine);
}
