#pragma once

#include "printing/hub/TPrintoutForm.h"

// The temporary registration card for the rear window (report kind 31): one
// card a deal on A4 portrait - the agency's heading and picture, "Temporary
// Registration", the expiry, year, make (four letters) and title number, and
// the notice with the agency's telephone numbers (each line left out while
// its setting is empty).
class TqrpTempRegistration : public TPrintoutForm {
public:
    explicit TqrpTempRegistration(TdmReport& hub);

    // The information lines of the notice from the two telephone settings.
    static QStringList InformationLines(const QString& customerAgentPhone, const QString& ttyPhone);

private:
    QString field(const char* name) const;
};
