// The entry form's boxes keep what the clerk typed, in the running program
// and by the clerk's keys, one test per kind of box: a date box (the trade
// dates, a returned tag's expiration, a date typed again after a refusal),
// a look-up box (the insurers, the address change's customer), the two
// lessee names kept in one column, and a switch of the registration type.
// Each reads the deal's row as stored and takes the next step with it (the
// send to the host stand-in, Exit, the deal opened again).
#include "core/config/TQELApplication.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "entry/model/fields/EntryValidation.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/RegListRules.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using F = FieldId;
using testing_support::pressAsClerk;
using testing_support::typeAsClerk;
using testing_support::waitFor;

namespace {

// The date box of `field`, reached by the clerk's click.
TDateMaskEdit* boxesDateBox(RegEntryWindow* entry, F field) {
    auto* box = qobject_cast<TDateMaskEdit*>(entry->binder().widget(field));
    if (box)
        entry_keys::focus(entry, box);
    return box;
}

// A refusal the clerk's key brought up, answered, and (`staysInBox`) the
// clerk back in `box`.
void boxesRefused(RegEntryWindow* entry, ProgramClerk& clerk, QWidget* box, const std::function<void()>& press,
                  const QString& told, bool staysInBox = true) {
    const int before = int(clerk.boxes.size());
    press();
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.size() > before; })) << "nothing was said";
    EXPECT_EQ(clerk.boxes.mid(before), QStringList{told});
    ASSERT_EQ(RegEntryWindow::Instance(), entry) << "the window stays on the deal";
    entry_keys::backToWindow(entry);
    if (staysInBox) {
        ASSERT_TRUE(waitFor([box] { return box->hasFocus(); })) << "the clerk is not back in the box";
    }
}

// The clerk's keys over what a box shows: a click into it, Ctrl+A, the
// keys, Tab.
void boxesTypeOver(RegEntryWindow* entry, F field, const QString& keys) {
    QWidget* box = entry->binder().widget(field);
    ASSERT_TRUE(box) << ControlRegistry::nameOf(field).toStdString();
    entry_keys::focus(entry, box);
    pressAsClerk(box, Qt::Key_A, Qt::ControlModifier);
    typeAsClerk(box, keys);
    pressAsClerk(box, Qt::Key_Tab);
}

} // namespace

// Date of Trade shows today once a trade-in is counted in; the clerk types
// over it by every way a clerk does (Ctrl+A and a date, Home and a date, the
// day's digits taken back with BackSpace and typed again, the month's
// first digit taken out with Delete and the month typed again). No key brings today back, Alt+X
// stores each date as typed, and the deal opened again shows it. The second
// trade-in's date the same.
TEST(EntryBoxesInTheProgram, ADateOfTradeTypedOverTodayIsStoredAsTyped) {
    ProgramClerk clerk;
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    const qsizetype toldAtStart = clerk.boxes.size(); // the access notice
    RunningProgram::addDeal(RunningProgram::ownerAndVehicleDeal("T0000001", "I", "N"));
    // The program's today is 12/17/2026; the dates typed lie within the 90
    // days a trade date may go back.
    ASSERT_EQ(plat::clock().today(), QDate(2026, 12, 17));
    const auto lineText = [](QWidget* box) { return qobject_cast<QLineEdit*>(box)->displayText(); };

    RegEntryWindow* entry = entry_keys::openDeals(program, {"T0000001"});
    ASSERT_TRUE(entry) << clerk.said();
    entry_keys::typeKeys(entry, F::mcbNumOfTradeIn, "2");
    FieldModel& m = entry->session().model();
    ASSERT_EQ(m.code(F::mcbNumOfTradeIn), "2");
    EXPECT_EQ(m.storage(F::deTrade1Date), "20261217") << "a box that opens gets today";
    EXPECT_EQ(m.storage(F::deTrade2Date), "20261217");
    // The deal counts its trade-ins by their VINs.
    entry_keys::typeKeys(entry, F::edtTrade1Vin, "2HGFC2F59KH512345");
    entry_keys::typeKeys(entry, F::edtTrade2Vin, "1G1ZD5ST0JF123456");

    const struct {
        const char* way;
        F field;
        std::function<void(QWidget*)> keys;
        const char* stored;
    } ways[] = {
        {"Ctrl+A and a date", F::deTrade1Date,
         [](QWidget* box) {
             pressAsClerk(box, Qt::Key_A, Qt::ControlModifier);
             typeAsClerk(box, "11272026");
         },
         "20261127"},
        {"Home and a date", F::deTrade2Date,
         [](QWidget* box) {
             pressAsClerk(box, Qt::Key_Home);
             typeAsClerk(box, "11272026");
         },
         "20261127"},
        {"the day taken back with BackSpace and typed again", F::deTrade1Date,
         [&](QWidget* box) {
             pressAsClerk(box, Qt::Key_Home);
             for (int i = 0; i < 4; ++i) // past the day (the arrow steps over the "/")
                 pressAsClerk(box, Qt::Key_Right);
             for (const char* left : {"11/2 /2026", "11/  /2026"}) {
                 pressAsClerk(box, Qt::Key_Backspace);
                 EXPECT_EQ(lineText(box), left) << "the box did not keep the clerk's keys";
             }
             typeAsClerk(box, "01");
         },
         "20261101"},
        {"the month taken out with Delete and typed again", F::deTrade2Date,
         [&](QWidget* box) {
             pressAsClerk(box, Qt::Key_Home);
             pressAsClerk(box, Qt::Key_Delete);
             EXPECT_EQ(lineText(box), " 1/27/2026") << "the box did not keep the clerk's keys";
             pressAsClerk(box, Qt::Key_Home);
             typeAsClerk(box, "10");
         },
         "20261027"},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        if (!RegEntryWindow::Instance()) {
            entry = entry_keys::openDeals(program, {"T0000001"});
            ASSERT_TRUE(entry) << clerk.said();
        }
        TDateMaskEdit* box = boxesDateBox(entry, w.field);
        ASSERT_TRUE(box);
        w.keys(box);
        EXPECT_EQ(entry->session().model().storage(w.field), QLatin1String(w.stored)) << box->text().toStdString();
        pressAsClerk(box, Qt::Key_Tab);
        EXPECT_EQ(entry->session().model().storage(w.field), QLatin1String(w.stored)) << "after Tab";
        ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.said();
        EXPECT_EQ(RunningProgram::regt("T0000001", w.field == F::deTrade1Date ? "InsExpDate" : "EmisInsExpDate"),
                  QLatin1String(w.stored));
        entry = entry_keys::openDeals(program, {"T0000001"});
        ASSERT_TRUE(entry) << clerk.said();
        EXPECT_EQ(entry->session().model().storage(w.field), QLatin1String(w.stored)) << "the deal opened again";
        if (w.field == F::deTrade2Date)
            entry_keys::shootField(entry, F::deTrade2Date, "entry-boxes-trade-dates");
        ASSERT_TRUE(entry_keys::exitDeal(entry));
    }
    EXPECT_EQ(clerk.boxes.size(), toldAtStart) << "nothing was refused: " << clerk.said();
}

// An insurer typed by the clerk: by name, in small letters, into the empty
// box of a title deal's Vehicle page ("geico"), then by STATE FARM's MVA
// code over the filled code box; on a renewal's page "state farm" into its
// empty name box, then GEICO CASUALTY's code. Each time both boxes show the
// insurer as the insurer list has it and Alt+X stores it; no list opens
// under the clerk's keys. A name the list does not have is told, and the
// code of the insurer before is not kept with it.
TEST(EntryBoxesInTheProgram, AnInsurerTypedByNameOrCodeIsTheOneStored) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    RunningProgram::addDeal(RunningProgram::ownerAndVehicleDeal("I0000001", "I", "N"));
    RunningProgram::addDeal(RunningProgram::ownerAndVehicleDeal("I0000002", "I", "SR", {{"TransType", "RENI"}}));
    const QString notListed = QStringLiteral(
        "No insurer of the insurer list is named \"%1\".\nType the insurer's name as the list has it, or "
        "its MVA Insurance Code.");

    const struct {
        const char* control;
        F name;
        F code;
        const char* nameTyped;
        const char* nameFound;
        const char* codeFound;
        const char* codeTyped;
        const char* nameOfCode;
    } pages[] = {
        {"I0000001", F::mcbVehInsuranceCompany, F::mcbVehMVAInsuranceCode, "geico", "GEICO CASUALTY CO", "41491",
         "25178", "STATE FARM MUTUAL AUTO INS CO"},
        {"I0000002", F::mcbRenInsuranceCompany, F::mcbRenMVAInsuranceCode, "state farm",
         "STATE FARM MUTUAL AUTO INS CO", "25178", "41491", "GEICO CASUALTY CO"},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.control);
        RegEntryWindow* entry = entry_keys::openDeals(program, {QString::fromLatin1(p.control)});
        ASSERT_TRUE(entry) << clerk.said();
        FieldModel& m = entry->session().model();
        ASSERT_EQ(m.text(p.name), "");
        entry_keys::typeKeys(entry, p.name, QLatin1String(p.nameTyped));
        EXPECT_EQ(entry_keys::shownText(entry, p.name), p.nameFound);
        EXPECT_EQ(entry_keys::shownText(entry, p.code), p.codeFound);
        ASSERT_NO_FATAL_FAILURE(boxesTypeOver(entry, p.code, QLatin1String(p.codeTyped)));
        EXPECT_EQ(entry_keys::shownText(entry, p.name), p.nameOfCode);
        EXPECT_EQ(entry_keys::shownText(entry, p.code), p.codeTyped);
        entry_keys::shootField(entry, p.name, QStringLiteral("entry-boxes-insurer-%1").arg(p.control));
        ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.said();
        EXPECT_EQ(RunningProgram::regt(p.control, "InsCo"), p.nameOfCode);
        EXPECT_EQ(RunningProgram::regt(p.control, "InsCode"), p.codeTyped);

        // Opened again: shown as stored; a name the list lacks is told and
        // goes without the code of the insurer before.
        entry = entry_keys::openDeals(program, {QString::fromLatin1(p.control)});
        ASSERT_TRUE(entry) << clerk.said();
        EXPECT_EQ(entry_keys::shownText(entry, p.name), p.nameOfCode);
        const qsizetype told = clerk.boxes.size();
        ASSERT_NO_FATAL_FAILURE(boxesTypeOver(entry, p.name, "acme mutual"));
        ASSERT_TRUE(waitFor([&] { return clerk.boxes.size() > told; })) << "nothing was said";
        EXPECT_EQ(clerk.boxes.mid(told), QStringList{notListed.arg(entry_keys::shownText(entry, p.name))});
        EXPECT_EQ(entry_keys::shownText(entry, p.code), "");
        ASSERT_TRUE(entry_keys::exitDeal(entry)) << clerk.said();
        EXPECT_EQ(RunningProgram::regt(p.control, "InsCode"), "");
    }
}

// Two lessees typed into a lease's Lessee page, both kept in LeaseName
// joined by "#": a "#" typed into a lessee's name is not taken (nothing of
// the first lessee moves into the second), and two names that do not fit
// the column together are refused, by Tab and by Alt+X, with a message
// naming the box, before anything is stored or cut. Shortened, they are
// stored whole and shown again on opening.
TEST(EntryBoxesInTheProgram, TwoLesseeNamesAreKeptWholeOrRefused) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    RunningProgram::addDeal(RunningProgram::ownerAndVehicleDeal("L0000001", "I", "N",
                                      {{"Own1Type", "L"}, {"Own1FirstName", ""}, {"Own1LastName", "FIRST LEASING"},
                                       {"OwnSupp1", "L123456789012"}, {"LeaseNameType", "I"}, {"LeaseNames", "2"},
                                       {"LeaseName", "ANN LEE#BO LEE"}}));
    RegEntryWindow* entry = entry_keys::openDeals(program, {"L0000001"});
    ASSERT_TRUE(entry) << clerk.said();
    ASSERT_EQ(entry_keys::shownText(entry, F::edLesseeLastName2), "BO LEE");
    ASSERT_NO_FATAL_FAILURE(boxesTypeOver(entry, F::edLesseeLastName, "jane doe #2"));
    ASSERT_NO_FATAL_FAILURE(boxesTypeOver(entry, F::edLesseeLastName2, "bob o'roe-lee"));
    EXPECT_EQ(entry_keys::shownText(entry, F::edLesseeLastName), "JANE DOE 2");
    EXPECT_EQ(entry_keys::shownText(entry, F::edLesseeLastName2), "BOB OROE-LEE");
    ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.said();
    EXPECT_EQ(RunningProgram::regt("L0000001", "LeaseName"), "JANE DOE 2#BOB OROE-LEE");
    entry = entry_keys::openDeals(program, {"L0000001"});
    ASSERT_TRUE(entry) << clerk.said();
    EXPECT_EQ(entry_keys::shownText(entry, F::edLesseeLastName), "JANE DOE 2");
    EXPECT_EQ(entry_keys::shownText(entry, F::edLesseeLastName2), "BOB OROE-LEE");

    // 37 and 22 characters: 60 with the "#", the column keeps 45. Told as
    // each box is left, refused by Alt+X.
    const QStringList before = RunningProgram::regtRow("L0000001");
    const QString told = QStringLiteral(
        "%1: the deal keeps both lessees' names together in 45 characters, with one between them, and these take "
        "%2.\nShorten the first lessee's name or the second's.");
    QWidget* first = entry->binder().widget(F::edLesseeLastName);
    QWidget* second = entry->binder().widget(F::edLesseeLastName2);
    ASSERT_TRUE(first && second);
    entry_keys::focus(entry, first);
    pressAsClerk(first, Qt::Key_A, Qt::ControlModifier);
    typeAsClerk(first, "alexandra magdalena constantinopolous");
    ASSERT_NO_FATAL_FAILURE(boxesRefused(entry, clerk, first, [&] { pressAsClerk(first, Qt::Key_Tab); },
                                         told.arg("Lessee Name").arg(50), false));
    entry_keys::focus(entry, second);
    pressAsClerk(second, Qt::Key_A, Qt::ControlModifier);
    typeAsClerk(second, "bartholomew fitzgerald");
    ASSERT_NO_FATAL_FAILURE(boxesRefused(entry, clerk, second, [&] { pressAsClerk(second, Qt::Key_Tab); },
                                         told.arg("Lessee 2 Name").arg(60), false));
    entry_keys::focus(entry, second);
    const qsizetype toldBefore = clerk.boxes.size();
    ASSERT_NO_FATAL_FAILURE(boxesRefused(entry, clerk, second,
                                         [&] { entry_keys::press(entry, Qt::Key_X, Qt::AltModifier); },
                                         told.arg("Lessee 2 Name").arg(60)));
    EXPECT_EQ(clerk.boxes.size(), toldBefore + 1) << "told once: " << clerk.said();
    EXPECT_EQ(entry_keys::shownText(entry, F::edLesseeLastName2), "BARTHOLOMEW FITZGERALD") << "kept as typed";
    EXPECT_TRUE(entry->session().groups().invalidFields().contains(F::edLesseeLastName))
        << "the lessee's name is not shown invalid";
    EXPECT_EQ(RunningProgram::regtRow("L0000001"), before) << "nothing stored, nothing cut";
    entry_keys::shootField(entry, F::edLesseeLastName2, "entry-boxes-lessee-names-refused");

    pressAsClerk(second, Qt::Key_A, Qt::ControlModifier);
    typeAsClerk(second, "b fitz");
    EXPECT_FALSE(entry->session().groups().invalidFields().contains(F::edLesseeLastName))
        << "the lessee's name is still shown invalid";
    ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.said();
    EXPECT_EQ(RunningProgram::regt("L0000001", "LeaseName"), "ALEXANDRA MAGDALENA CONSTANTINOPOLOUS#B FITZ");
    entry = entry_keys::openDeals(program, {"L0000001"});
    ASSERT_TRUE(entry) << clerk.said();
    EXPECT_EQ(entry_keys::shownText(entry, F::edLesseeLastName), "ALEXANDRA MAGDALENA CONSTANTINOPOLOUS");
    EXPECT_EQ(entry_keys::shownText(entry, F::edLesseeLastName2), "B FITZ");
    ASSERT_TRUE(entry_keys::exitDeal(entry)) << clerk.said();
}

// An address change of a company: the customer the owner-save offer kept
// (L123456789012, ACME LEASING LLC) typed into the page's CustomerID in
// small letters and Tab fill the page's owner; Alt+X stores them. Opened
// again, the page's look-ups open no list: the "..." beside the CustomerID
// brings the saved customer of that ID back over a name typed over it, a
// double-click on the name box finds the customer by its name typed in
// small letters (its ID and address with it). An ID no customer has, typed
// over the saved customer's, empties the name and address that customer
// brought and tells the clerk; typed over a party the clerk changed, it
// changes nothing, and its look-up is told.
TEST(EntryBoxesInTheProgram, TheAddressChangeFindsTheSavedCustomer) {
    QStringList listed;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) { return ProgramClerk::TakeSelectedCustomer(modal, listed); });
    RunningProgram program;
    ASSERT_TRUE(program.startAfter([] {
        db::Database::atPath(AppPaths->DataDir)
            .execSql("insert into Owner (CustomerID, Name, Address, City, State, Zip, County) values ('L123456789012', "
                     "'ACME LEASING LLC', '7 PIER ST', 'BALTIMORE', 'MD', '21230', 'BALTIMORE CITY')");
    }));
    program.form().showMaximized();
    RunningProgram::addDeal(RunningProgram::ownerAndVehicleDeal("M0000001", "I", "MA",
                                      {{"Own1FirstName", ""}, {"Own1LastName", ""},
                                       {"OwnAddress1", ""}, {"OwnCity", ""}, {"OwnZIP", ""}, {"OwnCounty", ""}}));
    RegEntryWindow* entry = entry_keys::openDeals(program, {"M0000001"});
    ASSERT_TRUE(entry) << clerk.said();
    FieldModel& m = entry->session().model();
    entry_keys::typeKeys(entry, F::mcbACOwnerType, "COMPANY");
    ASSERT_EQ(m.code(F::mcbACOwnerType), "C");
    entry_keys::typeKeys(entry, F::edtCustId, "l123456789012");
    const std::pair<F, const char*> filled[] = {{F::edtCustId, "L123456789012"},
                                                {F::edtACFirstMiddle, "ACME LEASING LLC"},
                                                {F::edtACStreet, "7 PIER ST"},
                                                {F::edtACZip, "21230"},
                                                {F::cbbACCity, "BALTIMORE"},
                                                {F::edtACState, "MD"},
                                                {F::cbbACCounty, "BALTIMORE CITY"}};
    const auto expectFilled = [&](const char* step) {
        for (const auto& [field, text] : filled)
            EXPECT_EQ(entry->session().model().text(field), text)
                << step << ": " << ControlRegistry::nameOf(field).toStdString();
    };
    expectFilled("the CustomerID left");
    entry_keys::shootField(entry, F::edtCustId, "entry-boxes-address-change-customer");
    ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.said();
    EXPECT_EQ(RunningProgram::regt("M0000001", "OwnSupp1"), "L123456789012");
    EXPECT_EQ(RunningProgram::regt("M0000001", "Own1FirstName"), "ACME LEASING LLC");
    EXPECT_EQ(RunningProgram::regt("M0000001", "OwnAddress1"), "7 PIER ST");

    entry = entry_keys::openDeals(program, {"M0000001"});
    ASSERT_TRUE(entry) << clerk.said();
    const qsizetype toldAtOpen = clerk.boxes.size();
    ASSERT_NO_FATAL_FAILURE(boxesTypeOver(entry, F::edtACFirstMiddle, "acme"));
    ASSERT_NO_FATAL_FAILURE(boxesTypeOver(entry, F::edtACStreet, "1 dock rd"));
    auto* byId = entry->findChild<QPushButton*>(ControlRegistry::nameOf(F::btnCustIdH));
    ASSERT_TRUE(byId);
    EXPECT_TRUE(byId->isEnabled()) << "the \"...\" beside the CustomerID";
    entry_keys::click(entry, byId);
    ASSERT_TRUE(waitFor([&] { return entry_keys::shownText(entry, F::edtACFirstMiddle) == "ACME LEASING LLC"; }))
        << "the \"...\" beside the CustomerID: " << entry_keys::shownText(entry, F::edtACFirstMiddle).toStdString();
    expectFilled("the \"...\" beside the CustomerID");

    // An ID no customer has typed over the saved customer's: what that
    // customer brought is emptied, and the clerk told.
    ASSERT_NO_FATAL_FAILURE(boxesTypeOver(entry, F::edtCustId, "x1"));
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.size() > toldAtOpen; })) << "nothing was said";
    EXPECT_EQ(clerk.boxes.mid(toldAtOpen),
              QStringList{"No saved customer has the ID \"X1\". The name and address of the customer saved as "
                          "\"L123456789012\" were emptied: type this customer's name and address, or the ID of a "
                          "saved customer."});
    entry_keys::backToWindow(entry);
    EXPECT_EQ(entry_keys::shownText(entry, F::edtACFirstMiddle), "");
    EXPECT_EQ(entry_keys::shownText(entry, F::edtACStreet), "");
    EXPECT_EQ(entry_keys::shownText(entry, F::edtACZip), "");

    // By name: the ID and the address come with it.
    ASSERT_NO_FATAL_FAILURE(boxesTypeOver(entry, F::edtACStreet, "1 dock rd"));
    QWidget* name = entry->binder().widget(F::edtACFirstMiddle);
    entry_keys::focus(entry, name);
    pressAsClerk(name, Qt::Key_A, Qt::ControlModifier);
    typeAsClerk(name, "acme leasing llc");
    QTest::mouseDClick(name, Qt::LeftButton, {}, name->rect().center());
    ASSERT_TRUE(waitFor([&] { return entry_keys::shownText(entry, F::edtCustId) == "L123456789012"; }))
        << "a double-click on the name: " << entry_keys::shownText(entry, F::edtCustId).toStdString();
    expectFilled("a double-click on the name");
    EXPECT_EQ(clerk.boxes.size(), toldAtOpen + 1) << clerk.said();

    // An ID no customer has, typed over the party the clerk typed: looked
    // up, told, nothing changed.
    ASSERT_NO_FATAL_FAILURE(boxesTypeOver(entry, F::edtACStreet, "1 dock rd"));
    const qsizetype toldBefore = clerk.boxes.size();
    ASSERT_NO_FATAL_FAILURE(boxesTypeOver(entry, F::edtCustId, "x999"));
    EXPECT_EQ(clerk.boxes.size(), toldBefore) << "the party the clerk typed stays, without a word";
    QWidget* id = entry->binder().widget(F::edtCustId);
    ASSERT_NO_FATAL_FAILURE(boxesRefused(
        entry, clerk, id, [&] { QTest::mouseDClick(id, Qt::LeftButton, {}, id->rect().center()); },
        "No saved customer has the ID \"X999\".\nCheck the ID, or type the customer's name and address.", false));
    EXPECT_EQ(entry_keys::shownText(entry, F::edtACFirstMiddle), "ACME LEASING LLC");
    EXPECT_EQ(entry_keys::shownText(entry, F::edtACStreet), "1 DOCK RD");
    EXPECT_TRUE(listed.isEmpty()) << "a list of saved customers came up: " << listed.join('|').toStdString();
    ASSERT_NO_FATAL_FAILURE(boxesTypeOver(entry, F::edtCustId, "L123456789012"));
    ASSERT_TRUE(entry_keys::exitDeal(entry)) << clerk.said();
    EXPECT_EQ(RunningProgram::regt("M0000001", "Own1FirstName"), "ACME LEASING LLC");
    EXPECT_EQ(RunningProgram::regt("M0000001", "OwnAddress1"), "7 PIER ST");
    EXPECT_EQ(RunningProgram::regt("M0000001", "OwnSupp1"), "L123456789012");
}

// A tag return's Expiration Date typed 03152027 shows 03/31/2027 once left
// and is stored at its month's end, and shown on opening. A date the box
// cannot read whole ("03/31/", a year before 1900) is refused; after the
// refusal the clerk's whole date typed again is the one stored. The
// Owner's Date of Birth the same ("06/01/201").
TEST(EntryBoxesInTheProgram, AReturnedTagsExpiryIsStoredAtItsMonthsEndAndARetypedDateAsTyped) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    RunningProgram::addDeal(RunningProgram::ownerAndVehicleDeal("C0000001", "I", "CP", {{"Plate", "2DX4817"}}), {{"PlateType", "PAS"}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"C0000001"});
    ASSERT_TRUE(entry) << clerk.said();
    entry_keys::typeKeys(entry, F::deTagStickerReturnExpirationDate, "03152027");
    EXPECT_EQ(entry_keys::shownText(entry, F::deTagStickerReturnExpirationDate), "03/31/2027");
    ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.said();
    EXPECT_EQ(RunningProgram::regt("C0000001", "PlateExpDate"), "20270331");
    entry = entry_keys::openDeals(program, {"C0000001"});
    ASSERT_TRUE(entry) << clerk.said();
    EXPECT_EQ(entry_keys::shownText(entry, F::deTagStickerReturnExpirationDate), "03/31/2027");

    ASSERT_TRUE(entry_keys::exitDeal(entry)) << clerk.said();
    RunningProgram::addDeal(RunningProgram::ownerAndVehicleDeal("C0000002", "I", "N"));

    const struct {
        const char* control;
        F field;
        const char* column;
        const char* caption;
        const char* partly;   // typed, then Alt+X
        const char* whole;    // typed again
        const char* stored;
    } dates[] = {
        {"C0000001", F::deTagStickerReturnExpirationDate, "PlateExpDate", "Tag Return Expiration Date", "0331",
         "03312028", "20280331"},
        {"C0000002", F::deOwn1DateOfBirth, "Own1ID", "Owner Date of Birth", "0601201", "06012011", "20110601"},
    };
    for (const auto& d : dates) {
        SCOPED_TRACE(d.caption);
        entry = entry_keys::openDeals(program, {QString::fromLatin1(d.control)});
        ASSERT_TRUE(entry) << clerk.said();
        const QStringList before = RunningProgram::regtRow(d.control);
        TDateMaskEdit* box = boxesDateBox(entry, d.field);
        ASSERT_TRUE(box);
        pressAsClerk(box, Qt::Key_A, Qt::ControlModifier);
        typeAsClerk(box, QLatin1String(d.partly));
        const QString shown = box->displayText().trimmed();
        ASSERT_NO_FATAL_FAILURE(boxesRefused(
            entry, clerk, box, [&] { entry_keys::press(entry, Qt::Key_X, Qt::AltModifier); },
            QStringLiteral("Invalid input value: %1\n%2 takes a whole date, as mm/dd/yyyy.").arg(shown, d.caption)));
        EXPECT_EQ(RunningProgram::regtRow(d.control), before);
        // The clerk types the whole date again, over what the box shows.
        typeAsClerk(box, QLatin1String(d.whole));
        EXPECT_EQ(box->GetStorageText(), QLatin1String(d.stored)) << box->displayText().toStdString();
        // A year before 1900 is no date either.
        pressAsClerk(box, Qt::Key_A, Qt::ControlModifier);
        typeAsClerk(box, "12311899");
        ASSERT_NO_FATAL_FAILURE(boxesRefused(
            entry, clerk, box, [&] { pressAsClerk(box, Qt::Key_Tab); },
            QStringLiteral("Invalid input value: 12/31/1899\n%1 takes a whole date, as mm/dd/yyyy.").arg(d.caption)));
        typeAsClerk(box, QLatin1String(d.whole));
        ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.said();
        EXPECT_EQ(RunningProgram::regt(d.control, d.column), QLatin1String(d.stored));
    }
}

// A date box clicked where a clerk clicks a wide box, right of what it
// shows, takes the date typed after the click: into the blank box it goes
// from the first digit on, and after a month already typed the rest
// follows it. Tab takes the date, Alt+X stores it and the deal opened again
// shows it.
TEST(EntryBoxesInTheProgram, ADateTypedAfterAClickIntoItsBoxIsTheDateStored) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    RunningProgram::addDeal(RunningProgram::ownerAndVehicleDeal("K0000001", "I", "CP", {{"Plate", "2DX4817"}}), {{"PlateType", "PAS"}});
    RunningProgram::addDeal(RunningProgram::ownerAndVehicleDeal("K0000002", "I", "N"));

    const struct {
        const char* control;
        F field;
        const char* column;
        const char* first;  // typed after the first click
        const char* rest;   // typed after a second click, right of the digits
        const char* shown;
        const char* stored;
    } dates[] = {
        {"K0000001", F::deTagStickerReturnExpirationDate, "PlateExpDate", "03152027", "", "03/31/2027", "20270331"},
        {"K0000002", F::deOwn1DateOfBirth, "Own1ID", "06", "012011", "06/01/2011", "20110601"},
    };
    for (const auto& d : dates) {
        SCOPED_TRACE(d.control);
        RegEntryWindow* entry = entry_keys::openDeals(program, {QString::fromLatin1(d.control)});
        ASSERT_TRUE(entry) << clerk.said();
        entry_keys::showField(entry, d.field);
        auto* box = qobject_cast<TDateMaskEdit*>(entry->binder().widget(d.field));
        ASSERT_TRUE(box);
        ASSERT_TRUE(box->IsEmpty());
        const QPoint rightOfText(box->width() - 12, box->height() / 2);
        entry_keys::backToWindow(entry);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, rightOfText);
        ASSERT_TRUE(waitFor([box] { return box->hasFocus(); })) << "the click did not reach the box";
        typeAsClerk(box, QLatin1String(d.first));
        if (*d.rest) {
            // Away from the first click, so as not to make a double-click.
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, rightOfText - QPoint(30, 0));
            typeAsClerk(box, QLatin1String(d.rest));
        }
        EXPECT_EQ(box->DigitsText(), QString::fromLatin1(d.first) + QLatin1String(d.rest)) << "keys were dropped";
        pressAsClerk(box, Qt::Key_Tab);
        EXPECT_EQ(entry_keys::shownText(entry, d.field), QString::fromLatin1(d.shown));
        ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.said();
        EXPECT_EQ(RunningProgram::regt(d.control, d.column), QLatin1String(d.stored));
        entry = entry_keys::openDeals(program, {QString::fromLatin1(d.control)});
        ASSERT_TRUE(entry) << clerk.said();
        EXPECT_EQ(entry_keys::shownText(entry, d.field), QString::fromLatin1(d.shown)) << "the deal opened again";
        ASSERT_TRUE(entry_keys::exitDeal(entry)) << clerk.said();
        EXPECT_EQ(RunningProgram::regt(d.control, d.column), QLatin1String(d.stored)) << "after Exit";
    }
}

// A title registration typed as a TRANSFER of tag 2DX4817ABC expiring
// 06/30/2027 and switched to NEW ISSUE: the current tag boxes close empty
// and Alt+X stores no old plate and no old expiry; opened again, the deal
// shows no New Registration Tag Number. Back to TRANSFER, the tag's box is
// empty until the clerk types a tag again, which is stored.
TEST(EntryBoxesInTheProgram, ATransferSwitchedToANewIssueKeepsNoOldPlate) {
    ProgramClerk clerk;
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    RunningProgram::addDeal(RunningProgram::ownerAndVehicleDeal("S0000001", "I", "T"));
    RegEntryWindow* entry = entry_keys::openDeals(program, {"S0000001"});
    ASSERT_TRUE(entry) << clerk.said();
    ASSERT_EQ(entry_keys::shownText(entry, F::mcbPlateTagCode), "TRANSFER");
    entry_keys::typeKeys(entry, F::deTagStickerCurrentExpirationDate, "06302027");
    entry_keys::typeKeys(entry, F::edTagStickerCurrentTagNumber, "2DX4817ABC");
    ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.said();
    ASSERT_EQ(RunningProgram::regt("S0000001", "Plate"), "2DX4817ABC");
    ASSERT_EQ(RunningProgram::regt("S0000001", "MultiExpDate"), "20270630");

    entry = entry_keys::openDeals(program, {"S0000001"});
    ASSERT_TRUE(entry) << clerk.said();
    entry_keys::typeKeys(entry, F::mcbPlateTagCode, "NEW ISSUE");
    ASSERT_EQ(entry->session().model().code(F::mcbPlateTagCode), "N") << clerk.said();
    EXPECT_EQ(entry_keys::shownText(entry, F::edTagStickerCurrentTagNumber), "");
    EXPECT_EQ(entry_keys::shownText(entry, F::edTagStickerNewTagNumber), "");
    ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.said();
    EXPECT_EQ(RunningProgram::regt("S0000001", "PlateTagCode"), "N");
    EXPECT_EQ(RunningProgram::regt("S0000001", "Plate"), "");
    EXPECT_EQ(RunningProgram::regt("S0000001", "MultiExpDate"), "");

    entry = entry_keys::openDeals(program, {"S0000001"});
    ASSERT_TRUE(entry) << clerk.said();
    EXPECT_EQ(entry_keys::shownText(entry, F::edTagStickerNewTagNumber), "") << "the old plate shown as issued";
    entry_keys::shootField(entry, F::edTagStickerNewTagNumber, "entry-boxes-transfer-to-new-issue");
    entry_keys::typeKeys(entry, F::mcbPlateTagCode, "TRANSFER");
    ASSERT_EQ(entry->session().model().code(F::mcbPlateTagCode), "T") << clerk.said();
    EXPECT_EQ(entry_keys::shownText(entry, F::edTagStickerCurrentTagNumber), "");
    entry_keys::typeKeys(entry, F::edTagStickerCurrentTagNumber, "3AB1234");
    ASSERT_TRUE(entry_keys::exitDeal(entry)) << clerk.said();
    EXPECT_EQ(RunningProgram::regt("S0000001", "PlateTagCode"), "T");
    EXPECT_EQ(RunningProgram::regt("S0000001", "Plate"), "3AB1234");
}

// A transfer whose tag (2DX4817ABC, expiring 06/30/2027) the clerk typed,
// its type changed by the registration list's Deal Type. To a title
// registration, whose type of registration the clerk picks afresh, the tag
// being transferred goes with its expiry: picked NEW ISSUE, the deal shows
// no New Registration Tag Number and stores no plate. To a tag transfer,
// the tag still being the owner's, it stays.
TEST(EntryBoxesInTheProgram, ADealTypeChangeOfTheListKeepsNoOldTagAsTheNewOne) {
    QStringList chosen;
    QString type;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) { return ProgramClerk::ChooseDealType(modal, type, chosen); });
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();

    const struct {
        const char* control;
        const char* type;
        const char* plateTagCode;
        const char* plate;
        const char* expiry;
    } changes[] = {
        {"S0000002", "Title Registration - One-Step", "", "", ""},
        {"S0000003", "Tag Transfer", "GT", "2DX4817ABC", "20270630"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.type);
        const QString control = QString::fromLatin1(c.control);
        RunningProgram::addDeal(RunningProgram::ownerAndVehicleDeal(control, "I", "T"));
        RegEntryWindow* entry = entry_keys::openDeals(program, {control});
        ASSERT_TRUE(entry) << clerk.said();
        entry_keys::typeKeys(entry, F::deTagStickerCurrentExpirationDate, "06302027");
        entry_keys::typeKeys(entry, F::edTagStickerCurrentTagNumber, "2DX4817ABC");
        ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.said();
        ASSERT_EQ(RunningProgram::regt(control, "Plate"), "2DX4817ABC");

        TfrmReglist* list = program.freshRegistrationList();
        ASSERT_TRUE(list);
        ASSERT_TRUE(clicks::selectByClicks(list, {control}));
        type = QString::fromLatin1(c.type);
        clicks::press(list, Qt::Key_Y, Qt::AltModifier);
        ASSERT_TRUE(waitFor([&] { return RunningProgram::regt(control, "PlateTagCode") == c.plateTagCode; }))
            << "Deal Type: " << RunningProgram::regt(control, "PlateTagCode").toStdString() << " " << clerk.said();
        EXPECT_EQ(RunningProgram::regt(control, "Plate"), c.plate);
        EXPECT_EQ(RunningProgram::regt(control, "MultiExpDate"), c.expiry);
        EXPECT_EQ(RunningProgram::regt(control, "PlateExpDate"), c.expiry) << "the new registration's, of the old tag";
        // The list's row shows the deal's tag as it now is.
        QAbstractItemModel* rows = list->lvRegListGrid->model();
        QString shownTag = "<no row>";
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->index(r, rcControl).data().toString() == control)
                shownTag = rows->index(r, rcTag).data().toString();
        EXPECT_EQ(shownTag, c.plate) << "the list's Tag column";

        entry = entry_keys::openDeals(program, {control});
        ASSERT_TRUE(entry) << clerk.said();
        if (QByteArray(c.plateTagCode).isEmpty()) {
            entry_keys::typeKeys(entry, F::mcbPlateTagCode, "NEW ISSUE");
            ASSERT_EQ(entry->session().model().code(F::mcbPlateTagCode), "N") << clerk.said();
            EXPECT_EQ(entry_keys::shownText(entry, F::edTagStickerNewTagNumber), "") << "the old tag shown as issued";
            entry_keys::shootField(entry, F::edTagStickerNewTagNumber, "entry-boxes-deal-type-to-new-issue");
        } else {
            EXPECT_EQ(entry_keys::shownText(entry, F::edTagStickerCurrentTagNumber), c.plate);
        }
        ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.said();
        EXPECT_EQ(RunningProgram::regt(control, "Plate"), c.plate);
    }
    EXPECT_EQ(chosen, QStringList({"Deal Type Title Registration - One-Step", "Deal Type Tag Transfer"}));
}
