/*
 * Checks how a fixed-width fee line is cut into twelve amounts in cents and how cents are written
 * as text. Lines without the marker, short lines and unreadable columns must yield zeros instead
 * of an error.
 */
#include "core/data/TFeeBreakdown.h"

#include <gtest/gtest.h>

namespace {
// A fee line: 4 characters, "D", 1 character, then the columns.
QString line(const QString& columns) { return QStringLiteral("0000D ") + columns; }
} // namespace

TEST(FeeBreakdown, ReadsEveryColumnByPosition) {
    //            1      2      3      4    5    6    7   9 8    9    10   11     12
    const QString msg = line("0001000" "0000200" "0000300" "00400" "00500" "00600" "0700" "1" "00800" "23456"
                             "01000" "0011000" "0012000");
    // 6 characters of prefix and 70 of columns; a miscounted literal would shift every amount
    // after it.
    ASSERT_EQ(msg.size(), 76);
    const TFeeBreakdown b = ParseFeeBreakdown(msg);
    EXPECT_EQ(b.Amount1, 1000);
    EXPECT_EQ(b.Amount2, 200);
    EXPECT_EQ(b.Amount3, 300);
    EXPECT_EQ(b.Amount4, 400);
    EXPECT_EQ(b.Amount5, 500);
    EXPECT_EQ(b.Amount6, 600);
    EXPECT_EQ(b.Amount7, 700);
    EXPECT_EQ(b.Amount8, 800);
    // Put together from two places: the 1 before amount 8 and the 23456 after it.
    EXPECT_EQ(b.Amount9, 123456);
    EXPECT_EQ(b.Amount10, 1000);
    EXPECT_EQ(b.Amount11, 11000);
    EXPECT_EQ(b.Amount12, 12000);
    for (int i = 1; i <= 12; ++i)
        EXPECT_NE(b.amount(i), 0) << i;
    // An index past the twelve amounts gives 0.
    EXPECT_EQ(b.amount(13), 0);
}

TEST(FeeBreakdown, OtherLinesAndGapsGiveZeros) {
    const TFeeBreakdown zero{};
    EXPECT_EQ(ParseFeeBreakdown(QString()), zero);
    EXPECT_EQ(ParseFeeBreakdown("000D"), zero);
    // The marker must be a capital D.
    EXPECT_EQ(ParseFeeBreakdown("0000d 0001000"), zero);
    EXPECT_EQ(ParseFeeBreakdown("REGISTRATION ACCEPTED"), zero);

    // Only 30 characters: amounts 1-3 and a partial amount 4 from 28-30.
    const TFeeBreakdown shortLine = ParseFeeBreakdown(line("0000001" "0000002" "0000003" "123"));
    EXPECT_EQ(shortLine.Amount1, 1);
    EXPECT_EQ(shortLine.Amount3, 3);
    EXPECT_EQ(shortLine.Amount4, 123);
    for (int i = 5; i <= 12; ++i)
        EXPECT_EQ(shortLine.amount(i), 0) << i;

    // Blank columns, leading blanks, signs and letters.
    const TFeeBreakdown mixed = ParseFeeBreakdown(line("       " "    250" "-000010" "12a45"));
    EXPECT_EQ(mixed.Amount1, 0);
    EXPECT_EQ(mixed.Amount2, 250);
    EXPECT_EQ(mixed.Amount3, -10);
    // One letter voids the whole column: 12a45 gives 0, not 12.
    EXPECT_EQ(mixed.Amount4, 0);

    // Amount 9 is character 47 and 53-57, independent of 7 and 8.
    QString nine = line(QString(70, ' '));
    // Indexes count from 0, so 46 is character 47 and 52 is character 53.
    nine[46] = '1';
    nine.replace(52, 5, "23456");
    EXPECT_EQ(ParseFeeBreakdown(nine).Amount9, 123456);
    EXPECT_EQ(ParseFeeBreakdown(nine).Amount7, 0);
    EXPECT_EQ(ParseFeeBreakdown(nine).Amount8, 0);
}

TEST(FeeBreakdown, CentsToText) {
    // -5 needs its sign although the whole part is 0, and INT32_MIN has no positive int to negate
    // into.
    const std::pair<int, const char*> cases[] = {
        {0, "0.00"}, {5, "0.05"}, {7, "0.07"}, {100, "1.00"}, {123456, "1234.56"}, {3550, "35.50"},
        {2147483647, "21474836.47"}, {-5, "-0.05"}, {-123456, "-1234.56"}, {INT32_MIN, "-21474836.48"},
    };
    for (const auto& [cents, text] : cases)
        EXPECT_EQ(CentsToText(cents), text) << cents;
}
