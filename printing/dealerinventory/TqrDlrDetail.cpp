#include "printing/dealerinventory/TqrDlrDetail.h"

TqrDlrDetail::TqrDlrDetail(TdmReport& hub)
    : TDealerInvPrintout(hub, QStringLiteral("qrDlrDetail"), CompanyTitle(QStringLiteral(" Inventory Detail Report")),
                         {
         {QStringLiteral("Line"), QStringLiteral("SERIES           DATE RECEIVED    BEG        END        STATUS          QTY"), 0, 540}},
                         true) {}
