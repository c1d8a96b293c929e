// The entry window's action list under the offscreen platform: captions,
// hints and shortcuts, the toolbar's buttons and Transmit's place, the
// buttons that follow correction mode and the state forms, and Exit.

#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/actions/EntryActions.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/ReportServices.h"
#include "platform/UiServices.h"
#include "tests/support/EntryWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using testing_support::settle;
using testing_support::waitFor;

using F = FieldId;

namespace {

class FormsInstalled : public NullReportServices {
public:
    bool StateFormsInstalled() const override { return true; }
    void PrintForms(const QString& company, const QString& regt, int remaining, const QString& control) override {
        printed << QStringLiteral("%1 %2 %3 %4").arg(company, regt).arg(remaining).arg(control);
    }
    QStringList printed;
};

} // namespace

class RegEntryActionListTest : public EntryWindowFixture {
protected:
    void SetUp() override {
        EntryWindowFixture::SetUp();
        ShownDeal::Table(*module_).open();
        addEntryDeal({{"Control", "W1"}, {"PlateTagCode", "N"}, {"TransType", "REGT"}, {"TransactionStatus", "T"},
                      {"Own1Type", "I"}, {"OwnNames", "1"}, {"Own1LastName", "PUBLIC"}});
    }
    void TearDown() override {
        shown_.close();
        setReportServices(nullptr);
        EntryWindowFixture::TearDown();
    }
    void show() { ASSERT_TRUE(showEntryWindow({{"W1", 'T'}}, QSize(1000, 700))); }
    QStringList toolbarOrder() const {
        QStringList names;
        for (QAction* a : window_->RegEntryToolBar->actions())
            if (QWidget* w = window_->RegEntryToolBar->widgetForAction(a); w && a->isVisible())
                names << w->objectName();
        return names;
    }
};

TEST_F(RegEntryActionListTest, CaptionsHintsShortcutsAndTheToolbar) {
    show();
    RegEntryActionList& list = window_->actionList();
    struct Case {
        QAction* action;
        const char* caption;
        const char* tip;
        const char* status;
        const char* shortcut;
    };
    const Case cases[]{
        {list.actNew, "&New", "New Transaction", "Click to create a new transaction", "Alt+N"},
        // Without a short hint the tool tip is the caption.
        {list.actRemove, "&Remove", "Remove", "Removes deal from editing list", "Alt+R"},
        {list.actDelete, "&Delete", "You will be asked to verify", "Deletes or backs out the deal from the QEL Host",
         "Alt+D"},
        {list.actCorrection, "&Correction", "Correction", "Click to make a correction to this transaction", "Alt+C"},
        {list.actPrint, "&Print", "Report", "Send a full report to the printer", "Alt+P"},
        {list.actDMVForms, "D&MV Forms", "Print DMV PDF Forms", "Print DMV PDF Forms", ""},
        // Full Report's F is its letter in the print drop-down: Alt+F is the
        // File menu's.
        {list.actFullReport, "&Full Report", "Full Report", "", ""},
        {list.actReprintTempTag, "Reprint Temp Ta&g", "Reprint Temp Tag", "", "Alt+G"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.action->text(), c.caption);
        EXPECT_EQ(c.action->toolTip(), c.tip);
        EXPECT_EQ(c.action->statusTip(), c.status);
        EXPECT_EQ(c.action->shortcut(), QKeySequence(QString::fromLatin1(c.shortcut)));
    }
    // The window's Transmit takes its place after New; DMV Forms stays
    // hidden until state forms are installed.
    EXPECT_EQ(toolbarOrder(), (QStringList{"NewBtn", "TransmitBtn", "DocumentTransmitBtn", "ManualDocumentTransmitBtn",
                                           "RemoveBtn", "DeleteBtn", "CorrectionBtn", "PrintBtn", "ExitBtn"}));
}

TEST_F(RegEntryActionListTest, DmvFormsShowWithStateFormsAndPrintTheShownDeal) {
    FormsInstalled forms;
    setReportServices(&forms);
    show();
    EXPECT_TRUE(toolbarOrder().contains("btnDMVPDFForms"));
    window_->actionList().btnDMVPDFForms->click();
    EXPECT_EQ(forms.printed, QStringList{"Company.db Regt.db 1 W1"});
}

// A complete deal other than a 60-day tag with reprints left is outside the
// correction rule: the button is off, and neither the button, its Alt key nor
// the "Title #:" label makes it a correction; the row stays as stored.
TEST_F(RegEntryActionListTest, ACompleteDealIsNotTurnedIntoACorrection) {
    show();
    RegEntryActionList& list = window_->actionList();
    EXPECT_FALSE(list.actCorrection->isEnabled());
    EXPECT_FALSE(list.CorrectionBtn->isEnabled());
    list.CorrectionBtn->click();
    QTest::keyClick(window_->ControlCombo, Qt::Key_C, Qt::AltModifier);
    if (QWidget* title = window_->findChild<QWidget*>(ControlRegistry::nameOf(F::lblTrade1TitleNo)))
        QTest::mouseClick(title, Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(window_->controller().inCorrection());
    EXPECT_FALSE(list.actCorrection->isChecked());
    const auto stored = [](const char* field) {
        return db::Database::dbCompany()
            .scalar(QStringLiteral("select %1 from Regt where Control = 'W1'").arg(QString::fromLatin1(field)))
            .toString();
    };
    EXPECT_EQ(stored("TransType"), "REGT");
    EXPECT_EQ(stored("TransactionStatus"), "T");
    EXPECT_EQ(db::Database::dbCompany().scalar(QStringLiteral("select count(*) from RegtCorr")).toInt(), 0);
}

TEST_F(RegEntryActionListTest, CorrectionLocksTheListAndExitAsksTheCloseQuery) {
    // A deal the host holds (pending) is one the rule lets be corrected.
    db::Database::dbCompany().execSql("update Regt set TransactionStatus = 'P' where Control = 'W1'");
    module_->EditList = {{"W1", 'P'}};
    show();
    RegEntryActionList& list = window_->actionList();
    ASSERT_TRUE(list.actCorrection->isEnabled());
    list.actCorrection->trigger();
    EXPECT_TRUE(list.actCorrection->isChecked());
    EXPECT_FALSE(list.actNew->isEnabled());
    EXPECT_FALSE(list.actRemove->isEnabled());
    EXPECT_FALSE(list.actDelete->isEnabled());
    EXPECT_FALSE(window_->ControlCombo->isEnabled());
    // Exit in correction: the close query refuses.
    window_->ExitBtn->setEnabled(true);
    list.actExit->trigger();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(window_.isNull());
    // The second Correction ends it; Exit then closes the window.
    list.actCorrection->trigger();
    EXPECT_FALSE(list.actCorrection->isChecked());
    EXPECT_TRUE(window_->ControlCombo->isEnabled());
    window_->ExitBtn->click();
    EXPECT_TRUE(waitFor([&] { return window_.isNull(); }));
}
