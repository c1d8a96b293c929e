// The Renewal/Sub, Duplicate and Address Change pages on the real window:
// the groups side by side, the page's own boxes in their groups, each
// inventory button beside its number. With
// PLOVAN_SCREENSHOT_DIR set, each page is saved as a picture.

#include "core/data/TRegDataModule.h"
#include "entry/model/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "platform/UiServices.h"
#include "tests/common/RegFixture.h"

#include <QDir>
#include <QGroupBox>
#include <QMdiArea>
#include <QTabWidget>
#include <QTest>

using testing_support::waitFor;

// Seeds three deals, opens the real entry window in an MDI area and checks where the boxes of
// three pages end up. SetUp stores each deal in Regt and Regt2, lists it for editing and waits for
// the window to become active. A test then picks a deal by index, brings up a tab by its caption
// and compares parent widgets and coordinates. Pending events are run after each switch, so the
// page has settled before anything is measured or saved.
class RenewalPagesLayoutTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        module_->RegTbl.open();
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        for (const auto& [control, code] : {std::pair{"D1", "LR"}, std::pair{"M1", "MA"}, std::pair{"R1", "SR"}}) {
            // Only the SR deal is stored as RENI; the other two are REGT. The rest of the row is
            // the same for all three.
            addDeal(regt, {{"Control", control}, {"PlateTagCode", code},
                           {"TransType", code == QLatin1String("SR") ? "RENI" : "REGT"},
                           {"TransactionStatus", "I"}, {"Own1Type", "I"}, {"OwnNames", "1"},
                           {"Own1FirstName", "JOHN"}, {"Own1LastName", "PUBLIC"}, {"OwnAddress1", "5 ELM ST"},
                           {"OwnCity", "TOWSON"}, {"OwnState", "MD"}, {"OwnZIP", "21204"},
                           {"VehVIN", "2T1BURHE0JC012345"}, {"Plate", "1AB2345"}});
            addDeal(regt2, {{"Control", control}});
        }
        // The order here gives the indexes passed to showDeal: 0 is D1, 1 is M1 and 2 is R1.
        // Reordering the list would put the tests on the wrong deals.
        module_->EditList = {{"D1", 'I'}, {"M1", 'I'}, {"R1", 'I'}};
        module_->EditListReady = true;
        area_ = new QMdiArea;
        area_->resize(1200, 900);
        area_->show();
        window_ = new RegEntryWindow(*module_, 1);
        // The window deletes itself once closed, which is why window_ is a QPointer and TearDown
        // checks it first.
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->ShowInMdi(area_);
        // A failed wait ends the test here, so no test body runs against a window that never came
        // up.
        ASSERT_TRUE(waitFor([&] { return window_->activations() == 1; }, 5000));
    }
    void TearDown() override {
        // The window is closed while its area still exists, and pending events run before the area
        // is deleted.
        if (window_)
            window_->close();
        QCoreApplication::processEvents();
        delete area_;
        RegFixture::TearDown();
    }

    // Gives null for a name the window doesn't have.
    QWidget* w(const char* name) { return window_->findChild<QWidget*>(QString::fromLatin1(name)); }
    // The group box a widget sits in.
    QString groupOf(const char* name) {
        // The walk starts at the widget itself and stops at the innermost group box. A missing
        // widget or one outside any group gives an empty string, which fails the comparison with a
        // group name.
        for (QWidget* p = w(name); p; p = p->parentWidget())
            if (qobject_cast<QGroupBox*>(p))
                return p->objectName();
        return {};
    }
    void showDeal(int index, const char* page) {
        window_->session().selectDeal(index);
        QCoreApplication::processEvents();
        QTabWidget* tabs = window_->RegEntryPageControl;
        // The Alt key's mark is taken out of a copy of the caption, so the tab itself keeps it. If
        // no caption matches, the current page stays.
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).remove(u'&') == QLatin1String(page))
                tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
    }
    void shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("PLOVAN_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        // The window's parent is its MDI frame, and resizing that gives the pictures a common
        // size. Events run next so the layout follows before the grab.
        if (QWidget* frame = window_->parentWidget())
            frame->resize(1180, 860);
        QCoreApplication::processEvents();
        window_->grab().save(dir + u'/' + name);
    }

    QMdiArea* area_ = nullptr;
    QPointer<RegEntryWindow> window_;
};

// The column check adds 1 to the right side so that the boxes may touch: a left box at x 10 and
// 300 wide ends at 310, and an owner box at 310 passes because 310 < 311, while one at 309 fails.
TEST_F(RenewalPagesLayoutTest, TheRenewalPageGroupsItsBoxesAndStandsInColumns) {
    EXPECT_EQ(window_->binder().mismatches(), QStringList{});
    showDeal(2, "Renewal/Sub");
    for (const char* name : {"mcbTypeOfRenewal", "mcbRenCurrentTagType", "edRenCurrentTagNumber", "mcbRenTagType",
                             "edRenNewExpirationYear", "edRenSticker", "edRenVIN"})
        EXPECT_EQ(groupOf(name), "gbRenewalInfomation") << name;
    for (const char* name : {"MapComboBoxVehicleType", "EditVehicleModelYear", "EditVehicleWeight"})
        EXPECT_EQ(groupOf(name), "gbCurrentRegistrationInformation") << name;
    // The inventory buttons stand beside their numbers.
    EXPECT_EQ(w("sbtnRenSticker")->parentWidget(), w("edRenSticker")->parentWidget());
    EXPECT_EQ(w("sbtnRenTagNumber")->parentWidget(), w("edRenTagNumber")->parentWidget());
    // What is renewed on the left, who and where on the right.
    EXPECT_LT(w("gbRenewalInfomation")->x() + w("gbRenewalInfomation")->width(), w("gbOwnerInformation")->x() + 1);
    EXPECT_LT(w("gbPhyAddress")->y(), w("gbMailingAddress")->y());
    shoot("renewal-page.png");
}

TEST_F(RenewalPagesLayoutTest, TheDuplicatePageAndTheAddressChangePage) {
    showDeal(0, "Duplicate");
    EXPECT_EQ(groupOf("cbIsDealerDuplicate"), "gbDuplicateTitleVehicleInformation");
    EXPECT_LT(w("gbDuplicateTitleVehicleInformation")->x(), w("gbDealerMailingAddress")->x());
    shoot("duplicate-page.png");

    // The same window moves on to M1, so this half also runs through a change of deal.
    showDeal(1, "Address Change");
    EXPECT_EQ(w("btnACOwn1FirstMiddleCompany")->parentWidget(), w("edtACFirstMiddle")->parentWidget());
    EXPECT_LT(w("grpOwnerAC")->x(), w("grp2")->x());
    EXPECT_EQ(groupOf("chkDEMA"), "grp2");
    shoot("address-change-page.png");
}
