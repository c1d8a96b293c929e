// What the stock holds for a deal, through the inventory the program
// registers, on real inventory tables: a reservation names its deal, and the
// give-backs that keep a deal row and its items in step (held items, orphans
// of an edit that never reached the row, items retaken before a save) move
// only items held for that deal.

#include "InvFixture.h"
#include "inventory/windows/TInvServices.h"

namespace {

class DealStockTest : public InvFixture {
protected:
    TInvServices services;
    // A deal's items reserved through the inventory the program registers.
    bool reserve(TInvRec& rec, const QString& control) {
        int failedText = -1;
        const bool ok = services.ReserveRec(rec, control, failedText);
        EXPECT_EQ(failedText, 0);
        return ok;
    }
    QString stat(int id) { return field(id, "IvStat"); }
    QString deal(int id) { return field(id, "IvControlID"); }
};

// A deal whose sticker is not in stock takes nothing: the plate reserved
// first is given back (available, naming no deal, its batch counted as
// before) and the answer names the sticker's failure text, which the window
// that asked tells the clerk.
TEST_F(DealStockTest, AReservationWithoutItsStickerGivesThePlateBackAndNamesTheSticker) {
    const int plates = batch(1, "AA001", 2);
    const auto before = counters(plates);
    TInvRec rec;
    rec.PlateItem = {true, 1, QString(), 0};
    rec.StickerItem = {true, 2, QString(), 0}; // no batch of stickers
    int failedText = 0;
    EXPECT_FALSE(services.ReserveRec(rec, "A0000004", failedText));
    EXPECT_EQ(failedText, 40002);
    EXPECT_EQ(counters(plates), before);
    EXPECT_TRUE(services.ItemsReservedFor("A0000004").isEmpty());
    EXPECT_EQ(inv().scalar("select count(*) from IvDetail where IvStat = 'A' and IvControlID is null").toInt(), 2);
}

TEST_F(DealStockTest, AReservationNamesItsDeal) {
    const int plates = batch(1, "AA001", 3);
    batch(2, "000100", 2);
    batch(4, "000700", 2); // permits
    TInvRec rec;
    rec.PlateItem = {true, 1, QString(), 0};
    rec.StickerItem = {true, 2, QString(), 0};
    ASSERT_TRUE(reserve(rec, "A0000004"));
    EXPECT_EQ(deal(rec.PlateItem.DetailId), "A0000004");
    EXPECT_EQ(deal(rec.StickerItem.DetailId), "A0000004");
    QString serial;
    int id = 0;
    ASSERT_TRUE(services.ReserveNextOfSeries(1, serial, id, "A0000005"));
    EXPECT_EQ(deal(id), "A0000005");
    const int permit = services.ReservePermit("000700", "A0000006");
    ASSERT_GT(permit, 0);
    EXPECT_EQ(deal(permit), "A0000006");
    EXPECT_EQ(services.ItemsReservedFor("A0000004"), (QList<int>{rec.PlateItem.DetailId, rec.StickerItem.DetailId}));
    // Given back, the item names no deal.
    EXPECT_EQ(services.ReleaseDealItems(DealItemsOf(id, 0, 0, 0), "A0000005"), 1);
    EXPECT_EQ(deal(id), "");
    EXPECT_EQ(counters(plates)[0], 2);
}

// Each case: an item of the deal row in some state; whether the deal's
// give-back takes it (only an item still reserved for that deal, or for no
// deal named, as reservations were before they named one).
TEST_F(DealStockTest, TheGiveBackOfADealTakesOnlyWhatIsStillHeldForIt) {
    const int plates = batch(1, "AA001", 6);
    const struct {
        const char* serial;
        const char* status;
        const char* control;
        bool back;
    } cases[] = {
        {"AA001", "V", "A0000004", true},  // reserved for the deal
        {"AA002", "V", "", true},          // reserved before reservations named a deal
        {"AA003", "V", "A0000009", false}, // reserved for another deal since
        {"AA004", "T", "A0000004", false}, // issued on the deal: stays issued
        {"AA005", "A", "", false},         // already back
    };
    TInvRec row;
    TInvInfo* rowSlots[] = {&row.PlateItem, &row.StickerItem, &row.UnstickerItem, &row.OtherItem};
    QList<int> ids;
    for (const auto& c : cases) {
        const int id = item(plates, c.serial);
        setItem(id, {{"IvStat", c.status}, {"IvControlID", QString(c.control).isEmpty() ? QVariant() : c.control}});
        ids << id;
    }
    EXPECT_FALSE(dm_->Resync());
    for (int i = 0; i < 4; ++i)
        rowSlots[i]->DetailId = ids[i];
    EXPECT_EQ(services.GiveBackHeldItems(row, "A0000004"), 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(stat(ids[i]), cases[i].back ? "A" : cases[i].status) << cases[i].serial;
    EXPECT_EQ(deal(ids[2]), "A0000009");
    EXPECT_EQ(counters(plates)[0], 4); // AA005, AA006 and the two given back
}

// An edit that never reached the row (a station stopped after reserving, a
// refused save): the items reserved for the deal number but not held by the
// row go back; the row's own and other deals' reservations stay.
TEST_F(DealStockTest, OrphansOfADealNumberGoBackAndNothingElse) {
    batch(1, "AA001", 5);
    TInvRec row, orphan, other;
    row.PlateItem = {true, 1, QString(), 0};
    orphan.PlateItem = {true, 1, QString(), 0};
    other.PlateItem = {true, 1, QString(), 0};
    ASSERT_TRUE(reserve(row, "A0000004"));
    ASSERT_TRUE(reserve(orphan, "A0000004"));
    ASSERT_TRUE(reserve(other, "A0000007"));
    EXPECT_EQ(services.GiveBackOrphans("A0000004", row), 1);
    EXPECT_EQ(stat(row.PlateItem.DetailId), "V");
    EXPECT_EQ(stat(orphan.PlateItem.DetailId), "A");
    EXPECT_EQ(stat(other.PlateItem.DetailId), "V");
    EXPECT_EQ(services.GiveBackOrphans("", TInvRec()), 0) << "no deal number, nothing found";
    // The deal leaves: its row's items and all reserved for it go back.
    ASSERT_TRUE(reserve(orphan, "A0000004"));
    EXPECT_EQ(services.GiveBackDeal(row, "A0000004"), 2);
    EXPECT_EQ(services.ItemsReservedFor("A0000004"), QList<int>());
    EXPECT_EQ(stat(other.PlateItem.DetailId), "V");
}

// Before a deal is saved: an item given back meanwhile is reserved for it
// again; one another deal holds now is named as lost; its own stay.
TEST_F(DealStockTest, ASaveTakesBackWhatWasGivenBackMeanwhile) {
    const int plates = batch(1, "AA001", 3);
    TInvRec held;
    held.PlateItem = {true, 1, QString(), 0};
    held.StickerItem = {true, 1, QString(), 0};
    held.UnstickerItem = {true, 1, QString(), 0};
    ASSERT_TRUE(reserve(held, "A0000004"));
    const int kept = held.PlateItem.DetailId, givenBack = held.StickerItem.DetailId, taken = held.UnstickerItem.DetailId;
    services.ReleaseDealItems(DealItemsOf(givenBack, taken, 0, 0), "A0000004");
    TInvInfo retaken{true, 0, QString(), taken};
    ASSERT_TRUE(services.ReserveInfo(retaken, true, "A0000009"));
    EXPECT_EQ(services.RetakeDealItems(held, "A0000004"), QList<int>{taken});
    EXPECT_EQ(stat(kept), "V");
    EXPECT_EQ(stat(givenBack), "V");
    EXPECT_EQ(deal(givenBack), "A0000004");
    EXPECT_EQ(deal(taken), "A0000009");
    EXPECT_EQ(counters(plates)[0], 0);
}

} // namespace
