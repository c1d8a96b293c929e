/*
 * Converts dates between a stored eight-digit text, the slashed text shown in a box and QDate, and
 * reads typed text back into a QDate. No state is kept, so the pivot year is passed in: epochFor
 * computes it and parseTyped hands it to expandYear. Stored digits that form no date come back as
 * an invalid QDate, whereas typed text that forms no date throws EConvertError.
 */
#include "core/forms/controls/DateMaskLogic.h"

#include "core/config/EConvertError.h"

#include <QStringList>

namespace {

// No date a clerk keys (a birth, a title, a registration) lies before 1900:
// an earlier year is a date typed over part of another ("03/31/0331").
constexpr int kFirstYear = 1900;

// Right-aligns the first `precision` characters of `s` in `width` (the
// "%w.ps" format of the old runtime).
QString fmtS(const QString& s, int width, int precision) {
    return s.left(precision).rightJustified(width, QLatin1Char(' '));
}

bool toIntStrict(const QString& text, int& value) {
    bool ok = false;
    const QString t = text.trimmed();
    value = t.toInt(&ok);
    return ok;
}

} // namespace

QString DateMaskLogic::dateToStorage(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QDate DateMaskLogic::storageToDate(const QString& text) {
    if (text.isEmpty())
        return {};
    // The whole text is converted first to tell text that is no number, which throws, from a
    // number that merely forms no date, which does not.
    bool ok = false;
    const qlonglong whole = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    if (whole == 0)
        return {};
    int y = 0, m = 0, d = 0;
    // For "202602" the day part is empty and fails to convert, so the result is no date rather
    // than an error.
    if (!toIntStrict(text.mid(0, 4), y) || !toIntStrict(text.mid(4, 2), m) || !toIntStrict(text.mid(6, 2), d))
        return {};
    const QDate date(y, m, d);
    return date.isValid() ? date : QDate();
}

QString DateMaskLogic::storageToDisplay(const QString& text) {
    // Parts missing from a short text become blanks: an empty text gives "  /  /    ", which
    // isBlankText accepts.
    return fmtS(text.mid(4, 2), 2, 2) + QLatin1Char('/') + fmtS(text.mid(6, 2), 2, 2) + QLatin1Char('/') +
           fmtS(text.mid(0, 4), 4, 4);
}

QString DateMaskLogic::dateToDisplay(const QDate& date, bool suppressDays) {
    if (!date.isValid())
        return {};
    return date.toString(suppressDays ? QStringLiteral("MM/yyyy") : QStringLiteral("MM/dd/yyyy"));
}

int DateMaskLogic::epochFor(int currentYear) {
    return 1900 + (currentYear + 5) % 100;
}

// With epoch 1931, 30 becomes 2030 because 1930 lies below it, while 31 becomes 1931: the window
// runs from 1931 to 2030.
int DateMaskLogic::expandYear(int year, int epoch) {
    if (year < 0 || year >= 100)
        return year;
    return 1900 + year < epoch ? 2000 + year : 1900 + year;
}

bool DateMaskLogic::isBlankText(const QString& text) {
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('/'))
            return false;
    return true;
}

bool DateMaskLogic::isZeroText(const QString& text) {
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('/') && c != QLatin1Char('0'))
            return false;
    return true;
}

QDate DateMaskLogic::parseTyped(const QString& typed, bool suppressDays, int epoch) {
    QString text = typed;
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    // Quotes the entry as typed, because text loses its trailing blanks and may gain a day below.
    const auto invalid = [&typed]() {
        return EConvertError(QStringLiteral("Invalid input value: ") + typed);
    };
    if (suppressDays) {
        const qsizetype slash = text.indexOf(QLatin1Char('/'));
        if (slash < 0)
            throw invalid();
        // "03/2026" becomes "03/01/2026", so both forms share the parsing that follows.
        text.insert(slash, QStringLiteral("/01"));
    }
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() < 3)
        throw invalid();
    int m = 0, d = 0, y = 0;
    if (!toIntStrict(parts.at(0), m) || !toIntStrict(parts.at(1), d) || !toIntStrict(parts.at(2), y))
        throw invalid();
    // Counted on the text because the integer drops leading zeros: "05" and "5" both give 5, but
    // only "05" passes.
    const qsizetype yearDigits = parts.at(2).trimmed().size();
    if (yearDigits != 2 && yearDigits != 4)
        throw invalid();
    // Only a two-digit year is one of the window's; "0026" is the year 26.
    if (yearDigits == 2)
        y = expandYear(y, epoch);
    const QDate date(y, m, d);
    if (!date.isValid() || y < kFirstYear)
        throw invalid();
    return date;
}

QString DateMaskLogic::refusalText(const QString& typed, const QString& caption, bool suppressDays) {
    const QString text = QStringLiteral("Invalid input value: ") + typed;
    if (caption.isEmpty())
        return text;
    // Both values go into one arg call, so a "%2" inside the caption is not taken for a
    // placeholder.
    return text + QStringLiteral("\n%1 takes a whole date, as %2.")
                      .arg(caption, suppressDays ? QStringLiteral("mm/yyyy") : QStringLiteral("mm/dd/yyyy"));
}
