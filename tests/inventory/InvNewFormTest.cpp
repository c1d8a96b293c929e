#include "InvFixture.h"
#include "inventory/windows/TInvNewForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// The dialog binds the checks and AddSeriesBatch: a refused entry shows its
// message and adds nothing; a good one adds the batch and clears the entry.
TEST_F(InvFixture, NewInventoryDialogAddsBatches) {
    TInvNewForm form(*dm_);
    int reloads = 0;
    form.AfterOk = [&] { ++reloads; };
    EXPECT_FALSE(form.OkBtn->isEnabled());
    EXPECT_EQ(form.Series->findText("TRUCK"), -1); // no begin template
    form.Series->setCurrentIndex(form.Series->findText("PASSENGER"));
    EXPECT_TRUE(form.BegSerial->isEnabled());
    form.BegSerial->setText("AA001");
    form.EndSerial->setText("AA004");
    form.BatchCount->setText("3");
    EXPECT_TRUE(form.OkBtn->isEnabled());
    EXPECT_FALSE(form.OkBtnClick());
    EXPECT_EQ(ui_->texts().last(), "The ending serial number should be AA003 using a batch count of 3.");
    EXPECT_EQ(inv().scalar("select count(*) from IvMaster").toInt(), 0);

    form.EndSerial->setText("AA003");
    EXPECT_TRUE(form.OkBtnClick());
    EXPECT_EQ(inv().scalar("select count(*) from IvDetail where IvStat = 'A'").toInt(), 3);
    EXPECT_TRUE(form.BegSerial->text().isEmpty());
    EXPECT_EQ(reloads, 2);

    // The same range again would duplicate stock.
    form.BegSerial->setText("AA003");
    form.EndSerial->setText("AA003");
    form.BatchCount->setText("1");
    EXPECT_FALSE(form.OkBtnClick());
    EXPECT_EQ(ui_->texts().last(),
              "Using the beginning serial and ending serial specified, duplicate inventory would be "
              "generated.  Inventory not added.");
}

// The company listener re-points the inventory tables at the new company.
TEST_F(InvFixture, ReopensForAnotherCompany) {
    batch(1, "AA001", 2);
    ActiveCompany->SetLoadListener(TCompany::LoadListener::RegistrationModule,
                                   [this](TCompany&) { module_->SwitchCompany(); });
    ActiveCompany->SetLoadListener(TCompany::LoadListener::Inventory,
                                   [this](TCompany&) { dm_->ReopenForCompany(); });
    ActiveCompany->Load(2);
    EXPECT_EQ(inv().path(), QDir(TCompany::FolderOf(2)).absolutePath());
    EXPECT_TRUE(dm_->InvMasterTbl.active());
    EXPECT_TRUE(dm_->VuroPosTbl.active());
    EXPECT_EQ(dm_->InvMasterTbl.recordCount(), 0);
    ActiveCompany->Load(1);
    EXPECT_EQ(dm_->InvMasterTbl.recordCount(), 1);
}
