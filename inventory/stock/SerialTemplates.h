#pragma once

#include <QString>
#include <stdexcept>

// Serial templates of an inventory series: checking a typed serial, stepping
// from one serial to the next (so a batch expands from its first serial and a
// count), ordering serials and testing ranges for overlap.
//
// Template characters: "9" a digit, "a" a letter, a letter a range up to the
// letter at the same position of the end template, "0".."8" that literal
// digit, "x" a digit or letter (resolved before stepping), "#" only in the
// whole templates "######" and "#######" (free serials: only lengths are
// checked; "#######" is the one template that allows the letter "O").
// Serials are upper-case text of at most 20 characters.
namespace inv {

// A serial cannot be stepped: a carry out of its last step position, or a
// template without step positions. The serial given is left unchanged.
class ESerialStep : public std::runtime_error {
public:
    explicit ESerialStep(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The serial check against a series' begin and end templates.
bool ValidateSerial(const QString& serial, const QString& beginTemplate, const QString& endTemplate);
// The template with each "x" made "9" where the serial has a digit, "a" otherwise.
QString ResolveTemplate(const QString& serial, const QString& tmpl);
// The serial stepped `steps` times under the template; throws ESerialStep.
// Digit positions step before letter positions, the rightmost of each first;
// a letter raised by a carry skips "O".
QString IncrementSerial(const QString& serial, const QString& tmpl, int steps);
// Serial := IncrementSerial(Serial, ResolveTemplate(Serial, Template) cut to
// 20 characters, Steps). Used by every caller that steps serials.
void NextSerial(QString& serial, const QString& tmpl, int steps);
// Orders serials by their key: the letters in order followed by the digits in
// order (other characters dropped), compared by character codes.
int CompareSerials(const QString& a, const QString& b);
// True when the text is a whole number from 0 to 65535 (digits only).
bool ParseBatchCount(const QString& text, int& count);
// Whether the range low..high overlaps the batch range l..h.
bool RangesOverlap(const QString& low, const QString& high, const QString& l, const QString& h);

} // namespace inv
