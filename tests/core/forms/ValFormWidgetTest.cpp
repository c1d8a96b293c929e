#include "core/forms/validation/EntryControl.h"
#include "core/forms/controls/TCombo2Box.h"
#include "core/forms/controls/TCurrencyEdit.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/forms/windows/HoverHelpHook.h"
#include "core/forms/windows/THoverValForm.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "core/forms/validation/TValControlItem.h"
#include "core/forms/validation/TValForm.h"
#include "core/forms/validation/TValFormProp.h"
#include "core/forms/validation/TValGroup.h"
#include "core/forms/validation/TValMasterGroup.h"
#include "platform/UiServices.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testing_support::waitFor;

namespace {

QColor baseOf(QWidget* w) {
    return w->palette().color(QPalette::Base);
}

// A form with three edits a, b, c (validated by one group), an unvalidated
// edit d and a default OK button.
struct Form {
    TValForm form;
    QLineEdit* a = new QLineEdit;
    QLineEdit* b = new QLineEdit;
    QLineEdit* c = new QLineEdit;
    QLineEdit* d = new QLineEdit;
    QPushButton* ok = new QPushButton("OK");
    TValMasterGroup* master = new TValMasterGroup(&form);
    TValGroup* group = new TValGroup(&form);
    TValControlItem* ia;
    TValControlItem* ib;
    TValControlItem* ic;

    Form() {
        auto* layout = new QVBoxLayout(&form);
        for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(c),
                           static_cast<QWidget*>(d), static_cast<QWidget*>(ok)})
            layout->addWidget(w);
        a->setObjectName("a");
        b->setObjectName("b");
        c->setObjectName("c");
        ok->setDefault(true);
        ia = group->Controls().Add(a);
        ib = group->Controls().Add(b);
        ic = group->Controls().Add(c);
        master->ValGroups().Add(group);
        auto* prop = new TValFormProp(&form);
        prop->ValidationJump = false;
        prop->ColorValid = Qt::gray;
        prop->ColorInvalid = Qt::white;
        prop->ColorDisabled = Qt::darkGray;
        prop->Loaded();
    }
    void show() {
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }
};

} // namespace

TEST(ValForm, ShowValidatesAndPaintsEveryField) {
    Form f;
    f.b->setText("filled");
    bool masterValid = true;
    f.master->OnValChange = [&masterValid](QObject*, bool v) { masterValid = v; };
    f.show();
    EXPECT_EQ(f.form.MasterGroup(), f.master);
    EXPECT_FALSE(masterValid);
    EXPECT_EQ(baseOf(f.a), QColor(Qt::white));
    EXPECT_EQ(baseOf(f.b), QColor(Qt::gray));
    EXPECT_TRUE(f.a->hasFrame());
}

TEST(ValForm, EnterMovesOnAndDoesNotPressTheDefaultButton) {
    Form f;
    f.show();
    QSignalSpy clicked(f.ok, &QPushButton::clicked);
    f.a->setFocus();
    QTest::keyClick(f.a, Qt::Key_Return);
    EXPECT_TRUE(f.b->hasFocus());
    QTest::keyClick(f.b, Qt::Key_Enter);
    EXPECT_TRUE(f.c->hasFocus());
    QTest::keyClick(f.c, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(f.b->hasFocus());
    EXPECT_EQ(clicked.count(), 0);

    f.ok->setFocus();
    QTest::keyClick(f.ok, Qt::Key_Return); // on a button Enter presses it
    EXPECT_EQ(clicked.count(), 1);

    f.form.EnterToTab = false;
    f.a->setFocus();
    QTest::keyClick(f.a, Qt::Key_Return);
    EXPECT_TRUE(f.a->hasFocus());
    EXPECT_EQ(clicked.count(), 2); // now the dialog's default button
}

TEST(ValForm, LeavingAFieldRechecksAndRecolours) {
    Form f;
    f.show();
    EXPECT_EQ(baseOf(f.a), QColor(Qt::white));
    f.a->setFocus();
    QTest::keyClicks(f.a, "SMITH");
    EXPECT_EQ(baseOf(f.a), QColor(Qt::white)); // no re-check while typing
    QTest::keyClick(f.a, Qt::Key_Tab);
    EXPECT_TRUE(f.b->hasFocus());
    EXPECT_EQ(baseOf(f.a), QColor(Qt::gray));
    EXPECT_TRUE(f.ia->Valid());

    // Cleared and left: invalid again.
    f.a->setFocus();
    f.a->clear();
    f.b->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(baseOf(f.a), QColor(Qt::white));
    EXPECT_FALSE(f.ia->Valid());

    // With checking off nothing is re-checked.
    f.form.Checking = false;
    f.a->setFocus();
    f.a->setText("X");
    f.b->setFocus();
    f.form.RecheckControl(f.a);
    EXPECT_FALSE(f.ia->Valid());
    f.form.Checking = true;
    f.form.RecheckControl(f.a);
    EXPECT_TRUE(f.ia->Valid());
    f.form.RecheckControl(f.d); // not validated: ignored
}

TEST(ValForm, RequiredInvalidFieldHoldsTheFocusAndValTabDecides) {
    Form f;
    f.ia->Required = true;
    f.show();
    f.a->setFocus();
    QTest::keyClick(f.a, Qt::Key_Tab);
    EXPECT_TRUE(f.a->hasFocus()); // a text of nothing stays
    QTest::keyClick(f.a, Qt::Key_Return);
    EXPECT_TRUE(f.a->hasFocus());
    f.a->setText("000");
    f.form.RecheckControl(f.a);
    QTest::keyClick(f.a, Qt::Key_Tab);
    EXPECT_TRUE(f.a->hasFocus()); // zeros are blank

    f.b->setText("x");
    f.ib->ValTabEvent = vteForward;
    QList<int> asked;
    bool hold = true;
    f.ib->OnValTab = [&](QObject*, TValTabEvent e, bool& done) {
        asked << e;
        done = hold;
    };
    f.b->setFocus();
    QTest::keyClick(f.b, Qt::Key_Tab);
    EXPECT_TRUE(f.b->hasFocus());
    QTest::keyClick(f.b, Qt::Key_Backtab, Qt::ShiftModifier); // vteForward only: not asked
    EXPECT_TRUE(f.a->hasFocus());
    EXPECT_EQ(asked, QList<int>{vteForward});
    f.b->setFocus();
    hold = false;
    QTest::keyClick(f.b, Qt::Key_Tab);
    EXPECT_TRUE(f.c->hasFocus());
}

TEST(ValForm, ValidationJumpSkipsValidFields) {
    Form f;
    f.form.ValidationJump = true;
    f.a->setText("A");
    f.b->setText("B");
    f.show(); // the first activation jumps from a to the first invalid field
    EXPECT_TRUE(waitFor([&f] { return f.c->hasFocus(); }));

    f.c->setText("C");
    f.form.RecheckControl(f.c);
    f.ib->Validate = false; // optional fields are skipped too
    f.b->clear();
    f.form.RecheckControl(f.b);
    f.d->setFocus();
    QTest::keyClick(f.d, Qt::Key_Tab, Qt::ShiftModifier); // backward: no jump
    EXPECT_TRUE(f.c->hasFocus());

    // From before a: a and b are passed over, c is valid too, d has no item.
    f.c->clear();
    f.form.RecheckControl(f.c);
    f.ok->setFocus();
    QTest::keyClick(f.ok, Qt::Key_Tab); // wraps round to a
    EXPECT_TRUE(f.c->hasFocus()) << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() + QApplication::focusWidget()->metaObject()->className() : QString("none"));
}

TEST(ValForm, PaintingDisabledAndOddStatuses) {
    plat::ScopedScriptedUi ui;
    Form f;
    f.show();
    f.c->setEnabled(false);
    f.form.RecheckControl(f.c);
    EXPECT_EQ(baseOf(f.c), QColor(Qt::darkGray));
    EXPECT_FALSE(f.c->hasFrame());
    EXPECT_TRUE(f.ic->Valid());

    f.ia->OnValidate = [](TValControlItem*, EntryControl*, TValStatus& s) { s = 7; };
    f.form.RecheckControl(f.a);
    EXPECT_EQ(ui->texts(), QStringList{"Status = 7"});
    EXPECT_TRUE(f.ia->Valid());
}

TEST(ValForm, SettingsNeedAValidatingForm) {
    QWidget plain;
    TValFormProp prop(&plain);
    EXPECT_THROW(prop.Loaded(), ENotValForm);
    TValForm form;
    EXPECT_FALSE(form.ValidationJump);
    EXPECT_TRUE(form.EnterToTab);
    EXPECT_TRUE(form.Checking);
    TValFormProp ok(&form);
    ok.Loaded();
    EXPECT_TRUE(form.ValidationJump);
}

TEST(HoverValForm, ToolButtonsAskForHelpAndCloseHidesIt) {
    QStringList calls;
    HoverHelpHook::setHandler([&calls](QWidget* form, QWidget* control, bool show) {
        calls << QString("%1/%2/%3").arg(form ? "form" : "-", control ? control->objectName() : "-",
                                         show ? "show" : "hide");
    });
    {
        THoverValForm form;
        auto* layout = new QVBoxLayout(&form);
        auto* bar = new QToolBar;
        layout->addWidget(bar);
        auto* btn = new TQELToolBtn;
        btn->setObjectName("btnSave");
        bar->addWidget(btn);
        auto* loose = new TQELToolBtn; // outside a tool bar: not hooked
        loose->setObjectName("loose");
        layout->addWidget(loose);
        form.show();
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(btn, &enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(btn, &leave);
        QApplication::sendEvent(loose, &enter);
        form.close();
    }
    HoverHelpHook::setHandler({});
    EXPECT_EQ(calls, (QStringList{"form/btnSave/show", "form/btnSave/hide", "-/-/hide"}));
}

TEST(ValForm, EnterMovesOnFromEveryKindOfField) {
    TValForm form;
    auto* layout = new QVBoxLayout(&form);
    auto* map = new TMapComboBox;
    map->addItems({"A|1", "B|2"});
    auto* combo2 = new TCombo2Box;
    combo2->addItems({"A", "B"});
    auto* date = new TDateMaskEdit;
    auto* money = new TCurrencyEdit;
    auto* check = new QCheckBox("Dealer");
    auto* last = new QLineEdit;
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    for (QWidget* w : std::initializer_list<QWidget*>{map, combo2, date, money, check, last, ok})
        layout->addWidget(w);
    QSignalSpy clicked(ok, &QPushButton::clicked);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    map->setFocus();
    const QList<QWidget*> order{combo2, date, money, check, last};
    for (QWidget* expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << expected->metaObject()->className() << " got " << QApplication::focusWidget()->metaObject()->className();
    }
    EXPECT_EQ(combo2->count(), 2); // Enter added no item
    EXPECT_EQ(clicked.count(), 0);
}

TEST(ValForm, AFailingValidatorOnExitIsReported) {
    plat::ScopedScriptedUi ui;
    Form f;
    f.show();
    f.ia->OnValidate = [](TValControlItem*, EntryControl*, TValStatus&) { throw std::runtime_error("lookup failed"); };
    f.a->setFocus();
    f.b->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(ui->texts(), QStringList{"lookup failed"});
    EXPECT_TRUE(f.b->hasFocus());
}

namespace {

// `other` shown with a line box of its own (`box`, a file's path, say) and
// made the active window, the box holding the focus.
void showAnotherWindowsBox(QWidget& other, QLineEdit*& box) {
    box = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    box->setFocus();
}

// A validating form whose own key rule drops "/" from what is typed, as the
// new-deal dialog's rule drops it from its boxes; it counts the events of
// other windows' objects its filter sees.
class SlashlessForm : public TValForm {
public:
    QLineEdit* box = new QLineEdit(this);
    int othersSeen = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || (widget != this && !isAncestorOf(widget)))
            ++othersSeen;
        if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched) &&
            static_cast<QKeyEvent*>(event)->text() == QLatin1String("/"))
            return true;
        return TValForm::eventFilter(watched, event);
    }
};

} // namespace

// A form's event filter sees its own boxes' events, never another window's:
// a key rule it writes there keeps to its own boxes, while it is open.
TEST(ValForm, AFormsKeyRuleKeepsToItsOwnBoxes) {
    SlashlessForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QWidget other;
    QLineEdit* path = nullptr;
    ASSERT_NO_FATAL_FAILURE(showAnotherWindowsBox(other, path));
    form.othersSeen = 0;
    testing_support::typeAsClerk(path, "/tmp/a-b.pdf");
    EXPECT_EQ(path->text(), "/tmp/a-b.pdf");
    EXPECT_EQ(form.othersSeen, 0) << "the form's filter saw another window's events";

    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.box->setFocus();
    testing_support::typeAsClerk(form.box, "/tmp/a-b.pdf");
    EXPECT_EQ(form.box->text(), "tmpa-b.pdf");
}

namespace {

// A validating form that watches the whole program (as the entry window and
// the lists do) and counts the key presses of its own box its filter sees.
class WatchingForm : public TValForm {
public:
    QLineEdit* box = new QLineEdit(this);
    int ownKeysSeen = 0;
    int othersKeysSeen = 0;

    WatchingForm() { WatchApplication(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            ++(watched == box ? ownKeysSeen : othersKeysSeen);
        return TValForm::eventFilter(watched, event);
    }
};

} // namespace

// A form that watches the program sees every event once: its own boxes' keys
// are not handed to its filter a second time, so a rule written there acts
// once per key; it sees the other windows' keys too, and tells them apart.
TEST(ValForm, AFormWatchingTheProgramSeesEachKeyOnce) {
    WatchingForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.box->setFocus();
    testing_support::typeAsClerk(form.box, "abc");
    EXPECT_EQ(form.box->text(), "abc");
    EXPECT_EQ(form.ownKeysSeen, 3) << "the form's own keys reached its filter more than once";

    QWidget other;
    QLineEdit* path = nullptr;
    ASSERT_NO_FATAL_FAILURE(showAnotherWindowsBox(other, path));
    form.othersKeysSeen = 0;
    testing_support::typeAsClerk(path, "xy");
    EXPECT_EQ(form.othersKeysSeen, 2);
}
