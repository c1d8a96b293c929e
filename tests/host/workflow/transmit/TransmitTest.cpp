// Transmit runs through the stand-in host answering deals as the state does
// (fees, plates, references, admin flags, rejections, host down), with the
// clerk's decisions scripted.
#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "host/standin/PostingGenerator.h"
#include "host/standin/StandInDealAnswers.h"
#include "host/workflow/transmit/THost.h"
#include "host/workflow/transmit/TransmitDecisions.h"
#include "platform/db/Database.h"
#include "platform/Clock.h"
#include "tests/support/DealFixture.h"
#include "tests/support/HostTestRows.h"

#include <QRegularExpression>
#include <QHash>
#include <tuple>
#include <functional>

namespace {

const char* const TransmitFixture = R"({
  "feeSchedule": {"N": [{"months": 24, "maxWeight": 3700, "TitleFee": 10000, "RegFee": 13500, "LienFee": 2000}],
                  "MA": [{"months": 0, "maxWeight": 0, "TitleFee": 10000, "RegFee": 5000}]},
  "pools": {"Plate": ["1AB0001", "1AB0002", "1AB0003", "1AB0004"],
            "Sticker": ["S0000001", "S0000002", "S0000003", "S0000004"],
            "TempTag": ["T100001", "T100002"]},
  "adminFlags": {"FLAG001": {"count": 2, "feeCents": 3500, "tradeMake": "FLAG001", "tradePlateType": "PC"}},
  "dmvRecords": {"1HGCM82633A004352": {"lastName": "SMYTHE", "firstName": "JOHN", "address": "1 MAIN ST",
                                       "city": "BALTIMORE", "state": "MD", "zip": "21201"}},
  "cards": ["C0000001"]
})";

class TransmitTest : public DealFixture {
protected:
    void SetUp() override {
        DealFixture::SetUp();
        StandInDealAnswers::Install();
        StandInDealAnswers::Load(standIn_->store(), "QEL00001", TransmitFixture);
    }
    void TearDown() override {
        StandInDealAnswers::Uninstall();
        DealFixture::TearDown();
    }
    // A complete new-plate deal, pending, without a preliminary reference.
    void addNewDeal(const QString& control, const QString& transType = "REGT",
                    const QList<std::pair<QString, QString>>& more = {}) {
        QList<std::pair<QString, QString>> values{{"Control", control},
                                                  {"StateCode", "MD01"},
                                                  {"TransactionStatus", "N"},
                                                  {"TransType", transType},
                                                  {"PlateTagCode", "N"},
                                                  {"RegMonths", "24"},
                                                  {"VehEmptyWeight", "3200"},
                                                  {"VehVIN", "2T1BURHE0JC012345"},
                                                  {"Own1LastName", "DOE"},
                                                  {"Own1FirstName", "JANE"},
                                                  {"OwnAddress1", "5 ELM ST"},
                                                  {"OwnCity", "TOWSON"},
                                                  {"OwnState", "MD"},
                                                  {"OwnZIP", "21204"},
                                                  {"LienNames", "N"}};
        for (const auto& v : more) {
            values.removeIf([&](const auto& p) { return p.first == v.first; });
            values.append(v);
        }
        addRegt(values);
    }
    bool transmit(QStringList controls) { return THost::Transmit(controls); }
    bool run(QStringList& controls) { return THost::Transmit(controls); }
    std::optional<HostDealRecord> hostDeal(const QString& control) {
        return standIn_->store().deal("QEL00001", control);
    }
};

TEST_F(TransmitTest, OneStepDealIsCommittedRegisteredAndFinished) {
    addNewDeal("A0000001");
    decisions_.commits = {true};
    EXPECT_TRUE(transmit({"A0000001"}));
    EXPECT_EQ(decisions_.asked, QList<QString>{"commit A0000001"});
    EXPECT_EQ(dealValue("A0000001", "TransactionStatus"), "T");
    EXPECT_EQ(dealValue("A0000001", "TransType"), "REGT");
    EXPECT_EQ(dealValue("A0000001", "TransStat"), "0R");
    EXPECT_EQ(dealValue("A0000001", "Plate"), "1AB0001");
    EXPECT_EQ(dealValue("A0000001", "TitleFee"), "100"); // whole dollars
    // The fees the deal shows and prints, in cents.
    EXPECT_EQ(dealValue("A0000001", "Fee3"), "10000");
    EXPECT_EQ(dealValue("A0000001", "RegFee"), "13500");
    // No lien: no lien fee.
    EXPECT_EQ(dealValue("A0000001", "LienFee"), "");
    EXPECT_EQ(dealValue("A0000001", "EFTAmount"), "23500"); // cents
    EXPECT_TRUE(dealValue("A0000001", "LienA1MiddleName").startsWith("P"));
    EXPECT_EQ(dealValue("A0000001", "Msg1").mid(4, 1), "D");
    ASSERT_EQ(inventory_.events.size(), 1);
    EXPECT_TRUE(inventory_.events[0].startsWith("rec T A0000001")) << inventory_.events[0].toStdString();
    const auto recorded = hostDeal("A0000001");
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->state, "R");
    EXPECT_EQ(recorded->inventory.value("Plate"), "1AB0001");
}

// The host keeps each fee of the accepted deal under the deal field that
// carries it, in money text; the day's posting reads each fee element there.
// The lien fee is the schedule's for each lienholder the deal records.
TEST_F(TransmitTest, AcceptedDealKeepsEachFeeWhereThePostingReadsIt) {
    addNewDeal("A0000002", "REGT", {{"LocalTax", "120000"}, {"LienNames", "1"}});
    decisions_.commits = {true};
    ASSERT_TRUE(transmit({"A0000002"}));
    const auto recorded = hostDeal("A0000002");
    ASSERT_TRUE(recorded);
    const QMap<QString, QString> kept{{"Fee3", "100.00"},
                                      {"RegFee", "135.00"},
                                      {"LienFee", "20.00"},
                                      {"LocalTax", "1200.00"},
                                      {"EFTAmount", "255.00"}};
    EXPECT_EQ(recorded->fees, kept);
    const struct {
        const char* fieldNo;
        const char* cents;
    } elements[] = {{"5.12", "10000"}, {"5.13", "13500"}, {"5.18", "2000"}, {"5.4", "120000"},
                    {"5.17", "0"},     {"5.25", "0"},     {"5.26", "0"},    {"5.27", "0"}};
    for (const auto& e : elements)
        EXPECT_EQ(PostingGenerator::DealValue(*recorded, 2, e.fieldNo), e.cents) << e.fieldNo;
}

TEST_F(TransmitTest, TwoStepDealIsPendingWithAPullTicket) {
    addNewDeal("B0000001", "PEND");
    decisions_.commits = {true};
    EXPECT_TRUE(transmit({"B0000001"}));
    EXPECT_EQ(dealValue("B0000001", "TransStat"), "0P");
    EXPECT_EQ(dealValue("B0000001", "TransactionStatus"), "P");
    EXPECT_EQ(dealValue("B0000001", "TransType"), "REGT");
    ASSERT_EQ(inventory_.events.size(), 1);
    EXPECT_TRUE(inventory_.events[0].startsWith("rec P B0000001"));
    EXPECT_TRUE(events_.join('\n').contains("B0000001")) << events_.join('\n').toStdString();
    EXPECT_EQ(hostDeal("B0000001")->state, "P");
}

// A salvage certificate registers nothing: the host takes no plate and no
// sticker from its pools for one, and accepts it with none (a company
// without plates in its pool is not refused for it); a new issue beside it
// still gets its plate and sticker.
TEST_F(TransmitTest, SalvageCertificatesGetNoPlateAndNoSticker) {
    int n = 0;
    for (const char* kind : {"LG", "LL", "LF", "UN", "LS"}) {
        SCOPED_TRACE(kind);
        const QString control = QString("U000000%1").arg(++n);
        addNewDeal(control, "REGT", {{"PlateTagCode", kind}});
        decisions_.commits = {true};
        ASSERT_TRUE(transmit({control}));
        EXPECT_EQ(dealValue(control, "TransStat"), "0R") << dealValue(control, "Msg1").toStdString();
        EXPECT_EQ(dealValue(control, "Plate"), "");
        EXPECT_EQ(dealValue(control, "Lien1FirstName"), "");
    }
    addNewDeal("A0000009");
    decisions_.commits = {true};
    ASSERT_TRUE(transmit({"A0000009"}));
    EXPECT_EQ(dealValue("A0000009", "Plate"), "1AB0001"); // the first of the pool: none went to the certificates
    EXPECT_EQ(dealValue("A0000009", "Lien1FirstName"), "S0000001");
}

TEST_F(TransmitTest, FeeEstimateIsAbandonedAndNothingRecorded) {
    addNewDeal("F0000001", "REGT", {{"Own1TimeState", "Fe"}});
    decisions_.commits = {true}; // a fee estimate never commits
    EXPECT_TRUE(transmit({"F0000001"}));
    EXPECT_EQ(decisions_.asked, QList<QString>{"fee F0000001"});
    EXPECT_EQ(dealValue("F0000001", "TransType"), "REGT");
    EXPECT_EQ(dealValue("F0000001", "LienA1MiddleName"), "");
    EXPECT_EQ(dealValue("F0000001", "TransactionStatus"), "N");
    // The host's answer stays with the deal: its fee breakdown line.
    EXPECT_EQ(dealValue("F0000001", "Msg1").mid(4, 1), "D") << dealValue("F0000001", "Msg1").toStdString();
    EXPECT_FALSE(hostDeal("F0000001"));
    EXPECT_TRUE(inventory_.events.isEmpty());
}

TEST_F(TransmitTest, MaDealCommitsWithoutAsking) {
    addNewDeal("M0000001", "REGT", {{"PlateTagCode", "ma"}});
    EXPECT_TRUE(transmit({"M0000001"}));
    EXPECT_TRUE(decisions_.asked.isEmpty());
    EXPECT_EQ(dealValue("M0000001", "TransactionStatus"), "T");
}

TEST_F(TransmitTest, AbandonRestoresTheTypeAndSendsNothingMore) {
    addNewDeal("D0000001");
    decisions_.commits = {false};
    EXPECT_TRUE(transmit({"D0000001"}));
    EXPECT_EQ(dealValue("D0000001", "TransType"), "REGT");
    EXPECT_EQ(dealValue("D0000001", "LienA1MiddleName"), "");
    EXPECT_EQ(dealValue("D0000001", "Msg1"), ""); // an abandoned commit copies no messages
    EXPECT_EQ(standIn_->requests().size(), 1);
}

TEST_F(TransmitTest, AdminChoiceOneCreatesTheAfDealAndLinksTheFlaggedDeal) {
    addNewDeal("G0000001", "REGT", {{"Plate", "FLAG001"}, {"PlateType", "PC"}});
    decisions_.commits = {true};
    decisions_.admin = {{1, "AF000001"}};
    QStringList controls{"G0000001"};
    EXPECT_TRUE(run(controls));
    EXPECT_EQ(controls, (QStringList{"G0000001", "AF000001"}));
    EXPECT_EQ(decisions_.asked, (QList<QString>{"commit G0000001", "admin 2 3500"}));
    EXPECT_EQ(dealValue("G0000001", "Lease1Character"), "AF000001");
    EXPECT_EQ(dealValue("G0000001", "DisabledCode"), "");
    EXPECT_EQ(dealValue("G0000001", "Fee2"), "");
    EXPECT_EQ(dealValue("G0000001", "TransactionStatus"), "N"); // the flagged deal was not sent again
    EXPECT_EQ(dealValue("AF000001", "PlateTagCode"), "AF");
    EXPECT_EQ(dealValue("AF000001", "Plate"), "FLAG001");
    EXPECT_EQ(dealValue("AF000001", "TransactionStatus"), "T");
    // The flagged deal shows the admin-flags deal's messages.
    EXPECT_EQ(dealValue("G0000001", "Msg1"), dealValue("AF000001", "Msg1"));
    EXPECT_FALSE(standIn_->store().record("QEL00001", "AdminFlags", "FLAG001"));
}

TEST_F(TransmitTest, AdminChoiceTwoAlsoSendsTheFlaggedDealAgain) {
    addNewDeal("H0000001", "REGT", {{"Plate", "FLAG001"}, {"PlateType", "PC"}});
    decisions_.commits = {true};
    decisions_.admin = {{2, "AF000002"}};
    EXPECT_TRUE(transmit({"H0000001"}));
    EXPECT_EQ(dealValue("H0000001", "TransactionStatus"), "T");
    EXPECT_EQ(dealValue("H0000001", "TransStat"), "0R");
    EXPECT_EQ(dealValue("AF000002", "TransactionStatus"), "T");
    replies().open();
    int flagged = 0;
    for (replies().first(); !replies().eof(); replies().next())
        if (replies()["Control"].asString() == "H0000001") ++flagged;
    EXPECT_EQ(flagged, 1); // the rejected reply was deleted before the second send
}

TEST_F(TransmitTest, NameAndAddressDifferencesAreDecided) {
    addNewDeal("N0000001", "REGT", {{"VehVIN", "1HGCM82633A004352"}});
    decisions_.commits = {true};
    decisions_.addressUseEntered = {true};
    EXPECT_TRUE(transmit({"N0000001"}));
    EXPECT_TRUE(decisions_.asked.contains("name N0000001 0"));
    EXPECT_TRUE(decisions_.asked.contains("address N0000001"));
    EXPECT_EQ(dealValue("N0000001", "Own1LastName"), "SMYTHE"); // unqueued name answer: the state's
    EXPECT_EQ(dealValue("N0000001", "OwnAddress1"), "5 ELM ST"); // the entered address was kept
}

// The host asks each kind of deal only for what its page names: an address
// change carries no vehicle, a duplicate title and a renewal no owner's
// name or address; a title deal without its owner's name is refused. A deal
// that names no owner is asked no name or address decision, also when the
// state holds a name and an address for its vehicle: there is no entered
// name to keep against the state's.
TEST_F(TransmitTest, EachKindOfDealIsAskedOnlyForWhatItsPageNames) {
    const QList<std::pair<QString, QString>> noOwner{
        {"Own1LastName", ""}, {"OwnAddress1", ""}, {"OwnZIP", ""}, {"VehVIN", "1HGCM82633A004352"}};
    const struct {
        const char* control;
        const char* transType;
        QList<std::pair<QString, QString>> values;
        const char* refusal; // empty: taken
    } cases[]{
        {"MA000001", "REGT", QList<std::pair<QString, QString>>{{"PlateTagCode", "MA"}, {"VehVIN", ""}}, ""},
        {"LR000001", "REGT", noOwner + QList<std::pair<QString, QString>>{{"PlateTagCode", "LR"}}, ""},
        {"LR000002", "REGT", QList<std::pair<QString, QString>>{{"PlateTagCode", "LR"}, {"VehVIN", ""}},
         "REQUIRED FIELD MISSING: VEHVIN"},
        {"SR000001", "RENC", noOwner + QList<std::pair<QString, QString>>{{"PlateTagCode", "SR"},
                                                                           {"Lien1FirstName", "S7770002"}}, ""},
        {"N0000011", "REGT", QList<std::pair<QString, QString>>{{"Own1LastName", ""}},
         "REQUIRED FIELD MISSING: OWN1LASTNAME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        addNewDeal(c.control, c.transType, c.values);
        decisions_.commits = {true};
        EXPECT_TRUE(transmit({c.control}));
        if (*c.refusal) {
            EXPECT_EQ(dealValue(c.control, "Msg1"), c.refusal);
        } else {
            EXPECT_FALSE(dealValue(c.control, "Msg1").contains("REQUIRED FIELD MISSING"))
                << dealValue(c.control, "Msg1").toStdString();
            EXPECT_TRUE(dealValue(c.control, "TransStat").startsWith("0"))
                << dealValue(c.control, "TransStat").toStdString();
            for (const QString& asked : decisions_.asked)
                EXPECT_FALSE(asked.startsWith("name " + QString::fromLatin1(c.control)) ||
                             asked.startsWith("address " + QString::fromLatin1(c.control)))
                    << asked.toStdString();
            // An address change and a duplicate title put no plate on the vehicle.
            if (QString::fromLatin1(c.control).startsWith("MA") || QString::fromLatin1(c.control).startsWith("LR")) {
                EXPECT_EQ(dealValue(c.control, "Plate"), "");
                EXPECT_EQ(dealValue(c.control, "Lien1FirstName"), "");
            }
        }
    }
}

TEST_F(TransmitTest, RejectionShowsTheReasonAndRestoresTheType) {
    addNewDeal("R0000001", "REGT", {{"VehVIN", ""}});
    EXPECT_TRUE(transmit({"R0000001"}));
    EXPECT_TRUE(decisions_.asked.isEmpty());
    EXPECT_EQ(dealValue("R0000001", "TransType"), "REGT");
    EXPECT_EQ(dealValue("R0000001", "Msg1"), "REQUIRED FIELD MISSING: VEHVIN");
    EXPECT_EQ(dealValue("R0000001", "TransactionStatus"), "N");
}

TEST_F(TransmitTest, HostDownReservesTheDeal) {
    for (const auto& [mode, status] : QList<std::pair<QString, QString>>{{"2R", "V"}, {"2", "N"}}) {
        const QString control = "W" + mode;
        addNewDeal(control);
        StandInDealAnswers::SetDown(standIn_->store(), "QEL00001", mode);
        EXPECT_TRUE(transmit({control}));
        EXPECT_EQ(dealValue(control, "TransactionStatus"), status) << mode.toStdString();
        EXPECT_EQ(dealValue(control, "TransType"), "REGT");
        EXPECT_EQ(dealValue(control, "Msg1"), StandInDealAnswers::DownText);
    }
    // An open deal is reserved as W.
    addNewDeal("WO", "REGT", {{"TransactionStatus", "O"}});
    StandInDealAnswers::SetDown(standIn_->store(), "QEL00001", "2R");
    EXPECT_TRUE(transmit({"WO"}));
    EXPECT_EQ(dealValue("WO", "TransactionStatus"), "W");
}

TEST_F(TransmitTest, AcceptedDealsCarryTheHostsTransactionDate) {
    // The daily reports select finished deals by Own2Character: the host's
    // accept writes its processing day there (and into DMVDate); a refused
    // deal or a host that is down writes no date.
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 11), QTime(16, 30)));
    addNewDeal("A0000011");
    addNewDeal("B0000011", "PEND");
    addNewDeal("R0000011", "REGT", {{"VehVIN", ""}});
    decisions_.commits = {true, true};
    EXPECT_TRUE(transmit({"A0000011", "B0000011", "R0000011"}));
    EXPECT_EQ(dealValue("A0000011", "TransactionStatus"), "T");
    EXPECT_EQ(dealValue("A0000011", "Own2Character"), "20261211");
    EXPECT_EQ(dealValue("A0000011", "DMVDate"), "20261211");
    EXPECT_EQ(dealValue("B0000011", "TransactionStatus"), "P");
    EXPECT_EQ(dealValue("B0000011", "Own2Character"), "20261211");
    EXPECT_EQ(dealValue("R0000011", "TransactionStatus"), "N");
    EXPECT_EQ(dealValue("R0000011", "Own2Character"), "");

    addNewDeal("W0000011");
    StandInDealAnswers::SetDown(standIn_->store(), "QEL00001", "2R");
    EXPECT_TRUE(transmit({"W0000011"}));
    EXPECT_EQ(dealValue("W0000011", "TransactionStatus"), "V");
    EXPECT_EQ(dealValue("W0000011", "Own2Character"), "");
}

TEST_F(TransmitTest, SessionNotOpeningSendsNothing) {
    addNewDeal("Q0000001");
    standIn_->setFault(standin_fault::OpenResult, "2");
    EXPECT_FALSE(transmit({"Q0000001"}));
    EXPECT_TRUE(standIn_->requests().isEmpty());
    EXPECT_EQ(dealValue("Q0000001", "TransType"), "REGT");
    EXPECT_EQ(dealValue("Q0000001", "RepPlateType"), "");
    EXPECT_FALSE(standIn_->sessionOpen());
}

TEST_F(TransmitTest, TwoNewDealsCommittedInOneRunAreBothFinished) {
    addNewDeal("K0000001");
    addNewDeal("K0000002", "REGT", {{"VehVIN", "3VWFE21C04M000001"}});
    decisions_.commits = {true, true};
    EXPECT_TRUE(transmit({"K0000001", "K0000002"}));
    for (const QString c : {"K0000001", "K0000002"}) {
        EXPECT_EQ(dealValue(c, "TransactionStatus"), "T") << c.toStdString();
        EXPECT_EQ(dealValue(c, "TransStat"), "0R") << c.toStdString();
    }
    EXPECT_EQ(inventory_.events.size(), 2);
}

// While the clerk is asked whether to commit, the window's other work (the
// entry form reading the deal it shows as the focus comes back to it) stands
// the program's deal table on another deal.
namespace {
class AskedWhileTheTableMoves : public ScriptedTransmitDecisions {
public:
    QString standOn;
    bool CommitPreliminary(const QString& control, bool feeEstimateOnly) override {
        if (!standOn.isEmpty())
            ShownDeal::Table(*RegDataModule).locate("Control", standOn);
        return ScriptedTransmitDecisions::CommitPreliminary(control, feeEstimateOnly);
    }
};
} // namespace

TEST_F(TransmitTest, EachDealKeepsItsOwnRowWhenTheTableMovesWhileTheClerkIsAsked) {
    addNewDeal("K0000001");
    addNewDeal("K0000002", "REGT", {{"VehVIN", "3VWFE21C04M000001"}});
    AskedWhileTheTableMoves asked;
    asked.commits = {true, true};
    asked.standOn = "K0000001";
    setTransmitDecisions(&asked);
    const bool sent = transmit({"K0000001", "K0000002"});
    setTransmitDecisions(&decisions_);
    EXPECT_TRUE(sent);
    EXPECT_EQ(asked.asked, (QList<QString>{"commit K0000001", "commit K0000002"}));
    const QString stored = db::Database::dbCompany()
                               .scalar("select group_concat(Control || ':' || TransactionStatus || ':' || "
                                       "coalesce(TransStat, ''), ',') from (select * from Regt order by Control)")
                               .toString();
    EXPECT_EQ(stored, "K0000001:T:0R,K0000002:T:0R");
}

TEST_F(TransmitTest, SecondDealWithoutPreliminaryPhaseKeepsItsType) {
    addNewDeal("L0000001");
    addNewDeal("L0000002", "REGT", {{"PlateTagCode", "SI"}});
    decisions_.commits = {true};
    EXPECT_TRUE(transmit({"L0000001", "L0000002"}));
    EXPECT_EQ(decisions_.asked, QList<QString>{"commit L0000001"});
    EXPECT_EQ(dealValue("L0000002", "TransType"), "REGT");
    EXPECT_EQ(dealValue("L0000002", "TransactionStatus"), "T");
}

TEST_F(TransmitTest, TemporaryTagGetsItsTagAndIsPrinted) {
    addNewDeal("X0000001", "REGT", {{"PlateTagCode", "X"}, {"VehType", "P"}});
    decisions_.commits = {true};
    EXPECT_TRUE(transmit({"X0000001"}));
    EXPECT_EQ(dealValue("X0000001", "Plate"), "T100001");
    EXPECT_EQ(dealValue("X0000001", "OwnA2Suffix"), "T100001");
    EXPECT_EQ(dealValue("X0000001", "TransactionStatus"), "T");
    EXPECT_TRUE(events_.join('\n').contains(QString("print %1/1").arg(ReportServices::rk60dayTempTagAuto)))
        << events_.join('\n').toStdString();
}

// Each accepted tag prints alone on its own form, also beside a deal whose
// registration card step runs first.
TEST_F(TransmitTest, EachTemporaryTagPrintsItsOwnDealOnItsOwnForm) {
    addNewDeal("X0000001", "REGT", {{"PlateTagCode", "X"}, {"VehType", "P"}});
    addNewDeal("X0000002", "REGT", {{"PlateTagCode", "XI"}, {"VehType", "P"}, {"OwnExempt", "M"}});
    addNewDeal("C0000001", "REGT", {{"TransactionStatus", "O"}});
    decisions_.commits = {true, true, true};
    EXPECT_TRUE(transmit({"X0000001", "X0000002", "C0000001"}));
    QStringList tagPrints;
    for (const QString& e : events_)
        for (int kind : {ReportServices::rk60dayTempTagAuto, ReportServices::rk60dayTempTagMC,
                         ReportServices::rkInTransitAuto, ReportServices::rkInTransitMC})
            if (e.startsWith(QString("print %1/").arg(kind))) tagPrints << e;
    EXPECT_EQ(tagPrints, QStringList({QString("print %1/1 X0000001").arg(ReportServices::rk60dayTempTagAuto),
                                      QString("print %1/1 X0000002").arg(ReportServices::rkInTransitMC)}))
        << events_.join('\n').toStdString();
}

TEST_F(TransmitTest, RegistrationCardIsFetched) {
    addNewDeal("C0000001", "REGT", {{"TransactionStatus", "O"}});
    decisions_.commits = {true};
    EXPECT_TRUE(transmit({"C0000001"}));
    ASSERT_FALSE(desktop_.opened.isEmpty());
    EXPECT_TRUE(desktop_.opened.last().endsWith("C0000001.pdf")) << desktop_.opened.last().toStdString();
}

TEST_F(TransmitTest, ForceNewPrlmAsksAgain) {
    addNewDeal("X0000002", "REGT",
               {{"PlateTagCode", "X"}, {"LeaseCheck", "2"}, {"LienA1MiddleName", "P9999999"}, {"OwnA2Suffix", "T1"}});
    EXPECT_TRUE(THost::ForceNewPrlm(deals()));
    decisions_.commits = {false};
    EXPECT_TRUE(transmit({"X0000002"}));
    EXPECT_EQ(decisions_.asked, QList<QString>{"commit X0000002"});
    EXPECT_EQ(dealValue("X0000002", "LienA1MiddleName"), "");
}

TEST_F(TransmitTest, StationTypeOneDoesNotSendPendingDeals) {
    Settings->SetStationType(1);
    addNewDeal("P0000001", "REGT", {{"TransactionStatus", "P"}});
    EXPECT_TRUE(transmit({"P0000001"}));
    EXPECT_TRUE(standIn_->requests().isEmpty());
    EXPECT_EQ(dealValue("P0000001", "TransType"), "REGT");
    Settings->SetStationType(0);
}

TEST_F(TransmitTest, FinalInquiryIsRenamedUnlessTheNumberIsTaken) {
    addNewDeal("F1", "FINQ", {{"TransactionStatus", "T"}, {"Plate", "1AB9999"}});
    addNewDeal("F2", "FINQ", {{"TransactionStatus", "T"}});
    addNewDeal("TF2", "REGT", {{"TransactionStatus", "T"}});
    EXPECT_TRUE(transmit({"F1", "F2"}));
    EXPECT_FALSE(deals().locate("Control", "F1"));
    EXPECT_EQ(dealValue("TF1", "Plate"), "");
    EXPECT_EQ(dealValue("F2", "TransType"), "FINQ"); // not renamed, not sent
    EXPECT_TRUE(ui_->texts().join('\n').contains("TF2"));
}

TEST_F(TransmitTest, LienAddressCheck) {
    auto& lien = module_->LienTbl;
    lien.open();
    lien.append();
    lien["LienCode"].setAsString("L1");
    lien["Address"].setAsString("9 BANK ST ");
    lien["Zip"].setAsString("21202");
    lien["City"].setAsString("Baltimore");
    lien["State"].setAsString("MD");
    lien.post();
    const QList<std::pair<QString, QString>> match{{"LienNames", "1"},      {"Lien1Code", "L1"},
                                                   {"Lien1Address", "9 bank st"}, {"Lien1ZIP", "21202"},
                                                   {"Lien1City", "BALTIMORE"},  {"Lien1State", "MD"}};
    struct Case {
        const char* name;
        QList<std::pair<QString, QString>> values;
        bool matches;
    };
    const QList<Case> cases{
        {"no lien", {{"LienNames", "N"}}, true},
        {"same address", match, true},
        {"unknown code", {{"LienNames", "1"}, {"Lien1Code", "ZZ"}, {"Lien1Address", "9 BANK ST"}}, false},
        {"other city", {{"LienNames", "1"}, {"Lien1Code", "L1"}, {"Lien1City", "TOWSON"}}, false},
        {"second lien unknown", match + QList<std::pair<QString, QString>>{{"LienNames", "2"}, {"Lien2Code", "Q"}},
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        addNewDeal(QString("LC%1").arg(++n), "REGT", c.values);
        QString entered, dmv;
        EXPECT_EQ(THost::LienAddressMatches(deals(), entered, dmv), c.matches) << c.name;
    }
    // OK skips the deal and writes nothing; Ignore sends it.
    addNewDeal("LOK", "REGT", {{"TransactionStatus", "R"}, {"LienNames", "1"}, {"Lien1Code", "ZZ"}});
    ui_->queueAnswer(plat::BtnOk);
    EXPECT_TRUE(transmit({"LOK"}));
    EXPECT_TRUE(standIn_->requests().isEmpty());
    EXPECT_EQ(dealValue("LOK", "RepPlateType"), "");
    EXPECT_TRUE(ui_->texts().join('\n').contains("LOK - Transaction lien address does not match"));
    ui_->queueAnswer(plat::BtnIgnore);
    decisions_.commits = {false};
    EXPECT_TRUE(transmit({"LOK"}));
    EXPECT_EQ(standIn_->requests().size(), 1);
}

// A failure inside a deal's step no longer ends the run: the session still
// closes, the deal is put back, and the caller is not thrown at.
TEST_F(TransmitTest, AnErrorInADealsStepClosesTheSessionAndPutsTheDealBack) {
    addNewDeal("E0000001");
    struct Throwing : ScriptedTransmitDecisions {
        bool CommitPreliminary(const QString&, bool) override { throw db::Error("broken dialog"); }
    } throwing;
    setTransmitDecisions(&throwing);
    QStringList controls{"E0000001"};
    EXPECT_TRUE(run(controls));
    EXPECT_FALSE(standIn_->sessionOpen());
    EXPECT_FALSE(replies().active());
    EXPECT_EQ(dealValue("E0000001", "TransType"), "REGT");
    EXPECT_EQ(dealValue("E0000001", "LienA1MiddleName"), "");
    ASSERT_FALSE(ui_->texts().isEmpty());
    const QString box = ui_->texts().last();
    EXPECT_TRUE(box.startsWith("Transmit finished: 0 sent, 0 refused, 1 failed.")) << box.toStdString();
    EXPECT_TRUE(box.contains("\nE0000001: broken dialog\n")) << box.toStdString();
    EXPECT_TRUE(box.contains("E0000001 is as it was before Transmit")) << box.toStdString();
    setTransmitDecisions(&decisions_);
}

// ---- failures before the host answered ----------------------------------------------------

namespace {

// The stand-in with a library that fails on chosen requests: the n-th request
// (1-based, counted per control number) of a control raises `error`.
class FailingLink : public HostStandIn {
public:
    using HostStandIn::HostStandIn;
    quint8 QelHostSendRcv(QByteArray& buffer, quint16& length, const QString& hostCode,
                          const QString& messageType) override {
        const QString control = host_testing::controlOfRequest(buffer, length);
        const int n = ++sends[control];
        if (control == failControl && n == failAt) error();
        return HostStandIn::QelHostSendRcv(buffer, length, hostCode, messageType);
    }
    QString failControl;
    int failAt = 0;
    std::function<void()> error;
    QHash<QString, int> sends;
};

// Every field of a deal, to compare a deal with itself before a run.
QStringList everyField(db::Table& deals, const QString& control) {
    QStringList values;
    if (!deals.locate("Control", control)) return values;
    for (int i = 0; i < deals.fieldCount(); ++i)
        values << deals.field(i).name() + "=" + deals.field(i).asString();
    return values;
}

} // namespace

// One table of failure points, each on the second of three deals: the first
// and third finish with a record at the host, the second is exactly as before
// the run and named to the clerk with the reason, the summary counts 2 sent
// and 1 failed, no deal is complete without a host record, and the pools hold
// only what the two finished deals took.
TEST_F(TransmitTest, AFailedSendPutsTheDealBackAndTheRunGoesOn) {
    struct Case {
        const char* name;
        int failAt; // the request of B0000002 that fails; 0: none
        std::function<void()> error;
        bool commitThrows;
        QString said; // what the clerk is told of B0000002
    };
    const QList<Case> cases{
        {"library error on the preliminary request", 1, [] { throw HostLinkError("LINE DROPPED"); }, false,
         "LINE DROPPED"},
        {"library error on the real transaction", 2, [] { throw HostLinkError("LINE DROPPED"); }, false,
         "LINE DROPPED"},
        {"the codec refuses the real transaction", 2,
         [] { throw HostMessageError("refused", "Own1LastName", QChar(0x2019)); }, false,
         QString::fromUtf8("\u2019 in the owner name cannot be sent; use '")},
        {"the commit dialog fails", 0, {}, true, "broken dialog"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        const QString a = QString("A%1").arg(round), b = QString("B%1").arg(round), d = QString("C%1").arg(round);
        StandInDealAnswers::Load(standIn_->store(), "QEL00001", TransmitFixture);
        for (const QString& pool : QStringList{"Plate", "Sticker"})
            for (int i = 1; i <= 4; ++i)
                standIn_->store().returnToPool("QEL00001", pool, pool == "Plate" ? QString("1AB000%1").arg(i)
                                                                                   : QString("S000000%1").arg(i));
        addNewDeal(a);
        addNewDeal(b, "REGT", {{"Own1FirstName", "BRIAN"}});
        addNewDeal(d, "PEND");
        const QStringList before = everyField(deals(), b);
        FailingLink link(root_.path() + "/standin");
        ASSERT_TRUE(link.PreAuthenticate("CMF1", "CLERK1", "PW1", "PLOVANMD", "KEY", "", "", ""));
        link.failControl = b;
        link.failAt = c.failAt;
        link.error = c.error;
        setHostLink(&link);
        struct Decisions : ScriptedTransmitDecisions {
            QString throwFor;
            bool CommitPreliminary(const QString& control, bool estimate) override {
                if (control == throwFor) throw db::Error("broken dialog");
                return ScriptedTransmitDecisions::CommitPreliminary(control, estimate);
            }
        } decisions;
        decisions.commits = {true, true, true};
        if (c.commitThrows) decisions.throwFor = b;
        setTransmitDecisions(&decisions);
        ui_->clear();

        EXPECT_TRUE(transmit({a, b, d}));
        setHostLink(standIn_.get());
        setTransmitDecisions(&decisions_);

        EXPECT_EQ(dealValue(a, "TransactionStatus"), "T");
        EXPECT_EQ(dealValue(d, "TransactionStatus"), "P");
        EXPECT_EQ(everyField(deals(), b), before);
        EXPECT_TRUE(hostDeal(a));
        EXPECT_TRUE(hostDeal(d));
        EXPECT_FALSE(hostDeal(b));
        // One box for the run names the deal with its reason.
        const QStringList boxes = ui_->texts().filter("Transmit finished:");
        ASSERT_EQ(boxes.size(), 1) << ui_->texts().join('|').toStdString();
        EXPECT_EQ(boxes.first(), QString("Transmit finished: 2 sent, 0 refused, 1 failed.\n\nFailed:\n%1: %2\n\n%1 is "
                                         "as it was before Transmit (plate, sticker, fees, reference and status). "
                                         "Send it again once the reason is mended.")
                                     .arg(b, c.said));
        // The PEND deal waits with the host for its second send.
        EXPECT_EQ(ui_->status(), QString("Transmit: 2 sent (%3 sent; send again to complete), 0 refused, 1 failed "
                                         "(%1: %2)")
                                     .arg(b, c.said, d));
        // Two finished deals hold a plate and a sticker each; B's went back.
        EXPECT_EQ(standIn_->store().poolRemaining("QEL00001", "Plate"), 2);
        EXPECT_EQ(standIn_->store().poolRemaining("QEL00001", "Sticker"), 2);
        // No deal is complete without the host's record of it.
        for (deals().first(); !deals().eof(); deals().next())
            if (deals()["TransactionStatus"].asString() == "T") {
                EXPECT_TRUE(hostDeal(deals()["Control"].asString())) << deals()["Control"].asString().toStdString();
            }
    }
}

// ---- the real transaction after the commit refused or unanswered ----------------------------

// One table of ends of B's real transaction after the clerk's commit: the
// host refuses it (a rule's refusal, the host's own refusal of open admin
// flags the clerk does not clear), gives no answer, or answers an error text.
// A and C finish with their own plates; B is exactly as before the run, field
// by field (it holds no plate, sticker, fees or reference the host did not
// give it, and the stock items it held before are still its own); the host
// has no record of B and its plate and sticker are back in the pools; one box
// names B with the host's reason; the summary counts it apart. Sent again
// without the fault, B gets a plate of its own: no plate belongs to two deals.
TEST_F(TransmitTest, ARealSendAfterTheCommitThatIsNotAcceptedPutsTheDealBack) {
    struct Case {
        const char* name;
        QString rule; // the rule for B's real transaction ("" none)
        QList<std::pair<QString, QString>> more; // B's own values
        bool refused;
        QString reason;
    };
    const QList<Case> cases{
        {"refused by a rule", "action=Overlay payload=TransStat=1\nMsg1=TITLE ON HOLD", {}, true, "TITLE ON HOLD"},
        {"no answer", "action=ResultCode result=0", {}, false, "the host did not answer"},
        {"an error text", "action=ErrorText payload=HOST BUSY - TRY AGAIN", {}, true, "HOST BUSY - TRY AGAIN"},
        {"open admin flags not cleared", "", {{"Plate", "FLAG001"}, {"PlateType", "PC"}}, true,
         "ADMINISTRATIVE FLAGS OPEN ON TAG"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        const QString a = QString("RA%1").arg(round), b = QString("RB%1").arg(round), d = QString("RC%1").arg(round);
        StandInDealAnswers::Load(standIn_->store(), "QEL00001", TransmitFixture);
        standIn_->store().addPoolItems("QEL00001", "Plate", {QString("1AB01%1A").arg(round), QString("1AB01%1B").arg(round), QString("1AB01%1C").arg(round)});
        standIn_->store().addPoolItems("QEL00001", "Sticker", {QString("S01%1A").arg(round), QString("S01%1B").arg(round), QString("S01%1C").arg(round)});
        const auto pools = [&] {
            return std::pair{standIn_->store().poolRemaining("QEL00001", "Plate"),
                             standIn_->store().poolRemaining("QEL00001", "Sticker")};
        };
        const auto poolsBefore = pools();
        addNewDeal(a);
        QList<std::pair<QString, QString>> bValues = c.more;
        bValues << std::pair<QString, QString>{"UnstickerId", "31"}; // a stock item it held before the run
        addNewDeal(b, "REGT", bValues);
        addNewDeal(d, "PEND");
        const QStringList before = everyField(deals(), b);
        standIn_->clearRules();
        if (!c.rule.isEmpty()) {
            StandInRule rule;
            rule.kind = hmkTransaction;
            rule.transType = "REGT"; // the real transaction, not the preliminary request
            rule.control = b;
            rule.action = c.rule.contains("Overlay")    ? StandInRule::Overlay
                          : c.rule.contains("ErrorText") ? StandInRule::ErrorText
                                                         : StandInRule::ResultCode;
            rule.payload = c.rule.section("payload=", 1);
            rule.result = 0;
            standIn_->addRule(rule);
        }
        decisions_.commits = {true, true, true};
        decisions_.admin = {{0, ""}};
        inventory_.events.clear();
        ui_->clear();

        EXPECT_TRUE(transmit({a, b, d}));

        EXPECT_EQ(dealValue(a, "TransactionStatus"), "T");
        EXPECT_EQ(dealValue(d, "TransactionStatus"), "P");
        // Every field as before the run; a refusal leaves the host's text in
        // the message lines.
        QStringList expected = before;
        if (c.refused)
            for (int i = 1; i <= 10; ++i) {
                const QString prefix = QString("Msg%1=").arg(i);
                expected.replaceInStrings(QRegularExpression("^" + prefix + ".*$"), prefix + (i == 1 ? c.reason : ""));
            }
        EXPECT_EQ(everyField(deals(), b), expected);
        EXPECT_FALSE(hostDeal(b));
        EXPECT_EQ(pools(), std::pair(poolsBefore.first - 2, poolsBefore.second - 2))
            << "only A and C hold items of the host";
        for (const QString& event : inventory_.events) EXPECT_FALSE(event.contains(b)) << event.toStdString();
        const QStringList boxes = ui_->texts().filter("Transmit finished:");
        ASSERT_EQ(boxes.size(), 1) << ui_->texts().join('|').toStdString();
        const QString counts = c.refused ? "2 sent, 1 refused, 0 failed" : "2 sent, 0 refused, 1 failed";
        EXPECT_EQ(boxes.first(), QString("Transmit finished: %1.\n\n%2:\n%3: %4\n\n%3 is as it was before Transmit "
                                         "(plate, sticker, fees, reference and status). Send it again once the "
                                         "reason is mended.")
                                     .arg(counts, c.refused ? "Refused by the host" : "Failed", b, c.reason));
        const QString pending = QString("Transmit: 2 sent (%1 sent; send again to complete), ").arg(d);
        EXPECT_EQ(ui_->status(), c.refused ? pending + QString("1 refused (%1: %2), 0 failed").arg(b, c.reason)
                                           : pending + QString("0 refused, 1 failed (%1: %2)").arg(b, c.reason));

        // Sent again without the fault: B's plate is its own.
        standIn_->clearRules();
        if (!c.more.isEmpty()) standIn_->store().removeRecord("QEL00001", "AdminFlags", "FLAG001");
        decisions_.commits = {true};
        EXPECT_TRUE(transmit({b}));
        EXPECT_EQ(dealValue(b, "TransactionStatus"), "T") << dealValue(b, "Msg1").toStdString();
        QHash<QString, QString> owner;
        for (const HostDealRecord& r : standIn_->store().deals("QEL00001")) {
            const QString plate = r.inventory.value("Plate");
            if (plate.isEmpty()) continue;
            EXPECT_FALSE(owner.contains(plate)) << plate.toStdString() << " " << r.control.toStdString() << " "
                                                << owner.value(plate).toStdString();
            owner.insert(plate, r.control);
        }
    }
}

// An admin-flags deal the host accepted for a deal whose own transaction was
// not processed (choice 1) stays linked; the deal is otherwise as before.
TEST_F(TransmitTest, AnAcceptedAdminFlagsDealStaysLinkedToThePutBackDeal) {
    addNewDeal("AL000001", "REGT", {{"Plate", "FLAG001"}, {"PlateType", "PC"}});
    QStringList before = everyField(deals(), "AL000001");
    decisions_.commits = {true};
    decisions_.admin = {{1, "AF000009"}};
    QStringList controls{"AL000001"};
    EXPECT_TRUE(run(controls));
    EXPECT_EQ(dealValue("AF000009", "TransactionStatus"), "T");
    EXPECT_EQ(dealValue("AL000001", "Lease1Character"), "AF000009");
    EXPECT_EQ(dealValue("AL000001", "Msg1"), dealValue("AF000009", "Msg1"));
    QStringList after = everyField(deals(), "AL000001");
    for (QStringList* list : {&after, &before})
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [](const QString& f) {
                                       return f.startsWith("Lease1Character=") || f.startsWith("Msg");
                                   }),
                    list->end());
    EXPECT_EQ(after, before);
    EXPECT_EQ(ui_->status(), "Transmit: 1 sent, 1 refused (AL000001: ADMINISTRATIVE FLAGS OPEN ON TAG), 0 failed");
}

// A character the host message cannot carry is named before anything is
// sent; the deal stays as it was and the others of the run go.
TEST_F(TransmitTest, AnUnsendableCharacterIsNamedBeforeAnythingIsSent) {
    addNewDeal("Q0000001", "REGT", {{"Own1LastName", QString::fromUtf8("O\u2019BRIEN")}});
    addNewDeal("Q0000002");
    const QStringList before = everyField(deals(), "Q0000001");
    decisions_.commits = {true};
    EXPECT_TRUE(transmit({"Q0000001", "Q0000002"}));
    EXPECT_EQ(everyField(deals(), "Q0000001"), before);
    const QStringList boxes = ui_->texts().filter("Transmit finished:");
    ASSERT_EQ(boxes.size(), 1) << ui_->texts().join('|').toStdString();
    EXPECT_TRUE(boxes.first().contains(
        QString::fromUtf8("\nQ0000001: not sent: \u2019 in the owner name cannot be sent; use '")))
        << boxes.first().toStdString();
    for (const StandInRequest& r : standIn_->requests()) EXPECT_EQ(r.control, "Q0000002");
    EXPECT_EQ(dealValue("Q0000002", "TransactionStatus"), "T");
    EXPECT_EQ(ui_->status(),
              QString::fromUtf8("Transmit: 1 sent, 0 refused, 1 failed (Q0000001: not sent: \u2019 in the owner name "
                                "cannot be sent; use ')"));
}

// A deal left as a preliminary request by an earlier run that did not finish
// never turns complete: its own type is unknown, so it is not sent.
TEST_F(TransmitTest, ADealStillMarkedPreliminaryIsNotSent) {
    addNewDeal("S0000001", "PRLM");
    EXPECT_TRUE(transmit({"S0000001"}));
    EXPECT_TRUE(standIn_->requests().isEmpty());
    EXPECT_EQ(dealValue("S0000001", "TransactionStatus"), "N");
    EXPECT_TRUE(ui_->texts().join('|').contains("S0000001: not sent: Its transaction type is still \"PRLM\""))
        << ui_->texts().join('|').toStdString();
}

// A deal without a type of registration is not sent, whatever its status
// says: nothing reaches the host for it, its row stays as it was, and the
// clerk is told what to choose; the other deals of the run go.
TEST_F(TransmitTest, ADealWithoutATypeIsNotSent) {
    addNewDeal("U0000001", "REGT", {{"PlateTagCode", ""}, {"TransactionStatus", "O"}});
    addNewDeal("U0000002");
    const QStringList before = everyField(deals(), "U0000001");
    decisions_.commits = {true};
    EXPECT_TRUE(transmit({"U0000001", "U0000002"}));
    EXPECT_EQ(everyField(deals(), "U0000001"), before);
    for (const StandInRequest& r : standIn_->requests()) EXPECT_EQ(r.control, "U0000002");
    const QString why = "U0000001: not sent: It has no type of registration. Open it, choose its Type of "
                        "Registration on the Tag/Sticker page and send it again.";
    const QStringList boxes = ui_->texts().filter("Transmit finished:");
    ASSERT_EQ(boxes.size(), 1) << ui_->texts().join('|').toStdString();
    EXPECT_TRUE(boxes.first().contains("\n" + why)) << boxes.first().toStdString();
    EXPECT_EQ(dealValue("U0000002", "TransactionStatus"), "T");
    EXPECT_EQ(ui_->status(), "Transmit: 1 sent, 0 refused, 1 failed (" + why + ")");
}

// Each deal of a run shows its own reply: a refused middle deal keeps the
// host's reason, a deal whose send brought no reply keeps its own error text.
TEST_F(TransmitTest, EachDealShowsItsOwnMessages) {
    addNewDeal("M1");
    addNewDeal("M2", "REGT", {{"VehVIN", ""}});
    addNewDeal("M3");
    addNewDeal("M4");
    StandInRule silent;
    silent.kind = hmkTransaction;
    silent.control = "M4";
    silent.action = StandInRule::ErrorText;
    silent.payload = "HOST BUSY - TRY AGAIN";
    standIn_->addRule(silent);
    decisions_.commits = {true, true};
    EXPECT_TRUE(transmit({"M1", "M2", "M3", "M4"}));
    EXPECT_EQ(dealValue("M1", "TransactionStatus"), "T");
    EXPECT_EQ(dealValue("M2", "Msg1"), "REQUIRED FIELD MISSING: VEHVIN");
    EXPECT_EQ(dealValue("M2", "Msg2"), "");
    EXPECT_EQ(dealValue("M3", "TransactionStatus"), "T");
    EXPECT_EQ(dealValue("M3", "Msg1").mid(4, 1), "D");
    EXPECT_EQ(dealValue("M4", "Msg1"), "HOST BUSY - TRY AGAIN");
    EXPECT_EQ(dealValue("M4", "Msg2"), "");
}

// ---- the stand-in's answers against hand-written requests -----------------------------

class DealAnswersTest : public TransmitTest {};

TEST_F(DealAnswersTest, OverlongEchoBecomesAnError) {
    // Measure how much the answer adds to a request, then send one that fits
    // while its answer does not.
    addNewDeal("O0000001");
    module_->PendingSection9Extras = "NOTE|" + QString(3000, 'A') + "@";
    EXPECT_TRUE(transmit({"O0000001"}));
    const StandInRequest first = standIn_->requests().last();
    ASSERT_EQ(first.result, 1);
    const int grows = first.reply.size() - first.request.size();
    ASSERT_GT(grows, 20);
    addNewDeal("O0000002");
    module_->PendingSection9Extras = "NOTE|" + QString(3000 + 4095 - first.request.size() - 10, 'A') + "@";
    EXPECT_TRUE(transmit({"O0000002"}));
    const StandInRequest second = standIn_->requests().last();
    EXPECT_LE(second.request.size(), 4095);
    EXPECT_EQ(second.result, 2);
    EXPECT_EQ(dealValue("O0000002", "Msg1"), "REPLY TOO LONG");
}

// The sticker a deal gets is its Lien1FirstName (the commit dialog, the list,
// the receipts and the forms read it there); Sticker, the ownership
// document's issue date, is left alone. A record inspection puts nothing on
// the vehicle: it gets no sticker.
TEST_F(DealAnswersTest, TheStickerGoesIntoLien1FirstName) {
    addNewDeal("SI000001", "REGT", {{"PlateTagCode", "SI"}, {"Sticker", "20261101"}});
    addNewDeal("SR000009", "RENC", {{"PlateTagCode", "SR"}, {"Plate", "9DL0009"}, {"Sticker", "20261101"}});
    addNewDeal("N0000009");
    decisions_.commits = {true, true};
    EXPECT_TRUE(transmit({"SI000001", "SR000009", "N0000009"}));
    EXPECT_EQ(dealValue("SI000001", "TransactionStatus"), "T");
    EXPECT_EQ(dealValue("SI000001", "Lien1FirstName"), "");
    EXPECT_EQ(dealValue("SI000001", "Sticker"), "20261101");
    EXPECT_EQ(dealValue("SR000009", "Lien1FirstName"), "S0000001");
    EXPECT_EQ(dealValue("SR000009", "Sticker"), "20261101");
    EXPECT_EQ(dealValue("N0000009", "Lien1FirstName"), "S0000002");
    EXPECT_EQ(dealValue("N0000009", "Sticker"), "");
    EXPECT_EQ(hostDeal("N0000009")->inventory.value("Sticker"), "S0000002");
}

// Items a preliminary answer took go back when nothing registers them: an
// abandoned commit and a fee estimate leave the pools as they were; a
// committed deal keeps its plate and sticker; the next deal gets the items
// an abandoned one gave back.
TEST_F(DealAnswersTest, PreliminaryItemsGoBackUnlessTheDealIsRegistered) {
    HostStore& store = standIn_->store();
    const auto counts = [&] {
        return std::pair{store.poolRemaining("QEL00001", "Plate"), store.poolRemaining("QEL00001", "Sticker")};
    };
    const auto before = counts();
    addNewDeal("AB000001");
    decisions_.commits = {false};
    EXPECT_TRUE(transmit({"AB000001"}));
    EXPECT_EQ(counts(), before) << "abandoned commit";

    addNewDeal("FE000001", "REGT", {{"Own1TimeState", "FE"}});
    EXPECT_TRUE(transmit({"FE000001"}));
    EXPECT_EQ(counts(), before) << "fee estimate";

    addNewDeal("CM000001");
    decisions_.commits = {true};
    EXPECT_TRUE(transmit({"CM000001"}));
    EXPECT_EQ(counts(), std::pair(before.first - 1, before.second - 1)) << "committed";
    EXPECT_EQ(dealValue("CM000001", "Plate"), "1AB0001"); // the one the abandoned deal gave back
    EXPECT_EQ(store.poolItemIssuedTo("QEL00001", "Plate", "1AB0001"), "CM000001");
}

// The host keeps one register of plates and stickers: a number it chose
// for a deal and took back goes on no deal, a new issue never carries a
// number another deal holds, a number of its pool it never issued that a
// deal carries (the dealer's own) becomes that deal's, and a renewal carries
// its vehicle's registered plate.
TEST_F(DealAnswersTest, TheHostKeepsOneRegisterOfPlatesAndStickers) {
    HostStore& store = standIn_->store();
    decisions_.commits = {true};
    addNewDeal("PK000001");
    EXPECT_TRUE(transmit({"PK000001"}));
    ASSERT_EQ(dealValue("PK000001", "TransactionStatus"), "T");
    const QString issued = dealValue("PK000001", "Plate");
    const QString sticker = dealValue("PK000001", "Lien1FirstName");
    // An abandoned commit: the host takes back the plate it chose.
    addNewDeal("PK000002");
    decisions_.commits = {false};
    EXPECT_TRUE(transmit({"PK000002"}));
    const QString takenBack = "1AB0002";
    ASSERT_EQ(store.poolItemIssuedTo("QEL00001", "Plate", takenBack), "");

    const QList<std::tuple<QString, QList<std::pair<QString, QString>>, QString>> refusals{
        {"PK000003", {{"Plate", takenBack}}, QString("PLATE %1 NOT ISSUED TO THIS DEAL").arg(takenBack)},
        {"PK000004", {{"Plate", issued}}, QString("PLATE %1 ALREADY ISSUED").arg(issued)},
        {"PK000005", {{"Lien1FirstName", sticker}}, QString("STICKER %1 ALREADY ISSUED").arg(sticker)},
    };
    for (const auto& [control, values, said] : refusals) {
        addNewDeal(control, "REGT", values);
        EXPECT_TRUE(transmit({control}));
        EXPECT_EQ(dealValue(control, "Msg1"), said) << control.toStdString();
        EXPECT_EQ(dealValue(control, "TransactionStatus"), "N") << control.toStdString();
        EXPECT_FALSE(hostDeal(control)) << control.toStdString();
    }

    // The dealer's own number of the pool becomes the deal's: the host never
    // issues it to another deal.
    addNewDeal("PK000006", "REGT", {{"Plate", "1AB0004"}});
    decisions_.commits = {true};
    EXPECT_TRUE(transmit({"PK000006"}));
    EXPECT_EQ(dealValue("PK000006", "TransactionStatus"), "T") << dealValue("PK000006", "Msg1").toStdString();
    EXPECT_EQ(store.poolItemIssuedTo("QEL00001", "Plate", "1AB0004"), "PK000006");

    // A plate of no pool is the first new issue's that is recorded with it.
    addNewDeal("PK000007", "REGT", {{"Plate", "9DL0001"}});
    decisions_.commits = {true};
    EXPECT_TRUE(transmit({"PK000007"}));
    EXPECT_EQ(dealValue("PK000007", "TransactionStatus"), "T");
    addNewDeal("PK000008", "REGT", {{"Plate", "9DL0001"}});
    EXPECT_TRUE(transmit({"PK000008"}));
    EXPECT_EQ(dealValue("PK000008", "Msg1"), "PLATE 9DL0001 ALREADY ISSUED");
    // The vehicle's renewal carries its registered plate.
    addNewDeal("PK000009", "RENC", {{"PlateTagCode", "SR"}, {"Plate", "9DL0001"}, {"Lien1FirstName", "S7770001"}});
    decisions_.commits = {true};
    EXPECT_TRUE(transmit({"PK000009"}));
    EXPECT_EQ(dealValue("PK000009", "TransactionStatus"), "T") << dealValue("PK000009", "Msg1").toStdString();
}

// A pool that ran out is answered as the host answers it: a refusal with the
// reason, never an accepted deal without its item; what was taken goes back.
TEST_F(DealAnswersTest, AnEmptyPoolIsARefusal) {
    HostStore& store = standIn_->store();
    while (!store.takeFromPool("QEL00001", "Sticker", "ELSEWHERE").isEmpty()) {
    }
    const int plates = store.poolRemaining("QEL00001", "Plate");
    addNewDeal("EP000001");
    EXPECT_TRUE(transmit({"EP000001"}));
    EXPECT_TRUE(decisions_.asked.isEmpty());
    EXPECT_EQ(dealValue("EP000001", "Msg1"), "NO STICKERS AVAILABLE - INVENTORY EXHAUSTED");
    EXPECT_EQ(dealValue("EP000001", "TransactionStatus"), "N");
    EXPECT_EQ(dealValue("EP000001", "Plate"), "");
    EXPECT_EQ(store.poolRemaining("QEL00001", "Plate"), plates);
    EXPECT_FALSE(hostDeal("EP000001"));
}

// An accepted temporary tag carries the tag's expiry: 60 days from the
// delivery date, 91 for a reissue, 14 for an in-transit tag. The tags are
// sent the day after their delivery.
TEST_F(DealAnswersTest, TemporaryTagRepliesCarryTheTagsExpiry) {
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 11, 1), QTime(10, 0)));
    const QList<std::tuple<QString, QString, QString, QString>> cases{
        {"X0000021", "X", "", "20261230"}, {"X0000022", "X", "2", "20270130"}, {"X0000023", "XI", "", "20261114"}};
    standIn_->store().addPoolItems("QEL00001", "TempTag", {"T100003"});
    for (const auto& [control, kind, status, expiry] : cases) {
        addNewDeal(control, "REGT",
                   {{"PlateTagCode", kind}, {"NotaryDate", "20261031"}, {"EmisOdom", status}, {"VehType", "P"}});
        decisions_.commits = {true};
        EXPECT_TRUE(transmit({control}));
        EXPECT_EQ(dealValue(control, "TransactionStatus"), "T")
            << control.toStdString() << " " << dealValue(control, "Msg1").toStdString();
        EXPECT_EQ(dealValue(control, "PlateExpDate"), expiry) << control.toStdString();
    }
}

// A temporary tag the host would issue already expired (a 60-day deal
// brought in years after its delivery, an in-transit tag whose 14 days have
// run) is not sent: nothing reaches the host for it, its row stays as it
// was, and the clerk is told the dates and what to correct. The running tag
// of the same run goes and is issued from its delivery date.
TEST_F(DealAnswersTest, ATemporaryTagThatWouldBeIssuedExpiredIsNotSent) {
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    addNewDeal("E0000001", "REGT", {{"PlateTagCode", "X"}, {"NotaryDate", "20210704"}, {"VehType", "P"}});
    addNewDeal("E0000002", "REGT", {{"PlateTagCode", "XI"}, {"NotaryDate", "20261201"}, {"VehType", "P"}});
    addNewDeal("E0000003", "REGT", {{"PlateTagCode", "X"}, {"NotaryDate", "20261210"}, {"VehType", "P"}});
    const QStringList before1 = everyField(deals(), "E0000001");
    const QStringList before2 = everyField(deals(), "E0000002");
    decisions_.commits = {true};
    EXPECT_TRUE(transmit({"E0000001", "E0000002", "E0000003"}));
    EXPECT_EQ(everyField(deals(), "E0000001"), before1);
    EXPECT_EQ(everyField(deals(), "E0000002"), before2);
    ASSERT_FALSE(standIn_->requests().isEmpty());
    for (const StandInRequest& r : standIn_->requests()) EXPECT_EQ(r.control, "E0000003");
    EXPECT_EQ(dealValue("E0000003", "TransactionStatus"), "T") << dealValue("E0000003", "Msg1").toStdString();
    EXPECT_EQ(dealValue("E0000003", "PlateExpDate"), "20270208");
    const QString sixtyDay = "E0000001: not sent: This tag cannot be issued: it would expire on 09/02/2021, which is "
                             "not after today; a 60 Day Temp Tag runs 60 days from the delivery date, 07/04/2021. "
                             "Correct the Delivery Date on the Owner page and send the deal again.";
    const QString inTransit = "E0000002: not sent: This tag cannot be issued: it would expire on 12/15/2026, which "
                              "is not after today; an In-Transit tag runs 14 days from the delivery date, "
                              "12/01/2026. Correct the Delivery Date on the Owner page and send the deal again.";
    const QStringList boxes = ui_->texts().filter("Transmit finished:");
    ASSERT_EQ(boxes.size(), 1) << ui_->texts().join('|').toStdString();
    EXPECT_TRUE(boxes.first().contains("\n" + sixtyDay)) << boxes.first().toStdString();
    EXPECT_TRUE(boxes.first().contains("\n" + inTransit)) << boxes.first().toStdString();
    EXPECT_EQ(ui_->status(), "Transmit: 1 sent, 0 refused, 2 failed (" + sixtyDay + "; " + inTransit + ")");
}

TEST(StandInDealAnswersLine, FeeBreakdownLineParsesBack) {
    const QString line = StandInDealAnswers::FeeBreakdownLine(10000, 2000, 500, 13500, 0, 26000);
    EXPECT_LE(line.size(), 80);
    EXPECT_EQ(line.mid(4, 1), "D");
    EXPECT_EQ(line.mid(27, 5).toInt(), 10000);
    EXPECT_EQ(line.mid(32, 5).toInt(), 2000);
    EXPECT_EQ(line.mid(37, 5).toInt(), 500);
    EXPECT_EQ(line.mid(47, 5).toInt(), 13500);
    EXPECT_EQ(line.mid(62, 7).toInt(), 26000);
    EXPECT_TRUE(StandInDealAnswers::CardPdf("A1").startsWith("%PDF-1.4"));
}

} // namespace
