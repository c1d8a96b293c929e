#pragma once

#include "printing/hub/TPrintoutForm.h"

// The MVA receipt "Title/Reg Receipt" (report kind 21, saved by the daily
// set as "MVAReceipt.rpt"): owners, transaction, title, control number,
// plate and sticker on the left, the twelve tax and fee amounts on the
// right, one page a row. Amounts print as plain money text without a
// currency symbol (nothing process-wide is changed for that).
class TqrMVAReceipt : public TPrintoutForm {
public:
    explicit TqrMVAReceipt(TdmReport& hub);

    // The foot line "MVA Fraud Hotline: " and the number; empty (the line
    // left out) while no number is set.
    static QString FraudHotlineLine(const QString& phone);

private:
    QString field(const char* name) const;
    int companyType() const;
};
