/*
 * Works out and checks the dates, years and stored codes of the renewal, substitute and duplicate
 * pages. All functions are static and keep no state, and month distances are counted by
 * MonthsFromNow() and then judged by type: negative is past, positive is ahead.
 * ExpirationWindowError() picks a message for such a distance, while CurrentExpirationValid()
 * gives the field's yes or no with limits of its own.
 */
#include "entry/model/rules/RenewalRules.h"

#include "entry/model/rules/CodeSet.h"

const char* const RenewalRules::kExpiredTooLong =
    "Registrations expired for more than 12 months cannot be transferred or renewed.";
const char* const RenewalRules::kWithinSix = "Current Tag Expiration date must be within six months of the current month";
const char* const RenewalRules::kWithinTwo = "Current Tag Expiration date must be within two months of the current month";
const char* const RenewalRules::kNotWithinTwo =
    "Current Tag Expiration date cannot be within two months of the current month";
const char* const RenewalRules::kFutureInspection = "Date may not be greater than the current date";

namespace {
using CodeSet::in;
} // namespace

QDate RenewalRules::EndOfMonthAfter(int months, const QDate& date) {
    if (!date.isValid())
        return {};
    QDate d = date;
    // 1926 becomes 2026 and 1990 becomes 2090, while 1991 stays.
    if (d.year() <= 1990)
        d = d.addYears(100);
    // Counting from the 1st keeps the day out of the month step: 31 January 2024 plus 1 month
    // gives 1 February, then 29 February.
    const QDate first = QDate(d.year(), d.month(), 1).addMonths(months);
    return QDate(first.year(), first.month(), first.daysInMonth());
}

int RenewalRules::MonthsFromNow(const QDate& date, const QDate& today) {
    return (date.month() - today.month()) + 12 * (date.year() - today.year());
}

QString RenewalRules::SnapToMonthEnd(const QString& yyyymmdd) {
    const QDate d = QDate::fromString(yyyymmdd.trimmed(), QStringLiteral("yyyyMMdd"));
    // Text that is not a full date goes back unchanged, so a half-typed value is not lost.
    if (!d.isValid())
        return yyyymmdd;
    return EndOfMonthAfter(0, d).toString(QStringLiteral("yyyyMMdd"));
}

bool RenewalRules::InventoryHeld(int plateId, int stickerId, int unstickerId, int salvageCertId) {
    return plateId > 0 || stickerId > 0 || unstickerId > 0 || salvageCertId > 0;
}

QString RenewalRules::RenewalTagClass(const QString& code, const QString& seriesTagType) {
    if (code.size() > 1 && code.at(1) == u'R')
        return code.left(1);
    if (code.size() > 5)
        return code;
    return seriesTagType.isEmpty() ? code : seriesTagType;
}

int RenewalRules::DefaultRenewalYear(bool temporaryTitle, int classGroup, const QDate& today) {
    // On 10 December 2024 the 30 days lead to 9 January, so the year is 2025.
    if (temporaryTitle)
        return today.addDays(30).year();
    return today.year() + (classGroup == 12 || classGroup == 13 ? 2 : 1);
}

RenewalRules::YearCheck RenewalRules::CheckYear(const QString& type, const QString& yearText,
                                                const QDate& currentExpiration, const QDate& today) {
    bool ok = false;
    int y = yearText.trimmed().toInt(&ok);
    // Year 0 lies below the reference year, so unreadable text fails the range test.
    if (!ok)
        y = 0;
    int r = today.year();
    if (in(type, {"SR", "SW"}))
        r = currentExpiration.isValid() ? currentExpiration.year() : y + 4;
    YearCheck c;
    c.inRange = r <= y && y <= r + 3;
    // For SR with a 2024 expiration, 2024 is in range with 0 years but does not pass; 2026 passes
    // with 2 years, and 2028 is out of range.
    c.passed = c.inRange && (type != QLatin1String("SR") || y - r > 0);
    if (c.inRange)
        c.years = y - r;
    return c;
}

QString RenewalRules::PeriodText(int years) {
    return years > 0 ? QString::number(years * 12) : QString();
}

QString RenewalRules::ExpirationWindowError(const QString& type, int m) {
    if (m < -12)
        return QString::fromLatin1(kExpiredTooLong);
    if (type == QLatin1String("ST"))
        return {};
    // SS turns the window round: -2 to 2 is the error, 3 or -3 is not.
    if (type == QLatin1String("SS"))
        return m >= -2 && m <= 2 ? QString::fromLatin1(kNotWithinTwo) : QString();
    if (m < -6)
        return QString::fromLatin1(kWithinSix);
    if (m > 2)
        return QString::fromLatin1(kWithinTwo);
    return {};
}

bool RenewalRules::CurrentExpirationValid(const QString& type, const QString& text, const QDate& date,
                                          const QDate& today, const QString& currentTagType, bool inventoryHeld) {
    // Fewer than 5 characters count as no date, which only these three tag types may have.
    if (text.trimmed().size() < 5)
        return in(currentTagType, {"B029", "B030", "VR244"});
    if (!date.isValid())
        return false;
    const int m = MonthsFromNow(date, today);
    if (type == QLatin1String("SR"))
        return m >= -6 && m <= 2;
    if (type == QLatin1String("ST"))
        return true;
    // For SS, -12 to -3 passes by itself; -13 or 3 passes only with inventory held, and -2 to 2
    // fails in either case.
    if (type == QLatin1String("SS"))
        return (m >= -12 && m <= -3) || ((m < -12 || m > 2) && inventoryHeld);
    return m >= -12 && m <= 2;
}

QDate RenewalRules::SubstituteExpiration(const QDate& currentExpiration, int year) {
    if (!currentExpiration.isValid())
        return {};
    int day = currentExpiration.day();
    // The day is cut to the month's length first, as QDate would be invalid for 29 February 2025.
    const int last = QDate(year, currentExpiration.month(), 1).daysInMonth();
    if (day > last)
        day = last;
    return QDate(year, currentExpiration.month(), day);
}

QString RenewalRules::StoredExpiration(const QString& type, const QString& expirationText, int defaultYear) {
    const int n = expirationText.size();
    // For SR "2026" is stored as "20260115"; 8 characters or an empty text skip this branch.
    if (n >= 1 && n <= 7) {
        const QString year = in(type, {"SR", "SW", "ST"}) ? expirationText : QString::number(defaultYear);
        return year + QStringLiteral("0115");
    }
    return expirationText;
}

QString RenewalRules::OwnCheckOf(bool physical, bool mailing) {
    if (physical && mailing)
        return QStringLiteral("B");
    if (physical)
        return QStringLiteral("A");
    if (mailing)
        return QStringLiteral("C");
    return {};
}

// "B" stands for both boxes, so each of these two readers accepts it beside its own letter.
bool RenewalRules::PhysicalChecked(const QString& c) { return c == QLatin1String("A") || c == QLatin1String("B"); }
bool RenewalRules::MailingChecked(const QString& c) { return c == QLatin1String("C") || c == QLatin1String("B"); }

bool RenewalRules::SameAsCompany(const QString& street, const QString& zip, const QString& companyStreet,
                                 const QString& companyZip) {
    const QString s = street.trimmed().toUpper();
    // Both ZIP codes are cut to five characters, so "21061-1234" equals "21061".
    const QString z = zip.trimmed().toUpper().left(5);
    if (s.isEmpty() || z.isEmpty())
        return false;
    return s == companyStreet.trimmed().toUpper() && z == companyZip.trimmed().toUpper().left(5);
}
