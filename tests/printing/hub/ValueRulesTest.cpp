/*
 * Pins the exact text the report value rules give for stored strings, including empty, non-numeric
 * and short ones.
 */
#include "printing/hub/ReportValueRules.h"

#include <gtest/gtest.h>

TEST(ValueRules, TextsOfStoredValues) {
    using namespace ReportValueRules;
    EXPECT_EQ(MoneyText("ABC"), "0.00");
    EXPECT_EQ(MoneyText(""), "0.00");
    // The digits count cents, so 3550 becomes 35.50; the leading blank is ignored.
    EXPECT_EQ(MoneyText(" 3550"), "35.50");
    EXPECT_EQ(DateText(""), "");
    EXPECT_EQ(DateText("20231105"), "11/05/2023");
    EXPECT_EQ(CustomerNumber("123456789"), "XXXXX6789");
    EXPECT_EQ(CustomerNumber("1234"), "1234");
    EXPECT_EQ(StickerNumber("unASSIGNED"), "");
    EXPECT_EQ(StickerNumber("S123"), "S123");
    EXPECT_EQ(CityLine("BALTIMORE", "MD", "21201"), "BALTIMORE, MD 21201");
    EXPECT_EQ(CityLine("", "MD", "21201"), ", MD 21201");
    // With the last argument true, an empty city drops the state and ZIP too.
    EXPECT_EQ(CityLine("", "MD", "21201", true), "");
    EXPECT_EQ(NameInReadingOrder("JOHN", "Q", "SMITH"), "JOHN Q SMITH");
}
