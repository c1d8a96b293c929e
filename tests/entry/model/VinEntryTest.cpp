// The VIN fields of the entry form without widgets: the check table, the
// decode verdict, typing over "?" placeholders, the guarded change of the
// vehicle's VIN, and the fill that runs once per distinct VIN.

#include "entry/model/fields/DealPageHooks.h"
#include "entry/model/fields/EntryHooks.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/rules/DealSnapshot.h"
#include "entry/model/vehicle/VinEntry.h"

#include <gtest/gtest.h>

using F = FieldId;

namespace {

const QString kVin = QStringLiteral("1HGCM82633A004352");

VinDecodeValues accord() {
    VinDecodeValues d;
    d.checkDigitValid = true;
    d.noMatch = false;
    d.make = "HOND";
    d.body = "4D";
    d.year = "03";
    d.model = "ACCORD";
    d.fuel = "G";
    d.vehicleType = "P";
    d.weight = 3197;
    return d;
}

class VinEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        hooks.vehicle.decode = [this](const QString& vin) {
            ++decodes;
            return decodeAnswer(vin);
        };
        hooks.vehicle.vinInquiry = [this](const QString& control, const QString& vin) {
            inquiries << control + ":" + vin;
            return inquiryAnswer;
        };
        VinEntry::Context c;
        c.bind(model, snap, hooks);
        c.pageHooks = &pageHooks;
        c.refreshAndRecheck = [this](const QList<FieldId>& ids) { rechecks << ids; };
        vin = std::make_unique<VinEntry>(std::move(c));
        vin->install();
        hooks.attach(model);
        snap.Control = "A0000001";
        snap.TransactionStatus = "I";
        inquiryAnswer.sessionOpened = true;
        inquiryAnswer.accepted = true;
        inquiryAnswer.odometer = "0148230";
        inquiryAnswer.useType = "PRIVATE";
        inquiryAnswer.fuel = "D";
        inquiryAnswer.color = "BLK/WHI";
    }

    FieldModel model;
    DealSnapshot snap;
    EntryHooks hooks;
    DealPageHooks pageHooks;
    std::unique_ptr<VinEntry> vin;
    std::function<VinDecodeValues(const QString&)> decodeAnswer = [](const QString&) { return accord(); };
    VinInquiryAnswer inquiryAnswer;
    int decodes = 0;
    QStringList inquiries;
    QList<FieldId> rechecks;
};

} // namespace

TEST(VinEntryRules, VinDecodeAcceptedTruthTable) {
    struct Case {
        bool check;
        const char* make;
        const char* body;
        const char* year;
        bool noMatch;
        bool accepted;
    };
    const Case cases[] = {
        {true, "", "", "", false, true},          {false, "HOND", "4D", "03", false, true},
        {false, "", "", "", true, true},          {false, "HOND", "", "03", false, false},
        {false, "", "4D", "03", false, false},    {false, "HOND", "4D", "", false, false},
        {false, "", "", "", false, false},
    };
    for (const Case& c : cases) {
        VinDecodeValues d;
        d.checkDigitValid = c.check;
        d.make = c.make;
        d.body = c.body;
        d.year = c.year;
        d.noMatch = c.noMatch;
        EXPECT_EQ(VinEntry::VinDecodeAccepted(d), c.accepted) << c.check << c.make << c.body << c.year << c.noMatch;
    }
}

TEST(VinEntryRules, TypingOverPlaceholders) {
    VinEntry::KeyResult last = VinEntry::VINKeyPress("1HGCM82633A00435?", 16, QLatin1Char('2'));
    EXPECT_TRUE(last.consumed);
    EXPECT_EQ(last.text, kVin);
    EXPECT_EQ(last.selection.start, 17);
    EXPECT_EQ(last.selection.length, 0);

    VinEntry::KeyResult middle = VinEntry::VINKeyPress("1?G?", 1, QLatin1Char('h'));
    EXPECT_TRUE(middle.consumed);
    EXPECT_EQ(middle.text, "1HG?");
    EXPECT_EQ(middle.selection.start, 3);
    EXPECT_EQ(middle.selection.length, 1);

    EXPECT_FALSE(VinEntry::VINKeyPress("1HG?", 0, QLatin1Char('X')).consumed);
    EXPECT_FALSE(VinEntry::VINKeyPress("1HG?", 4, QLatin1Char('X')).consumed);

    EXPECT_EQ(VinEntry::EnterSelection("1HG?5?").start, 3);
    EXPECT_EQ(VinEntry::EnterSelection("1HG?5?").length, 1);
    EXPECT_EQ(VinEntry::EnterSelection("1HG").length, 3);
}

TEST_F(VinEntryTest, CheckTable) {
    VinDecodeValues partial;
    partial.noMatch = false;
    partial.body = "4D";
    struct Case {
        const char* name;
        FieldId field;
        const char* ptc;
        QString text;
        bool decodeAccepted;
        TValStatus expected;
    };
    const Case cases[] = {
        {"17, decode accepted", F::edRenVIN, "N", kVin, true, vsValid},
        {"17, decode refused", F::edRenVIN, "N", kVin, false, vsInvalid},
        {"17, decode refused on X", F::edRenVIN, "X", kVin, false, vsValid},
        {"placeholder", F::edVehVIN, "N", "1HGCM82633A00435?", true, vsInvalid},
        {"16 on N (blank test)", F::edVehVIN, "N", kVin.left(16), true, vsValid},
        {"empty on N", F::edVehVIN, "N", "", true, vsInvalid},
        {"short on X", F::edtSIVin, "X", "AB1", true, vsValid},
        {"placeholder on XI", F::edtSIVin, "XI", "A?", true, vsValid},
        {"empty on XI", F::edtSIVin, "XI", "", true, vsInvalid},
    };
    for (const Case& c : cases) {
        snap.PlateTagCode = QString::fromLatin1(c.ptc);
        decodeAnswer = [&](const QString&) { return c.decodeAccepted ? accord() : partial; };
        model.setText(c.field, c.text);
        EXPECT_EQ(vin->VehVINValidate(c.field), c.expected) << c.name;
    }
    EXPECT_TRUE(inquiries.isEmpty()) << "no field had the focus";
}

TEST_F(VinEntryTest, TradeInVinIsTrimmedWhenChanged) {
    snap.PlateTagCode = "N";
    model.focus(F::edtTrade1Vin);
    model.userText(F::edtTrade1Vin, "ab");
    EXPECT_EQ(vin->VehVINValidate(F::edtTrade1Vin), vsInvalid);
    model.userText(F::edtTrade1Vin, " ABCD ");
    EXPECT_EQ(vin->VehVINValidate(F::edtTrade1Vin), vsValid);
    EXPECT_EQ(model.text(F::edtTrade1Vin), "ABCD");
}

TEST_F(VinEntryTest, ChangeOfTheVehicleVinFollowsTheDeal) {
    const QString old = QStringLiteral("5FNYF6H08KB012345");
    model.setText(F::edVehVIN, old);

    snap.TransactionStatus = "P";
    snap.PlateTagCode = "N";
    model.focus(F::edVehVIN);
    model.userText(F::edVehVIN, kVin);
    vin->VehVINValidate(F::edVehVIN);
    EXPECT_EQ(model.text(F::edVehVIN), old) << "a P deal's change is put back";

    snap.PlateTagCode = "UN";
    model.userText(F::edVehVIN, kVin);
    EXPECT_EQ(vin->VehVINValidate(F::edVehVIN), vsValid);
    EXPECT_EQ(model.text(F::edVehVIN), kVin) << "a UN deal's change is taken";
    EXPECT_EQ(model.entryValue(), kVin);

    QStringList asked;
    hooks.confirmInventoryChange = [&](const QString& subject) {
        asked << subject;
        return false;
    };
    snap.PlateTagCode = "N";
    snap.TransactionStatus = "I";
    model.userText(F::edVehVIN, old);
    vin->VehVINValidate(F::edVehVIN);
    EXPECT_EQ(asked, QStringList{"Vehicle VIN?"});
    EXPECT_EQ(model.text(F::edVehVIN), kVin);
}

TEST_F(VinEntryTest, FillRunsOncePerVinWhileFocused) {
    snap.PlateTagCode = "N";
    model.focus(F::edVehVIN);
    model.userText(F::edVehVIN, kVin);
    EXPECT_EQ(vin->VehVINValidate(F::edVehVIN), vsValid);
    model.userText(F::edVehVIN, kVin.left(16));
    vin->VehVINValidate(F::edVehVIN);
    model.userText(F::edVehVIN, kVin);
    vin->VehVINValidate(F::edVehVIN);
    model.focus(F::edVehYear);
    EXPECT_EQ(vin->VehVINValidate(F::edVehVIN), vsValid);

    EXPECT_EQ(inquiries, QStringList{"A0000001:" + kVin});
    EXPECT_EQ(vin->fillCount(), 1);
    EXPECT_EQ(decodes, 3) << "every 17-character check decodes";

    EXPECT_EQ(model.text(F::cbVehMake), "HOND");
    EXPECT_EQ(snap.VehMake.str(), "HOND");
    EXPECT_EQ(model.code(F::mcbVehBody), "4D");
    EXPECT_EQ(model.text(F::edVehYear), "2003");
    EXPECT_EQ(model.code(F::mcbUseType), "PRIVATE");
    EXPECT_EQ(model.text(F::edVehGVWR), "3197");
    EXPECT_EQ(model.code(F::mcbVehFuel), "G") << "the decoded fuel replaces the host's";
    EXPECT_EQ(model.text(F::edtVehicleModel), "ACCORD");
    EXPECT_EQ(model.text(F::edVehMileage), "0148230");
    EXPECT_EQ(model.code(F::mcbColor), "BLK");
    EXPECT_EQ(model.code(F::mcbColor2), "WHI");
    EXPECT_TRUE(rechecks.contains(F::mcbColor));
    EXPECT_TRUE(rechecks.contains(F::edVehGVWR));

    // Focus back on the field: the same VIN fills again once.
    model.focus(F::edVehVIN);
    vin->VehVINValidate(F::edVehVIN);
    EXPECT_EQ(vin->fillCount(), 2);
}

TEST_F(VinEntryTest, HostAnswersShapeTheFill) {
    snap.PlateTagCode = "N";
    inquiryAnswer.color = "RED/BL"; // 6 characters: the primary colour only
    VinDecodeValues noFuel = accord();
    noFuel.fuel.clear();
    noFuel.weight = 9999;
    decodeAnswer = [&](const QString&) { return noFuel; };
    model.setText(F::edVehGVWR, "4000");
    model.focus(F::edVehVIN);
    model.userText(F::edVehVIN, kVin);
    vin->VehVINValidate(F::edVehVIN);
    EXPECT_EQ(model.code(F::mcbColor), "RED");
    EXPECT_EQ(model.code(F::mcbColor2), "");
    EXPECT_EQ(model.code(F::mcbVehFuel), "") << "no decoded fuel leaves the fuel empty";
    EXPECT_EQ(model.text(F::edVehGVWR), "4000") << "an unknown weight leaves the rated weight";

    // An answer with an error fills nothing of the host's, mileage included.
    model.setText(F::edVehMileage, "12");
    model.setText(F::mcbColor, "");
    inquiryAnswer.accepted = false;
    model.focus(F::edVehYear);
    model.focus(F::edVehVIN);
    vin->VehVINValidate(F::edVehVIN);
    EXPECT_EQ(inquiries.size(), 2);
    EXPECT_EQ(model.text(F::edVehMileage), "12");
}

TEST_F(VinEntryTest, RenewalAndSafetyInspectionFills) {
    QStringList history;
    hooks.renewalHistoryCheck = [&](const QString& body, const QString& type, const QString& tag,
                                    const QString& year, const QString& weight) {
        history << body << type << tag << year << weight;
    };
    snap.PlateTagCode = "N";
    model.focus(F::edRenVIN);
    model.userText(F::edRenVIN, kVin);
    EXPECT_EQ(vin->VehVINValidate(F::edRenVIN), vsValid);
    EXPECT_EQ(model.text(F::EditVehicleModelYear), "2003");
    EXPECT_EQ(model.text(F::EditVehicleWeight), "3197");
    EXPECT_EQ(history, (QStringList{"4D", "P", "", "2003", "3197"}));
    EXPECT_TRUE(inquiries.isEmpty()) << "only the vehicle's VIN is inquired";

    model.focus(F::edtSIVin);
    model.userText(F::edtSIVin, kVin);
    vin->VehVINValidate(F::edtSIVin);
    EXPECT_EQ(model.text(F::cbSIVehMake), "") << "only on a safety-inspection deal";
    snap.PlateTagCode = "SI";
    model.focus(F::edVehYear);
    model.focus(F::edtSIVin);
    vin->VehVINValidate(F::edtSIVin);
    EXPECT_EQ(model.text(F::cbSIVehMake), "HOND");
    EXPECT_TRUE(rechecks.contains(F::cbSIVehMake));
}

TEST(VinEntryRules, ClassFromTheBodysClass) {
    struct Case {
        const char* bodyClass;
        const char* gvw;
        const char* vehClass;
    };
    const Case cases[] = {
        {"A", "", "A"},     {"M", "3500", "M"}, {"T", "7000", "T"}, {"T", "7001", ""},
        {"T", "", ""},      {"E", "7000", ""},  {"D", "", ""},      {"", "7000", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VinEntry::ClassFromBody(c.bodyClass, c.gvw), c.vehClass) << c.bodyClass << "/" << c.gvw;
}
