// The host customer inquiry from the entry window under the real event
// loop: a customer ID typed key by key into the Owner page, the ".I." button
// reached with Tab and pressed with the space bar, the stand-in host (with
// the demonstration's state records) answering; the answer fills the owner's
// names, date of birth and address, a customer with stops shows the yellow
// marker, a "no record" answer is told to the clerk and changes nothing, and
// the co-signer's ".I." fills the co-signer. Pictures go to
// PLOVAN_SCREENSHOT_DIR when set.

#include "core/config/TQELApplication.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "tests/common/ClerkTyping.h"
#include "tests/support/ShownEntryWindow.h"
#include "tests/support/InquiryFixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

using testing_support::waitFor;
using F = FieldId;

class CustomerInquiryWindowTest : public InquiryFixture {
protected:
    void SetUp() override {
        InquiryFixture::SetUp();
        InquiryStateRecords::Load(standIn().store(), testing_support::readFile(testing_support::programDir() +
                                                                               "/InquiryStateDemo.json"));
        testing_support::writeFile(
            AppPaths->TblsDir + "/County.dat",
            "ALLEGANY\r\nANNE ARUNDEL\r\nBALTIMORE CITY\r\nBALTIMORE COUNTY\r\nFREDERICK\r\n");
        ShownDeal::Table(*module_).open();
        logOn();
    }
    void TearDown() override {
        shown_.close();
        InquiryFixture::TearDown();
    }

    void addOwnerDeal(const QString& control, const QString& ownerType, const QString& birth = QString()) {
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        addDeal(regt, {{"Control", control},
                       {"PlateTagCode", "N"},
                       {"TransType", "REGT"},
                       {"TransactionStatus", "I"},
                       {"Own1Type", ownerType},
                       {"OwnNames", "1"},
                       {"Own1ID", birth}});
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", control}});
        module_->EditList.insert(control, u'I');
    }

    bool open() { return shown_.open(*module_, QSize(1366, 768)); }
    RegEntryWindow* w() { return shown_.window; }
    FieldModel& model() { return w()->session().model(); }

    // The box's page shown and the box scrolled into view, as the clerk sees it.
    void showPageOf(FieldId id, QWidget* box) {
        QWidget* sheet = w()->sheet(ControlRegistry::def(id).page);
        QTabWidget* tabs = w()->RegEntryPageControl;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(sheet)) tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        for (QWidget* p = box->parentWidget(); p; p = p->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
                scroll->ensureWidgetVisible(box);
                break;
            }
    }
    // Clicks into the box, types `text` key by key, then Tab until the
    // ".I." button `button` has the focus and presses it with the space bar.
    void typeAndInquire(FieldId id, const QString& text, FieldId button) {
        auto* edit = qobject_cast<QLineEdit*>(w()->binder().widget(id));
        ASSERT_TRUE(edit) << ControlRegistry::nameOf(id).toStdString();
        showPageOf(id, edit);
        QApplication::setActiveWindow(w());
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(3, edit->height() / 2));
        ASSERT_TRUE(waitFor([edit] { return QApplication::focusWidget() == edit; }, 1000))
            << ControlRegistry::nameOf(id).toStdString() << " enabled " << edit->isEnabled() << " visible "
            << edit->isVisible();
        edit->selectAll();
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
        testing_support::typeAsClerk(edit, text);
        auto* target = w()->findChild<QPushButton*>(ControlRegistry::nameOf(button));
        ASSERT_TRUE(target);
        ASSERT_TRUE(target->isEnabled()) << "the .I. button is enabled";
        for (int guard = 0; guard < 6 && QApplication::focusWidget() != target; ++guard) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(QApplication::focusWidget(), target) << "Tab reaches the .I. button";
        QTest::keyClick(target, Qt::Key_Space);
        QCoreApplication::processEvents();
    }
    // The message boxes the clerk saw (the host session's string-resource
    // notice of the test program left out).
    QStringList messages() {
        QStringList out;
        for (const QString& text : ui_->texts())
            if (text != "String resource table not initialized.") out << text;
        return out;
    }
    int archivedCustomerAnswers(const QString& control) {
        return db::Database::dbCompany()
            .scalar("select count(*) from InquiryArch where Reference = ? and Requestor = 'P'", {control})
            .toInt();
    }
    int pendingCustomerInquiries() {
        return db::Database::dbCompany()
            .scalar("select count(*) from InquiryReg where Requestor = 'P'")
            .toInt();
    }
    void shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("PLOVAN_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        w()->grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }

    plat::ScopedScriptedUi ui_;
    ShownEntryWindow shown_;
};

// An individual owner's customer ID: the answer fills names, date of birth,
// street, ZIP, city, state and county; asking again replaces the earlier
// archived answer instead of adding to it.
TEST_F(CustomerInquiryWindowTest, TheOwnersIdTypedAndAskedFillsTheOwner) {
    addOwnerDeal("CUS00001", "I");
    ASSERT_TRUE(open());
    typeAndInquire(F::edOwn1Soundex, "J52018473629", F::btnSoundexInq);
    EXPECT_EQ(inquiriesSent(), 1);
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(model().text(F::edOwn1FirstMiddleCompany), "MARY K");
    EXPECT_EQ(model().text(F::edOwn1LastNameContinuation), "JONES");
    EXPECT_EQ(model().text(F::deOwn1DateOfBirth), "04/23/1971");
    EXPECT_EQ(model().text(F::edOwn1Street), "1407 E FORT AVE");
    EXPECT_EQ(model().text(F::edOwn1Zip), "21230");
    EXPECT_EQ(model().text(F::mcbOwn1City), "BALTIMORE");
    EXPECT_EQ(model().text(F::edOwn1State), "MD");
    EXPECT_EQ(model().text(F::cbOwn1County), "BALTIMORE CITY");
    // What the clerk sees in the boxes.
    auto* first = qobject_cast<QLineEdit*>(w()->binder().widget(F::edOwn1FirstMiddleCompany));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), "MARY K");
    auto* marker = w()->findChild<QWidget*>("shpCustInd");
    ASSERT_TRUE(marker);
    EXPECT_FALSE(marker->isVisible());
    shoot("customer-inquiry-owner");

    typeAndInquire(F::edOwn1Soundex, "S53071229834", F::btnSoundexInq);
    EXPECT_EQ(model().text(F::edOwn1FirstMiddleCompany), "JOHN A");
    EXPECT_EQ(model().text(F::edOwn1LastNameContinuation), "SMITH JR");
    EXPECT_EQ(model().text(F::mcbOwn1City), "ANNAPOLIS");
    EXPECT_EQ(model().text(F::cbOwn1County), "ANNE ARUNDEL");
    EXPECT_EQ(archivedCustomerAnswers("CUS00001"), 1) << "the earlier answer went first";
    EXPECT_EQ(pendingCustomerInquiries(), 0);
    EXPECT_FALSE(standIn().sessionOpen());
}

// An ID the state does not know: the clerk reads that there is no record
// and what to do; no box changes and no inquiry is left pending.
TEST_F(CustomerInquiryWindowTest, ANoRecordAnswerIsToldAndFillsNothing) {
    addOwnerDeal("CUS00002", "I");
    ASSERT_TRUE(open());
    model().setText(F::edOwn1FirstMiddleCompany, "KEPT");
    typeAndInquire(F::edOwn1Soundex, "Z99999999999", F::btnSoundexInq);
    EXPECT_EQ(inquiriesSent(), 1);
    ASSERT_EQ(messages().size(), 1);
    const QString told = messages().first();
    EXPECT_TRUE(told.contains("Z99999999999")) << told.toStdString();
    EXPECT_TRUE(told.contains("NO RECORD FOUND")) << told.toStdString();
    EXPECT_TRUE(told.contains("Check the customer ID")) << told.toStdString();
    EXPECT_EQ(model().text(F::edOwn1FirstMiddleCompany), "KEPT");
    EXPECT_EQ(model().text(F::edOwn1Street), "");
    EXPECT_EQ(archivedCustomerAnswers("CUS00002"), 0);
    EXPECT_EQ(pendingCustomerInquiries(), 0);

    // The state system down: its text reaches the clerk the same way.
    ui_->clear();
    InquiryStateRecords::SetDown(standIn().store(), InquiryStateRecords::Down::Error);
    typeAndInquire(F::edOwn1Soundex, "J52018473629", F::btnSoundexInq);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(InquiryStateRecords::DownText))
        << messages().first().toStdString();
    EXPECT_EQ(model().text(F::edOwn1FirstMiddleCompany), "KEPT");

    // An empty ID sends nothing.
    ui_->clear();
    const int sent = inquiriesSent();
    typeAndInquire(F::edOwn1Soundex, "", F::btnSoundexInq);
    EXPECT_EQ(inquiriesSent(), sent);
    EXPECT_EQ(messages(), QStringList());
}

// The co-signer of a minor owner: its ".I." fills the co-signer's names
// and date of birth and leaves the owner. A customer with stops shows the
// yellow marker beside owner 1's ID until another ID is typed.
TEST_F(CustomerInquiryWindowTest, TheCoSignerAndTheStopsMarker) {
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
    addOwnerDeal("CUS00003", "I", clock->today().addYears(-16).toString("yyyyMMdd"));
    ASSERT_TRUE(open());
    model().setText(F::edOwn1FirstMiddleCompany, "TIMMY");
    typeAndInquire(F::edCSId, "S53071229834", F::btncsSoundexInq);
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(model().text(F::edCSFName), "JOHN");
    EXPECT_EQ(model().text(F::edCSMName), "A SMITH");
    EXPECT_EQ(model().text(F::edCSLName), "JR");
    EXPECT_EQ(model().text(F::deCSDoB), "02/18/1966");
    EXPECT_EQ(model().text(F::edOwn1FirstMiddleCompany), "TIMMY") << "the owner stays";
    shoot("customer-inquiry-cosigner");

    typeAndInquire(F::edOwn1Soundex, "R71044902318", F::btnSoundexInq);
    EXPECT_EQ(model().text(F::edOwn1FirstMiddleCompany), "ROBERT T");
    EXPECT_EQ(model().text(F::edOwn1LastNameContinuation), "REED");
    auto* marker = w()->findChild<QWidget*>("shpCustInd");
    ASSERT_TRUE(marker);
    EXPECT_TRUE(marker->isVisible());
    shoot("customer-inquiry-stops");

    typeAndInquire(F::edOwn1Soundex, "J52018473629", F::btnSoundexInq);
    EXPECT_EQ(model().text(F::edOwn1FirstMiddleCompany), "MARY K");
    EXPECT_FALSE(marker->isVisible());
}
