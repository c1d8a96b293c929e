// The vehicle page's description and class rules as tables: the state of
// every validated box by deal kind and page values (the fixed states
// included), the special-processing, CAL LEV, weight-band, purpose and
// exemption lists, the excise-tax arithmetic, the historic rules, the GVW
// threshold and the plate-family test.

#include "entry/model/rules/DealPredicates.h"
#include "entry/model/vehicle/VehicleClassRules.h"
#include "entry/model/vehicle/VehicleDescription.h"

#include <gtest/gtest.h>

using F = FieldId;
using D = VehicleDescription;
using C = VehicleClassRules;

TEST(VehicleDescriptionRules, StatesByControlAndDeal) {
    struct Case {
        const char* what;
        D::RuleInputs in;
        TValStatus expected;
    };
    const auto in = [](FieldId id, auto&& tweak) {
        D::RuleInputs r;
        r.control = id;
        r.plateTagCode = QStringLiteral("N");
        r.status = QStringLiteral("I");
        tweak(r);
        return r;
    };
    const auto none = [](D::RuleInputs&) {};
    const Case cases[] = {
        {"make blank", in(F::cbVehMake, none), vsInvalid},
        {"make filled", in(F::cbVehMake, [](D::RuleInputs& r) { r.blank = false; }), vsValid},
        {"make of a historic class", in(F::cbVehMake, [](D::RuleInputs& r) { r.classGroup = 14; }), vsOptional},
        {"body on a tag return", in(F::mcbVehBody, [](D::RuleInputs& r) { r.plateTagCode = "CP"; }), vsOptional},
        {"class on a tag-only deal", in(F::mcbVehicleClass, [](D::RuleInputs& r) { r.plateTagCode = "NR"; }), vsOptional},
        {"use type on a tag-only deal", in(F::mcbUseType, [](D::RuleInputs& r) { r.plateTagCode = "NR"; }), vsInvalid},
        {"year blank", in(F::edVehYear, none), vsInvalid},
        {"engine size of a street rod", in(F::edVehEngineSize, [](D::RuleInputs& r) { r.classGroup = 3; }), vsOptional},
        {"affidavit unchecked", in(F::CheckBoxAffidavitInLieu, none), vsValid},
        {"fuel of class F", in(F::mcbVehFuel, [](D::RuleInputs& r) { r.classGroup = 10; }), vsOptional},
        {"fuel blank", in(F::mcbVehFuel, none), vsInvalid},
        {"mileage blank", in(F::edVehMileage, none), vsInvalid},
        {"mileage on a new-status deal", in(F::edVehMileage, [](D::RuleInputs& r) { r.status = "N"; }), vsOptional},
        {"mileage exempt odometer", in(F::edVehMileage, [](D::RuleInputs& r) { r.odometerStatus = "D"; }), vsOptional},
        {"mileage 7501 on an MCO", in(F::edVehMileage, [](D::RuleInputs& r) {
             r.ownershipDocType = "MCO";
             r.mileage = "7501";
             r.blank = false;
             r.status = "N";
         }), vsInvalid},
        {"mileage 7500 on an MCO", in(F::edVehMileage, [](D::RuleInputs& r) {
             r.ownershipDocType = "MCO";
             r.mileage = "7500";
             r.blank = false;
         }), vsValid},
        {"odometer status of a trailer", in(F::mcbVehStatus, [](D::RuleInputs& r) { r.vehicleType = "C"; }), vsOptional},
        {"odometer status of an off-road class", in(F::mcbVehStatus, [](D::RuleInputs& r) { r.classCode = "OR"; }), vsOptional},
        {"odometer date on a tag-only deal", in(F::deOdometerDate, [](D::RuleInputs& r) { r.plateTagCode = "NR"; }), vsOptional},
        {"odometer date blank", in(F::deOdometerDate, none), vsInvalid},
        {"model on a tag return", in(F::edtVehicleModel, [](D::RuleInputs& r) { r.plateTagCode = "CP"; }), vsOptional},
        {"vehicle type blank", in(F::mcbVehicleType, none), vsInvalid},
        {"colour blank", in(F::mcbColor, none), vsInvalid},
        {"dealer ID of an out-of-state dealer", in(F::edtDealer2, [](D::RuleInputs& r) { r.acquisitionType = "oosdlr"; }), vsOptional},
        {"dealer ID blank", in(F::edtDealer2, none), vsInvalid},
        {"CAL LEV without items", in(F::mcbCALLEV, [](D::RuleInputs& r) { r.hasItems = false; }), vsDisabled},
        {"CAL LEV blank with items", in(F::mcbCALLEV, none), vsInvalid},
        {"previous state with affidavit", in(F::mcbVehPrevTitleState, [](D::RuleInputs& r) { r.affidavitInLieu = true; }), vsOptional},
        {"previous state blank", in(F::mcbVehPrevTitleState, none), vsInvalid},
        {"courtesy delivery disabled", in(F::RadioGroupInStateOrOutOfState, [](D::RuleInputs& r) { r.enabled = false; }), vsDisabled},
        {"courtesy delivery none", in(F::RadioGroupInStateOrOutOfState, none), vsInvalid},
        {"courtesy delivery picked", in(F::RadioGroupInStateOrOutOfState, [](D::RuleInputs& r) { r.selected = true; }), vsValid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(D::Validate(c.in), c.expected) << c.what;
}

TEST(VehicleClassRules, StatesByControlAndDeal) {
    struct Case {
        const char* what;
        C::RuleInputs in;
        TValStatus expected;
    };
    const auto in = [](FieldId id, auto&& tweak) {
        C::RuleInputs r;
        r.control = id;
        r.plateTagCode = QStringLiteral("N");
        tweak(r);
        return r;
    };
    const auto none = [](C::RuleInputs&) {};
    const Case cases[] = {
        {"axles of a passenger car", in(F::mcbVehAxles, [](C::RuleInputs& r) { r.classCode = "A"; }), vsOptional},
        {"no axles of an EP truck", in(F::mcbVehAxles, [](C::RuleInputs& r) { r.classCode = "EPO"; }), vsInvalid},
        {"one axle of an EP truck", in(F::mcbVehAxles, [](C::RuleInputs& r) {
             r.classCode = "EP";
             r.axles = "1";
         }), vsInvalid},
        {"two axles of an EP truck", in(F::mcbVehAxles, [](C::RuleInputs& r) {
             r.classCode = "EP";
             r.axles = "2";
         }), vsValid},
        {"EP truck of a salvage yard from MD", in(F::mcbVehAxles, [](C::RuleInputs& r) {
             r.classCode = "EP";
             r.salvageCompany = true;
             r.prevTitleMD = true;
         }), vsOptional},
        {"rated weight blank", in(F::edVehGVWR, none), vsOptional},
        {"rated weight filled", in(F::edVehGVWR, [](C::RuleInputs& r) { r.blank = false; }), vsOptional},
        {"GVW blank where the mapping needs it", in(F::edVehGVW, [](C::RuleInputs& r) { r.gvwRequired = true; }), vsInvalid},
        {"GVW filled where needed", in(F::edVehGVW, [](C::RuleInputs& r) {
             r.gvwRequired = true;
             r.blank = false;
         }), vsValid},
        {"GVW blank where not needed", in(F::edVehGVW, none), vsOptional},
        {"GVW on a 60-day tag", in(F::edVehGVW, [](C::RuleInputs& r) {
             r.gvwRequired = true;
             r.tempTag = true;
         }), vsOptional},
        {"sales price blank", in(F::ceVehSalesPrice, none), vsDisabled},
        {"sales price filled", in(F::ceVehSalesPrice, [](C::RuleInputs& r) { r.blank = false; }), vsDisabled},
        {"exemption refused", in(F::mcbVehTaxExempt, [](C::RuleInputs& r) { r.taxExemptAllowed = false; }), vsInvalid},
        {"loaner without the loaner exemption", in(F::mcbVehTaxExempt, [](C::RuleInputs& r) { r.useType = "LOANER"; }), vsInvalid},
        {"loaner with it", in(F::mcbVehTaxExempt, [](C::RuleInputs& r) {
             r.useType = "LOANER";
             r.exemptCode = "LOANER";
         }), vsValid},
        {"no exemption", in(F::mcbVehTaxExempt, none), vsValid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(C::Validate(c.in), c.expected) << c.what;
}

TEST(VehicleDescriptionLists, SpecialProcessingByDealAndCompany) {
    struct Case {
        const char* ptc;
        const char* transType;
        char company;
        bool used;
        QStringList codes;
    };
    const Case cases[] = {
        {"N", "REGT", 'D', false, {"B", "C", "R", "S"}},
        {"N", "REGT", 'D', true, {"B", "C", "R", "S", "L"}},
        {"N", "RENI", 'D', false, {"R", "S"}},
        {"L", "REGT", 'D', false, {"C", "R", "S"}},
        {"LD", "REGT", 'L', false, {"C", "R", "S"}},
        {"L", "REGT", 'S', false, {"R", "S"}},
        {"X", "REGT", 'D', true, {"R", "S", "L"}},
        {"SI", "REGT", 'D', false, {"R", "S"}},
    };
    for (const Case& c : cases) {
        QStringList codes;
        for (const QString& item : D::SpecialItems(c.ptc, c.transType, QLatin1Char(c.company), c.used))
            codes << item.section(u'|', 1);
        EXPECT_EQ(codes, c.codes) << c.ptc << " " << c.transType << " " << c.company;
    }
}

TEST(VehicleDescriptionLists, CalLevByYearGroupAndUse) {
    EXPECT_EQ(D::CalLevItems("2011", 0, "PRIVATE").size(), 15);
    EXPECT_EQ(D::CalLevItems("2011", 0, "PRIVATE").first(), "Y-Vehicle is CAL LEV compliant|Y");
    EXPECT_EQ(D::CalLevItems("2011", 0, "PRIVATE").last(), "M-Replacement vehicle acquired by a MD resident Out of state|M");
    EXPECT_TRUE(D::CalLevItems("2010", 0, "PRIVATE").isEmpty());
    EXPECT_TRUE(D::CalLevItems("2026", 0, "TOW").isEmpty());
    EXPECT_TRUE(D::CalLevItems("2026", 0, "DUMP").isEmpty());
    EXPECT_TRUE(D::CalLevItems("2026", 17, "PRIVATE").isEmpty()) << "motorcycles";
    EXPECT_EQ(D::CalLevItems("2026", 4, "PRIVATE").size(), 15) << "trucks of class E";
    EXPECT_TRUE(D::CalLevItems("", 0, "PRIVATE").isEmpty());
}

TEST(VehicleClassLists, WeightBandsByClass) {
    const QStringList a = C::GvwBands("a ");
    EXPECT_EQ(a.size(), 80);
    EXPECT_EQ(a.first(), "00N/A|0");
    EXPECT_EQ(a.at(5), "5001-6000|6000");
    EXPECT_EQ(a.last(), "79001-80000|80000");
    const QStringList e = C::GvwBands("E");
    EXPECT_EQ(e.size(), 75);
    EXPECT_EQ(e.at(4), "7001-10000|7001");
    EXPECT_EQ(e.at(5), "10001-11000|11000");
    EXPECT_TRUE(C::GvwBands("T").isEmpty());
    EXPECT_TRUE(C::GvwBands("D").isEmpty());
    const QStringList other = C::GvwBands("F");
    EXPECT_EQ(other.size(), 79);
    EXPECT_EQ(other.at(1), "0-3700|3700");
}

TEST(VehicleClassLists, PurposesAndExemptions) {
    EXPECT_EQ(C::PurposeItems("EP", "E"), QStringList({"FARMING|F", "LOGGING|L"}));
    EXPECT_EQ(C::PurposeItems("G", "TL"), QStringList({"LEASE|E", "RENTAL|R"}));
    EXPECT_TRUE(C::PurposeItems("A", "A").isEmpty());
    EXPECT_EQ(C::TaxExemptItems('N').size(), 3);
    EXPECT_EQ(C::TaxExemptItems('D').size(), 7);
    EXPECT_EQ(C::TaxExemptItems('D').last(), "SURVIVING SPOUSE|SURSPO");
}

TEST(VehicleClassTax, EstimateIsCutToTheCent) {
    struct Case {
        qint64 price, trade;
        int year;
        qint64 expected;
    };
    const Case cases[] = {
        {10099, 0, 2009, 605},   // 6.0594 cut to 6.05
        {10000, 2000, 2009, 480},
        {10000, 2000, 2007, 400},
        {10000, 20000, 2026, 0}, // a trade-in above the price
        {2500000, 0, 2026, 150000},
        {1, 0, 2026, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(C::ExciseTaxCents(c.price, c.trade, C::ExciseTaxRate(c.year)), c.expected)
            << c.price << " " << c.trade << " " << c.year;
    EXPECT_TRUE(C::TaxIsFinal("P"));
    EXPECT_TRUE(C::TaxIsFinal("X"));
    EXPECT_FALSE(C::TaxIsFinal("I"));
    EXPECT_FALSE(C::TaxIsFinal(""));
    EXPECT_TRUE(C::ExemptionClearsLiens("SURVIVING SPOUSE"));
    EXPECT_FALSE(C::ExemptionClearsLiens("RENTAL VEHICLE"));
    EXPECT_FALSE(C::TaxExemptAllowed("I", "XMP"));
    EXPECT_TRUE(C::TaxExemptAllowed("L", "XMP"));
}

TEST(VehicleClassHistoric, AgeRefusalAndNotice) {
    EXPECT_EQ(C::HistoricAgeRefusal("L", "2010", 2026), "Historic vehicles must be at least 20 years old!");
    EXPECT_EQ(C::HistoricAgeRefusal("L", "2006", 2026), "");
    EXPECT_EQ(C::HistoricAgeRefusal("N", "2002", 2026), "Street Rod vehicles must be at least 25 years old!");
    EXPECT_EQ(C::HistoricAgeRefusal("N", "2001", 2026), "");
    EXPECT_EQ(C::HistoricAgeRefusal("A", "2025", 2026), "");
    EXPECT_EQ(C::HistoricAgeRefusal("L", "", 2026), "");
    EXPECT_EQ(C::HistoricAgeRefusal("L", "98", 2026), "") << "the year as typed: 2026 - 98";

    EXPECT_EQ(C::HistoricNotice(30, 0, 0, "4D"), "Vehicle is over 20 years old and is an A/M class vehicle.");
    EXPECT_EQ(C::HistoricNotice(30, 4, 12000, "PK"),
              "Vehicle is over 25 years old, is an E class vehicle, and is over 10,000 lbs.");
    EXPECT_EQ(C::HistoricNotice(22, 4, 9000, "PK"),
              "Vehicle is over 20 years old, is an E class vehicle, and is under 10,000 lbs.");
    EXPECT_EQ(C::HistoricNotice(30, 2, 0, "MH"),
              "Vehicle is over 25 years old, is an M class vehicle, and is a Motor Home.");
    EXPECT_EQ(C::HistoricNotice(20, 0, 0, "4D"), "");
}

TEST(VehicleClassGvw, ThresholdByGroup) {
    EXPECT_TRUE(C::CrossesThreshold(4, 26000, 26001));
    EXPECT_FALSE(C::CrossesThreshold(4, 25000, 26000));
    EXPECT_TRUE(C::CrossesThreshold(0, 9000, 10001));
    EXPECT_FALSE(C::CrossesThreshold(0, 12000, 10001));
    EXPECT_TRUE(C::CrossesThreshold(12, 10001, 0));
}

TEST(VehiclePlateFamily, SameClassFamily) {
    using DealPredicates::SameClassFamily;
    EXPECT_TRUE(SameClassFamily("A", "ABY"));
    EXPECT_FALSE(SameClassFamily("E", "ABY"));
    EXPECT_TRUE(SameClassFamily("E", "VEE"));
    EXPECT_FALSE(SameClassFamily("M", "VAP"));
    EXPECT_TRUE(SameClassFamily("M", "DAV"));
    EXPECT_TRUE(SameClassFamily("A", "HAP"));
    EXPECT_TRUE(SameClassFamily("G", "GGA"));
    EXPECT_FALSE(SameClassFamily("GG", "GGA")) << "a move out of GGA";
    EXPECT_FALSE(SameClassFamily("A", ""));
}
