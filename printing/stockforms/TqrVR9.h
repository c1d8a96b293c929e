#pragma once

#include "printing/stockforms/FormBoxMap.h"
#include "printing/stockforms/TStockFormPrintout.h"

// The VR-9 substitute tag or sticker application (report kind 15): the
// deal's values printed into the boxes of the pre-printed state form, one
// form a deal, on the reports printer.
class TqrVR9 : public TStockFormPrintout {
public:
    explicit TqrVR9(TdmReport& hub);

    static const FormBoxMap& Boxes();
    // The first owner's name: the last name alone unless the owner is an
    // individual ("I"), then first, middle and last name.
    static QString FirstOwnerName(const QString& own1Type, const QString& first, const QString& middle,
                                  const QString& last);

private:
    // Filled before the band prints.
    QString customerNumber_, owner1Name_, owner2Name_;
};
