// Two stations on one stand-in host: station A transmits deals; station B,
// with a data root of its own, fetches the company's list in batches and
// recovers the deals with their statuses, its station filter refusing one.
#include "host/exchange/TParse.h"
#include "host/standin/StandInDealAnswers.h"
#include "host/standin/StandInRecoveryAnswers.h"
#include "host/workflow/transmit/THost.h"
#include "host/workflow/recovery/TRecovery.h"
#include "platform/Clock.h"
#include "tests/common/RecordingMainWindow.h"
#include "tests/support/DealFixture.h"
#include "core/shown/ShownDeal.h"

namespace {

// Plays a recovery between two stations in one process: station A's deals are transmitted, the
// globals are switched to a second data root, and the same host store then gives the deals back.
// The path is transmit, list request, one reply row per control number, recovery requests, and
// finally the outcomes in the reply and deal tables. The fixture text loads the host with one fee
// row and with the pools of plates and stickers. The switch must come between transmitting and
// listing, or the deals would already be in the local table.
const char* const TwoStationFixture = R"({
  "feeSchedule": {"N": [{"months": 24, "maxWeight": 3700, "TitleFee": 10000, "RegFee": 13500}]},
  "pools": {"Plate": ["1AB0001", "1AB0002", "1AB0003", "1AB0004"],
            "Sticker": ["S0000001", "S0000002", "S0000003", "S0000004"]}
})";

class TwoStationRecoveryTest : public DealFixture {
protected:
    void SetUp() override {
        DealFixture::SetUp();
        StandInDealAnswers::Install();
        StandInRecoveryAnswers::Install();
        StandInDealAnswers::Load(standIn_->store(), "QEL00001", TwoStationFixture);
    }
    // Takes things down in the reverse order of SetUp, with the base fixture last.
    void TearDown() override {
        StandInRecoveryAnswers::Uninstall();
        StandInDealAnswers::Uninstall();
        DealFixture::TearDown();
    }
    // Adds a deal that fits the fixture's only fee row: 24 months matches, and an empty weight of
    // 3200 is under the maximum of 3700. Only the control number, transaction type and make vary
    // between deals.
    void addNewDeal(const QString& control, const QString& transType, const QString& make = "TOYT") {
        addRegt({{"Control", control},
                 {"StateCode", "MD01"},
                 {"TransactionStatus", "N"},
                 {"TransType", transType},
                 {"PlateTagCode", "N"},
                 {"RegMonths", "24"},
                 {"VehEmptyWeight", "3200"},
                 {"VehVIN", "2T1BURHE0JC012345"},
                 {"VehMake", make},
                 {"Own1LastName", "DOE"},
                 {"Own1FirstName", "JANE"},
                 {"OwnAddress1", "5 ELM ST"},
                 {"OwnCity", "TOWSON"},
                 {"OwnState", "MD"},
                 {"OwnZIP", "21204"},
                 {"LienNames", "N"}});
    }
    // Station B: a data root of its own with the same company, on the same
    // stand-in folder.
    void becomeStationB() {
        // The data module and the company belong to station A's tables, so they are released
        // before the paths and settings are replaced.
        module_.reset();
        company_.reset();
        // AppPaths and Settings are plain pointers to objects held by unique_ptr. Each assignment
        // destroys the old object, so the pointer has to be set again straight afterwards.
        paths_ = std::make_unique<TQELApplication>("/opt/prog/plovan", rootB_.path());
        AppPaths = paths_.get();
        FreeIniFiles();
        settings_ = std::make_unique<TGlobal>();
        Settings = settings_.get();
        using namespace TableDefs;
        createAll(AppPaths->DataDir, {Definition(tiCompany), Definition(tiOwner), Definition(tiLien),
                                      Definition(tiInsco), Definition(tiLookup), Definition(tiRlst)});
        QList<db::TableDef> reference;
        for (int id : {tiMake, tiBody, tiPlate, tiPlateXfr, tiVehicleClass, tiBodyUseClassWeightMapping})
            reference << Definition(id);
        createAll(AppPaths->TblsDir, reference);
        QList<db::TableDef> companyTables;
        // Not every id in the company range has a definition, and the gaps are skipped.
        for (int id = FirstCompanyId; id <= LastCompanyId; ++id)
            if (HasDefinition(id)) companyTables << Definition(id);
        QDir().mkpath(TCompany::FolderOf(1));
        createAll(TCompany::FolderOf(1), companyTables);
        // The host code QEL00001 is the one station A used; it is what leads station B to the same
        // deals.
        addCompany(1, "D", "QEL00001", "First Motors");
        Settings->SetActiveCompanyId(1);
        ConfigIniFile()->WriteValue("UserID", "CLERK1", ivString);
        Settings->SetUserID("CLERK1");
        SetHostAppCredential("PLOVANMD");
        FreeCacheValues();
        // The company and the data module are created last, once the tables, the active company
        // and the user are in place.
        company_.reset(CreateActiveCompany());
        module_ = std::make_unique<TRegDataModule>();
        ShownDeal::Table(*module_).open();
        module_->RegCommTbl.open();
    }
    QTemporaryDir rootB_;
    RecordingMainWindow main_;
};

TEST_F(TwoStationRecoveryTest, StationBRecoversWhatStationATransmitted) {
    // Station A: a pending, a completed and a backed-out deal, and one of a
    // make station B does not take.
    addNewDeal("P0000001", "PEND");
    addNewDeal("R0000001", "REGT");
    addNewDeal("X0000001", "BACK");
    addNewDeal("F0000001", "REGT", "FORD");
    decisions_.commits = {true, true, true, true};
    QStringList sent{"P0000001", "R0000001", "X0000001", "F0000001"};
    ASSERT_TRUE(THost::Transmit(sent));
    HostStore& store = standIn_->store();
    ASSERT_TRUE(store.deal("QEL00001", "P0000001"));
    // The host keeps a state for each kind of deal: PEND became P, REGT became R and BACK became
    // X.
    EXPECT_EQ(store.deal("QEL00001", "P0000001")->state, "P");
    EXPECT_EQ(store.deal("QEL00001", "R0000001")->state, "R");
    EXPECT_EQ(store.deal("QEL00001", "X0000001")->state, "X");

    becomeStationB();
    ASSERT_NE(AppPaths->DataDir, QString());
    // The deal is absent before the recovery, so finding it later shows that it came from the
    // host.
    EXPECT_FALSE(deals().locate("Control", "R0000001"));
    Settings->SetStationType(3);
    // The filter names FORD, the make of F0000001 alone, and that is the one deal refused below.
    Settings->SetRTCFilter(",,,TRUE,FORD");
    // Four numbers in batches of two take two list requests. Clearing the request log first keeps
    // station A's traffic out of that count.
    StandInRecoveryAnswers::SetBatchSize(store, "QEL00001", 2);
    standIn_->clearRequests();

    QStringList controls;
    ASSERT_EQ(HostOpen("QEL00001", 0), 0);
    const QDate today = plat::clock().today();
    ASSERT_TRUE(TRecovery::RequestRecoveryList("A", controls, false, today.addDays(-1), today.addDays(1)));
    HostClose();
    // Sorted so that the comparison does not depend on the order in which the host lists the
    // deals.
    controls.sort();
    EXPECT_EQ(controls, (QStringList{"F0000001", "P0000001", "R0000001", "X0000001"}));
    int listRequests = 0;
    for (const StandInRequest& r : standIn_->requests())
        listRequests += r.kind == hmkRecoveryList;
    EXPECT_EQ(listRequests, 2);

    // The reply table is the work list of the recovery: it is emptied, then given one "Unsent" row
    // for each number fetched.
    module_->EmptyRegtComm();
    for (const QString& c : controls)
        TRecovery::AppendRequestRow(replies(), c, "Unsent");
    ASSERT_EQ(HostOpen("QEL00001", 0), 0);
    // TRecovery holds these as pointers outside any object, so they are set back to null after the
    // run and do not outlast the tables.
    TRecovery::SetRecoveryTables(&replies(), &deals());
    EXPECT_FALSE(TRecovery::SendRecoveryRequests(nullptr));
    TRecovery::SetRecoveryTables(nullptr, nullptr);
    HostClose();

    EXPECT_EQ(replyValue("P0000001", "Msg10"), "Pending Registration Successfully Recovered");
    EXPECT_EQ(dealValue("P0000001", "TransactionStatus"), "P");
    EXPECT_EQ(dealValue("P0000001", "Own1LastName"), "DOE");
    EXPECT_EQ(replyValue("R0000001", "Msg10"), "Completed Registration Successfully Recovered");
    EXPECT_EQ(dealValue("R0000001", "TransactionStatus"), "T");
    // The second deal sent holds the second plate of the pool, and station B receives that same
    // plate with it. The host's state R becomes status T in the local table.
    EXPECT_EQ(dealValue("R0000001", "Plate"), "1AB0002");
    EXPECT_EQ(replyValue("X0000001", "Msg10"), "Registration Previously Backed Out");
    EXPECT_EQ(replyValue("X0000001", "TransType"), "BACR");
    EXPECT_EQ(replyValue("F0000001", "Msg10"), "Can't recover to this station");
    // A refused deal gets an outcome in its reply row but no row in the deal table.
    EXPECT_FALSE(deals().locate("Control", "F0000001"));
}

} // namespace
