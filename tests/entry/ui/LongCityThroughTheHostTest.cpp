// A city longer than the deal's 20-character field, end to end: typed on the
// entry window, saved into the deal's own Section9, sent to the stand-in host
// with its deal and whole again on reload; the next deal sent never carries it.

#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/standin/StandInDealAnswers.h"
#include "host/workflow/transmit/THost.h"
#include "tests/support/DealFixture.h"

#include <QMdiArea>
#include <QTest>

using testing_support::waitFor;

using F = FieldId;

namespace {

const char* const LongCityFixture = R"({
  "feeSchedule": {"N": [{"months": 24, "maxWeight": 3700, "TitleFee": 10000, "RegFee": 13500, "LienFee": 2000}]},
  "pools": {"Plate": ["1AB0001", "1AB0002"], "Sticker": ["S0000001", "S0000002"]}
})";

// 26 characters.
const QString kLongCity = QStringLiteral("WEST FRIENDSHIP HEIGHTS EA");

} // namespace

class LongCityThroughTheHostTest : public DealFixture {
protected:
    void SetUp() override {
        DealFixture::SetUp();
        StandInDealAnswers::Install();
        StandInDealAnswers::Load(standIn_->store(), "QEL00001", LongCityFixture);
        for (const char* control : {"E0000001", "E0000002"}) {
            addRegt({{"Control", control}, {"StateCode", "MD01"}, {"TransactionStatus", "I"}, {"TransType", "PEND"},
                     {"PlateTagCode", "N"}, {"RegMonths", "24"}, {"VehEmptyWeight", "3200"},
                     {"VehVIN", "2T1BURHE0JC012345"}, {"Own1Type", "I"}, {"OwnNames", "1"}, {"Own1LastName", "DOE"},
                     {"Own1FirstName", "JANE"}, {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},
                     {"OwnState", "MD"}, {"OwnZIP", "21204"}, {"LienNames", "N"}});
            addDeal(ShownDeal::Detail(*module_), {{"Control", control}, {"PlateType", "PAS"}});
        }
    }
    void TearDown() override {
        closeWindow();
        StandInDealAnswers::Uninstall();
        DealFixture::TearDown();
    }

    RegEntryWindow& openWindow() {
        module_->EditList = {{"E0000001", 'I'}, {"E0000002", 'I'}};
        module_->EditListReady = true;
        area_ = new QMdiArea;
        area_->resize(1000, 700);
        area_->show();
        window_ = new RegEntryWindow(*module_, 1);
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->ShowInMdi(area_);
        EXPECT_TRUE(waitFor([&] { return window_->activations() == 1; }));
        return *window_;
    }
    void closeWindow() {
        if (window_)
            window_->close();
        QCoreApplication::processEvents();
        delete area_;
        area_ = nullptr;
    }

    QMdiArea* area_ = nullptr;
    QPointer<RegEntryWindow> window_;
};

TEST_F(LongCityThroughTheHostTest, TheWholeCityTravelsWithItsOwnDealOnly) {
    {
        DealSession& s = openWindow().session();
        ASSERT_EQ(s.snapshot().Control.str(), "E0000001");
        FieldModel& m = s.model();
        m.focus(F::mcbOwn1City);
        m.userText(F::mcbOwn1City, kLongCity);
        m.focus(F::edOwn1Zip);
        ASSERT_TRUE(s.SaveCurrentDeal());
        closeWindow();
    }
    EXPECT_EQ(dealValue("E0000001", "OwnCity"), kLongCity.left(20));
    EXPECT_EQ(dealValue("E0000001", "Section9"), "AOC1|" + kLongCity.mid(20) + "@");

    decisions_.commits = {true, true};
    QStringList first{"E0000001"};
    ASSERT_TRUE(THost::Transmit(first));
    const auto sent1 = standIn_->store().deal("QEL00001", "E0000001");
    ASSERT_TRUE(sent1.has_value());
    EXPECT_TRUE(sent1->lastRequest.contains("AOC1|" + kLongCity.mid(20) + "@")) << qPrintable(sent1->lastRequest);
    EXPECT_TRUE(dealValue("E0000001", "Section9").contains("AOC1|" + kLongCity.mid(20) + "@"));

    QStringList second{"E0000002"};
    ASSERT_TRUE(THost::Transmit(second));
    const auto sent2 = standIn_->store().deal("QEL00001", "E0000002");
    ASSERT_TRUE(sent2.has_value());
    EXPECT_FALSE(sent2->lastRequest.contains("AOC1")) << qPrintable(sent2->lastRequest);
    EXPECT_FALSE(sent2->lastRequest.contains(kLongCity.mid(20)));
    EXPECT_FALSE(dealValue("E0000002", "Section9").contains("AOC1"));

    // Reloaded, the city is whole again.
    DealSession& s = openWindow().session();
    EXPECT_EQ(s.model().text(F::mcbOwn1City), kLongCity);
    EXPECT_EQ(s.model().text(F::mcbOwn1City).size(), 26);
}
