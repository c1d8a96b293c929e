#pragma once

#include "printing/hub/TPrintoutForm.h"

#include <QString>

// The host recovery list of the daily report set (report kind 20,
// "Recover.rpt", central title clerk stations only): the control numbers of
// the period's rows of the host communication table RegtComm.
class TqrRecovery : public TPrintoutForm {
public:
    explicit TqrRecovery(TdmReport& hub);

    // "Dates: <report day> to <today>", both as "mm/dd/yyyy".
    static QString DatesText(const QString& reportDay);
};
