#pragma once

#include "printing/engine/ReportForm.h"

#include <cstdint>

class TdmReport;

// A print-out form run by the report dispatcher: a report form with the bytes
// the dispatcher sets for particular kinds.
class TPrintoutForm : public rpt::ReportForm {
public:
    explicit TPrintoutForm(TdmReport& hub, QString name = QString());

    TdmReport& hub() const { return hub_; }
    // Binds the form to the hub's shared query.
    void bindToQuery();

    // The output mode a form is told (2011 registration certificate).
    std::uint8_t OutputMode = 0;
    // The side to print (renewal notice): 0 front, 1 back.
    std::uint8_t Side = 0;

private:
    TdmReport& hub_;
};
