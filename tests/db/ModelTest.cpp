#include "DbFixture.h"

#include "platform/db/DataSetModel.h"
#include "platform/db/Query.h"

TEST_F(DbTest, GridShowsEditsInsertsAndDeletesThroughTheCursor)
{
    makeKeyed("Items");
    db::Table t(base(), "Items");
    t.open();
    t.fieldByName("Name").setDisplayLabel("Full name");
    db::DataSetModel m(&t);
    m.setColumns({{"Code", "", -1, true, false}, {"Name", "", 12, false, false}, {"Flag", "Ok", -1, false, true}});
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Full name");
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), "Ok");
    EXPECT_EQ(m.data(m.index(1, 0)).toString(), "B");
    EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);

    // The model follows the cursor.
    t.locate("Code", "D");
    EXPECT_EQ(m.currentRow(), 3);
    m.setCurrentRow(1);
    EXPECT_EQ(t["Code"].asString(), "B");

    // A cell edit posts at once.
    EXPECT_TRUE(m.setData(m.index(2, 1), "new name"));
    EXPECT_EQ(base().scalar("select Name from Items where Code = 'C'").toString(), "new name");
    EXPECT_TRUE(m.setData(m.index(2, 2), "Yes"));
    EXPECT_EQ(m.data(m.index(2, 2)).toString(), "Yes");
    EXPECT_EQ(m.data(m.index(0, 2)).toString(), "");
    // A failing post reports the error and leaves the row as it was.
    t.beforePost = [](db::DataSet&) { throw db::Error("Not now."); };
    EXPECT_FALSE(m.setData(m.index(0, 1), "x"));
    EXPECT_EQ(m.lastError(), "Not now.");
    EXPECT_EQ(t.state(), db::DataSetState::Browse);
    t.beforePost = nullptr;

    EXPECT_TRUE(m.removeRows(0, 2));
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "C");
    EXPECT_TRUE(m.insertRows(m.rowCount(), 1));
    t["Code"].setAsString("F");
    t.post();
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(m.data(m.index(3, 0)).toString(), "F");
    t.close();
    EXPECT_EQ(m.rowCount(), 0);
}

TEST_F(DbTest, GridOverAQueryIsReadOnly)
{
    makeKeyed("Items");
    db::Query q(base());
    q.setSql("select Code, Qty from Items order by Qty");
    q.open();
    db::DataSetModel m(&q);
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "C");
    EXPECT_FALSE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(m.data(m.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
}
