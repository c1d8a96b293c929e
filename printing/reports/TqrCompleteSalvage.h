#pragma once

#include "printing/reports/TqrComplete.h"

#include <QString>
#include <cstdint>

// The complete transaction report of a salvage company (report kind 5): the
// completed deals in two sections, the salvage deals and then, on a new page,
// the title deals ("LR"), each grouped by the owner's last name with group and
// section subtotals, and the total deposit over both.
//
// The form selects its own rows: it replaces the hub's shared query with the
// query of each section (completed deals from the hub's ReportDay to today;
// every completed deal when no ReportDay is set) and leaves the last one in
// place when it ends. It runs pass by pass: before each pass it decides
// whether the group footer, the section summary and the deal band print.
class TqrCompleteSalvage : public TqrComplete {
public:
    explicit TqrCompleteSalvage(TdmReport& hub);

    Totals GroupTotals, SectionTotals, ReportTotals;
    int Section = 0; // 0 salvage, 1 title
    QString GroupName, CurrentName, NextName;
    bool SectionEnded = false, PrintFooter = false, PrintRow = false, SwitchPending = false,
         EndSignalled = false;

    // The SQL of a section's query (values bound by name: Day, Today).
    static QStringList SectionSql(int section, bool withPeriod);

protected:
    void countDeal() override;
    void addDealAmounts(std::int64_t totalFee, std::int64_t eftColumn, std::int64_t printedEft) override;

private:
    void loadSection(int section);
    bool needData();
    QString subtotalCaption() const;
    bool newPagePending_ = false;
};
