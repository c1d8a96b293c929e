// The fee-estimation dialog: its rules without a screen, and the dialog on the
// offscreen screen with the real event loop over a deal of the company tables
// (loading the relation work value and jurisdiction, enabling by type of
// registration and number of lienholders, the lienholder check, and the
// save on closing with either button).
#include "host/workflow/dialogs/FeeEstimateRules.h"
#include "host/workflow/dialogs/TTempTagFrm.h"
#include "core/data/RunDealCursor.h"
#include "core/forms/validation/EntryControl.h"
#include "core/forms/controls/TCurrencyEdit.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/shown/ShownDeal.h"
#include "platform/Clock.h"
#include "tests/common/ClerkTyping.h"
#include "tests/support/DealFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace FeeEstimateRules;

namespace {

// Each item is "description|code". Three fixed items plus the thousands from 3000 to 80000, which
// are 78, make 81. Codes 3700 and 3701 keep the two items around 3700 pounds apart.
TEST(FeeEstimateRules, GrossWeightListHasTheThreeFixedItemsThenEveryThousand) {
    const QStringList items = GrossWeightItems();
    ASSERT_EQ(items.size(), 81);
    EXPECT_EQ(items.mid(0, 4), (QStringList{"-3700|3700", "+3700|3701", "00N/A|0", "03000|3000"}));
    EXPECT_EQ(items.last(), "80000|80000");
}

// Checks for each field and registration type whether a blank value counts as missing. For
// example, Sticker is tested for a new issue but not for a plain transfer, while Plate is tested
// even with no type chosen.
TEST(FeeEstimateRules, RequiredFieldsFollowTheTypeOfRegistration) {
    struct Case {
        Field field;
        bool none, newIssue, transfer, renewal;
    };
    const Case cases[] = {
        {Field::SalesPrice, true, true, true, true},
        {Field::Plate, true, true, true, true},
        {Field::NewClass, true, true, true, true},
        {Field::Sticker, false, true, false, true},
        {Field::RegistrationPeriod, false, true, false, true},
        {Field::ExpirationDate, false, false, true, true},
        {Field::PreviousClass, false, false, true, true},
        {Field::TransferVin, false, false, true, true},
    };
    for (const Case& c : cases) {
        // The field number is printed on failure because all rows of the table share these four
        // lines.
        EXPECT_EQ(BlankTestApplies(c.field, RegType::None), c.none) << int(c.field);
        EXPECT_EQ(BlankTestApplies(c.field, RegType::NewIssue), c.newIssue) << int(c.field);
        EXPECT_EQ(BlankTestApplies(c.field, RegType::Transfer), c.transfer) << int(c.field);
        EXPECT_EQ(BlankTestApplies(c.field, RegType::RenewalTransfer), c.renewal) << int(c.field);
    }
    // Without a type there is no enabling rule at all, which differs from a rule that disables
    // everything.
    EXPECT_FALSE(EnablingFor(RegType::None).has_value());
    // The first argument is which lien code is meant, the second the number of lienholders. A
    // number not yet chosen still asks for the first code; the second code is asked for only with
    // "2".
    EXPECT_TRUE(LienCodeChecked(1, "") && LienCodeChecked(1, "1") && !LienCodeChecked(1, "N"));
    EXPECT_TRUE(LienCodeChecked(2, "2") && !LienCodeChecked(2, "1") && !LienCodeChecked(2, "N"));
}

// The work value is five characters wide with the relation in the fourth. An empty stored value
// keeps the initial "YNN  ", a short one replaces it and is padded, so "YN" does not inherit the
// third "N", and a sixth character is cut off.
TEST(FeeEstimateRules, WorkValueAndTradeBody) {
    EXPECT_EQ(WorkValueAfterLoad(InitialWorkValue(), ""), "YNN  ");
    EXPECT_EQ(WorkValueAfterLoad(InitialWorkValue(), "YN"), "YN   ");
    EXPECT_EQ(WorkValueAfterLoad(InitialWorkValue(), "YNNBXZ"), "YNNBX");
    EXPECT_EQ(WithRelation("YN   ", "C"), "YN C ");
    EXPECT_EQ(RelationOf("YNNB "), "B");
    // The trade body is a yyyyMMdd date, a slash and the jurisdiction. Without the slash no
    // jurisdiction is found, even if the text looks like one.
    EXPECT_EQ(JurisdictionOfTradeBody("20260101/VA"), "VA");
    EXPECT_EQ(JurisdictionOfTradeBody("VA"), "");
    EXPECT_EQ(TradeBodyOf(QDate(2026, 3, 4), "DE"), "20260304/DE");
}

// Adds to the deal fixture the lists that the dialog reads: states, plate types and lienholders. A
// test calls addDeal, opens a cursor on A0000001, constructs the form and then calls show, in that
// order, so that the form finds the deal when it loads.
class FeeEstimateDialogTest : public DealFixture {
protected:
    void SetUp() override {
        DealFixture::SetUp();
        // Written after the base SetUp, under the directories AppPaths names. The three lines are
        // the three jurisdictions counted in the loading test.
        testing_support::writeFile(AppPaths->TblsDir + "/StateCode.dat", "DE\r\nMD\r\nVA\r\n");
        db::Table plates(AppPaths->TblsDir, "PlateXfr");
        plates.open();
        for (const char* code : {"PC", "TK"}) {
            plates.append();
            plates["PlateTypeCode"].setAsString(code);
            plates["Description"].setAsString(QString(code) + " PLATES");
            plates.post();
        }
        db::Table liens(AppPaths->DataDir, "Lien");
        liens.open();
        // These two codes are the ones the lienholder check can find; the tests use others as
        // unknown codes.
        for (const char* code : {"12345", "67890"}) {
            liens.append();
            liens["LienCode"].setAsString(code);
            liens["Name"].setAsString("BANK " + QString(code));
            liens.post();
        }
    }

    // A new-issue deal the dialog can accept as it stands, with `more` over it.
    void addDeal(const QList<std::pair<QString, QString>>& more = {}) {
        QList<std::pair<QString, QString>> values{{"Control", "A0000001"}, {"PlateTagCode", "N"},
                                                  {"RegMonths", "24"},     {"VehGrossWeight", "3700"},
                                                  {"Plate", "1AB0001"},    {"Lien1FirstName", "S0000001"},
                                                  {"LienNames", "N"}};
        for (const auto& v : more) {
            // The default for the same field is removed before the new value is added, so each
            // name occurs once. Passing LienNames "2" replaces "N" and leaves the other defaults
            // alone.
            values.removeIf([&](const auto& p) { return p.first == v.first; });
            values.append(v);
        }
        addRegt(values);
        // The plate type is kept in the detail record, so it is written separately from the deal
        // values.
        ShownDeal::Detail(*module_).edit();
        ShownDeal::Detail(*module_)["PlateType"].setAsString("PC");
        ShownDeal::Detail(*module_).post();
        // Leaves the deal table standing on the new record. A failed ASSERT returns from this
        // helper only, and the calling test goes on.
        ASSERT_TRUE(deals().locate("Control", "A0000001"));
    }

    void show(TTempTagFrm& form) {
        // 1500000 cents is a price of 15000.00. A zero price counts as missing and would keep OK
        // off in every test that expects it on.
        form.ceCost->SetCents(1500000);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // Runs the events still queued by showing and activating the window before the test reads
        // any control.
        QApplication::processEvents();
    }
    // The clerk picks the item with `code` in `box`.
    static void choose(TMapComboBox* box, const QString& code) {
        box->SelectCode(code);
        // Emitted by hand so that the handlers connected to the signal run as they would after a
        // pick by the clerk.
        emit box->changed();
    }
    // Reads the value as it would be stored, not the text displayed in the box.
    static QString code(TMapComboBox* box) { return EntryControl::forWidget(box)->storageValue(); }

    // Fixes today at 14 May 2026. The expected "20260514/" trade bodies and the reset expiration
    // date depend on it.
    plat::ScopedFixedClock clock_{QDateTime(QDate(2026, 5, 14), QTime(10, 0))};
};

TEST_F(FeeEstimateDialogTest, LoadsTheDealAndEnablesOkWhenComplete) {
    // The fourth character of "YNNB" supplies the relation B, and the part after the slash
    // supplies the jurisdiction VA.
    addDeal({{"RepPlateType", "YNNB"}, {"TradeBody", "20250101/VA"}});
    RunDealCursor estimated("A0000001");
    TTempTagFrm form(*module_, estimated);
    show(form);
    EXPECT_EQ(form.windowTitle(), "Fee Estimation");
    EXPECT_EQ(code(form.mcbPlateTagCode), "N");
    EXPECT_EQ(form.mcbVehGVW->SelectedDescription(), "-3700");
    EXPECT_EQ(code(form.mcbTagStickerNewVehicleClass), "PC");
    EXPECT_EQ(form.cbOwnerTypeAcquJudiriction->currentText(), "VA");
    EXPECT_EQ(form.cbOwnerTypeOwnershipDocJurisdiction->count(), 3);
    EXPECT_EQ(code(form.cbOwnerTypeAcquisitionRelation), "B");
    EXPECT_EQ(form.WorkValue(), "YNNB ");
    EXPECT_TRUE(form.btnOk->isEnabled());
    // A zero sales price is missing.
    form.ceCost->SetCents(0);
    // The amount was set from code and not typed, so the check of this control is run explicitly.
    form.RecheckControl(form.ceCost);
    EXPECT_FALSE(form.btnOk->isEnabled());
    form.reject();
}

TEST_F(FeeEstimateDialogTest, EmptyRepPlateTypeGetsTheRelationInTheFourthPlace) {
    addDeal();
    RunDealCursor estimated("A0000001");
    TTempTagFrm form(*module_, estimated);
    show(form);
    EXPECT_EQ(form.WorkValue(), "YNN  ");
    choose(form.cbOwnerTypeAcquisitionRelation, "E");
    EXPECT_EQ(form.WorkValue(), "YNNE ");
    form.accept();
    // Padded to five before comparing, so the test does not depend on whether trailing blanks
    // survive in the stored field.
    EXPECT_EQ(dealValue("A0000001", "RepPlateType").leftJustified(5, ' '), "YNNE ");
}

TEST_F(FeeEstimateDialogTest, ShortRepPlateTypeIsPaddedWithBlanks) {
    addDeal({{"RepPlateType", "YN"}});
    RunDealCursor estimated("A0000001");
    TTempTagFrm form(*module_, estimated);
    show(form);
    EXPECT_EQ(form.WorkValue(), "YN   ");
    EXPECT_EQ(code(form.cbOwnerTypeAcquisitionRelation), "");
    // The relation goes to the fourth place even though the third is blank, giving "YN A " and not
    // "YNA  ".
    choose(form.cbOwnerTypeAcquisitionRelation, "A");
    EXPECT_EQ(form.WorkValue(), "YN A ");
    form.reject();
}

TEST_F(FeeEstimateDialogTest, NewIssueClearsTransferFieldsAndMakesThemOptional) {
    // Starts as a transfer with the fields a transfer requires filled in. RegMonths is left blank
    // because a transfer does not need the period, and OK must still be on.
    addDeal({{"PlateTagCode", "T"}, {"RegMonths", ""}, {"PlateExpDate", "20270131"}, {"Lien2FirstName", "OLDVIN"}});
    ShownDeal::Detail(*module_).edit();
    ShownDeal::Detail(*module_)["OldPlateType"].setAsString("TK");
    ShownDeal::Detail(*module_).post();
    RunDealCursor estimated("A0000001");
    TTempTagFrm form(*module_, estimated);
    show(form);
    // The deal already holds "T"; choosing it again runs the handlers for that type.
    choose(form.mcbPlateTagCode, "T");
    EXPECT_FALSE(form.mcbRegistrationPeriod->isEnabled());
    EXPECT_TRUE(form.edtVINOriginal->isEnabled());
    EXPECT_EQ(code(form.mcbTagStickerPreviousVehicleClass), "TK");
    EXPECT_TRUE(form.btnOk->isEnabled());

    choose(form.mcbPlateTagCode, "N");
    EXPECT_TRUE(form.mcbRegistrationPeriod->isEnabled());
    EXPECT_FALSE(form.deTagStickerCurrentExpirationDate->isEnabled());
    // The disabled date goes back to today on the fixed clock and is not blanked, unlike the class
    // and the VIN below.
    EXPECT_EQ(form.deTagStickerCurrentExpirationDate->GetDate(), QDate(2026, 5, 14));
    EXPECT_FALSE(form.mcbTagStickerPreviousVehicleClass->isEnabled());
    EXPECT_EQ(form.mcbTagStickerPreviousVehicleClass->currentIndex(), -1);
    EXPECT_FALSE(form.edtVINOriginal->isEnabled());
    EXPECT_TRUE(form.edtVINOriginal->text().isEmpty());
    // The period is required for a new issue; once chosen OK is enabled
    // without the transfer fields.
    EXPECT_FALSE(form.btnOk->isEnabled());
    choose(form.mcbRegistrationPeriod, "12");
    EXPECT_TRUE(form.btnOk->isEnabled());
    form.reject();
}

TEST_F(FeeEstimateDialogTest, NoneLienholdersEmptiesBothCodesAndMakesThemOptional) {
    // Both codes exist in the Lien table, so OK is on at the start and the later changes come from
    // the number of lienholders alone.
    addDeal({{"LienNames", "2"}, {"Lien1Code", "12345"}, {"Lien2Code", "67890"}});
    RunDealCursor estimated("A0000001");
    TTempTagFrm form(*module_, estimated);
    show(form);
    EXPECT_TRUE(form.btnOk->isEnabled());
    choose(form.mcbLienNames, "N");
    EXPECT_TRUE(form.edtLien1->text().isEmpty());
    EXPECT_TRUE(form.edtLien2->text().isEmpty());
    EXPECT_FALSE(form.edtLien1->isEnabled());
    EXPECT_FALSE(form.edtLien2->isEnabled());
    EXPECT_TRUE(form.btnOk->isEnabled());
    // The codes were emptied and not just disabled, so going back to one lienholder does not bring
    // 12345 back.
    choose(form.mcbLienNames, "1");
    EXPECT_TRUE(form.edtLien1->isEnabled());
    EXPECT_FALSE(form.edtLien2->isEnabled());
    EXPECT_FALSE(form.btnOk->isEnabled()); // the first code is now needed
    form.reject();
}

TEST_F(FeeEstimateDialogTest, UnknownLienCodeKeepsOkOff) {
    addDeal({{"LienNames", "1"}});
    RunDealCursor estimated("A0000001");
    TTempTagFrm form(*module_, estimated);
    show(form);
    struct Case {
        const char* typed;
        bool ok;
    };
    // "1234" is the start of a known code and must still fail, since the whole code has to match.
    // The last case checks that quotes and spaces are looked up as plain text.
    for (const Case& c : {Case{"", false}, Case{"99999", false}, Case{"1234", false}, Case{"12345", true},
                          Case{"' OR 1=1 --", false}}) {
        form.edtLien1->setFocus();
        form.edtLien1->selectAll();
        // Clears what the previous round typed. For the first case nothing follows, so it tests
        // the blank field itself.
        QTest::keyClick(form.edtLien1, Qt::Key_Delete);
        testing_support::typeAsClerk(form.edtLien1, c.typed);
        EXPECT_EQ(form.btnOk->isEnabled(), c.ok) << c.typed;
    }
    form.reject();
}

// A weight of 0 is a real item of the list, shown as "00N/A", so it passes as filled in, whereas a
// sales price of 0 counts as missing.
TEST_F(FeeEstimateDialogTest, NotApplicableWeightPassesTheBlankTest) {
    addDeal({{"VehGrossWeight", "0"}});
    RunDealCursor estimated("A0000001");
    TTempTagFrm form(*module_, estimated);
    show(form);
    EXPECT_EQ(form.mcbVehGVW->SelectedDescription(), "00N/A");
    EXPECT_TRUE(form.btnOk->isEnabled());
    form.reject();
}

TEST_F(FeeEstimateDialogTest, CancelStillSavesTheDealWithTradeBodyAndRepPlateType) {
    addDeal({{"TradeBody", "20250101/VA"}});
    RunDealCursor estimated("A0000001");
    TTempTagFrm form(*module_, estimated);
    show(form);
    // This box is read by its text, so the item is found by text and not through choose().
    form.cbOwnerTypeAcquJudiriction->setCurrentIndex(form.cbOwnerTypeAcquJudiriction->findText("DE"));
    choose(form.cbOwnerTypeAcquisitionRelation, "F");
    form.edtPlate->setFocus();
    // With everything selected, the typed plate replaces the old 1AB0001 and is not added to it.
    form.edtPlate->selectAll();
    testing_support::typeAsClerk(form.edtPlate, "9ZZ9999");
    QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // Both halves change on saving: the date becomes today and the jurisdiction the one just
    // picked. The old 20250101 is not kept.
    EXPECT_EQ(dealValue("A0000001", "TradeBody"), "20260514/DE");
    EXPECT_EQ(dealValue("A0000001", "RepPlateType").leftJustified(5, ' '), "YNNF ");
    EXPECT_EQ(dealValue("A0000001", "Plate"), "9ZZ9999");
    EXPECT_EQ(dealValue("A0000001", "RegMonths"), "24"); // unchanged fields stay
}

} // namespace

namespace {

TEST_F(FeeEstimateDialogTest, DeactivatingTheDialogSavesTheDeal) {
    addDeal();
    RunDealCursor estimated("A0000001");
    TTempTagFrm form(*module_, estimated);
    show(form);
    form.activateWindow();
    // The dialog must really be active first, or activating the other window would not deactivate
    // it and nothing would be saved.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    choose(form.cbOwnerTypeAcquisitionRelation, "D");
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Read before reject(), because closing saves as well and would hide a missing save on
    // deactivation.
    EXPECT_EQ(dealValue("A0000001", "RepPlateType").leftJustified(5, ' '), "YNND ");
    // Only the date part is compared, as this test picks no jurisdiction.
    EXPECT_TRUE(dealValue("A0000001", "TradeBody").startsWith("20260514/"));
    form.reject();
}

} // namespace
