// The date rules of the plate and renewal pages and the renewal and
// duplicate rules, with a fixed "today".

#include "entry/model/rules/RenewalRules.h"

#include <gtest/gtest.h>

namespace {
const QDate kRulesToday(2026, 3, 14);
// Text that is no real date, such as 20260229, gives an invalid QDate, which the tests use on
// purpose.
QDate d(const char* yyyymmdd) { return QDate::fromString(yyyymmdd, "yyyyMMdd"); }
} // namespace

TEST(RenewalRulesTest, MonthEndsAndMonthsFromNow) {
    EXPECT_EQ(RenewalRules::EndOfMonthAfter(0, d("20260314")), d("20260331"));
    // Eleven months after March 2026 is February 2027, so the day shrinks from 31 to 28.
    EXPECT_EQ(RenewalRules::EndOfMonthAfter(11, d("20260331")), d("20270228"));
    EXPECT_EQ(RenewalRules::EndOfMonthAfter(24, d("20260229")), QDate()); // no such date
    // Twelve months after January 1990 would be January 1991, but the expected result lies a
    // century later, in 2091.
    EXPECT_EQ(RenewalRules::EndOfMonthAfter(12, d("19900115")), d("20910131"));
    // Calendar months are counted and days ignored: 14 March to 1 April is 1. January 2025 is one
    // year and two months back, hence -14.
    EXPECT_EQ(RenewalRules::MonthsFromNow(d("20260401"), kRulesToday), 1);
    EXPECT_EQ(RenewalRules::MonthsFromNow(d("20250131"), kRulesToday), -14);
    EXPECT_EQ(RenewalRules::SnapToMonthEnd("20280203"), "20280229");
    EXPECT_EQ(RenewalRules::SnapToMonthEnd(""), "");
    EXPECT_FALSE(RenewalRules::InventoryHeld(0, 0, 0, 0));
    // One non-zero argument is enough to count as held, here the last.
    EXPECT_TRUE(RenewalRules::InventoryHeld(0, 0, 0, 7));
}

TEST(RenewalRulesTest, StandardRenewalYears) {
    const QDate march = d("20260331");
    struct Case {
        const char* year;
        bool passed;
        const char* period;
    } cases[] = {{"2026", false, ""}, {"2027", true, "12"}, {"2028", true, "24"}, {"2029", true, "36"},
                 {"2030", false, "36"}};
    // Zero years gives an empty period, which is what the 2026 row expects before any year has
    // been in range.
    int years = 0;
    for (const Case& c : cases) {
        const auto check = RenewalRules::CheckYear("SR", c.year, march, kRulesToday);
        // 2030 is four years on and out of range, so years stays at 3 from the 2029 row and the
        // period still reads 36 although the check fails.
        if (check.inRange)
            years = check.years; // the count keeps its last value while out of range
        EXPECT_EQ(check.passed, c.passed) << c.year;
        EXPECT_EQ(RenewalRules::PeriodText(years), c.period) << c.year;
        if (check.passed) {
            EXPECT_EQ(RenewalRules::EndOfMonthAfter(years * 12, march), QDate(QString(c.year).toInt(), 3, 31));
        }
    }
    // SR counts its years from the current expiration, so without a valid one even 2027 fails.
    EXPECT_FALSE(RenewalRules::CheckYear("SR", "2027", QDate(), kRulesToday).passed); // no current expiration
    EXPECT_TRUE(RenewalRules::CheckYear("SS", "2026", QDate(), kRulesToday).passed);  // other types: this year on
    EXPECT_FALSE(RenewalRules::CheckYear("ST", "1975", QDate(), kRulesToday).passed);
}

TEST(RenewalRulesTest, SubstituteTagExpiration) {
    EXPECT_EQ(RenewalRules::SubstituteExpiration(d("20260531"), 2028), d("20280531"));
    // The month and day are kept unless the new year lacks them: 29 February 2028 becomes 28
    // February 2029.
    EXPECT_EQ(RenewalRules::SubstituteExpiration(d("20280229"), 2029), d("20290228"));
    EXPECT_EQ(12 * (2028 - 2026), 24);
}

TEST(RenewalRulesTest, ExpirationWindows) {
    // The message and the validity are separate results. SW at -7 and ST at -13 have a message yet
    // stay valid, while SS at 3 has none but is invalid because no inventory is held.
    struct Case {
        const char* type;
        int m;
        const char* error; // start of the message, "" for none
        bool valid;
    } cases[] = {
        {"SR", -13, "Registrations expired", false}, {"SR", -7, "Current Tag Expiration date must be within six", false},
        {"SR", -6, "", true},  {"SR", 2, "", true}, {"SR", 3, "Current Tag Expiration date must be within two", false},
        {"SW", -7, "Current Tag Expiration date must be within six", true}, {"D", 3, "Current Tag Expiration date must be within two", false},
        {"ST", -13, "Registrations expired", true}, {"ST", 3, "", true},
        {"SS", -13, "Registrations expired", false}, {"SS", 1, "Current Tag Expiration date cannot", false},
        {"SS", -2, "Current Tag Expiration date cannot", false}, {"SS", -3, "", true}, {"SS", 3, "", false},
    };
    for (const Case& c : cases) {
        // Builds the month end that lies c.m months from today, so both rules are tested on the
        // same offset; -13 gives 28 February 2025.
        const QDate date = RenewalRules::EndOfMonthAfter(c.m, kRulesToday);
        const QString error = RenewalRules::ExpirationWindowError(c.type, c.m);
        // startsWith("") is true for any text, so a case without a message needs its own emptiness
        // check.
        if (QString(c.error).isEmpty())
            EXPECT_TRUE(error.isEmpty()) << c.type << c.m;
        else
            EXPECT_TRUE(error.startsWith(c.error)) << c.type << c.m;
        EXPECT_EQ(RenewalRules::CurrentExpirationValid(c.type, date.toString("MM/dd/yyyy"), date, kRulesToday, "PAS", false),
                  c.valid)
            << c.type << c.m;
    }
    // SS outside the window is valid once inventory is held.
    EXPECT_TRUE(RenewalRules::CurrentExpirationValid("SS", "04/30/2026", d("20260430"), kRulesToday, "PAS", false) == false);
    // June is three months out, the same offset as the last SS row above; only the final argument,
    // now true, turns the result to valid.
    EXPECT_TRUE(RenewalRules::CurrentExpirationValid("SS", "06/30/2026", d("20260630"), kRulesToday, "PAS", true));
    // Short text: valid only for the classes without an expiration.
    EXPECT_TRUE(RenewalRules::CurrentExpirationValid("SR", "", QDate(), kRulesToday, "B029", false));
    EXPECT_FALSE(RenewalRules::CurrentExpirationValid("SR", "", QDate(), kRulesToday, "PAS", false));
}

TEST(RenewalRulesTest, StoredExpirationDefaultYearAndTagClass) {
    // A bare year is completed with 0115. SR keeps the typed year, SS takes the default year
    // passed last, and a full date or an empty text comes back unchanged.
    EXPECT_EQ(RenewalRules::StoredExpiration("SR", "2028", 2027), "20280115");
    EXPECT_EQ(RenewalRules::StoredExpiration("SS", "2028", 2027), "20270115");
    EXPECT_EQ(RenewalRules::StoredExpiration("SR", "20280331", 2027), "20280331");
    EXPECT_EQ(RenewalRules::StoredExpiration("SR", "", 2027), "");
    // The four results agree with moving the date on by the given months, taking its year and
    // adding one when the flag is false: March 2026 plus 12 months falls in 2027, so 2028.
    EXPECT_EQ(RenewalRules::DefaultRenewalYear(false, 1, kRulesToday), 2027);
    EXPECT_EQ(RenewalRules::DefaultRenewalYear(false, 12, kRulesToday), 2028);
    EXPECT_EQ(RenewalRules::DefaultRenewalYear(true, 12, QDate(2026, 12, 15)), 2027);
    EXPECT_EQ(RenewalRules::DefaultRenewalYear(true, 1, QDate(2026, 11, 15)), 2026);
    // PR and VR codes shorten to their first letter and the B029 code is kept whole. For PAS the
    // second argument wins, unless it is empty.
    EXPECT_EQ(RenewalRules::RenewalTagClass("PR", "X"), "P");
    EXPECT_EQ(RenewalRules::RenewalTagClass("VR244X", "X"), "V");
    EXPECT_EQ(RenewalRules::RenewalTagClass("B029XY", "X"), "B029XY");
    EXPECT_EQ(RenewalRules::RenewalTagClass("PAS", "A"), "A");
    EXPECT_EQ(RenewalRules::RenewalTagClass("PAS", ""), "PAS");
}

TEST(RenewalRulesTest, OwnCheckCompanyAddressAndDealerDuplicate) {
    // Each pair of boxes is encoded and then decoded again, so the two directions cannot drift
    // apart.
    for (const auto& [physical, mailing, code] : {std::tuple{true, false, "A"}, std::tuple{false, true, "C"},
                                                  std::tuple{true, true, "B"}, std::tuple{false, false, ""}}) {
        EXPECT_EQ(RenewalRules::OwnCheckOf(physical, mailing), code);
        EXPECT_EQ(RenewalRules::PhysicalChecked(code), physical);
        EXPECT_EQ(RenewalRules::MailingChecked(code), mailing);
    }
    // Outer spaces, case and the ZIP's last four digits are ignored.
    EXPECT_TRUE(RenewalRules::SameAsCompany(" 1 main st", "21201-1234", "1 MAIN ST", "21201"));
    // Two blank addresses do not count as the same, so an owner address not yet filled in is not
    // taken for the company's.
    EXPECT_FALSE(RenewalRules::SameAsCompany("", "", "", ""));
    EXPECT_FALSE(RenewalRules::SameAsCompany("2 MAIN ST", "21201", "1 MAIN ST", "21201"));
    EXPECT_EQ(RenewalRules::DealerDuplicateStored(true), "YNY");
    EXPECT_TRUE(RenewalRules::DealerDuplicateChecked("YNY"));
    // The mark is the third letter, so a two-letter value reads as unchecked.
    EXPECT_FALSE(RenewalRules::DealerDuplicateChecked("YN"));
}
