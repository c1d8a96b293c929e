/*
 * Runs queries and schema operations on real tables in a temporary database and reads the outcome
 * back through a Table, a Query, readTableDef or plain SQL. The query tests cover parameters,
 * reuse after closing, a detail query that follows its master, and reading rows one by one. The
 * schema tests create, rename, copy, move, extend and rebuild tables, and number their rows.
 * Expected values often rest on the rows makeKeyed adds, with Qty 1 for C, 2 for A, 3 for E, 4 for
 * B and 5 for D.
 */
#include "DbFixture.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>

using db::Query;
using db::SchemaOps;
using db::Table;

TEST_F(DbTest, QueryWithParametersAndReuse)
{
    makeKeyed("Items");
    Query q(base());
    q.addSql("select Code, Name, Qty from Items");
    q.addSql("where Qty >= :low and Name like :pat");
    q.addSql("order by Qty desc");
    // Names are listed in the order they appear in the SQL, without the colon.
    EXPECT_EQ(q.paramNames(), QStringList({"low", "pat"}));
    q.setParam("low", 2);
    // A parameter is found with or without its colon and whatever its case: this sets :pat.
    q.setParam(":PAT", "%a%");
    q.open();
    // Qty from 2 up leaves A, E, B and D, and the pattern drops E because echo has no a. By
    // falling Qty the rest are D with 5, B with 4 and A with 2.
    EXPECT_EQ(column(q, "Code"), QStringList({"D", "B", "A"}));
    EXPECT_EQ(q.fieldByName("Qty").type(), db::FieldType::Integer);
    EXPECT_EQ(q.fieldByName("Name").size(), 10);
    EXPECT_TRUE(q.locate("Name", "BRAVO", db::LocateOption::CaseInsensitive));
    EXPECT_THROW(q.edit(), db::Error); // query rows are read-only
    q.close();
    // The highest Qty is 5, so the same query, opened again with the new bound, finds no row.
    q.setParam("low", 6);
    q.open();
    EXPECT_TRUE(q.isEmpty());
    q.close();

    Query u(base());
    u.setSql("update Items set Qty = Qty + ? where Code in (?, ?)");
    // Unnamed parameters are set by position, counted from 0.
    u.setParam(0, 10);
    u.setParam(1, "A");
    u.setParam(2, "B");
    // execSql answers the number of rows changed, here A and B.
    EXPECT_EQ(u.execSql(), 2);
    // The quantities 1 to 5 add up to 15, and two rows gained 10 each.
    EXPECT_EQ(base().scalar("select sum(Qty) from Items").toInt(), 35);
    // Expressions are typed from their values; duplicate names get a suffix.
    Query e(base());
    e.setSql("select count(*) as N, max(Name) as M, Code, Code from Items");
    e.open();
    EXPECT_EQ(e["N"].asInteger(), 5);
    EXPECT_EQ(e["M"].asString(), "echo");
    EXPECT_TRUE(e.findField("Code_1") != nullptr);
    // ".db" in SQL is refused with a clear error.
    Query bad(base());
    bad.setSql("select * from Items.db");
    EXPECT_THROW(bad.open(), db::Error);
}

TEST_F(DbTest, DetailQueryFollowsMaster)
{
    makeKeyed("Items");
    makeUnkeyed("Log", {"A", "A", "C"});
    Table master(base(), "Items");
    Query q(base());
    q.setSql("select N from Log where Val = :Code");
    // The parameter :Code now takes its value from the master's field of that name, and the detail
    // rows change as the master's cursor moves.
    q.setDataSource(&master);
    master.open();
    q.open();
    // The master opens on its first row by key, A, which has two rows in Log. C has one, the third
    // added and so N 3, and B has none.
    EXPECT_EQ(q.recordCount(), 2);
    master.locate("Code", "C");
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q["N"].asInteger(), 3);
    master.locate("Code", "B");
    EXPECT_TRUE(q.isEmpty());
}

TEST_F(DbTest, CreateExistsRenameCopyMoveDrop)
{
    makeKeyed("Items");
    // Table names are matched without regard to case, and a .db ending is accepted here, although
    // a query refuses it in its SQL.
    EXPECT_TRUE(SchemaOps::tableExists(base(), "ITEMS.db"));
    // The name differs from the existing table only in case, so creating it fails.
    EXPECT_THROW(makeKeyed("items", false), db::Error);
    SchemaOps::renameTable(base(), "Items", "Goods");
    EXPECT_FALSE(base().tableExists("Items"));
    const db::TableDef def = SchemaOps::readTableDef(base(), "goods");
    EXPECT_EQ(def.name, "Goods");
    ASSERT_EQ(def.indexes.size(), 2);
    EXPECT_EQ(def.indexes[1].name, "ByName");
    EXPECT_TRUE(def.indexes[1].caseInsensitive);

    db::Database& ark = db::Database::atPath(sub("ARK"));
    SchemaOps::copyTable(base(), "Goods", ark);
    EXPECT_EQ(ark.scalar("select count(*) from Goods").toInt(), 5);
    // A copy does not overwrite: the target already has a table of this name.
    EXPECT_THROW(SchemaOps::copyTable(base(), "Goods", ark), db::Error);
    // Clears the way for the move, which brings a table of the same name into this database.
    SchemaOps::dropTable(ark, "Goods");
    SchemaOps::moveTable(base(), "Goods", ark);
    EXPECT_FALSE(base().tableExists("Goods"));
    Table t(ark, "Goods");
    t.open();
    // The rows come out by Code and not in the order they were added, so the key came along with
    // the data.
    EXPECT_EQ(column(t, "Code"), QStringList({"A", "B", "C", "D", "E"}));
    t.close();
    EXPECT_TRUE(SchemaOps::dropTable(ark, "Goods"));
    // Dropping a table that is not there answers false and does not throw.
    EXPECT_FALSE(SchemaOps::dropTable(ark, "Goods"));
    // Renaming only the spelling.
    makeUnkeyed("lien", {"x"});
    SchemaOps::renameTable(base(), "lien", "Lien");
    EXPECT_EQ(base().canonicalTableName("LIEN"), "Lien");
}

// A folder whose database file is not there yet has no tables: asking for
// them, opening or dropping one answers so and leaves no file behind (an
// empty file in a data root set up before is taken at the next start for a
// lost database). The file comes into being when a table is made.
TEST_F(DbTest, ReadsOfAFolderWithoutItsDatabaseLeaveNoFile)
{
    const QString file = base().filePath();
    // A database reached by a name and given its path afterwards. It points at the same folder as
    // base, so both ways in are tested on one missing file.
    db::Database& alias = db::Database::alias("dbNotMadeYet");
    alias.setPath(folder);
    for (db::Database* d : {&base(), &alias}) {
        SCOPED_TRACE(d->name().toStdString());
        EXPECT_FALSE(d->tableExists("Lien.db"));
        EXPECT_TRUE(d->canonicalTableName("Lien").isEmpty());
        EXPECT_TRUE(d->tableNames().isEmpty());
        EXPECT_FALSE(SchemaOps::dropTable(*d, "Lien"));
        Table t(*d, "Lien");
        try {
            t.open();
            ADD_FAILURE() << "a table of a folder without its database opened";
        } catch (const db::Error& e) {
            // The code lets a caller tell a missing table from other database errors.
            EXPECT_EQ(e.code(), db::ErrorCode::NotFound);
        }
        EXPECT_FALSE(t.active());
        // Checked after the reads above: none of them may have opened a connection, since
        // connecting is what could bring the file into being.
        EXPECT_FALSE(d->isConnected());
        EXPECT_FALSE(QFileInfo::exists(file));
    }

    makeUnkeyed("Lien", {"x"});
    EXPECT_GT(QFileInfo(file).size(), 0);
    // The alias shares the file made through the folder's database.
    EXPECT_EQ(alias.canonicalTableName("LIEN"), "Lien");
    EXPECT_EQ(alias.tableNames(), QStringList{"Lien"});
    Table t(alias, "Lien");
    t.open();
    EXPECT_EQ(column(t, "Val"), QStringList{"x"});
    t.close();
    // Takes the alias off the temporary folder, which goes away with this test.
    alias.setPath(QString());
}

TEST_F(DbTest, ColumnsAddedAtTheEndAndDropped)
{
    makeKeyed("Items");
    // A column can be added by its SQL type text, as here, or by a field definition, as in the
    // next call.
    SchemaOps::addColumn(base(), "Items", "FAVORITE", "Char(1)");
    SchemaOps::addColumn(base(), "Items", {"Notes", db::FieldType::Memo, 240});
    // Column names are compared without regard to case, so this one already exists.
    EXPECT_THROW(SchemaOps::addColumn(base(), "Items", "favorite", "Char(1)"), db::Error);
    db::TableDef def = SchemaOps::readTableDef(base(), "Items");
    QStringList names;
    for (const auto& f : def.fields)
        names << f.name;
    EXPECT_EQ(names, QStringList({"Code", "Name", "Qty", "Flag", "Day", "Fee", "FAVORITE", "Notes"}));
    EXPECT_EQ(def.field("FAVORITE")->type, db::FieldType::Alpha);
    EXPECT_EQ(def.field("FAVORITE")->size, 1);
    EXPECT_EQ(def.field("Notes")->type, db::FieldType::Memo);
    EXPECT_EQ(def.field("Day")->type, db::FieldType::Date);
    EXPECT_EQ(def.field("Fee")->type, db::FieldType::Money);
    EXPECT_EQ(def.field("Flag")->type, db::FieldType::Logical);

    SchemaOps::dropColumn(base(), "Items", "Name"); // also drops the ByName index
    def = SchemaOps::readTableDef(base(), "Items");
    names.clear();
    for (const auto& f : def.fields)
        names << f.name;
    EXPECT_EQ(names, QStringList({"Code", "Qty", "Flag", "Day", "Fee", "FAVORITE", "Notes"}));
    // Only the key on Code is left.
    EXPECT_EQ(def.indexes.size(), 1);
    Table t(base(), "Items");
    t.open();
    // Still in key order A to E, so each row kept its own Qty when the column was dropped.
    EXPECT_EQ(column(t, "Qty"), QStringList({"2", "4", "1", "5", "3"}));
}

// A column's declared type read back as the table layer's type and size:
// the name before an optional "(length)" or "(length, scale)", spaces and
// case as SQLite keeps them; a declaration of another shape falls to the
// rules on its whole name.
TEST(DeclaredColumnType, NameAndSizeOfEachShape)
{
    // A length turns TEXT from a memo into an alpha field: TEXT(20) is Alpha of size 20, while
    // TEXT is Memo of size 0. MEMO(240) stays a memo and keeps its length. VARCHAR without a
    // length gets 255, and the length and scale of NUMERIC(10, 2) are not reported as a size.
    const struct {
        const char* declared;
        db::FieldType type;
        int size;
    } cases[] = {
        {"VARCHAR(40)", db::FieldType::Alpha, 40},
        {" varchar ( 12 ) ", db::FieldType::Alpha, 12},
        {"Char(1)", db::FieldType::Alpha, 1},
        {"CHARACTER VARYING(30)", db::FieldType::Alpha, 30},
        {"VARCHAR", db::FieldType::Alpha, 255},
        {"TEXT", db::FieldType::Memo, 0},
        {"TEXT(20)", db::FieldType::Alpha, 20},
        {"MEMO(240)", db::FieldType::Memo, 240},
        {"NUMERIC(10, 2)", db::FieldType::Number, 0},
        {"INTEGER", db::FieldType::Integer, 0},
        {"UNSIGNED BIG INT", db::FieldType::Integer, 0},
        {"DATE", db::FieldType::Date, 0},
        {"MONEY", db::FieldType::Money, 0},
        {"", db::FieldType::Memo, 0},
        // Not of the shape: the whole declaration is the name.
        {"NVARCHAR(1,2,3)", db::FieldType::Memo, 0},
        {"VARCHAR(x)", db::FieldType::Memo, 0},
        {"TEXT()", db::FieldType::Memo, 0},
        {"INT8(4", db::FieldType::Integer, 0},
        {"DOUBLE\tPRECISION", db::FieldType::Memo, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a size that fieldTypeOf leaves unset shows up as a
        // failure.
        int size = -1;
        EXPECT_EQ(SchemaOps::fieldTypeOf(QString::fromLatin1(c.declared), &size), c.type) << c.declared;
        EXPECT_EQ(size, c.size) << c.declared;
    }
}

TEST_F(DbTest, RecreateKeepingRowsRenumbersAutoInc)
{
    db::TableDef def;
    def.name = "IvMaster";
    def.fields = {{"MasterIdCode", db::FieldType::AutoInc, 0}, {"IvDescription", db::FieldType::Alpha, 40},
                  {"IvCount", db::FieldType::Alpha, 5}};
    def.indexes = {{"", {"MasterIdCode"}, true, true, false, false}};
    SchemaOps::createTable(base(), def);
    EXPECT_EQ(SchemaOps::readTableDef(base(), "IvMaster").fields[0].type, db::FieldType::AutoInc);
    Table t(base(), "IvMaster");
    t.open();
    for (const char* d : {"one", "two", "three", "four"}) {
        t.append();
        t["IvDescription"].setAsString(QString::fromLatin1(d));
        t["IvCount"].setAsString("12345");
        t.post();
    }
    // After a post the cursor stays on the row just added, the fourth.
    EXPECT_EQ(t["MasterIdCode"].asInteger(), 4);
    // Leaves the numbers 1, 3 and 4, a gap that the rebuild below closes.
    t.locate("IvDescription", "two");
    t.deleteRecord();
    t.close();

    // New layout: a new field, IvCount now an integer (different type: not copied),
    // the description narrower (cut).
    db::TableDef nd = def;
    nd.fields = {{"MasterIdCode", db::FieldType::AutoInc, 0}, {"IvDescription", db::FieldType::Alpha, 3},
                 {"IvCount", db::FieldType::Integer, 0}, {"Ver001", db::FieldType::Alpha, 1}};
    const auto res = SchemaOps::recreateKeepingRows(base(), nd);
    EXPECT_EQ(res.rows, 3);
    ASSERT_EQ(res.autoIncMap.size(), 3);
    // Each pair holds the old number and the new one: 1 stays 1, 3 becomes 2 and 4 becomes 3.
    // Without this map a number kept elsewhere could not be matched to its row after the rebuild.
    EXPECT_EQ(res.autoIncMap[0], qMakePair(qint64(1), qint64(1)));
    EXPECT_EQ(res.autoIncMap[1], qMakePair(qint64(3), qint64(2)));
    EXPECT_EQ(res.autoIncMap[2], qMakePair(qint64(4), qint64(3)));
    t.open();
    // The texts are cut to the new size of 3: three becomes thr and four becomes fou.
    EXPECT_EQ(column(t, "IvDescription"), QStringList({"one", "thr", "fou"}));
    EXPECT_EQ(column(t, "IvCount"), QStringList({"", "", ""}));
    t.append();
    t.post();
    // Counting goes on from the new numbers 1 to 3, not from the old highest number 4, which would
    // have given 5.
    EXPECT_EQ(t["MasterIdCode"].asInteger(), 4);
    EXPECT_TRUE(SchemaOps::compare(nd, SchemaOps::readTableDef(base(), "IvMaster")).isEmpty());
    EXPECT_EQ(SchemaOps::compare(def, SchemaOps::readTableDef(base(), "IvMaster")).size(), 2);
    EXPECT_EQ(SchemaOps::integrityCheck(base()), QStringList({"ok"}));
}

TEST_F(DbTest, AutoIncOutsideTheKeyIsNotReused)
{
    db::TableDef def;
    def.name = "Stations";
    // The table has no index at all, so its autoinc field is an ordinary column and not the key.
    def.fields = {{"Name", db::FieldType::Alpha, 35}, {"IvStationIdCode", db::FieldType::AutoInc, 0}};
    SchemaOps::createTable(base(), def);
    Table t(base(), "Stations");
    t.open();
    for (int i = 0; i < 3; ++i) {
        t.append();
        t["Name"].setAsString(QString::number(i));
        t.post();
    }
    t.last();
    t.deleteRecord();
    t.append();
    t.post();
    // The deleted last row had number 3. The next row gets 4, so a number once given is not handed
    // out again.
    EXPECT_EQ(t["IvStationIdCode"].asInteger(), 4);
    t.close();
    SchemaOps::emptyTable(base(), "Stations");
    EXPECT_EQ(base().scalar("select count(*) from Stations").toInt(), 0);
}

// Rows an SQL insert appended without their autoinc number get the next
// numbers in table order, after the highest one given and never one a
// deleted row had; numbered rows keep theirs. A table keyed by its autoinc
// has no such rows.
TEST_F(DbTest, RowsInsertedWithoutTheirAutoIncAreNumbered)
{
    db::TableDef def;
    def.name = "Lien";
    def.fields = {{"ID", db::FieldType::AutoInc, 0}, {"Name", db::FieldType::Alpha, 45}};
    SchemaOps::createTable(base(), def);
    Table t(base(), "Lien");
    t.open();
    for (const char* name : {"FIRST", "SECOND", "GONE"}) {
        // The three rows get 1, 2 and 3; GONE, with 3, is deleted below.
        t.append();
        t["Name"].setAsString(name);
        t.post();
    }
    t.last();
    t.deleteRecord();
    t.close();
    // Plain SQL goes past the numbering a Table does on post, so these two rows are stored with a
    // null ID.
    for (const char* name : {"ALLY BANK", "TRUIST BANK"})
        base().execSql("insert into Lien (Name) values (?)", {QString(name)});
    ASSERT_EQ(base().scalar("select count(*) from Lien where ID is null").toInt(), 2);

    EXPECT_EQ(SchemaOps::numberUnnumberedRows(base(), "Lien"), 2);
    Query q(base());
    // The order by rowid reads the rows in table order, the order in which the missing numbers are
    // given out.
    q.setSql("select ID, Name from Lien order by rowid");
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next())
        rows << q.fieldByName("ID").asString() + ' ' + q.fieldByName("Name").asString();
    q.close();
    // The highest ID still stored is 2, but 3 belonged to the deleted row, so the new numbers are
    // 4 and 5.
    EXPECT_EQ(rows, QStringList({"1 FIRST", "2 SECOND", "4 ALLY BANK", "5 TRUIST BANK"}));
    EXPECT_EQ(SchemaOps::numberUnnumberedRows(base(), "Lien"), 0) << "nothing left to number";

    db::TableDef keyed;
    keyed.name = "Owner";
    keyed.fields = {{"Id", db::FieldType::AutoInc, 0}, {"Name", db::FieldType::Alpha, 45}};
    // Here the autoinc field is the key, so the insert below gets its number from the database
    // itself and nothing is left to fill in.
    keyed.indexes = {{"", {"Id"}, true, true, false, false}};
    SchemaOps::createTable(base(), keyed);
    base().execSql("insert into Owner (Name) values ('JONES')");
    EXPECT_EQ(SchemaOps::numberUnnumberedRows(base(), "Owner"), 0);
    EXPECT_EQ(base().scalar("select Id from Owner").toInt(), 1) << "the key numbers itself";
}

TEST_F(DbTest, TableEmptyAndCreateIsAtomic)
{
    makeKeyed("Items");
    Table t(base(), "Items");
    t.open();
    // The table stays open while it is emptied and shows no rows straight afterwards.
    t.emptyTable();
    EXPECT_TRUE(t.isEmpty());
    db::TableDef bad;
    bad.name = "Broken";
    bad.fields = {{"A", db::FieldType::Alpha, 5}};
    // The index names a field the table does not have. Creation must fail as a whole: a table left
    // behind without its index would make tableExists true below.
    bad.indexes = {{"Idx", {"Missing"}, false, false, false, false}};
    EXPECT_THROW(SchemaOps::createTable(base(), bad), db::Error);
    EXPECT_FALSE(base().tableExists("Broken"));
}

TEST_F(DbTest, UnionQueryAndFieldDisplayAttributes)
{
    makeUnkeyed("Regt", {"a", "b"});
    makeUnkeyed("RegtPurge", {"c"});
    Query q(base());
    q.addSql("Select * from REGT");
    q.addSql("union");
    q.addSql("Select * from RegtPurge");
    q.open();
    // A union drops equal rows, but the three here all differ: a with 1, b with 2 and c with 1,
    // since N starts again at 1 in each table.
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q["N"].asInteger() > 0, true);

    Table t(base(), "Regt");
    // Set before the table is opened, so the settings must be kept until its fields exist. The
    // last two arguments hide the field and make it read-only.
    t.setFieldDisplay("N", "Number", 6, false, true);
    t.open();
    EXPECT_EQ(t["N"].displayLabel(), "Number");
    EXPECT_EQ(t["N"].displayWidth(), 6);
    EXPECT_FALSE(t["N"].visible());
    EXPECT_THROW(t["N"].setAsInteger(3), db::Error);
    // Read-only now applies to the whole table: it refuses both an edit and a delete until the
    // flag is taken off again.
    t.setReadOnly(true);
    EXPECT_THROW(t.edit(), db::Error);
    EXPECT_THROW(t.deleteRecord(), db::Error);
    t.setReadOnly(false);
    t["Val"].setAsString("z"); // writing a browsing table's field starts an edit
    EXPECT_EQ(t.state(), db::DataSetState::Edit);
    t.post();
    // The cursor was still on the first row, the one with N 1, when the edit began.
    EXPECT_EQ(base().scalar("select Val from Regt where N = 1").toString(), "z");
}

// A long answer read row by row gives each text column as an open query's
// field does: its order, its texts, a null or empty text as null, a number
// stored in a text column as its text; parameters bound alike.
TEST_F(DbTest, RowsReadOneByOneAsAnOpenQueryGivesThem)
{
    makeUnkeyed("Regt", {"b", "", "a"});
    makeUnkeyed("RegtPurge", {"c", "a"});
    base().execSql("insert into Regt (Val, N) values (NULL, 7)");
    // Puts a number into a text column; both ways of reading must give it as the text 2.5.
    base().execSql("insert into Regt (Val, N) values (?, 8)", {2.5});
    base().execSql("insert into Regt (Val, N) values ('', 9)");
    // Gives this row N 3 in place of 2, which makes it equal to the row a, 3 in Regt, so the union
    // has one duplicate to drop.
    base().execSql("update RegtPurge set N = 3 where Val = 'a'");
    Query q(base());
    q.setSql(QStringList{"select Val, N from Regt where N > ?", "union", "select Val, N from RegtPurge where N > ?"});
    // Each question mark is a parameter of its own, so the two halves of the union are bound
    // separately. A bound of 0 lets through all rows, as N starts at 1.
    q.setParam(0, 0);
    q.setParam(1, 0);
    q.open();
    QStringList opened;
    for (q.first(); !q.eof(); q.next())
        opened << QStringLiteral("%1|%2|%3").arg(q.field(0).asString()).arg(q.field(0).isNull()).arg(q.field(1).asString());
    q.close();
    QStringList read;
    // Returning true asks for the next row.
    q.readRows([&read](const Query::Row& r) {
        read << QStringLiteral("%1|%2|%3").arg(r.text(0)).arg(r.isNull(0)).arg(r.text(1));
        return true;
    });
    // Reading this way does not open the query, so there is no cursor to close.
    EXPECT_FALSE(q.active());
    // Regt has six rows and RegtPurge two; without the duplicate that makes seven.
    EXPECT_EQ(read.size(), 7); // the row of both tables once
    EXPECT_EQ(read, opened);
    EXPECT_TRUE(read.contains("2.5|0|8"));
    EXPECT_TRUE(read.contains("|1|7"));
    EXPECT_TRUE(read.contains("|1|2"));
    EXPECT_TRUE(read.contains("|1|9")); // the empty text
    int seen = 0;
    // Returning false ends the reading early: the second row answers false, so the callback runs
    // twice and not seven times.
    q.readRows([&seen](const Query::Row&) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
}
