#include "printing/dealerinventory/TqrIvStatus.h"

#include "core/data/TCompany.h"

namespace {
QString StatusCompanyTitle(const QString& suffix) { return (ActiveCompany ? ActiveCompany->Name1 : QString()) + suffix; }
} // namespace

TqrIvStatus::TqrIvStatus(TdmReport& hub)
    : TDealerInvPrintout(hub, QStringLiteral("qrIvStatus"), StatusCompanyTitle(QStringLiteral(" Master Inventory Status")),
                         {
         {QStringLiteral("IvDescription"), QStringLiteral("Series"), 0, 220},
         {QStringLiteral("Status"), QStringLiteral("Status"), 230, 150},
         {QStringLiteral("Count"), QStringLiteral("Count"), 390, 80, Qt::AlignRight}},
                         false) {}
