/*
 * Exercises the serial template functions and the New Inventory check on literal strings, with no
 * fixture or database, so the tests share no state and can run in any order. The rules build on
 * each other: a serial is first matched against its templates, then stepped with carries, then
 * compared to find overlapping ranges. The last test runs the combined check, which takes the
 * overlap rule as a callback and so needs no stock tables.
 */
#include "inventory/stock/SerialTemplates.h"

#include "inventory/windows/TInvNewForm.h"

#include <gtest/gtest.h>

using namespace inv;

// The serial check: one row per rule (templates, literal digits, "O", lengths, free templates).
TEST(SerialTemplates, ValidateSerialTable) {
    // The begin template caps the length and the end template sets the minimum: under "aa999" for
    // both, "AB1234" is too long and "AB12" too short. With an empty end template there is no
    // minimum, so even an empty serial passes.
    const struct {
        const char* serial;
        const char* begin;
        const char* end;
        bool valid;
    } cases[] = {
        {"B0123", "A0999", "C0999", true},  // letter within A..C, literal 0
        {"D0123", "A0999", "C0999", false}, // letter past the end letter
        {"B1123", "A0999", "C0999", false}, // literal "0" required
        {"AB123", "aa999", "aa999", true},
        {"A1123", "aa999", "aa999", false},  // letter required
        {"ABC12", "aa999", "aa999", false},  // digit required
        {"AO123", "aa999", "aa999", false},  // "O" refused
        {"AO123", "######", "", false},      // "O" refused under "######" too
        {"AO1234", "#######", "", true},     // "#######" allows "O"
        {"AB1234", "aa999", "aa999", false}, // longer than the begin template
        {"AB12", "aa999", "aa999", false},   // shorter than the end template
        {"AB 12", "#######", "", false},     // blank
        {"ANYTHI", "######", "######", true},
        {"ANYTHIN", "######", "", false}, // longer than "######"
        {"", "aa999", "", true},
        {"A-12", "a-99", "a-99", true}, // other characters: no condition
    };
    // EXPECT keeps the loop going after a failed row, and the streamed serial and template tell
    // which row it was.
    for (const auto& c : cases)
        EXPECT_EQ(ValidateSerial(c.serial, c.begin, c.end), c.valid) << c.serial << " " << c.begin;
}

// Stepping skips the refused letter "O", so AN999 goes to AP000. Under "######" only digits step
// and a carry passes over letters: in A1B9 the 9 wraps to 0 and the 1 becomes 2, giving A2B0.
TEST(SerialTemplates, SteppingAndCarries) {
    const struct {
        const char* serial;
        const char* tmpl;
        int steps;
        const char* expected;
    } cases[] = {
        {"AA001", "aa999", 2, "AA003"},    {"AA999", "aa999", 1, "AB000"}, {"AN999", "aa999", 1, "AP000"},
        {"AB998", "aa999", 1, "AB999"},    {"AB998", "aa999", 2, "AC000"}, {"123ZZ", "999aa", 1, "124ZZ"},
        {"ABC123", "######", 1, "ABC124"}, {"A1B9", "######", 1, "A2B0"},  {"AZ999", "aa999", 1, "BA000"},
        {"AA001", "aa999", 0, "AA001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IncrementSerial(c.serial, c.tmpl, c.steps), c.expected) << c.serial << " +" << c.steps;
    // NextSerial changes its argument in place, while IncrementSerial returns the result.
    QString s = "12X";
    NextSerial(s, "9xx", 1); // "x" resolves to "9" over a digit, "a" over a letter
    EXPECT_EQ(s, "13X");
    s = "19Z";
    NextSerial(s, "9xx", 1); // digits step before letters
    EXPECT_EQ(s, "20Z");
}

TEST(SerialTemplates, CarryOutIsAnError) {
    // The letters ABC have room left, but under "######" they take no carry, so 999 has nowhere to
    // go.
    EXPECT_THROW(IncrementSerial("ABC999", "######", 1), ESerialStep);
    EXPECT_THROW(IncrementSerial("ZZ999", "aa999", 1), ESerialStep);
    EXPECT_THROW(IncrementSerial("AB12", "", 1), ESerialStep); // no step position
}

TEST(SerialTemplates, CompareOverlapAndCount) {
    // Digits compare as text, not as numbers: "9" sorts after "10", and "0123" before "123".
    EXPECT_GT(CompareSerials("A9", "A10"), 0);
    EXPECT_LT(CompareSerials("AB0123", "AB123"), 0);
    // Equal because both hold the letters AB and the digits 12 in the same order, however they are
    // interleaved.
    EXPECT_EQ(CompareSerials("1A2B", "AB12"), 0);
    // Range ends are inclusive, so sharing just AA003 is an overlap.
    EXPECT_TRUE(RangesOverlap("AA001", "AA003", "AA003", "AA010"));
    EXPECT_TRUE(RangesOverlap("AA001", "AA020", "AA003", "AA010"));
    EXPECT_FALSE(RangesOverlap("AA011", "AA020", "AA003", "AA010"));
    // Starting at -1 shows that the parsed 0 was really written.
    int n = -1;
    EXPECT_TRUE(ParseBatchCount("0", n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(ParseBatchCount("65535", n));
    EXPECT_FALSE(ParseBatchCount("65536", n));
    EXPECT_FALSE(ParseBatchCount("12a", n));
    EXPECT_FALSE(ParseBatchCount("", n));
    EXPECT_FALSE(ParseBatchCount("-1", n));
}

// The New Inventory checks run in order; the first failure names its message and control.
TEST(SerialTemplates, NewInventoryChecksInOrder) {
    const auto overlapsAA003 = [](const QString& low, const QString& high) {
        return RangesOverlap(low, high, "AA003", "AA010");
    };
    // Early rows carry a bad count as well, so they also prove that the serial formats are
    // reported first. The count includes the beginning serial: AA001 with a count of 3 ends at
    // AA003, two steps on.
    const struct {
        const char* beg;
        const char* end;
        const char* count;
        const char* message;
        TInvNewCheck::Focus focus;
    } cases[] = {
        {"A1001", "AA003", "x", "The beginning serial does not match the required format.",
         TInvNewCheck::BegSerial},
        {"AA001", "AAO03", "x", "The ending serial does not match the required format.",
         TInvNewCheck::EndSerial},
        {"AA001", "AA003", "3x", "The batch count must only contain numeric characters.",
         TInvNewCheck::BatchCount},
        {"AA001", "AA003", "0", "The batch count must be at least 1.", TInvNewCheck::BatchCount},
        {"AA001", "AA004", "3", "The ending serial number should be AA003 using a batch count of 3.",
         TInvNewCheck::EndSerial},
        {"AA001", "AA003", "3",
         "Using the beginning serial and ending serial specified, duplicate inventory would be generated.  "
         "Inventory not added.",
         TInvNewCheck::BegSerial},
    };
    for (const auto& c : cases) {
        const TInvNewCheck r = CheckNewInventory("aa999", "aa999", c.beg, c.end, c.count, overlapsAA003);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Message, c.message);
        EXPECT_EQ(r.FocusOn, c.focus);
    }
    // AA011 lies just past the taken range ending at AA010, and AA011 to AA013 is exactly three
    // serials.
    const TInvNewCheck ok = CheckNewInventory("aa999", "aa999", "AA011", "AA013", "3", overlapsAA003);
    EXPECT_TRUE(ok.Ok);
    EXPECT_EQ(ok.Count, 3);
}
