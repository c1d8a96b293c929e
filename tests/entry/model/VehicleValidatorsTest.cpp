// The vehicle page's insurance, inspection and trade-in rules as tables over
// a fixed day.

#include "entry/model/vehicle/VehicleValidators.h"

#include <gtest/gtest.h>

namespace {

const QDate kValidatorsToday(2026, 12, 14);

QString daysAgo(int days) {
    return kValidatorsToday.addDays(-days).toString(QStringLiteral("yyyyMMdd"));
}

using V = VehicleValidators;

} // namespace

TEST(VehicleValidators, TradeTitleNumber) {
    const std::pair<const char*, TValStatus> cases[] = {
        {"TEMP", vsValid},      {" TEMP", vsInvalid},    {"12345678", vsValid}, {"1234567", vsInvalid},
        {"123456789", vsInvalid}, {"1234567A", vsInvalid}, {"", vsInvalid},       {"temp", vsInvalid},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(V::TradeTitleNumber(text), expected) << text;
}

TEST(VehicleValidators, TradeDateAndItsWarning) {
    EXPECT_EQ(V::TradeDate(daysAgo(0), kValidatorsToday), vsValid);
    EXPECT_EQ(V::TradeDate(daysAgo(90), kValidatorsToday), vsValid);
    EXPECT_EQ(V::TradeDate(daysAgo(91), kValidatorsToday), vsInvalid);
    EXPECT_EQ(V::TradeDate(daysAgo(-1), kValidatorsToday), vsInvalid);
    EXPECT_EQ(V::TradeDate("", kValidatorsToday), vsInvalid);
    EXPECT_EQ(V::TradeDateWarning(daysAgo(90), kValidatorsToday), "");
    EXPECT_EQ(V::TradeDateWarning(daysAgo(91), kValidatorsToday),
              "Trade dates may NOT be any older than 90 days from current system date");
    EXPECT_EQ(V::TradeDateWarning(daysAgo(-1), kValidatorsToday), "Date may not be greater than the current date");
    EXPECT_EQ(V::TradeDateWarning("", kValidatorsToday), "");
}

TEST(VehicleValidators, SafetyInspectionDate) {
    struct Case {
        const char* status;
        const char* ptc;
        bool newVehicle;
        QString date;
        TValStatus expected;
    };
    const Case cases[] = {
        {"I", "N", false, daysAgo(3653), vsOptional},
        {"I", "N", false, daysAgo(3654), vsInvalid},
        {"I", "N", false, daysAgo(-1), vsInvalid},
        {"P", "N", true, "", vsDisabled},
        {"P", "N", false, "", vsOptional},
        {"J", "XI", true, "", vsOptional},
        {"O", "N", false, daysAgo(3654), vsInvalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(V::SafetyInspectionDate(c.status, c.ptc, c.newVehicle, c.date, kValidatorsToday), c.expected)
            << c.status << c.ptc << c.newVehicle << c.date.toStdString();
    EXPECT_EQ(V::InspectionDateWarning(daysAgo(3653), kValidatorsToday), "");
    EXPECT_EQ(V::InspectionDateWarning(daysAgo(3654), kValidatorsToday), "Value is not a valid date");
}

TEST(VehicleValidators, EmissionsInspectionDate) {
    EXPECT_EQ(V::EmissionsInspectionDate("X", "", kValidatorsToday), vsInvalid);
    EXPECT_EQ(V::EmissionsInspectionDate("X", daysAgo(5), kValidatorsToday), vsValid);
    EXPECT_EQ(V::EmissionsInspectionDate("X", daysAgo(-1), kValidatorsToday), vsInvalid);
    for (const char* ptc : {"N", "XI", "UN", ""})
        EXPECT_EQ(V::EmissionsInspectionDate(ptc, "", kValidatorsToday), vsOptional) << ptc;
}

TEST(VehicleValidators, GrossWeightAndTemporaryTagAreNotRequiredOnTempTagDeals) {
    // A 60-day or in-transit deal keeps neither field, so an empty one
    // cannot keep the deal from being complete.
    const struct {
        const char* ptc;
        bool blank;
        TValStatus expected;
    } cases[] = {{"X", true, vsOptional}, {"XI", true, vsOptional}, {"x", false, vsOptional},
                 {"N", true, vsInvalid},  {"N", false, vsValid},    {"", true, vsInvalid}};
    for (const auto& c : cases)
        EXPECT_EQ(V::NotKeptOnTempTags(c.ptc, c.blank), c.expected) << c.ptc << " " << c.blank;
}

TEST(VehicleValidators, GrossCombinedWeight) {
    const struct {
        const char* gcw;
        const char* gvw;
        int group;
        bool salvageFromMaryland;
        TValStatus expected;
    } cases[] = {
        {"", "3700", 4, false, vsOptional},       {"0", "", 4, false, vsOptional},
        {"3700", "3700", 4, false, vsValid},      {"3600", "3700", 4, false, vsInvalid},
        {"80001", "3700", 4, false, vsInvalid},   {"abc", "3700", 4, false, vsOptional},
        {"", "", 10, false, vsInvalid},           {"39999", "", 11, false, vsInvalid},
        {"40000", "30000", 10, false, vsValid},   {"", "", 10, true, vsOptional},
        {"", "", 14, false, vsOptional},          {"30000", "35000", 10, false, vsInvalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(V::GrossCombinedWeight(c.gcw, c.gvw, c.group, c.salvageFromMaryland), c.expected)
            << c.gcw << " " << c.gvw << " " << c.group;
}

TEST(VehicleValidators, InsuranceCompany) {
    struct Case {
        const char* name;
        const char* ptc;
        const char* trans;
        const char* status;
        const char* vehType;
        const char* use;
        int group;
        const char* gvw;
        const char* purpose;
        bool blank;
        TValStatus expected;
    };
    const Case cases[] = {
        {"title only", "L", "REGT", "I", "P", "", 1, "", "", true, vsOptional},
        {"title only renewal", "LD", "RENI", "O", "P", "", 1, "", "", true, vsInvalid},
        {"tag only trailer", "NR", "REGT", "O", "C", "PRIVATE", 12, "", "", true, vsOptional},
        {"tag only rental trailer", "NR", "REGT", "O", "C", "RENTAL", 12, "", "", true, vsInvalid},
        {"tag only car", "NR", "REGT", "O", "P", "", 1, "", "", false, vsValid},
        {"trailer type", "N", "REGT", "O", "C", "", 12, "", "", true, vsOptional},
        {"light trailer", "N", "REGT", "O", "T", "", 12, "9999", "", true, vsValid},
        {"heavy trailer", "N", "REGT", "O", "T", "", 13, "10000", "", true, vsInvalid},
        {"light trailer, purpose E", "N", "REGT", "O", "T", "", 12, "5000", "E", true, vsInvalid},
        {"status I", "N", "REGT", "I", "P", "", 1, "", "", true, vsOptional},
        {"status Z", "N", "REGT", "Z", "P", "", 1, "", "", true, vsOptional},
        {"status O, blank", "N", "REGT", "O", "P", "", 1, "", "", true, vsInvalid},
        {"status O, filled", "N", "REGT", "O", "P", "", 1, "", "", false, vsValid},
    };
    for (const Case& c : cases) {
        V::InsuranceInputs in;
        in.plateTagCode = c.ptc;
        in.transType = c.trans;
        in.status = c.status;
        in.vehicleType = c.vehType;
        in.useType = c.use;
        in.classGroup = c.group;
        in.gvw = c.gvw;
        in.purpose = c.purpose;
        in.blank = c.blank;
        EXPECT_EQ(V::InsuranceCompany(in), c.expected) << c.name;
    }
}

TEST(VehicleValidators, PolicyNumberAndEffectiveDate) {
    V::InsuranceInputs in;
    in.plateTagCode = "N";
    in.status = "O";
    in.vehicleType = "P";
    in.blank = true;
    EXPECT_EQ(V::PolicyNumber(in), vsValid) << "empty while no insurer is given";
    in.insCo = "STATE FARM";
    EXPECT_EQ(V::PolicyNumber(in), vsValid) << "the code is still empty";
    in.insCode = "25178";
    EXPECT_EQ(V::PolicyNumber(in), vsInvalid);
    in.blank = false;
    EXPECT_EQ(V::PolicyNumber(in), vsValid);
    in.status = "Y";
    EXPECT_EQ(V::PolicyNumber(in), vsOptional);
    in.status = "O";
    in.vehicleType = "C";
    EXPECT_EQ(V::PolicyNumber(in), vsOptional);

    EXPECT_EQ(V::EffectiveDate(in), vsOptional) << "both insurance texts filled";
    in.insCode.clear();
    EXPECT_EQ(V::EffectiveDate(in), vsValid);
    in.status = "N";
    EXPECT_EQ(V::EffectiveDate(in), vsOptional);
}
