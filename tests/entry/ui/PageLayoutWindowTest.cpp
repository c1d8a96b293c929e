// The pages of the entry window as the layout table builds them: the tab
// order of every page is its reading order, Tab moves the clerk along it,
// captions come from the caption table and follow the rules, a page the
// deal hides never comes to the front, and the Renewal/Sub, Duplicate and
// Address Change pages keep their boxes in their groups, side by side.
#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/fields/ControlCaption.h"
#include "entry/model/fields/DealBinding.h"
#include "entry/model/fields/PageLayout.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "platform/UiServices.h"
#include "tests/common/RegFixture.h"
#include "tests/support/ShownEntryWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using testing_support::waitFor;

using F = FieldId;

class PageLayoutWindowTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        ShownDeal::Table(*module_).open();
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        for (const auto& [control, code] :
             {std::pair{"D1", "LR"}, std::pair{"M1", "MA"}, std::pair{"N1", "N"}, std::pair{"R1", "SR"}}) {
            addDeal(regt, {{"Control", control}, {"PlateTagCode", code},
                           {"TransType", code == QLatin1String("SR") ? "RENI" : "REGT"},
                           {"TransactionStatus", "I"}, {"Own1Type", "I"}, {"OwnNames", "1"},
                           {"Own1FirstName", "JOHN"}, {"Own1LastName", "PUBLIC"}, {"OwnAddress1", "5 ELM ST"},
                           {"OwnCity", "TOWSON"}, {"OwnState", "MD"}, {"OwnZIP", "21204"},
                           {"VehVIN", "2T1BURHE0JC012345"}, {"Plate", "1AB2345"}});
            addDeal(regt2, {{"Control", control}});
        }
        module_->EditList = {{"D1", 'I'}, {"M1", 'I'}, {"N1", 'I'}, {"R1", 'I'}};
        ASSERT_TRUE(shown_.open(*module_, QSize(1300, 700)));
        window_ = shown_.window;
    }
    void TearDown() override {
        shown_.close();
        RegFixture::TearDown();
    }
    // The control's widget, its page made first (pages are made as they show).
    QWidget* widget(FieldId id) {
        window_->buildPage(ControlRegistry::def(id).page);
        return window_->findChild<QWidget*>(ControlRegistry::nameOf(id));
    }
    QWidget* w(const char* name) { return window_->findChild<QWidget*>(QString::fromLatin1(name)); }
    // The group box a widget sits in.
    QString groupOf(const char* name) {
        for (QWidget* p = w(name); p; p = p->parentWidget())
            if (qobject_cast<QGroupBox*>(p))
                return p->objectName();
        return {};
    }
    // Shows the deal and brings its page to the front.
    void showDeal(const char* control, EntryPage page) {
        window_->session().selectDeal(window_->ControlCombo->findText(QString::fromLatin1(control)));
        QCoreApplication::processEvents();
        QTabWidget* tabs = window_->RegEntryPageControl;
        tabs->setCurrentWidget(window_->sheet(page)->parentWidget()->parentWidget());
        QCoreApplication::processEvents();
    }
    void shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("PLOVAN_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        window_->grab().save(dir + u'/' + name);
    }

    plat::ScopedScriptedUi ui_;
    ShownEntryWindow shown_;
    QPointer<RegEntryWindow> window_;
};

TEST_F(PageLayoutWindowTest, TheTabOrderOfEveryPageIsItsReadingOrder) {
    for (const PageLayout::Page& layout : PageLayout::all()) {
        window_->buildPage(layout.page);
        QWidget* sheet = window_->sheet(layout.page);
        ASSERT_TRUE(sheet);
        // The page's registered controls as the focus chain passes them.
        QStringList chain;
        for (QWidget* w = sheet->nextInFocusChain(); w != sheet && sheet->isAncestorOf(w); w = w->nextInFocusChain())
            if (ControlRegistry::find(w->objectName()) && w->focusPolicy() != Qt::NoFocus)
                chain << w->objectName();
        QStringList expected;
        for (const QString& name : PageLayout::readingOrder(layout.page))
            if (QWidget* w = sheet->findChild<QWidget*>(name); w && w->focusPolicy() != Qt::NoFocus)
                expected << name;
        EXPECT_EQ(chain.mid(0, expected.size()), expected) << ControlRegistry::sheetName(layout.page).toStdString();
        // The page's jump panel closes its chain.
        if (!chain.isEmpty() && chain.size() > expected.size()) {
            EXPECT_TRUE(chain.at(expected.size()).endsWith("JumpPanel")) << chain.at(expected.size()).toStdString();
        }
    }
}

TEST_F(PageLayoutWindowTest, TabMovesTheClerkFromTheOwnersNameToHisAddress) {
    showDeal("N1", EntryPage::Owner);
    FieldModel& m = window_->session().model();
    for (F id : {F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation, F::edOwn1Soundex, F::edOwn1Street})
        m.setEnabled(id, true);
    for (F id : {F::mcbOwn1AddrChgNewSoundex, F::deOwn1DateOfBirth, F::edFEIN, F::mcb60dayOwn1License})
        m.setEnabled(id, false);
    QWidget* first = widget(F::edOwn1FirstMiddleCompany);
    first->setFocus();
    ASSERT_TRUE(waitFor([&] { return first->hasFocus(); }));
    QStringList visited;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    // The pick button the screen rules leave disabled is passed over; the
    // customer inquiry's ".I." beside the ID is a stop of its own.
    EXPECT_EQ(visited, (QStringList{"edOwn1LastNameContinuation", "edOwn1Soundex", "btnSoundexInq", "edOwn1Street"}));
}

TEST_F(PageLayoutWindowTest, CaptionsComeFromTheTableAndFollowTheRules) {
    const auto captionOf = [&](FieldId id) -> QLabel* {
        QWidget* field = widget(id);
        for (QLabel* label : field->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == field)
                return label;
        return nullptr;
    };
    // Every caption beside a field on every page is the table's, none empty.
    for (const ControlDef& def : ControlRegistry::all()) {
        QLabel* caption = def.page != EntryPage::Shell && ControlRegistry::holdsValue(def.type)
                                  && def.type != ControlType::CheckBox && def.type != ControlType::Grid
                              ? captionOf(def.id)
                              : nullptr;
        if (!caption)
            continue;
        const QString expected = ControlCaption::Label(window_->session().model(), def.id).trimmed();
        if (ControlRegistry::find(caption->objectName()) == nullptr) {
            EXPECT_FALSE(caption->text().isEmpty()) << def.name.toStdString();
            EXPECT_EQ(caption->text(), expected) << def.name.toStdString();
        }
    }
    // The owner name captions follow the deal's owner type (an individual here).
    EXPECT_EQ(captionOf(F::edOwn1FirstMiddleCompany)->text(), "First Middle:");
    EXPECT_EQ(qobject_cast<QAbstractButton*>(widget(F::btnSoundex2))->text(), ".I.");
    EXPECT_EQ(qobject_cast<QAbstractButton*>(widget(F::sbtnPlate))->text(), "CHG");
    // The rules' caption replaces the table's while they set it; the
    // blanks some captions carry for alignment are not shown.
    FieldModel& m = window_->session().model();
    EXPECT_EQ(captionOf(F::dePlateIssueDate)->text(), "Issue Date:");
    m.setCaption(F::dePlateIssueDate, QStringLiteral("Transfer Date:"));
    EXPECT_EQ(captionOf(F::dePlateIssueDate)->text(), "Transfer Date:");
    m.setCaption(F::gbOwner, QStringLiteral("Lessor"));
    EXPECT_EQ(qobject_cast<QGroupBox*>(widget(F::gbOwner))->title(), "Lessor");
}

TEST_F(PageLayoutWindowTest, APageTheDealHidesNeverComesToTheFront) {
    QTabWidget* tabs = window_->RegEntryPageControl;
    showDeal("R1", EntryPage::Renewal); // the renewal shows its own page only
    const int owner = tabs->indexOf(window_->sheet(EntryPage::Owner)->parentWidget()->parentWidget());
    ASSERT_FALSE(tabs->isTabVisible(owner));
    ASSERT_TRUE(tabs->isTabVisible(tabs->currentIndex()));
    // Asked to show the hidden Owner page (as New asks for it), the window
    // keeps to the pages the deal shows.
    window_->session().model().setActivePage(EntryPage::Owner);
    QCoreApplication::processEvents();
    EXPECT_TRUE(tabs->isTabVisible(tabs->currentIndex()));
    EXPECT_NE(tabs->currentIndex(), owner);
    EXPECT_FALSE(window_->sheet(EntryPage::Owner)->isVisible());
    EXPECT_EQ(window_->session().model().activePage(), EntryPage::Renewal);
}

TEST_F(PageLayoutWindowTest, TheRenewalPageGroupsItsBoxesAndStandsInColumns) {
    EXPECT_EQ(window_->binder().mismatches(), QStringList{});
    showDeal("R1", EntryPage::Renewal);
    for (const char* name : {"mcbTypeOfRenewal", "mcbRenCurrentTagType", "edRenCurrentTagNumber", "mcbRenTagType",
                             "edRenNewExpirationYear", "edRenSticker", "edRenVIN"})
        EXPECT_EQ(groupOf(name), "gbRenewalInfomation") << name;
    for (const char* name : {"MapComboBoxVehicleType", "EditVehicleModelYear", "EditVehicleWeight"})
        EXPECT_EQ(groupOf(name), "gbCurrentRegistrationInformation") << name;
    // The inventory buttons stand beside their numbers.
    for (const auto& [number, button] : {std::pair{"edRenSticker", "sbtnRenSticker"},
                                         std::pair{"edRenTagNumber", "sbtnRenTagNumber"}}) {
        EXPECT_EQ(w(number)->geometry().center().y(), w(button)->geometry().center().y()) << button;
        EXPECT_LT(w(number)->geometry().right(), w(button)->geometry().left()) << button;
    }
    // What is renewed on the left, who and where on the right.
    EXPECT_LT(w("gbRenewalInfomation")->x() + w("gbRenewalInfomation")->width(), w("gbOwnerInformation")->x() + 1);
    EXPECT_LT(w("gbPhyAddress")->y(), w("gbMailingAddress")->y());
    shoot("renewal-page.png");
}

TEST_F(PageLayoutWindowTest, TheDuplicatePageAndTheAddressChangePage) {
    showDeal("D1", EntryPage::Duplicate);
    EXPECT_EQ(groupOf("cbIsDealerDuplicate"), "gbDuplicateTitleVehicleInformation");
    EXPECT_LT(w("gbDuplicateTitleVehicleInformation")->x(), w("gbDealerMailingAddress")->x());
    shoot("duplicate-page.png");

    showDeal("M1", EntryPage::AddressChange);
    EXPECT_EQ(w("btnACOwn1FirstMiddleCompany")->geometry().center().y(), w("edtACFirstMiddle")->geometry().center().y());
    EXPECT_EQ(groupOf("btnCustIdH"), "grpOwnerAC");
    EXPECT_LT(w("grpOwnerAC")->x(), w("grp2")->x());
    EXPECT_EQ(groupOf("chkDEMA"), "grp2");
    shoot("address-change-page.png");
}

// Every line box of every page, and every combo box's edit (also the city
// and insurer boxes once they take typing), stops the clerk's typing at the
// width of what keeps its text in the deal.
TEST_F(PageLayoutWindowTest, EveryBoxStopsTheTypingWhereItsColumnEnds) {
    FieldModel& model = window_->session().model();
    for (FieldId id : {F::mcbOwn1City, F::mcbOwn2City, F::mcbVehInsuranceCompany, F::mcbVehMVAInsuranceCode,
                       F::mcbRenInsuranceCompany, F::mcbRenMVAInsuranceCode})
        model.setComboStyle(id, ComboStyle::DropDown);
    int boxes = 0;
    for (const PageLayout::Page& page : PageLayout::all())
        for (const QString& name : PageLayout::readingOrder(page.page)) {
            const FieldId id = ControlRegistry::idOf(name);
            QWidget* box = widget(id);
            const ControlType type = ControlRegistry::def(id).type;
            QLineEdit* edit = type == ControlType::Edit ? qobject_cast<QLineEdit*>(box) : nullptr;
            if (auto* combo = qobject_cast<QComboBox*>(box))
                edit = combo->lineEdit();
            if (!edit || edit->isReadOnly() || DealBinding::keepsListCode(id))
                continue;
            ++boxes;
            EXPECT_EQ(edit->maxLength(), DealBinding::boxWidth(id)) << name.toStdString();
        }
    EXPECT_GT(boxes, 150);
}
