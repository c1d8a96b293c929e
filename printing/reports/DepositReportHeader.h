#pragma once

#include "printing/engine/ReportBand.h"

#include <QString>

class TPrintoutForm;

// The page header the deposit reports share (complete transactions and tag
// returns): run date and time, company name, page number, the reporting line,
// the final date, the report title with the report day, and the dealer. The
// reports differ only in their page width and captions.
struct DepositHeaderLayout {
    double centreX = 0, centreWidth = 0; // company name and reporting line
    double pageX = 0, pageWidth = 0;     // "Page:" label; the number follows 52 points on
    double titleX = 0, titleWidth = 0;   // the title line
    double dealerLabelWidth = 0;         // the dealer value follows 2 points on
    QString reporting;                   // "DEALERSHIP REPORTING", ...
    QString titlePrefix;                 // followed by the report day
    QString dealerCaption;               // "DEALER:" or "SALVAGE:"
};

// Adds the page header band (12-point Courier New) to `form` and returns it,
// so the report can add its column titles below line 78.
rpt::ReportBand* AddDepositReportHeader(TPrintoutForm& form, const DepositHeaderLayout& layout);
