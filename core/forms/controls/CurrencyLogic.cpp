/*
 * Turns money between text, doubles and cents, keeping no state between calls. Shown or typed text
 * goes through parseText to a double, which toCents makes into whole cents and format into display
 * text. typingText builds on parseText to turn display text back into something a key can be typed
 * into. format picks a section by the amount's sign and leaves the digits to formatSection, which
 * sees only magnitudes.
 */
#include "core/forms/controls/CurrencyLogic.h"

#include "core/config/EConvertError.h"

#include <QStringList>
#include <cfenv>
#include <cmath>
#include <limits>

bool CurrencyLogic::parseText(const QString& text, double& value) {
    const bool negative = text.contains(QLatin1Char('-')) || text.contains(QLatin1Char('('));
    QString rest;
    // Only ASCII digits and points survive, so "($1,234.50)" leaves "1234.50" and the sign comes
    // from the parenthesis found above.
    for (QChar c : text)
        if (c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            rest += c;
    if (rest.isEmpty())
        rest = QStringLiteral("0");
    if (rest.count(QLatin1Char('.')) > 1)
        return false;
    bool ok = false;
    double v = rest.toDouble(&ok);
    if (!ok)
        return false;
    value = negative ? -v : v;
    return true;
}

qint32 CurrencyLogic::toCents(double value) {
    // nearbyint follows the thread's rounding mode, so the mode is set for the call and put back
    // before the throw below can leave. 0.125 gives 12.5 and then 12 cents; 0.375 gives 37.5 and
    // then 38.
    const int oldMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double cents = std::nearbyint(value * 100.0);
    std::fesetround(oldMode);
    // NaN compares false with both limits, so it needs the isfinite test to be refused before the
    // cast.
    if (!std::isfinite(cents) || cents > std::numeric_limits<qint32>::max() ||
        cents < std::numeric_limits<qint32>::min())
        throw EConvertError(QStringLiteral("Range check error"));
    return static_cast<qint32>(cents);
}

// Text with a point, a thousands separator or a value beyond 64 bits also gives 0, so callers
// cannot tell it from a real zero.
qint64 CurrencyLogic::centsFromText(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

CurrencyLogic::TypingText CurrencyLogic::typingText(const QString& shown, int caret, bool impliedDecimal) {
    double amount = 0;
    if (!parseText(shown, amount) || amount == 0)
        return {};
    QString digits;
    int caretAt = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        if (c != QLatin1Char('.') && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            continue;
        digits += c;
        // Counts the kept characters left of the caret: in "($12.50)" with the caret at 3 only the
        // 1 counts, and the added minus makes the result "-12.50" with the caret at 2.
        if (i < caret)
            ++caretAt;
    }
    if (const qsizetype point = digits.indexOf(QLatin1Char('.')); point >= 0 && !impliedDecimal) {
        bool wholeDollars = true;
        for (qsizetype i = point + 1; i < digits.size(); ++i)
            wholeDollars = wholeDollars && digits.at(i) == QLatin1Char('0');
        if (wholeDollars) {
            digits.truncate(point);
            caretAt = qMin(caretAt, int(point));
        }
    }
    if (amount < 0)
        return {QLatin1Char('-') + digits, caretAt + 1};
    return {digits, caretAt};
}

namespace {

// Formats a non-negative amount with one section of a format.
QString formatSection(double value, const QString& section) {
    // Find the span of digit placeholders; literals before and after it are
    // copied as they stand.
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return section;
    const QString prefix = section.left(first);
    const QString suffix = section.mid(last + 1);
    // A comma anywhere in this span turns on grouping; its position does not matter. "$,0.00"
    // splits into the prefix "$" and the digits ",0.00".
    const QString digits = section.mid(first, last - first + 1);
    const bool thousands = digits.contains(QLatin1Char(','));
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? digits : digits.left(point);
    const QString fracPart = point < 0 ? QString() : digits.mid(point + 1);
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const int maxFrac = minFrac + int(fracPart.count(QLatin1Char('#')));

    // Halves round away from zero, as the old runtime's float formatting did.
    const double scale = std::pow(10.0, maxFrac);
    // Unlike toCents, 0.125 with two decimals becomes 0.13 here.
    const double rounded = std::round(value * scale) / scale;
    QString text = QString::number(rounded, 'f', maxFrac);
    QString ip = text, fp;
    if (const qsizetype dot = text.indexOf(QLatin1Char('.')); dot >= 0) {
        ip = text.left(dot);
        fp = text.mid(dot + 1);
    }
    // Digits asked for by "#" go when they are trailing zeros: 1.5 under "0.0#" shows "1.5".
    while (fp.size() > minFrac && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));
    if (thousands) {
        // Working from the right keeps the positions still to come valid: "1234567" gets a comma
        // at 4, then at 1.
        for (qsizetype i = ip.size() - 3; i > 0; i -= 3)
            ip.insert(i, QLatin1Char(','));
    }
    QString out = prefix + ip;
    if (!fp.isEmpty())
        out += QLatin1Char('.') + fp;
    return out + suffix;
}

} // namespace

QString CurrencyLogic::format(double value, const QString& fmt) {
    const QStringList sections = fmt.split(QLatin1Char(';'));
    if (value == 0.0 && sections.size() >= 3 && !sections.at(2).isEmpty())
        return formatSection(0.0, sections.at(2));
    if (value < 0) {
        if (sections.size() >= 2 && !sections.at(1).isEmpty()) {
            // With the default format -0.004 shows "$0.00", not "($0.00)"; the positive section's
            // precision decides what counts as zero.
            const QString negative = formatSection(-value, sections.at(1));
            // An amount that rounds to zero shows in the positive section.
            return formatSection(-value, sections.at(0)) == formatSection(0.0, sections.at(0))
                       ? formatSection(0.0, sections.at(0))
                       : negative;
        }
        return QLatin1Char('-') + formatSection(-value, sections.at(0));
    }
    return formatSection(value, sections.at(0));
}
