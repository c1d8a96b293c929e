// The Owner page's mailing-address action in the entry window: each time the
// clerk drops its list down it offers what the mailing street allows (an
// update when a street is typed, a delete when there is none).

#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/RegFixture.h"
#include "tests/support/ShownEntryWindow.h"
#include "core/shown/ShownDeal.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using F = FieldId;
using testing_support::waitFor;

namespace {

// The texts the box's open list shows, its list closed again with Escape.
QStringList droppedItems(QComboBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    if (!waitFor([box] { return box->view()->isVisible(); }))
        return {QStringLiteral("(the list did not open)")};
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i).section(u'|', 0, 0);
    QTest::keyClick(box->view(), Qt::Key_Escape);
    testing_support::waitForStep(
        "the list of " + box->objectName().toStdString() + " closed on Escape",
        [box] { return !box->view()->isVisible(); }, 5000);
    // The offscreen display hands the closed list's window the activation
    // once the list is gone; the box's window is made the active one again,
    // as the window manager makes it when a list closes.
    testing_support::runQueuedWork();
    QWidget* window = box->window();
    window->activateWindow();
    testing_support::waitForStep(
        "the window of " + box->objectName().toStdString() + " active again once its list closed",
        [window] { return window->isActiveWindow(); }, 5000);
    return texts;
}

} // namespace

class MailAddressActionWindowTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        ShownDeal::Table(*module_).open();
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        addDeal(regt, {{"Control", "M1"}, {"PlateTagCode", "N"}, {"TransType", "REGT"},
                       {"TransactionStatus", "I"}, {"Own1Type", "I"}, {"Own1FirstName", "JOHN"},
                       {"Own1LastName", "PUBLIC"}});
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", "M1"}});
        module_->EditList = {{"M1", 'I'}};
        ASSERT_TRUE(shown_.open(*module_, QSize(1300, 740)));
    }
    void TearDown() override {
        shown_.close();
        RegFixture::TearDown();
    }

    ShownEntryWindow shown_;
};

TEST_F(MailAddressActionWindowTest, TheListOffersWhatTheMailingStreetAllowsEachTimeItOpens) {
    RegEntryWindow* window = shown_.window;
    ASSERT_TRUE(window);
    // The clerk clicks the Owner tab.
    QTabWidget* tabs = window->RegEntryPageControl;
    QWidget* owner = window->sheet(EntryPage::Owner);
    ASSERT_TRUE(owner);
    int tab = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i) == owner || tabs->widget(i)->isAncestorOf(owner))
            tab = i;
    ASSERT_GE(tab, 0);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(tab).center());
    ASSERT_TRUE(waitFor([&] { return owner->isVisible(); }));

    auto* action = qobject_cast<QComboBox*>(window->binder().widget(F::UDMailAdd));
    auto* street = qobject_cast<QLineEdit*>(window->binder().widget(F::edOwn1MAddress));
    ASSERT_TRUE(action && street);
    ASSERT_TRUE(waitFor([&] { return action->isVisible() && action->isEnabled() && street->isEnabled(); }))
        << "action shown " << action->isVisible() << " enabled " << action->isEnabled() << ", street enabled "
        << street->isEnabled() << " " << window->session().model().code(F::UDMailAdd).toStdString();

    EXPECT_EQ(droppedItems(action), (QStringList{"NONE", "DELETE EXISTING MAILING ADDRESS"}));

    // A mailing street typed: the next opening offers the update instead.
    QTest::mouseClick(street, Qt::LeftButton, Qt::NoModifier, street->rect().center());
    ASSERT_TRUE(waitFor([&] { return street->hasFocus(); }));
    testing_support::typeAsClerk(street, "PO BOX 12");
    EXPECT_EQ(droppedItems(action), (QStringList{"NONE", "UPDATE MAILING ADDRESS"}));

    // The street emptied again: back to the delete.
    QTest::mouseClick(street, Qt::LeftButton, Qt::NoModifier, street->rect().center());
    ASSERT_TRUE(waitFor([&] { return street->hasFocus(); }));
    QTest::keyClick(street, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(street, Qt::Key_Delete);
    EXPECT_EQ(droppedItems(action), (QStringList{"NONE", "DELETE EXISTING MAILING ADDRESS"}));
}
