#include "host/exchange/HostLink.h"
#include "host/exchange/HostSession.h"
#include "host/exchange/HostSettings.h"
#include "host/exchange/InvList.h"
#include "host/standin/HostStandIn.h"
#include "host/standin/InventoryStateRecords.h"
#include "inventory/orders/PoMissingDamageModel.h"
#include "inventory/orders/PoReceiveModel.h"
#include "inventory/orders/TInvPoComm.h"
#include "tests/common/RecordingMainWindow.h"
#include "tests/inventory/InvFixture.h"

#include <gtest/gtest.h>

using Line = InventoryStateRecords::OrderLine;

// The inventory fixture with the stand-in host answering inventory messages
// from its state-side model, the clerk logged on there, and this station's
// terminal id "T1".
class InvPoCommTest : public InvFixture {
protected:
    void SetUp() override {
        InvFixture::SetUp();
        ConfigIniFile()->WriteValue("UserID", "CLERK1", ivString);
        SetHostAppCredential("PLOVANMD");
        standIn_ = std::make_unique<HostStandIn>(root_.path() + "/standin");
        link_ = std::make_unique<ScopedHostLink>(*standIn_);
        // Each test begins without an open session. Some open one on purpose to check that the
        // exchange leaves it open.
        HostClose();
        InventoryStateRecords::Install();
        standIn_->addUser("CMF1", "CLERK1", "PW1", "Jane Clerk");
        // The user has to be added before this logon. A failed ASSERT in SetUp makes gtest skip
        // the test body, which spares a row of misleading failures.
        ASSERT_TRUE(standIn_->PreAuthenticate("CMF1", "CLERK1", "PW1", "PLOVANMD", "KEY", "", "", ""));
        // The StationID in VuroInvxlist refers to these ids, while the requests carry the
        // terminal: station 1 travels as T1, station 2 as T2.
        inv().execSql("insert into Stations (IvStationIdCode, Name, IvSecurityCode, IvTerminalId) "
                      "values (1, 'FRONT', 'S1', 'T1'), (2, 'BACK', 'S2', 'T2')");
        // Starts from empty hooks so that just the two set here are active.
        PoCommWindow() = PoCommHooks();
        PoCommWindow().addMessages = [this](const QStringList& l) { messages_ << l; };
        PoCommWindow().updatePosTables = [this](qint64) { ++updates_; };
        // The flag is static and would otherwise carry over from one test to the next.
        TInvPoComm::AllStations = false;
    }
    void TearDown() override {
        HostClose();
        // The callbacks hold a pointer to this fixture, so they are dropped before it is
        // destroyed.
        PoCommWindow() = PoCommHooks();
        InventoryStateRecords::Uninstall();
        link_.reset();
        standIn_.reset();
        InvFixture::TearDown();
    }

    HostStore& store() { return standIn_->store(); }
    static QString account() { return "QEL00001"; }

    // Inventory requests the host received, as sent.
    QStringList sent(const QString& transType = QString()) {
        QStringList out;
        for (const StandInRequest& r : standIn_->requests())
            if (r.kind == 5 && (transType.isEmpty() || r.transType == transType)) out << r.request;
        return out;
    }
    QString version() { return Settings->ProgramVersion(); }
    // The boxes shown, without the notice of the test program's missing
    // message texts (the stamped program version reads one).
    QStringList shown() {
        QStringList out;
        for (const auto& m : ui_->shown())
            if (m.text != "String resource table not initialized.") out << m.text;
        return out;
    }

    // Gives the rows as text with a null column kept as an invalid QVariant, so {} in an expected
    // row means null and differs from "0" or an empty text. The default query is ordered, which
    // keeps comparisons stable.
    QList<QVariantList> poLines(const QString& sql = "select IvPoNumber, IvTagCode, IvCount, "
                                                     "IvPrevReceiptCount, IvReceiptCount from VuroPos "
                                                     "order by IvPoNumber, IvTagCode") {
        QList<QVariantList> rows;
        db::Stmt st = inv().connection().prepare(sql);
        while (st.step()) {
            QVariantList r;
            for (int i = 0; i < st.columnCount(); ++i)
                r << (st.isNull(i) ? QVariant() : QVariant(st.text(i)));
            rows << r;
        }
        return rows;
    }

    // Adds a row waiting to be ordered. SendOrder takes its items from VuroPosWip; an accepted
    // order empties the table, and after a refusal or failure the rows are still there.
    void wip(const QString& tag, int count, const QString& desc = "DESC") {
        inv().execSql("insert into VuroPosWip (IvTagCode, IvDescription, IvCount) values (?, ?, ?)",
                      {tag, desc, count});
    }

    // Ten passenger plates ordered, shipped AB100 to AB109 and refreshed
    // into the order's line; the order's number.
    QString orderShipped() {
        wip("PASS", 10, "PASSENGER");
        QString po;
        comm_.SendOrder(po);
        EXPECT_EQ(po, "10000001");
        // The shipment needs the number the host has just given, so it is seeded between sending
        // and refreshing. The refresh then brings the serial range and the count of 10 into
        // VuroPos.
        InventoryStateRecords::SeedShipment(store(), account(), po, "PASS", "AB100", "AB109", 10);
        comm_.RefreshOpenOrders(po);
        return po;
    }

    // Declared before link_, so destruction in reverse order also releases the link first.
    std::unique_ptr<HostStandIn> standIn_;
    std::unique_ptr<ScopedHostLink> link_;
    QStringList messages_;
    // Counts the calls of the updatePosTables hook, one for each receipt line the window is told
    // to settle.
    int updates_ = 0;
    TInvPoComm comm_;
};

// ---- list routines ------------------------------------------------------------------------------

TEST(InvListTest, PositionsAreReadByPositionOnly) {
    // As travelled: the group's trailing "$" dropped.
    const QString list = "0$10000001$20260301$$$2027$100$40$$000101$000160$T1$M";
    EXPECT_EQ(invlist::Result(list), "0");
    EXPECT_EQ(invlist::PoNumber(list), "10000001");
    EXPECT_EQ(invlist::OrderDate(list), "20260301");
    // The header fills four positions and an item nine. Counting from 0, item 1 starts at 4 with
    // an empty place, so its tag code is at 5, the earlier count 40 at 7, the empty current count
    // at 8 and the status M at 12. Item 2 would have its tag code at 14, past the end of the list.
    EXPECT_EQ(invlist::Item(list, 1, invlist::TagCode), "2027");
    EXPECT_EQ(invlist::Item(list, 1, invlist::Earlier), "40");
    EXPECT_EQ(invlist::Item(list, 1, invlist::Now), "");
    EXPECT_EQ(invlist::Item(list, 1, invlist::Status), "M"); // the last position survives
    EXPECT_EQ(invlist::Item(list, 2, invlist::TagCode), ""); // never travelled: empty
    // The three given values are filled up to nine positions, each closed by "$". Header does the
    // same with four positions.
    EXPECT_EQ(invlist::MakeItem({"", "2027", "5"}), "$2027$5$$$$$$$");
    EXPECT_EQ(invlist::Header("0", "7", "20260301"), "0$7$20260301$$");
}

// ---- golden requests ----------------------------------------------------------------------------

TEST_F(InvPoCommTest, RequestsOfEachKindTravelByteExact) {
    // This build stamps no program version.
    ASSERT_EQ(version(), "");
    // Takes the transaction type as %1. The percent sign that ends a request is appended after
    // arg() has run, so it is not mistaken for a placeholder.
    const QString head = "MD07$QEL00001$$CLERK1$$%1";
    // INVX of a range of 25 stickers to M.
    const int b = batch(2, "000101", 25);
    // Padding 101 + i to six digits gives the serials 000101 to 000125, matching the range in the
    // list row below.
    for (int i = 0; i < 25; ++i)
        setItem(item(b, QString("%1").arg(101 + i, 6, 10, QChar('0'))),
                {{"IvStat", "N"}, {"IvPoliceID", "M"}});
    inv().execSql(
        "insert into VuroInvxlist (IvTagCode, IvCount, IvSerialLow, IvSerialHigh, IvStatus, StationID) "
        "values ('2027', 25, '000101', '000125', 'M', '')");
    comm_.SendStatusUpdates();
    ASSERT_EQ(sent("INVU").size(), 1);
    // A change to M goes out as INVU. Tag code and first serial stand before "^^" and are repeated
    // in the item with the count and the last serial. StationID is empty in the row, and the item
    // still carries this station's T1.
    EXPECT_EQ(sent("INVU").first(),
              head.arg("INVU") + "$$$2027$$$$000101^^$$$$$2027$25$$$000101$000125$T1$M%");

    // INVT first and last page.
    standIn_->clearRequests();
    // Even with nothing waiting there are two requests: one asks from key 0, and a closing one has
    // an empty key and "D".
    comm_.ReceiveTransfers();
    ASSERT_EQ(sent("INVT").size(), 2);
    EXPECT_EQ(sent("INVT").at(0), head.arg("INVT") + "^^$$$$$$$$0$$$T1%");
    EXPECT_EQ(sent("INVT").at(1), head.arg("INVT") + "^^$$$$$$$$$$$T1$D%");

    // INVQ list request.
    standIn_->clearRequests();
    // An empty order number asks for the list of open orders. None is seeded, so no request for a
    // single order follows.
    comm_.RefreshOpenOrders("");
    ASSERT_EQ(sent("INVQ").size(), 1);
    EXPECT_EQ(sent("INVQ").first(), head.arg("INVQ") + "^^$$$$$$$$$$$T1%");

    // INVS.
    standIn_->clearRequests();
    QStringList lines;
    QString stat;
    comm_.QueryInventoryStatus(lines, stat);
    ASSERT_EQ(sent("INVS").size(), 1);
    EXPECT_EQ(sent("INVS").first(), head.arg("INVS") + "%");

    // INVO of 20 items.
    standIn_->clearRequests();
    for (int i = 0; i < 20; ++i)
        wip("2027", 25);
    QString po;
    comm_.SendOrder(po);
    ASSERT_EQ(sent("INVO").size(), 1);
    // Built from four empty header places and twenty full items. The loop then cuts the "$" signs
    // at the end, since trailing empty positions do not travel, and the text ends with the last
    // item's T1.
    QString items = "$$$$" + QString("$2027$25$$$$$T1$$").repeated(20);
    while (items.endsWith('$'))
        items.chop(1);
    EXPECT_EQ(sent("INVO").first(), head.arg("INVO") + "^^" + items + "%");

    // INVR: a forced close with count 0 sends "F" and an empty quantity.
    standIn_->clearRequests();
    inv().execSql(
        "insert into VuroPos (IvPoNumber, IvTagCode, IvCount, IvReceiptCount, IvForceClose, IvStatus, "
        "IvDMVPoNumber) values (10000009, 'PASS', 10, 0, 1, 'A', 77)");
    comm_.SendReceipt("10000009");
    ASSERT_EQ(sent("INVR").size(), 1);
    // The item carries "F", the tag code, T1 and the line's status A. The IvDMVPoNumber 77 is not
    // part of the list and follows in a field of its own.
    EXPECT_EQ(sent("INVR").first(), head.arg("INVR") + "^^$10000009$$$F$PASS$$$$$$T1$A^$77%");
}

// ---- orders -------------------------------------------------------------------------------------

TEST_F(InvPoCommTest, FortyFiveOrderRowsGoOutAsThreeRecordsFiledUnderTheirPoNumbers) {
    for (int i = 0; i < 45; ++i)
        wip(QString("T%1").arg(i, 2, 10, QChar('0')), 10, QString("SERIES %1").arg(i));
    QString po;
    comm_.SendOrder(po);
    const QStringList requests = sent("INVO");
    ASSERT_EQ(requests.size(), 3);
    // A record takes up to twenty items, so 45 rows split into 20, 20 and 5.
    const int items[] = {20, 20, 5};
    for (int r = 0; r < 3; ++r) {
        host::MemoryRow row = host::MemoryRow({"INVUList"}, {"INVUList"});
        // The list is the third part between "^" signs, cut off at the closing percent sign. Items
        // are then counted from 1 until a tag code reads empty.
        const QString list = requests.at(r).section('^', 2, 2).section('%', 0, 0);
        int n = 0;
        while (!invlist::Item(list, n + 1, invlist::TagCode).isEmpty())
            ++n;
        EXPECT_EQ(n, items[r]);
    }
    EXPECT_EQ(po, "10000003"); // the last record's number
    EXPECT_EQ(inv().scalar("select count(*) from VuroPosWip").toInt(), 0);
    EXPECT_EQ(inv().scalar("select count(*) from VuroPos where IvPoNumber = 10000001").toInt(), 20);
    EXPECT_EQ(inv().scalar("select count(*) from VuroPos where IvPoNumber = 10000002").toInt(), 20);
    EXPECT_EQ(inv().scalar("select count(*) from VuroPos where IvPoNumber = 10000003").toInt(), 5);
    // T44 is the last row, so it belongs to the third record with T40 to T43. Its description is
    // not part of the sent item, so finding it here shows that it was carried over from
    // VuroPosWip.
    EXPECT_EQ(inv().scalar("select IvDescription from VuroPos where IvTagCode = 'T44'").toString(),
              "SERIES 44");
    EXPECT_EQ(inv().scalar("select IvPoNumber from VuroPos where IvTagCode = 'T44'").toInt(), 10000003);
    // SendOrder opened the session itself and closes it again. Where a test opened it beforehand,
    // it stays open.
    EXPECT_FALSE(standIn_->sessionOpen());
}

TEST_F(InvPoCommTest, OrderNotInWholePacksIsRefusedAndThePackStored) {
    inv().execSql(
        "insert into VuroInvPos (IvTagCode, IvDescription, IvStandardPack) values ('2027', 'S', 1)");
    InventoryStateRecords::SetStandardPack(store(), account(), "2027", 25);
    // The quantity 30 fits the local pack of 1 but is no multiple of the host's 25, so the refusal
    // comes from the host, and its pack size replaces the local one.
    wip("2027", 30);
    // A text is put in first to show that a refusal clears the argument and does not just leave it
    // alone.
    QString po = "old";
    comm_.SendOrder(po);
    EXPECT_EQ(po, "");
    EXPECT_EQ(inv().scalar("select IvStandardPack from VuroInvPos where IvTagCode = '2027'").toInt(), 25);
    EXPECT_EQ(inv().scalar("select count(*) from VuroPosWip").toInt(), 1); // nothing moved
    // This wording arrives through the addMessages hook, not in a message box.
    EXPECT_EQ(messages_, QStringList{"ORDER REFUSED: QUANTITY NOT IN STANDARD PACKS"});
}

TEST_F(InvPoCommTest, OpenOrderRefreshAddsWhatIsStillOpen) {
    // What is still open is the ordered count less the earlier receipts: 100 - 40 = 60, with 20
    // shipped now. The PASS line has 100 of 100 received, so no row is added for it.
    InventoryStateRecords::SeedOrder(store(), account(), "20000001", "T1",
                                     {Line{"2027", 100, 40, "000141", "000160", 20}, Line{"PASS", 100, 100}},
                                     QDate(2026, 3, 1), "555");
    // This order belongs to terminal T2, so the first refresh leaves it out; it appears when all
    // stations are asked for.
    InventoryStateRecords::SeedOrder(store(), account(), "20000002", "T2", {Line{"VRP", 50, 0}});
    // A line of the order with nothing open stays; an open one is replaced.
    inv().execSql("insert into VuroPos (IvPoNumber, IvTagCode, IvCount) values (20000001, 'OLD', 0), "
                  "(20000001, '2027', 99)");
    comm_.RefreshOpenOrders("");
    // The 2027 row with 99 was replaced by one with 60, while OLD, whose count is 0, was left as
    // it stood.
    EXPECT_EQ(poLines(), (QList<QVariantList>{{"20000001", "2027", "60", "40", "20"},
                                              {"20000001", "OLD", "0", {}, {}}}));
    EXPECT_EQ(inv()
                  .scalar("select IvSerialLow || '-' || IvSerialHigh || ' ' || IvDMVPoNumber || ' ' || "
                          "IvPoOrderDate || ' ' || IvDescription from VuroPos where IvTagCode = '2027'")
                  .toString(),
              "000141-000160 555 20260301 STICKER 2027");

    // All stations: no terminal id travels, and the other station's order comes too.
    standIn_->clearRequests();
    TInvPoComm::AllStations = true;
    comm_.RefreshOpenOrders("");
    TInvPoComm::AllStations = false;
    // One request for the list and one for each of the two orders in it.
    ASSERT_EQ(sent("INVQ").size(), 3);
    EXPECT_TRUE(sent("INVQ").first().endsWith("^^%") || !sent("INVQ").first().contains("T1"));
    EXPECT_EQ(inv().scalar("select IvCount from VuroPos where IvPoNumber = 20000002").toInt(), 50);
}

TEST_F(InvPoCommTest, NoOpenOrdersShowsTheHostsText) {
    comm_.RefreshOpenOrders("");
    EXPECT_EQ(shown(), QStringList{"NO OPEN PURCHASE ORDERS FOUND"});
}

TEST_F(InvPoCommTest, UnattendedFailureMidRefreshIsLoggedAndTheOthersRefreshed) {
    RecordingMainWindow window;
    window.unattended = true;
    ASSERT_EQ(HostOpen("QEL00001", 1), 0); // daily processing holds the session
    for (const char* po : {"30000001", "30000002", "30000003"})
        InventoryStateRecords::SeedOrder(store(), account(), po, "T1", {Line{"2027", 10, 0}});
    StandInRule rule;
    rule.kind = 5;
    rule.transType = "INVQ";
    rule.nth = 3; // the list, the first order, then this one
    rule.action = StandInRule::ErrorText;
    rule.payload = "HOST BUSY";
    standIn_->addRule(rule);
    comm_.RefreshOpenOrders("");
    EXPECT_TRUE(window.errors.contains("HOST BUSY"));
    // The failure hits the second order; the first and the third still get their lines, so one
    // failed exchange does not end the refresh.
    EXPECT_EQ(inv().scalar("select count(*) from VuroPos").toInt(), 2);
    // The session was open before the call, so the refresh must leave it to whoever opened it,
    // even after a failure.
    EXPECT_TRUE(standIn_->sessionOpen());
    // On an unattended station the text goes to the main window's error log, because a box would
    // wait for a clerk who is not there.
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(InvPoCommTest, FailedExchangeTextIsShownAndTheConversationStops) {
    StandInRule rule;
    rule.kind = 5;
    // The rule names no transaction type, so it also meets the INVO request sent here.
    rule.action = StandInRule::ErrorText;
    rule.payload = "INVENTORY HOST DOWN";
    standIn_->addRule(rule);
    wip("2027", 25);
    wip("PASS", 25);
    QString po;
    comm_.SendOrder(po);
    EXPECT_EQ(shown(), QStringList{"INVENTORY HOST DOWN"});
    // Both rows are still waiting, so the same order can be sent again.
    EXPECT_EQ(inv().scalar("select count(*) from VuroPosWip").toInt(), 2);
    EXPECT_FALSE(standIn_->sessionOpen());
}

TEST_F(InvPoCommTest, MarkerInAValueStopsBeforeAnythingIsSent) {
    // "$" separates the positions of a list, so a serial that contains one would shift everything
    // behind it.
    inv().execSql("insert into VuroInvxlist (IvTagCode, IvCount, IvSerialLow, IvSerialHigh, IvStatus) "
                  "values ('2027', 1, '00$101', '00$101', 'M')");
    comm_.SendStatusUpdates();
    // Asked without a type, sent() covers the inventory requests of every type, so an empty result
    // means that none left the station.
    EXPECT_TRUE(sent().isEmpty());
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().first().contains("00$101"));
}

// ---- receipts -----------------------------------------------------------------------------------

TEST_F(InvPoCommTest, ForcedCloseWithoutCountAddsNoBatchButUpdatesTheWindow) {
    InventoryStateRecords::SeedOrder(store(), account(), "10000009", "T1", {Line{"PASS", 10, 0}});
    inv().execSql("insert into VuroPos (IvPoNumber, IvTagCode, IvDescription, IvCount, IvReceiptCount, "
                  "IvForceClose, IvStatus) values (10000009, 'PASS', 'PASSENGER', 10, 0, 1, 'A')");
    const int batches = inv().scalar("select count(*) from IvMaster").toInt();
    comm_.SendReceipt("10000009");
    EXPECT_EQ(shown(), QStringList());
    // With a received count of 0 there are no items to stock, so the number of batches stays the
    // same, yet the line is still handed to the window to be settled.
    EXPECT_EQ(inv().scalar("select count(*) from IvMaster").toInt(), batches);
    EXPECT_EQ(updates_, 1);
    EXPECT_FALSE(InventoryStateRecords::Order(store(), account(), "10000009")->isEmpty());
}

// Goods received without an order (order 99999999): the host records the
// range as the dealership's stock and the receipt becomes a batch; the same
// range received again is refused, told once with the order and the line.
TEST_F(InvPoCommTest, AReceiptWithoutAnOrderIsAcceptedOnce) {
    const auto receive = [this] {
        // No IvCount is given because nothing was ordered; the range AB200 to AB204 matches the
        // receipt count of 5.
        inv().execSql("insert into VuroPos (IvPoNumber, IvPoOrderDate, IvTagCode, IvDescription, IvReceiptCount, "
                      "IvSerialLow, IvSerialHigh, IvForceClose, IvLineModFlag) values (99999999, '20260310', "
                      "'PASS', 'PASSENGER', 5, 'AB200', 'AB204', 0, 1)");
        comm_.SendReceipt("99999999");
    };
    receive();
    EXPECT_EQ(shown(), QStringList());
    EXPECT_EQ(updates_, 1);
    const int b = inv().scalar("select MasterIdCode from IvMaster where IvSerialLow = 'AB200'").toInt();
    ASSERT_GT(b, 0);
    // All five items are available: the first counter and the last both read 5.
    EXPECT_EQ(counters(b), (std::array<int, 4>{5, 0, 0, 5}));
    for (const char* serial : {"AB200", "AB204"})
        EXPECT_EQ(InventoryStateRecords::ItemStatus(store(), account(), "PASS", serial), "O") << serial;
    // The serial just behind the range is unknown to the host, so exactly the five received items
    // were recorded.
    EXPECT_EQ(InventoryStateRecords::ItemStatus(store(), account(), "PASS", "AB205"), "");

    // The line settled away by the window (the hook here only counts):
    // received again, the state has the items on record already.
    inv().execSql("delete from VuroPos");
    receive();
    // Still the one call from the first receipt: a refused line is not handed to the window for
    // settling, and no second batch is made.
    EXPECT_EQ(updates_, 1);
    EXPECT_EQ(shown(),
              QStringList{QString(TInvPoComm::RefusedReceiptText(
                  "99999999", {"PASS PASSENGER AB200-AB204, 5 received: RECEIPT REFUSED: PASS AB200 ALREADY ON "
                               "RECORD"}))});
    EXPECT_EQ(inv().scalar("select count(*) from IvMaster where IvSerialLow = 'AB200'").toInt(), 1);
}

// Two lines of one receipt refused by the host: one box for the transmit,
// naming the order by the state's number the clerk sees (also when the only
// line that carried it was accepted and settled away) and both lines; the
// accepted line of the same transmit becomes its batch.
TEST_F(InvPoCommTest, RefusedReceiptLinesAreToldInOneBox) {
    InventoryStateRecords::SeedOrder(store(), account(), "10000001", "T1", {Line{"PASS", 10, 0}},
                                     QDate(2026, 3, 1), "500001");
    const char* insert = "insert into VuroPos (IvPoNumber, IvPoOrderDate, IvTagCode, IvDescription, IvCount, "
                         "IvReceiptCount, IvSerialLow, IvSerialHigh, IvForceClose, IvLineModFlag, IvDMVPoNumber) "
                         "values (10000001, '20260301', ?, ?, ?, ?, ?, ?, 0, 1, 500001)";
    inv().execSql(insert, {"PASS", "PASSENGER", 10, 10, "AB100", "AB109"});
    // Lines the clerk added to the order in the window: no ordered count and
    // no state order number.
    const char* added = "insert into VuroPos (IvPoNumber, IvPoOrderDate, IvTagCode, IvDescription, IvReceiptCount, "
                        "IvSerialLow, IvSerialHigh, IvForceClose, IvLineModFlag) "
                        "values (10000001, '20260301', ?, ?, ?, ?, ?, 0, 1)";
    inv().execSql(added, {"TRUCK", "TRUCK", 3, "T1", "T3"});
    inv().execSql(added, {"RANGE", "RANGE", 2, "A0100", "A0101"});
    // The window settles the accepted line away as its answer comes.
    PoCommWindow().updatePosTables = [this](qint64 rowId) {
        PoReceiveModel::UpdatePosTables(rowId);
        ++updates_;
    };
    comm_.SendReceipt("10000001");
    EXPECT_EQ(shown(), QStringList{TInvPoComm::RefusedReceiptText(
                           "500001", {"TRUCK TRUCK T1-T3, 3 received: RECEIPT REFUSED: NO LINE TRUCK ON ORDER 500001",
                                      "RANGE RANGE A0100-A0101, 2 received: RECEIPT REFUSED: NO LINE RANGE ON ORDER "
                                      "500001"})});
    // The comparison above builds its expected text with RefusedReceiptText, so it proves which
    // number and lines were passed on. This check pins the wording itself.
    EXPECT_TRUE(shown().first().startsWith("The host refused 2 lines of the receipt of order 500001."));
    EXPECT_EQ(updates_, 1);
    EXPECT_GT(inv().scalar("select MasterIdCode from IvMaster where IvSerialLow = 'AB100'").toInt(), 0);
    // The refused lines keep their receipts, to be corrected.
    EXPECT_EQ(inv().scalar("select count(*) from VuroPos where IvReceiptCount > 0 and IvTagCode <> 'PASS'").toInt(), 2);
}

// ---- status changes -----------------------------------------------------------------------------

class InvStatusChangeTest : public InvPoCommTest {
protected:
    // 25 stickers 000101..000125 waiting in N for `letter`, the host holding them on hand.
    int waiting(const QString& letter, const QString& hostStatus = "O") {
        const int b = batch(2, "000101", 25);
        QStringList serials;
        for (int i = 0; i < 25; ++i) {
            const QString s = QString("%1").arg(101 + i, 6, 10, QChar('0'));
            serials << s;
            setItem(item(b, s), {{"IvStat", "N"}, {"IvPoliceID", letter}, {"IvOrigStat", "S"}});
        }
        // The items were altered one by one through setItem, so the counters are brought into line
        // before a test takes them as its starting point.
        EXPECT_FALSE(dm_->Resync());
        InventoryStateRecords::SeedItems(store(), account(), "2027", serials, "T1", hostStatus);
        inv().execSql("insert into VuroInvxlist (IvTagCode, IvCount, IvSerialLow, IvSerialHigh, IvStatus, "
                      "StationID) values ('2027', 25, '000101', '000125', ?, '1')",
                      {letter});
        return b;
    }
    // Compares the counters kept up to date during the exchange with the ones Resync works out
    // afresh. A difference means that the exchange changed items without adjusting the counters,
    // or adjusted them twice.
    void expectCountersAsResync() {
        const auto before = allCounters();
        EXPECT_FALSE(dm_->Resync());
        EXPECT_EQ(allCounters(), before);
    }
};

TEST_F(InvStatusChangeTest, ChangeToMSetsAllItemsWithoutCounters) {
    const int b = waiting("M");
    const auto before = counters(b);
    comm_.SendStatusUpdates();
    // Once the host accepts, the pending letter becomes the item's status, and both IvPoliceID and
    // IvOrigStat go back to null.
    EXPECT_EQ(inv()
                  .scalar("select count(*) from IvDetail where IvMasterID = ? and IvStat = 'M' and "
                          "IvPoliceID is null and IvOrigStat is null",
                          {b})
                  .toInt(),
              25);
    // The items were not available as N and are not available as M, so the counters have nothing
    // to change.
    EXPECT_EQ(counters(b), before);
    EXPECT_EQ(inv().scalar("select IvReturn || IvStatus from VuroInvxlist").toString(), "0M");
    EXPECT_EQ(InventoryStateRecords::ItemStatus(store(), account(), "2027", "000125"), "M");
    expectCountersAsResync();
}

TEST_F(InvStatusChangeTest, AcceptedChangesAreWhatTheCentralizedInventoryReports) {
    const struct {
        const char* letter;
        QStringList changes;
    } cases[] = {
        {"M", {"Missing 25 000101-000125 2027"}},
        {"D", {"Damaged 25 000101-000125 2027"}},
        {"R", {"Returned 25 000101-000125 2027"}},
        {"A", {}}, // made available again: nothing the service reports
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        // The cases share one database and one host store. The list row, the stock and the host's
        // recorded changes are all cleared, or the next case would report them again.
        inv().execSql("delete from VuroInvxlist");
        inv().execSql("delete from IvDetail");
        inv().execSql("delete from IvMaster");
        for (const QString& key : store().recordKeys(account(), "InvChanges")) store().removeRecord(account(), "InvChanges", key);
        // Making items available starts from M at the host; the other letters start from items it
        // has on hand.
        waiting(c.letter, QString(c.letter) == "A" ? "M" : "O");
        comm_.SendStatusUpdates();
        QStringList changes;
        // The span of a hundred years is there so that the day the test runs on does not matter.
        for (const auto& x : InventoryStateRecords::Changes(store(), account(), QDate(2000, 1, 1), QDate(2100, 1, 1)))
            changes << QString("%1 %2 %3-%4 %5").arg(x.status).arg(x.count).arg(x.serialBegin, x.serialEnd,
                                                                                  x.inventoryType);
        EXPECT_EQ(changes, c.changes);
    }
}

// The central clerk gives items to another station: the host moves them to
// that station's terminal and keeps them for its next transfer download.
TEST_F(InvStatusChangeTest, AssignedItemsGoToTheStationsTransfers) {
    waiting("S");
    // The helper filed the row for station 1. Station 2 has terminal T2, where the transfer is
    // looked for below.
    inv().execSql("update VuroInvxlist set StationID = '2'");
    comm_.SendStatusUpdates();
    EXPECT_EQ(inv().scalar("select IvReturn from VuroInvxlist").toString(), "0");
    // The 25 stickers wait as one transfer, the range they were sent as.
    EXPECT_EQ(InventoryStateRecords::TransfersWaiting(store(), account(), "T2"), 1);
    // Giving items to a station leaves them on hand, so the host keeps O and reports no change.
    EXPECT_EQ(InventoryStateRecords::ItemStatus(store(), account(), "2027", "000101"), "O");
    EXPECT_TRUE(InventoryStateRecords::Changes(store(), account(), QDate(2000, 1, 1), QDate(2100, 1, 1)).isEmpty());
}

TEST_F(InvStatusChangeTest, ChangeToAMakesItemsAvailable) {
    const int b = waiting("A", "M");
    comm_.SendStatusUpdates();
    // The 25 items leave N and become available, so this time the counter does move, and it must
    // agree with a fresh count.
    EXPECT_EQ(counters(b)[0], 25);
    expectCountersAsResync();
    ASSERT_EQ(sent("INVX").size(), 1);
    // TitleNum and UnUsed carry the range's tag code and first serial; the item
    // "$%s$%s$$$%s$%s$%s$%s$" after the "$$$$" header, its trailing "$" dropped.
    EXPECT_EQ(sent("INVX").first(),
              "MD07$QEL00001$$CLERK1$$INVX$$$2027$$$$000101^^$$$$$2027$25$$$000101$000125$T1$A%");
}

TEST_F(InvStatusChangeTest, RefusedChangeCopiesTheMessagesAndLeavesItems) {
    // The host holds these serials as T, which it answers with result 5.
    const int b = waiting("D", "T");
    comm_.SendStatusUpdates();
    EXPECT_EQ(inv().scalar("select IvReturn || ' ' || Msg1 from VuroInvxlist").toString(),
              "5 NOT CURRENTLY AVAILABLE");
    // The refusal is written to the list row alone; the items stay pending, because their status
    // follows an accepted answer.
    EXPECT_EQ(
        inv().scalar("select count(*) from IvDetail where IvMasterID = ? and IvStat = 'N'", {b}).toInt(), 25);
}

TEST_F(InvPoCommTest, LongSerialIsMatchedBackAndUnknownSerialSkipped) {
    const int b = batch(6, "ABCDEFGHIJ12", 1);
    setItem(item(b, "ABCDEFGHIJ12"), {{"IvStat", "N"}, {"IvPoliceID", "D"}});
    InventoryStateRecords::SeedItems(store(), account(), "SALV", {"ABCDEFGHIJ12"}, "T1");
    inv().execSql("insert into VuroInvxlist (IvTagCode, IvCount, IvSerialLow, IvSerialHigh, IvStatus) values "
                  "('SALV', 1, 'ABCDEFGHIJ12', 'ABCDEFGHIJ12', 'D'), ('SALV', 1, 'ZZZ999', 'ZZZ999', 'D')");
    // The host confirms a serial the inventory does not hold.
    StandInRule rule;
    rule.kind = 5;
    // The second request is the one for ZZZ999. That serial was not seeded, so without this rule
    // the host would not confirm it.
    rule.nth = 2;
    rule.action = StandInRule::Overlay;
    rule.payload = "PO1Status=0\nINVUList=0$$$$$SALV$1$$$ZZZ999$ZZZ999$T1$D";
    standIn_->addRule(rule);
    comm_.SendStatusUpdates();
    // The item is matched by the full twelve characters in the list, and the confirmed serial that
    // is not in stock does not disturb it.
    EXPECT_EQ(field(item(b, "ABCDEFGHIJ12"), "IvStat"), "D");
    EXPECT_EQ(inv()
                  .scalar("select IvReturn || IvStatus from VuroInvxlist where IvSerialLow = 'ABCDEFGHIJ12'")
                  .toString(),
              "0D");
    EXPECT_TRUE(sent().first().contains("$ABCDEFGHI^")); // UnUsed carries 9 characters
}

// ---- transfers and status -----------------------------------------------------------------------

TEST_F(InvPoCommTest, TransfersArePagedToTheEmptyKeyAndD) {
    // Seven ranges of ten serials, from 001000-001009 up to 001060-001069. The first page ends
    // after five, which is why the next request asks from key 5.
    for (int i = 0; i < 7; ++i)
        InventoryStateRecords::SeedTransfer(store(), account(), "T1", "2027",
                                            QString("00%1").arg(1000 + i * 10),
                                            QString("00%1").arg(1009 + i * 10), 10);
    InventoryStateRecords::SeedTransfer(store(), account(), "T2", "PASS", "AA001", "AA005", 5);
    inv().execSql("insert into VuroInvxlist (IvTagCode, IvCount) values ('OLD', 1)");
    comm_.ReceiveTransfers();
    const QStringList requests = sent("INVT");
    ASSERT_EQ(requests.size(), 3); // key 0, key 5, then the empty key with "D"
    EXPECT_TRUE(requests.at(1).contains("$$$$$$$$5$$$T1%"));
    EXPECT_TRUE(requests.at(2).endsWith("$T1$D%"));
    // Seven rows and not eight: the OLD row was removed, so a download replaces the list instead
    // of adding to it.
    EXPECT_EQ(inv().scalar("select count(*) from VuroInvxlist").toInt(), 7);
    EXPECT_EQ(inv().scalar("select IvDescription from VuroInvxlist limit 1").toString(), "STICKER 2027");
    EXPECT_EQ(InventoryStateRecords::TransfersWaiting(store(), account(), "T1"), 0);
    // The download took the transfers of T1 only; the one for T2 still waits for its own station.
    EXPECT_EQ(InventoryStateRecords::TransfersWaiting(store(), account(), "T2"), 1);
}

TEST_F(InvPoCommTest, StatusQuestionsReturnLinesAndOrderText) {
    InventoryStateRecords::SetStatusLines(store(), account(), {"PLATES ON HAND 120", "STICKERS ON HAND 40"},
                                          "0");
    QStringList lines;
    QString stat;
    comm_.QueryInventoryStatus(lines, stat);
    EXPECT_EQ(stat, "0");
    EXPECT_EQ(lines, (QStringList{"PLATES ON HAND 120", "STICKERS ON HAND 40"}));
    InventoryStateRecords::SeedOrder(store(), account(), "10000001", "T1", {Line{"2027", 10, 0}},
                                     QDate(2026, 3, 1), "777");
    QString text;
    // The question uses the state's number 777, and the answer adds the order's own number in
    // brackets.
    comm_.OrderStatus("777", text);
    EXPECT_EQ(text, "PO 777 (10000001) OPEN");
    EXPECT_FALSE(standIn_->sessionOpen());
}

// ---- end to end ---------------------------------------------------------------------------------

TEST_F(InvPoCommTest, OrderShippedRefreshedAndReceivedIntoABatch) {
    const QString po = orderShipped();
    // Ten ordered, nothing received earlier, which is stored as null, and ten shipped and ready to
    // be received.
    EXPECT_EQ(poLines(), (QList<QVariantList>{{"10000001", "PASS", "10", {}, "10"}}));
    inv().execSql("update VuroPos set IvStatus = 'A'");
    comm_.SendReceipt(po);
    EXPECT_EQ(updates_, 1);
    const int b = inv().scalar("select MasterIdCode from IvMaster where IvSerialLow = 'AB100'").toInt();
    ASSERT_GT(b, 0);
    EXPECT_EQ(counters(b), (std::array<int, 4>{10, 0, 0, 10}));
    EXPECT_EQ(InventoryStateRecords::Order(store(), account(), po)->first().received, 10);
    // The same comparison as expectCountersAsResync, written out because that helper belongs to
    // the derived fixture.
    const auto before = allCounters();
    EXPECT_FALSE(dm_->Resync());
    EXPECT_EQ(allCounters(), before);
}

// The state's side of a receipt split by the Missing / Damaged dialog: the
// damaged and missing items are recorded so, only the rest is on hand (the
// reconciliation list), and both are among the changes the centralized
// inventory reports.
TEST_F(InvPoCommTest, ReceiptWithMissingAndDamagedItemsIsRecordedSoByTheHost) {
    const QString po = orderShipped();
    // The split works on one VuroPos line, addressed by its rowid.
    const qint64 line = inv().scalar("select rowid from VuroPos where IvPoNumber = ?", {po}).toLongLong();
    PoMissingDamageModel split(line, false);
    ASSERT_TRUE(split.Open());
    // Positions count from 0 within AB100 to AB109, so 4 marks AB104 as missing and 5 marks AB105
    // as damaged.
    EXPECT_TRUE(split.Key(4, 'M'));
    EXPECT_TRUE(split.Key(5, 'D'));
    // The two marks cut the line into four: AB100-AB103, AB104, AB105 and AB106-AB109. Each part
    // is sent as a line of its own, hence the four updates below.
    EXPECT_EQ(split.Ok(), 4);
    comm_.SendReceipt(po);
    EXPECT_EQ(updates_, 4);
    const QStringList expected{"O", "O", "O", "O", "M", "D", "O", "O", "O", "O"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(InventoryStateRecords::ItemStatus(store(), account(), "PASS", QString("AB1%1").arg(i, 2, 10, QChar('0'))),
                  expected[i])
            << i;
    // Missing and damaged items count as received too, so the order still shows all ten.
    EXPECT_EQ(InventoryStateRecords::Order(store(), account(), po)->first().received, 10);
    EXPECT_EQ(InventoryStateRecords::ReconcileList(store(), account()),
              QByteArray("PASS, AB100, AB103\r\nPASS, AB106, AB109\r\n"));
    QStringList changes;
    for (const auto& c : InventoryStateRecords::Changes(store(), account(), QDate(2000, 1, 1), QDate(2100, 1, 1)))
        changes << QString("%1 %2 %3-%4 %5").arg(c.status).arg(c.count).arg(c.serialBegin, c.serialEnd, c.inventoryType);
    EXPECT_EQ(changes, (QStringList{"Missing 1 AB104-AB104 PASS", "Damaged 1 AB105-AB105 PASS"}));
    // This station holds them so too.
    EXPECT_EQ(inv().scalar("select group_concat(IvSerial || IvStat, ' ') from (select IvSerial, IvStat from "
                           "IvDetail where IvSerial in ('AB103', 'AB104', 'AB105', 'AB106') order by IvSerial)")
                  .toString(),
              "AB103A AB104M AB105D AB106A");
}

// ---- hand-written replies -----------------------------------------------------------------------

TEST_F(InvPoCommTest, HandWrittenRepliesAreReadByPosition) {
    // An open order's reply as the host writes it: the list's last positions
    // did not travel.
    StandInRule rule;
    rule.kind = 5;
    rule.transType = "INVQ";
    rule.action = StandInRule::RawText;
    // Item 2027 has 100 ordered and 40 received earlier, so 60 stay open, with 5 shipped now. The
    // PASS item breaks off after its earlier count of 0, so its later positions read as empty.
    rule.payload =
        "MD07$QEL00001$$CLERK1$$INVQ$0^0$40000001$20260302$Y^0$40000001$20260302$$$2027$100$40$5$000141$"
        "000200$$$$PASS$10$0^$321%";
    standIn_->addRule(rule);
    comm_.RefreshOpenOrders("40000001");
    EXPECT_EQ(
        poLines("select IvPoNumber, IvTagCode, IvCount, IvPrevReceiptCount, IvReceiptCount, IvSerialLow, "
                "IvSerialHigh, IvDMVPoNumber, IvPoOrderDate from VuroPos order by IvTagCode"),
        (QList<QVariantList>{{"40000001", "2027", "60", "40", "5", "000141", "000200", "321", "20260302"},
                             {"40000001", "PASS", "10", {}, {}, {}, {}, "321", "20260302"}}));
}

TEST_F(InvPoCommTest, HandWrittenOrderTransferAndStatusRepliesAreApplied) {
    const auto raw = [this](const char* transType, int nth, const char* text) {
        StandInRule rule;
        rule.kind = 5;
        rule.transType = transType;
        rule.nth = nth;
        rule.action = StandInRule::RawText;
        rule.payload = text;
        standIn_->addRule(rule);
    };
    // An accepted order of two lines.
    raw("INVO", 0,
        "MD07$QEL00001$$CLERK1$$INVO$0$20260310^0$10000001$20260310^0$10000001$20260310$$$2027$25$$$$$T1$$$PASS$"
        "50^$4711^^^^ORDER ACCEPTED%");
    wip("2027", 25, "STICKERS");
    wip("PASS", 50, "PASSENGER");
    QString po;
    comm_.SendOrder(po);
    EXPECT_EQ(po, "10000001");
    // Tag codes, counts and the number 4711 come from the reply; the descriptions are not in it
    // and come from the waiting rows.
    EXPECT_EQ(poLines("select IvPoNumber, IvTagCode, IvCount, IvDMVPoNumber, IvPoOrderDate, IvDescription "
                      "from VuroPos order by IvTagCode"),
              (QList<QVariantList>{{"10000001", "2027", "25", "4711", "20260310", "STICKERS"},
                                   {"10000001", "PASS", "50", "4711", "20260310", "PASSENGER"}}));
    EXPECT_EQ(inv().scalar("select count(*) from VuroPosWip").toInt(), 0);

    // A transfer page whose next key is empty: the second request carries "D".
    raw("INVT", 1, "MD07$QEL00001$$CLERK1$$INVT$0^^0$$$$$2027$10$$$001000$001009$T1%");
    comm_.ReceiveTransfers();
    ASSERT_EQ(sent("INVT").size(), 2);
    EXPECT_TRUE(sent("INVT").at(1).endsWith("$$$$$$$$$$$T1$D%"));
    EXPECT_EQ(poLines("select IvTagCode, IvCount, IvSerialLow, IvSerialHigh from VuroInvxlist"),
              (QList<QVariantList>{{"2027", "10", "001000", "001009"}}));

    // The inventory status lines.
    raw("INVS", 0, "MD07$QEL00001$$CLERK1$$INVS$0^^^^^^^PLATES ON HAND 120$STICKERS ON HAND 40%");
    QStringList lines;
    QString stat;
    comm_.QueryInventoryStatus(lines, stat);
    EXPECT_EQ(stat, "0");
    EXPECT_EQ(lines, (QStringList{"PLATES ON HAND 120", "STICKERS ON HAND 40"}));
}

TEST_F(InvPoCommTest, UnattendedRefusedOrderIsLoggedWithTheHostsWording) {
    RecordingMainWindow window;
    window.unattended = true;
    ASSERT_EQ(HostOpen("QEL00001", 1), 0);
    StandInRule rule;
    rule.kind = 5;
    rule.transType = "INVO";
    rule.action = StandInRule::RawText;
    // The reply as a whole reports 0, but its list begins with 1, and that is enough for the order
    // to count as refused.
    rule.payload = "MD07$QEL00001$$CLERK1$$INVO$0^^1$10000077$20260310$$$2027$25^^^^^ORDER FAILED%";
    standIn_->addRule(rule);
    wip("2027", 25);
    QString po;
    comm_.SendOrder(po);
    // The number is taken from the refused list, and the entry goes to the error log because the
    // station is unattended.
    EXPECT_EQ(window.errors, QStringList{"10000077 error encounted from host, VuroPosWip file not updated."});
    EXPECT_EQ(inv().scalar("select count(*) from VuroPosWip").toInt(), 1);
    EXPECT_TRUE(standIn_->sessionOpen());
}

TEST_F(InvPoCommTest, StatusChangeResultCodesOfTheHost) {
    // Each case gives the serial, the wanted letter and what the host holds, then the expected
    // result code and text. A null host status means that the item is not seeded, which leads to
    // ITEM NOT FOUND.
    const struct {
        const char *serial, *letter, *hostStatus, *hostTerminal, *result, *msg;
    } cases[] = {
        {"000001", "M", "O", "T1", "0", ""},
        {"000002", "M", nullptr, nullptr, "2", "ITEM NOT FOUND"},
        {"000003", "D", "O", "T2", "4", "INVALID OWNERSHIP"},
        {"000004", "R", "T", "T1", "5", "NOT CURRENTLY AVAILABLE"},
        {"000005", "M", "S", "T1", "3", "NOT IN ONHAND STATUS"},
        {"000006", "S", "O", "T1", "0", ""},  // sent with an empty status: given to the station
        {"000007", "S", "M", "T1", "3", "NOT IN ONHAND STATUS"},
        {"000008", "V", "O", "T1", "0", ""},  // any other letter travels empty too
    };
    for (const auto& c : cases) {
        if (c.hostStatus)
            InventoryStateRecords::SeedItems(store(), account(), "2027", {c.serial}, c.hostTerminal,
                                             c.hostStatus);
        inv().execSql(
            "insert into VuroInvxlist (IvTagCode, IvCount, IvSerialLow, IvSerialHigh, IvStatus, StationID) "
            "values ('2027', 1, ?, ?, ?, '1')",
            {c.serial, c.serial, c.letter});
    }
    // One call sends the rows of all cases. Refusals in between do not stop it, since accepted
    // rows follow refused ones.
    comm_.SendStatusUpdates();
    for (const auto& c : cases)
        EXPECT_EQ(
            inv()
                .scalar(
                    "select IvReturn || '|' || coalesce(Msg1, '') from VuroInvxlist where IvSerialLow = ?",
                    {c.serial})
                .toString(),
            QString("%1|%2").arg(c.result, c.msg))
            << c.serial;
    EXPECT_EQ(InventoryStateRecords::ItemStatus(store(), account(), "2027", "000001"), "M");
    // This item was given to the station that already held it, so it is accepted and stays on
    // hand.
    EXPECT_EQ(InventoryStateRecords::ItemStatus(store(), account(), "2027", "000006"), "O");
}
