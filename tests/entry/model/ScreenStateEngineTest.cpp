/*
 * Checks the deal predicates as plain functions, the rule tables by their row ids, and the engine
 * by the state it leaves on the control model. An engine test fills a ScenarioBuilder, calls
 * ready() for the first pass and reads enabled, visible and stored values back. A later change is
 * made on the model, row or context and then announced with ValChange for one sender, or with
 * ApplyDealStateToScreen for a whole new pass. Each test has its own builder, so no state passes
 * between tests, and today is fixed at 12/13/2026 for all date rules.
 */
#include "entry/model/fields/FieldModel.h"
#include "entry/model/rules/DealPredicates.h"
#include "entry/model/rules/DealSnapshot.h"
#include "entry/model/rules/ScreenRules.h"
#include "entry/model/rules/ScreenStateEngine.h"
#include "tests/entry/model/ScreenScenario.h"

#include <QHash>
#include <gtest/gtest.h>

using F = FieldId;
using namespace DealPredicates;

namespace {

// The kind is the deal's own: a type outside the table, or none, gives no
// kind at all, never the kind of the deal looked at before.
TEST(DealPredicates, DealKindIsTakenAfreshFromItsOwnType) {
    DealSnapshot s;
    EXPECT_EQ(s.DealKind, KindNone);
    s.PlateTagCode = QStringLiteral("X");
    EXPECT_TRUE(SetDealKind(s));
    EXPECT_EQ(s.DealKind, 16);
    s.PlateTagCode = QString();
    // A blank code both answers false and wipes the 16 left by X.
    EXPECT_FALSE(SetDealKind(s));
    EXPECT_EQ(s.DealKind, KindNone);
    s.PlateTagCode = QStringLiteral("GW");
    EXPECT_TRUE(SetDealKind(s));
    EXPECT_EQ(s.DealKind, 26);
    s.PlateTagCode = QStringLiteral("MA");
    EXPECT_FALSE(SetDealKind(s));
    EXPECT_EQ(s.DealKind, KindNone);
    const std::pair<const char*, int> table[] = {{"N", 0}, {"T", 1}, {"NR", 3}, {"CP", 4}, {"W", 5}, {"LD", 8},
                                                 {"LR", 14}, {"X", 16}, {"XI", 17}, {"UN", 21}, {"GT", 25}};
    for (auto [code, kind] : table)
        EXPECT_EQ(dealKindOf(QString::fromLatin1(code)).value_or(255), kind) << code;
}

TEST(DealPredicates, InventoryFromHostAtTheCutover) {
    // The first argument "1" answers yes by itself, even with no date and with status I. Without
    // it the date decides for an N deal: 20200615 is still in, 20200616 is out, and an empty date
    // is out as well.
    EXPECT_TRUE(InventoryFromHost("", "20200615", "N", ""));
    EXPECT_FALSE(InventoryFromHost("", "20200616", "N", ""));
    EXPECT_FALSE(InventoryFromHost("", "20200615", "I", ""));
    EXPECT_FALSE(InventoryFromHost("", "20200615", "O", "REF1"));
    EXPECT_TRUE(InventoryFromHost("1", "", "I", ""));
    EXPECT_FALSE(InventoryFromHost("", "", "N", ""));
}

// The scenario in the documented order, by name and by the number the deal's
// held-items key keeps.
TEST(DealPredicates, InventoryScenarioOrder) {
    using S = Scenario;
    // Both codes are needed to find the scenario: SR gives 5 under RENI but 0 under REGT, and XI
    // gives 5 under RENC but 17 under REGT. The number is checked beside the name because stored
    // keys hold it; renumbering the enum would make old keys mean another scenario.
    const struct {
        const char* transType;
        const char* ptc;
        S scenario;
        int number;
    } cases[] = {
        {"PNDR", "N", S::RegistrationCorrection, 13}, {"PNDS", "SW", S::RenewalCorrection, 14},
        {"RENI", "SW", S::RenewalWithReplacement, 6}, {"RENI", "SR", S::StandardRenewal, 5},
        {"REGT", "SR", S::NewIssue, 0},               {"REGT", "CP", S::TagReturn, 12},
        {"RENC", "XI", S::StandardRenewal, 5},        {"REGT", "XI", S::InTransitTag, 17},
        {"REGT", "GW", S::TagTransferRenewal, 20},    {"REGT", "LD", S::TitleOnlyExempt, 3},
        {"REGT", "D", S::DuplicateRegistration, 8},   {"REGT", "LR", S::DuplicateTitle, 7},
    };
    for (const auto& c : cases) {
        const S got = InventoryScenario(c.transType, c.ptc);
        EXPECT_TRUE(got == c.scenario) << c.transType << " " << c.ptc << ": " << int(got);
        EXPECT_EQ(int(got), c.number) << c.transType << " " << c.ptc;
    }
}

// The same class code can change group with the plate code: GBP counts as G under ST and as other
// under N. Spaces around a code are ignored, and a code that has no mapping comes back from
// SubTagClassCode unchanged.
TEST(DealPredicates, ClassGroupsWithSubTagMapping) {
    EXPECT_EQ(ClassGroupOfCode("GBY", "N"), GroupG);
    EXPECT_EQ(ClassGroupOfCode("GBP", "N"), GroupOther);
    EXPECT_EQ(ClassGroupOfCode("GBP", "ST"), GroupG);
    EXPECT_EQ(ClassGroupOfCode(" DVH ", "ST"), GroupD);
    EXPECT_EQ(ClassGroupOfCode("", "N"), GroupOther);
    EXPECT_EQ(ClassGroupOfCode("MC", "N"), 30);
    EXPECT_EQ(SubTagClassCode("XYZ"), "XYZ");
}

TEST(DealPredicates, MinorByTheEighteenthBirthday) {
    const QDate today(2026, 12, 13);
    EXPECT_FALSE(isMinor("I", QDate(2008, 12, 13), true, today)); // 18 today
    EXPECT_TRUE(isMinor("I", QDate(2008, 12, 14), true, today));  // 18 tomorrow
    // Type C is not judged by age: this date makes it sixteen today, yet it is no minor. An
    // individual without a valid birth date is not taken for a minor either.
    EXPECT_FALSE(isMinor("C", QDate(2010, 1, 1), true, today));
    EXPECT_FALSE(isMinor("I", QDate(), true, today));
}

TEST(ScreenStateEngine, SetControlsEnabledClearsFirstAndTouchesOnlyChanges) {
    ScenarioBuilder b;
    b.model.setText(F::edVehStockNumber, "S1");
    b.model.setEnabled(F::edVehTemporaryTag, false);
    b.model.setText(F::edVehTemporaryTag, "T1");
    // The last argument asks for emptying, which happens only to a control that goes from enabled
    // to disabled in this call. The second control was disabled before, so it keeps T1 and gets no
    // re-check.
    b.engine.SetControlsEnabled(false, {F::edVehStockNumber, F::edVehTemporaryTag}, true);
    EXPECT_EQ(b.model.text(F::edVehStockNumber), "");
    EXPECT_EQ(b.model.text(F::edVehTemporaryTag), "T1"); // already disabled: not emptied
    EXPECT_EQ(b.rechecked, QList<FieldId>{F::edVehStockNumber});
    // ClearControls empties whatever the enabled state is, which is how a box that is already
    // disabled gets emptied.
    b.engine.ClearControls({F::edVehTemporaryTag}, true);
    EXPECT_EQ(b.model.text(F::edVehTemporaryTag), "");
    b.model.setStorage(F::ceVehSalesPrice, "1200");
    b.engine.SetControlsEnabled(false, {F::ceVehSalesPrice}, true);
    // An emptied money control stores "0", not an empty string.
    EXPECT_EQ(b.model.storage(F::ceVehSalesPrice), "0");
}

// The Owner rows disable the delivery date of a deal other than a title (an
// in-transit tag, a tag-only deal) and the Vehicle rows enable it again in
// the same pass: what shows the state (the box the clerk types in) sees it
// enabled throughout, never disabled on the way, which would take the
// clerk's focus out of it. A 60-day tag's box stays disabled, but for one
// whose stored delivery would issue the tag expired (12/13/2026 today): the
// clerk corrects that one.
TEST(ScreenStateEngine, TheDeliveryDateShowsWhereThePassEnds) {
    const struct {
        const char* ptc;
        const char* delivery;
        bool enabled;
    } cases[] = {{"XI", "20261210", true}, {"XI", "", true},          {"NR", "", true},        {"", "20261210", true},
                 {"X", "20261210", false}, {"X", "20210704", true},   {"XI", "20210704", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ptc) + " " + c.delivery);
        ScenarioBuilder b;
        // The delivery date lives in the row field NotaryDate. For X, 12/10/2026 plus 60 days is
        // 02/08/2027, still ahead, so the box stays closed; 07/04/2021 plus 60 days is 09/02/2021,
        // long past, so it opens.
        b.deal("J", c.ptc).field("NotaryDate", c.delivery);
        b.ready();
        QList<bool> shown;
        // Connected after ready(), so the list holds only what the second pass reports. Reading
        // the state inside the signal catches a value that is set and then reversed, which the end
        // state alone would hide.
        QObject::connect(&b.model, &FieldModel::stateChanged, [&](FieldId id) {
            if (id == F::deDeliveryDate)
                shown << b.model.enabled(id);
        });
        b.engine.ApplyDealStateToScreen();
        EXPECT_EQ(b.model.enabled(F::deDeliveryDate), c.enabled);
        EXPECT_FALSE(shown.contains(!c.enabled)) << "shown " << (c.enabled ? "disabled" : "enabled") << " on the way";
    }
}

TEST(ScreenStateEngine, EmptyStatusIsEditableAndPagesStartDisabled) {
    ScenarioBuilder b;
    b.deal("", "N").combo(F::mcbOwnType, "INDIVIDUAL", "I");
    b.ready();
    EXPECT_TRUE(b.model.enabled(F::mcbOwnType));
    EXPECT_TRUE(b.model.enabled(F::deOwn1DateOfBirth));
    // An editable deal does not open everything: this button stays disabled although the owner's
    // other boxes are open.
    EXPECT_FALSE(b.model.enabled(F::sbtnOwn1Soundex));
    EXPECT_LE(b.engine.lastPassCount(), 2);
}

TEST(ScreenStateEngine, StatusesVWXStayAsDisableAllPagesLeftThem) {
    for (const char* s : {"V", "W", "X"}) {
        ScenarioBuilder b;
        // A renewal is used because its rows could open these controls: RenewalRowsByType shows
        // edRenVIN enabled for a RENI deal with status I. Under these three statuses it must stay
        // closed.
        b.deal(s, "SR", "RENI");
        b.ready();
        EXPECT_FALSE(b.model.enabled(F::gbRenewalInfomation)) << s;
        EXPECT_FALSE(b.model.enabled(F::edRenVIN)) << s;
    }
}

TEST(ScreenStateEngine, PrologueCorrectionAndDocumentButtons) {
    ScenarioBuilder b;
    // Settings are read during the pass, so they have to be in place before ready().
    b.engine.context().settings.removeUnusedCorrection = true;
    b.engine.context().settings.stationType = 1;
    b.deal("T", "X").field("Lease2Sex", "4");
    b.ready();
    EXPECT_TRUE(b.model.enabled(F::CorrectionBtn));
    EXPECT_FALSE(b.model.visible(F::DocumentTransmitBtn));
    EXPECT_EQ(b.model.width(F::ManualDocumentTransmitBtn), 1);
    // The limit lies between 4 and 5: at 5 the correction button is disabled, hidden and cut to
    // width 1. Editing the row raises no event, so the pass has to be run by hand.
    b.row["Lease2Sex"] = "5";
    b.engine.ApplyDealStateToScreen();
    EXPECT_FALSE(b.model.enabled(F::CorrectionBtn));
    EXPECT_FALSE(b.model.visible(F::CorrectionBtn));
    EXPECT_EQ(b.model.width(F::CorrectionBtn), 1);
    ScenarioBuilder c;
    c.deal("T", "CP");
    c.ready();
    EXPECT_FALSE(c.model.enabled(F::DeleteBtn));
}

TEST(ScreenStateEngine, DuplicateTitleRows) {
    ScenarioBuilder b;
    b.deal("I", "LR").text(F::edDlrMailZip, "21201");
    b.ready();
    EXPECT_TRUE(b.model.enabled(F::edDuplicateTitleVIN));
    EXPECT_FALSE(b.model.visible(F::gbDuplicateTitleOdometereInformation));
    // The zip box stays open although it is already filled, while the owner type is closed for
    // this deal.
    EXPECT_TRUE(b.model.enabled(F::edDlrMailZip));
    EXPECT_FALSE(b.model.enabled(F::mcbOwnType));
}

TEST(ScreenStateEngine, SalvageCompanyLocksOwnerTypeAndForcesNoLienholders) {
    ScenarioBuilder b;
    b.company('S').deal("I", "UN").combo(F::mcbLienNames, "1", "1");
    b.ready();
    EXPECT_FALSE(b.model.enabled(F::mcbOwnType));
    EXPECT_FALSE(b.model.enabled(F::mcbNumOfOwners));
    // The rule picks by position, not by code: index 2 is expected although the list here holds a
    // single item. In a list of 1, 2 and NONE that position is NONE, so the order of those items
    // matters to the rule.
    EXPECT_EQ(b.model.index(F::mcbLienNames), 2);
    EXPECT_FALSE(b.model.enabled(F::cbLienholder1Name));
    EXPECT_TRUE(b.model.visible(F::gbSalvageCertificateInv));
}

TEST(ScreenStateEngine, HostPlateDataLocksTheVehicle) {
    ScenarioBuilder b;
    b.deal("I", "CP").field("MultiDate", "20").combo(F::mcbOwnType, "COMPANY", "C");
    b.ready();
    for (F id : {F::mcbOwnType, F::edVehVIN, F::cbVehMake, F::mcbVehBody, F::mcbVehicleClass, F::mcbUseType,
                 F::mcbVehicleType, F::edtVehicleModel, F::mcbColor})
        EXPECT_FALSE(b.model.enabled(id)) << ControlRegistry::nameOf(id).toStdString();
    // The single boxes are locked one by one, while the group around them stays open as long as
    // the GVW is missing. Once 5000 is entered, the next pass closes the group too.
    EXPECT_TRUE(b.model.enabled(F::gbVehicle)); // GVW empty
    b.model.setText(F::edVehGVW, "5000");
    b.engine.ApplyDealStateToScreen();
    EXPECT_FALSE(b.model.enabled(F::gbVehicle));
}

TEST(ScreenStateEngine, TradeInsTwoToOneAndTodaysDate) {
    ScenarioBuilder b;
    b.deal("I", "N").combo(F::mcbNumOfTradeIn, "2", "2");
    b.ready();
    EXPECT_TRUE(b.model.enabled(F::edtTrade2Vin));
    // Opening a trade-in fills its empty date with the context's today, stored as year, month,
    // day; both trade-ins get it.
    EXPECT_EQ(b.model.storage(F::deTrade1Date), "20261213");
    EXPECT_EQ(b.model.storage(F::deTrade2Date), "20261213");
    b.model.setText(F::edtTrade2Vin, "1HGCM82633A004352");
    b.combo(F::mcbNumOfTradeIn, "1", "1");
    // Choosing the code does not run the rules here, since change events are not bound; ValChange
    // does. Going from two to one must empty the second trade-in's VIN and date as well as disable
    // them, or the deal would keep data of a trade-in it no longer has.
    b.engine.ValChange(F::mcbNumOfTradeIn);
    EXPECT_FALSE(b.model.enabled(F::edtTrade2Vin));
    EXPECT_EQ(b.model.text(F::edtTrade2Vin), "");
    EXPECT_EQ(b.model.storage(F::deTrade2Date), "");
    EXPECT_TRUE(b.model.enabled(F::edtTrade1Vin));
    EXPECT_LE(b.engine.lastPassCount(), 2);
}

TEST(ScreenStateEngine, McoInspectionCascade) {
    ScenarioBuilder b;
    b.deal("I", "N").combo(F::mcbVehType, "USED", "U");
    b.ready();
    EXPECT_TRUE(b.model.enabled(F::dmeVehSafetyInspectionDate));
    EXPECT_TRUE(b.model.enabled(F::edSICertID));
    b.model.setText(F::edSICertID, "C77");
    b.combo(F::mcbOwnershipDocType, "MANUFACTURER CERTIFICATE OF ORIGIN", "MCO");
    b.combo(F::mcbAcquisitionType, "PURCHASE", "PURCH");
    // Both boxes are set before the one ValChange, so the pass sees the certificate of origin and
    // the purchase together. That pair closes the inspection boxes which the used vehicle had
    // opened, and empties the certificate number.
    b.engine.ValChange(F::mcbOwnershipDocType);
    EXPECT_FALSE(b.model.enabled(F::dmeVehSafetyInspectionDate));
    EXPECT_FALSE(b.model.enabled(F::edSICertID));
    EXPECT_EQ(b.model.text(F::edSICertID), "");
}

TEST(ScreenStateEngine, LeaseDealOpensTheLessee) {
    ScenarioBuilder b;
    // The lessee opens by the owner type L in the snapshot, not by the lessee boxes. The second
    // builder has no L and keeps the group closed.
    b.snap.Own1Type = QStringLiteral("L");
    b.deal("I", "N").combo(F::mcbLesseeType, "INDIVIDUAL", "I").combo(F::mcbNumOfLessee, "2", "2");
    b.ready();
    EXPECT_TRUE(b.model.enabled(F::gbLessee));
    EXPECT_TRUE(b.model.enabled(F::deLesseeDateOfBirth));
    EXPECT_TRUE(b.model.enabled(F::edLesseeLastName2));
    EXPECT_TRUE(b.model.visible(F::gbLessee2));
    ScenarioBuilder c;
    c.deal("I", "N");
    c.ready();
    EXPECT_FALSE(c.model.enabled(F::gbLessee));
    EXPECT_FALSE(c.model.visible(F::gbLessee2));
}

TEST(ScreenStateEngine, LienholderNoneEmptiesLienholderOne) {
    ScenarioBuilder b;
    b.deal("I", "N").combo(F::mcbLienNames, "1", "1").combo(F::mcbLienNames, "2", "2").combo(F::mcbLienNames, "NONE", "N");
    // The chain above ends with NONE selected, since each combo call selects what it adds. This
    // goes back to one lienholder, so the first pass opens lienholder 1 and leaves lienholder 2
    // closed.
    b.model.selectCode(F::mcbLienNames, "1");
    b.ready();
    EXPECT_TRUE(b.model.enabled(F::cbLienholder1Name));
    EXPECT_FALSE(b.model.enabled(F::cbLienholder2Name));
    b.model.setText(F::edLien1LienId, "L1");
    b.model.selectCode(F::mcbLienNames, "N");
    // The change to NONE has to empty the lien id typed before, not just disable it, so that no
    // lienholder data stays on a deal without one.
    b.engine.ValChange(F::mcbLienNames);
    EXPECT_FALSE(b.model.enabled(F::edLien1LienId));
    EXPECT_EQ(b.model.text(F::edLien1LienId), "");
    EXPECT_FALSE(b.model.enabled(F::gbLienholder1));
}

TEST(ScreenStateEngine, TagReturnKeepsExpirationForHostMessage) {
    ScenarioBuilder b;
    // The host message is found in lower case, with spaces around it and in Msg3, so the match
    // depends on neither case nor padding. It keeps the expiration box open while the fee and the
    // tag number stay closed.
    b.deal("I", "CP").field("MultiDate", "20").field("Msg3", "  0702f field edit error expiration date required ");
    b.combo(F::mcbPlateTagCode, "TAG RETURN", "CP");
    b.ready();
    EXPECT_TRUE(b.model.enabled(F::gbTagStickerReturn));
    EXPECT_TRUE(b.model.enabled(F::deTagStickerReturnExpirationDate));
    EXPECT_FALSE(b.model.enabled(F::ceTagStickerReturnRegistrationFee));
    EXPECT_FALSE(b.model.enabled(F::edTagStickerReturnTagNumber));
}

TEST(ScreenStateEngine, PendingTempTagLesseeFollowsStolen) {
    ScenarioBuilder b;
    b.snap.Own1Type = QStringLiteral("L");
    // With this flag set, a pending X deal opens the vehicle at once, but the lessee waits for the
    // new status S. That status also opens the police report number.
    b.engine.context().tempTagCorrection = true;
    b.deal("P", "X");
    b.ready();
    EXPECT_TRUE(b.model.enabled(F::gbVehicle));
    EXPECT_FALSE(b.model.enabled(F::gbLessee));
    b.combo(F::mcb60dayNewStatus, "Stolen", "S");
    b.engine.ValChange(F::mcb60dayNewStatus);
    EXPECT_TRUE(b.model.enabled(F::gbLessee));
    EXPECT_TRUE(b.model.enabled(F::ed60dayPoliceReportNumber));
}

TEST(ScreenStateEngine, CompleteTempTagDeliveryWindow) {
    // Counted from 12/13/2026, a delivery three days ago leaves the vehicle open and one seven
    // days ago closes it. These cases do not pin the exact day of the limit. The 60-day group is
    // open in both.
    for (auto [date, open] : {std::pair{"20261210", true}, std::pair{"20261206", false}}) {
        ScenarioBuilder b;
        b.engine.context().tempTagCorrection = true;
        b.deal("T", "X");
        b.model.setStorage(F::deDeliveryDate, date);
        b.ready();
        EXPECT_EQ(b.model.enabled(F::gbVehicle), open) << date;
        EXPECT_EQ(b.model.enabled(F::edVehYear), open) << date;
        EXPECT_TRUE(b.model.enabled(F::gb60dayTempTag));
    }
}

TEST(ScreenStateEngine, RenewalRowsByType) {
    ScenarioBuilder b;
    b.deal("I", "SW", "RENI");
    b.ready();
    EXPECT_TRUE(b.model.enabled(F::mcbTypeOfRenewal));
    EXPECT_TRUE(b.model.enabled(F::mcbRenTagType));
    EXPECT_TRUE(b.model.enabled(F::edRenVIN));
    EXPECT_FALSE(b.model.enabled(F::MapComboBoxVehicleType));
    // The second deal differs in its plate code alone: D closes the new expiration year and the
    // insurance group.
    ScenarioBuilder d;
    d.deal("I", "D", "RENI");
    d.ready();
    EXPECT_FALSE(d.model.enabled(F::edRenNewExpirationYear));
    EXPECT_FALSE(d.model.enabled(F::gbRenInsuranceInformation));
}

TEST(ScreenStateEngine, QueuedChangeEventsRunAfterThePass) {
    ScenarioBuilder b;
    // With events bound, emptying a box during a pass raises changes of its own. They must wait
    // for the pass to end, and the whole change must still settle within two passes.
    b.engine.bindChangeEvents();
    b.deal("I", "N").combo(F::mcbNumOfTradeIn, "1", "1");
    b.ready();
    b.model.setText(F::edtTrade1Vin, "VIN1");
    // Switched on after ready(), so that the trace is about the change below.
    b.engine.setTracing(true);
    b.combo(F::mcbNumOfTradeIn, "0", "0");
    b.engine.ValChange(F::mcbNumOfTradeIn);
    EXPECT_EQ(b.model.text(F::edtTrade1Vin), "");
    EXPECT_LE(b.engine.lastPassCount(), 2);
    bool traced = false;
    for (const auto& t : b.engine.trace())
        traced |= t.row == "M9" && t.control == F::edtTrade1Vin;
    EXPECT_TRUE(traced);
}

TEST(ScreenRules, RowIdsRunInTableOrder) {
    // Neighbouring table rows with the same id count once, so one id may cover several controls.
    // An id that returns after another one is counted again, so splitting a row's entries apart
    // changes the sizes below. Adding or removing an id means changing its block's number here.
    auto ids = [](RuleBlock block) {
        QStringList out;
        for (const RuleRow& r : ScreenRules::rows(block))
            if (out.isEmpty() || out.last() != r.id)
                out.append(r.id);
        return out;
    };
    EXPECT_EQ(ids(RuleBlock::DuplicateTitle), (QStringList{"D1", "D2", "D3"}));
    EXPECT_EQ(ids(RuleBlock::SalvageOwner).size(), 18);
    EXPECT_EQ(ids(RuleBlock::Owner).size(), 35);
    EXPECT_EQ(ids(RuleBlock::Vehicle).size(), 24);
    EXPECT_EQ(ids(RuleBlock::Deal).size(), 13);
    EXPECT_EQ(ids(RuleBlock::Lessee).size(), 11);
    EXPECT_EQ(ids(RuleBlock::Lien).size(), 5);
    EXPECT_EQ(ids(RuleBlock::Plate).size(), 24); // P0 (SetDealKind) and P1..P23
    EXPECT_EQ(ids(RuleBlock::PendingTempTag).size(), 22);
}

} // namespace

#include "entry/model/fields/EntryHooks.h"
#include "entry/model/fields/EntryValidation.h"
#include "core/forms/validation/TValControlItem.h"

namespace {

TEST(ScreenStateEngine, RechecksGoThroughTheValidationGroups) {
    ScenarioBuilder b;
    EntryHooks hooks;
    EntryValGroups groups(b.model, &hooks);
    // From here on re-checks go to the validation groups instead of the builder's rechecked list,
    // so the test reads the item's status. The groups must be attached before the first pass.
    b.engine.useValidation(groups);
    b.engine.bindChangeEvents();
    b.deal("I", "N").combo(F::mcbNumOfTradeIn, "1", "1");
    b.ready();
    TValControlItem* vin = groups.item(F::edtTrade1Vin);
    ASSERT_NE(vin, nullptr);
    // Entered as the clerk would, which validates the box and gives it a status to lose.
    b.model.userText(F::edtTrade1Vin, "1HGCM82633A004352");
    EXPECT_EQ(vin->lastStatus(), vsValid);
    b.combo(F::mcbNumOfTradeIn, "0", "0");
    b.engine.ValChange(F::mcbNumOfTradeIn);
    // Disabling the box on the model is not enough: the item turns to vsDisabled only if the
    // re-check reaches its group, and without that it would still report the old vsValid.
    EXPECT_EQ(vin->lastStatus(), vsDisabled);
}

TEST(ScreenStateEngine, ClassBeingEditedFollowsTheClassBoxFocus) {
    ScenarioBuilder b;
    // The engine learns of focus moves through these bindings; without them the flag would not
    // follow the class box.
    b.engine.bindChangeEvents();
    b.model.focus(F::mcbVehicleClass);
    EXPECT_TRUE(b.engine.context().classBeingEdited);
    b.model.focus(F::edVehGVW);
    EXPECT_FALSE(b.engine.context().classBeingEdited);
}

} // namespace

namespace {

// A change that changes nothing on the screen re-checks its sender and only
// the controls that rules set back and forth within the pass (the ownership
// document group's children that later rows override, and edOwn1Soundex).
TEST(ScreenStateEngine, NothingChangedRechecksOnlyTheSenderAndOverriddenControls) {
    ScenarioBuilder b;
    b.deal("I", "N").combo(F::mcbOwnType, "INDIVIDUAL", "I");
    b.ready();
    // The first pass leaves its own entries, which have to go before the change under test is
    // recorded.
    b.rechecked.clear();
    b.engine.ValChange(F::edVehStockNumber);
    EXPECT_EQ(b.engine.lastPassCount(), 1);
    // SetOwnershipDocumentEnabled enables the group's children; O13 and the
    // title-number rule disable two of them again.
    EXPECT_EQ(b.rechecked, (QList<FieldId>{F::edOwn1Soundex, F::mcbAcquisitionRelation, F::edOOSTitleNum,
                                           F::edVehStockNumber}));
}

} // namespace

namespace {

TEST(ScreenStateEngine, CourtesyDeliveryFollowsTheSpecialUseCode) {
    ScenarioBuilder b;
    b.deal("I", "N").combo(FieldId::mcbVehSpecial, "COURTESY", "C");
    b.ready();
    EXPECT_TRUE(b.model.enabled(FieldId::RadioGroupInStateOrOutOfState));
    b.model.setIndex(FieldId::RadioGroupInStateOrOutOfState, 1);
    b.combo(FieldId::mcbVehSpecial, "NONE", "N");
    // Leaving the courtesy code must also undo the choice made in the radio group: its index goes
    // back to -1, no button chosen, so that no hidden answer stays behind.
    b.engine.ValChange(FieldId::mcbVehSpecial);
    EXPECT_FALSE(b.model.enabled(FieldId::RadioGroupInStateOrOutOfState));
    EXPECT_EQ(b.model.index(FieldId::RadioGroupInStateOrOutOfState), -1);
    EXPECT_FALSE(b.model.enabled(FieldId::edtDealer2));
}

} // namespace

namespace {

TEST(ScreenStateEngine, DealRowFieldsComeFromTheShownDealsRow) {
    ScenarioBuilder b;
    QStringList asked;
    // Replaces the builder's row and notes the deal number of every request. Only deal 00001234,
    // the number the builder puts in the snapshot, gets host plate data, so asking for another
    // deal would leave the VIN enabled.
    b.engine.context().dealField = [&asked](const QString& control, const QString& field) {
        asked << control;
        return field == "MultiDate" && control == "00001234" ? QStringLiteral("20") : QString();
    };
    b.deal("I", "CP");
    b.ready();
    EXPECT_FALSE(b.model.enabled(FieldId::edVehVIN)); // host plate data of deal 00001234
    // One pass asks for many fields; after removing repeats a single deal number must be left.
    asked.removeDuplicates();
    EXPECT_EQ(asked, QStringList{"00001234"});
}

TEST(ScreenStateEngine, PendingRenewalStickerButtonsFollowCorrection) {
    ScenarioBuilder b;
    b.engine.context().inCorrection = true;
    // The sticker id equals the one held when correction began, 7 and 7, so its button stays
    // closed. The unsticker id 9 has no equal original set, so that button opens.
    b.engine.context().origStickerId = 7;
    b.snap.StickerId = 7;
    b.snap.UnstickerId = 9;
    b.deal("P", "SR", "RENI");
    b.ready();
    EXPECT_TRUE(b.model.enabled(FieldId::cbRenCorrectionInv));
    EXPECT_FALSE(b.model.enabled(FieldId::sbtnRenSticker)); // same sticker as when correction began
    EXPECT_TRUE(b.model.enabled(FieldId::sbtnRenUnsticker));
    // The engine does not watch the context, so the pass must be run again. Outside correction the
    // pending deal closes the renewal group and the button that was open.
    b.engine.context().inCorrection = false;
    b.engine.ApplyDealStateToScreen();
    EXPECT_FALSE(b.model.enabled(FieldId::gbRenewalInfomation));
    EXPECT_FALSE(b.model.enabled(FieldId::sbtnRenUnsticker));
}

} // namespace
