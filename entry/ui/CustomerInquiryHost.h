#pragma once

#include "entry/model/pages/CustomerInquiry.h"

class RegEntryController;

// The customer inquiry of the entry form over the host layer: one row in
// the company's pending inquiries (`InquiryReg`) under the deal's control
// number with requestor "P", sent in one host session; the answer the host
// accepted is archived (`InquiryArch`) and read back from there.
//
// Only this deal's customer inquiries are touched: its earlier customer
// answers and unanswered customer inquiries go before the new one is made,
// so an answer is never read from an earlier press; other inquiries under
// the same control number (title, tag or VIN inquiries of the inquiry
// windows) stay as they are. A customer inquiry the host did not answer is
// removed again once its message has been read.
class CustomerInquiryHost {
public:
    static CustomerInquiryResult Exchange(const QString& control, const QString& id);
    // The inquiry print-out of the archived answer `reference`, previewed
    // while the form counts as busy with the host.
    static void PrintAnswer(RegEntryController& controller, const QString& reference);
    // Registers both on `inquiry`.
    static void Install(CustomerInquiry& inquiry, RegEntryController& controller);
};
