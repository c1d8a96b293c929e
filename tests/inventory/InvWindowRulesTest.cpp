/*
 * Checks the rules behind the inventory windows: which statuses the change dialog offers and when
 * OK is allowed, how a batch is summed up in text, and how list columns sort. The rule tests build
 * TInvChgRules directly and step through choices in order, since a station picked earlier affects
 * later ones. The summary tests need the stock fixture, because the counts and station names are
 * read from its tables. The sort test works on rows held in memory.
 */
#include "core/forms/controls/TQELListView.h"
#include "inventory/stock/TInvChgRules.h"
#include "inventory/stock/TInvListLogic.h"
#include "tests/inventory/StockFixture.h"

#include <gtest/gtest.h>

namespace {
const QList<TInvChgRules::Station> Stations{{1, "FRONT"}, {2, "BACK"}, {3, "LOT"}};

// The letters a dialog offers, in list order.
QString offered(const TInvChgRules& r) {
    // Walking the positions in ascending order makes the result depend on order as well as
    // content, so a misplaced letter fails too.
    QString out;
    for (int p = 0; p < TInvChgRules::PositionCount; ++p)
        if (r.Offered(p)) out += TInvChgRules::LetterAt(p);
    return out;
}
} // namespace

// The ten positions offered per station type and edit mode.
TEST(InvChgRulesTest, PositionsOfferedByStationTypeAndMode) {
    // Root mode adds V, P and T for each station type. Type 2 alone also gets U, S and N, and
    // loses S and N again when there are no stations to choose from.
    struct Case {
        int type;
        bool root;
        bool stations;
        const char* letters;
    } cases[] = {
        {0, false, true, "AMDR"},       {0, true, true, "AMDRVPT"},      {1, false, true, "AMDR"},
        {1, true, true, "AMDRVPT"},     {2, false, true, "UASMDRN"},     {2, true, true, "UASMDRVPTN"},
        {2, false, false, "UAMDR"},     {2, true, false, "UAMDRVPT"},    {3, false, true, "AMDR"},
        {3, true, true, "AMDRVPT"},     {4, false, true, "AMDR"},        {4, true, true, "AMDRVPT"},
    };
    for (const Case& c : cases) {
        // One object serves all positions of a case, so a refused choice often follows an accepted
        // one and must reset the position to -1.
        TInvChgRules r(c.type, c.root, false, c.stations ? Stations : QList<TInvChgRules::Station>{});
        EXPECT_EQ(offered(r), QString(c.letters)) << "type " << c.type << (c.root ? " root" : " daily");
        // A refused position clears the choice; OK stays off.
        for (int p = 0; p < TInvChgRules::PositionCount; ++p) {
            EXPECT_EQ(r.ChooseStatus(p), r.Offered(p));
            EXPECT_EQ(r.Position(), r.Offered(p) ? p : -1);
            // No station is picked in this loop, so a status that needs one keeps OK off even
            // though it was accepted.
            EXPECT_EQ(r.OkEnabled(), r.Offered(p) && !r.StationListEnabled());
        }
    }
}

TEST(InvChgRulesTest, StationListOnlyForAssignAndTransferOnTheTitleClerksStation) {
    TInvChgRules central(2, false, false, Stations);
    ASSERT_EQ(central.StationList().size(), 2); // station 1 is the title clerk's own
    EXPECT_EQ(central.StationList().first().second, "BACK");
    // Other station types get no list even when stations are passed in.
    EXPECT_TRUE(TInvChgRules(0, true, false, Stations).StationList().isEmpty());

    ASSERT_TRUE(central.ChooseStatus(TInvChgRules::Assigned));
    EXPECT_TRUE(central.StationListEnabled());
    EXPECT_FALSE(central.OkEnabled());
    central.ChooseStation(1); // not offered
    EXPECT_EQ(central.StationId(), -1);
    central.ChooseStation(3);
    EXPECT_TRUE(central.OkEnabled());
    EXPECT_EQ(central.Letter(), "S");
    // A station picked earlier still counts after another status is chosen.
    ASSERT_TRUE(central.ChooseStatus(TInvChgRules::Missing));
    EXPECT_FALSE(central.StationListEnabled());
    central.ChooseStation(2); // ignored while the list is disabled
    EXPECT_EQ(central.StationId(), 3);
    EXPECT_EQ(central.Letter(), "M");
    // Station 3 is still remembered from the assignment, so OK is on at once without a new pick.
    ASSERT_TRUE(central.ChooseStatus(TInvChgRules::Transfer));
    EXPECT_EQ(central.Letter(), "N");
    EXPECT_TRUE(central.OkEnabled());
}

TEST(InvChgRulesTest, ReturnReasonAskedExceptForSalvageAndFiveOnlyRemote) {
    // The same object goes from Returned to Damaged, so the question about a reason must follow
    // the current choice and not linger.
    for (int type = 0; type <= 4; ++type) {
        TInvChgRules r(type, false, false, Stations);
        r.ChooseStatus(TInvChgRules::Returned);
        EXPECT_TRUE(r.AsksReason());
        // The return-reason dialog offers "5" only at a remote station.
        EXPECT_EQ(r.RemoteStation(), type != 0 && type != 2) << type;
        r.ChooseStatus(TInvChgRules::Damaged);
        EXPECT_FALSE(r.AsksReason());
    }
    TInvChgRules salvage(0, false, true, Stations);
    salvage.ChooseStatus(TInvChgRules::Returned);
    EXPECT_FALSE(salvage.AsksReason());
    EXPECT_EQ(salvage.ReasonCode, "");
}

// ---- summary and sorting ---------------------------------------------------------------------------

class InvSummaryTest : public StockFixture {};

TEST_F(InvSummaryTest, SummaryOfASingleStationAndOfTheTitleClerk) {
    // Twelve items: three A, two N and one each of V, P, T, M, D, R and S. The S item is moved to
    // station 2.
    const int b = stock("000101", "AAAVPTMDRNNS", "M", 0);
    setItem(items(b).last(), {{"StationID", 2}});
    const invlist::BatchCounts c = invlist::CountBatch(b);
    // For type 0 the lines add up to 11, as the assigned item is not mentioned. For type 2 they
    // reach 12, because it appears under BACK.
    EXPECT_EQ(invlist::SummaryText(c, 0, invlist::ReadStations()),
              "  3\tAvailable\r  1\tPending\r  1\tTransmitted\r  1\tReserved\r  1\tMissing\r  1\tDamaged\r"
              "  1\tReturned\r  2\tUpdate");
    // The title clerk sees Unassigned and one line per station other than 1, even at 0.
    EXPECT_EQ(invlist::SummaryText(c, 2, invlist::ReadStations()),
              "  0\tUnassigned\r  1\tAssigned to BACK\r  0\tAssigned to LOT\r  3\tAvailable\r  1\tPending\r"
              "  1\tTransmitted\r  1\tReserved\r  1\tMissing\r  1\tDamaged\r  1\tReturned\r  2\tUpdate");
}

// Station 9 is set on the second item but has no name, and it reads as not assigned at all.
TEST_F(InvSummaryTest, StationAssignmentTexts) {
    const int b = stock("000101", "SS", "M", 0);
    setItem(items(b)[0], {{"StationID", 3}});
    setItem(items(b)[1], {{"StationID", 9}});
    EXPECT_EQ(invlist::AssignmentText(items(b)[0]), "This inventory is assigned to LOT.");
    EXPECT_EQ(invlist::AssignmentText(items(b)[1]), "This inventory is not assigned to any station.");
}

// Sorted as text, the counts would come out as 10, 100, 9. With case respected, "plates" would
// follow "Stickers".
TEST(InvListSortTest, CountColumnsSortAsNumbersTheRestAsTextIgnoringCase) {
    TQELListRows list;
    list.setHeaderLabels({"Description", "Batch", "Avl"});
    list.setColumnKind(2, TQELListView::ColumnKind::Number);
    list.addRow({"plates", "AA001-AA010", "9"});
    list.addRow({"Stickers", "000101-000110", "10"});
    list.addRow({"PERMITS", "100-109", "100"});
    // Reads the rows in their present order, so it has to be called again after each sort.
    const auto column = [&](int c) {
        QStringList out;
        for (int i = 0; i < list.rowCount(); ++i) out << list.text(i, c);
        return out;
    };
    list.sort(2, Qt::AscendingOrder);
    EXPECT_EQ(column(2), (QStringList{"9", "10", "100"}));
    list.sort(2, Qt::DescendingOrder);
    EXPECT_EQ(column(2), (QStringList{"100", "10", "9"}));
    list.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(column(0), (QStringList{"PERMITS", "plates", "Stickers"}));
}
