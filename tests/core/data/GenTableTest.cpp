/*
 * Tests the table registry and the passes that create, upgrade and seed the tables in the TBLS,
 * DATA, DATA/BASE and company folders. Most tests first build a data root, then damage a table,
 * drop it or place a seed, update or private file, and run a pass or visit a single table. The
 * result is compared with the registry's definition, the row count of the seed file, or the file
 * written back. The passes read their folders from the global AppPaths and report through hooks
 * and ui_, so both have to be in place before the first call.
 */
#include "platform/db/Transaction.h"
#include "tests/core/data/GenTableSupport.h"

#include <QDirIterator>
#include <QFileInfo>

using namespace gentable_test;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Compares a stored table with its definition: every column in order with
// its type and width, and the indexes.
void expectLayout(const QString& folder, const db::TableDef& wanted) {
    // Names the folder and table in every failure below, since the callers run this in loops.
    SCOPED_TRACE((folder + wanted.name).toStdString());
    // A failed ASSERT leaves only this function; the calling test goes on with its next table.
    ASSERT_TRUE(TGenTable::TableExists(folder, wanted.name));
    const db::TableDef actual = db::SchemaOps::readTableDef(db::Database::atPath(folder), wanted.name);
    ASSERT_EQ(actual.fields.size(), wanted.fields.size());
    for (int i = 0; i < wanted.fields.size(); ++i) {
        EXPECT_EQ(actual.fields[i].name, wanted.fields[i].name) << i;
        EXPECT_EQ(actual.fields[i].type, wanted.fields[i].type) << wanted.fields[i].name.toStdString();
        // Only text columns have a width that is compared; for the other types the type is enough.
        if (wanted.fields[i].type == db::FieldType::Alpha) {
            EXPECT_EQ(actual.fields[i].size, wanted.fields[i].size) << wanted.fields[i].name.toStdString();
        }
    }
    // Of the indexes, their number and the primary key's columns are compared. The order of the
    // key columns counts, their case does not.
    ASSERT_EQ(actual.indexes.size(), wanted.indexes.size());
    const db::IndexDef* wp = wanted.primaryIndex();
    const db::IndexDef* ap = actual.primaryIndex();
    // Both must have a primary key or both lack one; without this the access through ap below
    // could meet a null pointer.
    ASSERT_EQ(wp == nullptr, ap == nullptr);
    if (wp) {
        EXPECT_EQ(ap->fields.join(';').toLower(), wp->fields.join(';').toLower());
    }
}

} // namespace

TEST(TableDefs, RegistryHasFiftyTablesWithTheDocumentedLayouts) {
    // The ids run from 0 to 49, and a file name keeps the case it was registered with, such as
    // Usetype.DB. The first id past the end throws.
    EXPECT_EQ(TableDefs::FileName(0), "Body.db");
    EXPECT_EQ(TableDefs::FileName(8), "Usetype.DB");
    EXPECT_EQ(TableDefs::FileName(49), "AIPostStatus.db");
    EXPECT_THROW(TableDefs::Info(50), std::out_of_range);
    // County is the one id without a definition here; its layout comes from ExtraDefinition, so
    // loops over the ids have to leave it out.
    EXPECT_FALSE(TableDefs::HasDefinition(TableDefs::tiCounty));
    for (int id = 0; id < TableDefs::TableCount; ++id)
        if (id != TableDefs::tiCounty) {
            EXPECT_TRUE(TableDefs::HasDefinition(id)) << id;
        }

    struct Case {
        int id;
        int columns; // with the marker where the table has one
        const char* last;
    };
    // A count together with the last name catches a column that was dropped or added anywhere.
    // Most of these tables end in the marker Ver001; the two accounting tables end in a column of
    // their own.
    const Case cases[] = {
        {TableDefs::tiRegt, 255, "Ver001"},
        {TableDefs::tiRegtImport, 255, "Ver001"},
        {TableDefs::tiRegt2, 18, "Ver001"},
        {TableDefs::tiInquiry, 255, "Ver001"},
        {TableDefs::tiCompany, 34, "Ver001"},
        {TableDefs::tiRlst, 34, "Ver001"},
        {TableDefs::tiInvu, 30, "Ver001"},
        {TableDefs::tiInvPoComm, 71, "Ver001"},
        {TableDefs::tiAIPostTmpltDtl, 48, "FileVersion"},
        {TableDefs::tiAIPostStatus, 21, "QELDocReply"},
    };
    for (const Case& c : cases) {
        const db::TableDef def = TableDefs::Definition(c.id);
        EXPECT_EQ(def.fields.size(), c.columns) << c.id;
        EXPECT_EQ(def.fields.last().name, c.last) << c.id;
    }
    // Spot checks of names, types and widths at fixed positions.
    const db::TableDef regt = TableDefs::Definition(TableDefs::tiRegt);
    // Positions count from 0, so Control is the second column. A wrong name at a late position
    // means that something before it has moved.
    EXPECT_EQ(regt.fields[1].name, "Control");
    EXPECT_EQ(regt.fields[224].name, "Fee1");
    EXPECT_EQ(regt.fields[239].name, "Msg10");
    EXPECT_EQ(regt.fields[239].size, 80);
    EXPECT_EQ(regt.fields[240].type, db::FieldType::Memo);
    EXPECT_EQ(regt.fields[244].type, db::FieldType::Integer);
    EXPECT_EQ(regt.fields[247].type, db::FieldType::Date);
    EXPECT_EQ(regt.fields[253].name, "QELL2");
    const db::TableDef inq = TableDefs::Definition(TableDefs::tiInquiry);
    // The numbered groups repeat every 12 columns: NumOwners1 at 52 and nine groups later
    // NumOwners10 at 52 + 9 * 12 = 160.
    EXPECT_EQ(inq.fields[52].name, "NumOwners1");
    EXPECT_EQ(inq.fields[160].name, "NumOwners10");
    EXPECT_EQ(inq.fields[171].name, "PlateStatus10");
    EXPECT_EQ(inq.fields[171].size, 13);
    EXPECT_EQ(inq.fields[253].name, "Section9");
    const db::TableDef po = TableDefs::Definition(TableDefs::tiInvPoComm);
    EXPECT_EQ(po.fields[13].name, "PO1Status");
    EXPECT_EQ(po.fields[52].name, "PO10Open");
    EXPECT_EQ(po.fields[59].name, "IvDMVPoNumber");
    const db::TableDef dtl = TableDefs::Definition(TableDefs::tiAIPostTmpltDtl);
    EXPECT_EQ(dtl.fields[6].type, db::FieldType::Alpha);
    EXPECT_EQ(dtl.fields[19].name, "Amount2");
    EXPECT_EQ(dtl.fields[19].type, db::FieldType::Integer);
    EXPECT_EQ(TableDefs::RequiredFields(TableDefs::tiAIPostTmpltDef), QStringList{"SeqNo"});
    // Names are found whatever their case.
    EXPECT_EQ(TableDefs::IdOfName("REGT.DB"), TableDefs::tiRegt);
    EXPECT_EQ(TableDefs::IdOfName("usetype.db"), TableDefs::tiUsetype);
    // The second argument is the highest id searched. AIPostStatus.db has id 49, beyond
    // LastBaseId, so it counts as not found.
    EXPECT_EQ(TableDefs::IdOfName("AIPostStatus.db", TableDefs::LastBaseId), -1);
    EXPECT_EQ(TableDefs::SeedFileName("Usetype.DB"), "Usetype.txt");
}

TEST(GenTable, SplitDelimitedCases) {
    struct Case {
        const char* line;
        int count;
        QStringList first;
    };
    // An empty value between two delimiters is counted, but nothing after a final delimiter is:
    // "a,b," gives 2 and "," gives 1. An empty line returns 21, the full size of the list, and not
    // 0.
    const Case cases[] = {
        {"a,b,c", 3, {"a", "b", "c"}},
        {"a,,c", 3, {"a", "", "c"}},
        {"a,b,", 2, {"a", "b", ""}},
        {",", 1, {"", ""}},
        {"", 21, {"", ""}},
    };
    QStringList parts;
    for (const Case& c : cases) {
        EXPECT_EQ(TGenTable::SplitDelimited(c.line, parts, ','), c.count) << c.line;
        // The list has 21 places whatever the line holds, so callers can index it without looking
        // at the count.
        ASSERT_EQ(parts.size(), 21);
        for (int i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(parts[i], c.first[i]) << c.line << " " << i;
    }
    QStringList many;
    for (int i = 1; i <= 25; ++i)
        many << QString::number(i);
    // Of 25 values the first 21 are kept and the rest dropped, and the count stops at 21 too.
    EXPECT_EQ(TGenTable::SplitDelimited(many.join('@'), parts, '@'), 21);
    EXPECT_EQ(parts[20], "21");
}

// Adds nothing to DataRootTest; it gives these tests a suite name of their own.
class GenTableTest : public DataRootTest {};

TEST_F(GenTableTest, FreshDataRootGetsEveryTableWithItsExactLayoutAndSeeds) {
    buildDataRoot();
    // The id decides the folder: 0 to 9 belong in TBLS, 10 to 21 in DATA, and the company ids in
    // every company's folder. DATA/BASE holds a copy of everything up to LastBaseId.
    for (int id = 0; id <= 9; ++id)
        if (id != TableDefs::tiCounty) expectLayout(tbls(), TableDefs::Definition(id));
    for (int id = 10; id <= 21; ++id)
        expectLayout(data(), TableDefs::Definition(id));
    for (int id = 0; id <= TableDefs::LastBaseId; ++id)
        if (id != TableDefs::tiCounty) expectLayout(base(), TableDefs::Definition(id));
    for (int c : {1, 2})
        for (int id = TableDefs::FirstCompanyId; id <= TableDefs::LastCompanyId; ++id)
            expectLayout(company(c), TableDefs::Definition(id));
    // County and ZipCity: ours, in TBLS only.
    expectLayout(tbls(), TableDefs::ExtraDefinition(TableDefs::ExtraTable::County));
    expectLayout(tbls(), TableDefs::ExtraDefinition(TableDefs::ExtraTable::ZipCity));
    // County is left out of the copies in DATA/BASE, and a company table such as Regt must not
    // appear among the shared ones.
    EXPECT_FALSE(TGenTable::TableExists(base(), "County.db"));
    EXPECT_FALSE(TGenTable::TableExists(data(), "Regt.db"));

    // Seeded tables hold their seed rows, in every folder that has them.
    struct Seeded {
        const char* folderKind;
        const char* table;
        const char* seed;
    };
    const Seeded seeded[] = {
        {"T", "Body", "Body.txt"},
        {"T", "Make", "Make.txt"},
        {"T", "BusDays", "BusDays.txt"},
        {"T", "Plate", "Plate.txt"},
        {"T", "Usetype", "Usetype.txt"},
        {"T", "County", "County.txt"},
        {"T", "ZipCity", "ZipCity.txt"},
        {"D", "Insco", "Insco.txt"},
        {"D", "Lien", "Lien.txt"},
        {"D", "Lookup", "Lookup.txt"},
        {"B", "Lien", "Lien.txt"},
        {"B", "VehicleClass", "VehicleClass.txt"},
        {"C", "DefTemplate", "DefTemplate.txt"},
        {"C", "RegRepeats", "RegRepeats.txt"},
        {"C", "Stations", "Stations.txt"},
        {"C", "AIPostTmpltDef", "AIPostTmpltDef.txt"},
    };
    for (const Seeded& s : seeded) {
        // T, D and B stand for the shared folders. Any other letter means company 2, the second
        // one visited, so a pass that seeds only the first company fails here.
        const QString folder = s.folderKind[0] == 'T'   ? tbls()
                               : s.folderKind[0] == 'D' ? data()
                               : s.folderKind[0] == 'B' ? base()
                                                        : company(2);
        EXPECT_EQ(rowCount(folder, s.table), seedRows(s.seed)) << s.table;
        // Guards the line above: an empty seed file would match an empty table with 0 on both
        // sides.
        EXPECT_GT(seedRows(s.seed), 0) << s.seed;
    }
    // Tables without a seed are created empty, and that raises no message.
    EXPECT_EQ(rowCount(data(), "CMFDMVMAPPING"), 0);
    EXPECT_EQ(rowCount(company(1), "Regt"), 0);

    // Dates of the seed files arrive as dates, "@" splits the lienholders.
    db::Database& t = db::Database::atPath(tbls());
    // Binding and comparing real dates shows that the seed's text was converted and not just
    // stored.
    EXPECT_EQ(t.scalar("select Offset2 from BusDays where DMVDate = ?", {QDate(2026, 7, 2)}).toDate(),
              QDate(2026, 7, 7));
    db::Database& d = db::Database::atPath(data());
    EXPECT_EQ(d.scalar("select City from Lien where LienCode = '100122'").toString(), "LINTHICUM");

    // The accounting template carries its company's host code.
    db::Database& c1 = db::Database::atPath(company(1));
    // The count equals the whole seed file, so every row has had its CMF replaced by the company's
    // code.
    EXPECT_EQ(c1.scalar("select count(*) from AIPostTmpltDef where CMF = 'QEL00001'").toInt(),
              seedRows("AIPostTmpltDef.txt"));
    // The enterCompany hook was called once per company, in order.
    EXPECT_EQ(entered_, (QList<int>{1, 2}));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
    EXPECT_TRUE(ui_->shown().isEmpty());
}

TEST_F(GenTableTest, SecondPassOfTheSameVersionTouchesNothingAndTheForcedPassRebuildsPlates) {
    buildDataRoot();
    db::Database& t = db::Database::atPath(tbls());
    // The two extra rows act as markers: a table that is built anew loses its row, one that is
    // left alone keeps it.
    t.execSql("insert into Plate (CatCode) values ('EXTRA')");
    t.execSql("insert into Make (DMVMakeCode) values ('ZZZZ')");
    const int plates = rowCount(tbls(), "Plate");
    TGenTable::CreateSharedTables(false);
    TGenTable::CreateCompanyTables(false);
    EXPECT_EQ(rowCount(tbls(), "Plate"), plates);

    TGenTable::CreateSharedTables(true);
    // The forced pass makes Plate again from its seed, so EXTRA is gone. O_Plate, the name of the
    // old copy, must not be left behind.
    EXPECT_EQ(rowCount(tbls(), "Plate"), seedRows("Plate.txt"));
    EXPECT_FALSE(t.tableExists("O_Plate"));
    // Other seeded tables are not seeded again when they exist.
    EXPECT_EQ(rowCount(tbls(), "Make"), seedRows("Make.txt") + 1);
}

TEST_F(GenTableTest, PlateTableHeldByAnOldCopyIsReloadedInPlace) {
    buildDataRoot();
    db::Database& t = db::Database::atPath(tbls());
    // A leftover O_Plate occupies the name under which the old table would be set aside. Plate
    // then has to be emptied and seeded where it is, so EXTRA must disappear here as well.
    t.execSql("create table O_Plate (x varchar(1))");
    t.execSql("insert into Plate (CatCode) values ('EXTRA')");
    TGenTable gen;
    gen.EnsureTable(tbls(), TableDefs::tiPlate);
    EXPECT_EQ(rowCount(tbls(), "Plate"), seedRows("Plate.txt"));
    EXPECT_EQ(t.scalar("select count(*) from Plate where CatCode = 'EXTRA'").toInt(), 0);
}

TEST_F(GenTableTest, MarkerColumnIsMovedLastOnlyWhenItSitsBeforeTheLastFive) {
    TGenTable::CreateSharedTables(false);
    db::Database& d = db::Database::atPath(data());
    // Seven columns with the marker first, so it stands before the last five, B to F, and has to
    // move.
    d.execSql(
        "create table Early (Ver001 varchar(1), A varchar(1), B varchar(1), C varchar(1), D varchar(1), "
        "E varchar(1), F varchar(1))");
    // Five columns in all, so the marker in the third place already is among the last five and
    // stays there.
    d.execSql(
        "create table Late (A varchar(1), B varchar(1), Ver001 varchar(1), C varchar(1), D varchar(1))");
    TGenTable::EnsureColumn(data(), "Early.db", "Ver001", "Char(1)");
    TGenTable::EnsureColumn(data(), "Late.db", "Ver001", "Char(1)");
    // A missing table is passed over: adding a column must neither fail nor create it.
    TGenTable::EnsureColumn(data(), "Missing.db", "Ver001", "Char(1)");
    EXPECT_EQ(columnNames(data(), "Early"), (QStringList{"A", "B", "C", "D", "E", "F", "Ver001"}));
    EXPECT_EQ(columnNames(data(), "Late"), (QStringList{"A", "B", "Ver001", "C", "D"}));
    EXPECT_FALSE(TGenTable::TableExists(data(), "Missing"));

    // A visit of an existing table without its marker adds it.
    db::SchemaOps::dropColumn(d, "Dealer", "Ver001");
    TGenTable gen;
    gen.EnsureTable(data(), TableDefs::tiDealer);
    EXPECT_EQ(columnNames(data(), "Dealer").last(), "Ver001");
}

TEST_F(GenTableTest, UpdateFileReplacesTheTableEverywhereInTheSameStart) {
    buildDataRoot();
    // A stray copy in a company folder goes too.
    db::SchemaOps::copyTable(db::Database::atPath(data()), "Lookup", db::Database::atPath(company(1)));
    // A single row, so a count of 1 afterwards proves that the old rows were replaced and not
    // added to.
    writeFile(AppPaths->UpdatesDir + "Lookup.txt", "TABLENAME,CODE,DESCRIPTION\r\nTAGRR,99,NEW REASON\r\n");
    // The update is taken although the pass is not forced. The file moves from the updates folder
    // to TBLS, where it serves as the seed from then on.
    TGenTable::CreateSharedTables(false);
    EXPECT_FALSE(QFileInfo::exists(AppPaths->UpdatesDir + "Lookup.txt"));
    EXPECT_TRUE(readFile(tbls() + "Lookup.txt").contains("NEW REASON"));
    for (const QString& folder : {data(), base()}) {
        EXPECT_EQ(rowCount(folder, "Lookup"), 1) << folder.toStdString();
        EXPECT_EQ(db::Database::atPath(folder).scalar("select CODE from Lookup").toString(), "99");
    }
    // The stray copy is deleted and not made again, since Lookup is not a company table.
    EXPECT_FALSE(TGenTable::TableExists(company(1), "Lookup"));

    // Usetype lives in TBLS: its TBLS copy is replaced as well.
    writeFile(AppPaths->UpdatesDir + "Usetype.txt",
              "BODYSTYLE,BODYSTYLEDESC,USETYPE,USETYPEDESCRIPTION\n4D,SEDAN,PRIVATE,X\n");
    TGenTable::CreateSharedTables(false);
    EXPECT_EQ(rowCount(tbls(), "Usetype"), 1);
    // The copy in DATA/BASE must follow the one in TBLS in the same pass.
    EXPECT_EQ(rowCount(base(), "Usetype"), 1);

    // The ZIP code table takes update files the same way.
    writeFile(AppPaths->UpdatesDir + "ZipCity.txt",
              "ZipCode,City,County,State\n21204,TOWSON,BALTIMORE COUNTY,MD\n");
    TGenTable::CreateSharedTables(false);
    EXPECT_EQ(rowCount(tbls(), "ZipCity"), 1);
    EXPECT_FALSE(QFileInfo::exists(AppPaths->UpdatesDir + "ZipCity.txt"));
}

TEST_F(GenTableTest, SeedingStrictModeKeepsTheRowAndMissingSeedIsReported) {
    TGenTable::CreateSharedTables(false);
    // Too long, not a date, unknown column, more than 21 values, empty line.
    writeFile(tbls() + "Make.txt",
              "DMVMakeCode,POLKMakeCode,FullName,NoSuchColumn\n"
              "TOOLONGCODE,FORD,FORD,x\n"
              "\n"
              "TOYT,TOYT,TOYOTA,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21\n");
    // Dates are read month first: 01/05/2026 is 5 January. Both other values fail, the second
    // because there is no month 13.
    writeFile(tbls() + "BusDays.txt", "DMVDate,Offset2,Offset5\nnot a date,01/05/2026,13/45/2026\n");
    TGenTable gen;
    // Make and BusDays are seeded only when they are created, so each is dropped before its visit.
    db::SchemaOps::dropTable(db::Database::atPath(tbls()), "Make");
    gen.EnsureTable(tbls(), TableDefs::tiMake);
    db::SchemaOps::dropTable(db::Database::atPath(tbls()), "BusDays");
    gen.EnsureTable(tbls(), TableDefs::tiBusDays);

    db::Table make(db::Database::atPath(tbls()), "Make");
    make.open();
    // Every line after the header makes a row, the empty one included.
    ASSERT_EQ(make.recordCount(), 3);
    make.first();
    // A value that is too long is left out, not cut to fit, and the rest of its row is still
    // stored.
    EXPECT_EQ(make["DMVMakeCode"].asString(), "");
    EXPECT_EQ(make["POLKMakeCode"].asString(), "FORD");
    make.next();
    // The row of the empty line has no values at all.
    EXPECT_TRUE(make["FullName"].isNull());
    make.next();
    // This line has 24 values; those beyond the 21st are dropped without costing the row.
    EXPECT_EQ(make["FullName"].asString(), "TOYOTA");
    make.close();
    db::Table days(db::Database::atPath(tbls()), "BusDays");
    days.open();
    ASSERT_EQ(days.recordCount(), 1);
    EXPECT_TRUE(days["DMVDate"].isNull());
    EXPECT_EQ(days["Offset2"].asDate(), QDate(2026, 1, 5));
    EXPECT_TRUE(days["Offset5"].isNull());
    days.close();

    // What was left out is in the error log.
    ASSERT_EQ(errors_.size(), 2);
    EXPECT_TRUE(errors_[0].contains("Make.db from ")) << errors_[0].toStdString();
    // Only TOOLONGCODE is counted. The empty line and the surplus values are not, and the unknown
    // column is named separately at the end of the entry.
    EXPECT_TRUE(errors_[0].contains(": 1 value(s) did not fit")) << errors_[0].toStdString();
    EXPECT_TRUE(errors_[0].endsWith("columns not in the table: NoSuchColumn")) << errors_[0].toStdString();
    // The two are the text in DMVDate and the impossible date in Offset5.
    EXPECT_TRUE(errors_[1].contains(": 2 value(s) did not fit")) << errors_[1].toStdString();

    // A missing seed file: an error box and an error-log line, the table stays empty.
    QFile::remove(tbls() + "Plate.txt");
    // Plate need not be dropped first, as its visit reloads an existing table. Without the seed
    // file it therefore ends up empty instead of keeping its old rows.
    gen.EnsureTable(tbls(), TableDefs::tiPlate);
    EXPECT_EQ(rowCount(tbls(), "Plate"), 0);
    const QString expected = tbls() + "Plate.txt not found!  Contact QEL";
    ASSERT_EQ(ui_->shown().size(), 1);
    EXPECT_EQ(ui_->shown().first().text, expected);
    EXPECT_EQ(ui_->shown().first().icon, plat::MsgIcon::Error);
    EXPECT_TRUE(errors_.contains(expected));
}

TEST_F(GenTableTest, PrivateLienholdersAndInsurersAreMerged) {
    buildDataRoot();
    // Three kinds of row: 900001 is new and gets added, the four-character code 9001 is refused,
    // and 100101 is already in the shipped list.
    writeFile(data() + "LienPriv.txt", "Name@Address@City@State@Zip@LienCode@Private@Favorite\r\n"
                                       "MY CREDIT UNION@1 MAIN ST@TOWSON@MD@21204@900001@True@Y\r\n"
                                       "SHORT CODE@2 MAIN ST@TOWSON@MD@21204@9001@True@Y\r\n"
                                       "ALLY AGAIN@x@x@MD@21030@100101@False@Y\r\n");
    writeFile(data() + "InsCoPriv.txt", "Code@Name\r\n25178@IGNORED NAME\r\nLOCAL1@LOCAL MUTUAL\r\n");
    db::Table lien(db::Database::atPath(data()), "Lien");
    TGenTable::MergePrivateLienholders(lien);
    // The table was handed over closed and must come back closed.
    EXPECT_FALSE(lien.active());
    db::Database& d = db::Database::atPath(data());
    EXPECT_EQ(d.scalar("select Name from Lien where LienCode = '900001'").toString(), "MY CREDIT UNION");
    EXPECT_EQ(d.scalar("select count(*) from Lien where LienCode = '9001'").toInt(), 0);
    // A lienholder that is already listed is only marked: Private becomes 1 although the file says
    // False, Favorite becomes Y, and the shipped name ALLY BANK stays.
    EXPECT_EQ(d.scalar("select Private from Lien where LienCode = '100101'").toInt(), 1);
    EXPECT_EQ(d.scalar("select Favorite from Lien where LienCode = '100101'").toString(), "Y");
    EXPECT_EQ(d.scalar("select Name from Lien where LienCode = '100101'").toString(), "ALLY BANK");
    // The merge writes the file back without the refused row, so it is not met again, and keeps
    // the line ends as they were.
    const QByteArray rewritten = readFile(data() + "LienPriv.txt");
    EXPECT_FALSE(rewritten.contains("SHORT CODE"));
    EXPECT_TRUE(rewritten.contains("MY CREDIT UNION@1 MAIN ST"));
    EXPECT_TRUE(rewritten.contains("\r\n"));

    db::Table insco(db::Database::atPath(data()), "Insco");
    insco.open();
    TGenTable::MergePrivateInsurers(insco);
    EXPECT_TRUE(insco.active()); // left as it was found
    insco.close();
    // Insurers follow the same rule: a known code becomes a favorite under its shipped name, an
    // unknown one is added.
    EXPECT_EQ(d.scalar("select Favorite from Insco where Code = '25178'").toString(), "Y");
    EXPECT_EQ(d.scalar("select Name from Insco where Code = '25178'").toString(),
              "STATE FARM MUTUAL AUTO INS CO");
    EXPECT_EQ(d.scalar("select Name from Insco where Code = 'LOCAL1'").toString(), "LOCAL MUTUAL");

    // The visit of Lien merges as well (DATA/BASE copy).
    TGenTable::CreateSharedTables(true);
    EXPECT_EQ(
        db::Database::atPath(base()).scalar("select count(*) from Lien where LienCode = '900001'").toInt(),
        1);
}

TEST_F(GenTableTest, NewCompanyAndMissingCompanyFolder) {
    TGenTable::CreateSharedTables(false);
    addCompany(3, "QEL00003");
    TGenTable::CreateNewCompanyTables(company(3));
    // A new company gets the company tables up to LastBaseId. The accounting tables above it come
    // with the later pass over all companies or with a visit of their own.
    for (int id = TableDefs::FirstCompanyId; id <= TableDefs::LastBaseId; ++id)
        EXPECT_TRUE(TGenTable::TableExists(company(3), TableDefs::FileName(id))) << id;
    for (int id = TableDefs::FirstAccountingId; id <= TableDefs::LastCompanyId; ++id)
        EXPECT_FALSE(TGenTable::TableExists(company(3), TableDefs::FileName(id))) << id;

    // The accounting module's visit of a missing table makes it without marker.
    TGenTable gen;
    gen.EnsureTable(company(3), TableDefs::tiAIPostTmpltDef);
    EXPECT_EQ(columnNames(company(3), "AIPostTmpltDef").last(), "FileVersion");
    // Seeding on a single visit also fills in the company's code, here that of company 3.
    EXPECT_EQ(db::Database::atPath(company(3)).scalar("select min(CMF) from AIPostTmpltDef").toString(),
              "QEL00003");

    // Company 4 is listed but has no folder.
    addCompany(4, "QEL00004", false);
    TGenTable::CreateCompanyTables(false);
    // One message for the missing folder, and the pass still completes company 3, whose accounting
    // tables were lacking until now.
    ASSERT_EQ(ui_->shown().size(), 1);
    EXPECT_EQ(ui_->shown().first().text, "Company directory not found!  Contact QEL Customer Support.");
    EXPECT_TRUE(TGenTable::TableExists(company(3), "AIPostStatus.db"));
}

// A data root far longer than 255 characters: every table lands in the
// database of its own folder, none in an ancestor's or a cut path's.
TEST_F(GenTableTest, LongDataRootKeepsEveryTableInItsOwnFolder) {
    // The length comes from many nested folders of 40 characters, because file systems commonly
    // limit a single name to 255.
    QString common = root_.path();
    while (common.size() < 300) common += "/" + QString(40, 'd');
    TQELApplication longPaths("/opt/prog/plovan", common);
    ASSERT_GE(longPaths.DataRoot.size(), 300);
    AppPaths = &longPaths;
    // SetUp put the seed files under the short root; the long one has a TBLS folder of its own
    // that needs them again.
    TGenTable::InstallSeedFiles(shippedSeeds());
    TGenTable::CreateSharedTables(false);
    addCompany(1, "QEL00001");
    TGenTable::CreateCompanyTables(false);
    // Closes every database so that the walk looks at finished files.
    db::Database::closeAll();

    QStringList files;
    // Starts at the temporary root and not at the long path, so a database made in a folder above
    // by mistake is found as well.
    QDirIterator it(root_.path(), {"plovan.sqlite"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QFileInfo(it.next()).absolutePath() + "/";
    files.sort();
    QStringList expected{longPaths.TblsDir, longPaths.DataDir, longPaths.DataBaseDir, TGenTable::CompanyFolder(1)};
    // A directory walk has no promised order, so both lists are sorted before they are compared.
    expected.sort();
    EXPECT_EQ(files, expected);
    EXPECT_TRUE(TGenTable::TableExists(TGenTable::CompanyFolder(1), "Regt.db"));
    EXPECT_TRUE(TGenTable::TableExists(longPaths.DataDir, "Company.db"));
    EXPECT_TRUE(TGenTable::TableExists(longPaths.TblsDir, "Body.db"));
    // longPaths ends with this test body, so the global must not go on pointing at it.
    AppPaths = paths_.get();
}

// The private lienholder file is written back in the encoding it was read in.
TEST_F(GenTableTest, PrivateLienholderFileKeepsItsEncoding) {
    buildDataRoot();
    const QByteArray header = "Name@Address@City@State@Zip@LienCode@Private@Favorite\r\n";
    // The literal is split because a hex escape takes every hex digit that follows, and the B of
    // BRIEN is one.
    const QByteArray obrien = "O\xE2\x80\x99" "BRIEN CREDIT@1 MAIN ST@TOWSON@MD@21204@900002@True@Y\r\n";
    const QByteArray shortCode = "SHORT@x@x@MD@21204@9001@True@Y\r\n";
    // Starts with a UTF-8 byte order mark, which has to be there again after the rewrite.
    writeFile(data() + "LienPriv.txt", "\xEF\xBB\xBF" + header + obrien + shortCode);
    db::Table lien(db::Database::atPath(data()), "Lien");
    TGenTable::MergePrivateLienholders(lien);
    // Compared byte for byte: only the row with the short code is gone. That row is needed, as it
    // gives the merge something to remove from the file.
    EXPECT_EQ(readFile(data() + "LienPriv.txt"), "\xEF\xBB\xBF" + header + obrien);
    EXPECT_EQ(db::Database::atPath(data()).scalar("select Name from Lien where LienCode = '900002'").toString(),
              QString::fromUtf8("O\xE2\x80\x99" "BRIEN CREDIT"));

    // A file in a single-byte code page keeps its bytes.
    const QByteArray latin = "O\x92" "BRIEN FINANCE@x@x@MD@21204@900003@True@Y\n";
    // A lone 0x92 is not valid UTF-8, so the file has to be read as single bytes. The line ends
    // are LF this time, and the last row with code 12 is the one to be dropped.
    writeFile(data() + "LienPriv.txt", QByteArray(header).replace("\r\n", "\n") + latin + "X@x@x@MD@1@12@T@Y\n");
    TGenTable::MergePrivateLienholders(lien);
    EXPECT_EQ(readFile(data() + "LienPriv.txt"), QByteArray(header).replace("\r\n", "\n") + latin);
}

// Later subsystems add their own tables to the start-up passes.
TEST_F(GenTableTest, RegisteredExtraTablesJoinThePasses) {
    db::TableDef def;
    def.name = "Extra1";
    def.fields = {{"Code", db::FieldType::Alpha, 4}, {"Text", db::FieldType::Alpha, 20}};
    def.indexes = {{"", {"Code"}, true, true, false, false}};
    // The seed of an extra table is looked for in TBLS under the table's name, like that of the
    // built-in ones.
    writeFile(tbls() + "Extra1.txt", "Code,Text\r\nK1,FIRST\r\nK2,SECOND\r\n");
    // The definition is captured by value, so the marker added to def further down does not reach
    // the registered table; the pass adds its own.
    RegisterExtraTable({"Extra1.db", TableDefs::Home::Company, [def] { return def; }, ','});
    db::TableDef shared = def;
    shared.name = "Extra2";
    // Registered with 0 in place of a delimiter, this table is created without rows.
    RegisterExtraTable({"Extra2.db", TableDefs::Home::Data, [shared] { return shared; }, 0});
    buildDataRoot();
    TGenTable::CreateNewCompanyTables(company(2)); // a new company's visit makes it as well
    // The registry outlives the test, so both entries are removed before the checks, where a
    // failure could end the test early. The odd case shows that names match regardless of it.
    UnregisterExtraTable("extra1.DB");
    UnregisterExtraTable("Extra2.db");
    // Made like every table of the passes: the marker column last.
    const db::FieldDef marker{QString::fromLatin1(TableDefs::MarkerColumn), db::FieldType::Alpha, 1};
    def.fields << marker;
    shared.fields << marker;
    for (int c : {1, 2}) {
        expectLayout(company(c), def);
        // Company 2 was visited twice and still has two rows, so the second visit did not seed
        // again.
        EXPECT_EQ(rowCount(company(c), "Extra1"), 2);
    }
    expectLayout(data(), shared);
    EXPECT_EQ(rowCount(data(), "Extra2"), 0);
    EXPECT_FALSE(TGenTable::TableExists(tbls(), "Extra1.db"));
    EXPECT_EQ(ExtraTables().size(), 2); // County and ZipCity
}
