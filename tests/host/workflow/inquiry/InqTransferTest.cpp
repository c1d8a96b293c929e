// The transfer of inquiry answers into deals: the text rules as tables, the
// option groups on answer rows written by hand, and the vehicle-class
// inquiry through the stand-in host.

#include "host/workflow/inquiry/TInqTransfer.h"
#include "platform/Clock.h"
#include "tests/support/InquiryFixture.h"

namespace {

// LastWord and Head cut a line at its last space, and Head keeps that space: "MARY K JONES " plus
// "J520" gives the line back. A line without a space is all last word, and one that ends in a
// space has an empty last word.
TEST(InqTextRules, LastWordHeadAndCityLine) {
    EXPECT_EQ(TInqTransfer::LastWord("MARY K JONES J520"), "J520");
    EXPECT_EQ(TInqTransfer::Head("MARY K JONES J520"), "MARY K JONES ");
    EXPECT_EQ(TInqTransfer::LastWord("MADONNA"), "MADONNA");
    EXPECT_EQ(TInqTransfer::Head("MADONNA"), "");
    EXPECT_EQ(TInqTransfer::LastWord("TRAILING "), "");
    // Only the first 60 characters count.
    EXPECT_EQ(TInqTransfer::LastWord(QString(58, 'A') + " B" + " LATER"), "B");

    struct Case {
        const char* line;
        bool split;
        const char* city;
        const char* state;
        const char* zip;
    };
    // The comma decides whether a line is split at all. After it, state and ZIP may be missing and
    // then come out empty, and a nine-digit ZIP is kept unbroken.
    const Case cases[] = {
        {"BALTIMORE, MD 21201", true, "BALTIMORE", "MD", "21201"},
        {"BEL AIR, MD 210141234", true, "BEL AIR", "MD", "210141234"},
        {"ELLICOTT CITY, MD", true, "ELLICOTT CITY", "MD", ""},
        {"TOWSON,", true, "TOWSON", "", ""},
        {"BALTIMORE MD 21201", false, "", "", ""},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a line without a comma cannot pass on the parts of the
        // line before it.
        QString city, state, zip;
        EXPECT_EQ(TInqTransfer::SplitCityLine(c.line, city, state, zip), c.split) << c.line;
        EXPECT_EQ(city, c.city) << c.line;
        EXPECT_EQ(state, c.state) << c.line;
        EXPECT_EQ(zip, c.zip) << c.line;
    }
}

// The marker is the initial of the word at which the last name begins; the words before it form
// the first name, middle initial included.
TEST(InqTextRules, NameSplit) {
    struct Case {
        const char* head;
        char marker;
        const char* first;
        const char* middle; // nullptr: left alone
        const char* last;
    };
    // Two words after the marked one come out in reverse order: SMITH, JR, III gives "SMITH III
    // JR". The first name holds 20 characters and the rest moves to the middle name, so 25 letters
    // split into 20 and 5. Of seven words five are read; E becomes the last name, A B C the first,
    // and D appears in neither. A word counts only when a space ends it, hence nothing for
    // "MADONNA".
    const Case cases[] = {
        {"MARY K JONES ", 'J', "MARY K", nullptr, "JONES"},
        {"JOHN A SMITH JR III ", 'S', "JOHN A", nullptr, "SMITH III JR"},
        {"JOHN A SMITH ", 'Q', "JOHN A", nullptr, "SMITH"}, // no word with the marker: the final one
        {"ANNA MARIA DE LA CRUZ ", 'D', "ANNA MARIA", nullptr, "DE CRUZ LA"},
        {"ALEXANDRIANAKOPOULOSXY SMITH ", 'S', "ALEXANDRIANAKOPOULOS", "XY", "SMITH"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY SMITH ", 'S', "ABCDEFGHIJKLMNOPQRST", "UVWXY", "SMITH"},
        {"A B C D E F G ", 'X', "A B C", nullptr, "E"}, // at most five words
        {"MADONNA", 'M', "", nullptr, ""},              // no word at all
        {"", 'M', "", nullptr, ""},
    };
    for (const Case& c : cases) {
        const TInqTransfer::NameParts p = TInqTransfer::SplitName(c.head, QChar(c.marker));
        EXPECT_EQ(p.first, c.first) << c.head;
        EXPECT_EQ(p.last, c.last) << c.head;
        // middleSet tells an empty middle name from one that the split has nothing to say about.
        // The text is compared just when a value is expected, as a null pointer cannot be
        // compared.
        EXPECT_EQ(p.middleSet, c.middle != nullptr) << c.head;
        if (c.middle) {
            EXPECT_EQ(p.middle, c.middle) << c.head;
        }
    }
}

TEST(InqTextRules, WeightsAndFees) {
    // A leading plus adds one and a leading minus is dropped: "+3700" gives 3701, "-3700" gives
    // 3700. What follows a slash is cut off, also when there is a sign, so "+3700/X" gives 3701.
    const std::pair<const char*, const char*> weights[] = {{"+3700", "3701"},   {"-3700", "3700"},
                                                           {"4500", "4500"},    {"5200/GVW 6800", "5200"},
                                                           {"+3700/X", "3701"}, {"", ""}};
    for (const auto& [in, out] : weights)
        EXPECT_EQ(TInqTransfer::GrossWeight(in), out) << in;
    // The point is taken out and nothing is scaled: "12.50" becomes 1250, but "40" has no point
    // and stays 40.
    const std::pair<const char*, const char*> fees[] = {{"12.50", "1250"}, {"135.00", "13500"}, {"40", "40"}};
    for (const auto& [in, out] : fees)
        EXPECT_EQ(TInqTransfer::FeeWithoutPoint(in), out) << in;
    // CurrentFee: an amount is a fee, any other text a use type.
    const std::pair<const char*, bool> amounts[] = {{"135.00", true}, {"40", true},        {" 12.50 ", true},
                                                    {"PRIVATE", false}, {"", false},       {".", false},
                                                    {"1.2.3", false},   {"RENTAL2", false}, {"-12", false}};
    // Blanks around an amount do not matter. It needs a digit and may have one point at most; a
    // letter or a sign makes the text a use type.
    for (const auto& [in, amount] : amounts)
        EXPECT_EQ(TInqTransfer::IsFeeAmount(in), amount) << in;
}

// Tests here write the answer row themselves, with status "0", and call Transfer on it directly.
// No logon or session is needed unless the vehicle-class inquiry is switched on.
class InqTransfer : public InquiryFixture {
protected:
    db::Table& inq() { return module_->InqTbl; }

    // Transfers the answer row `reference`.
    void transfer(const QString& reference) {
        // Transfer reads the table's current row, so the table is read afresh and the row located
        // before the call. If the row is missing, the assertion leaves this helper but not the
        // calling test, whose own checks then fail as well.
        inq().refresh();
        ASSERT_TRUE(inq().locate("Reference", reference));
        TInqTransfer::Transfer(inq());
    }

    // Creates the deal before the transfer, so that a test can tell a value that was written from
    // one that was left alone.
    void existingDeal(const QString& control, Values values) {
        db::Table regt(db::Database::CompanyAlias, "Regt");
        QList<std::pair<QString, QString>> list{{"Control", control}};
        for (const auto& [f, v] : values)
            list.append({f, v});
        addDeal(regt, list);
    }

    // Counts the stored rows through a separate table, so the current row of inq() does not move.
    int inquiryRows() {
        db::Table t(db::Database::CompanyAlias, "Inquiry");
        t.open();
        return t.recordCount();
    }
};

TEST_F(InqTransfer, MakeBodyIsReadAsMakeBodyAndModel) {
    Settings->SetUseEnhancedVehicleBodyClass(false);
    struct Case {
        const char* makeBody;
        const char* make;
        const char* body;
        const char* model;
    };
    // With three parts they are make, body and model. With two, the second is the model and the
    // body is emptied: "FORD/4D" gives model 4D. Without a slash, make and body keep the deal's
    // OLD and XX, but the model is still cleared.
    const Case cases[] = {
        {"FORD/4D/TAURUS", "FORD", "4D", "TAURUS"},
        {"FORD/4D", "FORD", "", "4D"},
        {"FORD", "OLD", "XX", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Gives V0000001 to V0000003, used as deal number, reference and requestor alike, so every
        // case has its own deal.
        const QString control = QStringLiteral("V000000%1").arg(++n);
        // Each field starts with a value that no answer contains, so a field that was kept,
        // emptied or replaced can be told apart.
        existingDeal(control, {{"VehMake", "OLD"},
                               {"VehBody", "XX"},
                               {"VehType", "ZZ"},
                               {"VehModel", "OLDMODEL"},
                               {"VehRecallInd", "Y"}});
        // Power is the fuel code: "G" (gasoline) is no CAL LEV exemption.
        addInquiry(inq(), control, control,
                   {{"TransferOption", "V"},
                    {"MakeBody", c.makeBody},
                    {"Weight", "-3700"},
                    {"VIN", "1FAHP2E86GG100247"},
                    {"ModelYear", "2016"},
                    {"Power", "G"},
                    {"Status", "0"}});
        transfer(control);
        EXPECT_EQ(dealValue(control, "VehMake"), c.make) << c.makeBody;
        EXPECT_EQ(dealValue(control, "VehBody"), c.body) << c.makeBody;
        EXPECT_EQ(dealValue(control, "VehModel"), c.model) << c.makeBody;
        // The vehicle type is not part of MakeBody. It changes through the vehicle-class inquiry,
        // which is off here, so ZZ stays.
        EXPECT_EQ(dealValue(control, "VehType"), "ZZ") << c.makeBody;
        EXPECT_EQ(dealValue(control, "VehGrossWeight"), "3700");
        EXPECT_EQ(dealValue(control, "VehicleStatus"), "U");
        EXPECT_EQ(dealValue(control, "VehRecallInd"), "Y"); // the dealer's declaration stays
        EXPECT_EQ(dealValue(control, "Own1LastName"), ""); // no owner group for "V"
    }
    EXPECT_EQ(inquiriesSent(), 0);
}

TEST_F(InqTransfer, ALeasedCompanyWithACareOfLessee) {
    // A city set beforehand shows that an address line that cannot be split leaves the deal's city
    // as it was, and does not empty it.
    existingDeal("L0000001", {{"OwnCity", "KEPT"}});
    addInquiry(inq(), "L0000001", "L0000001",
               {{"TransferOption", "O"},
                {"OwnType1", "C"},
                {"OwnLine1", "ACME LEASING CORP 100234567"},
                {"OwnLine2", "400 E PRATT ST"},
                {"OwnLine3", "BALTIMORE MD 21201"}, // no comma: the city stays
                {"OwnLine4", "baltimore city"},
                {"Cond3", "VEHICLE LEASED"},
                {"OwnLine6", "C/O ROCKVILLE PLUMBING LLC"},
                {"OwnLine7", "915 ROCKVILLE PIKE"},
                {"OwnLine8", "ROCKVILLE, MD 20850"},
                {"OwnLine9", "MONTGOMERY"},
                {"LicenseReq", "1AL9034"},
                {"DealerReq", "TRUCK"},
                {"ExpDate", "20270228"},
                {"Status", "0"}});
    transfer("L0000001");
    // The leased vehicle makes the owner type "L" although the answer says "C". The last word of
    // the owner line goes to OwnSupp1 and the rest, without its closing space, to the name. The
    // county is turned into capitals. OwnNames stays 1, as the lessee does not count as a second
    // owner.
    const std::pair<const char*, const char*> expected[] = {
        {"Own1Type", "L"},
        {"Own1LastName", "ACME LEASING CORP"},
        {"OwnSupp1", "100234567"},
        {"LeaseNameType", "C"},
        {"LeaseName", "ROCKVILLE PLUMBING LLC"},
        {"Lease1Id", ""},
        {"LeaseAddress", "915 ROCKVILLE PIKE"},
        {"LeaseCity", "ROCKVILLE"},
        {"LeaseState", "MD"},
        {"LeaseZIP", "20850"},
        {"LeaseCounty", "MONTGOMERY"},
        {"OwnCity", "KEPT"},
        {"OwnCounty", "BALTIMORE CITY"},
        {"OwnAddress1", "400 E PRATT ST"},
        {"Plate", "1AL9034"},
        {"PlateTagCode", "T"},
        {"MultiExpDate", "20270228"},
        {"OwnNames", "1"},
    };
    for (const auto& [field, value] : expected)
        EXPECT_EQ(dealValue("L0000001", field), value) << field;
    // The plate type goes to the deal's second record, which regt2Value reads, in the full wording
    // of DealerReq.
    EXPECT_EQ(regt2Value("L0000001", "OldPlateType"), "TRUCK");
}

// Unlike the leased company, this deal does not exist before the transfer, which therefore has to
// create it.
TEST_F(InqTransfer, IndividualOwnersWithASecondOwnerAndTheInsurerTable) {
    // The fixture's insurer table names code 25178.
    // A new deal: made with the defaults, then given the owners.
    addInquiry(inq(), "N0000001", "N0000001",
               {{"TransferOption", "O"},
                {"QEL7", "SR"},
                {"VIN", "5FNYF6H08KB012345"},
                {"ExpDate", "20261130"},
                {"OwnType1", "I"},
                {"OwnDL1", "S53071229834"},
                {"OwnLine1", "JOHN A SMITH JR S53071229834"},
                {"OwnLine3", "ANNAPOLIS, MD 21401"},
                {"OwnDL2", "S53091227731"},
                {"OwnLine6", "JANE B SMITH S53091227731"},
                {"OwnLine7", "12 HILLSIDE RD"},
                {"OwnLine8", "COLUMBIA, MD 21044"},
                {"OwnLine9", "annapolis"},
                {"InsCode", "25178"},
                {"InsPolicy", "SF-1"},
                {"Status", "0"}});
    transfer("N0000001");
    const std::pair<const char*, const char*> expected[] = {
        {"OwnNames", "2"},
        {"Own1Type", "I"},
        {"Own1ID", "S53071229834"},
        {"Own1FirstName", "JOHN A"},
        {"Own1LastName", "SMITH JR"},
        {"OwnSupp1", "S53071229834"},
        {"OwnCity", "ANNAPOLIS"},
        {"OwnZIP", "21401"},
        {"Own2Type", "I"},
        {"Own2ID", "S53091227731"},
        {"Own2FirstName", "JANE B"},
        {"Own2LastName", "SMITH"},
        {"OwnDwellAddr1", "12 HILLSIDE RD"},
        {"OwnDwellCity", "COLUMBIA"},
        {"OwnMailCity", "ANNAPOLIS"},
        {"VehVIN", "5FNYF6H08KB012345"},
        {"VehPrevTitleDate", "20261130"},
        {"InsCode", "25178"},
        {"InsCo", "STATE FARM MUTUAL AUTO INS CO"},
        {"InsPolicy", "SF-1"},
    };
    for (const auto& [field, value] : expected)
        EXPECT_EQ(dealValue("N0000001", field), value) << field;
    // The default type depends on a setting, so the expectation is worked out from it and holds
    // for either value.
    EXPECT_EQ(dealValue("N0000001", "TransType"), Settings->RegProcType_New() == 1 ? "PEND" : "REGT");
    // A new deal needs its second record as well, under the same control number.
    EXPECT_EQ(regt2Value("N0000001", "Control"), "N0000001");
}

TEST_F(InqTransfer, TagReturnCarriesTheFeeWithoutItsPoint) {
    // Keeps the transfer from asking the host, as no one is logged on.
    Settings->SetUseEnhancedVehicleBodyClass(false);
    addInquiry(inq(), "C0000001", "C0000001",
               {{"TransferOption", "C"},
                {"CurrentFee", "135.00"},
                {"Weight", "04500"},
                {"DealerReq", "A"},
                {"Title", "MD16002471"},
                {"DMVDate", "20260510"},
                {"ExpDate", "20270331"},
                {"DecalYearNum", "2027 4418203"},
                {"OwnType1", "I"},
                {"OwnLine1", "MARY K JONES J52018473629"},
                {"MakeBody", "FORD/4D/TAURUS"},
                {"Status", "0"}});
    transfer("C0000001");
    // The fee goes from "135.00" to 13500, and the weight "04500" loses its leading zero. The
    // title MD16002471 is cut to MD160024 for its field. Several values go to fields whose names
    // do not suggest them, such as the decal text in Lien1FirstName, so a target must be looked up
    // and not assumed from its name.
    const std::pair<const char*, const char*> expected[] = {
        {"RegFee", "13500"},
        {"MultiDate", "20"},
        {"PlateTagCode", "CP"},
        {"TransType", "REGT"},
        {"TransactionStatus", "J"},
        {"MsgInd", "MANM"},
        {"VehGrossWeight", "4500"},
        {"EmisStationNum", "MD160024"}, // the deal keeps 8 characters
        {"PlateExpDate", "20270331"},
        {"PlateIssueDate", "20260510"},
        {"Lien1FirstName", "2027 4418203"},
        {"Own1FirstName", "MARY K"},
        {"Own1LastName", "JONES"},
        {"VehType", "A"},
    };
    for (const auto& [field, value] : expected)
        EXPECT_EQ(dealValue("C0000001", field), value) << field;
    // Tested as "not equal" because the deal is new and its default for ExtraTax is not what
    // matters here; the amount must simply not appear there.
    EXPECT_NE(dealValue("C0000001", "ExtraTax"), "135.00") << "a fee is no use type";
    EXPECT_EQ(regt2Value("C0000001", "PlateType"), "A");
}

TEST_F(InqTransfer, RenewalExpiresOnJanuaryFirstAtAFixedClock) {
    // The expected dates are counted from the current year. With the clock at 2026, both transfers
    // below give the same result whenever the test runs.
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
    addInquiry(inq(), "W0000001", "W0000001",
               {{"TransferOption", "W"},
                {"VIN", "1FAHP2E86GG100247"},
                {"License", "2DX4817"},
                {"DealerReq", "A"},
                {"InsName", "GEICO"},
                {"Status", "0"}});
    // Differs from the first renewal in having a licence number of the owner but no plate, plate
    // type or insurer.
    addInquiry(
        inq(), "W0000002", "W0000002",
        {{"TransferOption", "W"}, {"VIN", "1FAHP2E86GG100247"}, {"OwnDL1", "J52018473629"}, {"Status", "0"}});
    transfer("W0000001");
    transfer("W0000002");
    EXPECT_EQ(dealValue("W0000001", "TransType"), "RENC");
    // January 1 of the next year, 2026 + 1. The second renewal gets one year more, 2026 + 2.
    EXPECT_EQ(dealValue("W0000001", "PlateExpDate"), "20270101");
    EXPECT_EQ(dealValue("W0000002", "PlateExpDate"), "20280101");
    // A renewal keeps the last four characters of the VIN: 1FAHP2E86GG100247 becomes 0247.
    EXPECT_EQ(dealValue("W0000001", "VehVIN"), "0247");
    EXPECT_EQ(dealValue("W0000001", "Plate"), "2DX4817");
    EXPECT_EQ(dealValue("W0000001", "PlateTagCode"), "SR");
    EXPECT_EQ(dealValue("W0000001", "InsCo"), "GEICO");
    // One DealerReq value fills both the current and the old plate type.
    EXPECT_EQ(regt2Value("W0000001", "PlateType"), "A");
    EXPECT_EQ(regt2Value("W0000001", "OldPlateType"), "A");
}

TEST_F(InqTransfer, AdminFlagsAndAnUnknownLetter) {
    Settings->SetUseEnhancedVehicleBodyClass(false);
    addInquiry(inq(), "A0000001", "A0000001",
               {{"TransferOption", "A"},
                {"License", "2DX4817"},
                {"DealerReq", "PASS"},
                {"LsrCode", "15000"},
                {"LsrNameType", "2"},
                {"InsStatus", "INSURANCE LAPSE"},
                {"Section9", "FLAG 1|FLAG 2"},
                {"OwnType1", "I"},
                {"OwnLine1", "MARY K JONES J520"},
                {"Status", "0"}});
    // No option group belongs to "Z". The row still carries a make and an owner line, so a group
    // that ran by mistake would show in the deal.
    addInquiry(inq(), "Z0000001", "Z0000001",
               {{"TransferOption", "Z"},
                {"Power", "G"},
                {"MakeBody", "FORD/4D/TAURUS"},
                {"OwnLine1", "MARY K JONES J52018473629"},
                {"Status", "0"}});
    transfer("A0000001");
    transfer("Z0000001");
    // The flag data use fields with unrelated names: LsrCode goes to Fee2, LsrNameType to
    // DisabledCode and InsStatus to LienA1MiddleName. PlateType is read from the deal itself here,
    // while the tag return and the renewal have it in the second record. Section9 is carried over
    // whole, separator included.
    const std::pair<const char*, const char*> flags[] = {
        {"TransType", "REGT"},         {"TransactionStatus", "O"},
        {"PlateTagCode", "AF"},        {"Plate", "2DX4817"},
        {"PlateType", "PASS"},         {"Fee2", "15000"},
        {"DisabledCode", "2"},         {"LienA1MiddleName", "INSURANCE LAPSE"},
        {"Section9", "FLAG 1|FLAG 2"}, {"Own1LastName", "JONES"},
        {"VehicleStatus", "U"},        {"OwnSupp1", "J520"},
        {"Own1FirstName", "MARY K"},
    };
    for (const auto& [field, value] : flags)
        EXPECT_EQ(dealValue("A0000001", field), value) << field;
    EXPECT_EQ(dealValue("Z0000001", "VehRecallInd"), ""); // a new deal keeps its default, not the fuel code
    // The deal was created, with its defaults, but neither vehicle nor owner was filled in.
    EXPECT_EQ(dealValue("Z0000001", "VehMake"), "");
    EXPECT_EQ(dealValue("Z0000001", "Own1LastName"), "");
    EXPECT_EQ(dealValue("Z0000001", "TransType"), Settings->RegProcType_New() == 1 ? "PEND" : "REGT");
}

// "N" differs from an unknown letter: "Z" still creates a deal with defaults, whereas "N" creates
// none.
TEST_F(InqTransfer, OptionNoneChangesNothing) {
    addInquiry(inq(), "X0000001", "X0000001", {{"TransferOption", "N"}, {"Status", "0"}});
    transfer("X0000001");
    EXPECT_EQ(dealValue("X0000001", "Control"), "<none>");
}

// ---- the vehicle-class inquiry through the stand-in ---------------------------

class VehicleClass : public InqTransfer {
protected:
    void SetUp() override {
        InqTransfer::SetUp();
        Settings->SetUseEnhancedVehicleBodyClass(true);
        // A pending inquiry that has nothing to do with the transfer. Its message would change if
        // the temporary inquiry wrote to the wrong row.
        addInquiry(inq(), "OTHER001", "", {{"TitleReq", "MD00000001"}, {"Msg1", "PENDING"}});
    }
    void answer(const QString& makeBody) {
        addInquiry(
            inq(), "B0000001", "B0000001",
            {{"TransferOption", "V"}, {"MakeBody", makeBody}, {"VIN", "2C4RC1BG0HR654321"}, {"Status", "0"}});
        // ZZ is a type that no answer brings, so it shows whether the inquiry's result reached the
        // deal.
        existingDeal("B0000001", {{"VehType", "ZZ"}});
    }
    void expectOnlyTheRowsOfTheTest() {
        // The two rows are OTHER001 and B0000001; a third would be a temporary row left behind.
        EXPECT_EQ(inquiryRows(), 2);
        EXPECT_EQ(inquiryValue(inq(), "OTHER001", "Msg1"), "PENDING");
        // The reply must not overwrite the answer row either. Four characters are compared because
        // the tests use different body codes after the make.
        EXPECT_EQ(inquiryValue(inq(), "B0000001", "MakeBody").left(4), "CHRY");
    }
};

// The body code MV from the answer is replaced by the inquiry's VN, and the type ZZ by M. One
// request is enough when it returns a body.
TEST_F(VehicleClass, OneAttemptWhenTheFirstBringsABody) {
    logOn();
    answer("CHRY/MV/PACIFICA");
    transfer("B0000001");
    EXPECT_EQ(inquiriesSent("VB"), 1);
    EXPECT_EQ(dealValue("B0000001", "VehBody"), "VN");
    EXPECT_EQ(dealValue("B0000001", "VehType"), "M");
    EXPECT_FALSE(standIn().sessionOpen());
    expectOnlyTheRowsOfTheTest();
}

// The host finds nothing for body ZZ, so the inquiry is repeated without it. That costs a second
// request but ends with the same body and type as above.
TEST_F(VehicleClass, ASecondAttemptWithoutBodyWhenTheFirstBringsNone) {
    logOn();
    answer("CHRY/ZZ/PACIFICA");
    transfer("B0000001");
    EXPECT_EQ(inquiriesSent("VB"), 2);
    EXPECT_EQ(dealValue("B0000001", "VehBody"), "VN");
    EXPECT_EQ(dealValue("B0000001", "VehType"), "M");
    expectOnlyTheRowsOfTheTest();
}

// The inquiry improves the deal but is not a condition for the transfer: without a session the
// body is taken from MakeBody as it stands, the type is kept, and no error reaches the caller.
TEST_F(VehicleClass, AFailedSessionKeepsTheBodyCode) {
    answer("CHRY/MV/PACIFICA"); // nobody logged on: the session does not open
    transfer("B0000001");
    EXPECT_EQ(inquiriesSent(), 0);
    EXPECT_EQ(dealValue("B0000001", "VehBody"), "MV");
    EXPECT_EQ(dealValue("B0000001", "VehType"), "ZZ");
    expectOnlyTheRowsOfTheTest();
}

TEST_F(VehicleClass, ThePostThatThrowsStillRemovesTheTemporaryRow) {
    logOn();
    answer("CHRY/MV/PACIFICA");
    // The trigger refuses the update that marks a reply as accepted. Inserting rows still works,
    // so the failure comes after the temporary row was added, at the point where its removal could
    // be missed.
    db::Database::dbCompany().execSql(
        "CREATE TRIGGER RefuseMark BEFORE UPDATE ON Inquiry WHEN NEW.Marked = 'M' "
        "BEGIN SELECT RAISE(ABORT, 'marking refused'); END");
    // Done without the transfer helper, so that the expected exception can come from the Transfer
    // call alone.
    inq().refresh();
    ASSERT_TRUE(inq().locate("Reference", "B0000001"));
    EXPECT_THROW(TInqTransfer::Transfer(inq()), db::Error);
    // The exception arrives before the deal is written: the body is still empty and the type still
    // ZZ.
    EXPECT_EQ(dealValue("B0000001", "VehBody"), "");
    EXPECT_EQ(dealValue("B0000001", "VehType"), "ZZ");
    // The temporary row has to be removed on the way out of the exception too, or it would remain
    // among the pending inquiries.
    expectOnlyTheRowsOfTheTest();
}

} // namespace
