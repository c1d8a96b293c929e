/*
 * Checks the conversions behind the date, currency and map controls as plain function calls, with
 * no window or event loop. Dates go between storage text, display text and QDate, and amounts
 * between text, double and cents. Input that cannot be read has several outcomes, an invalid date,
 * a false result, zero or an EConvertError, and the tests pin down which function gives which.
 */
#include "core/forms/controls/CurrencyLogic.h"
#include "core/forms/controls/DateMaskLogic.h"
#include "core/config/EConvertError.h"
#include "core/forms/controls/MapItemList.h"

#include <gtest/gtest.h>

TEST(DateConversion, StorageRoundTripAndDisplay) {
    EXPECT_EQ(DateMaskLogic::dateToStorage(QDate(2024, 1, 5)), "20240105");
    EXPECT_EQ(DateMaskLogic::dateToStorage(QDate()), "");
    EXPECT_EQ(DateMaskLogic::storageToDate("20240105"), QDate(2024, 1, 5));
    EXPECT_EQ(DateMaskLogic::storageToDisplay("20240105"), "01/05/2024");
    // Storage text with a year alone keeps the blanks of the mask for month and day.
    EXPECT_EQ(DateMaskLogic::storageToDisplay("2024"), "  /  /2024");
}

TEST(DateConversion, StorageToDateNoDateAndErrors) {
    // Empty text, or eight digits that name no real day, gives an invalid date without an error.
    // Text of another form, such as one with dashes, throws.
    EXPECT_FALSE(DateMaskLogic::storageToDate("").isValid());
    EXPECT_FALSE(DateMaskLogic::storageToDate("00000000").isValid());
    EXPECT_FALSE(DateMaskLogic::storageToDate("20241305").isValid()); // month 13
    EXPECT_FALSE(DateMaskLogic::storageToDate("20240230").isValid());
    EXPECT_THROW(DateMaskLogic::storageToDate("2024-01-05"), EConvertError);
    EXPECT_THROW(DateMaskLogic::storageToDate("abc"), EConvertError);
}

TEST(DateConversion, EpochAndTwoDigitYears) {
    const int epoch = DateMaskLogic::epochFor(2026);
    // The epoch is the first year of a hundred-year window, here 1931 to 2030, so 31 falls at its
    // start and 30 at its end. A year already written in full passes through unchanged.
    EXPECT_EQ(epoch, 1931);
    EXPECT_EQ(DateMaskLogic::expandYear(31, epoch), 1931); // equal to the last two digits of 2031
    EXPECT_EQ(DateMaskLogic::expandYear(30, epoch), 2030); // one less
    EXPECT_EQ(DateMaskLogic::expandYear(26, epoch), 2026);
    EXPECT_EQ(DateMaskLogic::expandYear(2026, epoch), 2026);
    EXPECT_EQ(DateMaskLogic::epochFor(2095), 1900);
}

TEST(DateConversion, ParseTyped) {
    const int epoch = 1931;
    EXPECT_EQ(DateMaskLogic::parseTyped("1/5/26", false, epoch), QDate(2026, 1, 5));
    // Blanks left over from the mask are skipped around the day and year. In the month form below,
    // the date falls on the first.
    EXPECT_EQ(DateMaskLogic::parseTyped("01/ 5/2024  ", false, epoch), QDate(2024, 1, 5));
    EXPECT_EQ(DateMaskLogic::parseTyped("03/2026", true, epoch), QDate(2026, 3, 1));
    // A year with a digit missing is no year the clerk meant (read as it
    // stands it would be 0202), nor one before 1900 (a date typed over part
    // of another); two digits are a year of this century's window.
    for (const char* bad : {"02/30/2026", "13/01/2026", "1 /  /    ", "ab/01/2026", "0105", "12/01/202", "12/01/2",
                            "12/01/0202", "03/31/0331", "12/31/1899", "01/01/0001"}) {
        try {
            // A return without an exception goes on to the failure line, which names the text
            // wrongly accepted.
            DateMaskLogic::parseTyped(bad, false, epoch);
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.message().startsWith("Invalid input value: ")) << qPrintable(e.message());
        }
    }
    // The earliest year accepted, one day after the refused 12/31/1899.
    EXPECT_EQ(DateMaskLogic::parseTyped("01/01/1900", false, epoch), QDate(1900, 1, 1));
    EXPECT_EQ(DateMaskLogic::refusalText("12/01/202", "Delivery Date", false),
              "Invalid input value: 12/01/202\nDelivery Date takes a whole date, as mm/dd/yyyy.");
    // The last argument picks the form without days, mm/yyyy. An empty name, as in the next call,
    // drops the second line altogether.
    EXPECT_EQ(DateMaskLogic::refusalText("13/2026", "Period", true),
              "Invalid input value: 13/2026\nPeriod takes a whole date, as mm/yyyy.");
    EXPECT_EQ(DateMaskLogic::refusalText("12/01/202", "", false), "Invalid input value: 12/01/202");
    EXPECT_TRUE(DateMaskLogic::isBlankText("  /  /    "));
    EXPECT_FALSE(DateMaskLogic::isBlankText("00/00/0000"));
    EXPECT_TRUE(DateMaskLogic::isZeroText("00/00/0000"));
}

TEST(MoneyConversion, ParseTextForms) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"$12.50", 12.5}, {"($12.00)", -12.0}, {"-5", -5.0}, {"$1,234.56", 1234.56}, {"", 0.0}, {"abc", 0.0},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so the cases that give 0 prove that the result was
        // written. Text without any number, such as abc, counts as zero and succeeds.
        double v = 99;
        EXPECT_TRUE(CurrencyLogic::parseText(c.text, v)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    // Two points make parseText fail, and the caller's value must stay as it was.
    double keep = 7.0;
    EXPECT_FALSE(CurrencyLogic::parseText("1.2.3", keep));
    EXPECT_DOUBLE_EQ(keep, 7.0);
}

TEST(MoneyConversion, CentsRoundHalfToEven) {
    // 0.125 is 12.5 cents and goes to the even 12, while 0.375 is 37.5 and goes to 38. Both
    // fractions are exact in binary, so these are true ties.
    EXPECT_EQ(CurrencyLogic::toCents(0.125), 12);
    EXPECT_EQ(CurrencyLogic::toCents(0.375), 38);
    EXPECT_EQ(CurrencyLogic::toCents(-0.125), -12);
    EXPECT_EQ(CurrencyLogic::toCents(12.5), 1250);
    EXPECT_THROW(CurrencyLogic::toCents(3e9), EConvertError);
    EXPECT_EQ(CurrencyLogic::centsFromText("1250"), 1250);
    // The text has to be a whole number of cents; a point in it makes the result 0.
    EXPECT_EQ(CurrencyLogic::centsFromText("12.50"), 0);
}

// A key typed into a shown amount lands among its digits where the caret
// stands; the display's sign, separators and a zero amount are no obstacle.
TEST(MoneyConversion, TheShownAmountAsTypingText) {
    // The caret is counted in characters kept: in $1,234.00 a caret at 3 has only the 1 before it
    // and becomes 1. At 9 it stands behind the dropped .00 and becomes 4. With the implied decimal
    // .00 is kept, and a bracketed amount puts the caret behind its minus.
    struct Case {
        const char* shown;
        int caret;
        bool impliedDecimal;
        const char* text;
        int caretAfter;
    } cases[] = {
        {"$0.00", 0, false, "", 0},         {"$0.00", 5, false, "", 0},
        {"$0.00", 2, true, "", 0},          {"$1,234.00", 0, false, "1234", 0},
        {"$1,234.00", 1, false, "1234", 0}, {"$1,234.00", 3, false, "1234", 1},
        {"$1,234.00", 6, false, "1234", 4}, {"$1,234.00", 9, false, "1234", 4},
        {"$12.34", 6, false, "12.34", 5},   {"$12.34", 4, false, "12.34", 3},
        {"$12.00", 6, true, "12.00", 5},    {"($5.00)", 0, false, "-5", 1},
        {"($5.00)", 7, false, "-5", 2},     {"($5.50)", 7, false, "-5.50", 5},
    };
    for (const Case& c : cases) {
        const CurrencyLogic::TypingText typing = CurrencyLogic::typingText(c.shown, c.caret, c.impliedDecimal);
        EXPECT_EQ(typing.text, c.text) << c.shown << " at " << c.caret;
        EXPECT_EQ(typing.caret, c.caretAfter) << c.shown << " at " << c.caret;
    }
}

TEST(MoneyConversion, DisplayFormat) {
    EXPECT_EQ(CurrencyLogic::format(0), "$0.00");
    EXPECT_EQ(CurrencyLogic::format(12.5), "$12.50");
    EXPECT_EQ(CurrencyLogic::format(-12), "($12.00)");
    EXPECT_EQ(CurrencyLogic::format(1234567.891), "$1,234,567.89");
    // Rounds to zero cents, so it must not appear as a negative amount in brackets.
    EXPECT_EQ(CurrencyLogic::format(-0.001), "$0.00");
    // A format passed in replaces the dollar sign and brackets, and negatives get a plain minus.
    EXPECT_EQ(CurrencyLogic::format(5, "0.00"), "5.00");
    EXPECT_EQ(CurrencyLogic::format(-5, "0.00"), "-5.00");
}

TEST(MapItems, CodeAndDescriptionMapping) {
    const QStringList items{"Maryland|MD", "Virginia|VA", "NONE", "Other|MD"};
    const QString d = "|";
    EXPECT_EQ(MapItemList::codeOfDescription(items, "Virginia", d), "VA");
    EXPECT_EQ(MapItemList::codeOfDescription(items, "NONE", d), "NONE");
    EXPECT_EQ(MapItemList::codeOfDescription(items, "virginia", d), "");
    EXPECT_EQ(MapItemList::indexOfCode(items, "MD", d), 0); // first match wins
    EXPECT_EQ(MapItemList::indexOfCode(items, "NONE", d), 2);
    EXPECT_EQ(MapItemList::indexOfCode(items, "XX", d), -1);
    // Only the first bar splits an item; later ones belong to the code.
    EXPECT_EQ(MapItemList::descriptionPart("A|B|C", d), "A");
    EXPECT_EQ(MapItemList::codePart("A|B|C", d), "B|C");
    // Codes are cut at 100 characters, so 150 come back as 100.
    EXPECT_EQ(MapItemList::codePart("A|" + QString(150, 'x'), d).size(), 100);
}
