// The vehicle page in the running program: a new deal made from the
// registration list on the demonstration company, its VIN typed on the
// Vehicle page. The decoder and the stand-in host's state record (asked
// once) fill the page, and no inquiry row is left. Pictures of the Vehicle
// and Safety Inspection pages are kept beside the test program (screens/).
#include "core/forms/controls/TMapComboBox.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/db/Database.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using F = FieldId;

namespace {

const QString kVin = QStringLiteral("1HGCM82633A004352");

int inquiryRows() {
    return db::Database::dbCompany().scalar(QStringLiteral("select count(*) from Inquiry")).toInt();
}

} // namespace

TEST(VehiclePageInTheProgram, TheVinOfANewDealFillsThePageWithOneInquiry) {
    ProgramClerk clerk([](QWidget* modal, QStringList&) {
        auto* newDeal = qobject_cast<TRegNewForm*>(modal);
        if (!newDeal)
            return false;
        QTest::mouseClick(newDeal->btnDone, Qt::LeftButton);
        return true;
    });

    RunningProgram program;
    ASSERT_TRUE(program.start());
    HostStandIn& host = program.host();

    // A new deal from the registration list (the dialog's defaults).
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    FieldModel& model = entry->session().model();

    // The VIN typed on the Vehicle page, then Tab.
    host.clearRequests();
    entry_keys::typeKeys(entry, F::edVehVIN, kVin);

    int inquiries = 0;
    for (const StandInRequest& r : host.requests())
        if (r.kind == 1 || r.kind == 2)
            ++inquiries;
    EXPECT_EQ(inquiries, 1);
    EXPECT_EQ(inquiryRows(), 0) << "the inquiry row is deleted";
    // From the decoder.
    EXPECT_EQ(model.text(F::edVehYear), "2003");
    EXPECT_EQ(model.text(F::edtVehicleModel), "ACCORD");
    EXPECT_FALSE(model.text(F::cbVehMake).isEmpty());
    EXPECT_FALSE(model.code(F::mcbVehBody).isEmpty());
    EXPECT_GE(model.index(F::mcbVehBody), 0) << "the body shows its description";
    // From the state's record through the stand-in.
    EXPECT_EQ(model.text(F::edVehMileage), "0148230");
    EXPECT_EQ(model.code(F::mcbColor), "BLK");
    EXPECT_EQ(model.code(F::mcbColor2), "WHI");
    // The closed box shows the colour's description.
    auto* color = qobject_cast<TMapComboBox*>(entry->binder().widget(F::mcbColor));
    ASSERT_TRUE(color);
    EXPECT_EQ(color->closedText(), "BLACK");
    EXPECT_EQ(model.code(F::mcbUseType), "PRIVATE");
    EXPECT_EQ(entry->session().snapshot().Control.str(), control);
    // The picture shows the VIN with the colours, use type and body it filled.
    entry_keys::shootField(entry, F::mcbVehFuel, "vehicle-page");

    ASSERT_TRUE(entry_keys::exitDeal(entry));

    // The Safety Inspection page, shown for its picture by a safety
    // inspection deal (a title deal does not offer its tab).
    RunningProgram::addDeal({{"Control", "SI000001"}, {"TransactionStatus", "J"}, {"TransType", "RENC"},
                             {"PlateTagCode", "SI"}});
    entry = entry_keys::openDeals(program, {"SI000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(entry_keys::tabShown(entry, EntryPage::SafetyInspection));
    entry_keys::shootField(entry, F::edtSIVin, "safety-inspection-page");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
}
