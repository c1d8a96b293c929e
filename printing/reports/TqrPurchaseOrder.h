#pragma once

#include "printing/hub/TPrintoutForm.h"

#include <QString>

// The order form of controlled inventory items (report kind 19): one form
// per purchase order, its lines from the shared query (IvPoNumber,
// IvPoOrderDate, IvTagCode, IvDescription, IvCount, IvDMVPoNumber), the
// dealership from the active company. Letter, portrait, half-inch margins;
// printed also for an empty query (the callers print only orders with lines).
class TqrPurchaseOrder : public TPrintoutForm {
public:
    explicit TqrPurchaseOrder(TdmReport& hub);

    // The company phone: fewer than 8 characters as "ddd-dddd" of characters
    // 1-3 and 4-7, else "(ddd) ddd-dddd" of 1-3, 4-6 and 7-10; each part
    // padded with blanks on the left to its width. Empty stays empty.
    static QString PhoneText(const QString& phone);
    // City + ", " + State + two blanks + Zip.
    static QString CityLine(const QString& city, const QString& state, const QString& zip);

    static constexpr const char* Title = "Qel Order Form for Controlled Inventory Items";
    static constexpr const char* FormNumber = "VURO 001-MS.00o";

private:
    QString field(const QString& name) const;
};
