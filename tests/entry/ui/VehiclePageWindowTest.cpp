// The vehicle page and the Safety Inspection page in the entry window under
// the offscreen platform: the trade-ins in reading order, the groups
// following the rules, the two station groups side by side, and typing over
// a VIN's "?" placeholders. With PLOVAN_SCREENSHOT_DIR
// set, the two pages are saved as pictures there for review.

#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "platform/UiServices.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/RegFixture.h"
#include "tests/support/ShownEntryWindow.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QTabWidget>
#include <QTest>

using testing_support::waitFor;

using F = FieldId;

// Opens one seeded deal in the shown entry window and checks that the widgets follow the session's
// model. The tests mostly change the model, by picking a code, hiding a field or setting a
// caption, and then read positions, visibility and text from the widgets. The last test also goes
// the other way, from keystrokes to the model. The deal must be in both tables and in EditList
// before the window opens. shown_ opens and closes the window, while area_ and window_ are only
// shortcuts to what it holds.
class VehiclePageWindowTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        ShownDeal::Table(*module_).open();
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        addDeal(regt, {{"Control", "V1"}, {"PlateTagCode", "N"}, {"TransType", "REGT"},
                       {"TransactionStatus", "I"}, {"Own1Type", "I"}, {"OwnNames", "1"},
                       {"Own1FirstName", "JOHN"}, {"Own1LastName", "PUBLIC"}, {"VehMake", "FORD"}});
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", "V1"}});
        module_->EditList = {{"V1", 'I'}};
        // If the window does not open, the test body is skipped and window_ stays null; TearDown
        // still runs.
        ASSERT_TRUE(shown_.open(*module_, QSize(1200, 900)));
        area_ = shown_.area;
        window_ = shown_.window;
    }
    void TearDown() override {
        // The window works on the fixture's module_, so it is closed before the base class cleans
        // up.
        shown_.close();
        RegFixture::TearDown();
    }

    // The tab whose caption is `caption` (its Alt key's mark left out).
    int tabOf(const QString& caption) {
        // A tab captioned &Vehicle is found as Vehicle. Hidden tabs are still counted, so their
        // index can be found before they are shown.
        for (int i = 0; i < window_->RegEntryPageControl->count(); ++i)
            if (window_->RegEntryPageControl->tabText(i).remove(u'&') == caption)
                return i;
        // Callers must expect -1 when no tab has the caption.
        return -1;
    }
    void shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("PLOVAN_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        window_->grab().save(dir + u'/' + name);
    }

    // Declared before shown_, so the scripted dialogs are in place before the window exists and
    // until after it is gone.
    plat::ScopedScriptedUi ui_;
    ShownEntryWindow shown_;
    QMdiArea* area_ = nullptr;
    QPointer<RegEntryWindow> window_;
};

TEST_F(VehiclePageWindowTest, TradeInsInReadingOrderAndStationGroupsSideBySide) {
    EXPECT_EQ(window_->binder().mismatches(), QStringList{});
    window_->RegEntryPageControl->setCurrentIndex(tabOf("Vehicle"));
    // Two trade-ins are chosen so that the second one's boxes are in use when their positions are
    // read.
    window_->session().model().userSelectCode(F::mcbNumOfTradeIn, "2");
    QCoreApplication::processEvents();
    const auto widget = [&](const char* name) { return window_->findChild<QWidget*>(name); };
    // The boxes may sit in different containers, where plain y() values have different origins.
    // Mapping to the window gives them one scale.
    const auto top = [&](const char* name) { return widget(name)->mapTo(window_, QPoint()).y(); };
    // The deal and its trade-ins read down one column: the count of
    // trade-ins, then the first trade-in, then the second.
    auto* deal = window_->findChild<QGroupBox*>("gbDeal");
    auto* trade = window_->findChild<QGroupBox*>("gbTradeIn");
    ASSERT_TRUE(deal && trade);
    EXPECT_EQ(deal->x(), trade->x());
    EXPECT_LT(top("mcbNumOfTradeIn"), top("edtTrade1Vin"));
    EXPECT_LT(top("edtTrade1Vin"), top("edtTrade1Title"));
    EXPECT_LT(top("ceTrade1Amt"), top("edtTrade2Vin"));
    // The first trade-in's "Title #:" is its own label control.
    auto* titleCaption = qobject_cast<QLabel*>(widget("lblTrade1TitleNo"));
    ASSERT_TRUE(titleCaption);
    EXPECT_EQ(titleCaption->text(), "Title #:");
    EXPECT_EQ(titleCaption->buddy(), widget("edtTrade1Title"));
    shoot("vehicle-page.png");

    // The model shows the page's contents and setTabVisible shows its tab; the test does both
    // itself instead of relying on a deal that calls for the page.
    window_->session().model().setVisible(F::SafetyInspectionSheet, true);
    const int si = tabOf("Safety Inspection");
    ASSERT_GE(si, 0);
    window_->RegEntryPageControl->setTabVisible(si, true);
    window_->RegEntryPageControl->setCurrentIndex(si);
    QCoreApplication::processEvents();
    auto* vehicle = window_->findChild<QGroupBox*>("grpSIVehInfo");
    auto* station = window_->findChild<QGroupBox*>("gbStationInfo");
    ASSERT_TRUE(vehicle && station);
    // geometry() is relative to the parent, so the comparison that follows means something only if
    // both groups share one.
    EXPECT_EQ(vehicle->parentWidget(), station->parentWidget());
    // right() is the last pixel inside the box, so boxes that touch still pass: one at x 0 and 400
    // wide has right() 399, and its neighbour may start at 400.
    EXPECT_LT(vehicle->geometry().right(), station->geometry().left());
    EXPECT_TRUE(vehicle->isAncestorOf(window_->findChild<QWidget*>("mcbSITagType")));
    shoot("safety-inspection-page.png");
}

TEST_F(VehiclePageWindowTest, InsuranceInspectionSalvageAndHovGroups) {
    // isVisible() is true only if every ancestor is shown too, so the Vehicle tab has to be the
    // current one for the checks below.
    window_->RegEntryPageControl->setCurrentIndex(tabOf("Vehicle"));
    QCoreApplication::processEvents();
    const auto widget = [&](const char* name) { return window_->findChild<QWidget*>(name); };
    auto* insurance = window_->findChild<QGroupBox*>("gbInsurance");
    auto* inspection = window_->findChild<QGroupBox*>("gbInspection");
    ASSERT_TRUE(insurance && inspection);
    // isAncestorOf accepts any depth, so a field may sit in a nested container within the group.
    for (const char* name : {"mcbVehInsuranceCompany", "mcbVehMVAInsuranceCode", "edVehPolicyNumber",
                             "deInsuranceEffectiveDate"})
        EXPECT_TRUE(insurance->isAncestorOf(widget(name))) << name;
    for (const char* name : {"dmeVehSafetyInspectionDate", "dmeVehEmissionsInspectionDate", "edSICertID",
                             "edVehTitleNo", "ckbInsOverride"})
        EXPECT_TRUE(inspection->isAncestorOf(widget(name))) << name;
    // One column, the insurance first.
    EXPECT_EQ(insurance->x(), inspection->x());
    EXPECT_LT(insurance->geometry().bottom(), inspection->geometry().top());

    // The salvage certificate's number and change button on one line.
    auto* certificate = window_->findChild<QGroupBox*>("gbSalvageCertificateInv");
    ASSERT_TRUE(certificate);
    // The group and the field are shown separately, since showing a group does not bring back a
    // field hidden on its own.
    window_->session().model().setVisible(F::gbSalvageCertificateInv, true);
    window_->session().model().setVisible(F::edtSalvageCertNum, true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(certificate->isVisible());
    EXPECT_EQ(widget("edtSalvageCertNum")->geometry().center().y(),
              widget("sbtnChgSalvageNum")->geometry().center().y());
    EXPECT_LT(widget("edtSalvageCertNum")->geometry().right(), widget("sbtnChgSalvageNum")->geometry().left());
    // A group the rules hide is hidden with everything in it.
    window_->session().model().setVisible(F::gbSalvageCertificateInv, false);
    // No events are run first: hiding has to take effect as soon as the model changes. The number
    // field was not hidden itself, and is out of sight only through its group.
    EXPECT_FALSE(certificate->isVisible());
    EXPECT_FALSE(widget("edtSalvageCertNum")->isVisible());

    // The HOV box and the permit box it refills on one line.
    window_->session().model().setVisible(F::cbxHOV, true);
    window_->session().model().setVisible(F::cbATVPermit, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(widget("cbxHOV")->parentWidget(), widget("cbATVPermit")->parentWidget());
    // The two boxes may differ in height, so their centers may be up to 4 pixels apart.
    EXPECT_NEAR(widget("cbxHOV")->geometry().center().y(), widget("cbATVPermit")->geometry().center().y(), 4);
    EXPECT_LT(widget("cbxHOV")->geometry().right(), widget("cbATVPermit")->geometry().left());

    // A field takes its caption and the buttons beside it along when it hides.
    const auto captionOf = [&](QWidget* field) -> QLabel* {
        // Finds the caption by its buddy link, not by its text or place. Only labels that share
        // the field's parent are looked at, and a field without one gives null.
        for (QLabel* label : field->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == field)
                return label;
        return nullptr;
    };
    QLabel* policyCaption = captionOf(widget("edVehPolicyNumber"));
    ASSERT_TRUE(policyCaption);
    EXPECT_EQ(policyCaption->text(), "Policy Number:");
    window_->session().model().setVisible(F::edVehPolicyNumber, false);
    // isHidden() looks at the label's own state, so this shows that the caption itself was hidden
    // and not merely something around it.
    EXPECT_TRUE(policyCaption->isHidden());
    window_->session().model().setVisible(F::edVehPolicyNumber, true);
    EXPECT_FALSE(policyCaption->isHidden());
    window_->session().model().setVisible(F::edtSalvageCertNum, false);
    // The certificate group is still hidden from above, so isVisible() would be false whatever
    // happened to the button. isHidden() shows that the button went with its field.
    EXPECT_TRUE(widget("sbtnChgSalvageNum")->isHidden());
    // A caption the rules set shows at once.
    window_->session().model().setCaption(F::gbInspection, "Inspection/Title");
    EXPECT_EQ(inspection->title(), "Inspection/Title");
    window_->session().model().setCaption(F::lblATVPermit, "Permit:");
    EXPECT_EQ(qobject_cast<QLabel*>(widget("lblATVPermit"))->text(), "Permit:");
}

TEST_F(VehiclePageWindowTest, TypingOverThePlaceholdersOfTheVin) {
    window_->RegEntryPageControl->setCurrentIndex(tabOf("Vehicle"));
    auto* vin = window_->findChild<QLineEdit*>("edVehVIN");
    ASSERT_TRUE(vin);
    EXPECT_EQ(vin->maxLength(), 17);
    EXPECT_EQ(vin->toolTip(), "Must be 17 characters for Motor Vehicles");
    // The placeholders are at positions 8 and 16, counted from 0, in a text that is already 17
    // characters long. Typing has to replace them, as the box has no room for more.
    window_->session().model().setText(F::edVehVIN, "1HGCM826?3A00435?");
    vin->setFocus();
    ASSERT_TRUE(waitFor([&] { return vin->hasFocus(); }));
    // Gaining the focus selects the first placeholder. selectionStart() is -1 while nothing is
    // selected, so the wait cannot end too early.
    ASSERT_TRUE(waitFor([&] { return vin->selectionStart() == 8; })) << vin->selectionStart();
    QTest::keyClick(vin, Qt::Key_3);
    // The two literals join into one string; the break marks where the typed 3 took the place of
    // the first placeholder. The selection has then jumped to the next one, at 16.
    EXPECT_EQ(window_->session().model().text(F::edVehVIN), "1HGCM8263" "3A00435?");
    EXPECT_EQ(vin->selectionStart(), 16);
    QTest::keyClick(vin, Qt::Key_2);
    EXPECT_EQ(window_->session().model().text(F::edVehVIN), "1HGCM82633A004352");
    // With no placeholder left, the cursor stands after the last character and nothing is
    // selected.
    EXPECT_EQ(vin->cursorPosition(), 17);
    EXPECT_FALSE(vin->hasSelectedText());

    auto* title = window_->findChild<QLineEdit*>("edtTrade1Title");
    ASSERT_TRUE(title);
    // The trade-in's title number opens with one trade-in whose title is kept.
    EXPECT_FALSE(title->isEnabled());
    // Both steps go through the model as the clerk's own actions. Until they are done the title
    // box is disabled and could not take the focus.
    window_->session().model().userSelectCode(F::mcbNumOfTradeIn, "1");
    window_->session().model().userCheck(F::chkMDTitle1, true);
    ASSERT_TRUE(title->isEnabled());
    title->setFocus();
    ASSERT_TRUE(waitFor([&] { return title->hasFocus(); }));
    // Of the five keys, the X and the hyphen are not taken, which leaves T, 1 and e. The text is
    // compared in capitals, so the test does not depend on whether the box changes the case
    // itself.
    testing_support::typeAsClerk(title, "T1X-e");
    EXPECT_EQ(title->text().toUpper(), "T1E");
}
