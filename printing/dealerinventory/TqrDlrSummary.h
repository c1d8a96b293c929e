#pragma once

#include "printing/dealerinventory/TDealerInvPrintout.h"

// The print-out of the Master report: station headings and the ranges each station holds (TRptCol rows).
class TqrDlrSummary : public TDealerInvPrintout {
public:
    explicit TqrDlrSummary(TdmReport& hub);
};
