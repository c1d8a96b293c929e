/*
 * Checks how a DealSnapshot reshapes strings, with no database or window: cutting to fixed widths,
 * mapping a type code to a kind, padding a plate type and changing the form of a gross weight.
 */
#include "entry/model/rules/DealSnapshot.h"

#include <gtest/gtest.h>

namespace {

TEST(DealSnapshot, FieldsAreCutToTheirWidthOnAssignment) {
    DealSnapshot s;
    s.Control = "1234567890";
    s.TransactionStatus = "IJ";
    s.PlateTagCode = "XIZ";
    s.InsCo = QString(40, 'A');
    s.Msg[9] = QString(100, 'M');
    s.VehMake = QString(50, 'V'); // no fixed width
    EXPECT_EQ(s.Control.str(), "12345678");
    EXPECT_EQ(s.TransactionStatus.str(), "I");
    EXPECT_EQ(s.PlateTagCode.str(), "XI");
    EXPECT_EQ(s.InsCo.str().size(), 30);
    EXPECT_EQ(s.Msg[9].str().size(), 80);
    EXPECT_EQ(s.VehMake.str().size(), 50);
}

TEST(DealSnapshot, TransTypeKindKeepsItsValueForOtherTypes) {
    struct Case {
        const char* type;
        TransTypeKind expected;
        bool known;
    };
    const Case cases[] = {{"PEND", TransTypeKind::Pend, true},
                          {"RENC", TransTypeKind::Renc, true},
                          {"XXXX", TransTypeKind::Renc, false},
                          {"REGT", TransTypeKind::Regt, true},
                          {"", TransTypeKind::Regt, false},
                          {"RENI", TransTypeKind::Reni, true}};
    // One snapshot serves all rows, so their order matters: "XXXX" is refused and leaves the Renc
    // of the row before, and the empty type leaves Regt. The isRenewal() check after the loop
    // rests on the last row, RENI.
    DealSnapshot s;
    for (const Case& c : cases) {
        EXPECT_EQ(s.setTransTypeKind(c.type), c.known) << c.type;
        EXPECT_EQ(s.Kind, c.expected) << c.type;
    }
    EXPECT_TRUE(s.isRenewal());
}

TEST(DealSnapshot, RepPlateTypeCharactersAndGrossWeightForms) {
    DealSnapshot s;
    EXPECT_EQ(s.repPlateType(), "YNN  ");
    s.setRepPlateType("NY");
    EXPECT_EQ(s.repPlateType(), "NY   ");
    s.setRepPlateType("");
    EXPECT_EQ(s.repPlateType(), "NY   ");
    s.setRepPlateType("ABCDEFG");
    EXPECT_EQ(s.repPlateType(), "ABCDE");
    EXPECT_EQ(DealSnapshot::prevGrossWeightShown("3700"), "-3700");
    // In these values the last digit carries the sign: 3700 is shown with a minus, 3701 as +3700,
    // and +3700 is stored as 3701 again. A value without a sign is stored unchanged.
    EXPECT_EQ(DealSnapshot::prevGrossWeightShown("3701"), "+3700");
    EXPECT_EQ(DealSnapshot::prevGrossWeightStored("+3700"), "3701");
    EXPECT_EQ(DealSnapshot::prevGrossWeightStored("5000"), "5000");
}

} // namespace
