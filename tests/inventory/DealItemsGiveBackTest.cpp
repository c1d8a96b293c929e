// The give-back of a deal's items (InventoryServices::ReleaseDealItems)
// through the inventory the program registers, on real inventory tables: what
// a deal reserved is available again, counted in its batch, with no trace of
// the deal; slots without an item id (a typed serial, the host's number) and
// ids that name no item change nothing.

#include "InvFixture.h"
#include "inventory/windows/TInvServices.h"

namespace {

TEST_F(InvFixture, ADealsReservedItemsAreAvailableAgainAfterTheGiveBack) {
    TInvServices services;
    const int plates = batch(1, "AA001", 3);
    const int stickers = batch(2, "000100", 2);
    const int unstickers = batch(3, "000500", 1);
    const int certificates = batch(6, "S000001", 1);
    TInvRec rec;
    rec.PlateItem = {true, 1, QString(), 0};
    rec.StickerItem = {true, 2, QString(), 0};
    rec.UnstickerItem = {true, 3, QString(), 0};
    int failedText = 0;
    ASSERT_TRUE(services.ReserveRec(rec, QString(), failedText));
    QString certSerial;
    int certId = 0;
    ASSERT_TRUE(services.ReserveNextOfSeries(6, certSerial, certId));
    rec.OtherItem.DetailId = certId;
    for (int id : {rec.PlateItem.DetailId, rec.StickerItem.DetailId, rec.UnstickerItem.DetailId, certId})
        EXPECT_EQ(field(id, "IvStat"), "V");
    EXPECT_EQ(counters(plates)[0], 2);

    // What the deal row keeps of them: the four ids.
    const TInvRec held = DealItemsOf(rec.PlateItem.DetailId, rec.StickerItem.DetailId, rec.UnstickerItem.DetailId,
                                     certId);
    EXPECT_EQ(services.ReleaseDealItems(held, "A0000002"), 4);
    for (int id : {rec.PlateItem.DetailId, rec.StickerItem.DetailId, rec.UnstickerItem.DetailId, certId}) {
        EXPECT_EQ(field(id, "IvStat"), "A") << id;
        EXPECT_EQ(field(id, "IvControlID"), "") << id;
        EXPECT_EQ(field(id, "IvIssueDate"), "") << id;
    }
    EXPECT_EQ(counters(plates)[0], 3);
    EXPECT_EQ(counters(stickers)[0], 2);
    EXPECT_EQ(counters(unstickers)[0], 1);
    EXPECT_EQ(counters(certificates)[0], 1);

    // Reserved again, the items come in the same order as the first time.
    TInvRec again;
    again.PlateItem = {true, 1, QString(), 0};
    ASSERT_TRUE(services.ReserveRec(again, QString(), failedText));
    EXPECT_EQ(again.PlateItem.DetailId, rec.PlateItem.DetailId);
}

TEST_F(InvFixture, TheGiveBackLeavesTypedSerialsAndUnknownIdsAlone) {
    TInvServices services;
    const int plates = batch(1, "AA001", 2);
    const int typed = item(plates, "AA002");
    setItem(typed, {{"IvStat", "T"}, {"IvControlID", "A0000009"}});
    const QList<QVariantList> before = allCounters();
    TInvRec rec;
    rec.PlateItem.Serial = "AA002"; // the host's number, no stock item of the deal
    rec.StickerItem.DetailId = 987654;
    EXPECT_EQ(services.ReleaseDealItems(rec, "A0000001"), 0);
    EXPECT_EQ(field(typed, "IvStat"), "T");
    EXPECT_EQ(field(typed, "IvControlID"), "A0000009");
    EXPECT_EQ(allCounters(), before);
}

} // namespace
