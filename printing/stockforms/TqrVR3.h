#pragma once

#include "printing/stockforms/FormBoxMap.h"
#include "printing/stockforms/TStockFormPrintout.h"

// The VR-3 duplicate registration certificate application (report kind 17),
// printed the same way.
class TqrVR3 : public TStockFormPrintout {
public:
    explicit TqrVR3(TdmReport& hub);
    static const FormBoxMap& Boxes();

    // An owner's name: the last name alone when there is no first name, else
    // first, middle and last name.
    static QString OwnerName(const QString& first, const QString& middle, const QString& last);

};
