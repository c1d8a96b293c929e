// Items issued from the dealer's stock on the deal entry form of the running
// program, on the real inventory tables. A renewal typed key by key takes the
// next available sticker of its new expiration year, never one another
// station (a second process of this program) holds; the "CHG" button pressed
// with the space bar swaps it in the "Inventory Correction" dialog; another
// year gives it back; the deal saves it and deleting the deal gives it back.
// A new issue typed on the Tag/Sticker page takes the plate of its plate
// class and a sticker, gives the plate back when the class changes and the
// sticker when non-expiring. A tag-only deal whose period asks for a
// sticker the stock lacks is told so once, kept open by Exit and never told
// over the next deal. The
// Admin Flags page of an AF deal shows its flag lines formatted in boxes that
// cannot be typed in, and a returned tag number typed differently the second
// time is refused. Pictures of the pages are kept beside the test program
// (screens/).
#include "entry/model/pages/DealSession.h"
#include "entry/model/pages/InventoryIssue.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/dialogs/TInvCorrForm.h"
#include "host/workflow/transmit/TransmitDecisions.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "host/workflow/dialogs/TfrmVerifyTag.h"
#include "inventory/stock/TInvDM.h"
#include "core/config/TGlobal.h"
#include "platform/db/Connection.h"
#include "core/config/TQELApplication.h"
#include "platform/CiPath.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/RunningProgram.h"
#include "tests/common/ListClicks.h"

#include <QAction>
#include <QButtonGroup>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;
using F = FieldId;

namespace {

// The stock of these tests, in the demonstration's series: passenger (1)
// and truck (3) plates, 2027 (52) and 2028 (53) stickers.
constexpr int kStockPas = 1, kStockTrk = 3, kStock2027 = 52, kStock2028 = 53;

// The stock is fixture data: written with the program's own inventory
// module before the program starts, as an earlier receipt left it (these
// tests are about the deal entry form, not the stock window).
void seedStock() {
    TInvDM stock;
    ASSERT_EQ(stock.PlateSeriesId("PAS"), kStockPas);
    ASSERT_EQ(stock.StickerSeriesId("2028"), kStock2028);
    stock.AddSeriesBatch(kStockPas, "1AB1000", "1AB1002", 3);
    stock.AddSeriesBatch(kStockTrk, "2TR1000", "2TR1002", 3);
    stock.AddSeriesBatch(kStock2027, "300100", "300102", 3);
    stock.AddSeriesBatch(kStock2028, "400100", "400104", 5);
}

// The same, with stickers of the years a new issue made today runs out in
// when those are not the two years above.
void seedStockForNewIssues() {
    seedStock();
    TInvDM stock;
    for (int year : {plat::clock().today().year() + 1, plat::clock().today().year() + 2}) {
        const int stickers = stock.StickerSeriesId(QString::number(year));
        if (stickers > 0 && stickers != kStock2027 && stickers != kStock2028)
            stock.AddSeriesBatch(stickers, "500100", "500102", 3);
    }
}

// Another station on the same inventory: this test program started again
// as a second process, reserving stickers of a series with the inventory
// data module as a deal of that station does ("folder|series|count").
constexpr const char* kIssueOtherStation = "PLOVAN_ISSUE_OTHER_STATION";

// The serials the other station reserved (at most `count`).
QStringList otherStationTakes(int series, int count) {
    QProcess station;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kIssueOtherStation, db::Database::inventory().path() + QString("|%1|%2").arg(series).arg(count));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    station.setProcessEnvironment(env);
    station.start(QCoreApplication::applicationFilePath(),
                  {"--gtest_filter=InventoryIssueOtherStation.ReservesStickers"});
    if (!station.waitForFinished(60000) || station.exitCode() != 0) {
        ADD_FAILURE() << station.readAllStandardOutput().right(800).constData()
                      << station.readAllStandardError().right(800).constData();
        return {};
    }
    QStringList serials;
    for (const QByteArray& line : station.readAllStandardOutput().split('\n'))
        if (line.startsWith("R "))
            serials << QString::fromLatin1(line.mid(2)).trimmed();
    return serials;
}

// What the stock holds for deals: each item's status and deal, each
// batch's counters.
QStringList stockRows() {
    QStringList rows;
    for (const char* sql : {"select DetailIdCode, IvSerial, IvStat, IvControlID from IvDetail order by DetailIdCode",
                            "select MasterIdCode, IvAvailable, IvUnassigned, IvAssigned, IvCount from IvMaster "
                            "order by MasterIdCode"}) {
        db::Query q(db::Database::inventory());
        q.setSql(QString::fromLatin1(sql));
        q.open();
        for (; !q.eof(); q.next()) {
            QStringList values;
            for (int i = 0; i < q.fieldCount(); ++i)
                values << q.field(i).asString();
            rows << values.join('|');
        }
    }
    return rows;
}

// The fields of the deal's stored row, "name=value" each.
QStringList dealFields(const QString& control) {
    db::Query q(db::Database::dbCompany());
    q.setSql("select * from Regt where Control = ?");
    q.setParam(0, control);
    q.open();
    QStringList values;
    for (int i = 0; !q.eof() && i < q.fieldCount(); ++i)
        values << q.field(i).name() + '=' + q.field(i).asString();
    return values;
}

// The fields whose values differ between two rows of one deal.
QStringList changedFields(const QStringList& before, const QStringList& after) {
    QStringList changed;
    for (int i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i] != after[i])
            changed << after[i];
    return changed;
}

QString stockStatus(const QString& serial) {
    return db::Database::inventory().scalar("select IvStat from IvDetail where IvSerial = ?", {serial}).toString();
}

int stockId(const QString& serial) {
    return db::Database::inventory().scalar("select DetailIdCode from IvDetail where IvSerial = ?", {serial}).toInt();
}

QList<std::pair<QString, QString>> stockOwner() {
    return {{"Own1Type", "I"},      {"OwnNames", "1"},          {"Own1FirstName", "ANNA"},
            {"Own1LastName", "BELL"}, {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},
            {"OwnState", "MD"},       {"OwnZIP", "21204"},        {"VehVIN", "2T1BURHE0JC012345"},
            {"VehYear", "2018"},      {"VehMake", "TOYT"}};
}

// The deal `control` with `fields` and the owner and vehicle above, added
// and opened in the entry window; nullptr when it did not open.
RegEntryWindow* openStockDeal(RunningProgram& program, const QString& control,
                              const QList<std::pair<QString, QString>>& fields) {
    RunningProgram::addDeal(QList<std::pair<QString, QString>>{{"Control", control}} + fields + stockOwner());
    return entry_keys::openDeals(program, {control});
}

// The clerk of these tests: in the correction dialog the status and the
// replacement serial chosen (kept in `shownSerial` and `offered` as the
// dialog showed them); in the tag validation the number typed again; the
// delete question answered Yes.
struct StockClerk {
    int status = 1;
    QString replacement;
    QString shownSerial, caption;
    QStringList offered;
    QString typedAgain;
    int newDeals = 0;
    ProgramClerk clerk{[this](QWidget* modal, QStringList&) {
        if (auto* dialog = qobject_cast<TRegNewForm*>(modal)) {
            // New: a title registration with the number proposed.
            if (!dialog->property("answered").toBool()) {
                dialog->setProperty("answered", true);
                ++newDeals;
                QTest::mouseClick(dialog->typeButtons.value(RegNew::dtTitleRegistration), Qt::LeftButton);
                QTest::mouseClick(dialog->btnDone, Qt::LeftButton);
            }
            return true;
        }
        if (auto* change = dynamic_cast<TInvCorrForm*>(modal)) {
            shownSerial = change->edSerialNumber->text();
            caption = change->rgbStatusCorrection->title();
            offered.clear();
            for (int i = 0; i < change->CbInvAvaiable->count(); ++i)
                offered << change->CbInvAvaiable->itemText(i);
            clicks::clickButton(change->statusButtons->button(status));
            // The replacement picked in the box's open list with the arrow keys and Enter.
            QComboBox* box = change->CbInvAvaiable;
            const int target = box->findText(replacement);
            if (target >= 0 && box->currentIndex() != target) {
                QTest::mouseClick(box, Qt::LeftButton);
                if (testing_support::waitForStep("the replacement list opened on the click",
                                                 [box] { return box->view()->isVisible(); })) {
                    QAbstractItemView* list = box->view();
                    for (int key = 0; key < box->count() && list->currentIndex().row() != target; ++key)
                        pressAsClerk(list, list->currentIndex().row() < target ? Qt::Key_Down : Qt::Key_Up);
                    pressAsClerk(list, Qt::Key_Return);
                    testing_support::waitForStep(
                        "the replacement list closed on Return", [box] { return !box->view()->isVisible(); },
                        5000);
                }
            }
            QTest::mouseClick(change->btnOK, Qt::LeftButton);
            return true;
        }
        if (auto* verify = dynamic_cast<TfrmVerifyTag*>(modal)) {
            clicks::clickToFocus(verify->edSerialNumber);
            typeAsClerk(verify->edSerialNumber, typedAgain);
            pressAsClerk(verify->edSerialNumber, Qt::Key_Return);
            return true;
        }
        return false;
    }};
};

} // namespace

TEST(InventoryIssueInTheProgram, ARenewalTakesItsStickerSwapsItByKeyAndGivesItBack) {
    StockClerk clerk;
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.startAfter(seedStock));
    // The other station's deal took the first 2028 sticker.
    ASSERT_EQ(otherStationTakes(kStock2028, 1), QStringList{"400100"});
    RegEntryWindow* entry = openStockDeal(
        program, "R0000001", {{"TransactionStatus", "I"}, {"PlateTagCode", "SR"}, {"TransType", "RENI"}});
    ASSERT_TRUE(entry) << clerk.clerk.boxes.join('|').toStdString();
    FieldModel& model = entry->session().model();

    // The new expiration year decides the sticker's series.
    entry_keys::typeKeys(entry, F::dmeRenCurrentTagExpiration, "01312027");
    entry_keys::typeKeys(entry, F::edRenNewExpirationYear, "2028");
    EXPECT_EQ(model.text(F::edRenSticker), "400101") << "the other station's 400100 is not taken; "
                                                     << clerk.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(stockStatus("400101"), "V");
    EXPECT_EQ(stockStatus("400100"), "V");
    EXPECT_EQ(entry->session().snapshot().StickerId, stockId("400101"));
    // While this deal holds 400101 the other station takes one more: never this one.
    EXPECT_EQ(otherStationTakes(kStock2028, 1), QStringList{"400102"});
    EXPECT_EQ(stockStatus("400101"), "V");

    // CHG beside the sticker, pressed with the space bar: the sticker is
    // damaged and no serial picked, so the next available one is taken.
    clerk.status = 2;
    clerk.replacement.clear();
    auto* chg = entry->findChild<QPushButton*>("sbtnRenSticker");
    ASSERT_TRUE(chg);
    entry_keys::showField(entry, F::sbtnRenSticker);
    ASSERT_TRUE(waitFor([chg] { return chg->isEnabled(); }));
    entry_keys::focus(entry, chg);
    pressAsClerk(chg, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return model.text(F::edRenSticker) == "400103"; }))
        << model.text(F::edRenSticker).toStdString() << " " << clerk.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(clerk.shownSerial, "400101");
    EXPECT_EQ(clerk.caption, "Sticker");
    EXPECT_EQ(clerk.offered, (QStringList{"400103", "400104"}));
    EXPECT_TRUE(stockStatus("400101") == "D" || stockStatus("400101") == "N") << stockStatus("400101").toStdString();
    EXPECT_EQ(stockStatus("400103"), "V");
    EXPECT_EQ(entry->session().snapshot().StickerId, stockId("400103"));
    entry_keys::shootField(entry, F::edRenSticker, "inventory-issue-renewal-page");

    // Another year: the sticker goes back; no 2029 stickers are in stock,
    // which the clerk is told.
    entry_keys::typeKeys(entry, F::edRenNewExpirationYear, "2029");
    EXPECT_EQ(stockStatus("400103"), "A") << clerk.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(model.text(F::edRenSticker), "");
    EXPECT_EQ(entry->session().snapshot().StickerId, 0);
    EXPECT_TRUE(waitFor([&] { return clerk.clerk.boxes.join('|').contains("No sticker is available"); }, 2000))
        << clerk.clerk.boxes.join('|').toStdString();
    // Back to 2028: the first available 2028 sticker again.
    entry_keys::typeKeys(entry, F::edRenNewExpirationYear, "2028");
    EXPECT_EQ(model.text(F::edRenSticker), "400103");
    EXPECT_EQ(stockStatus("400103"), "V");

    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt("R0000001", "Lien1FirstName"), "400103");
    EXPECT_EQ(RunningProgram::regt("R0000001", "StickerId").toInt(), stockId("400103"));

    // Deleted: the sticker is available again; the other station keeps its own.
    entry = entry_keys::openDeals(program, {"R0000001"});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->session().model().text(F::edRenSticker), "400103");
    clerk.clerk.answerYes = "elete";
    entry_keys::click(entry, entry->actionList().DeleteBtn);
    ASSERT_TRUE(waitFor([] { return RunningProgram::regt("R0000001", "Control").isEmpty(); }))
        << clerk.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(stockStatus("400103"), "A");
    EXPECT_EQ(stockStatus("400100"), "V");
}

// A new issue typed on the Tag/Sticker page as a clerk does: NEW ISSUE
// chosen in the type box lists the plate classes of the stock, the class
// typed takes the plate of its series and the sticker of the new expiration
// year, another class gives the plate back and takes one of its own, and
// NONEXP gives the sticker back and keeps the plate.
TEST(InventoryIssueInTheProgram, ANewIssueTakesThePlateOfItsClassAndNoStickerWhenNonExpiring) {
    StockClerk clerk;
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.startAfter(seedStockForNewIssues));
    // Another station's deal holds the first passenger plate.
    db::Database::inventory().execSql("update IvMaster set IvAvailable = IvAvailable - 1 where MasterIdCode = "
                                      "(select IvMasterID from IvDetail where IvSerial = '1AB1000')");
    db::Database::inventory().execSql("update IvDetail set IvStat = 'V', IvControlID = 'OTHER001' "
                                      "where IvSerial = '1AB1000'");
    RegEntryWindow* entry =
        openStockDeal(program, "N0000001", {{"TransactionStatus", "I"}, {"TransType", "REGT"}});
    ASSERT_TRUE(entry) << clerk.clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();
    const DealSnapshot& s = entry->session().snapshot();

    entry_keys::typeKeys(entry, F::mcbPlateTagCode, "N");
    ASSERT_EQ(s.PlateTagCode.str(), "N");
    ASSERT_EQ(m.code(F::mcbTagStickerCurrentRegistrationPeriod), "12");
    // The stickers of the new expiration's year (stocked before the start).
    const QString year = m.storage(F::deTagStickerNewExpirationDate).left(4);
    const int stickers = InvDM->StickerSeriesId(year);
    ASSERT_GT(stickers, 0) << year.toStdString();
    const auto seriesOf = [](const QString& serial) {
        return db::Database::inventory()
            .scalar("select m.IvSelectID from IvDetail d join IvMaster m on m.MasterIdCode = d.IvMasterID "
                    "where d.IvSerial = ?",
                    {serial})
            .toInt();
    };
    // The class list is the stock's series, each with its tag code.
    QStringList codes;
    for (const QString& item : m.items(F::mcbTagStickerNewVehicleClass))
        codes << item.section('|', 1);
    EXPECT_TRUE(codes.contains("PAS") && codes.contains("TRK")) << codes.join(',').toStdString();

    entry_keys::typeKeys(entry, F::mcbTagStickerNewVehicleClass, "PAS");
    ASSERT_EQ(m.code(F::mcbTagStickerNewVehicleClass), "PAS");
    EXPECT_EQ(m.text(F::edTagStickerNewTagNumber), "1AB1001") << clerk.clerk.boxes.join('|').toStdString();
    const QString sticker = m.text(F::edTagStickerSticker);
    EXPECT_EQ(seriesOf(sticker), stickers) << sticker.toStdString();
    EXPECT_EQ(s.Sticker.str(), sticker);
    EXPECT_EQ(stockStatus("1AB1001"), "V");
    EXPECT_EQ(stockStatus(sticker), "V");
    EXPECT_EQ(s.PlateId, stockId("1AB1001"));
    EXPECT_EQ(s.PlateType.str(), "PAS");
    EXPECT_EQ(stockStatus("1AB1002"), "A");
    entry_keys::shootField(entry, F::mcbTagStickerNewVehicleClass, "inventory-issue-new-issue");

    // Another class: the passenger plate goes back, a truck plate is taken;
    // the sticker stays.
    entry_keys::typeKeys(entry, F::mcbTagStickerNewVehicleClass, "TRK");
    ASSERT_EQ(m.code(F::mcbTagStickerNewVehicleClass), "TRK");
    EXPECT_EQ(stockStatus("1AB1001"), "A");
    EXPECT_EQ(m.text(F::edTagStickerNewTagNumber), "2TR1000") << clerk.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(stockStatus("2TR1000"), "V");
    EXPECT_EQ(s.PlateId, stockId("2TR1000"));
    EXPECT_EQ(m.text(F::edTagStickerSticker), sticker);
    EXPECT_EQ(stockStatus(sticker), "V");

    // NONEXP: a plate and no sticker.
    entry_keys::typeKeys(entry, F::mcbTagStickerCurrentRegistrationPeriod, "NONEXP");
    ASSERT_EQ(m.code(F::mcbTagStickerCurrentRegistrationPeriod), "00");
    EXPECT_EQ(s.StickerId, 0);
    EXPECT_EQ(m.text(F::edTagStickerSticker), "");
    EXPECT_EQ(stockStatus(sticker), "A");
    EXPECT_EQ(s.PlateId, stockId("2TR1000"));
    EXPECT_EQ(stockStatus("2TR1000"), "V");
    entry_keys::shootField(entry, F::mcbTagStickerNewVehicleClass, "inventory-issue-new-issue-nonexp");

    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt("N0000001", "Plate"), "2TR1000");
    EXPECT_EQ(RunningProgram::regt("N0000001", "PlateId").toInt(), stockId("2TR1000"));
    EXPECT_EQ(RunningProgram::regt("N0000001", "StickerId").toInt(), 0);
    EXPECT_EQ(stockStatus("1AB1000"), "V") << "the other station's plate stays with its deal";
}

// A backed-out new issue with printed registration certificates: the class
// typed takes the plate and the sticker; UNSTICKER typed in the correction
// box marks the unsticker unassigned (printed, not taken from stock) and
// keeps the plate and the sticker.
TEST(InventoryIssueInTheProgram, APrintedUnstickerOfABackedOutNewIssueIsMarkedUnassigned) {
    StockClerk clerk;
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    // The station prints registration certificates on the laser form: so its
    // configuration says before the program starts.
    TGlobal().SetLaserRegCert(true);
    ASSERT_TRUE(program.startAfter(seedStock));
    RegEntryWindow* entry =
        openStockDeal(program, "N0000002",
                      {{"TransactionStatus", "I"}, {"TransType", "REGT"}, {"VehTransmissionType", "Y"}});
    ASSERT_TRUE(entry) << clerk.clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();
    const DealSnapshot& s = entry->session().snapshot();

    entry_keys::typeKeys(entry, F::mcbPlateTagCode, "N");
    ASSERT_EQ(s.PlateTagCode.str(), "N");
    entry_keys::typeKeys(entry, F::mcbTagStickerNewVehicleClass, "PAS");
    ASSERT_EQ(m.code(F::mcbTagStickerNewVehicleClass), "PAS");
    EXPECT_EQ(m.text(F::edTagStickerNewTagNumber), "1AB1000") << clerk.clerk.boxes.join('|').toStdString();
    const QString sticker = s.Sticker.str();
    EXPECT_FALSE(sticker.isEmpty());
    EXPECT_EQ(stockStatus(sticker), "V");

    entry_keys::typeKeys(entry, F::cbCorrectionInv, "UNSTICKER");
    EXPECT_EQ(m.text(F::cbCorrectionInv), "UNSTICKER");
    EXPECT_EQ(s.Unsticker.str(), "Unassigned");
    EXPECT_EQ(m.text(F::edTagStickerUnsticker), "Unassigned");
    EXPECT_EQ(s.UnstickerId, 0);
    EXPECT_EQ(s.PlateId, stockId("1AB1000"));
    EXPECT_EQ(stockStatus("1AB1000"), "V");
    EXPECT_EQ(s.Sticker.str(), sticker);
    EXPECT_EQ(stockStatus(sticker), "V");
    entry_keys::shootField(entry, F::cbCorrectionInv, "inventory-issue-printed-unsticker");

    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt("N0000002", "Plate"), "1AB1000");
}

TEST(InventoryIssueInTheProgram, AdminFlagsPageShowsTheFlagLinesFormattedForReading) {
    StockClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RegEntryWindow* entry =
        openStockDeal(program, "F0000001",
                      {{"TransactionStatus", "O"},
                       {"PlateTagCode", "AF"},
                       {"TransType", "REGT"},
                       {"Plate", "2DX4817"},
                       {"PlateType", "E"},
                       {"DMVDate", "20261214"},
                       {"Fee2", "15000"},
                       {"DisabledCode", "2"},
                       {"Section9", "FLAG_SUMMARY|2|15000@01|10000|INSURANCE LAPSE 01/02/2025@"
                                    "02|5000|EMISSIONS OVERDUE 03/15/2025@"}});
    ASSERT_TRUE(entry) << clerk.clerk.boxes.join('|').toStdString();
    entry_keys::showField(entry, F::grdAFStops);
    auto* grid = entry->findChild<QTableWidget*>("grdAFStops");
    ASSERT_TRUE(grid);
    QStringList cells;
    for (int r = 0; r < 3; ++r)
        cells << grid->item(r, 0)->text() + " | " + grid->item(r, 1)->text();
    EXPECT_EQ(cells, (QStringList{"Amount | Description", "$100.00 | INSURANCE LAPSE 01/02/2025",
                                  "$50.00 | EMISSIONS OVERDUE 03/15/2025"}));
    EXPECT_TRUE(grid->item(3, 0)->text().isEmpty());
    const struct {
        FieldId field;
        const char* shown;
    } boxes[] = {{F::edtAFAmount, "$150.00"}, {F::edtAFTransDate, "12/14/2026"}, {F::edtAFCount, "2"},
                 {F::edtAFTag, "2DX4817"},     {F::edtAFVIN, "2T1BURHE0JC012345"}, {F::edtAFOwner, "BELL, ANNA"}};
    for (const auto& b : boxes) {
        QWidget* w = entry->binder().widget(b.field);
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (!edit && w)
            edit = w->findChild<QLineEdit*>();
        ASSERT_TRUE(edit) << ControlRegistry::nameOf(b.field).toStdString();
        EXPECT_EQ(edit->text(), b.shown) << ControlRegistry::nameOf(b.field).toStdString();
        EXPECT_TRUE(edit->isReadOnly()) << ControlRegistry::nameOf(b.field).toStdString();
    }
    // The tag type by its name from the plate types, the deal's own selected.
    auto* tagType = qobject_cast<QComboBox*>(entry->binder().widget(F::mcbAFTagType));
    ASSERT_TRUE(tagType);
    EXPECT_TRUE(tagType->currentText().contains("TRUCK")) << tagType->currentText().toStdString();
    EXPECT_GT(tagType->count(), 1);
    entry_keys::shootField(entry, F::grdAFStops, "inventory-issue-admin-flags");
    // A click into the amount does not make it the box being typed in.
    QWidget* amount = entry->binder().widget(F::edtAFAmount);
    QTest::mouseClick(amount, Qt::LeftButton);
    EXPECT_FALSE(amount->hasFocus() || amount->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(entry->session().model().text(F::edtAFAmount), "$150.00");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt("F0000001", "Fee2"), "15000");
    EXPECT_EQ(RunningProgram::regt("F0000001", "DMVDate"), "20261214");
    EXPECT_EQ(RunningProgram::regt("F0000001", "PlateType"), "E");
}

// A tag-return deal: the returned tag number is typed a second time in
// "Tag Validation"; a different number is refused and the box gets the
// deal's number back, the same number is taken and saved.
TEST(InventoryIssueInTheProgram, AReturnedTagNumberIsTypedTwice) {
    StockClerk clerk;
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RegEntryWindow* entry = openStockDeal(
        program, "C0000001", {{"TransactionStatus", "I"}, {"PlateTagCode", "CP"}, {"TransType", "REGT"}});
    ASSERT_TRUE(entry) << clerk.clerk.boxes.join('|').toStdString();
    FieldModel& model = entry->session().model();

    clerk.typedAgain = "1ab2346";
    entry_keys::typeKeys(entry, F::edTagStickerReturnTagNumber, "1AB2345");
    ASSERT_TRUE(waitFor([&] { return clerk.clerk.boxes.contains(InventoryIssue::TagMismatchText); }))
        << clerk.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(model.text(F::edTagStickerReturnTagNumber), "");
    EXPECT_EQ(entry->session().snapshot().Plate.str(), "");
    QWidget* returnBox = entry->binder().widget(F::edTagStickerReturnTagNumber);
    EXPECT_TRUE(waitFor([returnBox] { return returnBox->window()->focusWidget() == returnBox; }))
        << "the clerk is sent back to the box";

    clerk.typedAgain = "1ab2345"; // the dialog takes it in capitals
    entry_keys::typeKeys(entry, F::edTagStickerReturnTagNumber, "1AB2345");
    EXPECT_EQ(entry->session().snapshot().Plate.str(), "1AB2345");
    EXPECT_EQ(model.text(F::edTagStickerReturnTagNumber), "1AB2345");

    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt("C0000001", "Plate"), "1AB2345");
}

// The returned tag typed in small letters, in the deal's box and again in
// "Tag Validation": the state's numbers are capitals, so the two match on
// the first retype and the deal keeps the number in capitals; the deal's
// row, as the clerk's first work on it left it, changes by its Plate alone.
TEST(InventoryIssueInTheProgram, AReturnedTagTypedInSmallLettersIsTakenOnTheFirstRetype) {
    StockClerk clerk;
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RegEntryWindow* entry = openStockDeal(
        program, "C0000002", {{"TransactionStatus", "I"}, {"PlateTagCode", "CP"}, {"TransType", "REGT"}});
    ASSERT_TRUE(entry) << clerk.clerk.boxes.join('|').toStdString();
    // The deal as the clerk's first work on it left it: its sticker typed,
    // the form's defaults stored with it.
    entry_keys::typeKeys(entry, F::edTagStickerReturnSticker, "40012345");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    const QStringList before = RunningProgram::regtRow("C0000002") + RunningProgram::regt2Row("C0000002");
    entry = entry_keys::openDeals(program, {"C0000002"});
    ASSERT_TRUE(entry) << clerk.clerk.boxes.join('|').toStdString();
    FieldModel& model = entry->session().model();

    clerk.typedAgain = "2dx4817";
    entry_keys::typeKeys(entry, F::edTagStickerReturnTagNumber, "2dx4817");
    EXPECT_FALSE(clerk.clerk.boxes.contains(InventoryIssue::TagMismatchText)) << clerk.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(entry->session().snapshot().Plate.str(), "2DX4817");
    EXPECT_EQ(model.text(F::edTagStickerReturnTagNumber), "2DX4817");

    ASSERT_TRUE(entry_keys::exitDeal(entry));
    QStringList expected = before;
    expected.replaceInStrings(QRegularExpression("^Plate=.*$"), "Plate=2DX4817");
    const QStringList after = RunningProgram::regtRow("C0000002") + RunningProgram::regt2Row("C0000002");
    QStringList differences;
    for (int i = 0; i < qMin(after.size(), expected.size()); ++i)
        if (after[i] != expected[i])
            differences << expected[i] + " -> " + after[i];
    EXPECT_EQ(after, expected) << differences.join("; ").toStdString();

    // The same number typed again in small letters is the deal's already:
    // no retype is asked for, the box shows it in capitals, the row stays.
    entry = entry_keys::openDeals(program, {"C0000002"});
    ASSERT_TRUE(entry) << clerk.clerk.boxes.join('|').toStdString();
    clerk.typedAgain = "WRONG";
    clerk.clerk.boxes.clear();
    entry_keys::typeKeys(entry, F::edTagStickerReturnTagNumber, "2dx4817");
    EXPECT_TRUE(clerk.clerk.boxes.isEmpty()) << clerk.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(entry->session().model().text(F::edTagStickerReturnTagNumber), "2DX4817");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regtRow("C0000002") + RunningProgram::regt2Row("C0000002"), after);
}

// A transfer keeps its plate and takes a correction certificate (an
// unsticker); when its previous plate class does not fit the vehicle's class
// and is one that must be switched (the plate-switch list the program
// ships: a passenger plate moved to a truck or to a multipurpose vehicle, a
// multipurpose plate on a passenger car, a truck plate on a passenger car),
// it takes a sticker instead, in the same year as well. The classes are
// chosen by their codes from the plate types the program ships. The
// stickers are the demonstration company's own stock.
TEST(InventoryIssueInTheProgram, ATransferWhosePlateMustBeSwitchedTakesASticker) {
    StockClerk clerk;
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const QDate ahead = plat::clock().today().addMonths(5);
    const QDate current(ahead.year(), ahead.month(), 12);
    ASSERT_GT(InvDM->StickerSeriesId(QString::number(ahead.year())), 0);

    struct Case {
        const char* control;
        const char* vehicleClass;
        const char* previous;
        const char* caption;
        bool sticker;
    };
    for (const Case& c : {Case{"T0000001", "A", "A", "PASSENGER", false},
                          Case{"T0000002", "A", "M", "MULTIPURPOSE", true},
                          Case{"T0000003", "E", "A", "PASSENGER", true},
                          Case{"T0000004", "A", "E", "TRUCK", true},
                          Case{"T0000005", "M", "A", "PASSENGER", true},
                          Case{"T0000006", "E", "E", "TRUCK", false}}) {
        SCOPED_TRACE(std::string(c.previous) + " plate on a vehicle of class " + c.vehicleClass);
        RegEntryWindow* entry = openStockDeal(
            program, c.control, {{"TransactionStatus", "I"}, {"TransType", "REGT"}, {"VehType", c.vehicleClass}});
        ASSERT_TRUE(entry) << clerk.clerk.boxes.join('|').toStdString();
        FieldModel& m = entry->session().model();
        const DealSnapshot& s = entry->session().snapshot();
        entry_keys::typeKeys(entry, F::mcbPlateTagCode, "T");
        ASSERT_EQ(s.PlateTagCode.str(), "T");
        ASSERT_EQ(m.code(F::mcbVehicleClass), c.vehicleClass);
        entry_keys::typeKeys(entry, F::deTagStickerCurrentExpirationDate, current.toString("MMddyyyy"));
        entry_keys::typeKeys(entry, F::edTagStickerCurrentTagNumber, "1AB2345");
        entry_keys::typeKeys(entry, F::mcbTagStickerPreviousVehicleClass, QString::fromLatin1(c.previous));
        ASSERT_EQ(m.code(F::mcbTagStickerPreviousVehicleClass), c.previous);
        EXPECT_TRUE(m.text(F::mcbTagStickerPreviousVehicleClass).endsWith(QLatin1Char(' ') + QLatin1String(c.caption)))
            << m.text(F::mcbTagStickerPreviousVehicleClass).toStdString();
        EXPECT_EQ(m.storage(F::deTagStickerNewExpirationDate).left(4), QString::number(ahead.year()))
            << "the same year";
        if (c.sticker) {
            EXPECT_GT(s.StickerId, 0) << clerk.clerk.boxes.join('|').toStdString();
            EXPECT_EQ(stockStatus(m.text(F::edTagStickerSticker)), "V");
            EXPECT_EQ(s.UnstickerId, 0) << "no correction certificate from stock";
            entry_keys::shootField(entry, F::edTagStickerSticker, "inventory-issue-plate-switch");
        } else {
            // The demonstration prints its registration certificates: the
            // transfer's correction certificate is marked, not taken.
            ASSERT_TRUE(Settings->LaserRegCert());
            EXPECT_EQ(s.StickerId, 0);
            EXPECT_EQ(s.Unsticker.str(), "Unassigned") << clerk.clerk.boxes.join('|').toStdString();
        }
        ASSERT_TRUE(entry_keys::exitDeal(entry));
        EXPECT_EQ(RunningProgram::regt(c.control, "StickerId").toInt() > 0, c.sticker);
        EXPECT_EQ(RunningProgram::regt(c.control, "UnstickerId").toInt(), 0);
        EXPECT_EQ(db::Database::dbCompany()
                      .scalar("select OldPlateType from Regt2 where Control = ?", {QString(c.control)})
                      .toString(),
                  c.previous);
        if (!c.sticker) {
            EXPECT_EQ(RunningProgram::regt(c.control, "Unsticker"), "Unassigned");
        }
    }
}

// A deal holding a reserved sticker is sent and the host accepts it: the
// sticker is then transmitted (T) in the inventory, with the deal's number.
TEST(InventoryIssueInTheProgram, TheHostsAcceptingAnswerMarksTheHeldItemsTransmitted) {
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) { return list_keys::answerTransmitDialogs(modal, boxes); });
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.startAfter(seedStock));
    TInvInfo sticker;
    sticker.InUse = true;
    sticker.SeriesId = kStock2028;
    ASSERT_TRUE(InvDM->ReserveInfo(sticker, false));
    ASSERT_EQ(stockStatus(sticker.Serial), "V");
    RunningProgram::addDeal({{"Control", "L0000001"},  {"StateCode", "MD01"},     {"TransactionStatus", "V"},
                             {"TransType", "REGT"},     {"PlateTagCode", "LR"},   {"OutOfStateTitle", "12345678"},
                             {"VehEmptyWeight", "3200"}, {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},
                             {"VehMake", "TOYT"},       {"VehType", "P"},         {"Lease2Character", "BLK"},
                             {"Own1Type", "I"},         {"OwnNames", "1"},        {"Own1LastName", "BELL"},
                             {"Own1FirstName", "JANE"}, {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},
                             {"OwnState", "MD"},        {"OwnZIP", "21204"},      {"LienNames", "N"},
                             {"StickerId", QString::number(sticker.DetailId)}, {"Lien1FirstName", sticker.Serial}});
    EXPECT_EQ(list_keys::transmitByKeys(program, {"L0000001"}), "Transmit: 1 sent, 0 refused, 0 failed")
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt("L0000001", "TransactionStatus"), "T");
    EXPECT_EQ(stockStatus(sticker.Serial), "T");
    EXPECT_EQ(db::Database::inventory()
                  .scalar("select IvControlID from IvDetail where DetailIdCode = ?", {sticker.DetailId})
                  .toString(),
              "L0000001");
}

// The other station of the tests above; runs only when started by them.
TEST(InventoryIssueOtherStation, ReservesStickers) {
    const QList<QByteArray> request = qgetenv(kIssueOtherStation).split('|');
    if (request.size() != 3)
        GTEST_SKIP() << "started only as another station";
    db::Database::inventory().setPath(QString::fromLocal8Bit(request[0]));
    {
        TInvDM dm;
        for (int i = 0; i < request[2].toInt(); ++i) {
            TInvRec rec;
            rec.StickerItem.InUse = true;
            rec.StickerItem.SeriesId = request[1].toInt();
            if (!dm.ReserveRec(rec))
                break;
            printf("R %s\n", qPrintable(rec.StickerItem.Serial));
            fflush(stdout);
        }
    }
    db::Database::closeAll();
}



// A tag-only deal typed on the Tag/Sticker page: PAS takes a plate and the
// 1 YEAR sticker; 2 YEAR asks for a sticker of a year the stock has none of
// (the plate goes back with the sticker), and the clerk is told once, over
// this deal; the page's other boxes left tell nothing more. Exit (Alt+X)
// tries once more, tells once and keeps the deal open on the registration
// period. The clerk's next action, New, stores the deal as typed with no
// plate and no sticker, and the next deal comes up with no box over it; the
// stock is as it was before the deal took anything.
TEST(InventoryIssueInTheProgram, ATagOnlyDealWithoutItsStickerIsToldOnceAndNeverOverTheNextDeal) {
    StockClerk clerk;
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.startAfter([] { TInvDM().AddSeriesBatch(kStockPas, "1AB1000", "1AB1002", 3); }));
    const QString twoYears = QString::number(plat::clock().today().year() + 2);
    ASSERT_EQ(db::Database::inventory()
                  .scalar("select count(*) from IvDetail d join IvMaster m on m.MasterIdCode = d.IvMasterID "
                          "where m.IvSelectID = ? and d.IvStat = 'A'",
                          {InvDM->StickerSeriesId(twoYears)})
                  .toInt(),
              0)
        << "no " << twoYears.toStdString() << " sticker in stock";
    const QStringList stock = stockRows();
    RegEntryWindow* entry = openStockDeal(program, "T0000001",
                                          {{"TransactionStatus", "J"}, {"TransType", "REGT"}, {"PlateTagCode", "NR"}});
    ASSERT_TRUE(entry) << clerk.clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();
    const DealSnapshot& s = entry->session().snapshot();
    const QStringList stored = dealFields("T0000001");

    entry_keys::typeKeys(entry, F::mcbTagStickerNewVehicleClass, "PAS");
    ASSERT_EQ(m.text(F::edTagStickerNewTagNumber), "1AB1000") << clerk.clerk.boxes.join('|').toStdString();
    const QString sticker = m.text(F::edTagStickerSticker);
    ASSERT_FALSE(sticker.isEmpty());
    EXPECT_EQ(stockStatus(sticker), "V");
    clerk.clerk.boxes.clear();

    entry_keys::typeKeys(entry, F::mcbTagStickerCurrentRegistrationPeriod, "2 YEAR");
    ASSERT_EQ(m.code(F::mcbTagStickerCurrentRegistrationPeriod), "24");
    EXPECT_EQ(m.storage(F::deTagStickerNewExpirationDate).left(4), twoYears);
    EXPECT_EQ(clerk.clerk.boxes, QStringList{"No sticker is available in inventory for this transaction."});
    EXPECT_EQ(stockStatus("1AB1000"), "A") << "the plate went back with the sticker";
    EXPECT_EQ(stockStatus(sticker), "A");
    EXPECT_EQ(s.PlateId, 0);
    EXPECT_EQ(s.StickerId, 0);
    EXPECT_EQ(m.text(F::edTagStickerNewTagNumber), "");
    // The plate class and the period visited and left again with Tab:
    // nothing more is told.
    for (F id : {F::mcbTagStickerNewVehicleClass, F::mcbTagStickerCurrentRegistrationPeriod}) {
        entry_keys::focus(entry, entry->binder().widget(id));
        entry_keys::press(entry, Qt::Key_Tab);
    }
    ASSERT_EQ(m.code(F::mcbTagStickerNewVehicleClass), "PAS");
    ASSERT_EQ(m.code(F::mcbTagStickerCurrentRegistrationPeriod), "24");
    EXPECT_EQ(clerk.clerk.boxes.size(), 1) << clerk.clerk.boxes.join('|').toStdString();
    entry_keys::shootField(entry, F::mcbTagStickerCurrentRegistrationPeriod, "inventory-issue-tag-only-no-sticker");

    // Alt+X: tried once more and told once; the deal stays open, the focus
    // on the registration period.
    clerk.clerk.boxes.clear();
    entry_keys::press(entry, Qt::Key_X, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return !clerk.clerk.boxes.isEmpty() && !QApplication::activeModalWidget(); }))
        << clerk.clerk.boxes.join('|').toStdString();
    ASSERT_EQ(RegEntryWindow::Instance(), entry) << "the deal stays open";
    entry_keys::backToWindow(entry);
    QWidget* period = entry->binder().widget(F::mcbTagStickerCurrentRegistrationPeriod);
    EXPECT_TRUE(waitFor([&] { return period->isAncestorOf(QApplication::focusWidget()) || period->hasFocus(); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "no focus");
    EXPECT_EQ(clerk.clerk.boxes, QStringList{"No sticker is available in inventory for this transaction."});
    EXPECT_EQ(entry->session().currentControl(), "T0000001");
    EXPECT_EQ(stockRows(), stock) << "nothing is held";

    // New: the deal is stored as typed, with no plate and no sticker, and
    // the next deal comes up with no box over it.
    clerk.clerk.boxes.clear();
    entry_keys::click(entry, entry->actionList().NewBtn);
    ASSERT_TRUE(waitFor([&] {
        return clerk.newDeals == 1 && !QApplication::activeModalWidget() &&
               entry->session().currentControl() != "T0000001" && !entry->session().currentControl().isEmpty();
    })) << clerk.clerk.boxes.join('|').toStdString();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(waitFor([] { return !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(clerk.clerk.boxes.isEmpty()) << clerk.clerk.boxes.join('|').toStdString();
    const QStringList after = dealFields("T0000001");
    EXPECT_TRUE(after.contains("TransactionStatus=J")) << after.join('|').toStdString();
    for (const char* empty : {"Plate=", "PlateId=", "StickerId=", "Lien1FirstName="})
        EXPECT_TRUE(after.contains(QLatin1String(empty))) << empty << " " << after.join('|').toStdString();
    // The period and its dates as the keys set them; the owner's county and
    // the defaults the form gives a deal it shows.
    const QDate today = plat::clock().today();
    const QDate expires = today.addMonths(24);
    EXPECT_EQ(changedFields(stored, after),
              QStringList({"OwnCounty=BALTIMORE COUNTY", "Own2Sex=N", "Lien1Chg=N", "VehicleStatus=U",
                           "VehicleClass=S", "TradeBody=/", "PlateIssueDate=" + today.toString("yyyyMMdd"),
                           "PlateExpDate=" + QDate(expires.year(), expires.month(), expires.daysInMonth())
                                                 .toString("yyyyMMdd"),
                           "RegMonths=24", "RepPlateType=YNN  "}));
    EXPECT_EQ(stockRows(), stock);
}

// A tag-only deal stored without its sticker (PAS and 2 YEAR typed, the
// stock without a sticker of that year, the entry window closed from the
// File menu), opened again from the list: its Tag/Sticker page clicked, the
// plate class box holding the focus, then New. Leaving the box tries the
// deal's sticker once more: the box is told once, over that deal and before
// the New dialog, never over the next deal. The deal only looked at is
// stored as it was and the stock holds nothing for it.
TEST(InventoryIssueInTheProgram, NewOnAReopenedDealWithoutItsStickerNeverTellsOverTheNextDeal) {
    StockClerk clerk;
    // Each box: the deal the entry window shows under it and the New
    // dialogs answered by then.
    QStringList boxOver;
    clerk.clerk.leaveBox = [&clerk, &boxOver](QMessageBox*) {
        const QPointer<RegEntryWindow> entry = RegEntryWindow::Instance();
        boxOver << (entry ? entry->session().currentControl() : QString()) + '/' + QString::number(clerk.newDeals);
        return false;
    };
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.startAfter([] { TInvDM().AddSeriesBatch(kStockPas, "1AB1000", "1AB1002", 3); }));
    const QStringList stock = stockRows();
    RegEntryWindow* entry = openStockDeal(program, "T0000003",
                                          {{"TransactionStatus", "J"}, {"TransType", "REGT"}, {"PlateTagCode", "NR"}});
    ASSERT_TRUE(entry) << clerk.clerk.boxes.join('|').toStdString();
    clerk.clerk.boxes.clear();
    entry_keys::typeKeys(entry, F::mcbTagStickerNewVehicleClass, "PAS");
    entry_keys::typeKeys(entry, F::mcbTagStickerCurrentRegistrationPeriod, "2 YEAR");
    ASSERT_EQ(clerk.clerk.boxes, QStringList{"No sticker is available in inventory for this transaction."});
    ASSERT_TRUE(closeChildWindow(program.form(), entry)) << clerk.clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; })) << "the entry window is gone";
    const QStringList stored = dealFields("T0000003");
    ASSERT_TRUE(stored.contains("RegMonths=24")) << stored.join('|').toStdString();
    ASSERT_EQ(stockRows(), stock);

    clerk.clerk.boxes.clear();
    boxOver.clear();
    entry = entry_keys::openDeals(program, {"T0000003"});
    ASSERT_TRUE(entry) << clerk.clerk.boxes.join('|').toStdString();
    entry_keys::clickTab(entry, EntryPage::TagSticker);
    QWidget* plateClass = entry->binder().widget(F::mcbTagStickerNewVehicleClass);
    ASSERT_TRUE(waitFor([plateClass] {
        return plateClass->hasFocus() || plateClass->isAncestorOf(QApplication::focusWidget());
    })) << "the page's first box takes the focus";
    ASSERT_EQ(entry->session().model().code(F::mcbTagStickerCurrentRegistrationPeriod), "24");
    EXPECT_TRUE(clerk.clerk.boxes.isEmpty()) << clerk.clerk.boxes.join('|').toStdString();

    entry_keys::click(entry, entry->actionList().NewBtn);
    ASSERT_TRUE(waitFor([&] {
        return clerk.newDeals == 1 && !QApplication::activeModalWidget() &&
               entry->session().currentControl() != "T0000003" && !entry->session().currentControl().isEmpty();
    })) << clerk.clerk.boxes.join('|').toStdString();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(waitFor([] { return !QApplication::activeModalWidget(); }));
    EXPECT_EQ(clerk.clerk.boxes, QStringList{"No sticker is available in inventory for this transaction."});
    EXPECT_EQ(boxOver, QStringList{"T0000003/0"}) << "told over this deal, before the New dialog";
    EXPECT_EQ(dealFields("T0000003"), stored);
    EXPECT_EQ(stockRows(), stock) << "nothing is held";
}
