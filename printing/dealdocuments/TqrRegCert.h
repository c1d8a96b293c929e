#pragma once

#include "printing/hub/DealDocumentRules.h"
#include "printing/hub/TPrintoutForm.h"

// The owner-rule values of the current row of the hub's shared query.
DealDocumentRules::OwnerValues RegCertOwnerValues(const TdmReport& hub);

// The older registration card (report kind 1 while the laser form is off):
// the deal's values printed into the boxes of the pre-printed card, one
// card a row, Courier New 12 point. The card has no top margin of its own;
// the registration-card printer slot's adjustments place the values on the
// stock.
class TqrRegCert : public TPrintoutForm {
public:
    explicit TqrRegCert(TdmReport& hub);

private:
    QString field(const char* name) const;

    DealDocumentRules::OwnerValues owner_; // of the row being printed
};
