#pragma once

#include <QString>

// The money conversions of the money box, usable without a box: reading
// typed text, cents with round-half-to-even, and the display format of the
// old runtime ("$,0.00;($,0.00)": positive;negative[;zero] sections, "$" and
// other literals, "," for thousands separators, "0" and "#" digits).
class CurrencyLogic {
public:
    static constexpr const char* DefaultFormat = "$,0.00;($,0.00)";

    // Reads what the box shows or the clerk typed: negative when the text
    // holds "-" or "("; every character other than "." and digits is dropped;
    // an empty remainder is 0. Returns false (value untouched) when the
    // remainder is not a number (two points).
    static bool parseText(const QString& text, double& value);
    // value x 100 rounded to the nearest integer, halves to even. Throws
    // EConvertError ("Range check error") when it does not fit 32 bits.
    static qint32 toCents(double value);
    // The amount formatted with `format`.
    static QString format(double value, const QString& format = QString::fromLatin1(DefaultFormat));
    // Integer cents read from text; 0 when it is not an integer.
    static qint64 centsFromText(const QString& text);

    // A shown amount as the clerk types into it, and where the caret stands.
    struct TypingText {
        QString text;
        int caret = 0;
    };
    // The amount `shown` in its display format, turned into the text a key
    // typed at `caret` goes into: its digits and point without the dollar
    // sign, separators and parentheses, a "-" before a negative amount,
    // whole dollars without their ".00" (kept with `impliedDecimal`, where a
    // text without a point means cents), and nothing at all for a zero
    // amount. The caret keeps its place among the digits; from inside the
    // dropped ".00" it goes to the end. So a key typed anywhere into "$0.00"
    // starts the amount, and one typed before "$1,234.00" goes before its 1.
    static TypingText typingText(const QString& shown, int caret, bool impliedDecimal);
};
