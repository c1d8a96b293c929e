#include "printing/dealerinventory/TqrDlrDetail.h"

#include "core/data/TCompany.h"

namespace {
QString DetailCompanyTitle(const QString& suffix) { return (ActiveCompany ? ActiveCompany->Name1 : QString()) + suffix; }
} // namespace

TqrDlrDetail::TqrDlrDetail(TdmReport& hub)
    : TDealerInvPrintout(hub, QStringLiteral("qrDlrDetail"), DetailCompanyTitle(QStringLiteral(" Inventory Detail Report")),
                         {
         {QStringLiteral("Line"), QStringLiteral("SERIES           DATE RECEIVED    BEG        END        STATUS          QTY"), 0, 540}},
                         true) {}
