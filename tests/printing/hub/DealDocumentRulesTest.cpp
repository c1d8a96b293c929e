// The value rules of the deal documents, each as a table of cases written
// from the documents' rules (not from the code).
#include "printing/hub/DealDocumentRules.h"
#include "tests/common/TestSupport.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace DealDocumentRules;

// FormatText follows the directives of printf, but takes its values from a list of variants, so
// too few values are a case with a defined result and not undefined behaviour.
TEST(DealDocumentRules, FormatTextDirectives) {
    // Patterns that pad or cut a text end in "|", which makes trailing blanks visible in the
    // expected value.
    struct Case {
        QString pattern;
        QVariantList args;
        QString expected;
    };
    // Precision means two things here. For a number it is the least count of digits: 1234 becomes
    // 001234, 12345678 stays whole, and the sign of -5 comes on top of the six digits. For a text
    // it is the greatest length, so "062599" is cut to "0625".
    const Case cases[] = {
        {"%-3s|", {"PA"}, "PA |"},
        {"%-3s|", {"ABCDE"}, "ABCDE|"},    // a minimum width: longer values are carried whole
        {"%6.6d", {1234}, "001234"},
        {"%6.6d", {12345678}, "12345678"},
        {"%6.6d", {-5}, "-000005"},
        {"%4.4s|", {"0625"}, "0625|"},
        {"%4.4s|", {""}, "    |"},
        {"%4.4s|", {"062599"}, "0625|"},   // the precision cuts a text
        {"%2.2d:%2.2d", {187, 50}, "187:50"},
        {"%2.2d:%2.2d", {0, 5}, "00:05"},
        {"%s %s %s", {"BALTIMORE", "MD", "21201"}, "BALTIMORE MD 21201"},
        {"%s/%s", {"PA", ""}, "PA/"},
        {"100%%", {}, "100%"},
        {"%s-%s", {"A"}, "A-"},            // a missing argument prints nothing
    };
    // EXPECT carries on after a mismatch, so one run reports all wrong rows; the pattern added to
    // the message tells which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(FormatText(c.pattern, c.args), c.expected) << c.pattern.toStdString();
}

TEST(DealDocumentRules, OwnerRule) {
    OwnerValues base;
    base.ownerName = "JOHN Q SMITH";
    base.coOwnerName = "MARY SMITH";
    base.address = "100 MAIN ST";
    base.city = "ANNAPOLIS";
    base.state = "MD";
    base.zip = "21401";
    base.leaseName = "ALLY BANK";
    // The lines have fixed places from 0 to 3. Where a second name is absent, the address moves up
    // and the empty line stands last.
    struct Case {
        const char* name;
        QString kind;
        bool two;
        QString own2Last;
        QString leaseAddress;
        bool layout2011;
        std::array<QString, 4> lines;
    };
    const Case cases[] = {
        {"C with second name", "C", false, "FLEET DEPT", "", true,
         {"JOHN Q SMITH", "FLEET DEPT", "100 MAIN ST", "ANNAPOLIS MD 21401"}},
        {"C without second name", "C", false, "", "", true, {"JOHN Q SMITH", "100 MAIN ST", "ANNAPOLIS MD 21401", ""}},
        {"I two owners", "I", true, "SMITH", "", true, {"JOHN Q SMITH", "MARY SMITH", "100 MAIN ST", "ANNAPOLIS MD 21401"}},
        {"I one owner", "I", false, "", "", false, {"JOHN Q SMITH", "100 MAIN ST", "ANNAPOLIS MD 21401", ""}},
        {"L on 2011 with lease address", "L", false, "", "200 BANK PL", true,
         {"JOHN Q SMITH", "C/O ALLY BANK", "200 BANK PL", "WILMINGTON DE 19801"}},
        {"L on the older card", "L", false, "", "200 BANK PL", false,
         {"JOHN Q SMITH", "ALLY BANK", "200 BANK PL", "WILMINGTON DE 19801"}},
        {"L without lease address", "L", false, "", "", true,
         {"JOHN Q SMITH", "C/O ALLY BANK", "100 MAIN ST", "ANNAPOLIS MD 21401"}},
        {"other", "X", true, "SMITH", "", true, {"JOHN Q SMITH", "", "", ""}},
    };
    for (const Case& c : cases) {
        OwnerValues v = base;
        v.ownerKind = c.kind;
        v.twoOwners = c.two;
        v.own2LastName = c.own2Last;
        v.leaseAddress = c.leaseAddress;
        // City, state and zip of the lease are filled in for all cases, also where the lease
        // address is empty. That case still expects ANNAPOLIS, so the street alone decides which
        // address is printed.
        v.leaseCity = "WILMINGTON";
        v.leaseState = "DE";
        v.leaseZip = "19801";
        EXPECT_EQ(OwnerLines(v, c.layout2011), c.lines) << c.name;
    }
    // Two lessees, stored joined by "#": the one lessee line of either
    // layout and of the stub names the first, never the join; a second
    // lessee typed without a first stands first.
    const struct {
        // Blanks around the "#" are dropped, and an empty half is passed over: "#BOB LEE" gives
        // BOB LEE.
        QString leaseName, card2011, olderCard;
    } lessees[] = {
        {"ANN LEE#BOB LEE", "C/O ANN LEE", "ANN LEE"},
        {"ANN LEE # BOB LEE", "C/O ANN LEE", "ANN LEE"},
        {"#BOB LEE", "C/O BOB LEE", "BOB LEE"},
        {"ANN LEE#", "C/O ANN LEE", "ANN LEE"},
    };
    for (const auto& c : lessees) {
        OwnerValues two = base;
        two.ownerKind = "L";
        two.leaseName = c.leaseName;
        EXPECT_EQ(OwnerLines(two, true)[1], c.card2011) << c.leaseName.toStdString();
        // The stub has one form of the line, the one with "C/O ", whichever card is printed.
        EXPECT_EQ(StubSecondNameLine(two), c.card2011) << c.leaseName.toStdString();
        EXPECT_EQ(OwnerLines(two, false)[1], c.olderCard) << c.leaseName.toStdString();
    }
}

TEST(DealDocumentRules, StickerOf2011Certificate) {
    // An empty expected value means that no sticker number is printed.
    struct Case {
        const char* name;
        QString status, transmission, code, unsticker;
        int output;
        bool laser;
        QString expected;
    };
    // The first row is the one that leaves the sticker out for code N; the next four change one
    // value each, and any of these changes brings the number back. For T and D the number needs
    // both the exact word "Unassigned" and the laser form, so other capitals, a real unsticker or
    // the code TX leave the place empty.
    const Case cases[] = {
        {"new registration printed with prompts", "P", "", "N", "", 1, true, ""},
        {"same in preview", "P", "", "N", "", 0, true, "1234567"},
        {"same printed without prompts", "P", "", "N", "", 3, true, "1234567"},
        {"status Z", "Z", "", "N", "", 1, true, "1234567"},
        {"transmission Y", "P", "Y", "N", "", 1, true, "1234567"},
        {"transfer with Unassigned on the laser form", "P", "", "T", "Unassigned", 1, true, "1234567"},
        {"duplicate with Unassigned on the laser form", "P", "", "D", "Unassigned", 1, true, "1234567"},
        {"transfer with Unassigned, laser form off", "P", "", "T", "Unassigned", 1, false, ""},
        {"transfer with an unsticker", "P", "", "T", "U77", 1, true, ""},
        {"Unassigned in capitals is not the word", "P", "", "T", "UNASSIGNED", 1, true, ""},
        {"TX is not T", "P", "", "TX", "Unassigned", 1, true, ""},
    };
    for (const Case& c : cases) {
        Sticker2011Values v;
        v.sticker = "1234567";
        v.transactionStatus = c.status;
        v.transmissionType = c.transmission;
        v.plateTagCode = c.code;
        v.unsticker = c.unsticker;
        v.outputMode = c.output;
        v.laserRegCert = c.laser;
        EXPECT_EQ(Sticker2011(v), c.expected) << c.name;
    }
    // The older card looks at the unsticker alone: "Unassigned" prints the sticker, an empty value
    // prints nothing.
    EXPECT_EQ(StickerOlderCard("1234567", ""), "");
    EXPECT_EQ(StickerOlderCard("1234567", "Unassigned"), "1234567");
}

TEST(DealDocumentRules, WeightsFeesAndShortValues) {
    // The stored weight code of a deal whose GVW box holds `gross` and whose
    // rated weight box `rated`; the vehicle class is "A" (type) or read from
    // the body's class where the type is empty.
    struct Weight {
        QString type, gross, rated;
        bool emptyAsNA;
        QString printed;
    };
    // Class A prints a side of the 3700 limit and not the weight: 3700 itself is still "-3700",
    // 3701 is "+3700". The gross weight goes first, so 3700 wins over a rated 4036; the rated
    // weight steps in when the gross is empty or "0". Class T prints the number as it is. With
    // neither weight, emptyAsNA chooses between "00N/A" and nothing.
    for (const Weight& w : {Weight{"A", "3700", "", true, "-3700"}, Weight{"A", "3701", "", true, "+3700"},
                            Weight{"A", "", "", true, "00N/A"}, Weight{"T", "4200", "", true, "4200"},
                            Weight{"T", "37000", "", true, "37000"}, Weight{"A", "", "", false, ""},
                            Weight{"A", "3701", "", false, "+3700"}, Weight{"A", "", "4036", true, "+3700"},
                            Weight{"A", "0", "4036", false, "+3700"}, Weight{"M", "", "3197", true, "-3700"},
                            Weight{"A", "3700", "4036", true, "-3700"}, Weight{"T", "", "8600", true, "8600"}}) {
        const QMap<QString, QString> deal{{"VehType", w.type}, {"VehGrossWeight", w.gross}, {"VehGVW", w.rated}};
        // The rule asks for its values by field name through this function. QMap::value returns an
        // empty string for a name that is not in the map, so a field left out here counts as
        // empty.
        EXPECT_EQ(GrossWeightText([&deal](const QString& name) { return deal.value(name); }, w.emptyAsNA), w.printed)
            << w.type.toStdString() << " " << w.gross.toStdString() << " " << w.rated.toStdString();
    }
    EXPECT_EQ(CombWeightText(""), "00N/A");
    EXPECT_EQ(CombWeightText("12000"), "12000");

    // The fee comes in cents and is printed as dollars and cents with at least two digits each: 5
    // becomes 00:05. Text that is not a number counts as zero, also when it begins with digits, as
    // "12A" does.
    const std::pair<QString, QString> fees[] = {{"18750", "187:50"}, {"", "00:00"}, {"12A", "00:00"},
                                                {"5", "00:05"},      {"100", "01:00"}};
    for (const auto& [in, out] : fees)
        EXPECT_EQ(RegCertFeeText(in), out) << in.toStdString();

    // Either of the two flags is enough, but it has to be "Y"; an "N" counts like an empty value.
    EXPECT_EQ(TemporaryText("Y", ""), "TEMPORARY");
    EXPECT_EQ(TemporaryText("", "Y"), "TEMPORARY");
    EXPECT_EQ(TemporaryText("N", "N"), "");
    EXPECT_EQ(TwoDigitYear("2003"), "03");
    EXPECT_EQ(TwoDigitYear("03"), "03");
    // Values shorter than two characters must pass through without being cut, here and in the
    // class below.
    EXPECT_EQ(TwoDigitYear(""), "");
    EXPECT_EQ(ClassOfPlateType("PA PASSENGER"), "PA");
    EXPECT_EQ(ClassOfPlateType("M"), "M");
    // Blanks and small letters do not matter: " au " is read as A. A value that does not fit gives
    // the second argument instead.
    EXPECT_EQ(ExceptText(" au ", "BLK"), "A");
    EXPECT_EQ(ExceptText("4D", "BLK"), "BLK");
}

TEST(DealDocumentRules, RenewalScanLineAndBack) {
    struct Case {
        const char* name;
        QString cls, survivor, plate, title;
        int cents;
        QString expiry;
        QString record;
    };
    // A record is class and exception code padded to 3 each, plate to 7, title to 8, cents as 6
    // digits, then month and year: 183900 and 20250630 end in "1839000625". An expiry of six
    // characters leaves four blanks. The widths are minimums, so a long plate or title pushes the
    // later fields to the right.
    const Case cases[] = {
        {"30 June 2025", "PA", "", "2AB1234", "12345678", 183900, "20250630", "PA N/A2AB1234123456781839000625"},
        {"six-character expiry", "PA", "J", "2AB1234", "1234", 5, "202506", "PA JT 2AB12341234    000005    "},
        {"long plate and title not cut", "MC", "T", "ABCDEFGHIJ", "123456789012", 0, "20251231",
         "MC TBEABCDEFGHIJ1234567890120000001225"},
    };
    for (const Case& c : cases) {
        const QString line = ScanLine(c.cls, OwnershipExceptionCode(c.survivor), c.plate, c.title, c.cents, c.expiry);
        // The line carries the same record twice after a fixed start.
        EXPECT_EQ(line, "1  0  " + c.record + c.record) << c.name;
    }
    // The code is sensitive to capitals: "J" and "JOINT" give JT, while "j" falls to N/A like an
    // empty value.
    EXPECT_EQ(OwnershipExceptionCode("JOINT"), "JT");
    EXPECT_EQ(OwnershipExceptionCode("T"), "TBE");
    EXPECT_EQ(OwnershipExceptionCode("j"), "N/A");
    EXPECT_EQ(OwnershipExceptionCode(""), "N/A");
    // After "QE" come the last four characters of the first value and then the whole second one:
    // 12345 and 77 give 2345 and 77. A shorter first value is taken whole.
    EXPECT_EQ(TransNumber("12345", "77"), "QE234577");
    EXPECT_EQ(TransNumber("123", ""), "QE123");
    EXPECT_EQ(ShortDate(QDate(2025, 3, 7)), "250307");
    using Lines = std::array<QString, 2>;
    // A single owner stands on the second line and leaves the first one empty.
    EXPECT_EQ(RenewalOwnerLines("JOHN SMITH", "", ""), (Lines{"", "JOHN SMITH"}));
    EXPECT_EQ(RenewalOwnerLines("JOHN SMITH", "MARY SMITH", "SMITH"), (Lines{"JOHN SMITH", "MARY SMITH"}));
}

TEST(DealDocumentRules, PullTicketValuesByPlateTagCode) {
    // code: transferred tag, new tag, month decal, temp-tag caption, its amount, "Reg" amount
    struct Case {
        QString code, transfer, newTag, month, caption, tempAmount, reg;
    };
    // The two plates passed below tell the cases apart: SW and ST name 9XY8765 as the transferred
    // tag and 2AB1234 as the new one, while codes such as T and SR name 2AB1234 as transferred and
    // print no new tag.
    const Case cases[] = {
        {"N", "", "2AB1234", "January", "Temp Tag", "0.00", "187.00"},
        {"n", "", "2AB1234", "January", "Temp Tag", "0.00", "187.00"},
        {"NR", "", "2AB1234", "January", "Temp Tag", "0.00", "187.00"},
        {"T", "2AB1234", "", "", "Temp Tag", "0.00", "187.00"},
        {"W", "2AB1234", "", "January", "Temp Tag", "0.00", "187.00"},
        {"SW", "9XY8765", "2AB1234", "January", "Temp Tag", "0.00", "187.00"},
        {"ST", "9XY8765", "2AB1234", "January", "Temp Tag", "0.00", "187.00"},
        {"SR", "2AB1234", "", "", "Temp Tag", "0.00", "187.00"},
        {"X", "2AB1234", "", "", "Temp Tag", "187.00", "0.00"},
        {"XI", "2AB1234", "", "", "In-Transit", "0.00", "187.00"},
        {"XU", "2AB1234", "", "", "In-Transit", "0.00", "187.00"},
        {"", "", "", "", "Temp Tag", "0.00", "187.00"},
    };
    for (const Case& c : cases) {
        const std::string code = c.code.toStdString();
        EXPECT_EQ(TransferTag(c.code, "9XY8765", "2AB1234"), c.transfer) << code;
        EXPECT_EQ(NewTag(c.code, "2AB1234"), c.newTag) << code;
        EXPECT_EQ(MonthDecal(c.code, "20270131"), c.month) << code;
        EXPECT_EQ(TempTagCaption(c.code), c.caption) << code;
        // The same 18700 cents go to one of two amounts: for code X to the temp tag, for the other
        // codes here to "Reg", with 0.00 on the other side.
        EXPECT_EQ(TempTagAmount(c.code, "18700"), c.tempAmount) << code;
        EXPECT_EQ(RegAmount(c.code, "18700"), c.reg) << code;
    }
    // An empty expiry prints no month.
    EXPECT_EQ(MonthDecal("N", ""), "");
    EXPECT_EQ(SectionHeading("SR"), "RENEWED TAG");
    EXPECT_EQ(SectionHeading("N"), "TRANSFER TAG FROM VEHICLE");
    // The code is compared whole: LD begins with L but gets the ordinary title.
    EXPECT_EQ(PullTicketTitle("L", "First Motors"), "Title Only for First Motors");
    EXPECT_EQ(PullTicketTitle("LD", "First Motors"), "Tag Pull/Transfer Request for First Motors");
    // The mark needs status P as well as the code; XU stays without it although X and XI have it.
    EXPECT_EQ(OfflineMark("X", "P"), "OFFLINE");
    EXPECT_EQ(OfflineMark("XI", "P"), "OFFLINE");
    EXPECT_EQ(OfflineMark("XU", "P"), "");
    EXPECT_EQ(OfflineMark("X", "Z"), "");

    using Lines = std::array<QString, 2>;
    // The "#" splits the lease name over both lines here, whereas the owner lines of the
    // registration card print the first lessee alone.
    EXPECT_EQ(PullTicketOwnerLines("L", "", "ALLY BANK#ACCT 42"), (Lines{"ALLY BANK", "ACCT 42"}));
    // A second lessee typed without a first stands on the first line, once.
    EXPECT_EQ(PullTicketOwnerLines("L", "", "#ACCT 42"), (Lines{"ACCT 42", ""}));
    EXPECT_EQ(PullTicketOwnerLines("L", "", "ALLY BANK#"), (Lines{"ALLY BANK", ""}));
    EXPECT_EQ(PullTicketOwnerLines("L", "", "ALLY BANK"), (Lines{"ALLY BANK", ""}));
    EXPECT_EQ(PullTicketOwnerLines("I", "MARY SMITH", "ALLY#X"), (Lines{"MARY SMITH", ""}));
}

TEST(DealDocumentRules, ReceiptStickerAndDeliveryDate) {
    // Capitals count as the word here, unlike in Sticker2011, where "UNASSIGNED" is not
    // recognised. T and D print the unsticker, N, W and SR the sticker, and L or an empty code
    // nothing.
    EXPECT_EQ(ReceiptSticker("T", "UNASSIGNED", "1234567"), "");
    EXPECT_EQ(ReceiptSticker("T", "U77", "1234567"), "U77");
    EXPECT_EQ(ReceiptSticker("D", "U77", "1234567"), "U77");
    EXPECT_EQ(ReceiptSticker("SR", "U77", "1234567"), "1234567");
    EXPECT_EQ(ReceiptSticker("N", "", "1234567"), "1234567");
    EXPECT_EQ(ReceiptSticker("W", "", "1234567"), "1234567");
    EXPECT_EQ(ReceiptSticker("L", "U77", "1234567"), "");
    EXPECT_EQ(ReceiptSticker("", "U77", "1234567"), "");

    struct Case {
        int type;
        QString code, vehicleClass;
        bool holds;
    };
    // Type 0 goes by the code: N and LD hold, SR and NR do not. Type 3 goes by the vehicle class:
    // B and C hold, A does not, even with code N. Types 1 and 4 do not hold with values that type
    // 3 accepts.
    const Case cases[] = {
        {0, "N", "A", true},   {0, "LD", "A", true}, {0, "SR", "A", false}, {0, "NR", "A", false},
        {3, "N", "B", true},   {3, "T", "C", true},  {3, "N", "A", false},  {4, "N", "B", false},
        {1, "N", "B", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeliveryDateHolds(c.type, c.code, c.vehicleClass), c.holds)
            << c.type << " " << c.code.toStdString() << " " << c.vehicleClass.toStdString();
}
