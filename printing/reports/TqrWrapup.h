#pragma once

#include "printing/hub/TPrintoutForm.h"

#include <QString>
#include <utility>
#include <vector>

// The wrap-up page of the daily report set (report kind 6, "Wrapup.rpt",
// built last): which of the day's reports were generated, read from the
// hub's daily-set flags. It prints one page whatever the shared query holds.
class TqrWrapup : public TPrintoutForm {
public:
    explicit TqrWrapup(TdmReport& hub);

    // The seven report lines with their status as the hub's flags give them.
    static std::vector<std::pair<QString, QString>> StatusLines(const TdmReport& hub);
};
