#pragma once

#include "core/data/TFeeBreakdown.h"
#include "printing/hub/TPrintoutForm.h"

#include <QString>
#include <cstdint>
#include <functional>

// The complete transaction report of a dealership (report kind 4): every deal
// completed in the reporting period with its fees, taxes and dealer discount,
// four lines a deal, grouped by plate-tag code; subtotals of the title class
// and of the renewal class, and the total deposit owed to the state.
//
// The salvage report (TqrCompleteSalvage) shares its page header and deal
// lines.
class TqrComplete : public TPrintoutForm {
public:
    explicit TqrComplete(TdmReport& hub);

    enum RowKind { OtherKind = 0, RenewalKind = 1 };
    // 64-bit so that no sum wraps; a value outside the 32-bit range the report
    // prints ends the run naming it.
    struct Totals {
        std::int64_t count = 0;
        std::int64_t fees = 0; // cents
        std::int64_t eft = 0;  // cents
    };

    // The fee breakdown of the current row.
    TFeeBreakdown Fees;
    Totals Group[2];
    Totals Report[2];
    // The plate-tag code of the current group and whether its heading printed.
    QString GroupCode;
    bool GroupHeadingPrinted = false;

    // ---- value rules ----------------------------------------------------------------
    // Renewal rows are those of the transaction type "RENC".
    static RowKind KindOf(const QString& transType);
    // Whether a group heading prints: renewal rows, the first title group
    // ("REGT" while no group code is held yet) and temporary tags ("X").
    static bool HeadingPrints(const QString& transType, const QString& groupCode,
                              const QString& plateTagCode);
    static QString HeadingText(RowKind kind, const QString& groupCode, bool continued);
    static QString SubtotalCaption(RowKind kind, const QString& groupCode);
    // "%3.3s/%s" of the plate type and the plate.
    static QString ClassTagText(const QString& plateType, const QString& plate);
    // The sticker column: the deal's sticker, or Unsticker unless it is the word
    // "Unassigned".
    static QString StickerText(const QString& sticker, const QString& unsticker);

protected:
    // The salvage report's constructor: the shared parts only.
    TqrComplete(TdmReport& hub, const QString& formName, bool salvage);

    QString field(const QString& name) const;
    QString vehicleType() const;
    // Called by the deal lines: the TOTAL FEE, the EFTAmount column and the
    // printed AMT EFT of the row.
    virtual void countDeal();
    virtual void addDealAmounts(std::int64_t totalFee, std::int64_t eftColumn, std::int64_t printedEft);

    void buildHeader();
    void buildDetail(rpt::ReportBand* band);
    // A subtotal block (captions over count, fees, EFT) at the top of a band.
    void subtotalBlock(rpt::ReportBand* band, const QString& prefix, std::function<QString()> caption,
                       std::function<Totals()> values);

    bool salvage_;
    // Salvage report: the title section's captions are in force.
    bool titleCaptions_ = false;

private:
    RowKind rowKind() const;
    void buildGroup();
    void buildSummary();
};
