// The vehicle page's trade-ins, salvage certificate, HOV permit and the
// Safety Inspection page's station ZIP, over fakes of the host and the
// inventory.

#include "entry/model/fields/DealPageHooks.h"
#include "entry/model/fields/EntryHooks.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/rules/DealSnapshot.h"
#include "entry/model/vehicle/HovPermit.h"
#include "entry/model/vehicle/SafetyInspection.h"
#include "entry/model/vehicle/SalvageCert.h"
#include "entry/model/vehicle/TradeIns.h"
#include "entry/model/vehicle/VinEntry.h"
#include "platform/UiServices.h"

#include <gtest/gtest.h>

using F = FieldId;

namespace {

// vin is declared last and so destroyed first, before the model, snapshot and hooks it was bound
// to. Objects made inside a test or held by a derived fixture go earlier still, so what they refer
// to outlives them.
class VehicleGroups : public ::testing::Test {
protected:
    void SetUp() override {
        VinEntry::Context c;
        c.bind(model, snap, hooks);
        vin = std::make_unique<VinEntry>(std::move(c));
        vin->install();
        hooks.attach(model);
        snap.Control = "A0000001";
        snap.TransactionStatus = "I";
    }

    plat::ScopedScriptedUi ui;
    FieldModel model;
    DealSnapshot snap;
    EntryHooks hooks;
    DealPageHooks pageHooks;
    std::unique_ptr<VinEntry> vin;
};

// ---- trade-ins ----------------------------------------------------------------------------------

TEST(TradeInKeys, OnlyTheirCharactersPass) {
    for (QChar c : QStringLiteral("aZ09"))
        EXPECT_TRUE(TradeIns::AlphaNumericKey(c)) << c.toLatin1();
    // These are control characters that pass along with letters and digits. Character 1 below is
    // refused, so control characters as a whole are not let through.
    for (ushort u : {8, 3, 22, 24, 26})
        EXPECT_TRUE(TradeIns::AlphaNumericKey(QChar(u))) << u;
    for (QChar c : QStringLiteral(" -./?\x01"))
        EXPECT_FALSE(TradeIns::AlphaNumericKey(c)) << int(c.unicode());
    for (QChar c : QStringLiteral("09EMPTempt"))
        EXPECT_TRUE(TradeIns::TradeTitleKey(c)) << c.toLatin1();
    for (QChar c : QStringLiteral("AXz -"))
        EXPECT_FALSE(TradeIns::TradeTitleKey(c)) << c.toLatin1();
}

TEST_F(VehicleGroups, TradeInVinOffersTheTitleOnRecord) {
    QStringList asked;
    TradeTitleAnswer answer;
    answer.sessionOpened = true;
    answer.title = "MD17002288";
    answer.vin = "2C4RC1BG0HR654321";
    answer.ownLine1 = "CHESAPEAKE AUTO LEASING LLC";
    answer.ownLine6 = "MARY K JONES";
    // answer is captured by reference, so changes the test makes to it later are what the next
    // inquiry returns. asked counts the inquiries sent.
    hooks.vehicle.tradeTitleInquiry = [&](const QString& v) {
        asked << v;
        return answer;
    };
    TradeIns trades(model, hooks, *vin);
    trades.install();

    EXPECT_EQ(TradeIns::OfferText(answer), "MD Title found for VIN# 2C4RC1BG0HR654321\nTitle# MD17002288\n"
                                           "Owner CHESAPEAKE AUTO LEASING LLC\n\nDo you want to use this?");
    // For a leased vehicle the owner named is the sixth line and not the first: MARY K JONES takes
    // the place of the leasing company. The condition stays set for the rest of the test.
    answer.cond1 = "LEASED";
    EXPECT_TRUE(TradeIns::OfferText(answer).contains("Owner MARY K JONES\n"));

    // Cancel: nothing filled.
    ui->queueAnswer(plat::BtnCancel);
    // The answer is queued beforehand because the question comes up inside the focus() call that
    // leaves the VIN box.
    model.focus(F::edtTrade1Vin);
    model.userText(F::edtTrade1Vin, "2C4RC1BG0HR654321");
    model.focus(F::edTrade1Milage);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(model.checked(F::chkMDTitle1));
    EXPECT_EQ(model.text(F::edtTrade1Title), "");

    // Leaving it unchanged sends nothing.
    model.focus(F::edtTrade1Vin);
    model.focus(F::edTrade1Milage);
    EXPECT_EQ(asked.size(), 1);

    // OK on the second trade-in fills its title and check box.
    ui->queueAnswer(plat::BtnOk);
    model.focus(F::edtTrade2Vin);
    model.userText(F::edtTrade2Vin, "2C4RC1BG0HR654321");
    model.focus(F::edTrade2Milage);
    // The same VIN is asked for again here: the second box has changed, whatever the first
    // trade-in looked up before.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(model.checked(F::chkMDTitle2));
    EXPECT_EQ(model.text(F::edtTrade2Title), "MD17002288");
    EXPECT_FALSE(model.checked(F::chkMDTitle1));
    ASSERT_FALSE(ui->shown().isEmpty());
    EXPECT_TRUE(ui->shown().last().text.startsWith("MD Title found for VIN# "));

    // No title on record, or no session: no question.
    const int questions = int(ui->shown().size());
    // Without a title the inquiry still goes out, so asked grows to 3, but the number of messages
    // stays as it was.
    answer.title.clear();
    model.focus(F::edtTrade1Vin);
    model.userText(F::edtTrade1Vin, "1ZZZZ00000Z000000");
    model.focus(F::edTrade1Milage);
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(ui->shown().size(), questions);
}

// ---- salvage ------------------------------------------------------------------------------------

class Salvage : public VehicleGroups {
protected:
    void SetUp() override {
        VehicleGroups::SetUp();
        hooks.vehicle.masterIdOfDetail = [](int id) { return id > 0 ? 700 : 0; };
        // Answers 0 only when the stock is empty and no batch is held; a held batch gives series 6
        // even with no stock. The argument is recorded so that tests can see which batch was
        // passed.
        hooks.vehicle.salvageCertSeries = [this](int held) {
            heldBatches << held;
            return stock.isEmpty() && held == 0 ? 0 : 6;
        };
        // Hands out the stock in order and makes the id from the serial's last digit: S000001
        // becomes 9001. Tests rely on that to trace an id back to its serial.
        hooks.vehicle.reserveNext = [this](int series, QString& serial, int& id, const QString&) {
            if (series != 6 || stock.isEmpty())
                return false;
            serial = stock.takeFirst();
            id = 9000 + int(serial.right(1).toInt());
            return true;
        };
        hooks.vehicle.releaseItem = [this](int id, const QString& control) {
            released << QString::number(id) + "@" + control;
            return true;
        };
        SalvageCert::Context c;
        c.bind(model, snap, hooks);
        c.pageHooks = &pageHooks;
        c.companyType = QLatin1Char('S');
        // Plays the stored deal row, which is kept apart from snap.PlateTagCode so that a test can
        // make the two differ.
        c.dealField = [this](const QString&, const QString& field) {
            return field == "PlateTagCode" ? rowPlateTagCode : QString();
        };
        c.clearDealCertificate = [this](const QString& control) { clearedRows << control; };
        salvage = std::make_unique<SalvageCert>(std::move(c));
        salvage->install();
        model.setItems(F::mcbVehSalvageType, ControlRegistry::def(F::mcbVehSalvageType).items);
        snap.PlateTagCode = "LG";
    }
    void choose(const QString& code) {
        model.focus(F::mcbVehSalvageType);
        model.userSelectCode(F::mcbVehSalvageType, code);
        model.focus(F::edVehVIN);
    }

    std::unique_ptr<SalvageCert> salvage;
    QStringList stock{"S000001", "S000002"};
    QList<int> heldBatches;
    QStringList released, clearedRows;
    QString rowPlateTagCode = "UN";
};

TEST_F(Salvage, NotRebuildableTakesACertificateAndFloodDamageGivesItBack) {
    choose("UN");
    EXPECT_EQ(snap.PlateTagCode.str(), "UN");
    EXPECT_TRUE(model.visible(F::gbSalvageCertificateInv));
    // Nothing is held yet, so batch 0 is passed, series 6 comes back and the first serial is
    // reserved with id 9001. The number goes to both the snapshot and the box.
    EXPECT_EQ(snap.SalvageCertId, 9001);
    EXPECT_EQ(snap.SalvageCertNumber.str(), "S000001");
    EXPECT_EQ(model.text(F::edtSalvageCertNum), "S000001");
    EXPECT_EQ(heldBatches, QList<int>{0});
    EXPECT_EQ(salvage->SalvageCertValidate(), vsValid);

    choose("LF");
    // The release needs the id the deal held, so it must come before the id is set to 0. The
    // stored row is cleared as well, under the same control number.
    EXPECT_EQ(released, QStringList{"9001@A0000001"});
    EXPECT_EQ(snap.PlateTagCode.str(), "LF");
    EXPECT_FALSE(model.visible(F::gbSalvageCertificateInv));
    EXPECT_EQ(snap.SalvageCertId, 0);
    EXPECT_EQ(model.text(F::edtSalvageCertNum), "");
    EXPECT_EQ(clearedRows, QStringList{"A0000001"});
}

TEST_F(Salvage, NoCertificateInStockLeavesTheNumberEmptyAndInvalid) {
    stock.clear();
    choose("UN");
    EXPECT_TRUE(model.visible(F::gbSalvageCertificateInv));
    EXPECT_EQ(snap.SalvageCertId, 0);
    EXPECT_EQ(model.text(F::edtSalvageCertNum), "");
    EXPECT_EQ(salvage->SalvageCertValidate(), vsInvalid);
    // Only the stored row changes; the snapshot still says UN and there is still no number. The
    // result turning valid shows that validation goes by the row's plate code.
    rowPlateTagCode = "LF";
    EXPECT_EQ(salvage->SalvageCertValidate(), vsValid);
}

TEST_F(Salvage, TheDealLoadingHookIssuesAndTransmittedDealsKeepTheirCertificate) {
    snap.SalvageCertId = 9005;
    // The held id 9005 is first turned into batch 700 by masterIdOfDetail, and that batch is what
    // the series is asked for.
    pageHooks.call(DealHook::IssueSalvageCertInventory);
    EXPECT_EQ(heldBatches, QList<int>{700}) << "the batch of the certificate the deal holds";
    EXPECT_EQ(snap.SalvageCertNumber.str(), "S000001");

    snap.TransactionStatus = "T";
    snap.SalvageCertId = 0;
    snap.PlateTagCode = "LG";
    choose("LL");
    EXPECT_TRUE(clearedRows.isEmpty());
}

// ---- HOV permit ---------------------------------------------------------------------------------

TEST_F(VehicleGroups, HovClickReleasesTheStickerAndRefillsThePermits) {
    QStringList written, released;
    hooks.vehicle.releaseItem = [&](int id, const QString& control) {
        released << QString::number(id) + "@" + control;
        return true;
    };
    hooks.vehicle.availablePermits = [] { return QStringList{"000101", "000102"}; };
    int rechecks = 0;
    HovPermit::Context c;
    c.bind(model, snap, hooks);
    c.writeChoice = [&](const QString& control, const QString& value) { written << control + "=" + value; };
    c.recheckPermit = [&] { ++rechecks; };
    HovPermit hov(std::move(c));

    model.setChecked(F::cbxHOV, true); // a load: no click
    EXPECT_TRUE(written.isEmpty());

    snap.Sticker = "000099";
    snap.StickerId = 41;
    model.setText(F::cbATVPermit, "000099");
    // A user's click, unlike the load above, does the work: N is written, sticker 41 is released,
    // the permit box is emptied and its list refilled, and the permit is rechecked once. The id
    // has to be used for the release before it becomes 0.
    model.userCheck(F::cbxHOV, false);
    EXPECT_EQ(written, QStringList{"A0000001=N"});
    EXPECT_EQ(released, QStringList{"41@A0000001"});
    EXPECT_EQ(snap.Sticker.str(), "");
    EXPECT_EQ(snap.StickerId, 0) << "the released sticker's id leaves the deal too";
    EXPECT_EQ(model.text(F::cbATVPermit), "");
    EXPECT_EQ(model.items(F::cbATVPermit), (QStringList{"000101", "000102"}));
    EXPECT_EQ(rechecks, 1);

    // The deal no longer has a sticker id, so ticking the box again writes Y and releases nothing
    // more.
    model.userCheck(F::cbxHOV, true);
    EXPECT_EQ(written.last(), "A0000001=Y");
    EXPECT_EQ(released.size(), 1);
}

// ---- Safety Inspection page ---------------------------------------------------------------------

TEST_F(VehicleGroups, StationZipFillsThePlace) {
    QStringList looked;
    hooks.fillFromZip = [&](FieldModel& m, FieldId zip, FieldId city, FieldId state, FieldId county,
                            bool setCounty) {
        // The +county mark records whether the county was asked for as well, so one string shows
        // both the ZIP looked up and the flag.
        looked << m.text(zip) + (setCounty ? "+county" : "");
        m.setText(state, "MD");
        m.setText(city, "TOWSON");
        if (setCounty)
            m.setText(county, "BALTIMORE");
    };
    QList<FieldId> rechecked;
    SafetyInspection::Context c;
    c.bind(model, snap, hooks);
    c.refreshAndRecheck = [&](const QList<FieldId>& ids) { rechecked = ids; };
    SafetyInspection si(std::move(c));
    si.install();

    model.setText(F::edStnZip, "21204"); // not focused: nothing
    EXPECT_TRUE(looked.isEmpty());

    model.focus(F::edStnZip);
    model.userText(F::edStnZip, "2120");
    // The lookup runs on the edit itself, since the results are checked while the box still has
    // the focus. The four digits before it play a partly typed ZIP.
    model.userText(F::edStnZip, "21286");
    EXPECT_EQ(looked.last(), "21286+county");
    EXPECT_EQ(model.text(F::cbStnCounty), "BALTIMORE");
    EXPECT_EQ(rechecked.size(), 5);

    model.userText(F::edStnZip, "");
    EXPECT_EQ(model.text(F::cbStnCity), "");
    EXPECT_EQ(model.text(F::edStnState), "");
    EXPECT_EQ(model.text(F::cbStnCounty), "");

    model.focus(F::cbSIVehMake);
    model.userText(F::cbSIVehMake, "hond");
    // Leaving the box puts the make in capitals, so hond becomes HOND, and the deal's snapshot
    // gets the same text.
    model.focus(F::edtSIVehOdom);
    EXPECT_EQ(model.text(F::cbSIVehMake), "HOND");
    EXPECT_EQ(snap.VehMake.str(), "HOND");
}

} // namespace
