#pragma once

#include <QString>

// The N-th field (1-based) of text split at delimiter; empty when N < 1 or the
// text has fewer fields.
QString ExtractField(const QString& text, int n, QChar delimiter);
// Removes every occurrence of each character of chars.
void RemoveChars(QString& text, const QString& chars);
// Removes every occurrence of sub, searching again from the start each time.
void RemoveSubstring(QString& text, const QString& sub);
// "$" and the value with two decimals ("$12.50", "$-3.00").
QString FormatDollars(double value);
// The text as a window shows it: the program's texts break their lines with a
// carriage return, alone or before a line feed; both become a line feed (a
// lone carriage return would otherwise run two sentences together).
QString ShownLineBreaks(QString text);
