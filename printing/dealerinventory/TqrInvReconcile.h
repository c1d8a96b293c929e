#pragma once

#include "printing/dealerinventory/TDealerInvPrintout.h"

// The print-out of the host's reconciliation list: series, begin and end serial, and an empty box to tick by hand.
class TqrInvReconcile : public TDealerInvPrintout {
public:
    explicit TqrInvReconcile(TdmReport& hub);
};
