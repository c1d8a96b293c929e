#pragma once

#include <QDate>
#include <QString>

// Date rules of the plate and renewal pages, the inventory-held test, and
// the rules of the Renewal/Sub and Duplicate pages that need no screen.
// "today" is always passed in, so the rules are tested with any date.
class RenewalRules {
public:
    // The last day of the month lying `months` months after the month of
    // `date` (0: date's own month). A year of 1990 or earlier is first taken
    // as 100 years later.
    static QDate EndOfMonthAfter(int months, const QDate& date);
    // (month of date - month of today) + 12 x (year of date - year of today).
    static int MonthsFromNow(const QDate& date, const QDate& today);
    // A date field snapped to the last day of its month ("yyyymmdd"; empty stays empty).
    static QString SnapToMonthEnd(const QString& yyyymmdd);
    // True when any of the plate, sticker, unsticker or salvage-certificate ids is above 0.
    static bool InventoryHeld(int plateId, int stickerId, int unstickerId, int salvageCertId);

    // The plate class whose group the renewal rules use, from the current
    // tag type's code: second character "R" gives the first character; more
    // than 5 characters are used as they are; otherwise the inventory series
    // tag type of that code (seriesTagType, empty when there is none) or the code.
    static QString RenewalTagClass(const QString& code, const QString& seriesTagType);
    // Temporary-title deals: the year of today + 30 days; otherwise the
    // current year + 1, or + 2 for class group 12 or 13.
    static int DefaultRenewalYear(bool temporaryTitle, int classGroup, const QDate& today);

    struct YearCheck {
        bool passed = false;
        bool inRange = false; // R <= Y <= R + 3: the years count is Y - R
        int years = 0;
    };
    // The year check of the new expiration year. type SR and SW take the
    // current tag expiration's year as reference (none: the check fails),
    // other types the current year; SR also needs at least one year.
    static YearCheck CheckYear(const QString& type, const QString& yearText, const QDate& currentExpiration,
                               const QDate& today);
    // "12", "24", "36" or empty for a years count not above 0.
    static QString PeriodText(int years);

    // The error a current tag expiration M months from now raises (empty: none).
    static QString ExpirationWindowError(const QString& type, int monthsFromNow);
    // The current tag expiration's validator (text as typed, date when readable).
    static bool CurrentExpirationValid(const QString& type, const QString& text, const QDate& date,
                                       const QDate& today, const QString& currentTagType, bool inventoryHeld);
    // ST: the current expiration's month and day in `year`; 29 February goes to
    // 28 February in a year without it.
    static QDate SubstituteExpiration(const QDate& currentExpiration, int year);
    // The stored new expiration at save: a year (1 to 7 characters) gets
    // "0115" (for types other than SR, SW, ST the default year is used);
    // anything else is stored as it is.
    static QString StoredExpiration(const QString& type, const QString& expirationText, int defaultYear);
    // OwnCheck of the two "Change Address" boxes: "A", "C", "B" or empty.
    static QString OwnCheckOf(bool physical, bool mailing);
    static bool PhysicalChecked(const QString& ownCheck);
    static bool MailingChecked(const QString& ownCheck);
    // An address equal to the active company's (street and first five ZIP
    // characters, upper-cased and trimmed; empty is never equal).
    static bool SameAsCompany(const QString& street, const QString& zip, const QString& companyStreet,
                              const QString& companyZip);
    // Duplicate title: RepPlateType at save and the box at load.
    static QString DealerDuplicateStored(bool checked) { return checked ? QStringLiteral("YNY") : QStringLiteral("YNN"); }
    static bool DealerDuplicateChecked(const QString& repPlateType) {
        return repPlateType.size() > 2 && repPlateType.at(2) == u'Y';
    }

    // Messages.
    static const char* const kExpiredTooLong;
    static const char* const kWithinSix;
    static const char* const kWithinTwo;
    static const char* const kNotWithinTwo;
    static const char* const kFutureInspection;
};
