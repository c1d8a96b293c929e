/*
 * Runs the record copying of TRecUtils between two small tables that agree on some fields and
 * differ on others. The fixture builds both tables in a temporary folder, so a test opens a source
 * and a destination, places the source cursor and calls one operation. Problems with single fields
 * come back as texts, in the scripted UI or, when unattended, through the log hook, while a closed
 * table raises db::Error. The hooks are shared state outside the fixture, so the test that sets
 * them also clears them.
 */
#include "tests/common/RecordingMainWindow.h"
#include "core/data/TRecUtils.h"

#include "core/CoreHooks.h"
#include "core/data/TGenTable.h"

#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Table.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RecUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::TableDef src;
        src.name = "Regt";
        // Status is text here and an integer in the destination, and Extra has no counterpart
        // there, which gives one field that may fail to convert and one that cannot be placed.
        src.fields = {{"Id", db::FieldType::AutoInc, 0}, {"Control", db::FieldType::Alpha, 8},
                      {"Status", db::FieldType::Alpha, 1}, {"Extra", db::FieldType::Alpha, 5}};
        src.indexes = {{"", {"Id"}, true, true, false, false}};
        db::SchemaOps::createTable(database(), src);
        db::TableDef dst;
        dst.name = "RegtCorr";
        dst.fields = {{"Id", db::FieldType::AutoInc, 0}, {"Control", db::FieldType::Alpha, 8},
                      {"Status", db::FieldType::Integer, 0}};
        dst.indexes = {{"", {"Id"}, true, true, false, false}};
        db::SchemaOps::createTable(database(), dst);
        database().execSql("insert into Regt (Control, Status, Extra) values ('A0000001', 'P', 'x'), ('A0000002', '7', 'y')");
        // The Id of 50 lies outside the source's own numbers, so a copied Id would show.
        database().execSql("insert into RegtCorr (Id, Control) values (50, 'old')");
    }
    // The databases are closed before the member dir is destroyed and removes their folder.
    void TearDown() override { db::Database::closeAll(); }
    db::Database& database() { return db::Database::atPath(dir.path()); }

    QTemporaryDir dir;
    plat::ScopedScriptedUi ui;
};

TEST_F(RecUtilsTest, CopyRecordCopiesCommonFieldsAndReportsTheOthers)
{
    db::Table s(database(), "Regt"), d(database(), "RegtCorr");
    s.open();
    d.open();
    s.next(); // A0000002, status "7"
    // CopyRecord overwrites the row d stands on and posts it itself, hence Browse state afterwards
    // without a post here.
    TRecUtils::CopyRecord(s, d);
    EXPECT_EQ(d.state(), db::DataSetState::Browse);
    EXPECT_EQ(d["Control"].asString(), "A0000002");
    EXPECT_EQ(d["Status"].asInteger(), 7);
    EXPECT_EQ(d["Id"].asInteger(), 50); // autoinc fields are not copied
    EXPECT_EQ(ui->texts(), QStringList({"CopyRecord error: Extra"}));

    // A value that does not convert is reported and skipped too.
    ui->clear();
    s.first(); // status "P"
    TRecUtils::AppendRecord(s, d);
    EXPECT_EQ(d.recordCount(), 2);
    EXPECT_EQ(d["Control"].asString(), "A0000001");
    EXPECT_TRUE(d["Status"].isNull());
    EXPECT_EQ(ui->texts(), QStringList({"CopyRecord error: Status", "CopyRecord error: Extra"}));
}

// An unattended run has nobody to close a message box: the error goes to the
// error log and nothing is shown.
TEST_F(RecUtilsTest, UnattendedCopyWritesToTheErrorLogInstead)
{
    QStringList logged;
    TableUpkeepHooks h;
    // The lambda holds a reference to the local list, so the hooks must be cleared before this
    // test returns.
    h.logError = [&](const QString& t) { logged << t; };
    SetTableUpkeepHooks(h);
    RecordingMainWindow shell;
    shell.unattended = true;
    db::Table s(database(), "Regt"), d(database(), "RegtCorr");
    s.open();
    d.open();
    TRecUtils::AppendRecord(s, d);
    SetTableUpkeepHooks({});
    EXPECT_TRUE(ui->texts().isEmpty());
    EXPECT_EQ(logged, QStringList({"CopyRecord error: Status", "CopyRecord error: Extra"}));
    EXPECT_EQ(d["Control"].asString(), "A0000001");
}

TEST_F(RecUtilsTest, MoveAppendRemovesTheSourceRow)
{
    db::Table s(database(), "Regt"), d(database(), "RegtCorr");
    s.open();
    d.open();
    TRecUtils::MoveAppendRecord(s, d);
    // The first row, A0000001, is appended to the destination and deleted from the source, whose
    // cursor then stands on A0000002.
    EXPECT_EQ(s.recordCount(), 1);
    EXPECT_EQ(s["Control"].asString(), "A0000002");
    EXPECT_EQ(d.recordCount(), 2);
}

TEST_F(RecUtilsTest, ClosedDataSetsRaiseBeforeAnythingChanges)
{
    db::Table s(database(), "Regt"), d(database(), "RegtCorr");
    // The destination stays closed on purpose; each operation must notice that although the source
    // is open.
    s.open();
    const struct {
        void (*op)(db::DataSet&, db::DataSet&);
        const char* text;
    } cases[] = {
        {TRecUtils::CopyRecord, "Cannot copy when source or destination table is closed"},
        {TRecUtils::AppendRecord, "Cannot append when source or destination table is closed"},
        {TRecUtils::InsertRecord, "Cannot insert when source or destination table is closed"},
        {TRecUtils::MoveRecord, "Cannot move when source or destination table is closed"},
        {TRecUtils::MoveAppendRecord, "Cannot move/append when source or destination table is closed"},
    };
    for (const auto& c : cases) {
        try {
            c.op(s, d);
            // Reached when nothing was thrown; the failure is noted and the loop goes on to the
            // other operations.
            ADD_FAILURE() << c.text;
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.text));
        }
    }
    // Both rows are still there, so the two moves checked the tables before deleting from the
    // source.
    EXPECT_EQ(s.recordCount(), 2);
}

} // namespace
