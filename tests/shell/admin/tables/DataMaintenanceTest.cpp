/*
 * Seeds a company's deal, archive, inquiry and stock tables, or its Backup and Printer folders,
 * runs the nightly archiving and purging steps on them, and checks what is left by reading back
 * the tables, the folder listings and the text of OvrNight.Log. In the deal, inquiry, file and
 * batch tests the clock stands still, so ages in days are exact and the cut-off day itself can be
 * tested. The interrupted runs happen in forked child processes that kill themselves from the step
 * hook, after which the parent inspects the same database and reruns the work. The last fixture
 * adds the stock services, to follow reserved and issued items when their deal leaves.
 */
#include "core/config/TLogFile.h"
#include "platform/Clock.h"
#include "shell/admin/tables/TDataMaintenance.h"
#include "shell/admin/tables/TFilePurge.h"
#include "host/InventoryServices.h"
#include "inventory/windows/TInvServices.h"
#include "tests/common/RegFixture.h"
#include "tests/inventory/InvFixture.h"

#include <QDir>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The time of day matters as well as the date: 60 days back is 10:30 on 14 January 2026, not
// midnight, which decides whether a file dated on the cut-off day goes.
const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 30));

// Puts the clock and the log on top of RegFixture. Both are held by pointer so that SetUp can
// create them once the base fixture is up and TearDown can drop them before the base is torn down.
class DataMaintenanceTest : public RegFixture {
protected:
    void SetUp() override
    {
        RegFixture::SetUp();
        clock_ = std::make_unique<plat::ScopedFixedClock>(kNow);
        log_ = std::make_unique<TLogFile>(root_.path(), QStringLiteral("OvrNight.Log"));
    }
    void TearDown() override
    {
        log_.reset();
        clock_.reset();
        // The hook is static and would outlive the test object, so it is cleared here; otherwise a
        // hook set by one test would still run in the next one's maintenance.
        TDataMaintenance::StepHook = nullptr;
        RegFixture::TearDown();
    }
    db::Database& comp() { return db::Database::atPath(ActiveCompany->Folder); }
    void deal(const QString& table, const QString& control, const QString& status, const QString& plate = "N",
              const QString& notary = {}, const QString& weight = {}, const QString& dmvDate = {})
    {
        // The table name goes in through arg() because SQL placeholders can stand for values only.
        // The same columns therefore have to exist in Regt and RegtPurge, as rows are seeded into
        // both.
        comp().execSql(QStringLiteral("INSERT INTO %1 (Control, TransactionStatus, PlateTagCode, NotaryDate, "
                                      "VehWeightOverride, DMVDate, Own1LastName) VALUES (?, ?, ?, ?, ?, ?, ?)")
                           .arg(table),
                       {control, status, plate, notary, weight, dmvDate, QStringLiteral("Owner ") + control});
    }
    QStringList controls(const QString& table)
    {
        // The inner query sorts, so results compare with a list written in order. An empty table
        // yields NULL, hence an empty string, and SkipEmptyParts turns that into an empty list
        // instead of a list with one empty entry. Control numbers must not contain spaces.
        return comp()
            .scalar(QStringLiteral("SELECT group_concat(Control, ' ') FROM (SELECT Control FROM %1 ORDER BY Control)").arg(table))
            .toString()
            .split(' ', Qt::SkipEmptyParts);
    }
    // Gives the yyyyMMdd form the DMVDate column is seeded with: daysAgo(30) is 20260213 and
    // daysAgo(31) is 20260212.
    static QString daysAgo(int n) { return kNow.addDays(-n).date().toString("yyyyMMdd"); }
    QString logText() { return QString::fromUtf8(testing_support::readFile(root_.path() + "/OvrNight.Log")); }

    std::unique_ptr<plat::ScopedFixedClock> clock_;
    std::unique_ptr<TLogFile> log_;
};

TEST_F(DataMaintenanceTest, StationTypesChooseWhatLeavesTheDealTable)
{
    // Type 0 moves complete (T) and void (X) deals to RegtPurge and leaves the pending C4. Types 1
    // and 4 drop C4 as well and archive nothing, so those three deals are in neither table
    // afterwards. Type 5 leaves the deal table alone.
    struct Case {
        int type;
        QStringList stay, archived;
    } cases[] = {
        {0, {"C1", "C3", "C4", "C5"}, {"C2", "C6"}},
        {1, {"C1", "C3", "C5"}, {}},
        {4, {"C1", "C3", "C5"}, {}},
        {5, {"C1", "C2", "C3", "C4", "C5", "C6"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The cases share one database, so both tables are emptied first; rows archived for type 0
        // would otherwise show up in the empty archive expected for type 1.
        comp().execSql("DELETE FROM Regt");
        comp().execSql("DELETE FROM RegtPurge");
        deal("Regt", "C1", "I");
        deal("Regt", "C2", "T");
        deal("Regt", "C3", "J");
        deal("Regt", "C4", "P");
        deal("Regt", "C5", "");
        deal("Regt", "C6", "X");
        Settings->SetStationType(c.type);
        // A count of 7 left from before proves that the run writes the 0 checked below and does
        // not merely leave the setting untouched.
        Settings->SetUnSubImgDealsCnt(ActiveCompany->QELCode, 7);
        TDataMaintenance(*log_).ArchiveFinishedDeals(*ActiveCompany);
        EXPECT_EQ(controls("Regt"), c.stay);
        EXPECT_EQ(controls("RegtPurge"), c.archived);
        // Only archiving stations count retained deals; others store 0.
        EXPECT_EQ(Settings->UnSubImgDealsCnt(ActiveCompany->QELCode), 0);
    }
}

TEST_F(DataMaintenanceTest, RetainedDealsStayAndAreCounted)
{
    Settings->SetStationType(0);
    Settings->SetRetainTrans(true);
    // The rows differ from R1 in one respect at a time, so each moved row shows one condition for
    // retaining a deal. R2 and R1 lie on either side of the start of 2024, and R6 shows that a
    // weight override of 1 does not prevent retention while R3's 2 does.
    deal("Regt", "R1", "T", "T", "20240102");      // kept
    deal("Regt", "R2", "T", "T", "20231231");      // moved: notarized too early
    deal("Regt", "R3", "T", "T", "20240102", "2"); // moved: weight override 2
    deal("Regt", "R4", "X", "T", "20240102");      // void: always moved
    deal("Regt", "R5", "T", "XI", "20240102");     // moved: not a retained plate kind
    deal("Regt", "R6", "T", "LR", "20250101", "1"); // kept
    // R2 is already in the archive with another notary date. The move has to replace that row, not
    // fail on it or keep it, which the check for 20231231 confirms.
    deal("RegtPurge", "R2", "T", "T", "19990101"); // replaced by the new copy
    // A second table holds further data under the same control number; it must be emptied of R3
    // when the deal moves, or the row would be left without its deal.
    comp().execSql("INSERT INTO Regt2 (Control, TradeTitle1) VALUES ('R3', 'trade')");
    TDataMaintenance(*log_).ArchiveFinishedDeals(*ActiveCompany);
    EXPECT_EQ(controls("Regt"), QStringList({"R1", "R6"}));
    EXPECT_EQ(controls("RegtPurge"), QStringList({"R2", "R3", "R4", "R5"}));
    EXPECT_EQ(comp().scalar("SELECT NotaryDate FROM RegtPurge WHERE Control = 'R2'").toString(), "20231231");
    EXPECT_EQ(comp().scalar("SELECT count(*) FROM Regt2").toInt(), 0);
    EXPECT_EQ(Settings->UnSubImgDealsCnt(ActiveCompany->QELCode), 2);
}

TEST_F(DataMaintenanceTest, ArchivePurgesKeepTheCutOffDay)
{
    Settings->SetStationType(0);
    Settings->SetRegPurgeDays(30);
    // The two purges divide the archive by plate kind. PurgeRegistrations takes A31 (31 days,
    // limit 30) but passes over X and XI rows however old they are; PurgeTempTags then takes X100
    // and XI61 at its own limit of 60 days. A30 and XI60 are exactly at their limits and stay.
    deal("RegtPurge", "A31", "T", "N", {}, {}, daysAgo(31));
    deal("RegtPurge", "A30", "T", "N", {}, {}, daysAgo(30));
    deal("RegtPurge", "X100", "T", "X", {}, {}, daysAgo(100));
    deal("RegtPurge", "XI10", "T", "XI", {}, {}, daysAgo(10));
    deal("RegtPurge", "XI61", "T", "XI", {}, {}, daysAgo(61));
    deal("RegtPurge", "XI60", "T", "XI", {}, {}, daysAgo(60));
    TDataMaintenance m(*log_);
    m.PurgeRegistrations(*ActiveCompany);
    EXPECT_EQ(controls("RegtPurge"), QStringList({"A30", "X100", "XI10", "XI60", "XI61"}));
    m.PurgeTempTags(*ActiveCompany);
    EXPECT_EQ(controls("RegtPurge"), QStringList({"A30", "XI10", "XI60"}));
    EXPECT_TRUE(logText().contains("Purging registration transactions greater than 30 days old from: " + ActiveCompany->Folder));
    EXPECT_TRUE(logText().contains("Purging Temp Tag transactions greater than 60 days old from: "));

    Settings->SetStationType(1); // F&I stations keep no archive to purge
    deal("RegtPurge", "B99", "T", "N", {}, {}, daysAgo(99));
    m.PurgeRegistrations(*ActiveCompany);
    EXPECT_TRUE(controls("RegtPurge").contains("B99"));
}

TEST_F(DataMaintenanceTest, RowErrorIsLoggedWithLevelAAndTheRestPurged)
{
    // Only the first element spells out std::pair; the list's element type is deduced from it and
    // the other braces convert to that type.
    for (const auto& [ref, age] : {std::pair{"Q1", 40}, {"Q2", 40}, {"Q3", 40}, {"Q4", 3}})
        comp().execSql("INSERT INTO InquiryArch (Reference, DMVDate) VALUES (?, ?)", {QString(ref), daysAgo(age)});
    // RAISE(ABORT) undoes the whole statement that fired the trigger. If the purge deleted all old
    // rows in one statement, Q1 and Q3 would come back together with Q2; that they are gone shows
    // the rows are deleted separately and the error does not end the run.
    comp().execSql("CREATE TRIGGER keepQ2 BEFORE DELETE ON InquiryArch WHEN old.Reference = 'Q2' "
                   "BEGIN SELECT RAISE(ABORT, 'row is locked'); END");
    TDataMaintenance(*log_).PurgeInquiries(*ActiveCompany);
    EXPECT_EQ(comp().scalar("SELECT group_concat(Reference, ' ') FROM InquiryArch").toString(), "Q2 Q4");
    EXPECT_TRUE(logText().contains("Purging inquiry records greater than 30 days old from "));
    EXPECT_TRUE(logText().contains(" A ")) << logText().toStdString();
    EXPECT_TRUE(logText().contains("Database error: ")) << logText().toStdString();
}

class InventoryPurge : public DataMaintenanceTest {
protected:
    // Writes one IvMaster row and an IvDetail row for each entry of `stats`, all with the same
    // change date. `count` and `available` are stored as given, not derived from `stats`, so a
    // test can make the master row disagree with its items.
    void batch(int id, int count, const QStringList& stats, const QDate& mod, int available = 0)
    {
        comp().execSql("INSERT INTO IvMaster (MasterIdCode, IvCount, IvAvailable, IvUnassigned, IvAssigned, IvModDate) "
                       "VALUES (?, ?, ?, 0, 0, ?)",
                       {id, count, available, mod});
        for (const QString& s : stats)
            comp().execSql("INSERT INTO IvDetail (IvMasterID, IvStat, IvModDate) VALUES (?, ?, ?)", {id, s, mod});
    }
    QList<int> batches()
    {
        QList<int> out;
        // With no batches left group_concat gives NULL, which becomes an empty list here.
        for (const QString& s : comp().scalar("SELECT group_concat(MasterIdCode) FROM IvMaster").toString().split(',', Qt::SkipEmptyParts))
            out << s.toInt();
        return out;
    }
};

TEST_F(InventoryPurge, BatchGoesOnlyWhenEveryItemIsDone)
{
    const QDate old = kNow.date().addDays(-200);
    // Batches 1 and 3 go. Batch 2 is held back by a single item in status A among ten, and batch 5
    // by the available count in its master row although both its items are T.
    batch(1, 10, QStringList(10, "T"), old);
    batch(2, 10, QStringList(9, "T") << "A", old);
    batch(3, 2, {"P", "V"}, old);                                 // pending and void for over 180 days
    batch(4, 2, {"T", "T"}, kNow.date().addDays(-10));            // changed too recently (30 days when unset)
    batch(5, 2, {"T", "T"}, old, 1);                              // still holds an available item
    Settings->SetStationType(0);
    TDataMaintenance(*log_).PurgeInventory(*ActiveCompany);
    EXPECT_EQ(batches(), QList<int>({2, 4, 5}));
    // What remains are the items of batches 2, 4 and 5, so the items of a purged batch have to go
    // with it.
    EXPECT_EQ(comp().scalar("SELECT count(*) FROM IvDetail").toInt(), 10 + 2 + 2);
    EXPECT_TRUE(logText().contains("Purging inventory records greater than 30 days old from: "));
}

TEST(PurgeDays, AbsentKeysTakeTheLongerDefault)
{
    testing_support::TempDataRoot root;
    TQELApplication paths("/opt/prog/plovan", root.path());
    // AppPaths points at a local object, so it has to be reset before the test returns or later
    // code would follow a dangling pointer.
    AppPaths = &paths;
    FreeIniFiles();
    EXPECT_EQ(TDataMaintenance::PurgeDays("InventoryPurgeDays", 30), 30);
    ConfigIniFile()->WriteInteger("APPLICATION", "InventoryPurgeDays", 5);
    EXPECT_EQ(TDataMaintenance::PurgeDays("InventoryPurgeDays", 30), 5);
    FreeIniFiles();
    AppPaths = nullptr;
}

TEST_F(DataMaintenanceTest, DatedFilesArePurgedByTheirNames)
{
    const QString backup = ActiveCompany->Folder + "/Backup";
    const QString printer = ActiveCompany->Folder + "/Printer";
    QDir().mkpath(backup);
    QDir().mkpath(printer);
    // With the clock at 15 March 2026 the three names begin with 20260113, 20260114 and 20260115.
    const QString old = kNow.date().addDays(-61).toString("yyyyMMdd");
    const QString edge = kNow.date().addDays(-60).toString("yyyyMMdd");
    const QString recent = kNow.date().addDays(-59).toString("yyyyMMdd");
    // The last three names do not begin with a date: two have none, and in the hidden one a dot
    // comes before it. They must survive whatever their age.
    for (const QString& n : {old + "pre.zip", edge + "post.zip", recent + "pre.zip", QString("notes.txt"),
                             QString("My backup.zip"), QString(".20200101x")})
        testing_support::writeFile(backup + "/" + n, "x");
    // Month 13 makes this no valid date, so the file stays, while its neighbour 20240101x.rpt
    // goes. The folder and the symbolic link below carry old dates but are not plain files, and
    // stay too.
    testing_support::writeFile(printer + "/20241350x.rpt", "x");
    testing_support::writeFile(printer + "/20240101x.rpt", "x");
    QDir().mkpath(printer + "/20200101dir");
    QFile::link(backup + "/" + recent + "pre.zip", printer + "/20200101link.rpt");

    // FilePurgeDays unset: 60. A name dated exactly 60 days back goes (now
    // minus 60 days is later than that date's midnight).
    TFilePurge(*log_).DoPurge(*ActiveCompany);
    // QDir::Hidden is needed to list the name that starts with a dot; without it the check could
    // not tell whether that file was kept.
    EXPECT_EQ(QDir(backup).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({".20200101x", recent + "pre.zip", "My backup.zip", "notes.txt"}));
    EXPECT_EQ(QDir(printer).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name),
              QStringList({"20200101dir", "20200101link.rpt", "20241350x.rpt"}));
    EXPECT_TRUE(logText().contains("Purging files more than 60 days old from " + backup));

    // A missing folder has nothing to purge.
    EXPECT_EQ(TFilePurge(*log_).PurgeDatedFiles(ActiveCompany->Folder + "/Nowhere", 1), 0);
}

// Real child processes killed in the middle of the work; after a rerun every
// deal is in exactly one table and no batch is half deleted.
TEST_F(DataMaintenanceTest, KilledRunsLeaveEveryRowWhole)
{
    Settings->SetStationType(0);
    {
        db::Transaction tx(comp());
        for (int i = 0; i < 100; ++i)
            deal("Regt", QString("K%1").arg(i, 3, 10, QChar('0')), "T");
        tx.commit();
    }
    // An open SQLite connection must not be carried across fork(), so all are closed first; comp()
    // looks its database up by path again afterwards in either process.
    db::Database::closeAll();
    const pid_t child = fork();
    if (child == 0) {
        // Set in the child only: fork() copies memory, so the parent's hook stays empty and its
        // rerun is not killed. SIGKILL cannot be caught and no destructor runs, much as in a power
        // cut of the program. Should the hook never fire, _exit ends the child without running the
        // fixture's teardown on the parent's files, and WIFSIGNALED then fails.
        TDataMaintenance::StepHook = [](const char*, int done) {
            if (done == 37)
                ::kill(::getpid(), SIGKILL);
        };
        TDataMaintenance(*log_).ArchiveFinishedDeals(*ActiveCompany);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Each deal is moved and committed by itself before the hook runs: killed at the 37th, the run
    // leaves 37 rows archived and 63 waiting, none lost or doubled. The rerun picks up those 63.
    EXPECT_EQ(controls("RegtPurge").size(), 37);
    EXPECT_EQ(controls("Regt").size(), 63);
    TDataMaintenance(*log_).ArchiveFinishedDeals(*ActiveCompany);
    EXPECT_EQ(controls("RegtPurge").size(), 100);
    EXPECT_TRUE(controls("Regt").isEmpty());

    // Inside the inventory purge: killed after a batch's items were deleted,
    // before the batch itself.
    const QDate old = kNow.date().addDays(-200);
    for (int id = 1; id <= 3; ++id) {
        comp().execSql("INSERT INTO IvMaster (MasterIdCode, IvCount, IvAvailable, IvUnassigned, IvAssigned, IvModDate) "
                       "VALUES (?, 2, 0, 0, 0, ?)", {id, old});
        for (int k = 0; k < 2; ++k)
            comp().execSql("INSERT INTO IvDetail (IvMasterID, IvStat, IvModDate) VALUES (?, 'T', ?)", {id, old});
    }
    db::Database::closeAll();
    const pid_t second = fork();
    if (second == 0) {
        TDataMaintenance::StepHook = [](const char* where, int done) {
            // QByteArray makes this a comparison of text; comparing the two char pointers would
            // not be reliable. The kill comes while the purge's deletions are still uncommitted,
            // so SQLite discards them and all 3 batches with their 6 items are there again.
            if (QByteArray(where) == "inventory-items" && done == 1)
                ::kill(::getpid(), SIGKILL);
        };
        TDataMaintenance(*log_).PurgeInventory(*ActiveCompany);
        ::_exit(0);
    }
    ::waitpid(second, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(comp().scalar("SELECT count(*) FROM IvMaster").toInt(), 3); // one transaction: all or nothing
    EXPECT_EQ(comp().scalar("SELECT count(*) FROM IvDetail").toInt(), 6);
    EXPECT_EQ(db::SchemaOps::integrityCheck(comp()).value(0), "ok");
    TDataMaintenance(*log_).PurgeInventory(*ActiveCompany);
    EXPECT_EQ(comp().scalar("SELECT count(*) FROM IvMaster").toInt(), 0);
    EXPECT_EQ(comp().scalar("SELECT count(*) FROM IvDetail").toInt(), 0);
}

} // namespace

// A deal leaving the deal table in the nightly maintenance gives back what
// the stock still holds for it, as the entry form's Delete does: its row's
// reserved items and any other item reserved for its number; items issued
// on it stay issued. Per station type: a deleting station (1) drops every
// finished or pending deal, an archiving one (0) the complete and void ones.
class DealStockPurgeTest : public InvFixture {
protected:
    void SetUp() override {
        InvFixture::SetUp();
        // Registers the address of a member of this fixture, so TearDown has to take it back
        // before the object is destroyed.
        setInventoryServices(&services_);
        log_ = std::make_unique<TLogFile>(root_.path(), QStringLiteral("OvrNight.Log"));
    }
    void TearDown() override {
        log_.reset();
        setInventoryServices(nullptr);
        InvFixture::TearDown();
    }
    // A deal row holding `plate` and `sticker` (ids, 0: none).
    void deal(const QString& control, const QString& status, int plate, int sticker) {
        db::Database::dbCompany().execSql(
            "insert into Regt (Control, TransactionStatus, PlateTagCode, PlateId, StickerId) values (?, ?, 'N', ?, ?)",
            {control, status, plate, sticker});
    }
    TInvServices services_;
    std::unique_ptr<TLogFile> log_;
};

// Three items of the plate batch are reserved: one for the pending deal, one issued on the
// complete deal, and one for the complete deal's number that no deal row mentions. The last can be
// found only by its number, not through the ids in the row.
TEST_F(DealStockPurgeTest, APurgedDealGivesBackWhatIsStillReservedForIt) {
    const struct {
        int stationType;
        const char* pendingPlate; // the pending deal's plate afterwards
        const char* issuedPlate;  // the complete deal's
        const char* orphan;       // an item reserved for the complete deal's number, held by no row
    } cases[] = {{1, "A", "T", "A"}, {0, "V", "T", "A"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stationType);
        db::Database::dbCompany().execSql("delete from Regt");
        db::Database::dbCompany().execSql("delete from RegtPurge");
        inv().execSql("delete from IvDetail");
        inv().execSql("delete from IvMaster");
        const int plates = batch(1, "AA001", 4);
        const int stickers = batch(2, "000100", 2);
        TInvRec pending, issued, orphan;
        pending.PlateItem = {true, 1, QString(), 0};
        pending.StickerItem = {true, 2, QString(), 0};
        issued.PlateItem = {true, 1, QString(), 0};
        orphan.PlateItem = {true, 1, QString(), 0};
        int failedText = 0;
        // Reserving comes before the deal rows are written because it fills in the DetailId values
        // those rows store.
        ASSERT_TRUE(services_.ReserveRec(pending, "N0000001", failedText));
        ASSERT_TRUE(services_.ReserveRec(issued, "T0000001", failedText));
        ASSERT_TRUE(services_.ReserveRec(orphan, "T0000001", failedText));
        // Turns the plate from reserved to issued; from then on it must keep status T even though
        // its deal leaves the table at both station types.
        services_.SetRecStatus(u'T', DealItemsOf(issued.PlateItem.DetailId, 0, 0, 0), "T0000001");
        deal("N0000001", "N", pending.PlateItem.DetailId, pending.StickerItem.DetailId);
        deal("T0000001", "T", issued.PlateItem.DetailId, 0);
        Settings->SetStationType(c.stationType);
        TDataMaintenance(*log_).ArchiveFinishedDeals(*ActiveCompany);
        EXPECT_EQ(field(pending.PlateItem.DetailId, "IvStat"), c.pendingPlate);
        EXPECT_EQ(field(pending.StickerItem.DetailId, "IvStat"), c.pendingPlate);
        EXPECT_EQ(field(issued.PlateItem.DetailId, "IvStat"), c.issuedPlate);
        EXPECT_EQ(field(orphan.PlateItem.DetailId, "IvStat"), c.orphan);
        // Of four plates one is issued for good. At type 1 the pending deal is dropped and its
        // plate returns, leaving 3 available; at type 0 that deal stays and keeps its plate,
        // leaving 2. The two stickers give 2 and 1 in the same way.
        EXPECT_EQ(counters(plates)[0], QString(c.pendingPlate) == "A" ? 3 : 2);
        EXPECT_EQ(counters(stickers)[0], QString(c.pendingPlate) == "A" ? 2 : 1);
    }
}
