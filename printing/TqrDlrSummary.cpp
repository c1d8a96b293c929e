#include "printing/TqrDlrSummary.h"

#include "core/data/TCompany.h"

namespace {
QString CompanyTitle(const QString& suffix) { return (ActiveCompany ? ActiveCompany->Name1 : QString()) + suffix; }
} // namespace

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
                         false) {}
