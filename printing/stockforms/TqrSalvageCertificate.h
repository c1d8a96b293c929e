#pragma once

#include "printing/stockforms/FormBoxMap.h"
#include "printing/stockforms/TStockFormPrintout.h"

#include <QStringList>

// The salvage certificate (report kind 32): a salvage deal's values printed
// into the boxes of the state's pre-printed certificate, one certificate a
// deal, on the salvage-certificate printer.
class TqrSalvageCertificate : public TStockFormPrintout {
public:
    explicit TqrSalvageCertificate(TdmReport& hub);

    static const FormBoxMap& Boxes();
    // The sixteen exception codes, in the form's order.
    static const QStringList& ExceptionCodes();
    // VehColor trimmed when it is one of the codes, else "N/A".
    static QString ExceptionCode(const QString& vehColor);
    // The odometer brand: "A" stays "A", "E" prints "B", "N" prints "C";
    // anything else as stored.
    static QString OdometerBrand(const QString& status);
    // The gross combination weight; "00N/A" when empty.
    static QString CombinationWeightText(const QString& value);
    // "yyyymmdd" as "mm/dd/yyyy"; a blank value as stored.
    static QString DateOrAsStored(const QString& value);
    // "city, state zip" with the ZIP code as five digits, then "-" and the
    // rest when there is any.
    static QString CityStateZip(const QString& city, const QString& state, const QString& zip);
    // The name block's second line: a business owner's name continued, or
    // an individual's co-owner. An individual alone on the deal has no
    // co-owner, whatever the co-owner's column still holds.
    static QString SecondNameLine(const QString& own1Type, const QString& ownNames, const QString& own2LastName);

};
