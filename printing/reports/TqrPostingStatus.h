#pragma once

#include "printing/hub/TPrintoutForm.h"

#include <QStringList>

// "DEALER POSTING ACTIVITY REPORTING": one line per posting status row of the
// hub's query (SelectPostingStatus) with its error message below, and the
// total of the debit amounts at the end. Letter, portrait.
class TqrPostingStatus : public TPrintoutForm {
public:
    explicit TqrPostingStatus(TdmReport& hub);

    // The running total in cents (64-bit: many days of large amounts).
    qint64 DebitTotal = 0;

    // "12.50" -> 1250; an amount without a decimal point, or empty, adds 0.
    static qint64 CentsOfAmount(const QString& amount);
};

// Selects the rows of `voucherDates` into the hub's query and previews the
// report on the printer of slot 1; false (nothing shown) when no row matches.
// `pdfPath` non-empty writes the pages there instead of previewing.
bool PreviewPostingStatus(TdmReport& hub, const QStringList& voucherDates, const QString& pdfPath = QString());
