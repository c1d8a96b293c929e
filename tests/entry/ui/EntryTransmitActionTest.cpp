// The entry window's Transmit under the offscreen platform with the real
// event loop: the action and its button, the options dialog's place, and the
// address follow-up sent only once the transmit handler has returned.

#include "core/data/TRegDataModule.h"
#include "entry/model/EntryTransmit.h"
#include "entry/model/RegEntryController.h"
#include "entry/model/DealSession.h"
#include "entry/ui/EntryTransmitAction.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/EntryFormServices.h"
#include "platform/UiServices.h"
#include "tests/common/RegFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

class EntryTransmitActionTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        module_->RegTbl.open();
        for (const char* control : {"V1", "V2"}) {
            db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
            addDeal(regt, {{"Control", control}, {"PlateTagCode", "N"}, {"TransType", "REGT"},
                           {"TransactionStatus", "N"}, {"Own1Type", "I"}, {"OwnNames", "1"},
                           {"Own1FirstName", "JOHN"}, {"Own1LastName", "PUBLIC"}, {"OwnCheck", "A"}});
            db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
            addDeal(regt2, {{"Control", control}});
        }
        module_->EditList = {{"V1", 'N'}, {"V2", 'N'}};
        module_->EditListReady = true;
        area_ = new QMdiArea;
        area_->resize(1000, 700);
        area_->show();
        window_ = new RegEntryWindow(*module_, 1);
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->ShowInMdi(area_);
        QTRY_VERIFY(window_->activations() == 1);
        action_ = EntryTransmitAction::of(window_);
        ASSERT_TRUE(action_);
        action_->transmit().port.cmfType = [] { return QString(); };
        action_->transmit().port.region = [] { return QStringLiteral("TEST"); };
    }
    void TearDown() override {
        if (window_)
            window_->close();
        QCoreApplication::processEvents();
        delete area_;
        RegFixture::TearDown();
    }

    plat::ScopedScriptedUi ui_;
    RecordingMainWindow shell_;
    QMdiArea* area_ = nullptr;
    QPointer<RegEntryWindow> window_;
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
    int transmitAt = -1, exitAt = -1;
    for (int i = 0; i < actions.size(); ++i) {
        if (bar->widgetForAction(actions[i]) == action_->TransmitBtn) transmitAt = i;
        if (bar->widgetForAction(actions[i]) == window_->ExitBtn) exitAt = i;
    }
    EXPECT_GE(transmitAt, 0);
    EXPECT_LT(transmitAt, exitAt);

    const QPoint at = action_->optionsPosition();
    EXPECT_EQ(at.x(), action_->TransmitBtn->mapToGlobal(QPoint(0, 0)).x() + 2);
    EXPECT_EQ(at.y(), window_->mapToGlobal(QPoint(0, 0)).y() + window_->RegEntryToolBar->height()
                          + window_->SheetToolBar->height() + 50);
}

TEST_F(EntryTransmitActionTest, TheFollowUpRunsAfterTheHandlerHasReturned) {
    EntryTransmit& t = action_->transmit();
    bool inHandler = false;
    QStringList events;
    t.port.transmitOptions = [] { return 6; };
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
    EXPECT_TRUE(action_->TransmitBtn->isEnabled());
    EXPECT_TRUE(window_->controller().addressFollowUpPending);
    QTRY_COMPARE(events.size(), 2);
    EXPECT_EQ(events.last(), "corrections");
    EXPECT_FALSE(window_->controller().addressFollowUpPending);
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
    action_->transmit().port.transmit = [&](QStringList&) {
        reprinting = entryFormServices().ReprintingTempTag();
        return false;
    };
    window_->session().hooks().reprintThroughHost(QString());
    EXPECT_TRUE(reprinting);
    EXPECT_FALSE(entryFormServices().ReprintingTempTag());
    UninstallRegEntryWindow();
}
