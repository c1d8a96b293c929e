#include "DbFixture.h"

#include "platform/db/Transaction.h"

using db::Table;

TEST_F(DbTest, BlankTextIsNullAndReadsEmpty)
{
    makeKeyed("Items", false);
    Table t(base(), "Items.DB");
    t.open();
    t.append();
    t["Code"].setAsString("K1");
    t["Name"].setAsString("");
    t.post();
    EXPECT_TRUE(t["Name"].isNull());
    EXPECT_EQ(t["Name"].asString(), "");
    EXPECT_TRUE(base().scalar("select count(*) from Items where Name is null").toInt() == 1);
    EXPECT_EQ(base().scalar("select count(*) from Items where Name = ''").toInt(), 0);
    // NULL numbers, dates and logicals read as 0, invalid and false.
    EXPECT_EQ(t["Qty"].asInteger(), 0);
    EXPECT_EQ(t["Qty"].asString(), "");
    EXPECT_FALSE(t["Day"].asDate().isValid());
    EXPECT_FALSE(t["Flag"].asBoolean());
}

TEST_F(DbTest, TextIsCutToWidthOrRefusedInStrictMode)
{
    makeKeyed("Items", false);
    Table t(base(), "Items");
    t.open();
    t.append();
    t["Code"].setAsString("K1");
    t["Name"].setAsString("abcdefghijKLMN");
    t.post();
    EXPECT_EQ(t["Name"].asString(), "abcdefghij");
    t.refresh();
    EXPECT_EQ(t["Name"].asString(), "abcdefghij");

    t.setStrictWidth(true);
    t.edit();
    try {
        t["Name"].setAsString("abcdefghijK");
        FAIL() << "strict mode accepted a long text";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), db::ErrorCode::TooLong);
    }
    t.cancel();
    EXPECT_EQ(t["Name"].asString(), "abcdefghij");
}

TEST_F(DbTest, TypeConversions)
{
    makeKeyed("Items", false);
    Table t(base(), "Items");
    t.open();
    t.append();
    t["Code"].setAsString("K1");
    t["Qty"].setAsString(" 42 ");
    t["Flag"].setAsString("T");
    t["Day"].setAsString("03/07/2024");
    t["Fee"].setCents(1250);
    t.post();
    t.refresh();
    EXPECT_EQ(t["Qty"].asInteger(), 42);
    EXPECT_EQ(t["Qty"].asString(), "42");
    EXPECT_EQ(t["Flag"].asString(), "True");
    EXPECT_TRUE(t["Flag"].asBoolean());
    EXPECT_EQ(t["Day"].asDate(), QDate(2024, 3, 7));
    EXPECT_EQ(t["Day"].asString(), "03/07/2024");
    EXPECT_EQ(t["Fee"].asCents(), 1250);
    EXPECT_EQ(t["Fee"].asString(), "12.5");
    // Stored forms: ISO dates (binary comparisons work), 1/0 logicals.
    EXPECT_EQ(base().scalar("select Day from Items").toString(), "2024-03-07");
    EXPECT_EQ(base().scalar("select count(*) from Items where Day < ?", {QDate(2024, 4, 1)}).toInt(), 1);
    EXPECT_EQ(base().scalar("select Flag from Items").toInt(), 1);

    t.edit();
    try {
        t["Qty"].setAsString("12x");
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), db::ErrorCode::Conversion);
        EXPECT_EQ(e.message(), "'12x' is not a valid integer value for field 'Qty'");
    }
    t["Qty"].setValue(QVariant(7.6));
    EXPECT_EQ(t["Qty"].asInteger(), 8);
    t["Name"].setAsInteger(15);
    EXPECT_EQ(t["Name"].asString(), "15");
    EXPECT_EQ(t["Name"].asInteger(), 15);
    t["Day"].setAsString("");
    EXPECT_TRUE(t["Day"].isNull());
    t.post();
}

TEST_F(DbTest, KeyedTablesRunInKeyOrderUnkeyedInInsertionOrder)
{
    makeKeyed("Items");
    makeUnkeyed("Log", {"zulu", "alpha", "mike"});
    Table k(base(), "Items");
    k.open();
    EXPECT_EQ(column(k, "Code"), QStringList({"A", "B", "C", "D", "E"}));
    Table u(base(), "Log");
    u.open();
    EXPECT_EQ(column(u, "Val"), QStringList({"zulu", "alpha", "mike"}));
    // A secondary index: case-insensitive order by name.
    k.setIndexName("ByName");
    EXPECT_EQ(column(k, "Name"), QStringList({"Alpha", "bravo", "charlie", "Delta", "echo"}));
    k.setIndexFieldNames("Qty");
    EXPECT_EQ(column(k, "Qty"), QStringList({"1", "2", "3", "4", "5"}));
    // Binary comparison by default.
    k.setIndexFieldNames("Name");
    EXPECT_EQ(column(k, "Name"), QStringList({"Alpha", "Delta", "bravo", "charlie", "echo"}));
}

TEST_F(DbTest, NavigationFlags)
{
    makeKeyed("Items");
    Table t(base(), "Items");
    t.open();
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.recordCount(), 5);
    t.last();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t["Code"].asString(), "E");
    t.next();
    EXPECT_EQ(t["Code"].asString(), "E");
    t.prior();
    EXPECT_EQ(t["Code"].asString(), "D");
    EXPECT_EQ(t.recNo(), 4);
    EXPECT_EQ(t.moveBy(-10), -3);
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t["Code"].asString(), "A");
    EXPECT_TRUE(t.setRecNo(3));
    EXPECT_EQ(t["Code"].asString(), "C");

    makeUnkeyed("Empty", {});
    Table e(base(), "Empty");
    e.open();
    EXPECT_TRUE(e.eof());
    EXPECT_TRUE(e.bof());
    EXPECT_TRUE(e.isEmpty());
    EXPECT_EQ(e["Val"].asString(), "");
}

TEST_F(DbTest, CursorAfterDelete)
{
    makeUnkeyed("Log", {"a", "b", "c", "d"});
    Table t(base(), "Log");
    t.open();
    // The middle: the cursor stands on the row that followed.
    ASSERT_TRUE(t.locate("Val", "b"));
    t.deleteRecord();
    EXPECT_EQ(t["Val"].asString(), "c");
    EXPECT_FALSE(t.eof());
    // The last: on the new last row, eof.
    t.last();
    t.deleteRecord();
    EXPECT_EQ(t["Val"].asString(), "c");
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(column(t, "Val"), QStringList({"a", "c"}));
    // Deleting until eof empties the table.
    t.first();
    while (!t.eof())
        t.deleteRecord();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(t.bof());
    EXPECT_THROW(t.deleteRecord(), db::Error);
}

TEST_F(DbTest, DeleteWhileWalking)
{
    makeUnkeyed("Log", {"keep1", "drop", "drop", "keep2", "drop"});
    Table t(base(), "Log");
    t.open();
    t.first();
    while (!t.eof()) {
        if (t["Val"].asString() == "drop")
            t.deleteRecord();
        else
            t.next();
    }
    EXPECT_EQ(column(t, "Val"), QStringList({"keep1", "keep2"}));
}

TEST_F(DbTest, LocateOptions)
{
    makeKeyed("Items");
    Table t(base(), "Items");
    t.open();
    EXPECT_TRUE(t.locate("Name", "echo"));
    EXPECT_EQ(t["Code"].asString(), "E");
    EXPECT_FALSE(t.locate("Name", "ECHO"));
    EXPECT_EQ(t["Code"].asString(), "E"); // unchanged
    EXPECT_TRUE(t.locate("Name", "ECHO", db::LocateOption::CaseInsensitive));
    EXPECT_TRUE(t.locate("Name", "del", db::LocateOption::CaseInsensitive | db::LocateOption::PartialKey));
    EXPECT_EQ(t["Code"].asString(), "D");
    EXPECT_FALSE(t.locate("Name", "del", db::LocateOption::PartialKey));
    EXPECT_TRUE(t.locate("Code;Qty", QVariantList{"B", 4}));
    EXPECT_FALSE(t.locate("Code;Qty", QVariantList{"B", 5}));
    EXPECT_TRUE(t.locate("Day", QVariant())); // blank matches NULL
    EXPECT_EQ(t["Code"].asString(), "A");
    EXPECT_EQ(t.lookup("Code", "C", "Name").toString(), "charlie");
    EXPECT_EQ(t["Code"].asString(), "A");
    // Moving after a locate continues from the located row.
    t.locate("Code", "C");
    t.next();
    EXPECT_EQ(t["Code"].asString(), "D");
    EXPECT_THROW(t.locate("Nope", "x"), db::Error);

    EXPECT_TRUE(t.findKey({"D"}));
    EXPECT_EQ(t["Name"].asString(), "Delta");
    EXPECT_FALSE(t.findKey({"Z"}));
    t.findNearest({"BB"});
    EXPECT_EQ(t["Code"].asString(), "C");
    t.setIndexName("ByName");
    EXPECT_TRUE(t.findKey({"ALPHA"})); // the index compares without case
    EXPECT_EQ(t["Code"].asString(), "A");
}

TEST_F(DbTest, FilterWithBoundValuesAndRange)
{
    makeKeyed("Items");
    Table t(base(), "Items");
    t.open();
    t.setFilter("Qty >= ? and Name <> :skip", {2, "echo"});
    EXPECT_EQ(column(t, "Code"), QStringList({"A", "B", "D"}));
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_FALSE(t.locate("Code", "E"));
    // A value with quotes is just a value.
    t.setFilter("Name = ?", {"x' or '1'='1"});
    EXPECT_TRUE(t.isEmpty());
    t.setFiltered(false);
    EXPECT_EQ(t.recordCount(), 5);
    EXPECT_THROW(t.setFilter("Qty in (select Qty from Items.db)"), db::Error);
    // Editing a row out of the filter drops it from view.
    t.setFilter("Qty < ?", {5});
    ASSERT_TRUE(t.locate("Code", "B"));
    t.edit();
    t["Qty"].setAsInteger(9);
    t.post();
    t.next(); // the row left the filter: moving on goes to the row after it
    EXPECT_EQ(t["Code"].asString(), "C");
    EXPECT_EQ(column(t, "Code"), QStringList({"A", "C", "E"}));
    t.setFilter("");
    t.setRange({"B"}, {"D"});
    EXPECT_EQ(column(t, "Code"), QStringList({"B", "C", "D"}));
    t.cancelRange();
    EXPECT_EQ(t.recordCount(), 5);
}

TEST_F(DbTest, EditPostCancelAndKeyViolation)
{
    makeKeyed("Items");
    Table t(base(), "Items");
    t.open();
    ASSERT_TRUE(t.locate("Code", "B"));
    t.edit();
    t["Name"].setAsString("changed");
    EXPECT_TRUE(t.modified());
    t.cancel();
    EXPECT_EQ(t["Name"].asString(), "bravo");
    t.edit();
    t["Name"].setAsString("changed");
    t.post();
    Table other(base(), "Items");
    other.open();
    ASSERT_TRUE(other.locate("Code", "B"));
    EXPECT_EQ(other["Name"].asString(), "changed");

    t.append();
    t["Code"].setAsString("C");
    try {
        t.post();
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), "Key violation.");
        EXPECT_EQ(e.code(), db::ErrorCode::KeyViolation);
    }
    EXPECT_EQ(t.state(), db::DataSetState::Insert);
    t["Code"].setAsString("CC");
    t.post();
    EXPECT_EQ(t["Code"].asString(), "CC");
    t.next();
    EXPECT_EQ(t["Code"].asString(), "D"); // the new row took its key place
    // Changing the key moves the row.
    ASSERT_TRUE(t.locate("Code", "A"));
    t.edit();
    t["Code"].setAsString("Z");
    t.post();
    t.prior();
    EXPECT_EQ(t["Code"].asString(), "E");
    // Edit on an empty table inserts.
    makeUnkeyed("Empty", {});
    Table e(base(), "Empty");
    e.open();
    e.edit();
    EXPECT_EQ(e.state(), db::DataSetState::Insert);
    e["Val"].setAsString("x");
    e.post();
    EXPECT_EQ(e.recordCount(), 1);
}

TEST_F(DbTest, BookmarksAndOtherCursorsWrites)
{
    makeUnkeyed("Log", {"a", "b", "c"});
    Table t(base(), "Log");
    t.open();
    t.locate("Val", "b");
    const db::Bookmark bm = t.bookmark();
    t.last();
    EXPECT_TRUE(t.gotoBookmark(bm));
    EXPECT_EQ(t["Val"].asString(), "b");
    // Another cursor appends and deletes: this one sees it when it moves.
    Table w(base(), "Log");
    w.open();
    w.append();
    w["Val"].setAsString("d");
    w.post();
    w.locate("Val", "a");
    w.deleteRecord();
    EXPECT_EQ(t.recordCount(), 3);
    t.next();
    EXPECT_EQ(t["Val"].asString(), "c");
    t.next();
    EXPECT_EQ(t["Val"].asString(), "d");
    EXPECT_FALSE(t.gotoBookmark(db::Bookmark{9999}));
    // The current row deleted by the other cursor: moving on continues after it.
    t.locate("Val", "c");
    w.locate("Val", "c");
    w.deleteRecord();
    t.next();
    EXPECT_EQ(t["Val"].asString(), "d");
}

TEST_F(DbTest, EventOrderAndSilentAbort)
{
    makeUnkeyed("Log", {"a", "b"});
    Table t(base(), "Log");
    QStringList seen;
    auto rec = [&](const char* name) { return [&seen, name](db::DataSet&) { seen << QString::fromLatin1(name); }; };
    t.beforeOpen = rec("beforeOpen");
    t.afterOpen = rec("afterOpen");
    t.beforeScroll = rec("beforeScroll");
    t.afterScroll = rec("afterScroll");
    t.beforeInsert = rec("beforeInsert");
    t.onNewRecord = rec("onNewRecord");
    t.afterInsert = rec("afterInsert");
    t.beforeEdit = rec("beforeEdit");
    t.afterEdit = rec("afterEdit");
    t.beforePost = rec("beforePost");
    t.afterPost = rec("afterPost");
    t.beforeDelete = rec("beforeDelete");
    t.afterDelete = rec("afterDelete");
    t.beforeCancel = rec("beforeCancel");
    t.afterCancel = rec("afterCancel");
    t.beforeClose = rec("beforeClose");
    t.afterClose = rec("afterClose");
    t.open();
    t.next();
    t.edit();
    t.post();
    t.append();
    t.cancel();
    t.deleteRecord();
    t.close();
    EXPECT_EQ(seen, QStringList({"beforeOpen", "afterOpen", "afterScroll", "beforeScroll", "afterScroll",
                                 "beforeEdit", "afterEdit", "beforePost", "afterPost", "beforeInsert",
                                 "beforeScroll", "onNewRecord", "afterInsert", "afterScroll", "beforeCancel",
                                 "afterCancel", "afterScroll", "beforeDelete", "beforeScroll", "afterDelete",
                                 "afterScroll", "beforeClose", "afterClose"}));

    // A Before handler throwing the silent abort cancels the operation.
    Table u(base(), "Log");
    u.open();
    u.beforeDelete = [](db::DataSet&) { throw db::Abort("no"); };
    u.beforeEdit = [](db::DataSet& ds) {
        if (ds["Val"].asString() == "a")
            throw db::Abort();
    };
    EXPECT_THROW(u.deleteRecord(), db::Abort);
    EXPECT_EQ(u.recordCount(), 1);
    EXPECT_THROW(u.edit(), db::Abort);
    EXPECT_EQ(u.state(), db::DataSetState::Browse);
    u.beforePost = [](db::DataSet&) { throw db::Abort(); };
    u.beforeEdit = nullptr;
    u.edit();
    u["Val"].setAsString("zz");
    EXPECT_THROW(u.post(), db::Abort);
    EXPECT_EQ(u.state(), db::DataSetState::Edit);
    u.cancel();
    EXPECT_EQ(base().scalar("select Val from Log").toString(), "a");
    // onNewRecord fills defaults without counting as a change.
    u.onNewRecord = [](db::DataSet& ds) { ds["N"].setAsInteger(77); };
    u.append();
    EXPECT_FALSE(u.modified());
    EXPECT_EQ(u["N"].asInteger(), 77);
    u.cancel();
}

TEST_F(DbTest, ReentrantDeleteFromAfterDelete)
{
    makeUnkeyed("Log", {"a", "a-child", "b", "b-child", "c"});
    Table t(base(), "Log");
    t.open();
    // Deleting a parent deletes its child row from the handler.
    t.afterDelete = [](db::DataSet& ds) {
        const db::Bookmark keep = ds.bookmark();
        if (!ds.eof() && ds["Val"].asString().endsWith("-child"))
            ds.deleteRecord();
        (void)keep;
    };
    ASSERT_TRUE(t.locate("Val", "b"));
    t.deleteRecord();
    EXPECT_EQ(t["Val"].asString(), "c");
    t.afterDelete = nullptr;
    EXPECT_EQ(column(t, "Val"), QStringList({"a", "a-child", "c"}));
}

TEST_F(DbTest, MasterDetailFollowsAndFillsNewRows)
{
    makeKeyed("Deals");
    db::TableDef det;
    det.name = "Lines";
    det.fields = {{"Code", db::FieldType::Alpha, 8}, {"Line", db::FieldType::Integer, 0}, {"Text", db::FieldType::Alpha, 20}};
    det.indexes = {{"", {"Code", "Line"}, true, true, false, false}};
    db::SchemaOps::createTable(base(), det);
    base().execSql("insert into Lines (Code, Line, Text) values ('A', 1, 'a1'), ('A', 2, 'a2'), ('C', 1, 'c1')");

    Table master(base(), "Deals");
    Table detail(base(), "Lines");
    detail.setMasterSource(&master, "Code");
    master.open();
    detail.open();
    EXPECT_EQ(column(detail, "Text"), QStringList({"a1", "a2"}));
    master.next();
    EXPECT_TRUE(detail.isEmpty());
    // A new detail row gets the master's key.
    detail.append();
    detail["Line"].setAsInteger(1);
    detail["Text"].setAsString("b1");
    detail.post();
    EXPECT_EQ(detail["Code"].asString(), "B");
    master.locate("Code", "C");
    EXPECT_EQ(column(detail, "Text"), QStringList({"c1"}));
    master.locate("Code", "B");
    EXPECT_EQ(column(detail, "Text"), QStringList({"b1"}));
    // Editing an empty detail inserts a row for the master.
    master.locate("Code", "D");
    detail.edit();
    EXPECT_EQ(detail.state(), db::DataSetState::Insert);
    detail["Line"].setAsInteger(1);
    detail.post();
    EXPECT_EQ(base().scalar("select count(*) from Lines where Code = 'D'").toInt(), 1);
    // The master closed: the detail shows every row.
    master.close();
    EXPECT_EQ(detail.recordCount(), 5);
}

TEST_F(DbTest, TransactionsNestAsSavepoints)
{
    makeUnkeyed("Log", {});
    Table t(base(), "Log");
    t.open();
    {
        db::Transaction outer(base());
        t.append();
        t["Val"].setAsString("one");
        t.post();
        {
            db::Transaction inner(db::Database::atPath(folder + "/")); // same folder, same connection
            EXPECT_EQ(inner.depth(), 2);
            t.append();
            t["Val"].setAsString("two");
            t.post();
        } // rolled back
        EXPECT_EQ(t.recordCount(), 1);
        {
            db::Transaction inner(base());
            t.append();
            t["Val"].setAsString("three");
            t.post();
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(column(t, "Val"), QStringList({"one", "three"}));
    {
        db::Transaction tx(base());
        t.append();
        t["Val"].setAsString("lost");
        t.post();
    }
    EXPECT_EQ(column(t, "Val"), QStringList({"one", "three"}));
    EXPECT_FALSE(base().inTransaction());
}

TEST_F(DbTest, AliasRepointReopensDataSetsInOrder)
{
    const QString c1 = sub("Company 1"), c2 = sub("Company 2");
    for (const QString& f : {c1, c2}) {
        db::TableDef def;
        def.name = "Regt";
        def.fields = {{"Control", db::FieldType::Alpha, 10}};
        db::SchemaOps::createTable(db::Database::atPath(f), def);
        db::Database::atPath(f).execSql("insert into Regt (Control) values (?)", {QDir(f).dirName()});
    }
    db::Database& company = db::Database::alias("dbCompanyTest");
    company.setPath(c1);
    Table a(company, "Regt");
    Table b("dbCompanyTest", "regt.db");
    QStringList order;
    a.afterOpen = [&](db::DataSet&) { order << "a"; };
    b.afterOpen = [&](db::DataSet&) { order << "b"; };
    a.open();
    b.open();
    EXPECT_EQ(b["Control"].asString(), "Company 1");
    EXPECT_EQ(company.openDataSets().size(), 2);
    order.clear();
    company.setPath(c2);
    EXPECT_EQ(order, QStringList({"a", "b"}));
    EXPECT_TRUE(a.active());
    EXPECT_EQ(a["Control"].asString(), "Company 2");
    EXPECT_EQ(b["Control"].asString(), "Company 2");
    // One connection per file: the alias and the folder's own database share it.
    EXPECT_EQ(&company.connection(), &db::Database::atPath(c2).connection());
}

TEST_F(DbTest, NamesAreCheckedAndDbSuffixRefused)
{
    makeUnkeyed("Log", {"a"});
    EXPECT_THROW(base().execSql("delete from Log.db"), db::Error);
    try {
        base().scalar("select * from \"LOG.DB\"");
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), db::ErrorCode::BadName);
    }
    EXPECT_NO_THROW(base().scalar("select count(*) from Log where Val = 'x.db'"));
    EXPECT_THROW(db::Database::checkName("a\"; drop table Log; --"), db::Error);
    EXPECT_EQ(db::Database::tableNameOf("/x/DATA/Lien.DB"), "Lien");
    Table t;
    t.setTableName(folder + "/Log.db"); // a path: its folder is the database
    t.open();
    EXPECT_EQ(t.recordCount(), 1);
    Table missing(base(), "Nope");
    try {
        missing.open();
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), db::ErrorCode::NotFound);
    }
}
