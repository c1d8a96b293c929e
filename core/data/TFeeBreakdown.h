#pragma once

#include <QString>
#include <cstdint>

// The fees and taxes the state collected for a deal, read from the first
// message line of the host's reply (`Msg1`): twelve amounts in cents.
struct TFeeBreakdown {
    std::int32_t Amount1 = 0;  // excise tax
    std::int32_t Amount2 = 0;  // collection fee
    std::int32_t Amount3 = 0;  // net tax collected
    std::int32_t Amount4 = 0;  // title fee
    std::int32_t Amount5 = 0;  // lien fee
    std::int32_t Amount6 = 0;  // transfer fee
    std::int32_t Amount7 = 0;
    std::int32_t Amount8 = 0;  // miscellaneous fee
    std::int32_t Amount9 = 0;
    std::int32_t Amount10 = 0;
    std::int32_t Amount11 = 0; // total
    std::int32_t Amount12 = 0; // amount drawn by electronic funds transfer

    // Amount by position, 1 to 12 (0 outside).
    std::int32_t amount(int position) const;
    bool operator==(const TFeeBreakdown&) const = default;
};

// Fills the breakdown from a fee line: character 5 "D" marks one; amounts are
// fixed-width decimal columns; a column that is missing, blank or not a number
// gives 0. Any other line gives twelve zeros.
void ParseFeeBreakdown(const QString& msg1, TFeeBreakdown& breakdown);
TFeeBreakdown ParseFeeBreakdown(const QString& msg1);

// The plain money text of an amount in cents: "1234.56", "0.07"; no currency
// symbol, no separators. A negative amount gives "-" and the text of its size.
QString CentsToText(std::int32_t cents);
