// The vehicle page in the running program: a new deal made from the
// registration list on the demonstration company, its VIN typed on the
// Vehicle page. The decoder and the stand-in host's state record (asked
// once) fill the page, and no inquiry row is left. Pictures of the Vehicle
// and Safety Inspection pages are kept beside the test program (screens/).
#include "core/forms/TMapComboBox.h"
#include "entry/model/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/TRegNewForm.h"
#include "host/TfrmReglist.h"
#include "platform/db/Database.h"
#include "tests/shell/ProgramClerk.h"
#include "tests/shell/RunningProgram.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using F = FieldId;

namespace {

const QString kVin = QStringLiteral("1HGCM82633A004352");

int inquiryRows() {
    return db::Database::dbCompany().scalar(QStringLiteral("select count(*) from Inquiry")).toInt();
}

void showPage(RegEntryWindow* entry, EntryPage page, FieldId field) {
    QWidget* sheet = entry->sheet(page);
    ASSERT_TRUE(sheet);
    auto* scroll = qobject_cast<QScrollArea*>(sheet->parentWidget()->parentWidget());
    ASSERT_TRUE(scroll);
    entry->RegEntryPageControl->setTabVisible(entry->RegEntryPageControl->indexOf(scroll), true);
    entry->RegEntryPageControl->setCurrentWidget(scroll);
    if (QWidget* w = entry->binder().widget(field))
        scroll->ensureWidgetVisible(w);
    QTest::qWait(100);
}

void shoot(QWidget* window, const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    window->grab().save(folder + QString("%1-%2.png").arg(name, QGuiApplication::platformName()));
}

} // namespace

TEST(VehiclePageInTheProgram, TheVinOfANewDealFillsThePageWithOneInquiry) {
    ProgramClerk clerk([](QWidget* modal, QStringList&) {
        auto* newDeal = qobject_cast<TRegNewForm*>(modal);
        if (!newDeal)
            return false;
        newDeal->btnDone->click();
        return true;
    });

    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm* form = &program.form();
    HostStandIn& host = program.host();

    // A new deal from the registration list (the dialog's defaults).
    form->actShowRegListExecute(false);
    ASSERT_TRUE(waitFor([] { return TfrmReglist::Instance() != nullptr; }));
    TfrmReglist* list = TfrmReglist::Instance();
    ASSERT_TRUE(waitFor([&] { return list->IsActiveForm(); }));
    list->actNewExecute();
    ASSERT_TRUE(waitFor([] {
        return RegEntryWindow::Instance() && !RegEntryWindow::Instance()->session().currentControl().isEmpty();
    })) << clerk.boxes.join('|').toStdString();
    RegEntryWindow* entry = RegEntryWindow::Instance();
    const QString control = entry->session().currentControl();
    FieldModel& model = entry->session().model();

    // The VIN typed on the Vehicle page, then Tab.
    showPage(entry, EntryPage::Vehicle, F::edVehVIN);
    auto* vin = qobject_cast<QLineEdit*>(entry->binder().widget(F::edVehVIN));
    ASSERT_TRUE(vin && vin->isVisible() && vin->isEnabled());
    host.clearRequests();
    QApplication::setActiveWindow(form);
    vin->setFocus();
    ASSERT_TRUE(waitFor([&] { return vin->hasFocus(); }));
    QTest::keyClicks(vin, kVin);
    QTest::keyClick(vin, Qt::Key_Tab);
    QTest::qWait(100);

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
    showPage(entry, EntryPage::Vehicle, F::mcbVehFuel);
    shoot(form, "vehicle-page");

    // The Safety Inspection page, shown for its picture.
    showPage(entry, EntryPage::SafetyInspection, F::edtSIVin);
    shoot(form, "safety-inspection-page");

    entry->close();
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; }));
}
