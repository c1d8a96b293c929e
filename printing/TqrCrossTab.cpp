#include "printing/TqrCrossTab.h"

#include "core/data/TCompany.h"

namespace {
QString CompanyTitle(const QString& suffix) { return (ActiveCompany ? ActiveCompany->Name1 : QString()) + suffix; }
} // namespace

TqrCrossTab::TqrCrossTab(TdmReport& hub)
    : TDealerInvPrintout(hub, QStringLiteral("qrCrossTab"), CompanyTitle(QStringLiteral(" Inventory Status Summary")),
                         {
         {QStringLiteral("IvDescription"), QStringLiteral("Series"), 0, 120},
         {QStringLiteral("Avail"), QStringLiteral("Avail"), 120, 40, Qt::AlignRight},
         {QStringLiteral("Xmtd"), QStringLiteral("Xmtd"), 162, 40, Qt::AlignRight},
         {QStringLiteral("Unassign"), QStringLiteral("Unassign"), 204, 40, Qt::AlignRight},
         {QStringLiteral("Missing"), QStringLiteral("Missing"), 246, 40, Qt::AlignRight},
         {QStringLiteral("Damaged"), QStringLiteral("Damaged"), 288, 40, Qt::AlignRight},
         {QStringLiteral("Returned"), QStringLiteral("Returned"), 330, 40, Qt::AlignRight},
         {QStringLiteral("Reserved"), QStringLiteral("Reserved"), 372, 40, Qt::AlignRight},
         {QStringLiteral("Assigned"), QStringLiteral("Assigned"), 414, 40, Qt::AlignRight},
         {QStringLiteral("Pending"), QStringLiteral("Pending"), 456, 40, Qt::AlignRight},
         {QStringLiteral("Total"), QStringLiteral("Total"), 498, 40, Qt::AlignRight}},
                         false) {}
