// The recovery exchanges against the stand-in host: the list in batches, the
// per-deal recovery with its status rules, the station filter, the
// normalisation with inventory, the pending file, and deals a station
// transmitted recovered after its data was lost.
#include "host/standin/StandInDealAnswers.h"
#include "host/standin/StandInRecoveryAnswers.h"
#include "host/workflow/transmit/THost.h"
#include "core/data/RunDealCursor.h"
#include "host/workflow/recovery/TRecovery.h"
#include "tests/support/DealFixture.h"
#include "tests/common/RecordingMainWindow.h"
#include "tests/support/HostTestRows.h"

#include <QFile>

namespace {

// A stand-in whose line drops on the `failAt`-th exchange.
class DroppingStandIn : public HostStandIn {
public:
    using HostStandIn::HostStandIn;
    quint8 QelHostSendRcv(QByteArray& buffer, quint16& length, const QString& hostCode,
                          const QString& messageType) override {
        if (++sends == failAt) throw HostLinkError("LINE DROPPED");
        return HostStandIn::QelHostSendRcv(buffer, length, hostCode, messageType);
    }
    int sends = 0;
    int failAt = 0;
};

const char* const Fixture = R"({
  "feeSchedule": {"N": [{"months": 24, "maxWeight": 3700, "TitleFee": 10000, "RegFee": 13500}]},
  "pools": {"Plate": ["1AB0001", "1AB0002", "1AB0003"], "Sticker": ["S0000001", "S0000002", "S0000003"]}
})";

class RecoveryTest : public DealFixture {
protected:
    void SetUp() override {
        DealFixture::SetUp();
        createAll(AppPaths->DataDir, {TableDefs::Definition(TableDefs::tiRlst)});
        StandInDealAnswers::Install();
        StandInRecoveryAnswers::Install();
        StandInDealAnswers::Load(standIn_->store(), "QEL00001", Fixture);
        standIn_->clearRequests();
    }
    void TearDown() override {
        StandInRecoveryAnswers::Uninstall();
        StandInDealAnswers::Uninstall();
        DealFixture::TearDown();
    }
    void rule(int kind, const QString& transType, const QString& control, int nth, StandInRule::Action action,
              const QString& payload, int result = 0) {
        StandInRule r;
        r.kind = kind;
        r.transType = transType;
        r.control = control;
        r.nth = nth;
        r.action = action;
        r.payload = payload;
        r.result = result;
        standIn_->addRule(r);
    }
    bool list(QStringList& controls, const QString& type = "A") {
        EXPECT_EQ(HostOpen("QEL00001", 0), 0);
        const bool ok = TRecovery::RequestRecoveryList(type, controls, false, QDate(2000, 1, 1), QDate(2099, 1, 1));
        HostClose();
        return ok;
    }
    // Sends RCVR rows for `controls` from RegtComm into Regt, through a deal
    // cursor of the recovery's own as every recovery of the program.
    bool recover(const QStringList& controls, QStringList* pending = nullptr, QStringList* completeChanged = nullptr) {
        module_->EmptyRegtComm();
        for (const QString& c : controls)
            TRecovery::AppendRequestRow(replies(), c, "Unsent");
        HostOpen("QEL00001", 0);
        RunDealCursor recovered;
        recovered.Deal().open();
        TRecovery::SetRecoveryTables(&replies(), &recovered.Deal());
        const bool problem = TRecovery::SendRecoveryRequests(pending, completeChanged);
        TRecovery::SetRecoveryTables(nullptr, nullptr);
        HostClose();
        return problem;
    }
    QStringList requestsOf(int kind) {
        QStringList out;
        for (const StandInRequest& r : standIn_->requests())
            if (r.kind == kind) out << r.request;
        return out;
    }
    RecordingMainWindow mainWindow_;
};

TEST_F(RecoveryTest, ListOfTwoNumbersIgnoresTextAfterTheStar) {
    rule(hmkRecoveryList, "", "", 0, StandInRule::Overlay, "TransStat=0\nControlBlob=A0000001A0000002*B0000003");
    QStringList controls;
    EXPECT_TRUE(list(controls));
    EXPECT_EQ(controls, (QStringList{"A0000001", "A0000002"}));
}

TEST_F(RecoveryTest, ContinuationMakesASecondRequestCarryingIt) {
    rule(hmkRecoveryList, "", "", 1, StandInRule::Overlay, "TransStat=4\nRegCertFee=2\nControlBlob=A0000001*");
    rule(hmkRecoveryList, "", "", 2, StandInRule::Overlay, "TransStat=0\nRegCertFee=\nControlBlob=B0000001*");
    QStringList controls;
    EXPECT_TRUE(list(controls));
    EXPECT_EQ(controls, (QStringList{"A0000001", "B0000001"}));
    const QStringList sent = requestsOf(hmkRecoveryList);
    ASSERT_EQ(sent.size(), 2);
    host::MemoryRow first = host_testing::rowForKind(hmkRecoveryList);
    host::MemoryRow second = host_testing::rowForKind(hmkRecoveryList);
    TParse().Parse(first, sent[0], hmkRecoveryList);
    TParse().Parse(second, sent[1], hmkRecoveryList);
    EXPECT_EQ(first.value("RegCertFee"), "");
    EXPECT_EQ(second.value("RegCertFee"), "2");
    EXPECT_EQ(second.value("TransType"), "RLST");
    EXPECT_EQ(second.value("StateCode"), "MD04");
    EXPECT_EQ(second.value("ReqTransType"), "A");
    EXPECT_EQ(second.value("FromDate"), "20000101");
}

TEST_F(RecoveryTest, NoRecordsIsSuccessAndRefusalsAreNot) {
    rule(hmkRecoveryList, "", "", 1, StandInRule::Overlay, "TransStat=3\nControlBlob=*");
    QStringList controls{"OLD"};
    EXPECT_TRUE(list(controls));
    EXPECT_TRUE(controls.isEmpty());
    standIn_->clearRules();
    rule(hmkRecoveryList, "", "", 0, StandInRule::Overlay, "TransStat=1");
    EXPECT_FALSE(list(controls));
    standIn_->clearRules();
    rule(hmkRecoveryList, "", "", 0, StandInRule::ErrorText, "HOST DOWN");
    EXPECT_FALSE(list(controls));
}

TEST_F(RecoveryTest, AnErrorInTheSecondBatchFailsTheWholeList) {
    rule(hmkRecoveryList, "", "", 1, StandInRule::Overlay, "TransStat=4\nRegCertFee=2\nControlBlob=A0000001*");
    rule(hmkRecoveryList, "", "", 2, StandInRule::Overlay, "TransStat=0\nControlBlob=B0000001*");
    DroppingStandIn dropping(root_.path() + "/standin");
    ASSERT_TRUE(dropping.PreAuthenticate("CMF1", "CLERK1", "PW1", "PLOVANMD", "KEY", "", "", ""));
    dropping.failAt = 2;
    setHostLink(&dropping);
    QStringList controls;
    EXPECT_FALSE(list(controls));
    setHostLink(standIn_.get());
    EXPECT_EQ(requestsOf(hmkRecoveryList).size(), 1);
    ASSERT_EQ(mainWindow_.errors.size(), 1);
    EXPECT_TRUE(mainWindow_.errors[0].contains("batch 2")) << mainWindow_.errors[0].toStdString();
}

TEST_F(RecoveryTest, StandInListsRecordedControlsInBatches) {
    for (int i = 1; i <= 5; ++i)
        hostHas(QStringLiteral("L%1").arg(i), i == 5 ? "R" : "P", {{"PlateTagCode", "N"}});
    StandInRecoveryAnswers::SetBatchSize(standIn_->store(), "QEL00001", 2);
    QStringList controls;
    EXPECT_TRUE(list(controls, "P"));
    EXPECT_EQ(controls, (QStringList{"L1", "L2", "L3", "L4"}));
    EXPECT_EQ(requestsOf(hmkRecoveryList).size(), 2);
    EXPECT_TRUE(list(controls, "R"));
    EXPECT_EQ(controls, QStringList{"L5"});
    EXPECT_TRUE(list(controls, "A"));
    EXPECT_EQ(controls.size(), 5);
    // Bad dates are refused; a range without deals has none.
    HostOpen("QEL00001", 0);
    EXPECT_FALSE(TRecovery::RequestRecoveryList("A", controls, false, QDate(), QDate(2000, 1, 1)));
    EXPECT_TRUE(TRecovery::RequestRecoveryList("A", controls, false, QDate(1990, 1, 1), QDate(1990, 1, 2)));
    EXPECT_TRUE(controls.isEmpty());
    HostClose();
    // The host down.
    StandInDealAnswers::SetDown(standIn_->store(), "QEL00001", "2");
    EXPECT_FALSE(list(controls));
}

TEST_F(RecoveryTest, ReplyStatusesAreWrittenIntoTheRequestRows) {
    hostHas("P1", "P", {{"PlateTagCode", "SR"}, {"Own1LastName", "DOE"}});
    hostHas("R1", "R", {{"PlateTagCode", "N"}});
    hostHas("X1", "X", {{"PlateTagCode", "N"}});
    hostHas("T1", "X", {{"PlateTagCode", "XI"}});
    EXPECT_FALSE(recover({"P1", "R1", "X1", "T1", "NONE"}));
    EXPECT_EQ(replyValue("P1", "Msg10"), "Pending Registration Successfully Recovered");
    EXPECT_EQ(dealValue("P1", "TransType"), "RENC");
    EXPECT_EQ(dealValue("P1", "TransactionStatus"), "P");
    EXPECT_EQ(dealValue("P1", "Own1LastName"), "DOE");
    EXPECT_EQ(dealValue("R1", "TransType"), "REGT");
    EXPECT_EQ(dealValue("R1", "TransactionStatus"), "T");
    // A backed-out deal is reported, not written: its reply no longer counts as accepted.
    EXPECT_EQ(replyValue("X1", "TransType"), "BACR");
    EXPECT_EQ(replyValue("X1", "TransStat"), "1X");
    EXPECT_EQ(replyValue("X1", "TransactionStatus"), "X");
    EXPECT_EQ(replyValue("X1", "Msg10"), "Registration Previously Backed Out");
    EXPECT_FALSE(deals().locate("Control", "X1"));
    EXPECT_EQ(dealValue("T1", "TransType"), "REGT");
    EXPECT_EQ(dealValue("T1", "TransactionStatus"), "X");
    EXPECT_EQ(replyValue("T1", "Msg10"), "Voided Temp Tag Successfully Recovered");
    EXPECT_EQ(replyValue("NONE", "Msg10"), "Failure: CONTROL NUMBER NOT FOUND");
    EXPECT_FALSE(deals().locate("Control", "NONE"));
}

TEST_F(RecoveryTest, ARecoveredDealReplacesTheStationsCopy) {
    addRegt({{"Control", "R1"}, {"TransactionStatus", "N"}, {"Own1LastName", "OLD"}});
    hostHas("R1", "R", {{"PlateTagCode", "N"}, {"Own1LastName", "NEW"}});
    EXPECT_FALSE(recover({"R1"}));
    EXPECT_EQ(dealValue("R1", "Own1LastName"), "NEW");
    int copies = 0;
    for (deals().first(); !deals().eof(); deals().next())
        copies += deals()["Control"].asString() == "R1";
    EXPECT_EQ(copies, 1);
}

// What the clerk chose against the host's record when the deal was sent
// ("Entered Name" with its reason, "Entered Address") stays on the deal the
// station holds: the host's copy carries the state's record. The deal's
// last message line and the error log say what was kept. A deal whose clerk
// kept the host's record, and one the station does not hold, take the
// host's copy whole.
TEST_F(RecoveryTest, TheClerksEnteredNameAndAddressStayOverTheHostsRecord) {
    const QList<std::pair<QString, QString>> hostRecord{
        {"PlateTagCode", "N"},     {"Own1LastName", "SMITH"}, {"Own1FirstName", "ANN"}, {"OwnChg1", "1"},
        {"OwnAddress1", "5 OLD ST"}, {"OwnCity", "TOWSON"},   {"OwnState", "MD"},       {"OwnZIP", "21204"},
        {"OwnCheck", "1"}};
    addRegt({{"Control", "E1"}, {"TransactionStatus", "T"}, {"Own1LastName", "SMITH-JONES"},
             {"Own1FirstName", "ANN"}, {"OwnChg1", "M"}, {"OwnAddress1", "9 NEW RD"}, {"OwnCity", "DOVER"},
             {"OwnState", "DE"}, {"OwnZIP", "19901"}, {"OwnCheck", "A"}});
    // The clerk of N1 kept the host's record: the deal took the host's answer.
    addRegt({{"Control", "N1"}, {"TransactionStatus", "T"}, {"Own1LastName", "SMITH"}, {"Own1FirstName", "ANN"},
             {"OwnAddress1", "5 OLD ST"}, {"OwnCity", "TOWSON"}, {"OwnState", "MD"}, {"OwnZIP", "21204"}});
    hostHas("E1", "R", hostRecord);
    hostHas("N1", "R", hostRecord);
    hostHas("H1", "R", hostRecord);
    EXPECT_FALSE(recover({"E1", "N1", "H1"}));

    EXPECT_EQ(dealValue("E1", "Own1LastName"), "SMITH-JONES");
    EXPECT_EQ(dealValue("E1", "OwnChg1"), "M");
    EXPECT_EQ(dealValue("E1", "OwnAddress1"), "9 NEW RD");
    EXPECT_EQ(dealValue("E1", "OwnCity"), "DOVER");
    EXPECT_EQ(dealValue("E1", "OwnZIP"), "19901");
    EXPECT_EQ(dealValue("E1", "OwnCheck"), "A");
    EXPECT_EQ(dealValue("E1", "TransactionStatus"), "T");
    EXPECT_EQ(dealValue("E1", "Msg10"),
              "Completed Registration Successfully Recovered - entered name and address kept");
    EXPECT_EQ(mainWindow_.errors.filter("Recovery of deal E1 kept the name and address the clerk entered")
                  .size(),
              1)
        << mainWindow_.errors.join('\n').toStdString();

    for (const char* control : {"N1", "H1"}) {
        EXPECT_EQ(dealValue(control, "Own1LastName"), "SMITH") << control;
        EXPECT_EQ(dealValue(control, "OwnAddress1"), "5 OLD ST") << control;
        EXPECT_EQ(dealValue(control, "Msg10"), "Completed Registration Successfully Recovered") << control;
    }
    EXPECT_EQ(mainWindow_.errors.filter("Recovery of deal").size(), 1) << mainWindow_.errors.join('\n').toStdString();
}

// A deal whose answer was lost after the host took it: the host's copy
// holds the state's record of the owner and marks the choice the clerk never
// got to make. While the host holds the deal pending (P1), the owner typed at
// the station stays, so the next transmit asks the clerk to choose; once the
// host completed it (C1), the host's record stands, and the deal's last
// message line and the error log say what it replaced, the error log with
// the values the station held, the only record of them.
TEST_F(RecoveryTest, TheOwnerTypedBeforeALostAnswerIsKeptForItsChoiceOrNamedWhenReplaced) {
    const QList<std::pair<QString, QString>> stateRecord{
        {"PlateTagCode", "N"},   {"Own1LastName", "SMYTHE"},        {"Own1FirstName", "JOHN"},
        {"OwnChg1", "1"},        {"OwnAddress1", "100 N CHARLES ST"}, {"OwnCity", "BALTIMORE"},
        {"OwnState", "MD"},      {"OwnZIP", "21201"},               {"OwnCheck", "1"}};
    for (const char* control : {"P1", "C1"})
        addRegt({{"Control", control}, {"TransactionStatus", "J"}, {"Own1LastName", "LOST"},
                 {"Own1FirstName", "JANE"}, {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"}, {"OwnState", "MD"},
                 {"OwnZIP", "21204"}});
    hostHas("P1", "P", stateRecord);
    hostHas("C1", "R", stateRecord);
    EXPECT_FALSE(recover({"P1", "C1"}));

    EXPECT_EQ(dealValue("P1", "TransactionStatus"), "P");
    EXPECT_EQ(dealValue("P1", "Own1LastName"), "LOST");
    EXPECT_EQ(dealValue("P1", "Own1FirstName"), "JANE");
    EXPECT_EQ(dealValue("P1", "OwnChg1"), "");
    EXPECT_EQ(dealValue("P1", "OwnAddress1"), "5 ELM ST");
    EXPECT_EQ(dealValue("P1", "OwnZIP"), "21204");
    EXPECT_EQ(dealValue("P1", "OwnCheck"), "");
    EXPECT_EQ(dealValue("P1", "Msg10"), "Pending Registration Successfully Recovered - entered name and address kept");

    EXPECT_EQ(dealValue("C1", "TransactionStatus"), "T");
    EXPECT_EQ(dealValue("C1", "Own1LastName"), "SMYTHE");
    EXPECT_EQ(dealValue("C1", "OwnAddress1"), "100 N CHARLES ST");
    EXPECT_EQ(dealValue("C1", "Msg10"), "Completed Registration Successfully Recovered - host's name and address taken");

    const QStringList errors = mainWindow_.errors;
    EXPECT_EQ(errors.filter("Recovery of deal P1 kept the name and address entered at this station: the host's "
                            "record differs and no choice between them is recorded; the next transmit asks for it")
                  .size(),
              1)
        << errors.join('\n').toStdString();
    EXPECT_EQ(errors.filter("Recovery of deal C1 replaced the name and address this station held with the host's "
                            "record; this station held the name LOST, JANE; the address 5 ELM ST, TOWSON, MD, 21204")
                  .size(),
              1)
        << errors.join('\n').toStdString();
    EXPECT_EQ(errors.filter("Recovery of deal").size(), 2) << errors.join('\n').toStdString();
}

TEST_F(RecoveryTest, ThreeErrorTextSendsStopWithEarlierRowsKept) {
    hostHas("R1", "R", {{"PlateTagCode", "N"}});
    hostHas("R2", "R", {{"PlateTagCode", "N"}});
    rule(hmkTransaction, "RCVR", "R2", 0, StandInRule::ErrorText, "BUSY");
    EXPECT_TRUE(recover({"R1", "R2"}));
    int sends = 0;
    for (const StandInRequest& r : standIn_->requests())
        sends += r.control == "R2";
    EXPECT_EQ(sends, 3);
    EXPECT_EQ(dealValue("R1", "TransactionStatus"), "T");
    EXPECT_FALSE(deals().locate("Control", "R2"));
}

TEST_F(RecoveryTest, StationFilterRefusesWithAMessage) {
    Settings->SetStationType(3);
    Settings->SetRTCFilter(",N,,,");
    hostHas("N1", "R", {{"PlateTagCode", "N"}, {"VehicleStatus", "N"}});
    hostHas("U1", "R", {{"PlateTagCode", "N"}, {"VehicleStatus", "U"}});
    EXPECT_FALSE(recover({"N1", "U1"}));
    EXPECT_TRUE(deals().locate("Control", "N1"));
    EXPECT_FALSE(deals().locate("Control", "U1"));
    EXPECT_EQ(replyValue("U1", "Msg10"), "Can't recover to this station");
}

TEST_F(RecoveryTest, NormalisationAndInventory) {
    hostHas("N1", "R",
            {{"PlateTagCode", "NP"}, {"PlateType", "A"}, {"PlateIssueDate", "20200101"}, {"Plate", "1AB0001"},
             {"Lien1FirstName", "S0000001"}, {"PlateExpDate", "20220101"}, {"VehGrossWeight", "04500"}});
    inventory_.events.clear();
    EXPECT_FALSE(recover({"N1"}));
    EXPECT_EQ(dealValue("N1", "PlateTagCode"), "N");
    EXPECT_EQ(dealValue("N1", "VehType"), "P");
    EXPECT_EQ(dealValue("N1", "VehGrossWeight"), "4500");
    EXPECT_EQ(dealValue("N1", "PlateId"), "7");
    EXPECT_TRUE(inventory_.events.contains("detail 1AB0001 MDA"));
    EXPECT_TRUE(inventory_.events.contains("detail S0000001 2022"));
    EXPECT_TRUE(inventory_.events.contains("detail  VR1A"));
    EXPECT_EQ(inventory_.events.filter("item T 7 N1").size(), 2); // plate and sticker; no unsticker
}

// A 60-day tag's sticker is the one of the plate it transfers from another
// vehicle: recovered, it is neither looked up in the dealer's stock nor
// marked there; the tag itself is.
TEST_F(RecoveryTest, ATemporaryTagsTransferStickerIsNoStockItem) {
    hostHas("X1", "R",
            {{"PlateTagCode", "X"}, {"PlateIssueDate", "20200101"}, {"Plate", "T500002"},
             {"RepPlate", "2DX4817"}, {"Lien1FirstName", "2027 4418203"}, {"PlateExpDate", "20200301"}});
    inventory_.events.clear();
    EXPECT_FALSE(recover({"X1"}));
    EXPECT_EQ(dealValue("X1", "Lien1FirstName"), "2027 4418203");
    EXPECT_EQ(dealValue("X1", "RepPlate"), "2DX4817");
    EXPECT_TRUE(inventory_.events.filter("2027 4418203").isEmpty()) << inventory_.events.join('|').toStdString();
}

// The host gives a deal back as its message carries it: a temporary tag's
// status, police report, jurisdiction and co-owner's licence in the second
// lessee's slots. Recovered, a 60-day tag keeps each in its own column, and
// what the host has in those columns' own slots (an emissions odometer, a
// lessee's mailing city) and in the lessee's slots is not taken; a deal of
// another kind keeps every slot in the column of its name. A lease's tag
// the station holds keeps its second lessee's type, names and date of
// birth, which the host cannot have.
TEST_F(RecoveryTest, ARecoveredTemporaryTagKeepsItsValuesInItsOwnColumns) {
    const QList<std::pair<QString, QString>> inSlots{
        {"Lease2NameType", "5"}, {"Lease2MiddleName", "PR4471"}, {"Lease2FirstName", "BCPD"},
        {"Lease2DOB", "VA"},     {"EmisOdom", "012345"},         {"LeaseMailCity", "ELKTON"}};
    hostHas("X2", "R", QList<std::pair<QString, QString>>{{"PlateTagCode", "X"}, {"Plate", "T500003"}} + inSlots);
    hostHas("N2", "R", QList<std::pair<QString, QString>>{{"PlateTagCode", "N"}} + inSlots);
    addRegt({{"Control", "L2"}, {"TransactionStatus", "T"}, {"PlateTagCode", "X"}, {"Lease2NameType", "I"},
             {"Lease2Name", "DOE"}, {"Lease2FirstName", "PAUL"}, {"Lease2MiddleName", "Q"},
             {"Lease2DOB", "19800101"}, {"EmisOdom", "1"}});
    hostHas("L2", "R", QList<std::pair<QString, QString>>{{"PlateTagCode", "X"}, {"Plate", "T500004"},
                                                          {"Lease2Name", "DOE"}} + inSlots);
    EXPECT_FALSE(recover({"X2", "N2", "L2"}));
    const QStringList columns{"EmisOdom",        "LeaseMailCity",    "LeaseSupp1", "Own1TimeZIP",
                              "Lease2NameType", "Lease2MiddleName", "Lease2FirstName", "Lease2DOB"};
    const auto stored = [&](const QString& control) {
        QStringList out;
        for (const QString& c : columns) out << c + "=" + dealValue(control, c);
        return out;
    };
    EXPECT_EQ(stored("X2"), (QStringList{"EmisOdom=5", "LeaseMailCity=PR4471", "LeaseSupp1=BCPD", "Own1TimeZIP=VA",
                                         "Lease2NameType=", "Lease2MiddleName=", "Lease2FirstName=", "Lease2DOB="}));
    EXPECT_EQ(stored("N2"), (QStringList{"EmisOdom=012345", "LeaseMailCity=ELKTON", "LeaseSupp1=", "Own1TimeZIP=",
                                         "Lease2NameType=5", "Lease2MiddleName=PR4471", "Lease2FirstName=BCPD",
                                         "Lease2DOB=VA"}));
    EXPECT_EQ(stored("L2"), (QStringList{"EmisOdom=5", "LeaseMailCity=PR4471", "LeaseSupp1=BCPD", "Own1TimeZIP=VA",
                                         "Lease2NameType=I", "Lease2MiddleName=Q", "Lease2FirstName=PAUL",
                                         "Lease2DOB=19800101"}));
    EXPECT_EQ(dealValue("L2", "Plate"), "T500004");
}

// A deal the station holds complete that the host's copy holds otherwise is
// named, for the night's window, with what changed: the status it takes (one
// the host holds pending) and the owner's values the host's record replaced.
// A complete deal the host holds as the station does, a deal the station held
// pending and one new to the station are not named.
TEST_F(RecoveryTest, ACompleteDealTheHostsCopyChangesIsNamedWithWhatChanged) {
    const QList<std::pair<QString, QString>> owner{{"Own1LastName", "DOE"}, {"OwnAddress1", "5 ELM ST"},
                                                   {"OwnCity", "TOWSON"}, {"OwnZIP", "21204"}};
    for (const char* control : {"C1", "C2", "C3", "C4", "P1"})
        addRegt(QList<std::pair<QString, QString>>{{"Control", control},
                                                   {"TransactionStatus", QString(control) == "P1" ? "P" : "T"},
                                                   {"PlateTagCode", "N"}} +
                owner);
    hostHas("C1", "P", QList<std::pair<QString, QString>>{{"PlateTagCode", "N"}} + owner);
    hostHas("C2", "P", QList<std::pair<QString, QString>>{{"PlateTagCode", "N"}, {"OwnAddress1", "1 MAIN ST"},
                                                          {"Own1LastName", "DOE"}, {"OwnCity", "TOWSON"},
                                                          {"OwnZIP", "21204"}});
    hostHas("C3", "R", QList<std::pair<QString, QString>>{{"PlateTagCode", "N"}} + owner);
    hostHas("C4", "R", QList<std::pair<QString, QString>>{{"PlateTagCode", "N"}, {"OwnAddress1", "1 MAIN ST"},
                                                          {"Own1LastName", "DOE"}, {"OwnCity", "TOWSON"},
                                                          {"OwnZIP", "21204"}});
    hostHas("P1", "R", QList<std::pair<QString, QString>>{{"PlateTagCode", "N"}} + owner);
    hostHas("H1", "P", QList<std::pair<QString, QString>>{{"PlateTagCode", "N"}} + owner);
    QStringList changed;
    EXPECT_FALSE(recover({"C1", "C2", "C3", "C4", "P1", "H1"}, nullptr, &changed));
    EXPECT_EQ(changed, (QStringList{
                           "Deal C1 was Complete at this station and is now Pending by the host's record.",
                           "Deal C2 was Complete at this station and is now Pending by the host's record, which "
                           "also replaced its address.",
                           "Deal C4, Complete at this station, has its address replaced by the host's record.",
                       }));
    EXPECT_EQ(dealValue("C1", "TransactionStatus"), "P");
    EXPECT_EQ(dealValue("C2", "TransactionStatus"), "P");
    EXPECT_EQ(dealValue("C3", "TransactionStatus"), "T");
    EXPECT_EQ(dealValue("P1", "TransactionStatus"), "T");
}

// The owner's address the clerk chose against the state's record ("Entered
// Address") goes to the host after the transmit, as a correction carrying
// it (the address follow-up): the host keeps the deal registered, with that
// address in its copy of the deal, and the recovery leaves the deal complete
// with the entered address, naming nothing. A correction without the
// address choice is a pending transaction at the host, as the station makes
// it.
TEST_F(RecoveryTest, TheAddressFollowUpLeavesTheDealAsTheHostAcceptedIt) {
    StandInDealAnswers::Load(standIn_->store(), "QEL00001", R"({"dmvRecords": {"1HGCM82633A004352": {
        "lastName": "DOE", "firstName": "JANE", "address": "1 MAIN ST", "city": "BALTIMORE", "state": "MD",
        "zip": "21201"}}})");
    addRegt({{"Control", "F1"},        {"StateCode", "MD01"},           {"TransactionStatus", "N"},
             {"TransType", "REGT"},    {"PlateTagCode", "N"},           {"RegMonths", "24"},
             {"VehEmptyWeight", "3200"}, {"VehVIN", "1HGCM82633A004352"}, {"Own1LastName", "DOE"},
             {"Own1FirstName", "JANE"}, {"OwnAddress1", "5 ELM ST"},     {"OwnCity", "TOWSON"},
             {"OwnState", "MD"},        {"OwnZIP", "21204"},             {"LienNames", "N"}});
    decisions_.commits = {true};
    decisions_.addressUseEntered = {true};
    QStringList controls{"F1"};
    ASSERT_TRUE(THost::Transmit(controls));
    ASSERT_TRUE(decisions_.asked.contains("address F1"));
    ASSERT_EQ(dealValue("F1", "TransactionStatus"), "T");
    ASSERT_EQ(dealValue("F1", "OwnCheck"), "A");

    // The follow-up, as the entry form sends it once the transmit returned.
    module_->SnapshotForCorrection({"F1"});
    THost::SendCorrections();
    replies().open();
    const std::optional<HostDealRecord> held = standIn_->store().deal("QEL00001", "F1");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->state, "R");
    EXPECT_EQ(held->transType, "REGT");
    EXPECT_EQ(dealValue("F1", "TransactionStatus"), "T");

    QStringList changed;
    EXPECT_FALSE(recover({"F1"}, nullptr, &changed));
    EXPECT_TRUE(changed.isEmpty()) << changed.join('\n').toStdString();
    EXPECT_EQ(dealValue("F1", "TransactionStatus"), "T");
    EXPECT_EQ(dealValue("F1", "OwnAddress1"), "5 ELM ST");
    EXPECT_EQ(dealValue("F1", "Msg10"), "Completed Registration Successfully Recovered");

    // A correction of the deal: pending at the station and at the host.
    ASSERT_TRUE(deals().locate("Control", "F1"));
    module_->BeginCorrection();
    decisions_.commits = {true};
    ASSERT_TRUE(THost::Transmit(controls));
    EXPECT_EQ(dealValue("F1", "TransactionStatus"), "P");
    EXPECT_EQ(standIn_->store().deal("QEL00001", "F1")->state, "P");
}

// The station's record that it printed a deal's salvage certificate stays
// over the host's copy, which cannot carry it.
TEST_F(RecoveryTest, ADealKeepsItsRecordOfItsSalvageCertificatePrinted) {
    addRegt({{"Control", "U1"}, {"TransactionStatus", "T"}, {"PlateTagCode", "UN"}, {"TradeTitle", "17"},
             {"TitleNum", "4100001"}, {"QEL2", "17"}});
    hostHas("U1", "R", {{"PlateTagCode", "UN"}, {"TradeTitle", "17"}, {"TitleNum", "4100001"}});
    EXPECT_FALSE(recover({"U1"}));
    EXPECT_EQ(dealValue("U1", "QEL2"), "17");
    EXPECT_EQ(dealValue("U1", "Msg10"), "Completed Registration Successfully Recovered");
}

TEST_F(RecoveryTest, PendingFileShrinksAfterEachDeal) {
    hostHas("R1", "R", {{"PlateTagCode", "N"}});
    hostHas("R2", "R", {{"PlateTagCode", "N"}});
    QStringList pending{"20261213", "R1", "R2", "R3"};
    const QString file = TRecovery::RecoveryListFileName();
    EXPECT_TRUE(file.endsWith("/RCVRLIST.TXT"));
    EXPECT_FALSE(recover({"R1", "R2", "R3"}, &pending));
    EXPECT_EQ(pending, (QStringList{"20261213", "R3"}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(f.readAll()), "20261213\r\nR3\r\n");
}

} // namespace
