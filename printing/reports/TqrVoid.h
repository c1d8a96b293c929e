#pragma once

#include "printing/hub/TPrintoutForm.h"

#include <QString>

// The voided deals of the daily report set (report kind 23, "Void.rpt",
// letter landscape): one line a deal, printed also without rows.
class TqrVoid : public TPrintoutForm {
public:
    explicit TqrVoid(TdmReport& hub);

    // "60 Day Temp Tag" for the temporary tag code "X"; any other code as it is.
    static QString TransactionTypeText(const QString& plateTagCode);
    // The registration fee with dollar sign and thousands comma, only for a
    // temporary tag ("X") voided on the report day (NotaryDate); else empty.
    static QString AmountText(const QString& plateTagCode, const QString& notaryDate, const QString& reportDay,
                              const QString& regFee);

private:
    QString field(const QString& name) const;
};
