// The vehicle page's code lists from the TBLS files: a code the VIN fill
// selects shows its description, and a missing file keeps what a box holds.

#include "entry/model/vehicle/VehicleCodeLists.h"

#include "entry/model/fields/FieldModel.h"
#include "tests/common/TestSupport.h"

#include <QMap>
#include <gtest/gtest.h>

using F = FieldId;

namespace {

// A name the map lacks gives an empty list, because QMap::value falls back to a default value;
// this is how the tests play a missing file. The lambda holds its own copy of the map, so it
// outlives the temporary passed in.
VehicleCodeLists::ReadLines files(const QMap<QString, QStringList>& contents) {
    return [contents](const QString& name) { return contents.value(name); };
}

TEST(VehicleCodeLists, TheFilesFillFuelAndBothColours) {
    FieldModel model;
    VehicleCodeLists::Fill(model,
                           files({{"VehFuel.dat", {"DIESEL|D", "GAS|G", ""}},
                                  {"VehColor.txt", {"BLACK|BLK", "  ", "WHITE|WHI"}}}),
                           nullptr);
    EXPECT_EQ(model.items(F::mcbVehFuel), (QStringList{"DIESEL|D", "GAS|G"})) << "blank lines are no items";
    EXPECT_EQ(model.items(F::mcbColor), (QStringList{"BLACK|BLK", "WHITE|WHI"}));
    // One colour file serves both boxes, yet each keeps its own selection. The blank line between
    // the colours is dropped before indexes are given, so WHI is at 1 and not at 2.
    EXPECT_EQ(model.items(F::mcbColor2), model.items(F::mcbColor));
    model.selectCode(F::mcbColor, "BLK");
    model.selectCode(F::mcbColor2, "WHI");
    EXPECT_EQ(model.index(F::mcbColor), 0);
    EXPECT_EQ(model.index(F::mcbColor2), 1);
    EXPECT_EQ(model.code(F::mcbColor2), "WHI");
}

TEST(VehicleCodeLists, AMissingFileKeepsTheBoxAndItsCode) {
    FieldModel model;
    model.selectCode(F::mcbColor, "BLK");
    model.selectCode(F::mcbVehFuel, "G");
    VehicleCodeLists::Fill(model, files({}), nullptr);
    // A reader that is itself empty must be accepted too, and do as little as one that finds no
    // lines.
    VehicleCodeLists::Fill(model, {}, nullptr);
    EXPECT_TRUE(model.items(F::mcbColor).isEmpty());
    EXPECT_EQ(model.code(F::mcbColor), "BLK");
    EXPECT_EQ(model.code(F::mcbVehFuel), "G");
}

TEST(VehicleCodeLists, TheShippedListsHoldTheCodesTheStandInAnswers) {
    // The colour and fuel codes of the demonstration's state records.
    const auto shipped = [](const QString& name) {
        return QString::fromUtf8(testing_support::readFile(
                                     testing_support::testDataPath("../../core/data/codelists/" + name)))
            .split(QLatin1Char('\n'));
    };
    FieldModel model;
    VehicleCodeLists::Fill(model, shipped, nullptr);
    for (const char* code : {"BLK", "WHI", "SIL", "GRY", "BLU", "RED", "GRN"}) {
        model.selectCode(F::mcbColor, QString::fromLatin1(code));
        // The index is the proof here, not the code: as the missing-file test shows, a box keeps a
        // code that no item has.
        EXPECT_GE(model.index(F::mcbColor), 0) << code;
    }
    model.selectCode(F::mcbVehFuel, "G");
    EXPECT_GE(model.index(F::mcbVehFuel), 0);
}

} // namespace
