// The entry window's Delete of a pending deal end to end: the deal is sent
// as a two-step deal through the stand-in host first, then the window's
// Delete backs it out (a BACK request the host records and accepts), the
// clerk confirms the local delete and both rows of the deal are gone.

#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/standin/StandInDealAnswers.h"
#include "host/workflow/transmit/THost.h"
#include "host/workflow/dialogs/TRegBackoutForm.h"
#include "tests/support/DealFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using testing_support::waitFor;

namespace {

const char* const Fixture = R"({
  "feeSchedule": {"N": [{"months": 24, "maxWeight": 3700, "TitleFee": 10000, "RegFee": 13500, "LienFee": 2000}]},
  "pools": {"Plate": ["1AB0001", "1AB0002"], "Sticker": ["S0000001", "S0000002"]}
})";

int rows(const char* table, const QString& control) {
    return db::Database::dbCompany()
        .scalar(QStringLiteral("select count(*) from %1 where Control = ?").arg(QString::fromLatin1(table)),
                {control})
        .toInt();
}

} // namespace

class EntryActionsThroughTheHostTest : public DealFixture {
protected:
    void SetUp() override {
        DealFixture::SetUp();
        StandInDealAnswers::Install();
        StandInDealAnswers::Load(standIn_->store(), "QEL00001", Fixture);
    }
    void TearDown() override {
        if (window_)
            window_->close();
        QCoreApplication::processEvents();
        delete area_;
        StandInDealAnswers::Uninstall();
        DealFixture::TearDown();
    }

    QMdiArea* area_ = nullptr;
    QPointer<RegEntryWindow> window_;
};

TEST_F(EntryActionsThroughTheHostTest, DeleteOfAPendingDealBacksItOutAndDeletesItLocally) {
    addRegt({{"Control", "E0000001"}, {"StateCode", "MD01"}, {"TransactionStatus", "N"}, {"TransType", "PEND"},
             {"PlateTagCode", "N"}, {"RegMonths", "24"}, {"VehEmptyWeight", "3200"},
             {"VehVIN", "2T1BURHE0JC012345"}, {"Own1Type", "I"}, {"OwnNames", "1"}, {"Own1LastName", "DOE"},
             {"Own1FirstName", "JANE"}, {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"}, {"OwnState", "MD"},
             {"OwnZIP", "21204"}, {"LienNames", "N"}});
    addDeal(ShownDeal::Detail(*module_), {{"Control", "E0000001"}, {"PlateType", "PAS"}});
    decisions_.commits = {true};
    QStringList controls{"E0000001"};
    ASSERT_TRUE(THost::Transmit(controls));
    ASSERT_EQ(dealValue("E0000001", "TransactionStatus"), "P");
    ASSERT_EQ(standIn_->store().deal("QEL00001", "E0000001")->state, "P");

    module_->EditList = {{"E0000001", 'P'}};
    module_->EditListReady = true;
    area_ = new QMdiArea;
    area_->resize(1000, 700);
    area_->show();
    window_ = new RegEntryWindow(*module_, 1);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->ShowInMdi(area_);
    ASSERT_TRUE(waitFor([&] { return window_->activations() == 1; }));
    ASSERT_EQ(window_->session().currentControl(), "E0000001");

    // The clerk backs the deal out for "deal cancelled", keeping the inventory in the deal.
    int dialogs = 0;
    QTimer clerk;
    QObject::connect(&clerk, &QTimer::timeout, [&] {
        auto* form = dynamic_cast<TRegBackoutForm*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        ++dialogs;
        form->rgReason->buttons().value(0)->click();
        form->rgDisposition->button(2)->click();
        form->btnOK->click();
    });
    clerk.start(20);
    ui_->queueAnswer(plat::BtnYes); // "Do you want to delete this registration?"
    window_->actionList().actDelete->trigger();
    clerk.stop();

    EXPECT_EQ(dialogs, 1);
    const auto recorded = standIn_->store().deal("QEL00001", "E0000001");
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->transType, "BACK");
    EXPECT_EQ(recorded->state, "X");
    EXPECT_TRUE(ui_->texts().contains("Do you want to delete this registration?")) << ui_->texts().join('\n').toStdString();
    EXPECT_FALSE(ui_->texts().contains("Backout transaction failed: check messages"));
    EXPECT_EQ(rows("Regt", "E0000001"), 0);
    EXPECT_EQ(rows("Regt2", "E0000001"), 0);
    // The list is empty: the window closes.
    EXPECT_TRUE(waitFor([&] { return window_.isNull(); }));
}
