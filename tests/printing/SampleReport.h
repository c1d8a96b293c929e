#pragma once

#include "printing/engine/ReportDataSource.h"
#include "printing/engine/ReportForm.h"

#include <memory>

// Rows of a "|"-separated fixture file of tests/data/printing (first line:
// the column names).
std::unique_ptr<rpt::MemoryDataSource> loadFixture(const QString& name);

// A transaction-log style sample: page header with the page number, column
// header, a TransType group with a count and a fee subtotal, a detail band
// with a conditional child band for a message, a summary with the grand
// total, and a page footer.
class SampleReport : public rpt::ReportForm {
public:
    explicit SampleReport(rpt::ReportDataSource* data);

    int groupCount = 0;
    int groupCents = 0;
    int totalCount = 0;
    int totalCents = 0;
    int reportStarts = 0;
    QStringList footerRowControls; // Control of the row current when each footer printed
};
