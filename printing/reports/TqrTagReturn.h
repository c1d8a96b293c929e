#pragma once

#include "printing/hub/TPrintoutForm.h"

#include <QString>
#include <array>
#include <cstdint>

// The day's tag return report (report kind 8, letter landscape): the "CP"
// deals in which owners handed back plates and stickers, four lines a deal,
// grouped by transaction type with a count and registration fee subtotal
// per group.
//
// The value rules are shared with the tag return receipt.
class TqrTagReturn : public TPrintoutForm {
public:
    explicit TqrTagReturn(TdmReport& hub);

    enum RowKind { OtherKind = 0, RenewalKind = 1 };
    // Per kind since the last group footer (64-bit; a value outside the
    // 32-bit range ends the run naming it).
    std::int64_t Count[2] = {0, 0};
    std::int64_t RegFees[2] = {0, 0};

    // ---- value rules (report and receipt) ----------------------------------------------
    static RowKind KindOf(const QString& transType);
    // An 8-character "yyyymmdd" expiry as "mm/yy"; any other value unchanged.
    static QString ExpiryText(const QString& plateExpDate);
    // "Y" -> "YES", "N" -> "NO"; other values unchanged.
    static QString YesNo(const QString& value);
    // "N" -> "NEW", "U" -> "USED"; other values unchanged.
    static QString NewUsed(const QString& value);
    // The return date "yyyymmdd" as "mm/dd/yy"; empty stays empty.
    static QString ReturnDateText(const QString& insEffDate);
    // "%s %s %s" of city, state and the first five characters of the ZIP code.
    static QString CityLine(const QString& city, const QString& state, const QString& zip);
    // The registration fee of the report: cents as "0.00" text and the
    // amount added; `valid` false for an empty or non-numeric value (printed
    // "0.00", adds 0).
    static QString RegFeeText(const QString& regFee, std::int64_t& cents, bool& valid);

private:
    QString field(const QString& name) const;
    RowKind rowKind() const;
    void buildHeader();
    void buildGroup();
    void buildDetail();
};
