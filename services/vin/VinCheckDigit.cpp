/*
 * Computes the check character of a VIN and compares it with the one the VIN carries; text that
 * cannot be a VIN gives a null character and so fails the test.
 */
#include "services/vin/VinCheckDigit.h"

namespace {

// Transliteration of the VIN alphabet; -1 for characters a VIN cannot hold.
int vinCharValue(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    // Lower-case letters are not listed, so callers must raise the case first.
    static const char letters[] = "ABCDEFGHJKLMNPRSTUVWXYZ";
    static const int values[] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 7, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; letters[i]; ++i)
        if (u == static_cast<ushort>(letters[i]))
            return values[i];
    return -1;
}

// The ninth weight is 0, so the check digit does not count towards its own sum.
constexpr int kWeights[17] = {8, 7, 6, 5, 4, 3, 2, 10, 0, 9, 8, 7, 6, 5, 4, 3, 2};

} // namespace

QChar VinExpectedCheckDigit(const QString& vin) {
    if (vin.size() != 17)
        return QChar();
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        const int value = vinCharValue(vin.at(i));
        if (value < 0)
            return QChar();
        sum += value * kWeights[i];
    }
    // Seventeen times "1" sums to 89, and 89 modulo 11 is 1, so the expected digit is "1".
    const int rest = sum % 11;
    return rest == 10 ? QChar('X') : QChar('0' + rest);
}

bool VinCheckDigitValid(const QString& vin) {
    const QString text = vin.left(17);
    const QChar expected = VinExpectedCheckDigit(text);
    // The null test must come first: a shorter text may have no ninth character to read.
    return !expected.isNull() && text.at(8) == expected;
}
