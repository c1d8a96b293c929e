// The entry window's Transmit under the offscreen platform with the real
// event loop: the action and its button, the options dialog's place (centred), and the
// address follow-up sent only once the transmit handler has returned.

#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/actions/EntryTransmit.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/EntryTransmitAction.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/EntryFormServices.h"
#include "host/workflow/transmit/TfTransmitOptions.h"
#include "platform/UiServices.h"
#include "tests/support/EntryWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using testing_support::waitFor;

using F = FieldId;

// Drives the transmit action of a shown entry window with its outside steps replaced. Tests that
// send put lambdas in the port of action_->transmit(), trigger actTransmit, then compare the order
// of calls, the field model and the widgets. The fixture's deals V1 and V2 differ only in their
// control number; V1 is the one shown and counts as incomplete, so a plain run sends V2 alone. The
// address follow-up comes later from the event loop, so tests of it must wait. The lambdas capture
// locals by reference, so a run has to end before its test body does.
class EntryTransmitActionTest : public EntryWindowFixture {
protected:
    void SetUp() override {
        EntryWindowFixture::SetUp();
        // Opened once here: the deal cursor test locates and reads through this table without
        // opening it itself.
        ShownDeal::Table(*module_).open();
        for (const char* control : {"V1", "V2"})
            addEntryDeal({{"Control", control}, {"PlateTagCode", "N"}, {"TransType", "REGT"},
                          {"TransactionStatus", "N"}, {"Own1Type", "I"}, {"OwnNames", "1"},
                          {"Own1FirstName", "JOHN"}, {"Own1LastName", "PUBLIC"}, {"OwnCheck", "A"}});
        // A failed assertion here ends SetUp, and the test body is then not run, so no test meets
        // a null action_.
        ASSERT_TRUE(showEntryWindow({{"V1", 'N'}, {"V2", 'N'}}, QSize(1000, 700)));
        action_ = EntryTransmitAction::of(window_);
        ASSERT_TRUE(action_);
        // Fixed answers for two of the port's questions, so that no test depends on what a host
        // would reply.
        action_->transmit().port.cmfType = [] { return QString(); };
        action_->transmit().port.region = [] { return QStringLiteral("TEST"); };
    }
    plat::ScopedScriptedUi ui_;
    // Keeps the calls made on the main window as text, in order; the follow-up test filters them.
    RecordingMainWindow shell_;
    // Borrowed from the window in SetUp; the fixture does not delete it.
    EntryTransmitAction* action_ = nullptr;
};

TEST_F(EntryTransmitActionTest, TheActionAndItsButton) {
    QAction* a = action_->actTransmit;
    EXPECT_EQ(a->text(), "&Transmit");
    EXPECT_EQ(a->shortcut(), QKeySequence(Qt::ALT | Qt::Key_T));
    EXPECT_EQ(a->toolTip(), "Send");
    EXPECT_EQ(a->statusTip(), "Connect and process the selected transactions through QEL");
    QToolBar* bar = window_->RegEntryToolBar;
    EXPECT_EQ(action_->TransmitBtn->parentWidget(), bar);
    // Before Exit on the toolbar.
    const QList<QAction*> actions = bar->actions();
    // -1 means not found. A missing Transmit button would still satisfy -1 < exitAt, hence its own
    // check against 0; a missing Exit leaves exitAt at -1 and fails the comparison.
    int transmitAt = -1, exitAt = -1;
    for (int i = 0; i < actions.size(); ++i) {
        if (bar->widgetForAction(actions[i]) == action_->TransmitBtn) transmitAt = i;
        if (bar->widgetForAction(actions[i]) == window_->ExitBtn) exitAt = i;
    }
    EXPECT_GE(transmitAt, 0);
    EXPECT_LT(transmitAt, exitAt);
}

// "Transmit Options" opens centred on the window it belongs to, not over the
// fields in its top-left corner.
TEST_F(EntryTransmitActionTest, TransmitOptionsOpenCentredOnTheWindow) {
    QRect shownAt;
    // The options dialog is modal and holds the call below until it is closed, so the answer has
    // to come from a timer served by the dialog's event loop. The timer repeats because a first
    // tick may come before the dialog is visible.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = dynamic_cast<TfTransmitOptions*>(QApplication::activeModalWidget());
            dialog && dialog->isVisible()) {
            // Read before the click, while the dialog still stands where it was opened.
            shownAt = dialog->frameGeometry();
            dialog->btnCancel->click();
        }
    });
    answer.start();
    action_->transmit().port.transmitOptions();
    // A default QRect is invalid, so this fails when no tick ever saw the dialog.
    ASSERT_TRUE(shownAt.isValid());
    const QRect window = window_->window()->frameGeometry();
    // The two axes are added, which leaves room for rounding: centres apart by (1, 1) give 2 and
    // pass, (2, 1) gives 3 and fails.
    EXPECT_LE((shownAt.center() - window.center()).manhattanLength(), 2)
        << shownAt.x() << "," << shownAt.y() << " in " << window.x() << "," << window.y();
}

TEST_F(EntryTransmitActionTest, TheFollowUpRunsAfterTheHandlerHasReturned) {
    EntryTransmit& t = action_->transmit();
    // True only while trigger() is on the stack; a follow-up sent from within it would be logged
    // as "corrections inside".
    bool inHandler = false;
    QStringList events;
    t.port.transmitOptions = [] { return 6; };
    // Plays a host that accepts: the rows are marked before true is returned, so the run finds the
    // new statuses when it goes on.
    t.port.transmit = [&](QStringList& controls) {
        events << "transmit " + controls.join(u',');
        for (const QString& c : controls)
            db::Database::dbCompany().execSql("update Regt set TransStat = '0R', TransactionStatus = 'T' "
                                              "where Control = ?",
                                              {c});
        return true;
    };
    t.port.sendCorrections = [&] {
        events << QString("corrections%1").arg(inHandler ? " inside" : "");
        EXPECT_FALSE(action_->TransmitBtn->isEnabled());
        EXPECT_FALSE(window_->RegEntryToolBar->isEnabled());
    };
    inHandler = true;
    action_->actTransmit->trigger();
    inHandler = false;
    // V1 is shown and incomplete (I): V2 alone is ready.
    EXPECT_EQ(events, QStringList{"transmit V2"});
    // The button is free again between the handler's return and the follow-up, although the
    // follow-up is still pending.
    EXPECT_TRUE(action_->TransmitBtn->isEnabled());
    EXPECT_TRUE(window_->controller().addressFollowUpPending);
    ASSERT_TRUE(waitFor([&] { return events.size() == 2; })) << events.join(", ").toStdString();
    EXPECT_EQ(events.last(), "corrections");
    EXPECT_FALSE(window_->controller().addressFollowUpPending);
    // Two complete pairs: navigation is closed and opened again for the run, then once more for
    // the follow-up.
    EXPECT_EQ(shell_.calls.filter("SetNavigationEnabled"),
              (QStringList{"SetNavigationEnabled 0", "SetNavigationEnabled 1", "SetNavigationEnabled 0",
                           "SetNavigationEnabled 1"}));
    // The accepted deal has left the list.
    EXPECT_EQ(window_->ControlCombo->count(), 1);
}

TEST_F(EntryTransmitActionTest, TheFormServicesOfferTransmit) {
    InstallRegEntryWindow();
    EXPECT_TRUE(entryFormServices().HasTransmit());
    EXPECT_FALSE(entryFormServices().ReprintingTempTag());
    bool reprinting = false;
    // The flag is read from inside the send, the one moment it should be true. Returning false
    // also shows that a refused send clears it.
    action_->transmit().port.transmit = [&](QStringList&) {
        reprinting = entryFormServices().ReprintingTempTag();
        return false;
    };
    // The shown deal holds its plate of the class chosen: its Tag/Sticker
    // page is ready to send.
    DealSession& session = window_->session();
    session.snapshot().PlateId = 7;
    // The class list is filled first, so that the code "PAS" has an item to select; the recheck
    // then judges the page with both the plate and the class in place.
    session.model().setItems(F::mcbTagStickerNewVehicleClass, {"PAS PASSENGER|PAS"});
    session.model().selectCode(F::mcbTagStickerNewVehicleClass, "PAS");
    session.groups().recheck(F::mcbTagStickerNewVehicleClass);
    session.hooks().reprintThroughHost(QString());
    EXPECT_TRUE(reprinting);
    EXPECT_FALSE(entryFormServices().ReprintingTempTag());
    // Undoes the install above, so that the form services do not keep pointing at this test's
    // window.
    UninstallRegEntryWindow();
}

TEST_F(EntryTransmitActionTest, ATransmitThatEndsACorrectionPutsTheActionListBack) {
    RegEntryActionList& list = window_->actionList();
    FieldModel& m = window_->session().model();
    // A deal the host holds (pending) may be corrected: shown again as such.
    db::Database::dbCompany().execSql("update Regt set TransactionStatus = 'P' where Control = 'V1'");
    // The row was changed behind the window's back. The flag is set before the deal is shown
    // again, so that the window's older state is not saved over the 'P'.
    window_->session().skipSave = true;
    window_->session().ControlComboChange();
    ASSERT_TRUE(list.actCorrection->isEnabled());
    list.actCorrection->trigger();
    ASSERT_TRUE(window_->controller().inCorrection());
    ASSERT_TRUE(list.actCorrection->isChecked());
    EXPECT_FALSE(list.actNew->isEnabled());
    EXPECT_FALSE(list.actRemove->isEnabled());
    EXPECT_FALSE(list.actDelete->isEnabled());
    // The corrected deal is ready again; the host accepts it with TransStat "0".
    window_->session().list().setStatus(0, u'Z');
    // Entry 0 is V1. The status was set in the list alone, so the state that depends on it is
    // refreshed before the transmit looks at it.
    window_->session().RefreshListState();
    EntryTransmit& t = action_->transmit();
    QStringList sent;
    t.port.transmit = [&](QStringList& controls) {
        sent << controls;
        for (const QString& c : controls)
            db::Database::dbCompany().execSql("update Regt set TransStat = '0', TransactionStatus = 'T' "
                                              "where Control = ?",
                                              {c});
        return true;
    };
    action_->actTransmit->trigger();
    // Tests for membership, not equality, as V2 may be sent in the same run.
    ASSERT_TRUE(sent.contains("V1")) << sent.join(u',').toStdString();
    EXPECT_FALSE(window_->controller().inCorrection());
    EXPECT_FALSE(list.actCorrection->isChecked());
    EXPECT_FALSE(list.CorrectionBtn->isChecked());
    EXPECT_TRUE(m.enabled(F::NewBtn));
    EXPECT_TRUE(m.enabled(F::RemoveBtn));
    EXPECT_TRUE(list.actNew->isEnabled());
    EXPECT_TRUE(list.actRemove->isEnabled());
    // Delete needs a current deal besides the model's consent, so its expected value is computed,
    // not fixed.
    EXPECT_EQ(list.actDelete->isEnabled(), m.enabled(F::DeleteBtn) && window_->session().currentIndex() >= 0);
    EXPECT_TRUE(window_->ControlCombo->isEnabled());
    EXPECT_TRUE(action_->TransmitBtn->isEnabled());
    // In correction the accepted deals stay listed: the window stays open.
    EXPECT_FALSE(window_.isNull());
}

TEST_F(EntryTransmitActionTest, TheActionListFollowsTheFollowUpsButtons) {
    RegEntryActionList& list = window_->actionList();
    FieldModel& m = window_->session().model();
    EntryTransmit& t = action_->transmit();
    t.port.transmitOptions = [] { return 6; };
    t.port.transmit = [&](QStringList& controls) {
        for (const QString& c : controls)
            db::Database::dbCompany().execSql("update Regt set TransStat = '0R', TransactionStatus = 'T' "
                                              "where Control = ?",
                                              {c});
        return true;
    };
    // Stays empty if the follow-up never runs, which fails the comparison with five values below.
    QList<bool> duringSend;
    t.port.sendCorrections = [&] {
        duringSend = {list.actNew->isEnabled(), list.actRemove->isEnabled(), list.actDelete->isEnabled(),
                      window_->ExitBtn->isEnabled(), window_->ControlCombo->isEnabled()};
    };
    action_->actTransmit->trigger();
    // The follow-up is pending: the model locks the list and the action list follows.
    ASSERT_TRUE(window_->controller().addressFollowUpPending);
    // The model is checked before the widgets, so a failure tells a wrong rule from a widget that
    // did not follow it.
    for (F id : {F::NewBtn, F::RemoveBtn, F::DeleteBtn, F::ExitBtn, F::ControlCombo})
        EXPECT_FALSE(m.enabled(id)) << int(id);
    EXPECT_FALSE(list.actNew->isEnabled());
    EXPECT_FALSE(list.actRemove->isEnabled());
    EXPECT_FALSE(list.actDelete->isEnabled());
    EXPECT_FALSE(window_->ExitBtn->isEnabled());
    EXPECT_FALSE(window_->ControlCombo->isEnabled());
    // Waits for the flag to clear, not for the send to be called: during the send the buttons are
    // still locked.
    ASSERT_TRUE(waitFor([&] { return !window_->controller().addressFollowUpPending; }));
    EXPECT_EQ(duringSend, (QList<bool>{false, false, false, false, false}));
    // Sent: everything comes back as the model says.
    for (F id : {F::NewBtn, F::RemoveBtn, F::DeleteBtn, F::ExitBtn, F::ControlCombo})
        EXPECT_TRUE(m.enabled(id)) << int(id);
    EXPECT_TRUE(list.actNew->isEnabled());
    EXPECT_TRUE(list.actRemove->isEnabled());
    EXPECT_EQ(list.actDelete->isEnabled(), m.enabled(F::DeleteBtn));
    EXPECT_TRUE(window_->ExitBtn->isEnabled());
    EXPECT_TRUE(window_->ControlCombo->isEnabled());
}

TEST_F(EntryTransmitActionTest, TheFocusMovesOfTheTransmitReachTheWidgets) {
    QWidget* elsewhere = action_->TransmitBtn;
    elsewhere->setFocusPolicy(Qt::StrongFocus);
    elsewhere->setFocus();
    // Without this the last check could pass with no focus move at all.
    ASSERT_NE(window_->focusWidget(), window_->ControlCombo);
    action_->transmit().port.transmit = [](QStringList&) { return false; };
    action_->transmit().port.transmitOptions = [] { return 1; };
    action_->actTransmit->trigger();
    // The checks move the focus to the control-number box.
    EXPECT_EQ(window_->session().model().focused(), F::ControlCombo);
    // The window's own focus widget is asked, which does not depend on the window being the active
    // one.
    EXPECT_EQ(window_->focusWidget(), window_->ControlCombo);
}

TEST_F(EntryTransmitActionTest, AFocusMoveDuringTheRunLeavesTheDealTableOnTheRunsDeal) {
    EntryTransmit& t = action_->transmit();
    t.port.transmitOptions = [] { return 6; };
    QString standing;
    t.port.transmit = [&](QStringList& controls) {
        // The windows' deal cursor stands on the deal sent (as the list's
        // does on the deal marked); a question of the run lets the clerk's
        // focus move in the form meanwhile.
        ShownDeal::Table(*module_).locate("Control", controls.value(0));
        // With no focus there is nothing to move; standing then stays empty and the final check
        // fails.
        QWidget* from = QApplication::focusWidget();
        if (!from)
            return false;
        // Tab leaves the focused box while the form still shows V1. Reading the cursor afterwards
        // tells whether that move pulled the table from V2 back to V1.
        QTest::keyClick(from, Qt::Key_Tab);
        standing = ShownDeal::Table(*module_)["Control"].asString();
        return false;
    };
    // The shown deal must differ from the one sent, or a cursor moved back could not be told from
    // one left alone.
    ASSERT_EQ(window_->session().currentControl(), "V1");
    action_->actTransmit->trigger();
    // V1 is shown and incomplete: V2 alone went to the run.
    EXPECT_EQ(standing, "V2");
}
