// TInqHost.Send and SendOne against the stand-in host answering from the
// state records of tests/data/host/inquiry_state.json: which answers are
// accepted, archived and transferred, and what stays pending.

#include "host/workflow/inquiry/TInqHost.h"
#include "tests/support/InquiryFixture.h"

namespace {

const char* const kTitleNoFlags = "MD17055021"; // ANNA L BROWN, no admin flags

// The pending table comes from the module that Send works with, while archive rows are read
// through separate table objects. The tests can thus compare what left the one with what reached
// the other.
class InqHost : public InquiryFixture {
protected:
    db::Table& inq() { return module_->InqTbl; }
    // The archive, read afresh.
    db::Table& archive() {
        // Assigning a new table destroys the one before it, so a reference kept from an earlier
        // call of archive() is no longer valid after the next call.
        arch_ = std::make_unique<db::Table>(db::Database::CompanyAlias, "InquiryArch");
        arch_->open();
        return *arch_;
    }
    void TearDown() override {
        // The archive table must go before the base class tears down what the fixture set up.
        arch_.reset();
        InquiryFixture::TearDown();
    }
    std::unique_ptr<db::Table> arch_;
    // Counts through a table of its own, so a reference obtained from archive() stays valid and
    // keeps its current row.
    int archiveCount() {
        db::Table t(db::Database::CompanyAlias, "InquiryArch");
        t.open();
        return t.recordCount();
    }
    // Plants a row that makes a reference count as taken. Reference and Status are enough for
    // that, as the tests of the letter suffix show.
    void archiveReference(const QString& reference) {
        db::Table t(db::Database::CompanyAlias, "InquiryArch");
        t.open();
        t.append();
        t["Reference"].setAsString(reference);
        t["Status"].setAsString("0");
        t.post();
    }
};

// Having nothing to send is a success, not a failure: Send returns true both for an empty list and
// for a reference without a row.
TEST_F(InqHost, AnEmptyListOrTableOpensAndClosesASession) {
    logOn();
    QStringList none;
    EXPECT_TRUE(TInqHost::Send(none, inq()));
    QStringList absent{"NOROW"};
    EXPECT_TRUE(TInqHost::Send(absent, inq()));
    // A reference without a row stays in the list, unlike a refused answer in the next test, which
    // is taken out.
    EXPECT_EQ(absent, QStringList{"NOROW"});
    EXPECT_EQ(inquiriesSent(), 0);
    EXPECT_FALSE(standIn().sessionOpen());
    EXPECT_FALSE(ui_->busy());
}

// Two inquiries in one batch that differ in their title: the known one goes all the way to the
// deal, the unknown one stops at the host's refusal. One refusal does not make Send return false.
TEST_F(InqHost, OnlyTheAcceptedAnswerIsArchivedAndTransferred) {
    logOn();
    addInquiry(inq(), "INQ00001", "A0000101", {{"TitleReq", kKnownTitle}, {"TransferOption", "O"}});
    addInquiry(inq(), "INQ00002", "A0000102", {{"TitleReq", "MD00000000"}, {"TransferOption", "O"}});
    QStringList refs{"INQ00001", "INQ00002"};
    ASSERT_TRUE(TInqHost::Send(refs, inq()));

    // Send changes the caller's list. Of the two references it leaves the one whose answer was
    // archived.
    EXPECT_EQ(refs, QStringList{"INQ00001"});
    EXPECT_EQ(inquiryValue(inq(), "INQ00001", "Status"), "<none>");
    db::Table& arch = archive();
    ASSERT_TRUE(arch.locate("Reference", "INQ00001"));
    EXPECT_EQ(arch["Marked"].asString(), "M");
    EXPECT_EQ(arch["Title"].asString(), kKnownTitle);
    // The deal is found under the inquiry's requestor, the third argument of addInquiry.
    EXPECT_EQ(dealValue("A0000101", "Own1LastName"), "JONES");

    // The refused row keeps its place in the pending table with the host's status and text.
    // Without the mark "M" it is neither archived nor transferred.
    EXPECT_EQ(inquiryValue(inq(), "INQ00002", "Status"), "1");
    EXPECT_EQ(inquiryValue(inq(), "INQ00002", "Msg1"), "NO RECORD FOUND");
    EXPECT_EQ(inquiryValue(inq(), "INQ00002", "Marked"), "");
    EXPECT_EQ(dealValue("A0000102", "Control"), "<none>");
}

// The suffix letter replaces the last character, so the reference keeps its eight characters:
// R1234567 is taken, R123456A is taken, R123456B is free.
TEST_F(InqHost, ARepeatedReferenceTakesTheNextFreeLetter) {
    logOn();
    archiveReference("R1234567");
    archiveReference("R123456A");
    addInquiry(inq(), "R1234567", "", {{"TitleReq", kKnownTitle}});
    QStringList refs{"R1234567"};
    ASSERT_TRUE(TInqHost::Send(refs, inq()));
    // The list carries the new reference, since the caller could not find the archived row under
    // the old one.
    EXPECT_EQ(refs, QStringList{"R123456B"});
    db::Table& arch = archive();
    EXPECT_TRUE(arch.locate("Reference", "R123456B"));
    EXPECT_EQ(arch["Title"].asString(), kKnownTitle);
    EXPECT_EQ(inquiryValue(inq(), "R1234567", "Reference"), "<none>");
}

TEST_F(InqHost, AllLettersTakenKeepsTheAnswerPending) {
    logOn();
    archiveReference("R1234567");
    // With the plain reference these make 1 + 26 = 27 archive rows, which leaves no letter to move
    // to.
    for (char c = 'A'; c <= 'Z'; ++c)
        archiveReference(QStringLiteral("R123456") + QChar(c));
    addInquiry(inq(), "R1234567", "A0000200", {{"TitleReq", kKnownTitle}, {"TransferOption", "O"}});
    QStringList refs{"R1234567"};
    ASSERT_TRUE(TInqHost::Send(refs, inq()));

    // Send still returns true here, so the missing entry in the list is how the caller learns that
    // the answer was not archived.
    EXPECT_TRUE(refs.isEmpty());
    EXPECT_EQ(archiveCount(), 27);
    // The host's answer is kept: status "0" and mark "M" show that it was accepted, and just the
    // move to the archive did not happen. The transfer is held back with it, so no deal exists.
    EXPECT_EQ(inquiryValue(inq(), "R1234567", "Status"), "0");
    EXPECT_EQ(inquiryValue(inq(), "R1234567", "Marked"), "M");
    EXPECT_EQ(dealValue("A0000200", "Control"), "<none>");
    // The user and the error log are both told, and both texts must name the reference so that the
    // row can be found.
    ASSERT_FALSE(ui_->texts().isEmpty());
    EXPECT_TRUE(ui_->texts().last().contains("R1234567"));
    const QString log = QString::fromLatin1(testing_support::readFile(AppPaths->LogsDir + "Error.log"));
    EXPECT_TRUE(log.contains("R1234567"));
}

// Sent alone, an admin flags inquiry that brings no flags is not accepted although its status is
// "0". The text in Msg1 takes the place of the mark, and the reference stays in the list.
TEST_F(InqHost, AnAdminFlagsInquiryWithoutFlagsStaysUnmarked) {
    logOn();
    addInquiry(inq(), "AF000001", "", {{"TitleReq", kTitleNoFlags}, {"ReasonCode", "AF"}});
    QStringList refs{"AF000001"};
    ASSERT_TRUE(TInqHost::Send(refs, inq()));
    EXPECT_EQ(refs, QStringList{"AF000001"});
    EXPECT_EQ(inquiryValue(inq(), "AF000001", "Msg1"), "No Admin Flags inquiry data returned.");
    EXPECT_EQ(inquiryValue(inq(), "AF000001", "Msg2"), "");
    EXPECT_EQ(inquiryValue(inq(), "AF000001", "Marked"), "");
    EXPECT_EQ(inquiryValue(inq(), "AF000001", "Status"), "0");
    EXPECT_EQ(archiveCount(), 0);
}

// AF000001 is the same inquiry that stays pending when sent alone. In a list of two its status "0"
// is enough, and both rows are archived.
TEST_F(InqHost, AnAdminFlagsAnswerWithStatusZeroIsArchivedInABatch) {
    logOn();
    addInquiry(inq(), "AF000001", "", {{"TitleReq", kTitleNoFlags}, {"ReasonCode", "AF"}});
    addInquiry(inq(), "AF000002", "", {{"TitleReq", kKnownTitle}, {"ReasonCode", "AF"}});
    QStringList refs{"AF000001", "AF000002"};
    ASSERT_TRUE(TInqHost::Send(refs, inq()));
    EXPECT_EQ(refs, (QStringList{"AF000001", "AF000002"}));
    EXPECT_EQ(archiveCount(), 2);
    db::Table& arch = archive();
    ASSERT_TRUE(arch.locate("Reference", "AF000002"));
    // The flag data of the second title must reach its own row, although the answer before it had
    // none.
    EXPECT_EQ(arch["LsrNameType"].asString(), "2");
    EXPECT_EQ(arch["LsrCode"].asString(), "15000");
}

// The status is compared as a whole text. "01" starts with a zero, so a look at the first
// character alone would wrongly let it through.
TEST_F(InqHost, OnlyStatusExactlyZeroIsAccepted) {
    logOn();
    StandInRule rule;
    rule.kind = 1;
    rule.control = "INQ00009";
    rule.payload = "Status=01";
    standIn().addRule(rule);
    addInquiry(inq(), "INQ00009", "", {{"TitleReq", kKnownTitle}});
    QStringList refs{"INQ00009"};
    ASSERT_TRUE(TInqHost::Send(refs, inq()));
    EXPECT_EQ(refs, QStringList{"INQ00009"});
    EXPECT_EQ(inquiryValue(inq(), "INQ00009", "Status"), "01");
    EXPECT_EQ(inquiryValue(inq(), "INQ00009", "Marked"), "");
    EXPECT_EQ(archiveCount(), 0);
}

TEST_F(InqHost, NoSessionChangesNothing) {
    // Nobody logged on: the session does not open.
    addInquiry(inq(), "INQ00001", "", {{"TitleReq", kKnownTitle}, {"Msg1", "EARLIER TEXT"}});
    QStringList refs{"INQ00001"};
    EXPECT_FALSE(TInqHost::Send(refs, inq()));
    EXPECT_EQ(refs, QStringList{"INQ00001"});
    // The old message survives because no row is touched before the session is open. SendOne, in
    // contrast, clears the messages when the host stays silent.
    EXPECT_EQ(inquiryValue(inq(), "INQ00001", "Msg1"), "EARLIER TEXT");
    EXPECT_EQ(inquiriesSent(), 0);
    EXPECT_FALSE(standIn().sessionOpen());
}

TEST_F(InqHost, AReplyCannotChangeReferenceOrRequestor) {
    logOn();
    StandInRule rule;
    rule.kind = 1;
    // The owner line is there as a control: REED in the deal proves that the payload was read, so
    // the unchanged reference and requestor are not the result of an ignored reply.
    rule.payload = "Reference=FOREIGN1\nRequestor=A9999999\nOwnLine1=PAUL Q REED R30011122233\nOwnType1=I";
    standIn().addRule(rule);
    addInquiry(inq(), "INQ00003", "A0000103", {{"TitleReq", kKnownTitle}, {"TransferOption", "O"}});
    QStringList refs{"INQ00003"};
    ASSERT_TRUE(TInqHost::Send(refs, inq()));
    EXPECT_EQ(refs, QStringList{"INQ00003"});
    db::Table& arch = archive();
    ASSERT_TRUE(arch.locate("Reference", "INQ00003"));
    EXPECT_EQ(arch["Requestor"].asString(), "A0000103");
    // Checked after the values of INQ00003 are read, because locate moves the table's current row.
    EXPECT_FALSE(arch.locate("Reference", "FOREIGN1"));
    EXPECT_EQ(dealValue("A0000103", "Own1LastName"), "REED");
    EXPECT_EQ(dealValue("A9999999", "Control"), "<none>");
}

TEST_F(InqHost, SendOneRecordsAnErrorTextAndNoAnswer) {
    logOn();
    addInquiry(inq(), "INQ00004", "", {{"TitleReq", kKnownTitle}, {"Msg1", "OLD"}, {"Msg2", "OLD TOO"}});
    // SendOne works inside a session that its caller opens and closes, so the test does both
    // itself, where Send does it for the batch.
    ASSERT_EQ(HostOpen(ActiveCompany->QELCode, 0), 0);
    InquiryStateRecords::SetDown(standIn().store(), InquiryStateRecords::Down::Error);
    // SendOne takes the table's current row as the inquiry, so the row must be located first.
    ASSERT_TRUE(inq().locate("Reference", "INQ00004"));
    EXPECT_FALSE(TInqHost::SendOne(inq()));
    EXPECT_EQ(inq()["Msg1"].asString(), InquiryStateRecords::DownText);
    // Both messages are replaced even though the host sent one text; otherwise "OLD TOO" would
    // appear to belong to the new error.
    EXPECT_EQ(inq()["Msg2"].asString(), "");

    InquiryStateRecords::SetDown(standIn().store(), InquiryStateRecords::Down::Silence);
    EXPECT_FALSE(TInqHost::SendOne(inq()));
    // Silence also counts as a failure, and it wipes the error text left by the call before.
    EXPECT_EQ(inq()["Msg1"].asString(), "");

    InquiryStateRecords::SetDown(standIn().store(), InquiryStateRecords::Down::Up);
    // The two failures leave row and session usable, so the same inquiry succeeds on the third
    // call. SendOne sets the mark and leaves the row in the pending table.
    EXPECT_TRUE(TInqHost::SendOne(inq()));
    EXPECT_EQ(inq()["Marked"].asString(), "M");
    HostClose();
}

// The vehicle-class inquiry of the transfer runs in a session of its own,
// after the batch's session was closed.
TEST_F(InqHost, TheVehicleClassInquiryFollowsTheBatchSession) {
    logOn();
    Settings->SetUseEnhancedVehicleBodyClass(true);
    addInquiry(inq(), "VEH00001", "A0000301", {{"VINReq", "2C4RC1BG0HR654321"}, {"TransferOption", "V"}});
    QStringList refs{"VEH00001"};
    ASSERT_TRUE(TInqHost::Send(refs, inq()));
    const QList<StandInRequest> requests = standIn().requests();
    // One request is the batch's inquiry and the second the vehicle-class inquiry; the order
    // matters, as index 1 must be the "VB" one.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests.at(1).request.contains("^VB$")) << requests.at(1).request.toStdString();
    EXPECT_EQ(dealValue("A0000301", "VehMake"), "CHRY");
    EXPECT_EQ(dealValue("A0000301", "VehBody"), "VN");
    EXPECT_EQ(dealValue("A0000301", "VehType"), "M");
    EXPECT_EQ(dealValue("A0000301", "VehModel"), "PACIFICA");
    EXPECT_EQ(inquiryValue(inq(), "VEH00001", "Reference"), "<none>");
    // Reads the table again before counting. Zero rows means that the batch row was archived and
    // that the vehicle-class inquiry left no row of its own behind.
    inq().refresh();
    EXPECT_EQ(inq().recordCount(), 0);
    EXPECT_FALSE(standIn().sessionOpen());
}

TEST_F(InqHost, ACustomerInquiryTravelsAsKindTwo) {
    logOn();
    addInquiry(inq(), "CUS00001", "", {{"TranType", "NINQ"}, {"NameReq", "JOHN A SMITH JR"}});
    QStringList refs{"CUS00001"};
    ASSERT_TRUE(TInqHost::Send(refs, inq()));
    db::Table& arch = archive();
    ASSERT_TRUE(arch.locate("Reference", "CUS00001"));
    EXPECT_EQ(arch["CustomerID"].asString(), "S53071229834");
    EXPECT_EQ(arch["TitleNum1"].asString(), "MD19034512");
    // The transaction type "NINQ" decides the kind; the rules for title inquiries in this file use
    // kind 1.
    EXPECT_EQ(standIn().requests().last().kind, 2);
}

} // namespace

// Each state record's answer carries its use-type code and its weights in
// their own elements, and the transfer takes each into its own field of the
// deal: the use type as text, the gross weight as a number, and the deal's
// fee never overwritten by a use type (a tag return as well).
TEST_F(InqHost, EachAnswerCarriesItsUseTypeAndWeightsIntoTheirOwnFields) {
    logOn();
    // Switched off so that the transfers send no vehicle-class inquiry of their own.
    Settings->SetUseEnhancedVehicleBodyClass(false);
    struct Case {
        const char* title;
        const char* control;
        const char* option;
        const char* useType;
        const char* weight;
        const char* grossWeight;
    };
    // Where the weight has two parts, the archive keeps the text whole and the deal takes the part
    // before the slash: "5200/6800" becomes 5200.
    const Case cases[] = {
        {"MD16002471", "V0000001", "V", "PRIVATE", "3700", "3700"},
        {"MD19034512", "V0000002", "V", "PRIVATE", "3701", "3701"},
        {"MD18077310", "C0000003", "C", "FARM", "5200/6800", "5200"},
    };
    QStringList refs;
    // The deals exist beforehand with values that differ from the expected ones. ExtraTax and
    // VehGrossWeight must change from RENTAL and 9000, while RegFee must still be 1250, so a
    // skipped transfer cannot pass.
    for (const Case& c : cases) {
        db::Table regt(db::Database::CompanyAlias, "Regt");
        addDeal(regt, {{"Control", c.control}, {"TransactionStatus", "I"}, {"RegFee", "1250"},
                       {"ExtraTax", "RENTAL"}, {"VehGrossWeight", "9000"}});
        const QString reference = QString("USE%1").arg(c.control);
        addInquiry(inq(), reference, c.control, {{"TitleReq", c.title}, {"TransferOption", c.option}});
        refs << reference;
    }
    ASSERT_TRUE(TInqHost::Send(refs, inq()));
    ASSERT_EQ(refs.size(), 3);
    db::Table& arch = archive();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(arch.locate("Reference", QString("USE%1").arg(c.control)));
        // CurrentFee holds a use type here, not an amount, which is why it goes to ExtraTax and
        // leaves RegFee alone.
        EXPECT_EQ(arch["CurrentFee"].asString(), c.useType);
        EXPECT_EQ(arch["Weight"].asString(), c.weight);
        EXPECT_EQ(dealValue(c.control, "ExtraTax"), c.useType);
        EXPECT_EQ(dealValue(c.control, "VehGrossWeight"), c.grossWeight);
        EXPECT_EQ(dealValue(c.control, "RegFee"), "1250");
    }
    EXPECT_EQ(dealValue("C0000003", "PlateTagCode"), "CP"); // the tag return ran
}
