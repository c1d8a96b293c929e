/*
 * Checks the row builders behind the inventory reports as plain functions, without dialog or
 * printer. SetUp spreads one batch of 100 stickers over two stations, and the database tests
 * change statuses or add a permit batch before they call a builder, since the builders read the
 * stock as it stands. The last test needs no database: it covers the file name taken from the
 * host's status answer and the parsing of the fetched lines.
 */
#include "printing/dealerinventory/DealerInvReports.h"
#include "tests/inventory/InvFixture.h"

#include <gtest/gtest.h>

namespace R = DealerInvReports;

// The report data over fixture stock: a batch of 100 stickers held by two
// stations, and a permit batch.
class DealerInvReportsTest : public InvFixture {
protected:
    void SetUp() override {
        InvFixture::SetUp();
        inv().execSql("insert into Stations (IvStationIdCode, Name, IvSecurityCode, IvTerminalId) values "
                      "(1, 'FRONT', 'S1', 'T1'), (2, ?, 'S2', 'T2')",
                      {QString("O'Neil \"East\"")});
        // The returned id is what later updates use to reach these items. Serials are compared as
        // text, which works because they are padded to six digits. Serials 1 to 20 get station 0
        // and still have to appear under FRONT.
        stickers_ = batch(2, "000001", 100);
        // 1-40 at station 1 (some without a station), 41-60 at 2, 61-100 at 1.
        inv().execSql("update IvDetail set StationID = case when IvSerial between '000041' and '000060' then 2 "
                      "when IvSerial <= '000020' then 0 else 1 end where IvMasterID = ?",
                      {stickers_});
    }
    int stickers_ = 0;
};

TEST_F(DealerInvReportsTest, MasterSplitsABatchByTheStationsHoldingIt) {
    inv().execSql("update IvDetail set IvStat = 'T' where IvMasterID = ? and IvSerial in ('000002', '000070')",
                  {stickers_});
    // Empty lists mean no limit by station or series. Station headings are rows of their own,
    // which is why the single station further down gives 2 rows for one range. A used item does
    // not split a range: 000002 just lowers the unused count of 1 to 40 from 40 to 39.
    const TRptCol rows = R::MasterRows({}, {});
    QStringList shown;
    for (const TRptColItem& r : rows)
        shown << (r.StationName.isEmpty()
                      ? QStringList{r.IvDescription, r.IvRcvdDate, r.IvRange, r.Used, r.Unused, r.IvCount}.join("|")
                      : "# " + r.StationName);
    EXPECT_EQ(shown, (QStringList{"# FRONT", "STICKER 2027|01/05/2026|000001 - 000040|1|39|40",
                                  "STICKER 2027|01/05/2026|000061 - 000100|1|39|40", "# O'Neil \"East\"",
                                  "STICKER 2027|01/05/2026|000041 - 000060|0|20|20"}));
    // A selected station by a name with quotes; a series no batch has.
    const TRptCol one = R::MasterRows({"O'Neil \"East\""}, {});
    ASSERT_EQ(one.size(), 2);
    EXPECT_EQ(one[1].IvRange, "000041 - 000060");
    EXPECT_TRUE(R::MasterRows({}, {"PERMIT"}).isEmpty());
}

TEST_F(DealerInvReportsTest, DetailBreaksPerStatusChangeWithDateAndSeriesOnChange) {
    inv().execSql("update IvDetail set IvStat = 'S' where IvMasterID = ? and IvSerial in ('000003', '000004')",
                  {stickers_});
    batch(4, "500001", 3, QDate(2026, 2, 1));
    // Series come out by description, so PERMIT stands before STICKER although its batch was added
    // later. The sticker runs of 2, 2 and 96 add up to the total of 100.
    const QStringList lines = R::DetailLines({}, R::ChosenLetters({}));
    const QStringList expected{
        "PERMIT           02/01/2026       500001     500003     AVAILABLE         3",
        "                                                        TOTAL             3",
        "STICKER 2027     01/05/2026       000001     000002     AVAILABLE         2",
        "                                  000003     000004     ASSIGNED          2",
        "                                  000005     000100     AVAILABLE        96",
        "                                                        TOTAL           100",
    };
    EXPECT_EQ(lines.join("\n").toStdString(), expected.join("\n").toStdString());
    // Only Assigned, and only the sticker series.
    R::StatusChoice choice;
    choice = R::StatusChoice{false, true, false, false, false, false, false, false, false};
    EXPECT_EQ(R::ChosenLetters(choice), "S");
    // The two lines are the assigned run and its total. Series 4 has stock but no assigned item,
    // so it gives no lines at all, not a total of 0.
    EXPECT_EQ(R::DetailLines({2}, "S").size(), 2);
    EXPECT_TRUE(R::DetailLines({4}, "S").isEmpty());
}

TEST_F(DealerInvReportsTest, StatusAndSummaryCounts) {
    const int permits = batch(4, "500001", 2);
    inv().execSql("update IvDetail set IvStat = 'N' where IvMasterID = ? and IvSerial = '500001'", {permits});
    inv().execSql("update IvDetail set IvStat = 'Z' where IvMasterID = ? and IvSerial = '500002'", {permits});
    const QList<SeriesStatusCounts> counts = R::StatusCounts();
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(counts[0].description, "PERMIT");
    int total = 0;
    for (QChar l : R::SummaryLetters()) total += counts[0].count(l);
    EXPECT_EQ(total, 0); // N and Z are neither shown nor totalled
    EXPECT_EQ(counts[1].count("A"), 100);
}

TEST(DealerInvReconcile, FileNamesAndRows) {
    const struct {
        QString line;
        QString name;
        bool refused;
    } cases[] = {
        {"0001D FILE=RECON01.TXT", "RECON01.TXT", false},
        {"0001D FILE=../x", "", true},
        {"0001D FILE=a/b", "", true},
        {"0001D FILE=C:\\x", "", true},
        {"0001D FILE=", "", true},
        {"0001D FILE=.hidden", "", true},
        {"0001X FILE=RECON01.TXT", "", false},
    };
    // A name that is empty, hidden or holds a path comes back empty with refused set. The last
    // case differs: 0001X marks no file line, so the name is empty but nothing was refused.
    for (const auto& c : cases) {
        bool refused = false;
        EXPECT_EQ(R::RemoteFileName({"0000 first line", c.line}, &refused), c.name) << c.line.toStdString();
        EXPECT_EQ(refused, c.refused) << c.line.toStdString();
    }
    const QList<ReconcileRow> rows = R::ReconcileRows({"2027, 000001 ,000100", "PASS,AB100", "", "VRP"});
    // Four lines give three rows: the blank one is dropped, fields are trimmed and missing ones
    // stay empty, so VRP keeps a row without serials.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].beginSerial, "000001");
    EXPECT_EQ(rows[0].endSerial, "000100");
    EXPECT_EQ(rows[1].endSerial, "");
    EXPECT_EQ(rows[2].series, "VRP");
}
