// What the entry form stores when the clerk leaves a deal, and its Alt keys,
// in the running program, logged on as CLERK on the demonstration company,
// reached only by the clerk's keys and clicks. Every box the clerk typed
// into is stored on Exit (the Temporary Tag included); a save stores what
// the clerk typed and what the form derives from it and showed, never a
// value its box does not show nor one from a box the screen rules keep
// empty; an unsent deal shows its issue date as stored until the clerk's
// first change dates it, and so every value its load would derive (a
// 60-day tag's delivery date and expiration, the owners' counties); a date
// no box reads whole is refused by Tab and Exit alike and nothing stored; a plate class chosen over another station's change
// of the deal's stock is refused at once and the deal shown again as stored
// (two program processes on one data root); a save refused for another
// station's change keeps the clerk on their page; Alt keys do what the
// captions underline; a save that meets another station's lock on the
// company's database waits for it with the window's events running and the
// clerk told that their keys are held, and stores the deal once the lock
// goes. Rows are compared whole before and after. Pictures are kept
// beside the test program (screens/).
#include "core/forms/controls/TMapComboBox.h"
#include "entry/model/fields/DealBinding.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "entry/ui/SendToJyvAction.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/db/Database.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;
using F = FieldId;

namespace {

// Both rows of a deal, "Regt.name=value" / "Regt2.name=value" in table order.
QStringList saveRows(const QString& control) {
    QStringList rows;
    for (const QString& f : RunningProgram::regtRow(control))
        rows << "Regt." + f;
    for (const QString& f : RunningProgram::regt2Row(control))
        rows << "Regt2." + f;
    return rows;
}

// The columns whose values differ, "Table.name=new value", in table order.
// A detail row the save made where the deal had none counts by the values
// it holds (a column missing before is one that was empty).
QStringList saveChanges(const QStringList& before, const QStringList& after) {
    QMap<QString, QString> old;
    for (const QString& column : before)
        old.insert(column.section(u'=', 0, 0), column.section(u'=', 1));
    QStringList out;
    for (const QString& column : after) {
        const QString name = column.section(u'=', 0, 0);
        if (old.value(name) != column.section(u'=', 1))
            out << column;
        old.remove(name);
    }
    for (auto it = old.cbegin(); it != old.cend(); ++it)
        out << it.key() + " gone";
    return out;
}

QString saveToday() { return plat::clock().today().toString("yyyyMMdd"); }

// Get Deals (Alt+G in the registration list) brings the demonstration's
// deals in and shows the first; the clerk leaves it with Exit.
void saveGetDeals(RunningProgram& program, ProgramClerk& clerk) {
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    clicks::press(list, Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }))
        << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(entry_keys::exitDeal(RegEntryWindow::Instance()));
}

// Whether the window shows that page (its tab the current one).
bool savePageShown(RegEntryWindow* entry, EntryPage page) {
    return entry->RegEntryPageControl->currentWidget() == entry_keys::pageArea(entry, page);
}

} // namespace

// A title-and-registration deal typed complete but for its Temporary Tag
// and left: it is not ready. Opened again, T123456 typed into the Vehicle
// page's Temporary Tag makes it ready, and Alt+X stores the tag and the
// ready letter the form showed, nothing else; opened again, the box shows
// the tag and the deal is still ready.
// Left again, nothing changes.
TEST(EntrySaveInTheProgram, ATemporaryTagTypedIntoATitleDealIsStoredByExitAndTheDealStaysReady) {
    ProgramClerk clerk([](QWidget* modal, QStringList&) { return ProgramClerk::NewTitleRegistration(modal); });
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    const QString today = plat::clock().today().toString("MMddyyyy");
    const std::pair<F, QString> typed[] = {
        {F::mcbOwnType, "INDIVIDUAL"}, {F::mcbNumOfOwners, "1"},         {F::edOwn1FirstMiddleCompany, "JANE"},
        {F::edOwn1LastNameContinuation, "DOE"}, {F::edOwn1Street, "5 ELM ST"}, {F::edOwn1Zip, "21204"},
        {F::edOwn1Soundex, "D52018473629"}, {F::mcbOwnershipDocType, "MANUFACTURER"},
        {F::mcbAcquisitionType, "MARYLAND D"}, {F::deAcquisitionDate, today}, {F::deDeliveryDate, today},
        {F::edVehVIN, "2T1BURHE0JC012345"}, {F::mcbVehicleType, "P"},   {F::mcbVehStatus, "A"},
        {F::edVehMileage, "12"},       {F::deOdometerDate, today},      {F::mcbCALLEV, "Y"},
        {F::mcbColor, "BLACK"},        {F::mcbUseType, "P"},            {F::mcbLienNames, "N"},
        {F::mcbPlateTagCode, "N"},     {F::mcbTagStickerNewVehicleClass, "PASB"},
    };
    for (const auto& [field, keys] : typed)
        entry_keys::typeKeys(entry, field, keys);
    EXPECT_EQ(entry->session().groups().invalidFields(), QList<F>{F::edVehTemporaryTag})
        << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    const QStringList before = saveRows(control);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_EQ(RunningProgram::regt(control, "PlateReserved"), "");

    entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(entry->ReadyToGoLabel->text(), "0 ready to transmit");
    entry_keys::typeKeys(entry, F::edVehTemporaryTag, "T123456");
    EXPECT_TRUE(waitFor([entry] { return entry->ReadyToGoLabel->text() == "1 ready to transmit"; }))
        << entry->ReadyToGoLabel->text().toStdString();
    entry_keys::shootField(entry, F::edVehTemporaryTag, "entry-save-temporary-tag-typed");
    ASSERT_TRUE(entry_keys::exitByAltX(entry));
    // The deal is stored ready, as the form showed it when it was left.
    const QStringList after = saveRows(control);
    EXPECT_EQ(saveChanges(before, after), (QStringList{"Regt.TransactionStatus=O", "Regt.PlateReserved=T123456"}));

    entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(entry->session().model().text(F::edVehTemporaryTag), "T123456");
    EXPECT_FALSE(entry->session().groups().invalidFields().contains(F::edVehTemporaryTag));
    EXPECT_EQ(entry->ReadyToGoLabel->text(), "1 ready to transmit");
    entry_keys::shootField(entry, F::edVehTemporaryTag, "entry-save-temporary-tag-reopened");
    ASSERT_TRUE(entry_keys::exitByAltX(entry));
    EXPECT_EQ(saveRows(control), after);
}

// The demonstration's imported 60-day deals with one owner, each opened and
// only its owner's Date of Birth typed, Tab taking the clerk into the
// License State box, then Alt+X. Before the key the License State box shows
// what is stored (nothing), the Issue Date box what is stored (nothing), and
// the co-owner's boxes nothing the deal does not hold (no city or county
// looked up from a stale co-owner ZIP). The first key dates the unsent
// deal. The save stores the Date of Birth, the issue date, and what the
// form completed the deal with from its first picture on (the county of the
// owner's ZIP, the check boxes' N, the type of vehicle and special use, the
// acquisition's separator, the plate's characters, the 60-day expiration,
// a delivery date, the owner's names in capitals); every column whose box
// the form shows is stored as that box showed it; nothing of the co-owner's
// boxes, which the rules keep empty for one owner, and no licence or
// titling state the clerk never saw.
TEST(EntrySaveInTheProgram, AnImportedDealWithItsDateOfBirthTypedStoresThatAndWhatTheFormShowed) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    ASSERT_NO_FATAL_FAILURE(saveGetDeals(program, clerk));
    const QString today = saveToday();
    const struct {
        const char* control;
        QStringList changes; // besides Own1ID and PlateIssueDate
    } deals[] = {
        // A co-owner ZIP without a co-owner (ESSEX, BALTIMORE COUNTY).
        {"A0000003",
         {"Regt.OwnCounty=BALTIMORE CITY", "Regt.Own2Sex=N", "Regt.Lien1Chg=N", "Regt.VehicleStatus=N",
          "Regt.VehicleClass=S", "Regt.TradeBody=/",
          "Regt.PlateExpDate=" + plat::clock().today().addDays(60).toString("yyyyMMdd"),
          "Regt.NotaryDate=" + today,
          "Regt.RepPlateType=YNN  "}},
        // A co-owner's address stored with one owner; the owner's first name
        // the import kept in small letters ("John", "Q") goes in capitals,
        // stored as the form stores a typed name.
        {"A0000001",
         {"Regt.Own2Sex=N", "Regt.Lien1Chg=N", "Regt.VehicleStatus=N", "Regt.VehicleClass=S", "Regt.TradeBody=/",
          "Regt.PlateExpDate=20210902", "Regt.RepPlateType=YNN  ", "Regt.Own1FirstName=JOHN Q",
          "Regt.Own1MiddleName="}},
    };
    for (const auto& deal : deals) {
        const QString control = QString::fromLatin1(deal.control);
        SCOPED_TRACE(deal.control);
        const QStringList before = saveRows(control);
        RegEntryWindow* entry = entry_keys::openDeals(program, {control});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        FieldModel& m = entry->session().model();
        auto* licence = qobject_cast<QComboBox*>(entry->binder().widget(F::mcb60dayOwn1License));
        ASSERT_TRUE(licence);
        EXPECT_EQ(licence->currentText(), RunningProgram::regt(control, "Own1TimeState"));
        EXPECT_EQ(m.storage(F::dePlateIssueDate), RunningProgram::regt(control, "PlateIssueDate"));
        for (const char* field : {"OwnDwellAddr1", "OwnDwellZIP", "OwnDwellCity", "OwnDwellState", "OwnMailCity"}) {
            const F box = [field] {
                for (const BindingRow& r : DealBinding::rowsOf(LoaderId::ldrRegTitle))
                    if (QLatin1String(r.field) == QLatin1String(field))
                        return r.control;
                return F::Count;
            }();
            ASSERT_NE(box, F::Count) << field;
            EXPECT_EQ(m.text(box), RunningProgram::regt(control, field)) << field;
        }

        entry_keys::typeKeys(entry, F::deOwn1DateOfBirth, "01021980");
        EXPECT_EQ(m.focused(), F::mcb60dayOwn1License);
        EXPECT_EQ(m.storage(F::dePlateIssueDate), today) << "the clerk's first change dates the deal";
        entry_keys::shootField(entry, F::mcb60dayOwn1License, QString("entry-save-imported-%1").arg(control));
        // What each box shows as Alt+X is pressed.
        QMap<QString, QString> shown;
        for (LoaderId loader : {LoaderId::RegTitle60dayTempTagLoader, LoaderId::ldrRegTitle, LoaderId::ldrLessee})
            for (const BindingRow& r : DealBinding::rowsOf(loader))
                if (!r.events)
                    shown.insert(QString::fromLatin1(r.field).toLower(), m.storage(r.control));
        const QString licenceShown = licence->currentText();
        ASSERT_TRUE(entry_keys::exitByAltX(entry));

        const QStringList changes = saveChanges(before, saveRows(control));
        QStringList expected = deal.changes;
        // (The imported deal has no detail row: the save makes its empty one.)
        expected << "Regt.Own1ID=19800102" << "Regt.PlateIssueDate=" + today << "Regt2.Control=" + control;
        QStringList sortedChanges = changes, sortedExpected = expected;
        sortedChanges.sort();
        sortedExpected.sort();
        EXPECT_EQ(sortedChanges, sortedExpected);
        EXPECT_EQ(RunningProgram::regt(control, "Own1TimeState"), licenceShown);
        for (const QString& change : changes) {
            const QString field = change.section(u'=', 0, 0).section(u'.', 1).toLower();
            if (shown.contains(field)) {
                EXPECT_EQ(change.section(u'=', 1), shown.value(field)) << field.toStdString() << " as its box showed";
            }
        }
    }
}

// Every box shows what the deal holds; what a deal's load would derive is
// shown and stored from the clerk's first change on, as the issue date is:
// an imported 60-day deal without a delivery date (today's, and the
// expiration 60 days on) and the owner's county from the ZIP; a 60-day deal
// of two owners whose co-owner county is not stored (the co-owner ZIP's).
// A tag return without its return date is dated today by that first change.
// Each deal opened and left first stores nothing; opened again, the boxes
// show the stored values until the clerk's first key, then the derived
// ones, which Alt+X stores; the clerk's next visit, opened and left,
// changes nothing.
TEST(EntrySaveInTheProgram, WhatTheLoadDerivesIsShownAndStoredFromTheClerksFirstChange) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    ASSERT_NO_FATAL_FAILURE(saveGetDeals(program, clerk));
    const QString today = saveToday();
    const QList<std::pair<QString, QString>> sixtyDay{
        {"StateCode", "MD01"},      {"TransactionStatus", "I"},  {"TransType", "REGT"},       {"PlateTagCode", "X"},
        {"RegMonths", "24"},        {"VehEmptyWeight", "3200"},  {"VehVIN", "2T1BURHE0JC012345"},
        {"VehYear", "2018"},        {"VehMake", "TOYT"},         {"VehType", "P"},            {"Lease2Character", "BLK"},
        {"Own1Type", "I"},          {"OwnNames", "2"},           {"Own1LastName", "BELL"},    {"Own1FirstName", "JANE"},
        {"Own2LastName", "BELL"},   {"Own2FirstName", "JOHN"},   {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},
        {"OwnState", "MD"},         {"OwnZIP", "21204"},         {"OwnCounty", "BALTIMORE COUNTY"},
        {"OwnDwellAddr1", "9 ELM RD"}, {"OwnDwellCity", "ESSEX"}, {"OwnDwellState", "MD"}, {"OwnDwellZIP", "21221"},
        {"LienNames", "N"},         {"Own1TimeState", "MD"},     {"LeaseMailState", "MD"},   {"NotaryDate", "20261201"},
        {"PlateExpDate", "20270129"}};
    RunningProgram::addDeal(QList<std::pair<QString, QString>>{{"Control", "B0000001"}} + sixtyDay);
    RunningProgram::addDeal({{"Control", "C0000001"}, {"StateCode", "MD01"}, {"TransactionStatus", "I"},
                             {"TransType", "REGT"}, {"PlateTagCode", "CP"}, {"Own1Type", "I"}, {"OwnNames", "1"},
                             {"Own1FirstName", "ANNA"}, {"Own1LastName", "BELL"}, {"OwnAddress1", "5 ELM ST"},
                             {"OwnCity", "TOWSON"}, {"OwnState", "MD"}, {"OwnZIP", "21204"},
                             {"OwnCounty", "BALTIMORE COUNTY"}, {"VehVIN", "2T1BURHE0JC012345"},
                             {"VehYear", "2018"}, {"VehMake", "TOYT"}, {"Plate", "2DX4817"}},
                            {{"PlateType", "PAS"}});
    const QString expires = plat::clock().today().addDays(60).toString("yyyyMMdd");
    const struct {
        const char* control;
        F firstChange;
        const char* keys;
        QList<std::pair<F, QString>> shownBefore; // storage of the box as the deal holds it
        QList<std::pair<F, QString>> shownAfter;  // after the clerk's first key
        QStringList stored;                       // among the columns Alt+X changes
    } deals[] = {
        {"A0000003", F::deOwn1DateOfBirth, "01021980",
         {{F::deDeliveryDate, ""}, {F::de60dayPlateExpDate, ""}, {F::cbOwn1County, ""}},
         {{F::deDeliveryDate, today}, {F::de60dayPlateExpDate, expires}, {F::cbOwn1County, "BALTIMORE CITY"}},
         {"Regt.NotaryDate=" + today, "Regt.PlateExpDate=" + expires, "Regt.OwnCounty=BALTIMORE CITY"}},
        {"B0000001", F::deOwn1DateOfBirth, "01021980",
         {{F::cbOwn2County, ""}, {F::deDeliveryDate, "20261201"}, {F::de60dayPlateExpDate, "20270129"}},
         {{F::cbOwn2County, "BALTIMORE COUNTY"}},
         {"Regt.OwnMailCity=BALTIMORE COUNTY"}},
        {"C0000001", F::edTagStickerReturnSticker, "40012345", {}, {{F::deTagStickerReturnReturnDate, today}},
         {"Regt.InsEffDate=" + today, "Regt.PlateIssueDate=" + today}},
    };
    for (const auto& deal : deals) {
        const QString control = QString::fromLatin1(deal.control);
        SCOPED_TRACE(deal.control);
        const QStringList before = saveRows(control);
        RegEntryWindow* entry = entry_keys::openDeals(program, {control});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        ASSERT_TRUE(entry_keys::exitByAltX(entry));
        ASSERT_EQ(saveRows(control), before) << "shown and left, the deal is stored as it was";

        entry = entry_keys::openDeals(program, {control});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        FieldModel& m = entry->session().model();
        for (const auto& [box, value] : deal.shownBefore)
            EXPECT_EQ(m.storage(box), value) << ControlRegistry::nameOf(box).toStdString() << " before the first key";
        entry_keys::typeKeys(entry, deal.firstChange, QLatin1String(deal.keys));
        for (const auto& [box, value] : deal.shownAfter)
            EXPECT_EQ(m.storage(box), value) << ControlRegistry::nameOf(box).toStdString() << " after the first key";
        ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.boxes.join('|').toStdString();
        const QStringList after = saveRows(control);
        const QStringList changes = saveChanges(before, after);
        for (const QString& column : deal.stored)
            EXPECT_TRUE(changes.contains(column)) << column.toStdString() << " in " << changes.join(", ").toStdString();

        entry = entry_keys::openDeals(program, {control});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        for (const auto& [box, value] : deal.shownAfter)
            EXPECT_EQ(entry->session().model().storage(box), value) << ControlRegistry::nameOf(box).toStdString();
        ASSERT_TRUE(entry_keys::exitByAltX(entry));
        EXPECT_EQ(saveRows(control), after);
    }
}

// A title deal whose Delivery Date (07/04/2026) the clerk types over with
// what no date box reads whole: a year with a digit missing ("12/01/202")
// and a day that does not exist ("02/30/2026"). Alt+X, with the focus
// still in the box, stores nothing: the window stays, a message names the
// box, and the clerk is back in it; Tab out of it is refused the same way
// and the box gets back the date it had when the clerk entered it. The
// clerk's next action, the date typed whole and Alt+X, stores it.
TEST(EntrySaveInTheProgram, ADateTheBoxCannotReadWholeIsRefusedAndNothingIsStored) {
    ProgramClerk clerk([](QWidget* modal, QStringList&) { return ProgramClerk::NewTitleRegistration(modal); });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    entry_keys::typeKeys(entry, F::deDeliveryDate, "07042026");
    ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(RunningProgram::regt(control, "NotaryDate"), "20260704");
    const QStringList before = saveRows(control);
    entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();
    QWidget* box = entry->binder().widget(F::deDeliveryDate);
    ASSERT_TRUE(box);
    ASSERT_EQ(m.text(F::deDeliveryDate), "07/04/2026");
    const struct {
        const char* keys;
        const char* shown;
    } unreadable[] = {{"1201202", "12/01/202"}, {"02302026", "02/30/2026"}};
    for (const auto& u : unreadable) {
        SCOPED_TRACE(u.shown);
        const QString told = QStringLiteral("Invalid input value: %1\nDelivery Date takes a whole date, as mm/dd/yyyy.")
                                 .arg(QLatin1String(u.shown));
        entry_keys::focus(entry, box);
        pressAsClerk(box, Qt::Key_A, Qt::ControlModifier);
        typeAsClerk(box, QLatin1String(u.keys));
        ASSERT_EQ(m.text(F::deDeliveryDate).trimmed(), u.shown);
        int boxesBefore = clerk.boxes.size();
        entry_keys::press(entry, Qt::Key_X, Qt::AltModifier);
        ASSERT_TRUE(waitFor([&] { return clerk.boxes.size() > boxesBefore; })) << "Alt+X said nothing";
        EXPECT_EQ(clerk.boxes.mid(boxesBefore), QStringList{told});
        ASSERT_EQ(RegEntryWindow::Instance(), entry) << "the window stays on the deal";
        entry_keys::backToWindow(entry);
        EXPECT_TRUE(waitFor([box] { return box->hasFocus(); })) << "the clerk is back in the box";
        EXPECT_EQ(m.text(F::deDeliveryDate).trimmed(), u.shown);
        EXPECT_EQ(saveRows(control), before);

        boxesBefore = clerk.boxes.size();
        pressAsClerk(box, Qt::Key_Tab);
        ASSERT_TRUE(waitFor([&] { return clerk.boxes.size() > boxesBefore; })) << "Tab said nothing";
        EXPECT_EQ(clerk.boxes.mid(boxesBefore), QStringList{told});
        entry_keys::backToWindow(entry);
        EXPECT_TRUE(waitFor([box] { return box->hasFocus(); })) << "the clerk is back in the box";
        EXPECT_EQ(m.text(F::deDeliveryDate), "07/04/2026");
        EXPECT_EQ(saveRows(control), before);
        entry_keys::shootField(entry, F::deDeliveryDate, QString("entry-save-unreadable-date-%1").arg(u.keys));
    }

    entry_keys::focus(entry, box);
    pressAsClerk(box, Qt::Key_A, Qt::ControlModifier);
    typeAsClerk(box, "12012026");
    ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(saveChanges(before, saveRows(control)), QStringList{"Regt.NotaryDate=20261201"});
}

// The other station: a second program process on the first one's data root
// and host, run only by the test below. It opens the deal, chooses the
// passenger plate class by keys (its plate and sticker go back, a passenger
// plate and a sticker are taken) and leaves the deal with Exit.
TEST(EntrySaveInTheProgram, OtherStation) {
    const QString root = qEnvironmentVariable("PLOVAN_ENTRY_SAVE_ROOT");
    if (root.isEmpty())
        GTEST_SKIP() << "started only as the other station";
    const QString control = qEnvironmentVariable("PLOVAN_ENTRY_SAVE_DEAL");
    ProgramClerk clerk;
    // On the first station's day: the sticker it takes is of the same stock.
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    auto program = std::make_unique<RunningProgram>(RunningProgram::SharedRoot{root});
    ASSERT_TRUE(program->start()) << clerk.boxes.join('|').toStdString();
    program->form().showMaximized();
    RegEntryWindow* entry = entry_keys::openDeals(*program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    entry_keys::typeKeys(entry, F::mcbTagStickerNewVehicleClass, "PASB");
    ASSERT_EQ(entry->session().model().code(F::mcbTagStickerNewVehicleClass), "PASB");
    ASSERT_TRUE(entry->session().snapshot().Plate.str().startsWith("2DM"));
    ASSERT_TRUE(entry_keys::exitDeal(entry)) << clerk.boxes.join('|').toStdString();
}

namespace {

QString saveItemHolder(const QString& serial) {
    return db::Database::inventory()
        .scalar("select IvStat || ':' || coalesce(IvControlID, '') from IvDetail where IvSerial = ?", {serial})
        .toString();
}

// Every item reserved for a deal, by serial.
QStringList saveReservedFor(const QString& control) {
    const QString list = db::Database::inventory()
                             .scalar("select group_concat(IvSerial, ' ') from (select IvSerial from IvDetail where "
                                     "IvStat = 'V' and IvControlID = ? order by IvSerial)",
                                     {control})
                             .toString();
    return list.isEmpty() ? QStringList() : list.split(' ');
}

} // namespace

// Two stations on one deal holding a truck plate (TRKB). While this station
// shows it, the other station (a second process) changes the plate class to
// passenger (PASB) and saves. This station then picks PASB from the class
// box's list: the plate box never shows its truck plate under the
// passenger class, the clerk is told at once that another station changed
// the deal, and the deal is shown again as stored, with the other
// station's passenger plate. Alt+X then closes the window; the deal's rows
// are as the other station stored them, and exactly the items they hold
// are reserved for it.
TEST(EntrySaveInTheProgram, APlateClassChosenOverAnotherStationsChangeIsRefusedAndShowsTheStoredPlate) {
    ProgramClerk clerk([](QWidget* modal, QStringList&) { return ProgramClerk::NewTitleRegistration(modal); });
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    entry_keys::typeKeys(entry, F::mcbPlateTagCode, "N");
    entry_keys::typeKeys(entry, F::mcbTagStickerNewVehicleClass, "TRKB");
    const QString mine = entry->session().snapshot().Plate.str();
    ASSERT_TRUE(mine.startsWith("3DM")) << mine.toStdString();
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();
    ASSERT_EQ(m.text(F::edTagStickerNewTagNumber), mine);

    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PLOVAN_ENTRY_SAVE_ROOT", program.root());
    env.insert("PLOVAN_ENTRY_SAVE_DEAL", control);
    env.insert("PLOVAN_STATION", "STATION2");
    other.setProcessEnvironment(env);
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=EntrySaveInTheProgram.OtherStation"});
    ASSERT_TRUE(other.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return other.state() == QProcess::NotRunning; }, 240000));
    const QString output = QString::fromLocal8Bit(other.readAll());
    ASSERT_EQ(other.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    const QStringList theirs = saveRows(control);
    const QString theirPlate = RunningProgram::regt(control, "Plate");
    const QString theirSticker = RunningProgram::regt(control, "Lien1FirstName");
    ASSERT_TRUE(theirPlate.startsWith("2DM")) << theirPlate.toStdString();
    ASSERT_EQ(saveItemHolder(mine), "A:");

    // The class box's list opened with Alt+Down, PASB typed in it and taken
    // with Enter.
    const int boxesBefore = clerk.boxes.size();
    auto* classBox = qobject_cast<QComboBox*>(entry->binder().widget(F::mcbTagStickerNewVehicleClass));
    ASSERT_TRUE(classBox);
    entry_keys::focus(entry, classBox);
    pressAsClerk(classBox, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(waitFor([classBox] { return classBox->view()->isVisible(); }));
    entry_keys::pauseBeforeTypingInto(classBox);
    typeAsClerk(classBox->view(), "PASB");
    pressAsClerk(classBox->view(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([classBox] { return !classBox->view()->isVisible(); }));
    EXPECT_NE(m.text(F::edTagStickerNewTagNumber), mine) << "a truck plate under the passenger class";
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.size() > boxesBefore; })) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(clerk.boxes.mid(boxesBefore).join('|').contains("changed by another station"))
        << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(RegEntryWindow::Instance(), entry);
    EXPECT_TRUE(savePageShown(entry, EntryPage::TagSticker)) << "the clerk stays on the page of the plate class";
    EXPECT_EQ(m.code(F::mcbTagStickerNewVehicleClass), "PASB");
    EXPECT_EQ(m.text(F::edTagStickerNewTagNumber), theirPlate);
    EXPECT_EQ(qobject_cast<TMapComboBox*>(classBox)->closedText(), m.text(F::mcbTagStickerNewVehicleClass));
    entry_keys::shootField(entry, F::mcbTagStickerNewVehicleClass, "entry-save-plate-class-shown-again");

    const int boxesAtExit = clerk.boxes.size();
    ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(clerk.boxes.size(), boxesAtExit) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(saveRows(control), theirs);
    EXPECT_EQ(saveItemHolder(mine), "A:");
    QStringList held{theirPlate, theirSticker};
    held.sort();
    EXPECT_EQ(saveReservedFor(control), held);
}

// Two new title deals, incomplete (their first open page is the Owner
// page), opened together. On the first one's Vehicle page the clerk types
// an insurance policy; meanwhile another station stored another one for
// the deal (written into the shared table as its save writes it). The
// clerk's Exit (Alt+X), and the next deal (Page Down), are refused with
// "changed by another station": the deal is shown again as stored, and the
// window stays on the Vehicle page the clerk was on. The clerk's next
// action, the policy typed again and Alt+X, stores it.
TEST(EntrySaveInTheProgram, ARefusedSaveKeepsTheClerkOnTheirPage) {
    const struct {
        const char* what;
        Qt::Key key;
        const char* mine;   // the policy the clerk types
        const char* theirs; // the policy the other station stored
    } leavings[] = {{"Exit", Qt::Key_X, "P1111111", "P2222222"},
                    {"the next deal", Qt::Key_PageDown, "P3333333", "P4444444"}};
    ProgramClerk clerk([](QWidget* modal, QStringList&) { return ProgramClerk::NewTitleRegistration(modal); });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    QStringList deals;
    for (int i = 0; i < 2; ++i) {
        RegEntryWindow* made = entry_keys::newDeal(program);
        ASSERT_TRUE(made) << clerk.boxes.join('|').toStdString();
        deals << made->session().currentControl();
        ASSERT_TRUE(entry_keys::exitDeal(made));
    }
    for (const auto& leaving : leavings) {
        SCOPED_TRACE(leaving.what);
        RegEntryWindow* entry = entry_keys::openDeals(program, deals);
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        const QString control = deals.first();
        ASSERT_EQ(entry->session().currentControl(), control);
        ASSERT_TRUE(savePageShown(entry, EntryPage::Owner)) << "the deal's first open page";
        entry_keys::typeKeys(entry, F::edVehPolicyNumber, leaving.mine, false);
        ASSERT_TRUE(savePageShown(entry, EntryPage::Vehicle));
        db::Database::dbCompany().execSql("update Regt set InsPolicy = ? where Control = ?",
                                          {QString(leaving.theirs), control});
        const QStringList theirs = saveRows(control);

        const int boxesBefore = clerk.boxes.size();
        if (leaving.key == Qt::Key_X)
            entry_keys::press(entry, Qt::Key_X, Qt::AltModifier);
        else
            entry_keys::press(entry, Qt::Key_PageDown);
        ASSERT_TRUE(waitFor([&] { return clerk.boxes.size() > boxesBefore && !QApplication::activeModalWidget(); }));
        EXPECT_TRUE(clerk.boxes.mid(boxesBefore).join('|').contains("changed by another station"))
            << clerk.boxes.join('|').toStdString();
        ASSERT_EQ(RegEntryWindow::Instance(), entry) << "the window stays on the refused deal";
        entry_keys::backToWindow(entry);
        EXPECT_EQ(entry->session().currentControl(), control);
        EXPECT_EQ(entry->session().model().text(F::edVehPolicyNumber), leaving.theirs) << "the deal as stored";
        EXPECT_TRUE(savePageShown(entry, EntryPage::Vehicle)) << "the page the clerk was on";
        entry_keys::shoot(entry->window(),
                          QString("entry-save-refused-%1").arg(leaving.key == Qt::Key_X ? "exit" : "next"));
        EXPECT_EQ(saveRows(control), theirs);

        // The clerk's next action: the policy typed again, Alt+X.
        entry_keys::typeKeys(entry, F::edVehPolicyNumber, leaving.mine);
        ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(saveChanges(theirs, saveRows(control)), QStringList{QString("Regt.InsPolicy=") + leaving.mine});
    }
}

// A lease's imported 60-day deal with a second lessee and an owner outside
// Maryland shows both the Lessee tab and Send To Jyv. From a line box and a
// list box, Alt+S brings the Lessee page up (Send To Jyv, which then
// underlines no letter, does not run), and Alt+F, Alt+E, Alt+W and Alt+H
// open the main window's File, Messages, Window and Help menus; no key
// reaches the box. On a 60-day deal without a lessee Send To Jyv keeps its
// S.
TEST(EntrySaveInTheProgram, AltKeysDoWhatTheirCaptionsSayFromAnyBox) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    ASSERT_NO_FATAL_FAILURE(saveGetDeals(program, clerk));
    RegEntryWindow* entry = entry_keys::openDeals(program, {"A0000002"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(entry_keys::tabShown(entry, EntryPage::Lessee));
    SendToJyvAction* jyv = SendToJyvAction::of(entry);
    ASSERT_TRUE(jyv);
    ASSERT_TRUE(jyv->actSendToJyv->isVisible());
    EXPECT_EQ(jyv->actSendToJyv->text(), "Send To Jyv");
    EXPECT_TRUE(jyv->actSendToJyv->shortcut().isEmpty());
    FieldModel& m = entry->session().model();
    const QStringList before = saveRows("A0000002");
    const std::pair<const char*, F> boxes[] = {{"line box", F::edOwn1Street}, {"list box", F::mcbOwnType}};
    const std::pair<Qt::Key, const char*> menus[] = {
        {Qt::Key_F, "&File"}, {Qt::Key_E, "M&essages"}, {Qt::Key_W, "&Window"}, {Qt::Key_H, "&Help"}};
    for (const auto& [kind, box] : boxes) {
        SCOPED_TRACE(kind);
        QWidget* widget = entry->binder().widget(box);
        const QString text = m.text(box);
        entry_keys::focus(entry, widget);
        const int boxesBefore = clerk.boxes.size();
        entry_keys::press(entry, Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(waitFor([&] { return m.activePage() == EntryPage::Lessee; })) << int(m.activePage());
        EXPECT_EQ(clerk.boxes.size(), boxesBefore) << clerk.boxes.join('|').toStdString();
        for (const auto& [key, title] : menus) {
            SCOPED_TRACE(title);
            entry_keys::focus(entry, widget);
            entry_keys::press(entry, key, Qt::AltModifier);
            ASSERT_TRUE(waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            EXPECT_EQ(menu->title(), title);
            if (QByteArray(title) == "&File")
                entry_keys::shoot(&program.form(), "entry-save-alt-f-from-a-box");
            pressAsClerk(menu, Qt::Key_Escape);
            pressAsClerk(program.form().menuBar(), Qt::Key_Escape);
            ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() == nullptr; }));
            EXPECT_EQ(m.text(box), text);
        }
    }
    entry_keys::backToWindow(entry);
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(saveRows("A0000002"), before);

    // A 60-day tag of an individual outside Maryland: no Lessee tab.
    RunningProgram::addDeal({{"Control", "J0000001"}, {"TransactionStatus", "J"}, {"TransType", "REGT"},
                             {"PlateTagCode", "X"}, {"Own1Type", "I"}, {"OwnNames", "1"},
                             {"Own1FirstName", "SEAN"}, {"Own1LastName", "BYRNE"}, {"OwnAddress1", "12 MARKET ST"},
                             {"OwnCity", "DOVER"}, {"OwnState", "DE"}, {"OwnZIP", "19901"}});
    entry = entry_keys::openDeals(program, {"J0000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    jyv = SendToJyvAction::of(entry);
    ASSERT_FALSE(entry_keys::tabShown(entry, EntryPage::Lessee));
    ASSERT_TRUE(jyv && jyv->actSendToJyv->isVisible());
    EXPECT_EQ(jyv->actSendToJyv->text(), "&Send To Jyv");
    EXPECT_EQ(jyv->actSendToJyv->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
    ASSERT_TRUE(entry_keys::exitDeal(entry));
}

// Another station holds a lock on the company's database, a process of its
// own: its transaction's write lock (it stores a deal of its own), or a read
// still handing out the deal table's rows. The clerk types a policy number
// into a deal and leaves it with Alt+X: the save waits for the lock, and
// while it waits the window's events run and the status line names the
// other station's process and tells the clerk that what they type is held.
// Only once the status line said so does the other station let go: the save
// goes through, the window closes, and the stored rows differ from those
// before by the policy number alone; the other station's deal is stored.
TEST(EntrySaveInTheProgram, ASaveThatMeetsAnotherStationsLockWaitsWithTheWindowRunningAndStoresTheDeal) {
    const struct {
        const char* what;
        QStringList lock;   // the helper's command and its arguments after the folder
        const char* held;   // what the helper says once it holds the lock
        const char* policy; // what the clerk types
        const char* theirs; // the deal the other station stores, or none
    } locks[] = {{"the other station's write lock",
                  {"write", "STATION2",
                   "INSERT INTO Regt (Control, StateCode, TransactionStatus, TransType, Own1LastName) "
                   "VALUES ('X0000090', 'MD01', 'I', 'REGT', 'GRAY')"},
                  "holding",
                  "P5555555",
                  "X0000090"},
                 {"the other station's read", {"read", "Regt"}, "reading", "P6666666", nullptr}};
    ProgramClerk clerk([](QWidget* modal, QStringList&) { return ProgramClerk::NewTitleRegistration(modal); });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    RegEntryWindow* made = entry_keys::newDeal(program);
    ASSERT_TRUE(made) << clerk.boxes.join('|').toStdString();
    const QString control = made->session().currentControl();
    ASSERT_TRUE(entry_keys::exitDeal(made));
    QStatusBar* status = program.form().statusBar();
    for (const auto& lock : locks) {
        SCOPED_TRACE(lock.what);
        RegEntryWindow* entry = entry_keys::openDeals(program, {control});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        entry_keys::typeKeys(entry, F::edVehPolicyNumber, lock.policy, false);
        const QStringList before = saveRows(control);

        QProcess other;
        QStringList arguments = lock.lock;
        arguments.insert(1, db::Database::dbCompany().path());
        other.start(testing_support::testProgramDir() + "/db_test_helper", arguments);
        ASSERT_TRUE(other.waitForStarted(10000)) << other.errorString().toStdString();
        const qint64 otherProcess = other.processId();
        ASSERT_TRUE(testing_support::waitForStep(
            "the other station took its lock", [&] { return other.canReadLine(); },
            [&] { return other.readAll().toStdString(); }));
        ASSERT_EQ(other.readLine().trimmed(), lock.held);

        // The other station lets go once the status line told the clerk
        // that this one waits for it.
        QStringList waits;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const QString text = status->currentMessage();
            if (!text.startsWith("Waiting for the database") || !waits.isEmpty())
                return;
            waits << text;
            other.write("release\n");
        });
        watch.start(20);
        entry_keys::press(entry, Qt::Key_X, Qt::AltModifier);
        ASSERT_TRUE(testing_support::waitForStep(
            "the entry window closed by Alt+X once the other station let go",
            [] { return RegEntryWindow::Instance() == nullptr; },
            [&] {
                return "status line: " + status->currentMessage().toStdString() +
                       "; boxes: " + clerk.boxes.join('|').toStdString();
            },
            90000));
        watch.stop();
        ASSERT_TRUE(testing_support::waitForStep("the other station ended",
                                                 [&] { return other.state() == QProcess::NotRunning; }));
        EXPECT_EQ(other.readAll().trimmed(), "released");
        ASSERT_EQ(waits.size(), 1) << "the save never told the clerk that it waited";
        EXPECT_TRUE(waits.first().contains(QString("(process %1)").arg(otherProcess)))
            << waits.first().toStdString();
        EXPECT_TRUE(waits.first().endsWith("what you type meanwhile is held until then."))
            << waits.first().toStdString();
        EXPECT_EQ(saveChanges(before, saveRows(control)),
                  QStringList{QString("Regt.InsPolicy=") + lock.policy});
        if (lock.theirs) {
            EXPECT_EQ(RunningProgram::regt(lock.theirs, "Own1LastName"), "GRAY")
                << "the other station's deal";
        }
    }
}
