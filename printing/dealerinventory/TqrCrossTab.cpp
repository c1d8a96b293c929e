/*
 * Defines the Summary print-out as one row per series, with a count column for each of nine
 * statuses and a total. It supplies just the title and column table; the base class turns these
 * into row set and bands.
 */
#include "printing/dealerinventory/TqrCrossTab.h"

// Count columns start 44 apart and are 40 wide, leaving a gap of 4; the last ends at 496 + 40 =
// 536, inside the 540 page width. Field names must match those FillSummary writes.
TqrCrossTab::TqrCrossTab(TdmReport& hub)
    : TDealerInvPrintout(hub, QStringLiteral("qrCrossTab"), CompanyTitle(QStringLiteral(" Inventory Status Summary")),
                         {
         {QStringLiteral("IvDescription"), QStringLiteral("Series"), 0, 96},
         {QStringLiteral("Avail"), QStringLiteral("Avail"), 100, 40, Qt::AlignRight},
         {QStringLiteral("Xmtd"), QStringLiteral("Xmtd"), 144, 40, Qt::AlignRight},
         {QStringLiteral("Unassign"), QStringLiteral("Unassign"), 188, 40, Qt::AlignRight},
         {QStringLiteral("Missing"), QStringLiteral("Missing"), 232, 40, Qt::AlignRight},
         {QStringLiteral("Damaged"), QStringLiteral("Damaged"), 276, 40, Qt::AlignRight},
         {QStringLiteral("Returned"), QStringLiteral("Returned"), 320, 40, Qt::AlignRight},
         {QStringLiteral("Reserved"), QStringLiteral("Reserved"), 364, 40, Qt::AlignRight},
         {QStringLiteral("Assigned"), QStringLiteral("Assigned"), 408, 40, Qt::AlignRight},
         {QStringLiteral("Pending"), QStringLiteral("Pending"), 452, 40, Qt::AlignRight},
         {QStringLiteral("Total"), QStringLiteral("Total"), 496, 40, Qt::AlignRight}},
                         false) {}
