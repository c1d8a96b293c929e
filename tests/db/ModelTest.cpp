/*
 * Drives db::DataSetModel over a table or a query and compares the model's cells, the data set's
 * cursor and what SQL reads back. A cell edit posts at once by default; with setPostPerRow the row
 * stays in edit until another row becomes current or submitRow is called. Over the keyed table the
 * rows stand in key order, so row 0 is code A and row 4 is code E.
 */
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
    // An empty heading falls back on the field's display label, so the second column shows Full
    // name while the third shows its own Ok. The first true makes Code read-only.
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
    // D is the fourth code in key order, hence row 3.
    EXPECT_EQ(m.currentRow(), 3);
    m.setCurrentRow(1);
    EXPECT_EQ(t["Code"].asString(), "B");

    // A cell edit posts at once.
    EXPECT_TRUE(m.setData(m.index(2, 1), "new name"));
    EXPECT_EQ(base().scalar("select Name from Items where Code = 'C'").toString(), "new name");
    EXPECT_TRUE(m.setData(m.index(2, 2), "Yes"));
    EXPECT_EQ(m.data(m.index(2, 2)).toString(), "Yes");
    // A logical field that was never written shows as an empty text, not as a No.
    EXPECT_EQ(m.data(m.index(0, 2)).toString(), "");
    // A failing post reports the error and leaves the row as it was.
    t.beforePost = [](db::DataSet&) { throw db::Error("Not now."); };
    EXPECT_FALSE(m.setData(m.index(0, 1), "x"));
    EXPECT_EQ(m.lastError(), "Not now.");
    EXPECT_EQ(t.state(), db::DataSetState::Browse);
    t.beforePost = nullptr;

    // Removes A and B, so C moves up to row 0.
    EXPECT_TRUE(m.removeRows(0, 2));
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "C");
    EXPECT_TRUE(m.insertRows(m.rowCount(), 1));
    // The new row is filled and posted through the table, not the model; the model must still show
    // it as row 3, after C, D and E.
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
    // The query orders by Qty, and C was added first with Qty 1.
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "C");
    EXPECT_FALSE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(m.data(m.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
}

TEST_F(DbTest, RowLevelPostingChecksTheWholeRowOnceWhenItIsLeft)
{
    makeKeyed("Items");
    db::Table t(base(), "Items");
    t.open();
    int checks = 0;
    QStringList seen;
    // Counts each attempt to post, including those it refuses, so checks shows exactly when the
    // model tries to save.
    t.beforePost = [&](db::DataSet& ds) {
        ++checks;
        seen << ds["Code"].asString() + "/" + ds["Name"].asString();
        if (ds["Name"].asString().isEmpty()) throw db::Error("A name is required.");
    };
    db::DataSetModel m(&t);
    m.setColumns({{"Code"}, {"Name"}});
    m.setPostPerRow(true);
    QList<QPair<int, QString>> failures;
    QObject::connect(&m, &db::DataSetModel::rowPostFailed,
                     [&](int row, const QString& text) { failures.append({row, text}); });

    // A new record shows as an extra row while it is typed; no check runs.
    ASSERT_TRUE(m.insertRows(m.rowCount(), 1));
    EXPECT_EQ(m.rowCount(), 6);
    // The five stored rows take 0 to 4, so the new one is row 5.
    EXPECT_EQ(m.editingRow(), 5);
    EXPECT_TRUE(m.setData(m.index(5, 0), "F"));
    EXPECT_EQ(m.data(m.index(5, 0)).toString(), "F");
    EXPECT_EQ(checks, 0);

    // Leaving the half-typed row runs the check once; the row stays in edit.
    m.setCurrentRow(0);
    // Moving away triggers the post, which the missing name stops. The signal carries the row that
    // failed, 5, not the row that was asked for, 0.
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(failures, (QList<QPair<int, QString>>{{5, "A name is required."}}));
    EXPECT_EQ(m.editingRow(), 5);
    EXPECT_EQ(m.data(m.index(5, 0)).toString(), "F");

    // Completed, the row is posted once when the next row is entered.
    EXPECT_TRUE(m.setData(m.index(5, 1), "Fig"));
    EXPECT_EQ(checks, 1);
    m.setCurrentRow(1);
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(base().scalar("select Name from Items where Code = 'F'").toString(), "Fig");
    EXPECT_EQ(m.rowCount(), 6);
    // With no row in edit, editingRow is -1.
    EXPECT_EQ(m.editingRow(), -1);

    // Two cells of an existing row: one post, on submitRow.
    EXPECT_TRUE(m.setData(m.index(2, 1), "x1"));
    // Changes the key field of a row already in edit. The single check on submitRow sees both new
    // values together, as CC/x1.
    EXPECT_TRUE(m.setData(m.index(2, 0), "CC"));
    EXPECT_EQ(checks, 2);
    EXPECT_TRUE(m.submitRow());
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(seen.last(), "CC/x1");
}

TEST_F(DbTest, ComputedColumnsShowAValueOfTheRow)
{
    makeKeyed("Items");
    db::Table t(base(), "Items");
    t.open();
    db::DataSetModel m(&t);
    db::ModelColumn twice;
    twice.heading = "Twice";
    // Computes from the record number passed in and not from the current row, so each grid row
    // gets its own value.
    twice.value = [](db::DataSet& ds, int recNo) {
        return QVariant(ds.valueAt(recNo, ds.fieldByName("Qty").index()).toInt() * 2);
    };
    m.setColumns({{"Code"}, {"Qty"}, twice});
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), "Twice");
    for (int r = 0; r < m.rowCount(); ++r)
        EXPECT_EQ(m.data(m.index(r, 2)).toInt(), m.data(m.index(r, 1)).toInt() * 2) << r;
    EXPECT_FALSE(m.flags(m.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.setData(m.index(0, 2), "9"));
    // The computed cell follows the edit: 21 in Qty gives 42, without a write to the computed
    // column, which refuses edits.
    EXPECT_TRUE(m.setData(m.index(0, 1), "21"));
    EXPECT_EQ(m.data(m.index(0, 2)).toInt(), 42);
}
