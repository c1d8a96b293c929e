/*
 * Tests the check digit of a VIN, its ninth character, from two sides: a table of whole texts
 * judged valid or not, and the digit worked out for VINs that may carry a wrong one.
 */
#include "services/vin/VinCheckDigit.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

TEST(VinCheckDigit, Table) {
    // Seventeen ones pass because the position weights add up to 89, and 89 mod 11 is 1.
    const struct {
        const char* vin;
        bool valid;
        const char* why;
    } cases[] = {
        {"1HGCM82633A004352", true, "valid, digit 3"},
        {"1HGCM82643A004352", false, "wrong check digit"},
        {"1M8GDM9AXKP042788", true, "remainder 10 needs X"},
        {"1M8GDM9A0KP042788", false, "remainder 10 with a digit"},
        {"1M8GDM9AxKP042788", false, "lower-case x"},
        {"1hgcm82633a004352", false, "lower-case letters"},
        {"1HGCM82633A00435", false, "16 characters"},
        {"", false, "empty"},
        {"1HGCM82633A004352 ", true, "longer text is cut to 17"},
        {"1HGCM82633A004352Z", true, "18 characters cut to 17"},
        {"1HGCI82633A004352", false, "letter I"},
        {"1HGCO82633A004352", false, "letter O"},
        {"1HGCQ82633A004352", false, "letter Q"},
        {"1FTEW1EP0MFA12345", true, "valid, digit 0"},
        {"3N1AB7APXHY123456", true, "valid, X"},
        {"11111111111111111", true, "all ones"},
        {"1HGCM8263-A004352", false, "punctuation"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VinCheckDigitValid(QString::fromLatin1(c.vin)), c.valid) << c.vin << " (" << c.why << ")";
}

TEST(VinCheckDigit, ExpectedDigit) {
    EXPECT_EQ(VinExpectedCheckDigit("1M8GDM9A0KP042788"), QChar('X'));
    // The ninth position weighs 0, so the wrong 0 there leaves the sum at 311, and 311 mod 11 is
    // 3.
    EXPECT_EQ(VinExpectedCheckDigit("1HGCM82603A004352"), QChar('3'));
    EXPECT_TRUE(VinExpectedCheckDigit("1HGCM82633A00435").isNull());
    EXPECT_TRUE(VinExpectedCheckDigit("IHGCM82633A004352").isNull());
}
