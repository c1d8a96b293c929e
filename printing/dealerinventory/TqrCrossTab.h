#pragma once

#include "printing/dealerinventory/TDealerInvPrintout.h"

// The print-out of the Summary report: one line of status counts per series.
class TqrCrossTab : public TDealerInvPrintout {
public:
    explicit TqrCrossTab(TdmReport& hub);
};
