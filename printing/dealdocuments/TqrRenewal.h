#pragma once

#include "printing/hub/TPrintoutForm.h"

#include <QFont>

// The VR-1B renewal notice (report kind 14): the front of the pre-printed
// card (vehicle, owner, insurance, fee and the machine-read scan line in
// OCR-A) and its back (the dealer's record of the transaction), each side a
// page of its own. Which sides print is `Sides()`: 0 front, 1 back, 2 both,
// set by the dispatcher (the hub's RenewalSides) before every run.
//
// The scan line is read by the state's scanners: a station without the OCR-A
// face cannot print the notice (the run fails naming the font, never in a
// stand-in face).
class TqrRenewal : public TPrintoutForm {
public:
    explicit TqrRenewal(TdmReport& hub);

    std::uint8_t Sides() const { return Side; }
    // The scan line of the current row.
    QString ScanLine() const;
    // The renewal amount of the current row in cents: EFTAmount plus the
    // dealer tax allowance of LocalTax.
    int RenewalCents() const;

    static constexpr const char* ScanLineFont = "OCR A Extended";
    // The scan line's font: OCR-A sized to ten characters an inch.
    static QFont ScanLineFontAt10Pitch();

private:
    QString field(const char* name) const;
};
