#pragma once

#include "printing/dealerinventory/TDealerInvPrintout.h"

// The print-out of the Detail report: fixed-pitch lines of item runs by status with series totals.
class TqrDlrDetail : public TDealerInvPrintout {
public:
    explicit TqrDlrDetail(TdmReport& hub);
};
