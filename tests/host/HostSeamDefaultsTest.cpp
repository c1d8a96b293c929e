// What the host layer's seams answer before the upper layers register.
#include "host/EntryFormServices.h"
#include "host/InventoryServices.h"
#include "host/ReportServices.h"
#include "platform/Clock.h"
#include "tests/support/HostFixture.h"

namespace {

using SeamDefaults = HostFixture;

TEST_F(SeamDefaults, NullInventoryChangesNothingAndKnowsNoBatch) {
    InventoryServices& inv = inventoryServices();
    int id = 5;
    EXPECT_EQ(inv.DetailIdBySerial("1AB2345", "MDA"), -1);
    TInvRec rec;
    // Each of the four items carries a different id, 1 to 4, and both status calls must leave the
    // caller's data as it was, which the check on id after SetItemStatus confirms.
    rec.PlateItem = {true, 0, "P", 1};
    rec.StickerItem = {true, 0, "S", 2};
    rec.UnstickerItem.DetailId = 3;
    rec.OtherItem.DetailId = 4;
    // The two status calls report in opposite senses: false here and true from SetItemStatus both
    // mean that nothing was changed.
    EXPECT_FALSE(inv.SetRecStatus('T', rec, "A1"));
    EXPECT_TRUE(inv.SetItemStatus('P', id, "", "", "", "A1", QDateTime())); // true: failed
    EXPECT_EQ(id, 5);
    EXPECT_FALSE(inv.InventoryEditing());
}

TEST_F(SeamDefaults, InventoryCutoffIsTheTwentyFifthOfSeptember2016) {
    InventoryServices& inv = inventoryServices();
    struct Case {
        QString date;
        bool after;
    };
    // The cutoff day itself still counts as before, so 20160925 gives false and 20160926 is the
    // first date to give true. Text that is no date gives false.
    for (const Case& c : QList<Case>{{"20160924", false},
                                     {"20160925", false},
                                     {"20160926", true},
                                     {"20240101", true},
                                     {"garbage", false},
                                     {"  ", true}})
        EXPECT_EQ(inv.AfterInventoryCutoff(c.date), c.after) << c.date.toStdString();
    {
        // A blank date stands for the clock's current day. With the clock fixed on the cutoff day
        // the answer turns to false, while the blank row of the table above gave true.
        plat::ScopedFixedClock at(QDateTime(QDate(2016, 9, 25), QTime(0, 0)));
        EXPECT_FALSE(inv.AfterInventoryCutoff(""));
    }
}

TEST_F(SeamDefaults, EntryFormIsNotReprintingAndReportsPrintNothing) {
    EXPECT_FALSE(entryFormServices().ReprintingTempTag());
    EXPECT_FALSE(reportServices().OpenReportQuery("select 1"));
    EXPECT_EQ(reportServices().PrintReport(ReportServices::rkPullTicket, 1), 2);
    EXPECT_FALSE(reportServices().PrintOnCompletion());
}

} // namespace
