// Stock follows its deal on every path the clerk takes in the running
// program, logged on as CLERK on the demonstration company (which starts
// with plates and stickers): the registration list's Delete (row clicked,
// Alt+D) gives the deal's plate and sticker back with any item reserved for
// its number by a station that stopped; a save refused because another
// station saved the deal first gives back the plate and sticker of the
// refused edit, on the deal switch and on Exit; opening a deal gives back
// what is reserved for its number but not held by its row. Afterwards no
// item is reserved for a deal number that no row holds. The other station's
// save is written into the shared tables as that station stores it.
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/RegListRules.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/db/Database.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ListRows.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using F = FieldId;

namespace {

// The clerk of these tests: a title registration in the new-deal dialog,
// every question answered with its default button (OK for the list's
// delete question).
struct DealStockClerk {
    ProgramClerk clerk{[](QWidget* modal, QStringList&) { return ProgramClerk::NewTitleRegistration(modal); }};
    QString boxes() const { return clerk.boxes.join('|'); }
};

db::Database& stock() { return db::Database::inventory(); }

QString itemStatus(const QString& serial) {
    return stock().scalar("select IvStat from IvDetail where IvSerial = ?", {serial}).toString();
}

QString itemDeal(const QString& serial) {
    return stock().scalar("select IvControlID from IvDetail where IvSerial = ?", {serial}).toString();
}

// Items reserved for a deal number that no deal row holds.
QStringList reservedWithoutTheirDeal() {
    const QString list =
        stock()
            .scalar("select group_concat(IvSerial || ':' || coalesce(IvControlID, ''), ' ') from IvDetail d where "
                    "IvStat = 'V' and not exists (select 1 from Regt r where r.Control = d.IvControlID and "
                    "(r.PlateId = d.DetailIdCode or r.StickerId = d.DetailIdCode or r.UnstickerId = "
                    "d.DetailIdCode))")
            .toString();
    return list.isEmpty() ? QStringList() : list.split(' ');
}

// Every item reserved for the deal, "serial" sorted.
QStringList reservedFor(const QString& control) {
    const QString list =
        stock()
            .scalar("select group_concat(IvSerial, ' ') from (select IvSerial from IvDetail where IvStat = 'V' and "
                    "IvControlID = ? order by IvSerial)",
                    {control})
            .toString();
    return list.isEmpty() ? QStringList() : list.split(' ');
}

// Another station reserves the serial for the deal, as its entry form does
// (the item reserved for the deal, one less available in its batch).
void otherStationReserves(const QString& serial, const QString& control) {
    stock().execSql("update IvMaster set IvAvailable = IvAvailable - 1 where MasterIdCode = (select IvMasterID "
                    "from IvDetail where IvSerial = ?)",
                    {serial});
    stock().execSql("update IvDetail set IvStat = 'V', IvControlID = ? where IvSerial = ?", {control, serial});
}

// Another station saves the deal holding this plate and sticker.
void otherStationSaves(const QString& control, const QString& plate, const QString& sticker) {
    otherStationReserves(plate, control);
    otherStationReserves(sticker, control);
    const auto id = [](const QString& serial) {
        return stock().scalar("select DetailIdCode from IvDetail where IvSerial = ?", {serial}).toString();
    };
    db::Database::dbCompany().execSql(
        "update Regt set PlateTagCode = 'N', Plate = ?, PlateId = ?, Lien1FirstName = ?, StickerId = ? "
        "where Control = ?",
        {plate, id(plate), sticker, id(sticker), control});
    db::Database::dbCompany().execSql("update Regt2 set PlateType = 'PASB' where Control = ?", {control});
}

// The registration list with the row of `control` clicked.
TfrmReglist* clickDeal(RunningProgram& program, const QString& control) {
    TfrmReglist* list = program.registrationList();
    if (!list)
        return nullptr;
    int row = -1;
    if (!testing_support::waitForStep("the registration list showing " + control.toStdString(), [&] {
            for (int r = 0; r < list->model->rowCount(); ++r)
                if (list->model->rowAt(r).control() == control) row = r;
            return row >= 0;
        }))
        return nullptr;
    QTreeView* view = list->lvRegListGrid;
    const QModelIndex index = view->model()->index(row, 0);
    if (!list_rows::clickIndex(view, index))
        return nullptr;
    return testing_support::waitForStep(
               "the row " + control.toStdString() + " selected by its click",
               [view, row] { return view->selectionModel()->isRowSelected(row, QModelIndex()); },
               [view] { return clicks::selectedRowsSeen(view, rcControl); }, 5000)
               ? list
               : nullptr;
}

// A new title registration with a passenger plate and a sticker taken by
// keys on its Tag/Sticker page, saved by Exit; its control number.
QString dealWithPlateAndSticker(RunningProgram& program, const DealStockClerk& clerk, QString& plate,
                                QString& sticker) {
    RegEntryWindow* entry = entry_keys::newDeal(program);
    if (!entry) {
        ADD_FAILURE() << clerk.boxes().toStdString();
        return {};
    }
    const QString control = entry->session().currentControl();
    entry_keys::typeKeys(entry, F::mcbPlateTagCode, "N");
    entry_keys::typeKeys(entry, F::mcbTagStickerNewVehicleClass, "PASB");
    plate = entry->session().snapshot().Plate.str();
    sticker = entry->session().snapshot().Sticker.str();
    EXPECT_FALSE(plate.isEmpty()) << clerk.boxes().toStdString();
    EXPECT_FALSE(sticker.isEmpty()) << clerk.boxes().toStdString();
    EXPECT_TRUE(entry_keys::exitDeal(entry));
    return control;
}

} // namespace

TEST(DealStockInTheProgram, TheListsDeleteGivesTheDealsItemsBack) {
    DealStockClerk clerk;
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    QString plate, sticker;
    const QString control = dealWithPlateAndSticker(program, clerk, plate, sticker);
    ASSERT_FALSE(control.isEmpty());
    EXPECT_EQ(RunningProgram::regt(control, "Plate"), plate);
    EXPECT_EQ(itemStatus(plate), "V");
    EXPECT_EQ(itemDeal(plate), control);
    // A station that stopped while its edit of this deal held a plate.
    otherStationReserves("2DM1009", control);

    TfrmReglist* list = clickDeal(program, control);
    ASSERT_TRUE(list) << clerk.boxes().toStdString();
    entry_keys::shoot(&program.form(), "deal-stock-list-before-delete");
    pressAsClerk(list->lvRegListGrid, Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return RunningProgram::regt(control, "Control").isEmpty(); }))
        << clerk.boxes().toStdString();
    EXPECT_TRUE(clerk.clerk.boxes.contains("Delete selected registrations?")) << clerk.boxes().toStdString();
    for (const QString& serial : {plate, sticker, QString("2DM1009")}) {
        EXPECT_EQ(itemStatus(serial), "A") << serial.toStdString();
        EXPECT_EQ(itemDeal(serial), "") << serial.toStdString();
    }
    EXPECT_EQ(stock().scalar("select IvAvailable from IvMaster where IvTagCode = 'PASB'").toInt(), 10);
    EXPECT_EQ(reservedWithoutTheirDeal(), QStringList());

    // The plate is offered again: the next new issue takes it.
    QString again, againSticker;
    ASSERT_FALSE(dealWithPlateAndSticker(program, clerk, again, againSticker).isEmpty());
    EXPECT_EQ(again, plate);
    EXPECT_EQ(againSticker, sticker);
}

// Both stations opened the deal and each took a plate and a sticker; the
// other station saved first. This station's save, on switching to another
// deal and on Exit, is refused: its plate and sticker go back, the other
// station's stay with the deal as stored.
TEST(DealStockInTheProgram, ASaveRefusedForAnotherStationsChangeGivesBackTheItemsOfTheEdit) {
    DealStockClerk clerk;
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    // Two incomplete deals, made and left without a plate.
    QStringList controls;
    for (int i = 0; i < 2; ++i) {
        RegEntryWindow* entry = entry_keys::newDeal(program);
        ASSERT_TRUE(entry) << clerk.boxes().toStdString();
        controls << entry->session().currentControl();
        ASSERT_TRUE(entry_keys::exitDeal(entry));
    }
    const struct {
        const char* name;
        bool byExit;
    } paths[] = {{"deal switch", false}, {"Exit", true}};
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        ASSERT_TRUE(clickDeal(program, controls[0]));
        QTreeView* view = program.registrationList()->lvRegListGrid;
        pressAsClerk(view, Qt::Key_Down, Qt::ShiftModifier); // both deals
        pressAsClerk(view, Qt::Key_O, Qt::AltModifier);
        ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }));
        RegEntryWindow* entry = RegEntryWindow::Instance();
        DealSession& session = entry->session();
        ASSERT_EQ(session.list().count(), 2);
        ASSERT_EQ(session.currentControl(), controls[0]);
        entry_keys::typeKeys(entry, F::mcbPlateTagCode, "N");
        entry_keys::typeKeys(entry, F::mcbTagStickerNewVehicleClass, "PASB");
        const QString mine = session.snapshot().Plate.str(), mySticker = session.snapshot().Sticker.str();
        ASSERT_FALSE(mine.isEmpty()) << clerk.boxes().toStdString();
        ASSERT_EQ(itemStatus(mine), "V");

        // The other station's plate and sticker: the next ones of the same series.
        const QString theirs = stock()
                                   .scalar("select min(IvSerial) from IvDetail d join IvMaster m on m.MasterIdCode = "
                                           "d.IvMasterID where m.IvTagCode = 'PASB' and d.IvStat = 'A'")
                                   .toString();
        const QString theirSticker =
            stock()
                .scalar("select min(IvSerial) from IvDetail d join IvMaster m on m.MasterIdCode = d.IvMasterID "
                        "where m.IvTagCode = (select m2.IvTagCode from IvDetail d2 join IvMaster m2 on "
                        "m2.MasterIdCode = d2.IvMasterID where d2.IvSerial = ?) and d.IvStat = 'A'",
                        {mySticker})
                .toString();
        otherStationSaves(controls[0], theirs, theirSticker);

        const int boxesBefore = clerk.clerk.boxes.size();
        if (path.byExit) {
            // Exit's save is refused: the window stays, showing the deal read again.
            entry_keys::click(entry, entry->ExitBtn);
            ASSERT_TRUE(waitFor([&] { return clerk.clerk.boxes.size() > boxesBefore; }))
                << clerk.boxes().toStdString();
        } else {
            // The second deal chosen in the deal box by keys.
            auto* box = entry->ControlCombo;
            entry_keys::focus(entry, box);
            pressAsClerk(box, Qt::Key_Down);
            ASSERT_TRUE(waitFor([&] { return clerk.clerk.boxes.size() > boxesBefore; }))
                << clerk.boxes().toStdString();
        }
        EXPECT_TRUE(clerk.clerk.boxes.mid(boxesBefore).join('|').contains("changed by another station"))
            << clerk.boxes().toStdString();
        EXPECT_EQ(itemStatus(mine), "A") << mine.toStdString();
        EXPECT_EQ(itemStatus(mySticker), "A") << mySticker.toStdString();
        EXPECT_EQ(itemStatus(theirs), "V");
        EXPECT_EQ(itemDeal(theirs), controls[0]);
        EXPECT_EQ(RunningProgram::regt(controls[0], "Plate"), theirs);
        EXPECT_EQ(reservedWithoutTheirDeal(), QStringList());
        {
            // Shown again as stored, with the other station's plate.
            ASSERT_EQ(RegEntryWindow::Instance(), entry);
            EXPECT_EQ(session.currentControl(), controls[0]);
            EXPECT_EQ(session.model().text(F::edTagStickerNewTagNumber), theirs);
            entry_keys::shootField(entry, F::edTagStickerNewTagNumber,
                                   QString("deal-stock-refused-save-") + (path.byExit ? "exit" : "switch"));
            ASSERT_TRUE(entry_keys::exitDeal(entry));
        }
        // The other station's deal gives its items back for the next round.
        ASSERT_TRUE(clickDeal(program, controls[0]));
        db::Database::dbCompany().execSql(
            "update Regt set PlateTagCode = null, Plate = null, PlateId = null, Lien1FirstName = null, StickerId = "
            "null where Control = ?",
            {controls[0]});
        db::Database::dbCompany().execSql("update Regt2 set PlateType = null where Control = ?", {controls[0]});
        stock().execSql("update IvDetail set IvStat = 'A', IvControlID = null where IvSerial in (?, ?)",
                        {theirs, theirSticker});
        stock().execSql("update IvMaster set IvAvailable = (select count(*) from IvDetail where IvMasterID = "
                        "MasterIdCode and IvStat = 'A')");
    }
}

// A station stopped while its edit held a plate for a deal number: opening
// that deal gives the plate back; what the deal's row holds stays.
TEST(DealStockInTheProgram, OpeningADealGivesBackWhatItsRowDoesNotHold) {
    DealStockClerk clerk;
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    QString plate, sticker;
    const QString control = dealWithPlateAndSticker(program, clerk, plate, sticker);
    ASSERT_FALSE(control.isEmpty());
    otherStationReserves("2DM1008", control);
    EXPECT_EQ(reservedWithoutTheirDeal(), QStringList{"2DM1008:" + control});

    TfrmReglist* list = clickDeal(program, control);
    ASSERT_TRUE(list);
    pressAsClerk(list->lvRegListGrid, Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }));
    EXPECT_EQ(itemStatus("2DM1008"), "A");
    EXPECT_EQ(itemStatus(plate), "V");
    EXPECT_EQ(itemStatus(sticker), "V");
    EXPECT_EQ(reservedWithoutTheirDeal(), QStringList());
    ASSERT_TRUE(entry_keys::exitDeal(RegEntryWindow::Instance()));
}

namespace {

// Another station changes the deal's plate class (or, in the class it
// holds, its plate): the plate the deal held goes back to the stock, the
// next other plate of `series` is reserved for the deal and saved with it.
// That plate.
QString otherStationChangesThePlateClass(const QString& control, const QString& held, const QString& series) {
    stock().execSql("update IvDetail set IvStat = 'A', IvControlID = null where IvSerial = ?", {held});
    stock().execSql("update IvMaster set IvAvailable = IvAvailable + 1 where MasterIdCode = (select IvMasterID "
                    "from IvDetail where IvSerial = ?)",
                    {held});
    const QString plate = stock()
                              .scalar("select min(IvSerial) from IvDetail d join IvMaster m on m.MasterIdCode = "
                                      "d.IvMasterID where m.IvTagCode = ? and d.IvStat = 'A' and d.IvSerial <> ?",
                                      {series, held})
                              .toString();
    otherStationReserves(plate, control);
    const QString id = stock().scalar("select DetailIdCode from IvDetail where IvSerial = ?", {plate}).toString();
    db::Database::dbCompany().execSql("update Regt set Plate = ?, PlateId = ? where Control = ?", {plate, id, control});
    db::Database::dbCompany().execSql("update Regt2 set PlateType = ? where Control = ?", {series, control});
    return plate;
}

} // namespace

// Two stations show one deal holding a passenger plate. The other station
// changes the plate class to truck (its plate back to the stock, a truck
// plate reserved and saved).
// This station's street typed meanwhile is saved without a word of the
// stock: the deal keeps the other station's plate, the plate it held stays
// in the stock. A plate class this station then chooses is a change of the
// stock the other station changed: refused with the stale-edit message as
// it is chosen, the deal shown again as the other station left it, nothing
// of this station's reserved. No item is reserved for a deal whose row does
// not hold it.
TEST(DealStockInTheProgram, AStockChangeAfterAnotherStationsIsRefusedAndAnEditWithoutOneKeepsTheirs) {
    DealStockClerk clerk;
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    QString plate, sticker;
    const QString control = dealWithPlateAndSticker(program, clerk, plate, sticker);
    ASSERT_FALSE(control.isEmpty());
    ASSERT_EQ(RunningProgram::regt(control, "Plate"), plate);
    // The demonstration's truck plates: the second plate class in its stock.
    const QString otherSeries = QStringLiteral("TRKB");
    TfrmReglist* list = clickDeal(program, control);
    ASSERT_TRUE(list);
    pressAsClerk(list->lvRegListGrid, Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }));
    RegEntryWindow* entry = RegEntryWindow::Instance();
    const QString theirs = otherStationChangesThePlateClass(control, plate, otherSeries);
    ASSERT_FALSE(theirs.isEmpty());
    ASSERT_EQ(itemStatus(plate), "A");

    entry_keys::typeKeys(entry, F::edOwn1Street, "12 STATION RD");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt(control, "OwnAddress1"), "12 STATION RD");
    EXPECT_EQ(RunningProgram::regt(control, "Plate"), theirs);
    EXPECT_EQ(itemStatus(plate), "A") << plate.toStdString();
    EXPECT_EQ(itemStatus(theirs), "V");
    EXPECT_EQ(itemDeal(theirs), control);
    EXPECT_EQ(reservedWithoutTheirDeal(), QStringList());

    // Shown again (a truck plate), then both stations change the class back
    // to passenger, the other station first.
    list = clickDeal(program, control);
    ASSERT_TRUE(list);
    pressAsClerk(list->lvRegListGrid, Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }));
    entry = RegEntryWindow::Instance();
    ASSERT_EQ(entry->session().snapshot().Plate.str(), theirs);
    const QString theirNext = otherStationChangesThePlateClass(control, theirs, QStringLiteral("PASB"));
    const QStringList stored = RunningProgram::regtRow(control) + RunningProgram::regt2Row(control);
    const int boxesBefore = clerk.clerk.boxes.size();
    entry_keys::typeKeys(entry, F::mcbTagStickerNewVehicleClass, "PASB");
    ASSERT_TRUE(waitFor([&] { return clerk.clerk.boxes.size() > boxesBefore; })) << clerk.boxes().toStdString();
    EXPECT_TRUE(clerk.clerk.boxes.mid(boxesBefore).join('|').contains("changed by another station"))
        << clerk.boxes().toStdString();
    // Shown again as stored: the other station's plate, and nothing of this
    // station's reserved.
    ASSERT_EQ(RegEntryWindow::Instance(), entry);
    EXPECT_EQ(entry->session().snapshot().Plate.str(), theirNext);
    EXPECT_EQ(entry->session().model().text(F::edTagStickerNewTagNumber), theirNext);
    EXPECT_EQ(itemDeal(theirNext), control);
    QStringList held{sticker, theirNext};
    held.sort();
    EXPECT_EQ(reservedFor(control), held);
    EXPECT_EQ(reservedWithoutTheirDeal(), QStringList());
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regtRow(control) + RunningProgram::regt2Row(control), stored);
    EXPECT_EQ(reservedWithoutTheirDeal(), QStringList());
}

namespace {

// Another station gives the deal another sticker of its batch: the sticker
// it held goes back to the stock, the next one is reserved for the deal and
// saved with it. That sticker.
QString otherStationChangesTheSticker(const QString& control, const QString& held) {
    const QString batch = stock().scalar("select IvMasterID from IvDetail where IvSerial = ?", {held}).toString();
    stock().execSql("update IvDetail set IvStat = 'A', IvControlID = null where IvSerial = ?", {held});
    stock().execSql("update IvMaster set IvAvailable = IvAvailable + 1 where MasterIdCode = ?", {batch});
    const QString sticker =
        stock()
            .scalar("select min(IvSerial) from IvDetail where IvMasterID = ? and IvStat = 'A' and IvSerial <> ?",
                    {batch, held})
            .toString();
    otherStationReserves(sticker, control);
    const QString id = stock().scalar("select DetailIdCode from IvDetail where IvSerial = ?", {sticker}).toString();
    db::Database::dbCompany().execSql("update Regt set Lien1FirstName = ?, StickerId = ? where Control = ?",
                                      {sticker, id, control});
    return sticker;
}

} // namespace

// Two stations show one deal holding a passenger plate and a sticker; the
// other station changes the deal's stock (its plate class, its plate, its
// sticker) and saves. This station then chooses another plate class: the
// choice is refused with the stale-edit message, the deal is shown again
// with the other station's stock, which its row holds, and exactly the
// items the row holds are reserved for the deal.
TEST(DealStockInTheProgram, AStockChangeAfterAnyStockChangeOfAnotherStationIsRefused) {
    DealStockClerk clerk;
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    for (const char* change : {"plate class", "plate", "sticker"}) {
        SCOPED_TRACE(change);
        QString plate, sticker;
        const QString control = dealWithPlateAndSticker(program, clerk, plate, sticker);
        ASSERT_FALSE(control.isEmpty());
        TfrmReglist* list = clickDeal(program, control);
        ASSERT_TRUE(list);
        pressAsClerk(list->lvRegListGrid, Qt::Key_O, Qt::AltModifier);
        ASSERT_TRUE(
            waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }));
        RegEntryWindow* entry = RegEntryWindow::Instance();
        ASSERT_EQ(entry->session().currentControl(), control);

        const QByteArray what(change);
        if (what == "plate class")
            otherStationChangesThePlateClass(control, plate, QStringLiteral("TRKB"));
        else if (what == "plate")
            otherStationChangesThePlateClass(control, plate, QStringLiteral("PASB"));
        else
            otherStationChangesTheSticker(control, sticker);
        const QStringList theirs = RunningProgram::regtRow(control) + RunningProgram::regt2Row(control);
        const QString theirPlate = RunningProgram::regt(control, "Plate");
        const QString theirSticker = RunningProgram::regt(control, "Lien1FirstName");

        // This station's plate class, over the passenger class it shows:
        // refused as it is chosen, before a plate of its own is taken.
        const int boxesBefore = clerk.clerk.boxes.size();
        ASSERT_TRUE(entry_keys::pickFromOpenedList(entry, F::mcbTagStickerNewVehicleClass, "TRKB"));
        ASSERT_TRUE(waitFor([&] { return clerk.clerk.boxes.size() > boxesBefore; })) << clerk.boxes().toStdString();
        EXPECT_TRUE(clerk.clerk.boxes.mid(boxesBefore).join('|').contains("changed by another station"))
            << clerk.boxes().toStdString();
        EXPECT_EQ(RunningProgram::regtRow(control) + RunningProgram::regt2Row(control), theirs);
        QStringList held{theirPlate, theirSticker};
        held.sort();
        EXPECT_EQ(reservedFor(control), held);
        EXPECT_EQ(reservedWithoutTheirDeal(), QStringList());
        // Shown again as stored, and left.
        ASSERT_EQ(RegEntryWindow::Instance(), entry);
        EXPECT_EQ(entry->session().snapshot().Plate.str(), theirPlate);
        EXPECT_EQ(entry->session().model().text(F::edTagStickerNewTagNumber), theirPlate);
        ASSERT_TRUE(entry_keys::exitDeal(entry));
        EXPECT_EQ(RunningProgram::regtRow(control) + RunningProgram::regt2Row(control), theirs);
        EXPECT_EQ(reservedFor(control), held);
        EXPECT_EQ(reservedWithoutTheirDeal(), QStringList());
    }
}
