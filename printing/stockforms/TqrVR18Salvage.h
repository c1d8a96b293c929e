#pragma once

#include "printing/stockforms/FormBoxMap.h"
#include "printing/stockforms/TStockFormPrintout.h"

// The salvage companies' VR-18 duplicate title application (report kind 26):
// the whole form printed on plain paper, its picture filling the page with
// the deal's values over it.
class TqrVR18Salvage : public TStockFormPrintout {
public:
    explicit TqrVR18Salvage(TdmReport& hub);

    static const FormBoxMap& Boxes();
    static QString PictureName() { return QStringLiteral("VR18Salvage"); }
};
