// The entry window connects the hook points whose sides live in different
// page units: each test drives one connection through the assembled window
// and shows the real behaviour behind it.

#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/pages/RenewalPages.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/InventoryServices.h"
#include "host/VinServices.h"
#include "platform/UiServices.h"
#include "tests/support/EntryWindowFixture.h"

#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <stdexcept>

using testing_support::waitFor;

using F = FieldId;

namespace {

// Records the items given back.
class RecordingInventory : public InventoryServices {
public:
    bool SetRecStatus(QChar, const TInvRec&, const QString&) override { return true; }
    // Writes each call as new status, item id and control, so giving back plate 7 of deal A1 reads
    // "A 7 A1". It returns false and leaves detailId alone, yet the guard test still expects the
    // deal's ids to be cleared.
    bool SetItemStatus(QChar newStat, int& detailId, const QString&, const QString&, const QString&,
                       const QString& controlId, const QDateTime&) override {
        calls << QStringLiteral("%1 %2 %3").arg(newStat).arg(detailId).arg(controlId);
        return false;
    }
    int DetailIdBySerial(const QString&, const QString&) override { return 0; }
    QStringList calls;
};

} // namespace

// Opens the window on two deals, A1 as a new registration and R1 as a renewal, with lookup tables
// and replaceable services behind it. The tests call the session's hooks as the pages would and
// look at the model, the snapshot or the recorders for the effect.
class EntryHookWiringTest : public EntryWindowFixture {
protected:
    void SetUp() override {
        EntryWindowFixture::SetUp();
        ShownDeal::Table(*module_).open();
        // control is a plain char pointer, so it is compared through QLatin1String to compare the
        // text and not the address.
        for (const char* control : {"A1", "R1"})
            addEntryDeal({{"Control", control}, {"PlateTagCode", control == QLatin1String("A1") ? "N" : "SR"},
                          {"TransType", "REGT"}, {"TransactionStatus", "I"}, {"Own1Type", "I"}, {"OwnNames", "1"},
                          {"Own1FirstName", "JOHN"}, {"Own1LastName", "PUBLIC"}});
        // The zip table lives in the database of the tables folder and the insurer table in that
        // of the data folder; each row has to go into its own.
        db::Database::atPath(AppPaths->TblsDir)
            .execSql("insert into ZipCity (ZipCode, City, County, State) values (?, ?, ?, ?)",
                     {QStringLiteral("21201"), QStringLiteral("BALTIMORE"), QStringLiteral("BALTIMORE CITY"),
                      QStringLiteral("MD")});
        db::Database::atPath(AppPaths->DataDir)
            .execSql("insert into Insco (Code, Name) values (?, ?)",
                     {QStringLiteral("0412"), QStringLiteral("CHESAPEAKE MUTUAL")});
        // Holds the same county name as the zip row above, so the place lookup and the county list
        // agree.
        testing_support::writeFile(AppPaths->TblsDir + "/County.dat", "ALLEGANY\r\nBALTIMORE CITY\r\n");
        setInventoryServices(&inventory_);
        // vinServices() hands out a shared object that tests overwrite in place. This copy is what
        // TearDown puts back.
        savedVin_ = vinServices();
        ASSERT_TRUE(showEntryWindow({{"A1", 'I'}, {"R1", 'I'}}, QSize(1200, 900)));
    }
    void TearDown() override {
        // The window closes first, while the services it may call are still in place. Restoring
        // the VIN services also drops test lambdas that refer to local variables of a finished
        // test, and the inventory pointer is cleared before inventory_ is destroyed.
        shown_.close();
        vinServices() = savedVin_;
        setInventoryServices(nullptr);
        EntryWindowFixture::TearDown();
    }

    DealSession& session() { return window_->session(); }
    FieldModel& model() { return session().model(); }
    // Index 1 is R1, the second entry of the list given to showEntryWindow. The plate tag check
    // catches a changed order before a test runs on the wrong deal.
    void showRenewal() {
        session().selectDeal(1);
        ASSERT_EQ(session().snapshot().PlateTagCode.str(), "SR");
    }

    RecordingMainWindow mainWindow_;
    RecordingInventory inventory_;
    VinServices savedVin_;
};

TEST_F(EntryHookWiringTest, TheInspectionStationZipFillsThroughThePlaceLookup) {
    FieldModel& m = model();
    m.setText(F::edStnZip, "21201");
    // Only the zip is filled in beforehand. From 21201 the hook must supply the state MD, a city
    // list with one entry and the county.
    session().hooks().fillFromZip(m, F::edStnZip, F::cbStnCity, F::edStnState, F::cbStnCounty, true);
    EXPECT_EQ(m.text(F::edStnState), "MD");
    EXPECT_EQ(m.items(F::cbStnCity).size(), 1);
    EXPECT_EQ(m.text(F::cbStnCounty), "BALTIMORE CITY");
}

TEST_F(EntryHookWiringTest, TheVehiclePageFindsInsurersInTheInsurerTable) {
    const EntryHooks& h = session().hooks();
    // Both hooks must be set before they are called, so a missing connection shows up as a failed
    // check here.
    ASSERT_TRUE(h.insurerCodeOfName && h.insurerNameOfCode);
    EXPECT_EQ(h.insurerCodeOfName("CHESAPEAKE MUTUAL"), "0412");
    EXPECT_EQ(h.insurerNameOfCode("0412"), "CHESAPEAKE MUTUAL");
    // An unknown name gives an empty code, not an error.
    EXPECT_EQ(h.insurerCodeOfName("NOBODY"), "");
}

TEST_F(EntryHookWiringTest, OneInventoryGuardAsksAndGivesTheItemsBackThroughTheActions) {
    DealSession& s = session();
    const EntryHooks& h = s.hooks();
    RenewalPages& r = s.renewals();
    // Ids put straight into the snapshot are enough for the deal to count as holding inventory; no
    // real items are needed.
    s.snapshot().PlateId = 7;
    s.snapshot().StickerId = 8;
    ASSERT_TRUE(h.inventoryHeld());

    ui_->queueAnswer(plat::BtnNo);
    EXPECT_FALSE(h.confirmInventoryChange("Vehicle VIN?"));
    // The caller passes just the end of the question, here "Vehicle VIN?", and the guard puts the
    // opening words in front.
    EXPECT_TRUE(ui_->texts().join('\n').contains("Do you wish to change the Vehicle VIN?"));
    EXPECT_TRUE(inventory_.calls.isEmpty());

    // The renewal page asks the same guard.
    ui_->queueAnswer(plat::BtnYes);
    // A Yes both allows the change and gives the items back, the plate before the sticker. The ids
    // in the snapshot drop to 0, so the deal no longer holds inventory and the guard has nothing
    // left to protect.
    EXPECT_TRUE(r.confirmInventoryChange("Type of Renewal?"));
    EXPECT_EQ(inventory_.calls, (QStringList{"A 7 A1", "A 8 A1"}));
    EXPECT_EQ(s.snapshot().PlateId, 0);
    EXPECT_FALSE(h.inventoryHeld());

    // A salvage certificate alone counts as held inventory.
    s.snapshot().SalvageCertId = 3;
    EXPECT_TRUE(h.inventoryHeld());
    // A transmitted deal's vehicle does not change, without a question.
    const int asked = int(ui_->texts().size());
    // The salvage certificate is still held, so the status alone makes the difference. No answer
    // is queued, and the unchanged number of texts shows that the refusal came without asking.
    s.snapshot().TransactionStatus = QStringLiteral("T");
    EXPECT_FALSE(h.confirmInventoryChange("Vehicle Body?"));
    EXPECT_EQ(ui_->texts().size(), asked);
}

TEST_F(EntryHookWiringTest, TheRenewalVinIsCheckedAndDecodedByTheVehiclePageAndRunsTheHistoryRules) {
    showRenewal();
    DealSession& s = session();
    FieldModel& m = model();
    QStringList checked;
    // Accepts everything and notes body, year and weight, so the test can see which values the
    // rules were given.
    vinServices().historyRules = [&](const QString& body, const QString&, const QString&, const QString& year,
                                     const QString& weight) {
        checked << body + "/" + year + "/" + weight;
        return true;
    };
    // Decides by the last character: a VIN ending in 6 is accepted and decoded, any other is found
    // but lacks a valid check digit. The two VINs below differ in that character alone.
    s.hooks().vehicle.decode = [](const QString& vin) {
        VinDecodeValues d;
        if (vin.endsWith(QLatin1String("6"))) {
            d.checkDigitValid = true;
            d.noMatch = false;
            d.body = "2D";
            d.year = "70";
            d.weight = 3000;
        } else {
            d.noMatch = false; // found, but neither check digit nor make, body and year
        }
        return d;
    };
    // Runs the VIN box's validator directly. The status starts as vsOptional, so a vsValid or
    // vsInvalid result must have been set by the validator.
    const auto status = [&] {
        TValStatus st = vsOptional;
        s.hooks().validator(F::edRenVIN)(nullptr, m.control(F::edRenVIN), st);
        return st;
    };
    m.focus(F::edRenVIN);
    m.userText(F::edRenVIN, "1FAFP40432F123456");
    EXPECT_EQ(status(), vsValid);
    // The decoder gave the two-digit year "70"; the page stores it as four digits, and the history
    // rules below also receive 1970.
    EXPECT_EQ(m.text(F::EditVehicleModelYear), "1970");
    ASSERT_FALSE(checked.isEmpty());
    // The decode runs the rules with the decoded body (the model year's own change ran them first).
    EXPECT_EQ(checked.last(), "2D/1970/3000");

    // Not the blank test: a 17-character VIN the decoder does not accept fails.
    m.userText(F::edRenVIN, "1FAFP40432F123457");
    // Same length as the accepted VIN, so the failure comes from the decoder's answer and not from
    // a length check.
    EXPECT_EQ(status(), vsInvalid);
}

TEST_F(EntryHookWiringTest, AFailingHistoryCheckIsLoggedAndThePageGoesOn) {
    showRenewal();
    // The return type is spelled out because a body that only throws would otherwise be deduced as
    // void and not fit a rule that returns bool.
    vinServices().historyRules = [](const QString&, const QString&, const QString&, const QString&,
                                    const QString&) -> bool { throw std::runtime_error("rule file unreadable"); };
    model().setText(F::EditVehicleModelYear, "1968");
    EXPECT_NO_THROW(session().renewals().OverrideVinExplosionDataUsing());
    // The exception's own text must reach the main window's error list, so the failure is
    // swallowed for the page but not lost.
    EXPECT_TRUE(mainWindow_.errors.join('\n').contains("rule file unreadable"));
}
