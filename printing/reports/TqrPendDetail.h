#pragma once

#include "core/data/TFeeBreakdown.h"
#include "printing/hub/TPrintoutForm.h"

#include <QString>
#include <cstdint>

// The pending transaction report (report kind 7): the deals in the pending,
// ready and reserved states grouped by their transaction type, four lines a
// deal, with per-group subtotals of the title class and of the renewal and
// substitution class, and the day's totals.
class TqrPendDetail : public TPrintoutForm {
public:
    explicit TqrPendDetail(TdmReport& hub);

    enum RowClass { TitleClass = 0, RenewalClass = 1 };
    struct ClassTotals {
        std::int64_t count = 0;
        std::int64_t fees = 0; // cents
        std::int64_t eft = 0;  // cents
    };

    // The fee breakdown of the current row.
    TFeeBreakdown Fees;
    // Since the last group footer, and for the whole run, per class.
    ClassTotals Sub[2];
    ClassTotals Grand[2];

    // ---- value rules ----------------------------------------------------------------
    // Renewal and substitution when the plate-tag code begins with "D" or "S".
    static RowClass ClassOf(const QString& plateTagCode);
    // The sticker column: the deal's sticker, or Unsticker unless that is the
    // word "Unassigned".
    static QString StickerText(const QString& sticker, const QString& unsticker);
    // "%3.3s/%s" of the plate type (exactly three characters) and the plate.
    static QString ClassTagText(const QString& plateType, const QString& plate);
    // The weight class (ReportValueRules::WeightClassText of the gross or,
    // where the GVW box was left empty, the rated weight); then "/" and the
    // combined weight as a number.
    static QString WeightText(const QString& vehicleType, const QString& grossWeight, const QString& ratedWeight,
                              const QString& combWeight);

private:
    QString field(const QString& name) const;
    RowClass rowClass() const;
    QString vehicleType() const;
    void buildHeader();
    void buildGroup();
    void buildDetail();
    void buildSummary();
};
