// The Vehicle page's description, class and tax boxes in the running
// program on the demonstration company, typed into key by key: a VIN-decoded
// deal keeps its make, use type and class (with their lists) when it is
// saved and opened again from the registration list; new and used vehicles
// of this year and of 1995 get their special-processing and CAL LEV lists;
// a sales price gives the excise-tax estimate.
#include "core/forms/controls/TMapComboBox.h"
#include "core/forms/validation/TValGroup.h"
#include "entry/model/fields/EntryValidation.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QComboBox>
#include <QDate>
#include <QImage>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using F = FieldId;

namespace {

const QString kDescribedVin = QStringLiteral("1HGCM82633A004352");

void addDescribedDeal(const QString& control) {
    RunningProgram::addDeal({{"Control", control},
                             {"TransactionStatus", "I"},
                             {"TransType", "REGT"},
                             {"PlateTagCode", "N"},
                             {"Own1Type", "I"},
                             {"OwnNames", "1"}});
}

QStringList codesOf(const QStringList& items) {
    QStringList codes;
    for (const QString& item : items)
        codes << item.section(u'|', 1);
    return codes;
}

QString storedField(const QString& control, const QString& field) {
    return db::Database::dbCompany()
        .scalar(QStringLiteral("select %1 from Regt where Control = ?").arg(field), {control})
        .toString();
}

} // namespace

TEST(VehicleDescriptionInTheProgram, ADecodedDealKeepsMakeUseTypeAndClassWhenOpenedAgain) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const QString control = QStringLiteral("V7700001");
    addDescribedDeal(control);
    RegEntryWindow* entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();

    entry_keys::typeKeys(entry, F::edVehVIN, kDescribedVin);
    // The decode filled the description and built the lists for the body
    // and use type.
    EXPECT_EQ(m.text(F::cbVehMake), "HONDA (HOND)");
    EXPECT_EQ(m.code(F::mcbUseType), "PRIVATE");
    EXPECT_TRUE(codesOf(m.items(F::mcbUseType)).contains("BUSINESS")) << "the body's use types";
    EXPECT_EQ(m.code(F::mcbVehicleClass), "A");
    EXPECT_EQ(codesOf(m.items(F::mcbVehicleClass)), QStringList({"A"})) << "the classes of body and use type";
    EXPECT_EQ(m.items(F::mcbCALLEV).size(), 0) << "a 2003 vehicle has no CAL LEV status";

    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(storedField(control, "VehMake"), "HOND");
    EXPECT_EQ(storedField(control, "ExtraTax"), "PRIVATE");
    EXPECT_EQ(storedField(control, "VehType"), "A");

    entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    entry_keys::showField(entry, F::mcbVehicleClass);
    auto* make = qobject_cast<QComboBox*>(entry->binder().widget(F::cbVehMake));
    auto* use = qobject_cast<TMapComboBox*>(entry->binder().widget(F::mcbUseType));
    auto* vehClass = qobject_cast<TMapComboBox*>(entry->binder().widget(F::mcbVehicleClass));
    ASSERT_TRUE(make && use && vehClass);
    EXPECT_EQ(make->currentText(), "HONDA (HOND)");
    EXPECT_GT(make->count(), 50) << "the make list";
    EXPECT_EQ(use->closedText(), "PRIVATE PASSENGER");
    EXPECT_GT(use->count(), 3) << "the use types";
    EXPECT_EQ(vehClass->closedText(), "PASSENGER");
    EXPECT_GT(vehClass->count(), 3) << "the classes";
    entry_keys::shoot(entry->window(), "vehicle-description-reopened");

    ASSERT_TRUE(entry_keys::exitDeal(entry));
}

TEST(VehicleDescriptionInTheProgram, NewAndUsedVehiclesGetTheirListsAndAPriceItsTax) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const QString control = QStringLiteral("V7700002");
    addDescribedDeal(control);
    RegEntryWindow* entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();
    const QString thisYear = QString::number(plat::clock().today().year());

    // A used vehicle of 1995: lease-end buyout offered, no CAL LEV status.
    entry_keys::typeKeys(entry, F::mcbVehType, "U");
    EXPECT_EQ(m.code(F::mcbVehType), "U");
    EXPECT_EQ(codesOf(m.items(F::mcbVehSpecial)), QStringList({"B", "C", "R", "S", "L"}));
    entry_keys::typeKeys(entry, F::edVehYear, "1995");
    EXPECT_TRUE(m.items(F::mcbCALLEV).isEmpty());
    EXPECT_FALSE(m.enabled(F::mcbCALLEV) && m.visible(F::mcbCALLEV) && !m.items(F::mcbCALLEV).isEmpty());

    // A new one of this year: no lease-end buyout, the 15 CAL LEV statuses.
    entry_keys::typeKeys(entry, F::mcbVehType, "N");
    EXPECT_EQ(m.code(F::mcbVehType), "N");
    EXPECT_EQ(codesOf(m.items(F::mcbVehSpecial)), QStringList({"B", "C", "R", "S"}));
    entry_keys::typeKeys(entry, F::edVehYear, thisYear);
    EXPECT_EQ(m.items(F::mcbCALLEV).size(), 15);
    EXPECT_EQ(codesOf(m.items(F::mcbCALLEV)).first(), "Y");

    // A two-digit year is shown in full when left.
    entry_keys::typeKeys(entry, F::edVehYear, "98");
    EXPECT_EQ(m.text(F::edVehYear), "1998");

    // The sales price gives the estimate: 6 % of 100.99 cut to the cent.
    entry_keys::typeKeys(entry, F::ceVehSalesPrice, "100.99");
    EXPECT_EQ(m.storage(F::ceVehSalesPrice), "10099");
    EXPECT_EQ(m.storage(F::ceVehTaxAmount), "605");
    EXPECT_EQ(m.caption(F::ceVehTaxAmount), "Est. Tax Amount:");
    entry_keys::shoot(entry->window(), "vehicle-description-tax");

    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(storedField(control, "LocalTax"), "605");
    EXPECT_EQ(storedField(control, "VehicleStatus"), "N");
}

// A title deal's Vehicle page completed from the keyboard: the VIN fills the
// description, the clerk types the rest, and the page's tab turns valid.
TEST(VehicleDescriptionInTheProgram, ATitleDealsVehiclePageCompletedByKeysTurnsValid) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const QString control = QStringLiteral("V7700003");
    addDescribedDeal(control);
    RegEntryWindow* entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    DealSession& s = entry->session();
    TValGroup* vehicle = s.groups().group(QStringLiteral("VehicleValGroup"));
    ASSERT_TRUE(vehicle);
    const auto invalidOnVehicle = [&] {
        QStringList names;
        for (FieldId id : s.groups().invalidFields())
            if (ControlRegistry::def(id).page == EntryPage::Vehicle)
                names << ControlRegistry::nameOf(id);
        return names;
    };

    entry_keys::typeKeys(entry, F::edVehVIN, kDescribedVin);
    EXPECT_FALSE(vehicle->Valid());
    entry_keys::typeKeys(entry, F::mcbVehicleType, "P");
    // Leaving the "Vehicle" group the clerk is told once that the car, 20
    // years old or more, may be registered as historic, and is taken to its
    // class.
    const QString notice = QStringLiteral("Vehicle is over 20 years old and is an A/M class vehicle. "
                                          "This vehicle is eligible to be registered as a historic vehicle.");
    entry_keys::click(entry, entry->binder().widget(F::edVehTemporaryTag));
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.contains(notice); })) << clerk.boxes.join('|').toStdString();
    entry_keys::backToWindow(entry);
    QWidget* classBox = entry->binder().widget(F::mcbVehicleClass);
    EXPECT_TRUE(waitFor([&] { return classBox->hasFocus() || classBox->isAncestorOf(QApplication::focusWidget()); }));
    entry_keys::typeKeys(entry, F::mcbVehStatus, "A");
    EXPECT_EQ(clerk.boxes.count(notice), 1);
    entry_keys::typeKeys(entry, F::deOdometerDate, plat::clock().today().toString(QStringLiteral("MMddyyyy")));
    entry_keys::typeKeys(entry, F::edVehTemporaryTag, "T123456");
    EXPECT_EQ(s.model().code(F::mcbVehicleType), "P");
    EXPECT_EQ(s.model().code(F::mcbVehStatus), "A");
    EXPECT_TRUE(invalidOnVehicle().isEmpty()) << invalidOnVehicle().join(' ').toStdString() << " / "
                                              << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(vehicle->Valid());
    // The tab's mark turned from red to green.
    QWidget* vehicleTab = entry->sheet(EntryPage::Vehicle)->parentWidget()->parentWidget();
    const QImage mark = entry->RegEntryPageControl->tabIcon(entry->RegEntryPageControl->indexOf(vehicleTab))
                            .pixmap(16, 16)
                            .toImage();
    ASSERT_FALSE(mark.isNull());
    const QColor centre = mark.pixelColor(mark.width() / 2, mark.height() / 2);
    EXPECT_GT(centre.green(), centre.red()) << centre.name().toStdString();
    entry_keys::shoot(entry->window(), "vehicle-page-complete");

    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(storedField(control, "OwnExempt"), "P");
    EXPECT_EQ(storedField(control, "VehOdomStatus"), "A");
}
