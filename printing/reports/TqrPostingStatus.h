#pragma once

#include "printing/hub/TPrintoutForm.h"

#include <QStringList>
#include <functional>

// Whether a posting status row's journal entry is booked on the dealer
// system, read from the row's fields by name: the accounting interface's
// rule, handed in by the program.
using PostingRowBooked = std::function<bool(const std::function<QString(const QString& field)>& field)>;

// "DEALER POSTING ACTIVITY REPORTING": one line per posting status row of the
// hub's query (SelectPostingStatus) with its whole error message wrapped
// below (the row as tall as the message needs); at the end
// the total of the debit amounts of the rows booked on the dealer system,
// and apart from it, on a line of its own, how many rows are not booked and
// the total of their amounts (a failed posting's amount was never booked).
// Letter, portrait.
class TqrPostingStatus : public TPrintoutForm {
public:
    TqrPostingStatus(TdmReport& hub, PostingRowBooked booked);

    // The running totals in cents (64-bit: many days of large amounts): of
    // the booked rows, and of the others with their count.
    qint64 DebitTotal = 0;
    qint64 NotBookedTotal = 0;
    int NotBookedRows = 0;

    // "12.50" -> 1250; an amount without a decimal point, or empty, adds 0.
    static qint64 CentsOfAmount(const QString& amount);
};

// Selects the rows of `voucherDates` into the hub's query and previews the
// report on printer slot 1 (its printer and bins; a station without a
// printer prints from the preview as its answer for the slot says); false
// (nothing shown) when no row matches. `pdfPath` non-empty writes the pages
// there instead of previewing.
bool PreviewPostingStatus(TdmReport& hub, const QStringList& voucherDates, const PostingRowBooked& booked,
                          const QString& pdfPath = QString());
