#pragma once

#include <QChar>
#include <QString>

// The check digit of a 17-character VIN (49 CFR Part 565): each character's
// value times the weight of its position, summed, modulo 11; 10 is "X".

// The check character the VIN should carry in its ninth position, or a null
// QChar when the VIN is not 17 characters of the VIN alphabet (digits and the
// upper-case letters without I, O and Q).
QChar VinExpectedCheckDigit(const QString& vin);

// True when the VIN has exactly 17 characters (a longer text is cut to 17
// first), all of the VIN alphabet, and its ninth character is the check digit.
bool VinCheckDigitValid(const QString& vin);
