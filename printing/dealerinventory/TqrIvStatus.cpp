#include "printing/dealerinventory/TqrIvStatus.h"

TqrIvStatus::TqrIvStatus(TdmReport& hub)
    : TDealerInvPrintout(hub, QStringLiteral("qrIvStatus"), CompanyTitle(QStringLiteral(" Master Inventory Status")),
                         {
         {QStringLiteral("IvDescription"), QStringLiteral("Series"), 0, 220},
         {QStringLiteral("Status"), QStringLiteral("Status"), 230, 150},
         {QStringLiteral("Count"), QStringLiteral("Count"), 390, 80, Qt::AlignRight}},
                         false) {}
