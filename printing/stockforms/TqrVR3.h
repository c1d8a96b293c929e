#pragma once

#include "printing/stockforms/FormBoxMap.h"
#include "printing/stockforms/TStockFormPrintout.h"

// The VR-3 duplicate registration certificate application (report kind 17),
// printed the same way.
class TqrVR3 : public TStockFormPrintout {
public:
    explicit TqrVR3(TdmReport& hub);
    static const FormBoxMap& Boxes();
};
