// One send of a deal through the stand-in host, answered by scripted rules:
// the table shows how each reply status and send result moves the reply row's
// and the deal's status.
#include "host/workflow/transmit/THost.h"
#include "tests/support/DealFixture.h"
#include "tests/support/HostTestRows.h"

namespace {

// Sends single deals through THost::SendDeal inside a session opened in SetUp. A test stores a
// deal, scripts the answer for its control number and sends the deals table's current row; then it
// compares the return value, the reply row and the deal. SendDeal returns true here only for a
// reply status beginning with 0. Some failed sends reserve the deal by turning N into V or O into
// W, which the reply handling later takes back.
class SendDealTest : public DealFixture {
protected:
    void SetUp() override {
        DealFixture::SetUp();
        ASSERT_EQ(HostOpen("QEL00001", 0), 0);
    }
    // A pending deal of an ordinary kind (only the update rule applies).
    void addPendingDeal(const QString& control, const QString& status) {
        // Everything but the control number and the status is fixed, so differences between cases
        // come from the status and the scripted answer.
        addRegt({{"Control", control},
                 {"StateCode", "MD01"},
                 {"TransactionStatus", status},
                 {"TransType", "REGT"},
                 {"PlateTagCode", "N"},
                 {"LienNames", "N"}});
    }
    // The rule is bound to one control number. Rules of earlier cases may therefore stay in place
    // without answering later deals.
    void rule(const QString& control, StandInRule::Action action, const QString& payload, int result = 0) {
        StandInRule r;
        r.kind = 0;
        r.control = control;
        r.action = action;
        r.payload = payload;
        r.result = result;
        standIn().addRule(r);
    }
    HostStandIn& standIn() { return *standIn_; }
};

TEST_F(SendDealTest, ReplyStatusRules) {
    struct Case {
        const char* name;
        QString dealStatus;
        StandInRule::Action action;
        QString payload;
        int result;
        bool accepted;
        QString replyStatus; // "-": no reply row
        QString dealStatusAfter;
    };
    // An accepted reply changes only the reply row, and the deal keeps its status until the final
    // state is applied. 0R gives R for a deal in N but O for one in O. Only N and O can be
    // reserved, by 2R or by result 6: the same N becomes V with 2R and stays N with 2P or 1R.
    const QList<Case> cases{
        {"0P on an incomplete deal gives N", "I", StandInRule::Overlay, "TransStat=0P", 0, true, "N", "I"},
        {"0R keeps O", "O", StandInRule::Overlay, "TransStat=0R", 0, true, "O", "O"},
        {"0R on N gives R", "N", StandInRule::Overlay, "TransStat=0R", 0, true, "R", "N"},
        {"0X gives X", "N", StandInRule::Overlay, "TransStat=0X", 0, true, "X", "N"},
        {"0 without a state takes the deal's", "J", StandInRule::Overlay, "TransStat=0", 0, true, "J", "J"},
        {"0Q (another letter) takes the deal's", "N", StandInRule::Overlay, "TransStat=0Q", 0, true, "N",
         "N"},
        {"2R turns N into V", "N", StandInRule::Overlay, "TransStat=2R", 0, false, "R", "V"},
        {"2R turns O into W", "O", StandInRule::Overlay, "TransStat=2R", 0, false, "O", "W"},
        {"2R leaves P", "P", StandInRule::Overlay, "TransStat=2R", 0, false, "R", "P"},
        {"2P changes nothing", "N", StandInRule::Overlay, "TransStat=2P", 0, false, "N", "N"},
        {"1R failed changes nothing", "N", StandInRule::Overlay, "TransStat=1R", 0, false, "R", "N"},
        {"result 6 reserves N", "N", StandInRule::Silence, "", 6, false, "-", "V"},
        {"result 6 reserves O", "O", StandInRule::Silence, "", 6, false, "-", "W"},
        {"result 6 leaves P", "P", StandInRule::Silence, "", 6, false, "-", "P"},
        {"result 3 changes nothing", "N", StandInRule::Silence, "", 3, false, "-", "N"},
        {"result 4 changes nothing", "O", StandInRule::Silence, "", 4, false, "-", "O"},
        {"result 5 changes nothing", "N", StandInRule::Silence, "", 5, false, "-", "N"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString control = QString("S%1").arg(++n);
        addPendingDeal(control, c.dealStatus);
        rule(control, c.action, c.payload, c.result);
        // Reply rows of earlier cases remain in the table, so the check is on growth by one row
        // and not on a total.
        const int before = replies().recordCount();
        EXPECT_EQ(THost::SendDeal(deals()), c.accepted) << c.name;
        if (c.replyStatus == "-") {
            EXPECT_EQ(replies().recordCount(), before) << c.name;
        } else {
            ASSERT_EQ(replies().recordCount(), before + 1) << c.name;
            EXPECT_EQ(replyValue(control, "TransactionStatus"), c.replyStatus) << c.name;
        }
        EXPECT_EQ(dealValue(control, "TransactionStatus"), c.dealStatusAfter) << c.name;
    }
}

// Here the send itself returns 0 through a fault, without a scripted reply. The deal is treated as
// with result 6: not accepted, and N becomes V.
TEST_F(SendDealTest, ResultZeroReservesPendingDeals) {
    standIn().setFault(standin_fault::SendResult, "0");
    addPendingDeal("Z1", "N");
    EXPECT_FALSE(THost::SendDeal(deals()));
    EXPECT_EQ(dealValue("Z1", "TransactionStatus"), "V");
}

// An error text is not a reply status, so the deal is not reserved and stays in N.
TEST_F(SendDealTest, ErrorTextGoesIntoTheFirstMessageLine) {
    addPendingDeal("E1", "N");
    rule("E1", StandInRule::ErrorText, "TITLE HOST DOWN");
    EXPECT_FALSE(THost::SendDeal(deals()));
    EXPECT_EQ(dealValue("E1", "Msg1"), "TITLE HOST DOWN");
    EXPECT_EQ(dealValue("E1", "Msg2"), "");
    EXPECT_EQ(dealValue("E1", "TransactionStatus"), "N");
}

TEST_F(SendDealTest, FailedCardRequestSaysSoAndTurnsTheUpdateBackIntoARegistration) {
    // With this setting on, a REGT deal in status R goes out as a card request.
    Settings->RegCardRequest = true;
    // The state letter decides where the deal ends up. 1R gives R in the reply and leaves the deal
    // in R; 1P gives N in the reply and moves the deal to T.
    for (const auto& [control, replyState, expected] :
         QList<std::tuple<QString, QString, QString>>{{"C1", "1R", "R"}, {"C2", "1P", "T"}}) {
        addRegt({{"Control", control},
                 {"StateCode", "MD01"},
                 {"TransactionStatus", "R"},
                 {"TransType", "REGT"},
                 {"PlateTagCode", "N"},
                 {"LienNames", "N"}});
        rule(control, StandInRule::Overlay, "TransStat=" + replyState);
        ui_->clear();
        EXPECT_FALSE(THost::SendDeal(deals()));
        EXPECT_EQ(replyValue(control, "TransType"), "UPDT"); // the card request went out as an update
        EXPECT_EQ(ui_->texts(), QStringList{"Reg card not available"});
        EXPECT_EQ(dealValue(control, "TransType"), "REGT");
        EXPECT_EQ(replyValue(control, "TransactionStatus"), replyState == "1R" ? "R" : "N");
        EXPECT_EQ(dealValue(control, "TransactionStatus"), expected);
    }
    // The settings object outlives this test, so the switch is turned off again for the tests that
    // follow.
    Settings->RegCardRequest = false;
}

// The deal carries reply fields of an earlier send (Msg1, TransStat), a lien
// code without liens and a co-owner name without a second owner: none of them
// may travel, and the company, user, licence and version are stamped.
TEST_F(SendDealTest, PreparedRequestMatchesHandWrittenFixture) {
    addRegt({{"Control", "A0000001"},
             {"StateCode", "MD01"},
             {"TransactionStatus", "R"},
             {"TransType", "REGT"},
             {"PlateTagCode", "N"},
             {"LienNames", "N"},
             {"Lien1Code", "L0001"},
             {"Own1FirstName", "JOHN"},
             {"Own1LastName", "DOE"},
             {"Own1Type", "I"},
             {"OwnNames", "1"},
             {"Own2LastName", "ROE"},
             {"VehMake", "HONDA"},
             {"VehVIN", "1HGCM82633A004352"},
             {"Msg1", "OLD REPLY"},
             {"TransStat", "1R"}});
    THost::SendDeal(deals());
    const QList<StandInRequest> requests = standIn().requests();
    ASSERT_FALSE(requests.isEmpty());
    // The whole request text is compared, so a change to the order or form of the sent fields
    // needs a matching change in the fixture file.
    EXPECT_EQ(requests.last().request, host_testing::fixture("prepared_deal_request.txt"));
}

} // namespace
