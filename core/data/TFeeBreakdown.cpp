/*
 * Cuts the twelve amounts out of a fixed-column fee line and turns amounts in cents into money
 * text. The parser clears its result first, then sends each column range through columns and
 * columnValue, which turn missing or unreadable text into 0 instead of failing.
 */
#include "core/data/TFeeBreakdown.h"

#include <cstdlib>

namespace {

// A column converted as a decimal integer: leading blanks and a sign are
// accepted; an empty, blank or non-numeric text gives 0.
std::int32_t columnValue(const QString& text) {
    // Amounts are expected right-aligned: "     12" gives 12, while "12     " is refused below and
    // gives 0.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // Trailing blanks are not part of an integer.
    if (text.size() > 0 && text.back().isSpace())
        return 0;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok || v > INT32_MAX || v < INT32_MIN)
        return 0;
    return static_cast<std::int32_t>(v);
}

// Characters from..to (1-based, inclusive), as much as the text holds.
QString columns(const QString& s, int from, int to) {
    if (s.size() < from)
        return QString();
    return s.mid(from - 1, to - from + 1);
}

} // namespace

std::int32_t TFeeBreakdown::amount(int position) const {
    switch (position) {
    case 1: return Amount1;
    case 2: return Amount2;
    case 3: return Amount3;
    case 4: return Amount4;
    case 5: return Amount5;
    case 6: return Amount6;
    case 7: return Amount7;
    case 8: return Amount8;
    case 9: return Amount9;
    case 10: return Amount10;
    case 11: return Amount11;
    case 12: return Amount12;
    default: return 0;
    }
}

void ParseFeeBreakdown(const QString& msg1, TFeeBreakdown& b) {
    b = TFeeBreakdown{};
    // The length test comes first because at(4) needs a fifth character.
    if (msg1.size() < 5 || msg1.at(4) != QLatin1Char('D'))
        return;
    b.Amount1 = columnValue(columns(msg1, 7, 13));
    b.Amount2 = columnValue(columns(msg1, 14, 20));
    b.Amount3 = columnValue(columns(msg1, 21, 27));
    b.Amount4 = columnValue(columns(msg1, 28, 32));
    b.Amount5 = columnValue(columns(msg1, 33, 37));
    b.Amount6 = columnValue(columns(msg1, 38, 42));
    b.Amount7 = columnValue(columns(msg1, 43, 46));
    b.Amount8 = columnValue(columns(msg1, 48, 52));
    // This amount is split: its leading digit stands in column 47, ahead of Amount8, and the other
    // five in 53 to 57. "1" and "00250" join to 100250.
    b.Amount9 = columnValue(columns(msg1, 47, 47) + columns(msg1, 53, 57));
    b.Amount10 = columnValue(columns(msg1, 58, 62));
    b.Amount11 = columnValue(columns(msg1, 63, 69));
    b.Amount12 = columnValue(columns(msg1, 70, 76));
}

TFeeBreakdown ParseFeeBreakdown(const QString& msg1) {
    TFeeBreakdown b;
    ParseFeeBreakdown(msg1, b);
    return b;
}

QString CentsToText(std::int32_t cents) {
    const qint64 c = cents;
    // Worked in 64 bits so that the smallest 32-bit value can be negated. The sign is written
    // separately because -5 / 100 is 0 and would lose it; -5 gives "-0.05".
    const qint64 size = c < 0 ? -c : c;
    return QStringLiteral("%1%2.%3")
        .arg(c < 0 ? QStringLiteral("-") : QString())
        .arg(size / 100)
        .arg(size % 100, 2, 10, QLatin1Char('0'));
}
