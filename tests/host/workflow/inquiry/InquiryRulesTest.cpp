// The inquiry windows' rules without a screen: enabling, the VIN test and
// verdict, save values, list texts, sorting, the answer print query.

#include "host/VinServices.h"
#include "host/workflow/inquiry/InquiryRules.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: `in` goes through the rules, which rewrite it in place, then the result is
// held against `out` and the returned box states against `enabled`. `name` only labels a failure.
struct EnablingCase {
    const char* name;
    InqEntryFields in;
    bool salvage;
    InqEntryFields out;
    InqEntryEnabling enabled;
};

// The first four arguments are all strings, so two swapped keys still compile; the order is tag,
// VIN, title, customer ID. The defaults stand for a field left empty, no transfer and unticked
// boxes, so a row stops at the last value it cares about.
InqEntryFields fields(QString tag, QString vin, QString title, QString customer, QString plate = {},
                      int transfer = 0, QString control = {}, bool nmvtis = false, bool force = false) {
    InqEntryFields f;
    f.tag = tag;
    f.vin = vin;
    f.title = title;
    f.customerId = customer;
    f.plateClass = plate;
    f.transferIndex = transfer;
    f.controlNbr = control;
    f.runNmvtis = nmvtis;
    f.forceReport = force;
    return f;
}

// Nine flags passed on by position, so their order must stay that of the struct's members and of
// the two arrays in the table test.
InqEntryEnabling enabling(bool tag, bool plate, bool vin, bool nmvtis, bool force, bool title, bool customer,
                          bool transfer, bool control) {
    return {tag, plate, vin, nmvtis, force, title, customer, transfer, control};
}

TEST(InquiryRules, EnablingTable) {
    const EnablingCase cases[] = {
        {"a typed tag empties and disables VIN, title and customer ID",
         fields("ABC123", "1HGCV1F34LA012345", "MD1", "SMITH", "PAS", 1, "A1", true, true), false,
         fields("ABC123", "", "", "", "PAS", 1, "A1"), enabling(true, true, false, false, false, false, false, true, true)},
        {"nothing typed enables the four keys and empties the class",
         fields("", "", "", "", "PAS", 0), false, fields("", "", "", "", "", 0),
         enabling(true, false, true, false, false, true, true, true, false)},
        {"a VIN enables the NMVTIS box; force follows its tick",
         fields("", "1HGCV1F34LA012345", "", "", "", 0, "", true, true), false,
         fields("", "1HGCV1F34LA012345", "", "", "", 0, "", true, true),
         enabling(false, false, true, true, true, false, false, true, false)},
        {"force is cleared without the NMVTIS tick", fields("", "1HGCV", "", "", "", 0, "", false, true), false,
         fields("", "1HGCV", "", "", "", 0), enabling(false, false, true, true, false, false, false, true, false)},
        {"NONE empties the control number", fields("", "", "MD1", "", "", 0, "A1"), false,
         fields("", "", "MD1", "", "", 0, ""), enabling(false, false, false, false, false, true, false, true, false)},
        {"a salvage company disables the transfer box", fields("", "", "", "SMITH", "", 2, "A1"), true,
         fields("", "", "", "SMITH", "", 2, "A1"),
         enabling(false, false, false, false, false, false, true, false, true)},
    };
    for (const EnablingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rules empty fields in the object they are given, so each case works on a copy and
        // the table itself stays constant.
        InqEntryFields f = c.in;
        const InqEntryEnabling e = ApplyInqEntryRules(f, c.salvage);
        EXPECT_EQ(f.tag, c.out.tag);
        EXPECT_EQ(f.vin, c.out.vin);
        EXPECT_EQ(f.title, c.out.title);
        EXPECT_EQ(f.customerId, c.out.customerId);
        EXPECT_EQ(f.plateClass, c.out.plateClass);
        EXPECT_EQ(f.controlNbr, c.out.controlNbr);
        EXPECT_EQ(f.runNmvtis, c.out.runNmvtis);
        EXPECT_EQ(f.forceReport, c.out.forceReport);
        // Both arrays list the boxes in the same order, so the number in a failure names the box:
        // "enabling 3" is the NMVTIS box, "enabling 8" the control number.
        const bool got[] = {e.tag, e.plateClass, e.vin, e.runNmvtis, e.forceReport, e.title, e.customerId,
                            e.transfer, e.controlNbr};
        const bool want[] = {c.enabled.tag, c.enabled.plateClass, c.enabled.vin, c.enabled.runNmvtis,
                             c.enabled.forceReport, c.enabled.title, c.enabled.customerId, c.enabled.transfer,
                             c.enabled.controlNbr};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(got[i], want[i]) << "enabling " << i;
    }
}

// Replaces the decoder with one that notes each VIN it is asked about and returns whatever the
// test has put in `answer`. The verdict can so be tested for any decoder result, and `decoded`
// shows whether the decoder was asked at all.
class VinVerdict : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda reads `answer` when it is called, not when it is installed, so a test can
        // change the answer between two verdicts.
        vinServices().decode = [this](const QString& vin) {
            decoded << vin;
            return answer;
        };
    }
    // The installed lambda points at this fixture object, so it must be taken out before the
    // object goes; the services are global and outlive the test.
    void TearDown() override { vinServices() = VinServices(); }
    VinDecodeResult answer;
    QStringList decoded;
};

// The decode is read as the new-registration dialog reads it
// (VinDecodeAccepted): a right check digit, make, body and year, or the
// decoder's clean decode; the decoder's no-match is refused.
TEST_F(VinVerdict, SeventeenCharactersAreDecoded) {
    answer.decoded = true;
    answer.checkDigitValid = true; // no make found
    EXPECT_EQ(InqVinState(true, "1HGCV1F34LA012345"), InqFieldState::Valid);
    // The whole answer is reset before each step, so a right check digit or a make from the step
    // before cannot carry the next verdict.
    answer = {};
    answer.decoded = true;
    answer.make = "HOND";
    answer.body = "4D";
    answer.year = "20";
    answer.status = 1;
    EXPECT_EQ(InqVinState(true, "1HGCV1F34LA012345"), InqFieldState::Valid);
    answer = {};
    answer.decoded = true;
    answer.status = 0;
    EXPECT_EQ(InqVinState(true, "1HGCV1F34LA012345"), InqFieldState::Valid);
    answer = {};
    answer.decoded = true;
    answer.status = 2; // no match, wrong check digit
    EXPECT_EQ(InqVinState(true, "ZZZZZZZZZZZZZZZZZ"), InqFieldState::Invalid);
    answer = {};
    answer.decoded = true;
    answer.make = "HOND"; // make alone is not enough
    answer.status = 1;
    EXPECT_EQ(InqVinState(true, "1HGCV1F34LA012346"), InqFieldState::Invalid);
    // Five verdicts make five decodes although the first three pass the same VIN. A result
    // remembered per VIN would give 3 here.
    EXPECT_EQ(decoded.size(), 5);
}

// The VIN box that keeps the shown inquiry back says why, naming the box;
// an empty or disabled box, or a VIN the decoder reads, keeps nothing back.
TEST_F(VinVerdict, TheRefusalNamesTheVinBox) {
    answer.decoded = true;
    answer.status = 2;
    EXPECT_EQ(InqVinRefusal(true, "ZZZZZZZZZZZZZZZZZ"),
              "The VIN box holds ZZZZZZZZZZZZZZZZZ, which the VIN decoder cannot match to a vehicle. Correct the "
              "VIN, or clear the box, and transmit again; nothing was sent.");
    EXPECT_EQ(InqVinRefusal(true, "1HG"), "The VIN box holds 1HG, too short for an inquiry (at least 4 characters). "
                                          "Correct the VIN, or clear the box, and transmit again; nothing was sent.");
    EXPECT_TRUE(InqVinRefusal(true, "").isEmpty());
    EXPECT_TRUE(InqVinRefusal(false, "ZZZZZZZZZZZZZZZZZ").isEmpty());
    // Ten characters are past the minimum of 4 but are not the 17 that get decoded, so nothing is
    // refused even though the scripted answer is still the no-match.
    EXPECT_TRUE(InqVinRefusal(true, "1HGCV1F34L").isEmpty());
    answer.status = 0;
    EXPECT_TRUE(InqVinRefusal(true, "1FAHP2E86GG100247").isEmpty());
}

TEST_F(VinVerdict, ShortVinsAndDisabledAreNotDecoded) {
    EXPECT_EQ(InqVinState(true, "1HG"), InqFieldState::Invalid);
    EXPECT_EQ(InqVinState(true, "1HGCV1F34L"), InqFieldState::Valid);
    // Disabled comes before the length test: the same three characters are invalid in an enabled
    // box.
    EXPECT_EQ(InqVinState(false, "1HG"), InqFieldState::Disabled);
    EXPECT_TRUE(decoded.isEmpty());
}

TEST_F(VinVerdict, WithoutADecoderASeventeenCharacterVinIsInvalid) {
    // Takes out the decoder that SetUp installed. A full-length VIN that nobody can decode must
    // then count as invalid instead of slipping through.
    vinServices() = VinServices();
    EXPECT_EQ(InqVinState(true, "1HGCV1F34LA012345"), InqFieldState::Invalid);
}

TEST(InquiryRules, ReadyNeedsTheControlNumberOfATransfer) {
    // A title alone would do, but transfer index 1 asks for a control number, which is empty here.
    InqEntryFields f = fields("", "", "MD16002471", "", "", 1, "");
    InqEntryEnabling e = ApplyInqEntryRules(f, false);
    EXPECT_FALSE(InqEntryReady(f, e));
    f.controlNbr = "A0000101";
    // Readiness is judged from the fields together with the box states, so the rules run again
    // after the field has changed.
    e = ApplyInqEntryRules(f, false);
    EXPECT_TRUE(InqEntryReady(f, e));
    // Nothing typed: not ready.
    InqEntryFields none = fields("", "", "", "", "", 0);
    EXPECT_FALSE(InqEntryReady(none, ApplyInqEntryRules(none, false)));
}

TEST(InquiryRules, SaveValues) {
    InqEntryFields f = fields("ABC123", "", "", "", "PAS", 4, "A1");
    const InqEntryEnabling e = ApplyInqEntryRules(f, false);
    // The ready mark is passed in and comes out as the batch value: 'M' gives "M", and the null
    // character further down gives an empty string, which saves the inquiry as not ready.
    const InqSaveValues v = InqSaveValuesOf(f, e, QLatin1Char('M'));
    EXPECT_EQ(v.batchSeq, "M");
    EXPECT_EQ(v.reasonCode, "AF");
    EXPECT_EQ(v.request, "ABC123");
    EXPECT_EQ(v.licenseReq, "ABC123");
    EXPECT_EQ(v.dealerReq, "PAS");
    EXPECT_EQ(v.stateCode, "MD02");
    EXPECT_EQ(v.tranType, "TINQ");
    InqEntryFields c = fields("", "", "", "SMITH", "", 1, "A1");
    const InqSaveValues w = InqSaveValuesOf(c, ApplyInqEntryRules(c, false), QChar());
    EXPECT_EQ(w.batchSeq, "");
    EXPECT_EQ(w.request, ""); // the customer ID is not a request value
    EXPECT_EQ(w.reasonCode, "");
}

TEST(InquiryRules, KeysAndTexts) {
    for (QChar c : QStringLiteral("!\"#$%'()*+,-./:;<=>?@[\\]^_`{|}~"))
        EXPECT_TRUE(InqKeyDropped(c)) << c.toLatin1();
    // The ampersand and the space are kept; the ampersand is the one left out between % and ' in
    // the list of dropped keys above.
    for (QChar c : QStringLiteral("AZaz09 &"))
        EXPECT_FALSE(InqKeyDropped(c)) << c.toLatin1();
    // The position counts from zero and the text from one, so 2 is shown as 3.
    EXPECT_EQ(InqPositionText(2, 7), "3 of 7");
    EXPECT_EQ(InqTransferIndexOf("C"), 5);
    EXPECT_EQ(InqTransferCode(2), "V");
}

TEST(InquiryRules, ListRowTypeAndTransferWord) {
    // Both a VIN and a tag are given; the VIN decides the type and the value.
    InqListRow row = InqListRowOf("Q1", "1HGCV1F34LA012345", "", "ABC123", "", "O", "M");
    EXPECT_EQ(row.type, "VIN");
    EXPECT_EQ(row.value, "1HGCV1F34LA012345");
    EXPECT_EQ(row.transfer, "Owner");
    // Without a key, type and value both fall back to "?", while an unknown transfer code gives an
    // empty word instead.
    row = InqListRowOf("Q2", "", "", "", "", "X", "");
    EXPECT_EQ(row.type, "?");
    EXPECT_EQ(row.value, "?");
    EXPECT_EQ(row.transfer, "");
    EXPECT_EQ(InqListRowOf("Q3", "", "", "", "SMITH", "C", "").type, "CustomerID");
    EXPECT_EQ(InqTransferWord("W"), "Renewal");
    EXPECT_EQ(InqTransferWord("A"), "Admin Flags");
}

TEST(InquiryRules, SortingStartsDescending) {
    InqListSort sort;
    const InqListRow a = InqListRowOf("a1", "", "T1", "", "", "N", "");
    const InqListRow b = InqListRowOf("B2", "", "T2", "", "", "N", "");
    sort.click(0);
    // A positive result puts a after b. By character code 'a' (97) is above 'B' (66), which would
    // put a1 first in descending order; only a comparison without case puts B2 first.
    EXPECT_GT(sort.compare(a, b), 0); // descending, without regard to case
    EXPECT_EQ(sort.image, 0);
    sort.click(0);
    EXPECT_LT(sort.compare(a, b), 0);
    EXPECT_EQ(sort.image, 1);
    sort.click(2); // another column keeps the direction
    EXPECT_EQ(sort.direction, 1);
    EXPECT_EQ(sort.image, 1);
}

TEST(InquiryRules, AnswerPrintQueryBindsEveryReference) {
    QVariantMap params;
    // The second reference holds a quote that would end a string literal if it were pasted into
    // the SQL. It must travel as a bound value, with the names counted from ref0.
    const QString sql = InqAnswerPrintSql({"Q1", "O'BRIEN1"}, params);
    EXPECT_EQ(sql, "select * from INQUIRYARCH where\n(Status = '0') and (\n(Reference = :ref0)\nor (Reference = "
                   ":ref1)\n)");
    EXPECT_EQ(params.value("ref1").toString(), "O'BRIEN1");
    EXPECT_FALSE(sql.contains("BRIEN"));
}

} // namespace
