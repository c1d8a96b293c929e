#pragma once

#include "printing/hub/ReportLookups.h"
#include "printing/hub/TPrintoutForm.h"

// The missing, damaged and returned inventory report (report kind 11): one
// line per inventory item of the caller's query (IvDetail rows) with its
// status word, the description of its batch and its serial.
class TqrMissing : public TPrintoutForm {
public:
    explicit TqrMissing(TdmReport& hub);

    // "Damaged", "Missing", "Returned", else "Error".
    static QString StatusWord(const QString& ivStat);

private:
    QString field(const QString& name) const;
    ReportLookups::InventorySeries series_;
};
