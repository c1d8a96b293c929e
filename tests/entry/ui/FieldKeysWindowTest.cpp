// The entry window's field key handlers and page focus under the offscreen
// platform with the real event loop: capitals in the city and county boxes,
// digits only in the number edits, the combo-box keys, the focus on a page
// change and through the jump panels, and a hidden active page.

#include "core/data/TRegDataModule.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/actions/RegEntryController.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/shown/ShownDeal.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "platform/UiServices.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/RegFixture.h"
#include "tests/support/ShownEntryWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QTabWidget>
#include <QTest>

using F = FieldId;

class FieldKeysWindowTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        ShownDeal::Table(*module_).open();
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        addDeal(regt, {{"Control", "K1"}, {"PlateTagCode", "N"}, {"TransType", "REGT"},
                       {"TransactionStatus", "I"}, {"Own1Type", "I"}, {"OwnNames", "1"},
                       {"Own1FirstName", "JOHN"}, {"Own1LastName", "PUBLIC"}, {"VehMake", "FORD"}});
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", "K1"}});
        module_->EditList = {{"K1", 'I'}};
        ASSERT_TRUE(shown_.open(*module_, QSize(1000, 700)));
        area_ = shown_.area;
        window_ = shown_.window;
    }
    void TearDown() override {
        shown_.close();
        RegFixture::TearDown();
    }

    FieldModel& model() { return window_->session().model(); }
    QWidget* widget(FieldId id) { return window_->binder().widget(id); }
    // Shows the field's page and gives it the focus, opened for the test;
    // the screen rules are held off, else the change events of the typing
    // would close the field again on this deal.
    QWidget* focusField(FieldId id) {
        window_->session().engine().SetScreenReady(false);
        const EntryPage page = ControlRegistry::def(id).page;
        model().setVisible(RegEntryController::sheetOf(page), true);
        model().setEnabled(RegEntryController::sheetOf(page), true);
        window_->RegEntryPageControl->setCurrentIndex(int(page) - 1);
        model().setEnabled(id, true);
        model().setVisible(id, true);
        QWidget* w = widget(id);
        w->setFocus();
        QCoreApplication::processEvents();
        return w;
    }
    // The widget keys go to: an editable box's edit.
    static QWidget* keyTarget(QWidget* w) {
        auto* combo = qobject_cast<QComboBox*>(w);
        return combo && combo->lineEdit() ? combo->lineEdit() : w;
    }

    plat::ScopedScriptedUi ui_;
    ShownEntryWindow shown_;
    QMdiArea* area_ = nullptr;
    QPointer<RegEntryWindow> window_;
};

TEST_F(FieldKeysWindowTest, TypedCharactersFollowTheFieldsKeyHandler) {
    const struct {
        FieldId field;
        const char* typed;
        const char* shown;
    } cases[]{
        {F::cbOwn1County, "baltimore co", "BALTIMORE CO"},  // upper case
        {F::cbLienholder1Name, "first bank", "FIRST BANK"},
        {F::cbVehMake, "hond", "HOND"},
        {F::edVehPolicyNumber, "ab-12x", "AB12X"},          // upper case, the form drops "-"
        {F::edVehMileage, "12a,3.4 5", "12345"},            // digits only
        {F::edFEIN, "52x1234567", "521234567"},
        {F::edRenNewExpirationYear, "20y27", "2027"},
        {F::edOwn1FirstMiddleCompany, "john! q-", "JOHN Q-"}, // capitals as typed, the form drops "!"
        {F::edOwn1Soundex, "s123456789012", "S123456789012"},
        {F::edOwn1Street, "5 elm st/b", "5 ELM ST/B"},
        {F::edVehStockNumber, "a12 #b", "a12 #b"},          // no field handler
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ControlRegistry::nameOf(c.field).toStdString());
        QWidget* w = focusField(c.field);
        ASSERT_TRUE(w);
        // What the deal holds is typed over.
        QTest::keyClick(keyTarget(w), Qt::Key_A, Qt::ControlModifier);
        testing_support::typeAsClerk(keyTarget(w), QString::fromLatin1(c.typed));
        EXPECT_EQ(model().text(c.field), QString::fromLatin1(c.shown));
    }
    // Backspace still edits a number field.
    QWidget* mileage = focusField(F::edVehMileage);
    QTest::keyClick(mileage, Qt::Key_Backspace);
    EXPECT_EQ(model().text(F::edVehMileage), "1234");
}

TEST_F(FieldKeysWindowTest, ComboKeysDropTheListAndClearTheChoice) {
    // Down drops a plain box's list.
    model().setItems(F::cbOwn1County, {"BALTIMORE", "HOWARD"});
    auto* county = qobject_cast<QComboBox*>(focusField(F::cbOwn1County));
    ASSERT_TRUE(county);
    QTest::keyClick(keyTarget(county), Qt::Key_Down);
    EXPECT_TRUE(county->view()->isVisible());
    county->hidePopup();
    // Backspace clears a plain box's selection; its text stays for the key.
    model().setText(F::cbOwn1County, "HOWARD");
    ASSERT_EQ(county->currentIndex(), 1);
    county->lineEdit()->end(false);
    QTest::keyClick(keyTarget(county), Qt::Key_Backspace);
    EXPECT_EQ(county->currentIndex(), -1);
    EXPECT_EQ(model().text(F::cbOwn1County), "HOWAR");
    // Delete clears a mapped box's choice and value.
    auto* type = qobject_cast<TMapComboBox*>(focusField(F::mcbOwnType));
    ASSERT_TRUE(type);
    model().selectCode(F::mcbOwnType, "C");
    ASSERT_EQ(type->closedText(), "COMPANY");
    QTest::keyClick(type, Qt::Key_Delete);
    EXPECT_EQ(model().code(F::mcbOwnType), "");
    EXPECT_EQ(type->currentIndex(), -1);
    // Enter moves on from a combo box.
    QTest::keyClick(type, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), type);
}

TEST_F(FieldKeysWindowTest, ChosenPageRunsItsChangeWorkAndTakesTheFocus) {
    int periodChanges = 0;
    window_->session().hooks().addChangeHandler(F::mcbTagStickerCurrentRegistrationPeriod,
                                                [&](FieldModel&, FieldId) { ++periodChanges; });
    // The fields are opened for the test with the screen rules held off, else
    // the exit of the box the page move leaves would close them again.
    window_->session().engine().SetScreenReady(false);
    for (FieldId id : {F::mcbPlateTagCode, F::deTagStickerCurrentExpirationDate})
        model().setEnabled(id, false);
    model().setEnabled(F::cbCorrectionInv, true);
    model().setVisible(F::cbCorrectionInv, true);
    model().setVisible(F::TagStickerSheet, true);
    window_->RegEntryPageControl->setCurrentIndex(4);
    EXPECT_EQ(model().activePage(), EntryPage::TagSticker);
    EXPECT_EQ(periodChanges, 1);
    EXPECT_EQ(QApplication::focusWidget(), widget(F::cbCorrectionInv)) << "the first enabled of the page's list";

    // A page without its own list: its first enabled field.
    model().setVisible(F::BeneficiarySheet, true);
    model().setEnabled(F::edBeneFName, true);
    model().setVisible(F::edBeneFName, true);
    window_->RegEntryPageControl->setCurrentIndex(9);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_TRUE(window_->sheet(EntryPage::Beneficiary)->isAncestorOf(focused));
    EXPECT_EQ(periodChanges, 1);

    // FocusFirstEnabled skips disabled fields and does nothing without one.
    model().setEnabled(F::edOwn1Street, false);
    window_->RegEntryPageControl->setCurrentIndex(0);
    model().setEnabled(F::edOwn1Zip, true);
    EXPECT_TRUE(window_->FocusFirstEnabled({F::edOwn1Street, F::edOwn1Zip}));
    EXPECT_EQ(QApplication::focusWidget(), widget(F::edOwn1Zip));
    // Leaving the owner type applied the screen rules again.
    model().setEnabled(F::edOwn1Street, false);
    EXPECT_FALSE(window_->FocusFirstEnabled({F::edOwn1Street}));
    EXPECT_EQ(QApplication::focusWidget(), widget(F::edOwn1Zip));
}

// Tab from the page's last box goes on to the next page; a focus the
// program moves onto the page's end (a focused box it disables) does not.
TEST_F(FieldKeysWindowTest, JumpPanelCarriesTheFocusToTheNextPage) {
    model().setVisible(F::VehicleSheet, true);
    window_->RegEntryPageControl->setCurrentIndex(0);
    auto* jump = window_->sheet(EntryPage::Owner)->findChild<QWidget*>("OwnerJumpPanel");
    ASSERT_TRUE(jump);
    jump->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(model().activePage(), EntryPage::Owner) << "no key of the clerk's moved on";
    QWidget* last = jump->previousInFocusChain();
    while (last && last != jump
           && !((last->focusPolicy() & Qt::TabFocus) && last->isEnabled() && last->isVisibleTo(window_.get())))
        last = last->previousInFocusChain();
    ASSERT_TRUE(last && last != jump && window_->sheet(EntryPage::Owner)->isAncestorOf(last));
    last->setFocus(Qt::TabFocusReason);
    QTest::keyClick(last, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(model().activePage(), EntryPage::Vehicle) << "an open deal that is no lease goes on to the vehicle";
    EXPECT_EQ(window_->RegEntryPageControl->currentIndex(), 2);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_TRUE(window_->sheet(EntryPage::Vehicle)->isAncestorOf(focused));
}

TEST_F(FieldKeysWindowTest, HidingTheActivePageShowsTheFirstVisibleOne) {
    model().setVisible(F::VehicleSheet, true);
    window_->RegEntryPageControl->setCurrentIndex(2);
    ASSERT_EQ(model().activePage(), EntryPage::Vehicle);
    model().setVisible(F::OwnerSheet, true);
    model().setVisible(F::VehicleSheet, false);
    EXPECT_EQ(model().activePage(), EntryPage::Owner);
    EXPECT_EQ(window_->RegEntryPageControl->currentIndex(), 0);
    EXPECT_TRUE(ui_->shown().isEmpty()) << "no question on the program's page move";
}
