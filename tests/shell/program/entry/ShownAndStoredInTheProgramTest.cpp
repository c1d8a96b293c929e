// What the entry form shows is what the deal stores, in the running program
// on the demonstration company, by the clerk's keys and clicks: a substitute
// tag's current tag does not stay behind as a title deal's trade-in make
// when the list's Deal Type makes it a new issue; a transfer made a new
// issue shows at once the period and expiration it is stored with; a
// duplicate title's Maryland title number takes its 8 characters; and
// File, Exit with lessee names the deal cannot keep stops at the refusal,
// the deal and the program still open, and goes once they are shortened.
#include "core/forms/controls/TMapComboBox.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/Clock.h"
#include "shell/mainwindow/TMainForm.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/ListClicks.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QTest>
#include <gtest/gtest.h>

using F = FieldId;
using testing_support::waitFor;

// A substitute tag whose current tag (2DX4817) the clerk typed on the
// Renewal page keeps it in TradeMake, which every other type reads as the
// trade-in's make. The list's Deal Type makes it a title registration: the
// tag goes; picked NEW ISSUE and left, the deal stores none either.
TEST(ShownAndStoredInTheProgram, ASubstituteTagsCurrentTagGoesWithTheDealType) {
    QStringList chosen;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        return ProgramClerk::ChooseDealType(modal, "Title Registration - One-Step", chosen);
    });
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    RunningProgram::addDeal(RunningProgram::ownerAndVehicleDeal("S0000011", "J", "ST", {{"TransType", "RENC"}}));
    RegEntryWindow* entry = entry_keys::openDeals(program, {"S0000011"});
    ASSERT_TRUE(entry) << clerk.said();
    entry_keys::typeKeys(entry, F::edRenCurrentTagNumber, "2DX4817");
    ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.said();
    ASSERT_EQ(RunningProgram::regt("S0000011", "TradeMake"), "2DX4817");

    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(clicks::selectByClicks(list, {"S0000011"}));
    clicks::press(list, Qt::Key_Y, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return RunningProgram::regt("S0000011", "TransType") == "REGT"; })) << clerk.said();
    EXPECT_EQ(chosen, QStringList{"Deal Type Title Registration - One-Step"});
    EXPECT_EQ(RunningProgram::regt("S0000011", "PlateTagCode"), "");
    EXPECT_EQ(RunningProgram::regt("S0000011", "TradeMake"), "") << "the old current tag kept as a trade-in's make";

    entry = entry_keys::openDeals(program, {"S0000011"});
    ASSERT_TRUE(entry) << clerk.said();
    entry_keys::typeKeys(entry, F::mcbPlateTagCode, "NEW ISSUE");
    ASSERT_EQ(entry->session().model().code(F::mcbPlateTagCode), "N") << clerk.said();
    ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.said();
    EXPECT_EQ(RunningProgram::regt("S0000011", "PlateTagCode"), "N");
    EXPECT_EQ(RunningProgram::regt("S0000011", "TradeMake"), "");
}

// A transfer (its registration expiring 03/31 next year) made a new issue
// by the clerk's pick in Type of Registration: before the box is left the
// page shows the period and new expiration the deal is then stored with
// (a year from the issue date, today).
TEST(ShownAndStoredInTheProgram, ATransferMadeANewIssueShowsWhatItStores) {
    ProgramClerk clerk;
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    const QDate today = plat::clock().today();
    const QDate current(today.year() + 1, 3, 31);
    const QDate newExpiration = QDate(today.year() + 1, today.month(), 1).addMonths(1).addDays(-1);
    RunningProgram::addDeal(RunningProgram::ownerAndVehicleDeal("T0000011", "J", "T",
                                      {{"MultiExpDate", fixture_dates::stored(current)},
                                       {"PlateExpDate", fixture_dates::stored(current)}, {"Plate", "2DX4817"}}));
    RegEntryWindow* entry = entry_keys::openDeals(program, {"T0000011"});
    ASSERT_TRUE(entry) << clerk.said();
    ASSERT_EQ(entry_keys::shownText(entry, F::deTagStickerNewExpirationDate), fixture_dates::shown(current));

    // Picked in the box's open list: the list opened by a click, N typed
    // into it and taken with Return; the focus stays in the box.
    auto* type = qobject_cast<QComboBox*>(entry->binder().widget(F::mcbPlateTagCode));
    ASSERT_TRUE(type);
    entry_keys::showField(entry, F::mcbPlateTagCode);
    ProgramClerk::pickIn(type, "N");
    ASSERT_EQ(entry->session().model().code(F::mcbPlateTagCode), "N") << clerk.said();
    ASSERT_TRUE(type->hasFocus());
    const QString period = entry_keys::shownText(entry, F::mcbTagStickerCurrentRegistrationPeriod);
    const QString shownExpiration = entry_keys::shownText(entry, F::deTagStickerNewExpirationDate);
    EXPECT_EQ(period, "1 YEAR");
    EXPECT_EQ(shownExpiration, fixture_dates::shown(newExpiration));
    ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.said();
    EXPECT_EQ(RunningProgram::regt("T0000011", "RegMonths"), "12");
    EXPECT_EQ(RunningProgram::regt("T0000011", "PlateExpDate"), fixture_dates::stored(newExpiration));

    // Opened again it shows them still.
    entry = entry_keys::openDeals(program, {"T0000011"});
    ASSERT_TRUE(entry) << clerk.said();
    EXPECT_EQ(entry_keys::shownText(entry, F::mcbTagStickerCurrentRegistrationPeriod), period);
    EXPECT_EQ(entry_keys::shownText(entry, F::deTagStickerNewExpirationDate), shownExpiration);
    ASSERT_TRUE(entry_keys::exitDeal(entry)) << clerk.said();
}

// A duplicate title's Maryland title number has 8 characters: the box takes
// no more, the deal stores the 8 and shows them when opened again.
TEST(ShownAndStoredInTheProgram, ADuplicateTitleNumberTakesEightCharacters) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    RunningProgram::addDeal(RunningProgram::ownerAndVehicleDeal("L0000011", "J", "LR"));
    RegEntryWindow* entry = entry_keys::openDeals(program, {"L0000011"});
    ASSERT_TRUE(entry) << clerk.said();
    entry_keys::typeKeys(entry, F::edDuplicateTitleNumber, "123456789012");
    EXPECT_EQ(entry_keys::shownText(entry, F::edDuplicateTitleNumber), "12345678");
    ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.said();
    EXPECT_EQ(RunningProgram::regt("L0000011", "OutOfStateTitle"), "12345678");
    entry = entry_keys::openDeals(program, {"L0000011"});
    ASSERT_TRUE(entry) << clerk.said();
    EXPECT_EQ(entry_keys::shownText(entry, F::edDuplicateTitleNumber), "12345678");
    ASSERT_TRUE(entry_keys::exitDeal(entry)) << clerk.said();
}

// File, Exit while the lessee names typed (37 and 22 characters, 60 with
// the "#") do not fit the deal's 45: the refusal is told and the exit stops
// there, the program and the deal open with the names as typed and nothing
// stored. The second name shortened, File, Exit saves the deal and ends.
TEST(ShownAndStoredInTheProgram, ExitStopsAtARefusedLesseePair) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    RunningProgram::addDeal(RunningProgram::ownerAndVehicleDeal("L0000012", "J", "N",
                                      {{"Own1Type", "L"}, {"Own1FirstName", ""}, {"Own1LastName", "FIRST LEASING"},
                                       {"OwnSupp1", "L123456789012"}, {"LeaseNameType", "I"}, {"LeaseNames", "2"},
                                       {"LeaseName", "ANN LEE#BO LEE"}}));
    RegEntryWindow* entry = entry_keys::openDeals(program, {"L0000012"});
    ASSERT_TRUE(entry) << clerk.said();
    const QStringList before = RunningProgram::regtRow("L0000012");
    QWidget* first = entry->binder().widget(F::edLesseeLastName);
    QWidget* second = entry->binder().widget(F::edLesseeLastName2);
    ASSERT_TRUE(first && second);
    entry_keys::focus(entry, first);
    testing_support::pressAsClerk(first, Qt::Key_A, Qt::ControlModifier);
    testing_support::typeAsClerk(first, "alexandra magdalena constantinopolous");
    entry_keys::focus(entry, second);
    testing_support::pressAsClerk(second, Qt::Key_A, Qt::ControlModifier);
    testing_support::typeAsClerk(second, "bartholomew fitzgerald");
    clerk.boxes.clear();

    TMainForm& form = program.form();
    clicks::chooseFromMenu(form.FileMenu, form.Command(QStringLiteral("ExitItem")));
    const QString told = "Lessee 2 Name: the deal keeps both lessees' names together in 45 characters, with one "
                         "between them, and these take 60.\nShorten the first lessee's name or the second's.";
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.contains(told) && !QApplication::activeModalWidget(); }))
        << clerk.said();
    EXPECT_TRUE(form.isVisible()) << "the program ended after the refusal";
    EXPECT_EQ(RegEntryWindow::Instance(), entry) << "the deal's window closed after the refusal";
    EXPECT_EQ(entry_keys::shownText(entry, F::edLesseeLastName2), "BARTHOLOMEW FITZGERALD") << "kept as typed";
    EXPECT_EQ(RunningProgram::regtRow("L0000012"), before) << "nothing stored, nothing cut";

    entry_keys::backToWindow(entry);
    entry_keys::focus(entry, second);
    testing_support::pressAsClerk(second, Qt::Key_A, Qt::ControlModifier);
    testing_support::typeAsClerk(second, "b fitz");
    ASSERT_TRUE(exitProgram(form)) << clerk.said();
    EXPECT_EQ(RunningProgram::regt("L0000012", "LeaseName"), "ALEXANDRA MAGDALENA CONSTANTINOPOLOUS#B FITZ");
}
