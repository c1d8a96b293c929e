#pragma once

#include "entry/model/fields/VehicleServices.h"

class EntryHooks;

// The vehicle page's decoder and host inquiries over the host layer.
//
// An inquiry adds one row to the company's inquiry table, sends that row (a
// session of its own, closed on every path) and deletes that row again,
// also when sending fails. The row is held by its position, never looked up
// again by its reference: an older row with the same reference, or another
// station's row on the shared table, is neither sent nor deleted.
class VehicleHostServices {
public:
    // The full decode of the program's decoder; a decoder failure is logged
    // and counts as no match.
    static VinDecodeValues Decode(const QString& vin);
    // The vehicle's VIN inquiry: reference and requestor the deal's control number.
    static VinInquiryAnswer VinInquiry(const QString& control, const QString& vin);
    // The title inquiry of a trade-in VIN: reference and requestor "TESTINQ".
    static TradeTitleAnswer TradeTitleInquiry(const QString& vin);

    // Registers the three on the entry form's hooks.
    static void Install(EntryHooks& hooks);
};
