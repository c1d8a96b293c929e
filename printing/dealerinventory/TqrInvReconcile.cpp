#include "printing/dealerinventory/TqrInvReconcile.h"

TqrInvReconcile::TqrInvReconcile(TdmReport& hub)
    : TDealerInvPrintout(hub, QStringLiteral("qrInvReconcile"), QStringLiteral("Inventory Reconciliation Report"),
                         {
         {QStringLiteral("Series"), QStringLiteral("Series"), 0, 120},
         {QStringLiteral("BeginSerial"), QStringLiteral("Begin Serial Numbers"), 130, 150},
         {QStringLiteral("EndSerial"), QStringLiteral("End Serial Number"), 290, 150},
         {QStringLiteral("Status"), QStringLiteral("Status"), 450, 60}},
                         false) {}
