/*
 * Exercises the inventory data module on real tables: status texts, reservation, status changes,
 * new batches and order levels. Most tests build stock with batch() and setItem(), call the module
 * or the selection engine on top of it, then read the rows back with plain SQL through field() and
 * counters(). Because setItem() moves no counters, a test either calls Resync() or uses the
 * mismatch on purpose. Return values do not share one meaning: false is success for Resync and
 * ReserveNext, true is success for ReserveRec and ReserveChosen. The clock, Settings, InvHooks and
 * ActiveCompany are shared with the module, so changing them steers what it writes.
 */
#include "tests/common/RecordingMainWindow.h"
#include "InvFixture.h"
#include "core/data/TCompany.h"
#include "core/config/TSecurity.h"
#include "core/shown/ShownDeal.h"
#include "inventory/stock/InvStatus.h"
#include "inventory/stock/SerialTemplates.h"
#include "inventory/stock/TInvSelectionEngine.h"

#include <QFile>

using inv::StatusText;

// ---- status model and look-ups ---------------------------------------------------------------

TEST(InvStatusModel, TextsClassesAndCalculatedFields) {
    EXPECT_EQ(StatusText("Z"), "Deleted");
    EXPECT_EQ(StatusText("N"), "Update");
    EXPECT_EQ(StatusText(""), "");
    EXPECT_EQ(inv::StatusClass("T"), 9);
    EXPECT_EQ(inv::StatusClass("Q"), 0);
    EXPECT_EQ(inv::LetterOfClass(10), "N");
    // The two text functions differ on purpose-built cases: Z reads "Deleted" from StatusText but
    // empty here, and "Pxx" still reads as pending, so the letters after the first do not spoil
    // the match.
    EXPECT_EQ(inv::InventoryStatusText("Z"), "");
    EXPECT_EQ(inv::InventoryStatusText("Pxx"), "Pending");
    EXPECT_EQ(inv::ConditionText("3"), "Not in OnHand status");
    // A blank and an empty condition are different inputs: one space gives no text, while the
    // empty string falls to "Unsent", as does the unlisted code 9. Trimming the argument before
    // the call would change the answer.
    EXPECT_EQ(inv::ConditionText(" "), "");
    EXPECT_EQ(inv::ConditionText(""), "Unsent");
    EXPECT_EQ(inv::ConditionText("9"), "Unsent");
}

// The cutoff is the instant 2016-09-25 00:00, compared strictly. A date without a time counts as
// its midnight, so 20160925 is not after it and 20160926 is. Text that is no date answers false.
TEST(InvStatusModel, CutoffDates) {
    EXPECT_FALSE(TInvDM::AfterInventoryCutoff("20160925"));
    EXPECT_TRUE(TInvDM::AfterInventoryCutoff("20160926"));
    EXPECT_FALSE(TInvDM::AfterInventoryCutoff("garbage"));
    // Blank text, with or without spaces, stands for the current time, which is why the clock is
    // fixed here: one second past midnight is after the cutoff, midnight itself is not.
    plat::ScopedFixedClock at(QDateTime(QDate(2016, 9, 25), QTime(0, 0, 1)));
    EXPECT_TRUE(TInvDM::AfterInventoryCutoff("  "));
    at->set(QDateTime(QDate(2016, 9, 25), QTime(0, 0)));
    EXPECT_FALSE(TInvDM::AfterInventoryCutoff(""));
}

TEST_F(InvFixture, ResyncExampleAndOrphan) {
    // Seven items, one per combination of status and requested change. setItem() leaves the
    // batch's counters as they were for seven available items, so the figures checked below can
    // come only from Resync.
    const int b = batch(1, "AA001", 7);
    const char* stats[] = {"A", "A", "U", "S", "N", "N", "M"};
    const char* police[] = {"", "", "", "", "S", "R", ""};
    for (int i = 0; i < 7; ++i) {
        const int id = item(b, QString("AA00%1").arg(i + 1));
        setItem(id, {{"IvStat", stats[i]}, {"IvPoliceID", police[i]}, {"StationID", 5}});
    }
    // An item whose batch 4242 does not exist; Resync must delete it.
    inv().execSql(
        "insert into IvDetail (DetailIdCode, IvMasterID, IvSerial, IvStat) values (999, 4242, 'ZZ999', 'A')");
    EXPECT_FALSE(dm_->Resync());
    // Available 2 (AA001, AA002), unassigned 1 (AA003), assigned 2: AA004 with S and AA005, an N
    // whose police field is S. AA006 (N with R) and AA007 (M) count only in the total of 7.
    EXPECT_EQ(counters(b), (std::array<int, 4>{2, 1, 2, 7}));
    // Resync also repairs stations: an available item goes to station 1, an unassigned or M item
    // loses its station, and an assigned one keeps the 5 it had.
    EXPECT_EQ(field(item(b, "AA001"), "StationID"), "1");
    EXPECT_EQ(field(item(b, "AA003"), "StationID"), "");
    EXPECT_EQ(field(item(b, "AA007"), "StationID"), "");
    EXPECT_EQ(field(item(b, "AA004"), "StationID"), "5");
    EXPECT_FALSE(inv().scalar("select 1 from IvDetail where DetailIdCode = 999").isValid());
}

TEST_F(InvFixture, DetailIdBySerialAndStamps) {
    const int b = batch(1, "AA001", 3);
    EXPECT_EQ(dm_->DetailIdBySerial("AA002", "PASS"), item(b, "AA002"));
    // Two kinds of miss: 0 when the tag code has a series but the serial is not in stock, -1 when
    // no series carries the tag code.
    EXPECT_EQ(dm_->DetailIdBySerial("AB002", "PASS"), 0);
    EXPECT_EQ(dm_->DetailIdBySerial("AA002", "NOPE"), -1);
    EXPECT_EQ(dm_->MasterIdOfDetail(item(b, "AA002")), b);
    EXPECT_EQ(dm_->MasterIdOfDetail(424242), 0);

    // Every write stamps the clerk and the day, through SQL and through the held cursors.
    Settings->SetUserID("CLERK2");
    // The day stamp is read from the clock at the time of the write, so moving the fixed clock by
    // a day is enough to tell this write from the batch's creation.
    clock_->set(QDateTime(QDate(2026, 3, 11), QTime(9, 0)));
    int id = item(b, "AA001");
    dm_->SetItemStatus("V", id, "", "", "", "");
    EXPECT_EQ(field(id, "IvClerk"), "CLERK2");
    EXPECT_EQ(field(id, "IvModDate"), "2026-03-11");
    // LocateBatch places the InvMasterTbl cursor on the batch; edit() and post() then work on that
    // row.
    ASSERT_TRUE(dm_->LocateBatch(b));
    dm_->InvMasterTbl.edit();
    dm_->InvMasterTbl["IvDescription"].setAsString("EDITED");
    // The clerk changes between edit() and post(). CLERK3 in the row shows that the stamp is taken
    // when the row is posted, not when editing starts.
    Settings->SetUserID("CLERK3");
    dm_->InvMasterTbl.post();
    EXPECT_EQ(inv().scalar("select IvClerk from IvMaster where MasterIdCode = ?", {b}).toString(), "CLERK3");
    EXPECT_TRUE(dm_->BatchHasTagCode(b, "PASS"));
    EXPECT_FALSE(dm_->BatchHasTagCode(b, "SALV"));
}

TEST_F(InvFixture, StationCodes) {
    inv().execSql("insert into Stations (IvStationIdCode, Name) values (1, 'THIS')");
    inv().execSql("insert into Stations (IvStationIdCode, Name, IvTerminalId) values (2, 'OTHER', 'T2')");
    // Fills in the security code for this station's row alone. The code is the first 8 characters
    // of the station code, TerminalId() returns the same text, and the other station's row stays
    // null.
    dm_->EnsureStationCodes();
    const QString code = TSecurity().GetStationCode().left(8);
    EXPECT_EQ(inv().scalar("select IvSecurityCode from Stations where IvStationIdCode = 1").toString(), code);
    EXPECT_EQ(dm_->TerminalId(), code);
    EXPECT_TRUE(inv().scalar("select IvSecurityCode from Stations where IvStationIdCode = 2").isNull());
}

// ---- reservation ---------------------------------------------------------------------------------

TEST_F(InvFixture, ReserveNextOrderOfChoice) {
    // The older batch goes first even with higher serials.
    const int newer = batch(1, "AA001", 2, QDate(2026, 2, 1));
    const int older = batch(1, "BB001", 2, QDate(2026, 1, 1));
    QString serial, tag;
    int id = 0;
    // False means an item was reserved; serial, id and tag are then filled in, and the batch of
    // that item loses one from its available counter.
    ASSERT_FALSE(dm_->ReserveNext(1, serial, id, tag));
    EXPECT_EQ(serial, "BB001");
    EXPECT_EQ(tag, "PASS");
    EXPECT_EQ(field(id, "IvStat"), "V");
    EXPECT_EQ(counters(older)[0], 1);
    EXPECT_EQ(counters(newer)[0], 2);

    // The same day: the lower first serial as text.
    const int b050 = batch(8, "B0050", 1, QDate(2026, 1, 1));
    // Text order puts A0100 before B0050, although its digits are higher and its batch was added
    // later. Choosing by number or by batch id would therefore pick the wrong one.
    const int a100 = batch(8, "A0100", 1, QDate(2026, 1, 1));
    ASSERT_FALSE(dm_->ReserveNext(8, serial, id, tag));
    EXPECT_EQ(serial, "A0100");
    EXPECT_EQ(counters(a100)[0], 0);
    EXPECT_EQ(counters(b050)[0], 1);
}

TEST_F(InvFixture, ReserveNextGivesUpOnAStaleCounter) {
    const int stale = batch(1, "AA001", 1, QDate(2026, 1, 1));
    batch(1, "BB001", 1, QDate(2026, 2, 1));
    // The older batch still claims one available item but has none. ReserveNext picks its batch by
    // the counter and gives up when no item turns up; it does not go on to BB001 in the newer
    // batch.
    setItem(item(stale, "AA001"), {{"IvStat", "P"}}); // counter still says 1
    QString serial, tag;
    int id = 0;
    EXPECT_TRUE(dm_->ReserveNext(1, serial, id, tag));
    EXPECT_TRUE(dm_->ReserveNext(99, serial, id, tag)); // no batch at all
}

TEST_F(InvFixture, ReserveRecReleasesOnFailure) {
    const int plates = batch(1, "AA001", 2);
    TInvRec rec;
    rec.PlateItem.InUse = true;
    rec.PlateItem.SeriesId = 1;
    rec.StickerItem.InUse = true;
    rec.StickerItem.SeriesId = 2; // no sticker batch
    // The plate is reserved first, then the sticker fails. The message 40002 arrives through the
    // postResMessage hook, the plate becomes available again, and rec keeps its DetailId, which is
    // how the next check can still find the item.
    EXPECT_FALSE(dm_->ReserveRec(rec));
    EXPECT_EQ(posted_, QList<int>{40002});
    EXPECT_EQ(field(rec.PlateItem.DetailId, "IvStat"), "A");
    EXPECT_EQ(counters(plates)[0], 2);

    batch(2, "S00001", 1);
    // posted_ collects over the whole test, so the message of the failed attempt must go before
    // the successful one can be checked for silence.
    posted_.clear();
    EXPECT_TRUE(dm_->ReserveRec(rec));
    EXPECT_EQ(rec.StickerItem.Serial, "S00001");
    EXPECT_TRUE(posted_.isEmpty());
    // One call moves the record's items to the new status and writes the control number into them.
    EXPECT_TRUE(dm_->SetRecStatus("P", rec, "A1234567"));
    EXPECT_EQ(field(rec.PlateItem.DetailId, "IvControlID"), "A1234567");
    EXPECT_EQ(field(rec.StickerItem.DetailId, "IvStat"), "P");
}

TEST_F(InvFixture, ChosenAndTypedSerialsAreNeverTakenTwice) {
    const int b = batch(1, "AA001", 3);
    TInvInfo info;
    info.DetailId = item(b, "AA002");
    // Succeeds only from status A and fills in the serial from the item's row. Calling it again
    // with the same info fails because the item is now V.
    EXPECT_TRUE(dm_->ReserveChosen(info));
    EXPECT_EQ(info.Serial, "AA002");
    EXPECT_FALSE(dm_->ReserveChosen(info)); // already V
    // ReserveSerial gives -1 both for a serial already taken and for one not in stock; callers
    // cannot tell the two apart from the result.
    EXPECT_EQ(dm_->ReserveSerial("AA002"), -1);
    EXPECT_EQ(dm_->ReserveSerial("ZZ999"), -1);
    EXPECT_EQ(dm_->ReserveSerial("AA003"), item(b, "AA003"));
    // Three items less two reservations leaves 1: the refused attempts moved no counter.
    EXPECT_EQ(counters(b)[0], 1);
    info.DetailId = 424242;
    EXPECT_FALSE(dm_->ReserveChosen(info));
}

TEST_F(InvFixture, TypedSerialNotHeldMakesOneItemBatch) {
    TInvRec rec;
    rec.PlateItem.SeriesId = 1;
    rec.PlateItem.Serial = "QQ123";
    // With a series and a typed serial but no DetailId, SetRecStatus first creates a batch for the
    // serial and writes the new id back into rec.
    EXPECT_TRUE(dm_->SetRecStatus("P", rec, "A0000001"));
    ASSERT_GT(rec.PlateItem.DetailId, 0);
    const int b = dm_->MasterIdOfDetail(rec.PlateItem.DetailId);
    // The item ends in P, so it adds to the batch's count but to none of the three other counters.
    // The tag code comes from series 1.
    EXPECT_EQ(counters(b), (std::array<int, 4>{0, 0, 0, 1}));
    EXPECT_EQ(inv().scalar("select IvTagCode from IvMaster where MasterIdCode = ?", {b}).toString(), "PASS");
    EXPECT_EQ(field(rec.PlateItem.DetailId, "IvStat"), "P");

    // The same serial typed again is found (reason "PRE" keeps "P"), and counters follow.
    TInvRec again;
    again.PlateItem.Serial = "QQ123";
    // No series is needed this time, since the serial is found in stock. Going from P to A raises
    // the available counter from 0 to 1.
    EXPECT_TRUE(dm_->SetRecStatus("A", again, ""));
    EXPECT_EQ(again.PlateItem.DetailId, rec.PlateItem.DetailId);
    EXPECT_EQ(counters(b)[0], 1);

    // Neither series nor tag code: no batch, logged.
    TInvRec lost;
    lost.PlateItem.Serial = "XX999";
    EXPECT_FALSE(dm_->SetRecStatus("P", lost, ""));
    EXPECT_EQ(lost.PlateItem.DetailId, 0);
}

TEST_F(InvFixture, ListAvailableFollowsTheLienRule) {
    batch(4, "P00001", 2);
    batch(5, "L00001", 1);
    TInvItemList items;
    // With no deal open, permits come from VRP (series 4). The list is filled afresh on each call,
    // as the smaller result further down shows.
    dm_->ListAvailable(items, "VR");
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].Serial, "P00001");
    ShownDeal::Table(*module_).open();
    // A lien charge flag on the shown deal, here a lower-case "y", switches the list to VRPIV
    // (series 5).
    addDeal(ShownDeal::Table(*module_), {{"Control", "A0000001"}, {"Lien1Chg", "y"}});
    dm_->ListAvailable(items, "VR");
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].Serial, "L00001");
    // Takes the last lien permit, so FillPermitList has nothing to offer, returns false and tells
    // the user.
    EXPECT_GT(dm_->ReserveSerial(items[0].Serial), 0);
    EXPECT_FALSE(dm_->FillPermitList(items));
    EXPECT_EQ(ui_->texts().last(), "Unable to get inventory available list.");
    EXPECT_EQ(dm_->StickerSeriesId("2027"), 2);
    EXPECT_EQ(dm_->UnstickerSeriesId("VR1A"), 3);
    EXPECT_EQ(dm_->SalvageSeriesId("SALV"), 6);
    // Tag codes are matched with regard to case; -1 means no such series.
    EXPECT_EQ(dm_->SalvageSeriesId("salv"), -1);
}

// The plate series of a plate class: a series of that tag code that is no
// sticker, unsticker, permit or salvage series.
TEST_F(InvFixture, PlateSeriesOfAPlateClass) {
    const QPair<const char*, int> cases[] = {
        {"PASS", 1}, {"TRUCK", 7}, {"RANGE", 8}, {"2027", -1}, {"VR1A", -1}, {"VRP", -1}, {"SALV", -1}, {"", -1},
        {"pass", -1}};
    for (const auto& [code, series] : cases)
        EXPECT_EQ(dm_->PlateSeriesId(code), series) << code;
}

// ---- status engine ---------------------------------------------------------------------------------

TEST_F(InvFixture, ReturnAsksTheReasonExceptForSalvage) {
    const int b = batch(1, "AA001", 2);
    const int salv = batch(6, "S000001", 1);
    QStringList asked;
    // Stands in for the reason dialog: it records which serial was asked about and answers with
    // reason 3. Returning false would mean Cancel.
    InvHooks().askReturnReason = [&](const QString& serial, QString& reason) {
        asked << serial;
        reason = "3";
        return true;
    };
    int id = item(b, "AA001");
    setItem(id, {{"StationID", 4}});
    EXPECT_FALSE(dm_->SetItemStatus("R", id, "", "", "", ""));
    EXPECT_EQ(asked, QStringList{"AA001"});
    // A return is kept as a request: status N with R in IvPoliceID, while the status and station
    // before it move to IvOrigStat and OrigStationID. The issue date is today by the fixed clock,
    // and available drops from 2 to 1.
    EXPECT_EQ(field(id, "IvStat"), "N");
    EXPECT_EQ(field(id, "IvPoliceID"), "R");
    EXPECT_EQ(field(id, "IvOrigStat"), "A");
    EXPECT_EQ(field(id, "OrigStationID"), "4");
    EXPECT_EQ(field(id, "IvReasonCode"), "3");
    EXPECT_EQ(field(id, "IvIssueDate"), "2026-03-10");
    EXPECT_EQ(counters(b)[0], 1);
    EXPECT_TRUE(ActiveCompany->CompS2);

    // A second correction keeps the first origin.
    setItem(id, {{"StationID", 7}});
    // Origin fields are written once. If this second change overwrote them, they would read N and
    // 7 instead of A and 4.
    dm_->SetItemStatus("M", id, "", "", "", "");
    EXPECT_EQ(field(id, "IvOrigStat"), "A");
    EXPECT_EQ(field(id, "OrigStationID"), "4");

    int s = item(salv, "S000001");
    dm_->SetItemStatus("R", s, "", "", "", "");
    // Still one question: the salvage item was returned without asking.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(field(s, "IvPoliceID"), "R");
}

TEST_F(InvFixture, QuietReturnAndUnansweredReason) {
    const int b = batch(1, "AA001", 2);
    int id = item(b, "AA001");
    // Cleared first, so the check after the quiet return can tell that the call did not set it.
    ActiveCompany->SetCompS2(false);
    // The reason is passed in, so nobody is asked. Unlike an ordinary return it leaves the issue
    // date empty, and the quiet state is off again once the call ends.
    dm_->SetItemStatusQuiet("R", id, "", "", "7", "");
    EXPECT_FALSE(dm_->Quiet());
    EXPECT_EQ(field(id, "IvStat"), "N");
    EXPECT_EQ(field(id, "IvIssueDate"), "");
    EXPECT_FALSE(ActiveCompany->CompS2);

    // No dialog registered (or unattended): treated as Cancel.
    int other = item(b, "AA002");
    // False here means cancelled, yet a completed change returns false too, so only the item's row
    // tells them apart. An id without a row returns true, as checked below.
    EXPECT_FALSE(dm_->SetItemStatus("R", other, "", "", "", ""));
    EXPECT_EQ(field(other, "IvStat"), "A");
    EXPECT_EQ(counters(b)[0], 1);
    int missing = 424242;
    EXPECT_TRUE(dm_->SetItemStatus("P", missing, "", "", "", ""));
}

TEST_F(InvFixture, ReleaseClearsTheDealFields) {
    const int b = batch(1, "AA001", 1);
    int id = item(b, "AA001");
    dm_->SetItemStatus("V", id, "", "", "", "C1");
    EXPECT_EQ(counters(b)[0], 0);
    setItem(id, {{"IvIssueDate", QDate(2026, 3, 1)}, {"IvReasonCode", "2"}});
    // Going back to A wipes issue date, reason and control number even though a reason and "C1"
    // are passed along; the arguments do not survive a release.
    dm_->SetItemStatus("A", id, "", "", "4", "C1");
    EXPECT_EQ(field(id, "IvIssueDate"), "");
    EXPECT_EQ(field(id, "IvReasonCode"), "");
    EXPECT_EQ(field(id, "IvControlID"), "");
    EXPECT_EQ(counters(b)[0], 1);
}

// The selection engine: one table of requests in the edit modes and station types.
TEST_F(InvFixture, SelectionEngineRequests) {
    const struct {
        int mode;
        int stationType;
        const char* request;
        const char* reason;
        int station;
        const char* stat;
        const char* police;
        const char* stationAfter;
        std::array<int, 4> counts; // after, for a batch of 5 available items
    } cases[] = {
        {1, 0, "M", "", -1, "N", "M", "", {0, 0, 0, 5}},
        {1, 0, "S", "", 3, "N", "S", "3", {0, 0, 5, 5}},
        {1, 0, "D", "", -1, "N", "D", "", {0, 0, 0, 5}},
        {1, 3, "R", "5", -1, "R", "", "", {0, 0, 0, 5}},  // remote return: direct
        {1, 0, "R", "5", -1, "N", "R", "", {0, 0, 0, 5}}, // single station: a request
        {2, 0, "S", "", 3, "S", "", "3", {0, 0, 5, 5}},   // Root Mode: stored as chosen
        {2, 0, "U", "", 3, "U", "", "", {0, 5, 0, 5}},
        {1, 0, "N", "", 2, "N", "S", "2", {0, 0, 5, 5}}, // transfer
    };
    // Each case gets its own batch of the same five serials. The expected counters show that an N
    // with S in the police field counts as assigned, just like a plain S, whereas the other
    // requests count only in the total.
    for (const auto& c : cases) {
        const int b = batch(1, "AA001", 5);
        TInvSelectionEngine engine(*dm_);
        engine.Mode = c.mode;
        engine.StationType = c.stationType;
        QList<TInvSelectionEngine::Row> rows;
        for (int i = 1; i <= 5; ++i)
            rows.append({item(b, QString("AA00%1").arg(i)), "A", "Available"});
        EXPECT_EQ(engine.ApplyStatusToSelection(rows, c.request, c.reason, c.station), 5) << c.request;
        const int id = rows[0].DetailId;
        EXPECT_EQ(field(id, "IvStat"), c.stat) << c.request;
        // The engine updates the caller's rows as well as the table, so a list on screen can show
        // the new letter and caption without being read again.
        EXPECT_EQ(rows[0].Letter, c.stat);
        EXPECT_EQ(rows[0].Caption, StatusText(c.stat));
        EXPECT_EQ(field(id, "IvPoliceID"), c.police) << c.request;
        EXPECT_EQ(field(id, "StationID"), c.stationAfter) << c.request;
        // An origin is kept only for a request (N). A status stored directly, in mode 2 or as a
        // remote return, leaves it empty.
        EXPECT_EQ(field(id, "IvOrigStat"), c.mode == 2 || QString(c.stat) == "R" ? "" : "A") << c.request;
        EXPECT_EQ(counters(b), c.counts) << c.request;
        // Clears both tables so that the next case starts without these serials and batches.
        inv().execSql("delete from IvDetail");
        inv().execSql("delete from IvMaster");
    }
}

TEST_F(InvFixture, SelectionEngineSkipsUnchangedRows) {
    const int b = batch(1, "AA001", 2);
    TInvSelectionEngine engine(*dm_);
    engine.Mode = TInvSelectionEngine::RootMode;
    QList<TInvSelectionEngine::Row> rows{{item(b, "AA001"), "A", "Available"}, {424242, "A", "Available"}};
    EXPECT_EQ(engine.ApplyStatusToSelection(rows, "A", "", -1), 0);
    // Unassigned compares stations only (whatever the status).
    engine.Mode = TInvSelectionEngine::DailyMode;
    EXPECT_EQ(engine.ApplyStatusToSelection(rows, "U", "", -1), 0);
    // One, not two: the row with id 424242 has no item behind it and is not counted.
    EXPECT_EQ(engine.ApplyStatusToSelection(rows, "U", "", 2), 1);
    EXPECT_EQ(field(item(b, "AA001"), "IvPoliceID"), "U");
}

TEST_F(InvFixture, ReturnBatchTakesOnlyUsableItems) {
    const int b = batch(1, "AA001", 5);
    const char* stats[] = {"A", "S", "U", "P", "T"};
    for (int i = 0; i < 5; ++i)
        setItem(item(b, QString("AA00%1").arg(i + 1)), {{"IvStat", stats[i]}});
    // setItem() changed statuses without the counters; Resync brings them in line, giving one each
    // of available, unassigned and assigned.
    dm_->Resync();
    // Must follow Resync, which would move the available item to station 1 and clear the station
    // of the unassigned one.
    inv().execSql("update IvDetail set StationID = 2");
    EXPECT_EQ(counters(b), (std::array<int, 4>{1, 1, 1, 5}));
    TInvSelectionEngine engine(*dm_);
    engine.Mode = TInvSelectionEngine::DailyMode;
    // Takes A, S and U and leaves P and T. Reason 5 is stored without a question, the old station
    // 2 moves to OrigStationID, and all three counters fall to 0 while the count stays 5.
    EXPECT_EQ(engine.ReturnBatch(b), 3);
    for (const char* s : {"AA001", "AA002", "AA003"}) {
        EXPECT_EQ(field(item(b, s), "IvStat"), "N");
        EXPECT_EQ(field(item(b, s), "IvPoliceID"), "R");
        EXPECT_EQ(field(item(b, s), "IvReasonCode"), "5");
        EXPECT_EQ(field(item(b, s), "OrigStationID"), "2");
        EXPECT_EQ(field(item(b, s), "StationID"), "");
    }
    EXPECT_EQ(field(item(b, "AA002"), "IvOrigStat"), "S");
    EXPECT_EQ(field(item(b, "AA004"), "IvStat"), "P");
    EXPECT_EQ(counters(b), (std::array<int, 4>{0, 0, 0, 5}));
    EXPECT_TRUE(dm_->HasPendingUpdates());
}

// ---- new batches ---------------------------------------------------------------------------------

TEST_F(InvFixture, AddBatchExpandsAndRefuses) {
    // The last argument is the starting status: D adds to the count alone, an empty one makes the
    // items available.
    const int damaged = dm_->AddBatch("AA001", "AA003", 3, "PASS", "D");
    EXPECT_EQ(counters(damaged), (std::array<int, 4>{0, 0, 0, 3}));
    EXPECT_EQ(field(item(damaged, "AA003"), "IvStat"), "D");
    const int free = dm_->AddBatch("ABC997", "ABC999", 3, "VRP", "");
    EXPECT_EQ(counters(free), (std::array<int, 4>{3, 0, 0, 3}));
    EXPECT_GT(item(free, "ABC999"), 0);
    // The digits are at 999 and cannot step on into the letters, so a second serial after ABC999
    // is refused.
    EXPECT_THROW(dm_->AddBatch("ABC999", "ABD001", 2, "VRP", ""), inv::ESerialStep);
    EXPECT_THROW(dm_->AddBatch("AA001", "AA001", 0, "PASS", ""), std::invalid_argument);
    EXPECT_THROW(dm_->AddBatch("", "AA001", 1, "PASS", ""), std::invalid_argument);
    EXPECT_THROW(dm_->AddBatch("T1", "T2", 2, "TRUCK", ""), inv::ESerialStep); // no template
    EXPECT_EQ(inv().scalar("select count(*) from IvMaster").toInt(), 2);       // nothing half written
    // The range's upper end is included: the batch starts at ABC997, so a range ending there
    // overlaps and one ending at ABC996 does not.
    EXPECT_TRUE(dm_->OverlapsSeries(4, "ABC990", "ABC997"));
    EXPECT_FALSE(dm_->OverlapsSeries(4, "ABC990", "ABC996"));
}

// ---- order levels --------------------------------------------------------------------------------

TEST_F(InvFixture, OrderLevels) {
    const auto levels = [&](const QString& code, int mn, int mx, int pack) {
        inv().execSql(
            "insert into VuroInvPos (IvTagCode, IvMinLevel, IvMaxLevel, IvStandardPack) values (?, ?, ?, ?)",
            {code, mn, mx, pack});
    };
    // Writes a batch row with only an available count, plus an order line, so on-hand and on-order
    // can be set separately.
    const auto stock = [&](const QString& code, int available, int onOrder) {
        inv().execSql(
            "insert into IvMaster (MasterIdCode, IvTagCode, IvAvailable, IvUnassigned, IvAssigned) "
            "values (?, ?, ?, 0, 0)",
            {inv().scalar("select coalesce(max(MasterIdCode), 0) + 1 from IvMaster"), code, available});
        inv().execSql("insert into VuroPos (IvPoNumber, IvTagCode, IvCount) values (1, ?, ?)",
                      {code, onOrder});
    };
    EXPECT_FALSE(dm_->OrderNeeded());
    levels("T1", 50, 200, 25), stock("T1", 30, 10);
    levels("T2", 195, 200, 25), stock("T2", 180, 10);
    levels("T3", 50, 200, 1), stock("T3", 40, 10);
    levels("T4", 50, 200, 0), stock("T4", 27, 0);
    levels("T5", 50, 200, 25), stock("T5", 51, 0);
    // Stock plus orders is 30 + 10 = 40, below the minimum of 50. Filling up to 200 takes 160,
    // rounded down to whole packs of 25: 150.
    EXPECT_EQ(dm_->SuggestedOrderQty("T1"), 150);
    // 180 + 10 = 190 is under 195, and only 10 are missing. That is less than a pack, so one full
    // pack of 25 is suggested rather than nothing.
    EXPECT_EQ(dm_->SuggestedOrderQty("T2"), 25);
    // 40 + 10 is exactly the minimum of 50 and still triggers an order; T5 with 51 does not.
    EXPECT_EQ(dm_->SuggestedOrderQty("T3"), 150);
    EXPECT_EQ(dm_->SuggestedOrderQty("T4"), 173); // pack 0 rounds nothing
    EXPECT_EQ(dm_->SuggestedOrderQty("T5"), 0);
    EXPECT_EQ(dm_->SuggestedOrderQty("NONE"), 0);
    EXPECT_EQ(dm_->OnHandCount("T1"), 30);
    EXPECT_EQ(dm_->OnOrderCount("T1"), 10);
    EXPECT_TRUE(dm_->OrderNeeded());
}

TEST_F(InvFixture, UnsentReceiptsFilter) {
    const auto line = [&](int po, int count, int receipt, bool forced, bool modified) {
        inv().execSql(
            "insert into VuroPos (IvPoNumber, IvCount, IvReceiptCount, IvForceClose, IvLineModFlag) "
            "values (?, ?, ?, ?, ?)",
            {po, count, receipt, forced, modified});
    };
    line(99999999, 5, 3, false, true); // received without an order
    line(7, 0, 3, false, true);        // closed line
    line(8, 5, 3, false, false);       // sent already
    // Each of the three lines fails for one reason of its own: the order number, a count of 0, or
    // a cleared modified flag. A filter that lost any of these conditions would answer true here.
    EXPECT_FALSE(dm_->HasUnsentReceipts());
    line(9, 5, 0, true, true); // forced close not sent
    EXPECT_TRUE(dm_->HasUnsentReceipts());
}

// A counter that would go below 0 stays at 0 and the error log says so;
// unattended, the return reason is never asked (treated as Cancel).
TEST_F(InvFixture, CountersNeverGoNegativeAndUnattendedNeverAsks) {
    const int b = batch(1, "AA001", 2);
    // Forces the counter to disagree with the two available items, so the next reservation would
    // take it to -1.
    inv().execSql("update IvMaster set IvAvailable = 0 where MasterIdCode = ?", {b});
    int id = item(b, "AA001");
    dm_->SetItemStatus("V", id, "", "", "", "");
    EXPECT_EQ(counters(b)[0], 0);
    QFile log(AppPaths->LogsDir + "Error.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("IvAvailable = -1; set to 0."));

    bool asked = false;
    // The hook would record the question and answer yes. The item staying at A therefore shows
    // that an unattended run never reaches it.
    InvHooks().askReturnReason = [&](const QString&, QString&) { return asked = true; };
    RecordingMainWindow shell;
    shell.unattended = true;
    int other = item(b, "AA002");
    dm_->SetItemStatus("R", other, "", "", "", "");
    EXPECT_FALSE(asked);
    EXPECT_EQ(field(other, "IvStat"), "A");
}
