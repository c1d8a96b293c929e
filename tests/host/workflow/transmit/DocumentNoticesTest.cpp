// Corrections and the two document notices through the stand-in host: the
// result text for each kind of reply, the notice row as the host receives it,
// and the sessions they open and close.
#include "host/workflow/transmit/THost.h"
#include "tests/support/DealFixture.h"

namespace {

class DocumentNoticesTest : public DealFixture {
protected:
    // Matches by transaction type alone and names no control number, so a rule left over from one
    // case could also answer the next. The result defaults to 0 because only the send-result cases
    // need another value.
    void rule(StandInRule::Action action, const QString& payload, int result = 0) {
        StandInRule r;
        r.kind = 0;
        r.transType = "DOCU";
        r.action = action;
        r.payload = payload;
        r.result = result;
        standIn_->addRule(r);
    }
};

TEST_F(DocumentNoticesTest, ResultTextForEachReply) {
    struct Case {
        const char* name;
        StandInRule::Action action;
        QString payload;
        int result;
        QString expected;
    };
    // Message lines are joined by CR LF and gaps are skipped: Msg1 and Msg3 give Failed, M1, M3
    // with no blank line for Msg2. For status 9 the lines stand alone without Failed in front.
    const QList<Case> cases{
        {"accepted", StandInRule::Overlay, "TransStat=0", 0, "Pass"},
        {"failed with lines 1 and 3", StandInRule::Overlay, "TransStat=1\nMsg1=M1\nMsg3=M3", 0,
         "Failed\r\nM1\r\nM3"},
        {"failed without lines", StandInRule::Overlay, "TransStat=1R", 0, "Failed"},
        {"DMV down", StandInRule::Overlay, "TransStat=2", 0, "DMV is down"},
        // What the host did not take says so: in its own words, or that no
        // answer came.
        {"no status", StandInRule::Overlay, "TransStat=", 0, THost::DocumentNoticeNotSentText()},
        {"another status", StandInRule::Overlay, "TransStat=9", 0, THost::DocumentNoticeNotSentText()},
        {"another status with lines", StandInRule::Overlay, "TransStat=9\nMsg2=IMAGES PENDING\nMsg4=CALL DMV", 0,
         "IMAGES PENDING\r\nCALL DMV"},
        {"error text", StandInRule::ErrorText, "NO SUCH DEAL", 0, "NO SUCH DEAL"},
        {"empty error text", StandInRule::ErrorText, "", 0, THost::DocumentNoticeNotSentText()},
        {"result 3", StandInRule::Silence, "", 3, THost::DocumentNoticeNotSentText()},
        {"result 5", StandInRule::Silence, "", 5, THost::DocumentNoticeNotSentText()},
        {"result 7", StandInRule::Silence, "", 7, "Failed"},
    };
    for (const Case& c : cases) {
        standIn_->clearRules();
        rule(c.action, c.payload, c.result);
        // A non-empty start value shows that the call replaces the caller's text on failures too.
        QString text = "old";
        THost::SubmitDocuments("A1", "REF1", text);
        EXPECT_EQ(text, c.expected) << c.name;
        EXPECT_FALSE(standIn_->sessionOpen()) << c.name;
    }
}

TEST_F(DocumentNoticesTest, NoticeRowsAsTheHostReceivesThem) {
    QString text;
    THost::SubmitDocuments("A1", "REF1", text);
    THost::MarkDocumentsProvided("A1", "REF1", text);
    const QList<StandInRequest> requests = standIn_->requests();
    // Fatal on a wrong count, because the lines below index into the list.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].transType, "DOCU");
    EXPECT_EQ(requests[0].control, "A1");
    EXPECT_TRUE(requests[0].request.contains("REF1"));
    EXPECT_TRUE(requests[0].request.contains("CLERK1"));
    // The request begins with the state code and the company code, each closed by a dollar sign.
    // Both notices travel as DOCU, and DOCM in the text tells them apart.
    EXPECT_TRUE(requests[0].request.startsWith("MD01$QEL00001$"));
    EXPECT_FALSE(requests[0].request.contains("DOCM"));
    EXPECT_TRUE(requests[1].request.contains("DOCM"));
    // The reply replaced the notice row: one row, the host's answer.
    replies().open();
    EXPECT_EQ(replies().recordCount(), 1);
}

TEST_F(DocumentNoticesTest, StandInAnswersWithTheImageCount) {
    HostStore(standIn_->folder()).setRecord("QEL00001", DocumentImageCountCollection, "A1", "7");
    QString text;
    THost::SubmitDocuments("A1", "REF1", text);
    EXPECT_EQ(text, "Pass");
    EXPECT_EQ(replyValue("A1", "Msg2"), "count: 7 successfull");
    // B2 has no stored record, so its count is reported as 0.
    THost::SubmitDocuments("B2", "REF2", text);
    EXPECT_EQ(replyValue("B2", "Msg2"), "count: 0 successfull");
}

TEST_F(DocumentNoticesTest, WithoutASessionTheNoticeStaysAndFails) {
    standIn_->setFault(standin_fault::OpenResult, "2");
    QString text;
    THost::MarkDocumentsProvided("A1", "REF1", text);
    EXPECT_EQ(text, "Failed");
    EXPECT_TRUE(standIn_->requests().isEmpty());
    replies().open();
    ASSERT_EQ(replies().recordCount(), 1);
    replies().first();
    EXPECT_EQ(replies()["TransType"].asString(), "DOCU");
    EXPECT_EQ(replies()["MsgInd"].asString(), "DOCM");
    EXPECT_EQ(replies()["StateCode"].asString(), "MD01");
}

TEST_F(DocumentNoticesTest, CorrectionsAreSentEachAndAnEmptyTableSendsNothing) {
    THost::SendCorrections();
    EXPECT_TRUE(standIn_->requests().isEmpty());
    EXPECT_FALSE(standIn_->sessionOpen());
    EXPECT_FALSE(replies().active());

    for (const QString c : {"C1", "C2"})
        addDeal(module_->RegCorrTbl,
                {{"Control", c}, {"StateCode", "MD01"}, {"TransType", "CORR"}, {"CompanyCode", "QEL00001"}});
    // SendCorrections cannot rely on the table having been left open.
    module_->RegCorrTbl.close();
    // One old row and two corrections would make three rows if the old replies were kept.
    addReply({{"Control", "OLD"}});
    THost::SendCorrections();
    EXPECT_EQ(standIn_->requests().size(), 2);
    replies().open();
    EXPECT_EQ(replies().recordCount(), 2); // the old reply went, the two answers came
    EXPECT_FALSE(replies().locate("Control", "OLD"));
}

} // namespace
