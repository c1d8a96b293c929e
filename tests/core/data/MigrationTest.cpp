#include "core/data/TDataMigration.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELIniFile.h"
#include "core/data/DealLayoutMarks.h"
#include "platform/CiPath.h"
#include "platform/Clock.h"
#include "tests/core/data/GenTableSupport.h"
#include "tests/support/UpdatesSeen.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

using namespace gentable_test;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

class MigrationTest : public DataRootTest {
protected:
    // The day an archive copy of an earlier migration is named after.
    plat::ScopedFixedClock clock_{QDateTime(QDate(2026, 3, 14), QTime(10, 0))};

    void SetUp() override {
        DataRootTest::SetUp();
        ConfigIniFileAt(AppPaths->DataRoot);
        Settings = &settings_;
        buildDataRoot();
    }
    void TearDown() override {
        Settings = nullptr;
        FreeIniFiles();
        DataRootTest::TearDown();
    }

    // A deal row in Regt of a folder.
    void addDeal(const QString& folder, const QString& control, const QString& tax = QString()) {
        db::Table t(db::Database::atPath(folder), "Regt");
        t.open();
        t.append();
        t["Control"].setAsString(control);
        t["Own1LastName"].setAsString("OWNER OF " + control);
        t["Tax"].setAsString(tax);
        t["LuxuryTax"].setAsString("T1" + control.right(4));
        t["DockTax"].setAsString("TITLE2");
        t["Section9"].setAsString("CERT-" + control);
        t["PlateType"].setAsString("PASS");
        t["TradePlateType"].setAsString("TRK");
        t["PlateId"].setAsInteger(42);
        t["ProcessingDate"].setAsDate(QDate(2026, 3, 4));
        t.post();
        t.close();
    }

    QString listPath() const { return AppPaths->UpdatesDir + "MigrationTable.Txt"; }

    TGlobal settings_;
};

} // namespace

TEST_F(MigrationTest, NewInstallationRunsEveryStepOnceAndAdvancesTheSettings) {
    writeFile(listPath(), QByteArray());
    db::Database::atPath(data()).execSql(
        "insert into CMFDMVMAPPING (CMF, Name, DMVCode) values ('QEL00002', 'X', 'D12345')");
    addDeal(company(1), "A0000001", "12345");
    db::Database& c2 = db::Database::atPath(company(2));
    c2.execSql("insert into VuroPos (IvPoNumber, IvDMVPoNumber) values (1, NULL)");
    c2.execSql("insert into VuroPos (IvPoNumber, IvDMVPoNumber) values (2, 777)");
    c2.execSql("insert into Inquiry (Reference, VIN) values ('R1', '1HGCM82633A004352')");

    UpgradeTables();

    EXPECT_EQ(settings_.CompanyTableUpdate(), 0);
    EXPECT_EQ(settings_.OldPoClear(), 0);
    EXPECT_EQ(settings_.MigrateRegt2(), 0);
    EXPECT_EQ(settings_.AddColumnsToTable(), 4);
    EXPECT_EQ(settings_.UpdateTaxData(), 1);
    EXPECT_EQ(settings_.TableRecreateWithData(), 2);

    db::Database& d = db::Database::atPath(data());
    EXPECT_EQ(d.scalar("select DMVLicense from Company where CompanyId = 2").toString(), "D12345");
    EXPECT_TRUE(d.scalar("select DMVLicense from Company where CompanyId = 1").isNull());
    EXPECT_EQ(c2.scalar("select count(*) from VuroPos").toInt(), 1);
    EXPECT_EQ(c2.scalar("select IvPoNumber from VuroPos").toInt(), 2);
    db::Database& c1 = db::Database::atPath(company(1));
    EXPECT_EQ(c1.scalar("select LocalTax from Regt where Control = 'A0000001'").toString(), "12345");
    EXPECT_EQ(c1.scalar("select TradeTitle1 from Regt2 where Control = 'A0000001'").toString(), "T10001");
    EXPECT_EQ(c1.scalar("select CertFile from Regt2 where Control = 'A0000001'").toString(), "CERT-A0000001");
    EXPECT_EQ(c1.scalar("select OldPlateType from Regt2 where Control = 'A0000001'").toString(), "TRK");
    // Regt2 and the inquiry tables were re-created with archive copies; rows kept.
    for (int c : {1, 2}) {
        EXPECT_TRUE(TGenTable::TableExists(company(c) + "ARK/", "Regt2")) << c;
        for (const char* t : {"Inquiry", "InquiryArch", "InquiryReg"})
            EXPECT_TRUE(TGenTable::TableExists(company(c) + "ARK/", t)) << t;
    }
    EXPECT_TRUE(TGenTable::TableExists(base() + "ARK/", "Regt2"));
    EXPECT_TRUE(TGenTable::TableExists(base() + "ARK/", "Inquiry"));
    EXPECT_EQ(c2.scalar("select VIN from Inquiry where Reference = 'R1'").toString(), "1HGCM82633A004352");
    EXPECT_EQ(columnNames(company(2), "Inquiry").size(), 255);
    EXPECT_EQ(c1.scalar("select count(*) from Regt2").toInt(), 1);
    EXPECT_FALSE(QFileInfo::exists(TDataMigration::ErrorLogPath()));

    // A second start changes nothing.
    UpgradeTables();
    EXPECT_EQ(c1.scalar("select count(*) from Regt2").toInt(), 1);
    EXPECT_EQ(c2.scalar("select count(*) from VuroPos").toInt(), 1);
}

TEST_F(MigrationTest, StructureListRecreatesTheTableEverywhereKeepingEveryRow) {
    addDeal(company(1), "A0000001");
    addDeal(company(1), "A0000002");
    addDeal(company(2), "B0000001");
    addDeal(base(), "Z0000001");
    // An older layout: two columns missing, the marker in the middle.
    for (const QString& f : {company(1), company(2), base()})
        db::SchemaOps::dropColumn(db::Database::atPath(f), "Regt", "QELL2");
    writeFile(listPath(), "regt.DB\r\nNoSuchTable.db\r\nAIPostStatus.db\r\n");

    TGenTable gen;
    TDataMigration m(gen);
    EXPECT_TRUE(m.MigrateStructures());

    for (const QString& f : {company(1), company(2), base()}) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_EQ(columnNames(f, "Regt"), columnNames(company(1), "RegtComm"));
        EXPECT_TRUE(TGenTable::TableExists(f + "ARK/", "Regt"));
    }
    db::Table t(db::Database::atPath(company(1)), "Regt");
    t.open();
    ASSERT_EQ(t.recordCount(), 2);
    t.first();
    EXPECT_EQ(t["Control"].asString(), "A0000001");
    EXPECT_EQ(t["Own1LastName"].asString(), "OWNER OF A0000001");
    EXPECT_EQ(t["Section9"].asString(), "CERT-A0000001");
    EXPECT_EQ(t["PlateId"].asInteger(), 42);
    EXPECT_EQ(t["ProcessingDate"].asDate(), QDate(2026, 3, 4));
    t.next();
    EXPECT_EQ(t["Control"].asString(), "A0000002");
    t.close();
    EXPECT_EQ(rowCount(base(), "Regt"), 1);
    EXPECT_EQ(readFile(listPath()), QByteArray());

    // A second migration of the same table in a later version runs too: the
    // archive copy of the first is kept under a dated name.
    db::SchemaOps::dropColumn(db::Database::atPath(company(2)), "Regt", "QELL1");
    writeFile(listPath(), "REGT.DB\n");
    EXPECT_TRUE(m.MigrateStructures());
    EXPECT_TRUE(columnNames(company(2), "Regt").contains("QELL1"));
    EXPECT_EQ(rowCount(company(2), "Regt"), 1);
    const QString dated = "Regt_20260314";
    EXPECT_TRUE(TGenTable::TableExists(company(2) + "ARK/", "Regt"));
    EXPECT_TRUE(TGenTable::TableExists(company(2) + "ARK/", dated));
    EXPECT_EQ(readFile(listPath()), QByteArray());
}

// Seeded reference tables: the seed rows are the truth, the user's own rows
// are carried over, nothing is doubled and no key is violated; a second
// migration in a later version runs as well.
TEST_F(MigrationTest, SeededTablesMigrateWithoutDuplicatesKeepingUserRows) {
    const int bodies = rowCount(tbls(), "Body");
    const int makes = rowCount(tbls(), "Make");
    ASSERT_GT(bodies, 0);
    ASSERT_GT(makes, 0);
    db::Database& t = db::Database::atPath(tbls());
    const QString seedBody = t.scalar("select POLKBodyCode from Body order by POLKBodyCode").toString();
    t.execSql("update Body set DMVBodyDesc = 'CHANGED BY USER' where POLKBodyCode = ?", {seedBody});
    t.execSql("insert into Body (POLKBodyCode, DMVBodyDesc) values ('ZZ9', 'OUR OWN BODY')");
    t.execSql("insert into Make (DMVMakeCode, FullName) values ('ZZMK', 'OUR OWN MAKE')");

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        errors_.clear();
        writeFile(listPath(), "Body.db\r\nMake.db\r\n");
        TGenTable gen;
        TDataMigration m(gen);
        ASSERT_TRUE(m.MigrateStructures()) << readFile(TDataMigration::ErrorLogPath()).constData();
        EXPECT_EQ(rowCount(tbls(), "Body"), bodies + 1);
        EXPECT_EQ(rowCount(tbls(), "Make"), makes + 1);
        EXPECT_EQ(t.scalar("select DMVBodyDesc from Body where POLKBodyCode = 'ZZ9'").toString(), "OUR OWN BODY");
        EXPECT_EQ(t.scalar("select FullName from Make where DMVMakeCode = 'ZZMK'").toString(), "OUR OWN MAKE");
        EXPECT_NE(t.scalar("select DMVBodyDesc from Body where POLKBodyCode = ?", {seedBody}).toString(),
                  "CHANGED BY USER");
        EXPECT_EQ(readFile(listPath()), QByteArray());
        // The skipped archived rows are counted in the log.
        const QString skippedBodies = QString("%1Body re-created: %2 archived row(s)").arg(tbls()).arg(bodies);
        EXPECT_TRUE(errors_.filter(skippedBodies).size() == 1) << errors_.join('\n').toStdString();
    }
    EXPECT_TRUE(TGenTable::TableExists(tbls() + "ARK/", "Body"));
    EXPECT_TRUE(TGenTable::TableExists(tbls() + "ARK/", "Body_20260314"));
}

// A run that stopped after archiving and before re-creating (the archive copy
// is there, the table untouched, the list unchanged) is completed at the next start.
TEST_F(MigrationTest, StopBetweenArchiveAndRecreationIsCompletedNextStart) {
    addDeal(company(1), "A0000001");
    db::SchemaOps::dropColumn(db::Database::atPath(company(1)), "Regt", "QELL2");
    QDir().mkpath(company(1) + "ARK");
    db::SchemaOps::copyTable(db::Database::atPath(company(1)), "Regt", db::Database::atPath(company(1) + "ARK/"));
    writeFile(listPath(), "Regt.db\r\n");

    TGenTable gen;
    TDataMigration m(gen);
    EXPECT_TRUE(m.MigrateStructures());
    EXPECT_TRUE(columnNames(company(1), "Regt").contains("QELL2"));
    EXPECT_EQ(rowCount(company(1), "Regt"), 1);
    EXPECT_EQ(readFile(listPath()), QByteArray());
}

TEST_F(MigrationTest, IvMasterRecreationCarriesItsDetailsAndSeriesAreRekeyed) {
    db::Database& c1 = db::Database::atPath(company(1));
    // Batches 4 and 7 (after deletions), details pointing at them.
    c1.execSql("insert into IvMaster (MasterIdCode, IvSelectID, IvTagCode) values (4, 901, 'OLD')");
    c1.execSql("insert into IvMaster (MasterIdCode, IvSelectID, IvTagCode) values (7, 10, 'STK')");
    for (int master : {4, 4, 7})
        c1.execSql("insert into IvDetail (IvMasterID, IvSerial) values (?, ?)",
                   {master, QString("S%1").arg(master)});
    writeFile(listPath(), "IvMaster.db\n");

    TGenTable gen;
    TDataMigration m(gen);
    EXPECT_TRUE(m.MigrateStructures());

    EXPECT_EQ(c1.scalar("select count(*) from IvMaster").toInt(), 2);
    const int newOf4 = c1.scalar("select MasterIdCode from IvMaster where IvTagCode = 'PAS'").toInt();
    const int newOf7 = c1.scalar("select MasterIdCode from IvMaster where IvTagCode = 'STK'").toInt();
    EXPECT_NE(newOf4, newOf7);
    EXPECT_EQ(c1.scalar("select count(*) from IvDetail where IvMasterID = ?", {newOf4}).toInt(), 2);
    EXPECT_EQ(c1.scalar("select count(*) from IvDetail where IvMasterID = ?", {newOf7}).toInt(), 1);
    EXPECT_EQ(c1.scalar("select IvSerial from IvDetail where IvMasterID = ?", {newOf7}).toString(), "S7");
    // The old series 901 was re-keyed to 1 with its tag data from IvSelect.
    EXPECT_EQ(c1.scalar("select IvSelectID from IvMaster where MasterIdCode = ?", {newOf4}).toInt(), 1);
    EXPECT_EQ(c1.scalar("select IvDescription from IvMaster where MasterIdCode = ?", {newOf4}).toString(),
              "PASSENGER PLATE");
    EXPECT_EQ(c1.scalar("select IvSelectID from IvMaster where MasterIdCode = ?", {newOf7}).toInt(), 10);
}

TEST_F(MigrationTest, FailedRecreationLeavesTheTableAndTheListAndLogsTheFailure) {
    // A Regt2 of an earlier layout holding a deal row without its key: the new
    // layout refuses the blank key.
    db::Database& c1 = db::Database::atPath(company(1));
    c1.execSql("drop table Regt2");
    c1.execSql("create table Regt2 (Control VARCHAR(8), PlateType VARCHAR(10))");
    c1.execSql("insert into Regt2 values (NULL, 'X'), ('A0000001', 'Y')");
    writeFile(listPath(), "Regt2.db\nBody.db\n");
    TGenTable gen;
    TDataMigration m(gen);
    EXPECT_FALSE(m.MigrateStructures());
    EXPECT_EQ(rowCount(company(1), "Regt2"), 2);
    EXPECT_EQ(columnNames(company(1), "Regt2"), QStringList({"Control", "PlateType"}));
    EXPECT_FALSE(TGenTable::TableExists(company(1) + "ARK/", "Regt2"));
    EXPECT_EQ(readFile(listPath()), QByteArray("Regt2.db\nBody.db\n"));
    const QString log = QString::fromLatin1(readFile(TDataMigration::ErrorLogPath()));
    EXPECT_TRUE(log.startsWith(company(1) + "Regt2.db\r\nField 'Control' must have a value.")) << log.toStdString();
    EXPECT_EQ(log.count("\r\n"), 2);

    // A column whose type changed stays empty in the re-created table; the row is kept.
    db::Database::atPath(company(2)).execSql("drop table Inquiry");
    db::Database::atPath(company(2)).execSql("create table Inquiry (Reference integer)");
    db::Database::atPath(company(2)).execSql("insert into Inquiry values (1)");
    EXPECT_TRUE(m.RecreateWithArchive(TableDefs::tiInquiry));
    EXPECT_EQ(rowCount(company(2), "Inquiry"), 1);
    EXPECT_TRUE(db::Database::atPath(company(2)).scalar("select Reference from Inquiry").isNull());
}

TEST_F(MigrationTest, Regt2MigrationSkipsDealsThatHaveTheirRow) {
    addDeal(company(1), "A0000001");
    addDeal(company(1), "A0000002");
    db::Database::atPath(company(1))
        .execSql("insert into Regt2 (Control, PlateType) values ('A0000001', 'KEEP')");
    TGenTable gen;
    TDataMigration m(gen);
    EXPECT_TRUE(m.MigrateRegt2());
    db::Database& c1 = db::Database::atPath(company(1));
    EXPECT_EQ(c1.scalar("select count(*) from Regt2").toInt(), 2);
    EXPECT_EQ(c1.scalar("select PlateType from Regt2 where Control = 'A0000001'").toString(), "KEEP");
    EXPECT_EQ(c1.scalar("select PlateType from Regt2 where Control = 'A0000002'").toString(), "PASS");
}

// Station 1 of a company is "THIS STATION", the name the options dialog's
// station rules require. A data root set up by an older version named it
// "MAIN STATION" (in its tables, and in the seed file it keeps in TBLS, from
// which later companies are seeded): the start-up upkeep renames that row,
// and only that row, in every company and in a company made afterwards. A
// station 1 the site named otherwise, or a list where another row already
// carries the name, stays as it is.
TEST_F(MigrationTest, StationOneSeededAsMainStationIsNamedThisStation) {
    struct Case {
        const char* what;
        int company;
        QStringList names; // Stations rows in id order, before the start
        QStringList after;
    };
    addCompany(3, "QEL00003");
    TGenTable::CreateCompanyTables(false);
    const Case cases[] = {
        {"the old seed's name", 1, {"MAIN STATION", "F&I DESK"}, {"THIS STATION", "F&I DESK"}},
        {"a name the site gave", 2, {"FRONT OFFICE"}, {"FRONT OFFICE"}},
        {"the name taken by another row", 3, {"MAIN STATION", "THIS STATION"}, {"MAIN STATION", "THIS STATION"}},
    };
    const auto names = [&](int id) {
        QStringList out;
        db::Query q(db::Database::atPath(company(id)));
        q.addSql("select Name from Stations order by IvStationIdCode");
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.fields().at(0)->asString();
        q.close();
        return out;
    };
    for (const Case& c : cases) {
        db::Database& d = db::Database::atPath(company(c.company));
        d.execSql("delete from Stations");
        for (int i = 0; i < c.names.size(); ++i)
            d.execSql("insert into Stations (IvStationIdCode, Name) values (?, ?)", {i + 1, c.names[i]});
    }
    UpgradeTables();
    for (const Case& c : cases)
        EXPECT_EQ(names(c.company), c.after) << c.what;

    // A company made on a root whose TBLS still holds the old seed file.
    writeFile(plat::ciPath(tbls() + "Stations.txt"), "Name,IvSecurityCode,IvTerminalId\r\nMAIN STATION,,\r\n");
    addCompany(4, "QEL00004");
    TGenTable::CreateNewCompanyTables(company(4));
    EXPECT_EQ(names(4), QStringList{"THIS STATION"});
}

// The seed file the program ships names station 1 as the rules want it.
TEST_F(MigrationTest, TheShippedStationSeedNamesThisStation) {
    EXPECT_EQ(db::Database::atPath(company(1)).scalar("select Name from Stations where IvStationIdCode = 1").toString(),
              "THIS STATION");
}

// A temporary tag's status, police report and co-owner's licence state were
// kept in the second lessee's columns, and an unsent 60-day deal's transfer
// tag number in its Plate (whether or not its type was chosen): each start
// moves what surely is the tag's into its own columns (TempTagColumns), in
// every deal table, and leaves a lessee's values (a second lessee's date of
// birth among them), a value beside one stored in the tag's column, a tag
// the host issued, an offline tag and every other deal as they are. Every
// stored field of each row is compared; a second start changes nothing.
TEST_F(MigrationTest, ATemporaryTagsValuesLeaveTheSecondLesseesColumns) {
    using Row = QList<std::pair<QString, QString>>;
    struct Case {
        const char* what;
        const char* table;
        Row stored;
        Row after; // the fields that change, with their values after the start
    };
    const Case cases[] = {
        {"a stolen tag's report", "Regt",
         {{"Control", "T1"}, {"PlateTagCode", "X"}, {"TransactionStatus", "T"}, {"Plate", "T100001"},
          {"Lease2NameType", "5"}, {"Lease2MiddleName", "PR4471"}, {"Lease2FirstName", "BCPD"}},
         {{"Lease2NameType", ""}, {"Lease2MiddleName", ""}, {"Lease2FirstName", ""}, {"EmisOdom", "5"},
          {"LeaseMailCity", "PR4471"}, {"LeaseSupp1", "BCPD"}}},
        {"an in-transit tag in the archive", "RegtPurge",
         {{"Control", "T2"}, {"PlateTagCode", "XI"}, {"TransactionStatus", "T"}, {"Lease2NameType", "2"}},
         {{"Lease2NameType", ""}, {"EmisOdom", "2"}}},
        {"a lease's second lessee", "Regt",
         {{"Control", "T3"}, {"PlateTagCode", "X"}, {"TransactionStatus", "T"}, {"Own1Type", "L"},
          {"LeaseNames", "2"}, {"Lease2NameType", "I"}, {"Lease2Name", "DOE"}, {"Lease2FirstName", "PAUL"},
          {"Lease2MiddleName", "Q"}},
         {}},
        {"a status beside a second lessee", "Regt",
         {{"Control", "T4"}, {"PlateTagCode", "X"}, {"TransactionStatus", "T"}, {"LeaseNames", "2"},
          {"Lease2NameType", "1"}, {"Lease2Name", "DOE"}, {"Lease2FirstName", "PAUL"}},
         {{"Lease2NameType", ""}, {"EmisOdom", "1"}}},
        {"a title deal's second lessee", "Regt",
         {{"Control", "T5"}, {"PlateTagCode", "N"}, {"LeaseNames", "1"}, {"Lease2NameType", "1"},
          {"Lease2FirstName", "PAUL"}},
         {}},
        {"an unsent transfer", "Regt",
         {{"Control", "T6"}, {"PlateTagCode", "X"}, {"TransactionStatus", "N"}, {"Plate", "2DX4817"},
          {"Lien1FirstName", "2027 4418203"}},
         {{"Plate", ""}, {"RepPlate", "2DX4817"}}},
        {"a sent tag with a transfer type", "Regt",
         {{"Control", "T7"}, {"PlateTagCode", "X"}, {"TransactionStatus", "T"}, {"Plate", "T500002"}},
         {}},
        {"a stolen tag's new deal, unsent", "Regt",
         {{"Control", "T8"}, {"PlateTagCode", "X"}, {"TransactionStatus", "J"}, {"Plate", "T500002"},
          {"Lease2NameType", "5"}},
         {{"Lease2NameType", ""}, {"EmisOdom", "5"}}},
        {"an unsent transfer typed before its type", "Regt",
         {{"Control", "T9"}, {"PlateTagCode", "X"}, {"TransactionStatus", "N"}, {"Plate", "T500003"}},
         {{"Plate", ""}, {"RepPlate", "T500003"}}},
        {"an in-transit deal's transfer, without a detail row", "Regt",
         {{"Control", "TB"}, {"PlateTagCode", "XI"}, {"TransactionStatus", "O"}, {"Plate", "8CT2291"}},
         {{"Plate", ""}, {"RepPlate", "8CT2291"}}},
        {"an offline tag", "Regt",
         {{"Control", "TC"}, {"PlateTagCode", "X"}, {"TransactionStatus", "N"}, {"Plate", "T600004"},
          {"OwnA2Suffix", "T600004"}},
         {}},
        {"a sent in-transit tag", "Regt",
         {{"Control", "TD"}, {"PlateTagCode", "XI"}, {"TransactionStatus", "T"}, {"Plate", "T600005"}},
         {}},
        {"a title deal's plate", "Regt",
         {{"Control", "TE"}, {"PlateTagCode", "T"}, {"TransactionStatus", "N"}, {"Plate", "3FK2209"}},
         {}},
        {"a jurisdiction too long for its column", "Regt",
         {{"Control", "TA"}, {"PlateTagCode", "X"}, {"TransactionStatus", "T"},
          {"Lease2FirstName", "BALTIMORE COUNTY PD"}},
         {}},
        {"a co-owner's licence", "Regt",
         {{"Control", "C1"}, {"PlateTagCode", "X"}, {"TransactionStatus", "N"}, {"Own1Type", "I"},
          {"OwnNames", "2"}, {"Lease2DOB", "VA"}},
         {{"Lease2DOB", ""}, {"Own1TimeZIP", "VA"}}},
        {"an in-transit tag's, in the archive", "RegtPurge",
         {{"Control", "C2"}, {"PlateTagCode", "XI"}, {"TransactionStatus", "T"}, {"Own1Type", "C"},
          {"OwnNames", "2"}, {"Lease2DOB", "OC"}},
         {{"Lease2DOB", ""}, {"Own1TimeZIP", "OC"}}},
        {"a sent tag's, among the corrections", "RegtCorr",
         {{"Control", "C3"}, {"PlateTagCode", "X"}, {"TransactionStatus", "T"}, {"Own1Type", "I"},
          {"Lease2DOB", "MD"}},
         {{"Lease2DOB", ""}, {"Own1TimeZIP", "MD"}}},
        {"a lease's second lessee", "Regt",
         {{"Control", "C4"}, {"PlateTagCode", "X"}, {"TransactionStatus", "T"}, {"Own1Type", "L"},
          {"LeaseNames", "2"}, {"Lease2Name", "DOE"}, {"Lease2FirstName", "PAUL"}, {"Lease2DOB", "19800101"}},
         {}},
        {"an imported lease's second lessee", "RegtImport",
         {{"Control", "C5"}, {"PlateTagCode", "X"}, {"Own1Type", "L"}, {"LeaseNames", "2"},
          {"Lease2Name", "DOE"}, {"Lease2DOB", "JO"}},
         {}},
        {"two letters beside a second lessee", "Regt",
         {{"Control", "C6"}, {"PlateTagCode", "X"}, {"TransactionStatus", "N"}, {"Own1Type", "I"},
          {"Lease2Name", "DOE"}, {"Lease2DOB", "VA"}},
         {}},
        {"a licence beside a stored one", "Regt",
         {{"Control", "C7"}, {"PlateTagCode", "X"}, {"TransactionStatus", "N"}, {"Own1Type", "I"},
          {"Lease2DOB", "VA"}, {"Own1TimeZIP", "PA"}},
         {}},
        {"a title deal", "Regt",
         {{"Control", "C8"}, {"PlateTagCode", "N"}, {"Own1Type", "I"}, {"Lease2DOB", "VA"}},
         {}},
        {"no state code", "Regt",
         {{"Control", "C9"}, {"PlateTagCode", "X"}, {"TransactionStatus", "N"}, {"Own1Type", "I"},
          {"Lease2DOB", "va"}},
         {}},
    };
    db::Database& c1 = db::Database::atPath(company(1));
    for (const Case& c : cases) {
        db::Table t(c1, c.table);
        t.open();
        t.append();
        for (const auto& [field, value] : c.stored)
            t[field].setAsString(value);
        t.post();
        t.close();
    }
    // The transfer type the unsent transfer and the sent tag hold; the deal
    // whose number was typed before its type has an empty detail row.
    c1.execSql("insert into Regt2 (Control) values ('T9')");
    for (const char* control : {"T6", "T7", "T8"})
        c1.execSql("insert into Regt2 (Control, PlateType) values (?, 'PASSENGER')", {QString(control)});
    const auto row = [&](const char* table, const QString& control) {
        QStringList fields;
        db::Query q(c1);
        q.setSql(QString("select * from %1 where Control = :c").arg(table));
        q.setParam("c", control);
        q.open();
        for (db::Field* f : q.fields())
            fields << f->name() + "=" + f->asString();
        return fields;
    };
    QList<QStringList> expected;
    for (const Case& c : cases) {
        QStringList fields = row(c.table, c.stored.first().second);
        for (const auto& [field, value] : c.after)
            for (QString& f : fields)
                if (f.section('=', 0, 0) == field)
                    f = field + "=" + value;
        expected << fields;
    }
    TGenTable gen;
    TDataMigration m(gen);
    for (int start = 1; start <= 2; ++start) {
        UpdatesSeen updates(company(1));
        EXPECT_TRUE(m.MoveTempTagColumns());
        for (int i = 0; i < int(std::size(cases)); ++i)
            EXPECT_EQ(row(cases[i].table, cases[i].stored.first().second), expected[i])
                << cases[i].what << ", start " << start;
        if (start == 2) {
            EXPECT_TRUE(updates.byTable().isEmpty()) << "a moved file's deals are not read again";
        }
    }

    // The move runs once: a number the deal's Plate holds after it (the
    // tag the host issued at the send) stays there at every later start.
    c1.execSql("update Regt set Plate = 'T900009' where Control = 'T9'");
    const QStringList issued = row("Regt", "T9");
    EXPECT_TRUE(m.MoveTempTagColumns());
    EXPECT_EQ(row("Regt", "T9"), issued);

    // The file as an earlier version left it (an old backup put back): no
    // mark, a status in the lessee's column; the next start moves it.
    c1.execSql("update Regt set Lease2NameType = '5', EmisOdom = '' where Control = 'T1'");
    c1.execSql("PRAGMA user_version = 0");
    EXPECT_TRUE(m.MoveTempTagColumns());
    EXPECT_EQ(row("Regt", "T1"), expected[0]);
}

// An earlier direct import wrote a lessee's first and middle name into the
// columns the Lessee page binds to the second lessee's customer ID and date
// of birth, and an earlier conversion of a temporary tag moved a lease's
// lessee into the second owner. A start puts such names in front of the
// lessee's name in LeaseName and such a lessee back in the lessee's
// columns, in every deal table, and leaves an ID and a date (a lease typed
// in the entry form), a second owner beside a lessee, a deal that is no
// lease, and a name that would not fit as they are. Every stored field of
// each row is compared; a start on a file already mended changes nothing,
// and one put back from before it is mended again.
TEST_F(MigrationTest, ALeasesLesseeIsPutWhereTheEntryFormReadsIt) {
    using Row = QList<std::pair<QString, QString>>;
    struct Case {
        const char* what;
        const char* table;
        Row stored;
        Row after; // the fields that change, with their values after the start
    };
    const QString longName = "OKAFOR-WASHINGTON ENTERPRISES OF MARYLAND";
    const Case cases[] = {
        {"an imported lease", "Regt",
         {{"Control", "L1"}, {"Own1Type", "L"}, {"LeaseName", "OKAFOR"}, {"LeaseFirstName", "CHIDI"},
          {"LeaseMiddleName", "A"}, {"Lease1Id", "O21655501022"}},
         {{"LeaseName", "CHIDI A OKAFOR"}, {"LeaseFirstName", ""}, {"LeaseMiddleName", ""}}},
        {"with its second lessee's name typed", "Regt",
         {{"Control", "L2"}, {"Own1Type", "L"}, {"LeaseNames", "2"}, {"LeaseName", "OKAFOR#ADA OKAFOR"},
          {"LeaseFirstName", "CHIDI"}},
         {{"LeaseName", "CHIDI OKAFOR#ADA OKAFOR"}, {"LeaseFirstName", ""}}},
        {"with its second lessee's ID typed over the first name", "Regt",
         {{"Control", "L3"}, {"Own1Type", "L"}, {"LeaseNames", "2"}, {"LeaseName", "OKAFOR"},
          {"LeaseFirstName", "Z12345678901"}, {"LeaseMiddleName", "A"}},
         {{"LeaseName", "A OKAFOR"}, {"LeaseMiddleName", ""}}},
        {"in the archive", "RegtPurge",
         {{"Control", "L4"}, {"Own1Type", "L"}, {"LeaseName", "OKAFOR"}, {"LeaseFirstName", "CHIDI"}},
         {{"LeaseName", "CHIDI OKAFOR"}, {"LeaseFirstName", ""}}},
        {"staged, not yet copied", "RegtImport",
         {{"Control", "L5"}, {"Own1Type", "L"}, {"LeaseName", "OKAFOR"}, {"LeaseMiddleName", "O'NEIL"}},
         {{"LeaseName", "O'NEIL OKAFOR"}, {"LeaseMiddleName", ""}}},
        {"a lease typed in the entry form", "Regt",
         {{"Control", "L6"}, {"Own1Type", "L"}, {"LeaseNames", "2"}, {"LeaseName", "CHIDI A OKAFOR#ADA OKAFOR"},
          {"LeaseFirstName", "C123456789012"}, {"LeaseMiddleName", "19820304"}},
         {}},
        {"a second lessee's short ID", "Regt",
         {{"Control", "L7"}, {"Own1Type", "L"}, {"LeaseName", "DOE"}, {"LeaseFirstName", "D200"}},
         {}},
        {"no lease", "Regt",
         {{"Control", "L8"}, {"Own1Type", "I"}, {"LeaseName", "OKAFOR"}, {"LeaseFirstName", "CHIDI"}},
         {}},
        {"a name too long for LeaseName", "Regt",
         {{"Control", "L9"}, {"Own1Type", "L"}, {"LeaseName", longName}, {"LeaseFirstName", "CHIDI"}},
         {}},
        {"the lessee as the second owner of an in-transit tag", "Regt",
         {{"Control", "M1"}, {"PlateTagCode", "XI"}, {"Own1Type", "L"}, {"OwnNames", "2"},
          {"Own1LastName", "FIRST LEASING"}, {"Own2Type", "I"}, {"Own2LastName", "CHIDI A OKAFOR"},
          {"Own2FirstName", "Z12345678901"}, {"Own2MiddleName", "19850102"}, {"OwnDwellAddr1", "7 ELM CT"},
          {"OwnDwellZIP", "20715"}, {"OwnDwellCity", "BOWIE"}, {"OwnDwellState", "MD"}, {"Lease1Id", "O1"}},
         {{"OwnNames", "1"}, {"Own2Type", ""}, {"Own2LastName", ""}, {"Own2FirstName", ""}, {"Own2MiddleName", ""},
          {"OwnDwellAddr1", ""}, {"OwnDwellZIP", ""}, {"OwnDwellCity", ""}, {"OwnDwellState", ""},
          {"LeaseNameType", "I"}, {"LeaseName", "CHIDI A OKAFOR"}, {"LeaseFirstName", "Z12345678901"},
          {"LeaseMiddleName", "19850102"}, {"LeaseAddress", "7 ELM CT"}, {"LeaseZIP", "20715"},
          {"LeaseCity", "BOWIE"}, {"LeaseState", "MD"}}},
        {"an imported lessee as the second owner", "RegtPurge",
         {{"Control", "M2"}, {"PlateTagCode", "X"}, {"Own1Type", "L"}, {"OwnNames", "2"}, {"Own2LastName", "OKAFOR"},
          {"Own2FirstName", "CHIDI"}},
         {{"OwnNames", "1"}, {"Own2LastName", ""}, {"Own2FirstName", ""}, {"LeaseName", "CHIDI OKAFOR"}}},
        {"a second owner beside the lessee", "Regt",
         {{"Control", "M3"}, {"Own1Type", "L"}, {"OwnNames", "2"}, {"Own2LastName", "OKAFOR"},
          {"LeaseName", "CHIDI A OKAFOR"}},
         {}},
        {"two owners, no lease", "Regt",
         {{"Control", "M4"}, {"Own1Type", "I"}, {"OwnNames", "2"}, {"Own2LastName", "OKAFOR"}},
         {}},
    };
    db::Database& c1 = db::Database::atPath(company(1));
    for (const Case& c : cases) {
        db::Table t(c1, c.table);
        t.open();
        t.append();
        for (const auto& [field, value] : c.stored)
            t[field].setAsString(value);
        t.post();
        t.close();
    }
    const auto row = [&](const char* table, const QString& control) {
        QStringList fields;
        db::Query q(c1);
        q.setSql(QString("select * from %1 where Control = :c").arg(table));
        q.setParam("c", control);
        q.open();
        for (db::Field* f : q.fields())
            fields << f->name() + "=" + f->asString();
        return fields;
    };
    QList<QStringList> expected;
    for (const Case& c : cases) {
        QStringList fields = row(c.table, c.stored.first().second);
        for (const auto& [field, value] : c.after)
            for (QString& f : fields)
                if (f.section('=', 0, 0) == field)
                    f = field + "=" + value;
        expected << fields;
    }
    TGenTable gen;
    TDataMigration m(gen);
    for (int start = 1; start <= 2; ++start) {
        EXPECT_TRUE(m.MendLessees());
        EXPECT_TRUE(DealLayoutMarks::Has(c1, DealLayoutMarks::LesseesMended));
        for (int i = 0; i < int(std::size(cases)); ++i)
            EXPECT_EQ(row(cases[i].table, cases[i].stored.first().second), expected[i])
                << cases[i].what << ", start " << start;
    }

    // A marked file's deals are not read again (a row written so afterwards
    // stays as written); a file put back from before the mending (no mark)
    // is mended.
    c1.execSql("update Regt set LeaseName = 'OKAFOR', LeaseFirstName = 'CHIDI', LeaseMiddleName = 'A' "
               "where Control = 'L1'");
    EXPECT_TRUE(m.MendLessees());
    EXPECT_NE(row("Regt", "L1"), expected[0]);
    c1.execSql("PRAGMA user_version = 0");
    EXPECT_TRUE(m.MendLessees());
    EXPECT_EQ(row("Regt", "L1"), expected[0]);
}

// An earlier direct import wrote the buyer's licence number into the owner's
// date of birth (Own1ID, on a lease beside the lessee's customer ID) and the
// co-buyer's into the co-owner's (Own2ID). A start moves each into its
// owner's empty customer ID, drops one the customer ID already holds and
// empties a lease's copy of the lessee's, in every deal table; it leaves a
// date of birth, a licence beside another customer ID typed since, a
// safety inspection's station number and a lease's other value as they are.
// Every stored field of each row is compared; a start on a file already
// mended changes nothing, and one put back from before it is mended again.
TEST_F(MigrationTest, ImportedLicencesLeaveTheDatesOfBirth) {
    using Row = QList<std::pair<QString, QString>>;
    struct Case {
        const char* what;
        const char* table;
        Row stored;
        Row after; // the fields that change, with their values after the start
    };
    const Case cases[] = {
        {"an imported sale with a co-buyer", "Regt",
         {{"Control", "D1"}, {"PlateTagCode", "T"}, {"Own1Type", "I"}, {"OwnNames", "2"},
          {"Own1ID", "J52512345678"}, {"Own2ID", "J52598765432"}},
         {{"Own1ID", ""}, {"OwnSupp1", "J52512345678"}, {"Own2ID", ""}, {"OwnSupp2", "J52598765432"}}},
        {"an imported lease", "Regt",
         {{"Control", "D2"}, {"PlateTagCode", "X"}, {"Own1Type", "L"}, {"Own1ID", "O21655501022"},
          {"Lease1Id", "O21655501022"}},
         {{"Own1ID", ""}}},
        {"the same customer ID typed since", "Regt",
         {{"Control", "D3"}, {"PlateTagCode", "N"}, {"Own1Type", "I"}, {"Own1ID", "J52512345678"},
          {"OwnSupp1", "J52512345678"}},
         {{"Own1ID", ""}}},
        {"in the archive", "RegtPurge",
         {{"Control", "D4"}, {"PlateTagCode", "T"}, {"Own1Type", "C"}, {"Own1ID", "P3402"}},
         {{"Own1ID", ""}, {"OwnSupp1", "P3402"}}},
        {"staged, not yet copied", "RegtImport",
         {{"Control", "D5"}, {"Own1Type", "I"}, {"Own1ID", "J52512345678"}, {"OwnSupp1", "J52512345678"},
          {"Own2ID", "J52598765432"}},
         {{"Own1ID", ""}, {"Own2ID", ""}, {"OwnSupp2", "J52598765432"}}},
        {"another customer ID typed since", "Regt",
         {{"Control", "D6"}, {"PlateTagCode", "T"}, {"Own1Type", "I"}, {"Own1ID", "J52512345678"},
          {"OwnSupp1", "S123456789012"}},
         {}},
        {"dates of birth", "Regt",
         {{"Control", "D7"}, {"PlateTagCode", "T"}, {"Own1Type", "I"}, {"OwnNames", "2"}, {"Own1ID", "19850102"},
          {"Own2ID", "19870304"}},
         {}},
        {"a safety inspection's station number", "Regt",
         {{"Control", "D8"}, {"PlateTagCode", "SI"}, {"Own1ID", "MD0042A"}},
         {}},
        {"a lease's other value", "Regt",
         {{"Control", "D9"}, {"PlateTagCode", "X"}, {"Own1Type", "L"}, {"Own1ID", "B1"},
          {"Lease1Id", "O21655501022"}},
         {}},
    };
    db::Database& c1 = db::Database::atPath(company(1));
    for (const Case& c : cases) {
        db::Table t(c1, c.table);
        t.open();
        t.append();
        for (const auto& [field, value] : c.stored)
            t[field].setAsString(value);
        t.post();
        t.close();
    }
    const auto row = [&](const char* table, const QString& control) {
        QStringList fields;
        db::Query q(c1);
        q.setSql(QString("select * from %1 where Control = :c").arg(table));
        q.setParam("c", control);
        q.open();
        for (db::Field* f : q.fields())
            fields << f->name() + "=" + f->asString();
        return fields;
    };
    QList<QStringList> expected;
    for (const Case& c : cases) {
        QStringList fields = row(c.table, c.stored.first().second);
        for (const auto& [field, value] : c.after)
            for (QString& f : fields)
                if (f.section('=', 0, 0) == field)
                    f = field + "=" + value;
        expected << fields;
    }
    TGenTable gen;
    TDataMigration m(gen);
    for (int start = 1; start <= 2; ++start) {
        EXPECT_TRUE(m.MendImportedLicences());
        EXPECT_TRUE(DealLayoutMarks::Has(c1, DealLayoutMarks::LicencesMended));
        for (int i = 0; i < int(std::size(cases)); ++i)
            EXPECT_EQ(row(cases[i].table, cases[i].stored.first().second), expected[i])
                << cases[i].what << ", start " << start;
    }

    // A marked file's deals are not read again; a file put back from before
    // the mending (no mark) is mended.
    c1.execSql("update Regt set Own1ID = 'J52512345678', OwnSupp1 = NULL where Control = 'D1'");
    EXPECT_TRUE(m.MendImportedLicences());
    EXPECT_NE(row("Regt", "D1"), expected[0]);
    c1.execSql("PRAGMA user_version = 0");
    EXPECT_TRUE(m.MendImportedLicences());
    EXPECT_EQ(row("Regt", "D1"), expected[0]);
}
