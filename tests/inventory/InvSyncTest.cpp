#include "host/exchange/HostLink.h"
#include "host/exchange/TCacheValues.h"
#include "host/standin/HostStandIn.h"
#include "host/standin/InventoryStateRecords.h"
#include "services/web/WebServiceStandIn.h"
#include "services/web/WebServices.h"
#include "tests/inventory/InvFixture.h"

#include <gtest/gtest.h>

// The inventory with the web-service stand-in as the centralized inventory
// service, on the central title clerk's station, the last daily processing
// on 2026-03-09.
class InvSyncTest : public InvFixture {
protected:
    void SetUp() override {
        InvFixture::SetUp();
        host_ = std::make_unique<HostStandIn>(root_.path() + "/standin");
        link_ = std::make_unique<ScopedHostLink>(*host_);
        web_ = std::make_unique<ScopedWebServices>(stand_);
        host_->addUser("D1234", "CLERK1", "Secret-77", "Pat Clerk");
        // The cache is shared by the whole process, so values left by an earlier test are dropped
        // before this one fills it.
        FreeCacheValues();
        TCacheValues& cache = CacheValues();
        ASSERT_TRUE(
            host_->PreAuthenticate("D1234", "CLERK1", "Secret-77", "PLOVANAPP0000001", "KEY", "", "", ""));
        UpdateCacheValues(cache, "PLOVANAPP0000001", "CLERK1", "MD", "D1234", "", 1800, "",
                          host_->GetLastPassword(), "KEY");
        QString token;
        FetchToken(cache, true, token);
        stand_.ResetControls();
        // Type 2 is the one that synchronises here; the last test sets 0 and expects no request.
        Settings->SetStationType(2);
        Settings->SetLastDateProcessed(QDateTime(QDate(2026, 3, 9), QTime(1, 0)));
    }
    // Takes things down in reverse order, so the link and the web-service scope go before the host
    // they were set up with and before the base fixture.
    void TearDown() override {
        FreeCacheValues();
        web_.reset();
        link_.reset();
        host_.reset();
        InvFixture::TearDown();
    }
    // Dates the change on the day of the last processing, so it falls within the days asked for.
    // The serials low to high are inclusive: 000103 to 000105 is a count of 3.
    void change(const QString& status, int count, const QString& low, const QString& high,
                const QString& type = "2027") {
        stand_.AddInventoryChange(QDate(2026, 3, 9), status, count, low, high, type);
    }
    // Resync returning false does not show that nothing changed, so the counters are compared as
    // well.
    void expectCountersAsResync() {
        const auto before = allCounters();
        EXPECT_FALSE(dm_->Resync());
        EXPECT_EQ(allCounters(), before);
    }

    std::unique_ptr<HostStandIn> host_;
    std::unique_ptr<ScopedHostLink> link_;
    WebServiceStandIn stand_;
    std::unique_ptr<ScopedWebServices> web_;
};

TEST_F(InvSyncTest, ChangesAreAppliedSerialBySerial) {
    const int b = batch(2, "000101", 10);
    change("Returned (Voided)", 1, "000101", "000101");
    change("issued", 3, "000103", "000105");
    change("Assigned", 1, "000107", "000107");
    change("Missing", 1, "000108", "000108");
    // Already missing before the synchronisation, so the change for 000108 must have no further
    // effect. The recount that follows brings the counters in line with this direct edit before
    // they are noted.
    setItem(item(b, "000108"), {{"IvStat", "M"}});
    EXPECT_FALSE(dm_->Resync());
    const auto before = counters(b);
    dm_->SyncWithService();
    EXPECT_EQ(field(item(b, "000101"), "IvStat"), "R"); // directly, not through N
    for (const char* s : {"000103", "000104", "000105"})
        EXPECT_EQ(field(item(b, s), "IvStat"), "T") << s;
    EXPECT_EQ(field(item(b, "000107"), "IvStat"), "A");
    EXPECT_EQ(field(item(b, "000108"), "IvStat"), "M");
    EXPECT_EQ(field(item(b, "000101"), "IvClerk"), "CLERK1");
    // Four items leave the available count: 000101 and the three issued ones. 000107 stays at A,
    // and 000108 had left it before the counters were noted.
    EXPECT_EQ(counters(b)[0], before[0] - 4);
    expectCountersAsResync();
    // The changes since the last run, and one range request for the count of 3.
    ASSERT_EQ(stand_.CallCount(WebServiceStandIn::Op::CentralizedInv), 2);
    // The last request is the one that asks for the serials of the range; the changes with a count
    // of 1 needed none.
    EXPECT_EQ(stand_.Requests().last().requestByte, 4);
}

// What another station reported to the host (items it marked missing or
// damaged) comes back to this station with the nightly synchronisation;
// changes of another account or outside the days asked for do not.
TEST_F(InvSyncTest, ChangesOtherStationsReportedToTheHostComeBack) {
    const int b = batch(2, "000101", 10);
    using Change = InventoryStateRecords::InventoryChange;
    HostStore& store = host_->store();
    InventoryStateRecords::RecordChange(store, "D1234", Change{QDate(2026, 3, 9), "Missing", 1, "000104", "000104", "2027", "T2"});
    InventoryStateRecords::RecordChange(store, "D1234", Change{QDate(2026, 3, 9), "Damaged", 2, "000106", "000107", "2027", "T2"});
    InventoryStateRecords::RecordChange(store, "OTHER01", Change{QDate(2026, 3, 9), "Missing", 1, "000101", "000101", "2027", "T9"});
    InventoryStateRecords::RecordChange(store, "D1234", Change{QDate(2026, 3, 1), "Missing", 1, "000102", "000102", "2027", "T2"});
    dm_->SyncWithService();
    QStringList stats;
    // Pads to six digits, so 101 becomes 000101 and the list follows the serials of the batch in
    // order.
    for (int n = 101; n <= 110; ++n)
        stats << field(item(b, QString("%1").arg(n, 6, 10, QChar('0'))), "IvStat");
    // Only 000104, 000106 and 000107 change. 000101 belongs to another account, and the change to
    // 000102 is dated eight days before the last processing.
    EXPECT_EQ(stats, (QStringList{"A", "A", "A", "M", "A", "D", "D", "A", "A", "A"}));
    expectCountersAsResync();
}

TEST_F(InvSyncTest, PlateAndStickerWithTheSameSerial) {
    // Two series may hold the same serial, so a serial alone does not always identify one item.
    const int sticker = batch(2, "000301", 1);
    const int plate = batch(7, "000301", 1);
    // The line names the sticker's tag code: only the sticker changes.
    change("Damaged", 1, "000301", "000301", "2027");
    dm_->SyncWithService();
    EXPECT_EQ(field(item(sticker, "000301"), "IvStat"), "D");
    EXPECT_EQ(field(item(plate, "000301"), "IvStat"), "A");

    // Without a tag code the serial is ambiguous: nothing changes.
    EXPECT_FALSE(dm_->ApplySyncedStatus("M", "000301"));
    EXPECT_EQ(field(item(sticker, "000301"), "IvStat"), "D");
    EXPECT_EQ(field(item(plate, "000301"), "IvStat"), "A");
    // An unknown serial is skipped.
    EXPECT_FALSE(dm_->ApplySyncedStatus("M", "999999", "2027"));
    // Changes that were refused must leave the counters alone too.
    expectCountersAsResync();
}

TEST_F(InvSyncTest, OnlyTheCentralStationSynchronises) {
    batch(2, "000101", 1);
    change("Missing", 1, "000101", "000101");
    // Overrides the type set in SetUp, with a change waiting that the central station would apply.
    Settings->SetStationType(0);
    dm_->SyncWithService();
    // No request at all is made, so the station type is tested before the service is called.
    EXPECT_EQ(stand_.CallCount(WebServiceStandIn::Op::CentralizedInv), 0);
    EXPECT_EQ(field(item(inv().scalar("select max(MasterIdCode) from IvMaster").toInt(), "000101"), "IvStat"),
              "A");
}
