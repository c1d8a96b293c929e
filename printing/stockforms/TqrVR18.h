#pragma once

#include "printing/stockforms/FormBoxMap.h"
#include "printing/stockforms/TStockFormPrintout.h"

// The VR-18 duplicate title application (report kind 16): the deal's values
// printed into the boxes of the pre-printed state form, one form a deal, on
// the reports printer.
class TqrVR18 : public TStockFormPrintout {
public:
    explicit TqrVR18(TdmReport& hub);
    static const FormBoxMap& Boxes();
};
