/*
 * Exercises the registration data module through its tables: lookup by name, the detail row tied
 * to a deal, the rules for deleting a deal, template numbering and the emptying of a table. Deals
 * are added with the fixture's addDeal, and the cursor is placed with locate before an edit or
 * delete, since these act on the current row. Results are read back from the cursors, from the
 * company database and from the texts the scripted UI collected.
 */
#include "tests/common/RegFixture.h"
#include "core/shown/ShownDeal.h"

using RegDataModuleTest = RegFixture;

TEST_F(RegDataModuleTest, DatasetsAreFoundByComponentName) {
    // The windows' deal cursor is no table a data update may load into.
    EXPECT_EQ(module_->FindDataSet("RegTbl"), nullptr);
    // The lower-case name finds qryTempTag, so case does not matter in the lookup.
    EXPECT_EQ(module_->FindDataSet("qrytemptag"), &module_->qryTempTag);
    EXPECT_EQ(module_->FindDataSet("NoSuchTbl"), nullptr);
    const QString before = db::Database::dbCompany().path();
    module_->SetDatabasePath(3);
    EXPECT_EQ(db::Database::dbCompany().path(), before);
}

TEST_F(RegDataModuleTest, DetailRowFollowsTheDeal) {
    addDeal(ShownDeal::Table(*module_), {{"Control", "C1"}});
    ShownDeal::Table(*module_).edit();
    EXPECT_EQ(ShownDeal::Detail(*module_).state(), db::DataSetState::Insert);
    ShownDeal::Detail(*module_)["TradeTitle1"].setAsString("T-1");
    // The edit has already put the detail in Insert state; it is posted first, while the deal is
    // still being edited.
    ShownDeal::Detail(*module_).post();
    ShownDeal::Table(*module_).post();
    // A separate table object reads Regt2, so the check sees the stored row and not the module's
    // own detail buffer.
    db::Table regt2(db::Database::CompanyAlias, "Regt2");
    regt2.open();
    ASSERT_TRUE(regt2.locate("Control", "C1"));
    EXPECT_EQ(regt2["TradeTitle1"].asString(), "T-1");
    ShownDeal::Table(*module_).close();
    EXPECT_FALSE(ShownDeal::Detail(*module_).active());
}

TEST_F(RegDataModuleTest, AdminFlagsDeleteRule) {
    auto& regt = ShownDeal::Table(*module_);
    addDeal(regt, {{"Control", "AF1"}, {"TransactionStatus", "P"}});
    // Lease1Character holds the Control of the attached admin-flags deal, here AF1. With AF1 in
    // status P, deleting D1 is refused and both deals stay.
    addDeal(regt, {{"Control", "D1"}, {"Lease1Character", "AF1"}});
    ASSERT_TRUE(regt.locate("Control", "D1"));
    EXPECT_THROW(regt.deleteRecord(), db::Abort);
    EXPECT_EQ(ui_->texts(), QStringList({"Associated Admin Flags record cannot be deleted."}));
    EXPECT_EQ(regt.recordCount(), 2);

    // An attached admin-flags deal not yet sent goes with the deal, and so does the Regt2 row.
    ASSERT_TRUE(regt.locate("Control", "AF1"));
    regt.edit();
    regt["TransactionStatus"].setAsString("N");
    // Posting the detail stores a Regt2 row for AF1, and the same is done for D1 below, so the
    // final count of 0 covers the rows of both deals.
    ShownDeal::Detail(*module_).post();
    regt.post();
    ASSERT_TRUE(regt.locate("Control", "D1"));
    regt.edit();
    ShownDeal::Detail(*module_).post();
    regt.post();
    regt.deleteRecord();
    EXPECT_EQ(regt.recordCount(), 0);
    EXPECT_EQ(db::Database::dbCompany().scalar("select count(*) from Regt2").toInt(), 0);
}

TEST_F(RegDataModuleTest, UnattendedDeleteKeepsTheAttachedDeal) {
    RecordingMainWindow window;
    window.unattended = true;
    auto& regt = ShownDeal::Table(*module_);
    addDeal(regt, {{"Control", "AF1"}, {"TransactionStatus", "P"}});
    addDeal(regt, {{"Control", "D1"}, {"Lease1Character", "AF1"}});
    ASSERT_TRUE(regt.locate("Control", "D1"));
    // The same pair of deals raises db::Abort in the attended case. Unattended, the delete goes
    // through for D1 and leaves AF1 in place.
    regt.deleteRecord();
    EXPECT_EQ(regt.recordCount(), 1);
    EXPECT_TRUE(regt.locate("Control", "AF1"));
}

TEST_F(RegDataModuleTest, MissingAttachedDealDeletesOnlyTheDeal) {
    auto& regt = ShownDeal::Table(*module_);
    // No deal has the number ZZ9. The dangling reference neither blocks the delete nor touches D2.
    addDeal(regt, {{"Control", "D1"}, {"Lease1Character", "ZZ9"}});
    addDeal(regt, {{"Control", "D2"}});
    ASSERT_TRUE(regt.locate("Control", "D1"));
    regt.deleteRecord();
    EXPECT_EQ(regt.recordCount(), 1);
}

TEST_F(RegDataModuleTest, TemplateRules) {
    auto& tpl = module_->DefTemplateTbl;
    tpl.open();
    for (const char* name : {"A", "B", "C"}) {
        tpl.append();
        tpl["Description"].setAsString(name);
        tpl.post();
    }
    QStringList names;
    QList<int> ids;
    module_->ListTemplates(names, ids);
    EXPECT_EQ(names, QStringList({"A", "B", "C"}));
    EXPECT_EQ(ids, QList<int>({1, 2, 3}));
    ASSERT_TRUE(tpl.locate("Id", 2));
    tpl.deleteRecord();
    tpl.append();
    tpl["Description"].setAsString("D");
    tpl.post();
    // With 1 and 3 in use after the delete, the new template takes the free number 2 rather than
    // 4.
    EXPECT_EQ(tpl["Id"].asInteger(), 2);
    module_->LocateTemplate("C");
    EXPECT_EQ(module_->CurrentTemplateName(), "C");
    EXPECT_EQ(module_->CurrentTemplateId(), 3);
}

TEST_F(RegDataModuleTest, EmptyRegtComm) {
    auto& comm = module_->RegCommTbl;
    addDeal(comm, {{"Control", "A"}});
    // A second row shows that the whole table is emptied, not just the current record.
    addDeal(comm, {{"Control", "B"}});
    module_->EmptyRegtComm();
    EXPECT_TRUE(comm.isEmpty());
}
