// Enter and exit as forms see them (ControlEvents.h): only a move from one
// control to another of the same form fires them. Every test runs the real
// event loop on shown, active windows and records which handlers ran in
// which order.

#include "core/forms/controls/ControlEvents.h"
#include "core/forms/validation/EntryControl.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/forms/validation/TValControlItem.h"
#include "core/forms/validation/TValForm.h"
#include "core/forms/validation/TValFormProp.h"
#include "core/forms/validation/TValGroup.h"
#include "core/forms/validation/TValMasterGroup.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "tests/common/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testing_support::settle;

using testing_support::waitFor;

namespace {

// A validating form with edits a and b (validated), a drop-down list, a date
// box and a last edit z. Every control logs "enter:x" and "exit:x"; the
// re-check of a validated field logs "check:x".
class LoggedForm : public TValForm {
public:
    QLineEdit* a = new QLineEdit;
    QLineEdit* b = new QLineEdit;
    QComboBox* combo = new QComboBox;
    TDateMaskEdit* date = new TDateMaskEdit;
    QLineEdit* z = new QLineEdit;
    TValMasterGroup* master = new TValMasterGroup(this);
    TValGroup* group = new TValGroup(this);
    TValControlItem* ia;
    TValControlItem* ib;
    QStringList log;        // enter, exit, re-check, close query
    QStringList activations; // activated / deactivated
    bool allowClose = true;

    LoggedForm() {
        auto* layout = new QVBoxLayout(this);
        const QList<std::pair<QWidget*, QString>> controls{{a, "a"}, {b, "b"}, {combo, "combo"}, {date, "date"}, {z, "z"}};
        combo->addItems({"ONE", "TWO", "THREE"});
        for (const auto& [w, name] : controls) {
            w->setObjectName(name);
            layout->addWidget(w);
            ControlEvents::onEnter(w, [this](QWidget* s) { log << "enter:" + s->objectName(); });
            ControlEvents::onExit(w, [this](QWidget* s) { log << "exit:" + s->objectName(); });
        }
        ia = group->Controls().Add(a);
        ib = group->Controls().Add(b);
        for (TValControlItem* item : {ia, ib})
            item->OnValidate = [this](TValControlItem*, EntryControl* target, TValStatus& status) {
                if (Checking && isVisible())
                    log << "check:" + target->widget()->objectName();
                status = TValControlItem::BlankStatus(target);
            };
        master->ValGroups().Add(group);
        auto* prop = new TValFormProp(this);
        prop->ValidationJump = false;
        prop->Loaded();
        connect(this, &TValForm::formActivated, this, [this] { activations << "activated:" + objectName(); });
        connect(this, &TValForm::formDeactivated, this, [this] { activations << "deactivated:" + objectName(); });
    }

    void showActive() {
        show();
        activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(this));
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        log << "closeQuery";
        if (!allowClose) {
            event->ignore();
            return;
        }
        TValForm::closeEvent(event);
    }
};

// Gives `w` the focus as the clerk's click would and lets the events run.
void clickInto(QWidget* w) {
    w->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
}

// Another top-level window that takes the activation for a while.
void switchAwayAndBack(QWidget* form) {
    QWidget other;
    auto* edit = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    edit->setFocus();
    QCoreApplication::processEvents();
    other.hide();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    QCoreApplication::processEvents();
}

class FocusEvents : public ::testing::Test {
protected:
    plat::ScopedFixedClock clock_{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
    plat::ScopedScriptedUi ui_;
};

} // namespace

TEST_F(FocusEvents, TabMovesFireExitThenRecheckThenEnter) {
    LoggedForm f;
    f.showActive();
    clickInto(f.a);
    f.log.clear();
    QTest::keyClick(f.a, Qt::Key_Tab);
    EXPECT_TRUE(f.b->hasFocus());
    EXPECT_EQ(f.log, (QStringList{"exit:a", "check:a", "enter:b"}));
}

TEST_F(FocusEvents, OpeningAndClosingAComboListFiresNothing) {
    LoggedForm f;
    f.showActive();
    clickInto(f.combo);
    f.log.clear();
    f.combo->showPopup();
    ASSERT_TRUE(waitFor([&] { return f.combo->view()->isVisible(); }));
    QTest::keyClick(f.combo->view(), Qt::Key_Down);
    QTest::keyClick(f.combo->view(), Qt::Key_Return); // picks TWO and closes the list
    ASSERT_TRUE(waitFor([&] { return !f.combo->view()->isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.combo->currentText(), "TWO");
    EXPECT_EQ(f.focusWidget(), f.combo);
    EXPECT_EQ(f.log, QStringList());
    switchAwayAndBack(&f);
    ASSERT_EQ(QApplication::focusWidget(), f.combo);
    QTest::keyClick(f.combo, Qt::Key_Tab); // the next real move still starts at the box
    EXPECT_EQ(f.log, (QStringList{"exit:combo", "enter:date"}));

    // A context menu over a field: neither.
    clickInto(f.a);
    f.log.clear();
    QMenu menu;
    menu.addAction("Copy");
    QTimer::singleShot(50, &menu, [&menu] { menu.close(); });
    menu.exec(f.a->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.focusWidget(), f.a);
    EXPECT_EQ(f.log, QStringList());
}

TEST_F(FocusEvents, RealMessageBoxInAnExitHandlerFiresNoFurtherEvents) {
    LoggedForm f;
    ControlEvents::onExit(f.a, [&f](QWidget*) {
        // A real modal box, closed by a timer once it is up.
        QTimer::singleShot(50, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->accept();
        });
        QMessageBox::information(&f, "Check", "Looked at a");
        f.log << "box closed";
    });
    f.showActive();
    clickInto(f.a);
    f.log.clear();
    QTest::keyClick(f.a, Qt::Key_Tab);
    ASSERT_TRUE(settle());
    EXPECT_EQ(f.log, (QStringList{"exit:a", "box closed", "check:a", "enter:b"}));
    EXPECT_EQ(f.focusWidget(), f.b);
    // Coming back from the box to b is no further move either.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_EQ(f.log, (QStringList{"exit:a", "box closed", "check:a", "enter:b"}));
}

TEST_F(FocusEvents, SwitchingWindowsAndBackFiresNothing) {
    LoggedForm f;
    f.showActive();
    clickInto(f.b);
    f.log.clear();
    switchAwayAndBack(&f);
    EXPECT_TRUE(f.b->hasFocus());
    EXPECT_EQ(f.log, QStringList());

    // Coming back by a click on another field is a move of the form.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    clickInto(f.z);
    EXPECT_EQ(f.log, (QStringList{"exit:b", "check:b", "enter:z"}));
}

TEST_F(FocusEvents, ProgramDisablingOrHidingTheFocusedFieldIsNoUserMove) {
    LoggedForm f;
    f.ValidationJump = true;
    f.ib->Required = true; // an empty required field would hold a Tab
    f.showActive();
    clickInto(f.b);
    f.log.clear();
    f.b->setEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.b->hasFocus()); // a disabled control never keeps the focus
    EXPECT_TRUE(f.combo->hasFocus());
    EXPECT_EQ(f.log, QStringList());

    f.a->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    f.log.clear();
    f.a->hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.a->hasFocus());
    EXPECT_EQ(f.log, QStringList()); // no exit, enter, re-check or validation jump

    // The next real move starts from the control that took the focus.
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    clickInto(f.z);
    EXPECT_EQ(f.log, (QStringList{"exit:" + now->objectName(), "enter:z"}));
}

TEST_F(FocusEvents, RefusedDateKeepsTheFocusAndSkipsTheFormsExitHandler) {
    LoggedForm f;
    f.showActive();
    clickInto(f.date);
    QTest::keyClicks(f.date, "02302026");
    // A window switch between the typing and the Tab does not skip the check.
    switchAwayAndBack(&f);
    f.log.clear();
    QTest::keyClick(f.date, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.date->hasFocus());
    EXPECT_TRUE(f.date->IsEmpty()); // the text it had when entered
    EXPECT_EQ(f.log, QStringList());
    ASSERT_EQ(ui_->texts().size(), 1);
    EXPECT_EQ(ui_->texts().first(), "Invalid input value: 02/30/2026");

    // A good date is completed before the form's exit handler sees it.
    QString seenOnExit;
    ControlEvents::onExit(f.date, [&seenOnExit](QWidget* w) { seenOnExit = static_cast<TDateMaskEdit*>(w)->text(); });
    QTest::keyClicks(f.date, "010526");
    QTest::keyClick(f.date, Qt::Key_Tab);
    EXPECT_TRUE(f.z->hasFocus());
    EXPECT_EQ(seenOnExit, "01/05/2026");
    EXPECT_EQ(f.log, (QStringList{"exit:date", "enter:z"}));
}

TEST_F(FocusEvents, ReadOnlyDateBoxIgnoresItsKeysAndDigitsAccessor) {
    TDateMaskEdit box;
    EXPECT_EQ(box.DigitsText(), "");
    box.SetDate(QDate(2026, 3, 1));
    EXPECT_EQ(box.DigitsText(), "03012026");
    box.setReadOnly(true);
    for (int key : {int(Qt::Key_Up), int(Qt::Key_Down), int(Qt::Key_Plus), int(Qt::Key_Minus), int(Qt::Key_C)})
        QTest::keyClick(&box, Qt::Key(key));
    QTest::keyClicks(&box, "c/");
    EXPECT_EQ(box.text(), "03/01/2026");
    box.setReadOnly(false);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.text(), "03/02/2026");
    QTest::keyClick(&box, Qt::Key_C);
    EXPECT_EQ(box.GetDate(), QDate(2026, 3, 10));
    box.setSuppressDays(true);
    box.SetDate(QDate(2026, 4, 1));
    EXPECT_EQ(box.DigitsText(), "042026");
}

// ---- MDI children -----------------------------------------------------------------

namespace {

struct MdiWindow {
    QMainWindow main;
    QMdiArea* area = new QMdiArea;
    MdiWindow() {
        main.setCentralWidget(area);
        main.resize(800, 600);
        main.show();
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    }
};

} // namespace

TEST_F(FocusEvents, MdiChildrenActivateFromTheAreaAndJumpOnce) {
    MdiWindow w;
    auto* first = new LoggedForm;
    first->setObjectName("first");
    first->ValidationJump = true;
    first->a->setText("valid");
    QMdiSubWindow* frame1 = first->ShowInMdi(w.area);
    EXPECT_EQ(first->MdiFrame(), frame1);
    first->a->setFocus();
    ASSERT_TRUE(waitFor([&] { return first->b->hasFocus(); })); // the first-activation jump passed the valid field
    EXPECT_TRUE(first->IsActiveForm());

    auto* second = new LoggedForm;
    second->setObjectName("second");
    first->log.clear();
    first->activations.clear();
    second->ShowInMdi(w.area);
    QCoreApplication::processEvents();
    EXPECT_TRUE(second->IsActiveForm());
    EXPECT_FALSE(first->IsActiveForm());
    EXPECT_EQ(first->activations, QStringList{"deactivated:first"});
    EXPECT_EQ(second->activations, QStringList{"activated:second"});

    // Back to the first child: activated again, no second jump, and moving
    // between children is no exit or enter in either form.
    first->log.clear();
    second->log.clear();
    first->activations.clear();
    second->activations.clear();
    w.area->setActiveSubWindow(frame1);
    QCoreApplication::processEvents();
    EXPECT_EQ(first->activations, QStringList{"activated:first"});
    EXPECT_EQ(second->activations, QStringList{"deactivated:second"});
    EXPECT_EQ(first->log, QStringList());
    EXPECT_EQ(second->log, QStringList());
    EXPECT_TRUE(first->b->hasFocus());
}

TEST_F(FocusEvents, MaximizingTheActiveChildKeepsItActiveHidingItDoesNot) {
    MdiWindow w;
    auto* form = new LoggedForm;
    form->setObjectName("form");
    QMdiSubWindow* frame = form->ShowInMdi(w.area);
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->IsActiveForm());
    form->activations.clear();
    // The frame hides and re-shows its child while it changes its state.
    frame->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->IsActiveForm());
    EXPECT_EQ(form->activations, QStringList{});
    form->hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->IsActiveForm());
    EXPECT_EQ(form->activations, QStringList{"deactivated:form"});
}

TEST_F(FocusEvents, EscapeInAnMdiChildAsksTheFormAndClosesTheFrame) {
    MdiWindow w;
    auto* form = new LoggedForm;
    form->allowClose = false;
    QPointer<QMdiSubWindow> frame = form->ShowInMdi(w.area);
    clickInto(form->a);
    form->log.clear();
    QTest::keyClick(form->a, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->log, QStringList{"closeQuery"});
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(form->isVisible());

    form->allowClose = true;
    QTest::keyClick(form->a, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !frame; }));
    EXPECT_TRUE(w.area->subWindowList().isEmpty());

    // A form that finishes by itself (a button's accept) takes its frame along.
    auto* done = new LoggedForm;
    QPointer<QMdiSubWindow> frame2 = done->ShowInMdi(w.area);
    done->accept();
    ASSERT_TRUE(waitFor([&] { return !frame2; }));
    EXPECT_TRUE(w.area->subWindowList().isEmpty());
}
