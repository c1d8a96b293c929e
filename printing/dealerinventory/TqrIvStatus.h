#pragma once

#include "printing/dealerinventory/TDealerInvPrintout.h"

// The print-out of the Status report: per series the item count of each status.
class TqrIvStatus : public TDealerInvPrintout {
public:
    explicit TqrIvStatus(TdmReport& hub);
};
