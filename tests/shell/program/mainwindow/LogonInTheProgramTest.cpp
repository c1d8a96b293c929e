// Log-on in the running program against the host stand-in: a company set up
// from scratch in the maintenance view logs on with the clerks the stand-in
// gives every new company; a company the host has no users for is refused,
// and the log-on dialog says why. Pictures of the editor, the log-on dialog
// and the main window are kept beside the test program (screens/); the same
// test runs on a virtual X display when one can be started (CMakeLists.txt).
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "core/data/TGenTable.h"
#include "core/data/TableUpkeepLock.h"
#include "platform/db/Table.h"
#include "shell/admin/maintenance/MaintViewLogic.h"
#include "shell/admin/maintenance/TfCompMaint.h"
#include "shell/admin/maintenance/TfMaintView.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/CommandKeys.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using testing_support::typeAsClerk;

namespace {

QString keepLogonPicture(QWidget* window, const QString& name) {
    const QString file = entry_keys::screenFile("logon-" + name);
    EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
    return file;
}

void typeIntoCompanyField(QLineEdit* edit, const QString& text) {
    clicks::clickToFocus(edit);
    typeAsClerk(edit, text);
}

// Presses `button` (a tool button, which the mouse gives no focus) with the
// clerk's click.
void pressWithClick(QAbstractButton* button) {
    clicks::clickButton(button);
}

// Types a new company into the company editor the maintenance view opened,
// saves it and leaves the editor. It runs from a single-shot timer so that
// the clerk's timer stays free to answer a message box the editor opens.
class NewCompanyTyping {
public:
    QStringList editorPictures;
    bool saveEnabled = false;

    bool operator()(QWidget* modal) {
        auto* editor = qobject_cast<TfCompMaint*>(modal);
        if (!editor || editor == typing_)
            return false;
        typing_ = editor;
        QTimer::singleShot(0, editor, [this, editor] {
            typeIntoCompanyField(editor->edtName, "Second Motors");
            typeIntoCompanyField(editor->edtQELCode, "QEL00077");
            typeIntoCompanyField(editor->edtAddress1, "1 Main St");
            typeIntoCompanyField(editor->edtZip, "21201");
            typeIntoCompanyField(editor->edtMVAAccessCode, "12345");
            editorPictures << keepLogonPicture(editor, "company-editor-typed");
            saveEnabled = editor->tlbSave->isEnabled();
            pressWithClick(editor->tlbSave);
            pressWithClick(editor->tlbExit);
        });
        return true;
    }

private:
    QPointer<TfCompMaint> typing_;
};

// A company row whose code the host stand-in never learned of (as a station
// set up before the stand-in gave new companies their clerks left it),
// with its folder and tables.
void addCompanyUnknownToTheHost(const QString& name, const QString& code) {
    TCompany lookup(false);
    const int id = lookup.NextFreeId();
    QDir().mkpath(TCompany::FolderOf(id));
    TGenTable::CreateNewCompanyTables(TCompany::FolderOf(id));
    db::Table companies(AppPaths->DataDir, "Company");
    companies.open();
    companies.append();
    companies["CompanyId"].setAsInteger(id);
    companies["Name1"].setAsString(name);
    companies["QELCode"].setAsString(code);
    companies["CompType"].setAsString("D");
    companies.post();
}

} // namespace

TEST(LogonInTheProgram, CompanySetUpInTheMaintenanceViewLogsOnAndOneWithoutUsersSaysWhy) {
    NewCompanyTyping typing;
    ProgramClerk clerk([&typing](QWidget* modal, QStringList& boxes) {
        return typing(modal) || ProgramClerk::SendAll(modal, boxes);
    });
    clerk.logonPictures = entry_keys::screensFolder();
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();
    form.showMaximized();
    const int demoId = ActiveCompany->CompanyId;

    // Maintenance > Company with its keys, then New in the view's tool bar.
    clicks::activate(&form);
    QTest::keyClick(form.windowHandle(), Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([&form] { return form.ChildWindow(ChildKind::MaintenanceView) != nullptr; }));
    auto* view = qobject_cast<TfMaintView*>(form.ChildWindow(ChildKind::MaintenanceView));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitFor([view] { return view->Page() == int(MaintPage::Company) && !QApplication::activeModalWidget(); }));
    QToolButton* newButton = nullptr;
    for (QToolButton* button : view->findChildren<QToolButton*>())
        if (button->defaultAction() == view->tbtnNew)
            newButton = button;
    ASSERT_NE(newButton, nullptr);
    pressWithClick(newButton); // returns once the editor is closed
    EXPECT_TRUE(typing.saveEnabled) << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(typing.editorPictures.size(), 1);
    EXPECT_TRUE(waitFor([view] { return view->lvMaint->rows()->findRow("QEL00077") >= 0; }));
    keepLogonPicture(view, "maintenance-view");
    ASSERT_TRUE(closeChildWindow(form, view));
    // The company box is open to a switch again once the view is gone.
    ASSERT_TRUE(waitFor([&form] { return form.CompanyCombo->isEnabled(); }));

    // The stand-in knows the new company's clerks, and the company logs on.
    EXPECT_TRUE(program.host().hasUser("QEL00077", "CLERK")) << clerk.boxes.join('|').toStdString();
    pickCompanyWithArrows(form.CompanyCombo, "SECOND MOTORS");
    EXPECT_EQ(form.CompanyCombo->currentText(), "SECOND MOTORS");
    ASSERT_TRUE(waitFor([] { return ActiveCompany->QELCode.trimmed() == "QEL00077"; }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(clerk.refusals.isEmpty()) << clerk.refusals.join('|').toStdString();
    const int secondId = ActiveCompany->CompanyId;
    EXPECT_NE(secondId, demoId);
    EXPECT_EQ(Settings->ActiveCompanyId(), secondId);
    EXPECT_EQ(form.StatusPanel(1)->text(), "CLERK");
    keepLogonPicture(&form, "second-company-logged-on");

    // A company the host has no users for: every try is refused, and the
    // dialog says why.
    // Written behind the program's back: the opened company box lists it.
    addCompanyUnknownToTheHost("THIRD MOTORS", "QEL00088");
    clerk.boxes.clear();
    pickCompanyInOpenedList(form.CompanyCombo, "THIRD MOTORS");
    ASSERT_TRUE(waitFor([&clerk] { return !clerk.boxes.isEmpty(); }));
    ASSERT_EQ(clerk.refusals.size(), 2) << clerk.refusals.join('|').toStdString();
    for (const QString& refusal : clerk.refusals)
        EXPECT_EQ(refusal, "This company has no users set up with the host.");
    EXPECT_TRUE(clerk.boxes.last().startsWith("This company has no users set up with the host."))
        << clerk.boxes.join('|').toStdString();
    // The next start proposes the company that last logged on.
    EXPECT_EQ(Settings->ActiveCompanyId(), secondId);
}

// An every-day start shows the log-on window before its table work, and the
// Accounting entry, whose rule reads the company's database, waits for that
// work rather than hold the window up: once the work has run, before the
// clerk logs on, the entry is there as on the first start.
TEST(LogonInTheProgram, AnEveryDayStartShowsTheAccountingEntryBeforeTheLogOn) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.form().Command("actAccounting")->isVisible()); // the demonstration company's interface is on
    program.stop();

    bool workDone = false, entryShown = false;
    clerk.beforeLogon = [&](TLoginForm*) {
        TMainForm& form = program.form();
        workDone = testing_support::waitForStep("the start's table passes done behind the log-on",
                                                [&form] { return !form.TablePassesPending(); });
        entryShown = form.Command("actAccounting")->isVisible();
    };
    ASSERT_TRUE(program.start());
    const QStringList steps = program.form().StartupSteps();
    EXPECT_LT(steps.indexOf("show: log-on"), steps.indexOf("15 table passes")) << steps.join('|').toStdString();
    EXPECT_TRUE(workDone);
    EXPECT_TRUE(entryShown);
    EXPECT_TRUE(program.form().Command("actAccounting")->isVisible());
}

// The clerk's log-on, given at once while an every-day start's table work
// still runs behind the log-on window (here it waits for another station's
// table lock), waits for that work's end by the work's own end, not in a
// loop of the log-on: the window stays, holds the log-on, and the log-on
// goes to the host only once the work has ended. The registration list the
// clerk then opens shows the deal, stored as it was.
TEST(LogonInTheProgram, ALogOnGivenWhileTheStartsTableWorkRunsWaitsForItsEnd) {
    ProgramClerk clerk;
    RunningProgram program;
    std::unique_ptr<TableUpkeepLock> otherStation;
    QStringList dealBefore;
    bool heldWhileWorking = false, loggedOnWhileWorking = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        TMainForm* form = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            form = form ? form : qobject_cast<TMainForm*>(window);
        if (!form)
            return;
        if (form->TablePassesPending() && form->MessagesMenu->isEnabled())
            loggedOnWhileWorking = true;
        auto* logon = qobject_cast<TLoginForm*>(QApplication::activeModalWidget());
        if (logon && logon->AnswerHeld() && otherStation) {
            heldWhileWorking = form->TablePassesPending() && logon->isVisible();
            otherStation.reset();
        }
    });
    ASSERT_TRUE(program.startAfter([&] {
        RunningProgram::addDeal({{"Control", "C0000901"}, {"Own1LastName", "HELD"}, {"Plate", "1AB901"}});
        dealBefore = RunningProgram::regtRow("C0000901");
        otherStation = std::make_unique<TableUpkeepLock>(AppPaths->DataDir);
        otherStation->acquire();
        watch.start();
    })) << clerk.boxes.join('|').toStdString();
    watch.stop();
    EXPECT_TRUE(heldWhileWorking);
    EXPECT_FALSE(loggedOnWhileWorking);
    EXPECT_FALSE(otherStation);
    EXPECT_FALSE(program.form().TablePassesPending());
    EXPECT_TRUE(program.form().MessagesMenu->isEnabled());
    ASSERT_NE(program.registrationList(), nullptr);
    ASSERT_FALSE(dealBefore.isEmpty());
    EXPECT_EQ(RunningProgram::regtRow("C0000901"), dealBefore);
}

// The log-on dialog's password-reset links ask the host for the user ID the
// box holds now, not the one that last logged on: the box emptied, "Reset
// Password by QEL Support" twice is told "Must set user id first." each time
// and asks the host nothing; TEMPTAG typed, "Reset Password by Auth Code"
// asks the host for TEMPTAG. The log-on that follows logs TEMPTAG on.
TEST(LogonInTheProgram, TheResetLinksAskForTheUserIdInTheBox) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    ASSERT_EQ(Settings->UserID(), "CLERK"); // the last clerk to log on
    program.stop();

    clerk.boxes.clear();
    clerk.userId = QStringLiteral("TEMPTAG");
    bool resetsDone = false;
    QPointer<TLoginForm> working;
    clerk.leaveLogon = [&](TLoginForm* logon) {
        if (resetsDone || working == logon)
            return !resetsDone;
        working = logon;
        // The clerk's work in the dialog, from a timer of its own: the
        // boxes the links bring up are answered by the clerk meanwhile.
        QTimer::singleShot(0, logon, [&, logon] {
            ProgramClerk::typeIn(logon->edtUserId, QString(), false);
            testing_support::pressAsClerk(logon->edtUserId, Qt::Key_Delete);
            EXPECT_EQ(logon->edtUserId->text(), "");
            ProgramClerk::clickLink(logon->lblResetPIN);
            ProgramClerk::clickLink(logon->lblResetPIN);
            ProgramClerk::typeIn(logon->edtUserId, QStringLiteral("TEMPTAG"), false);
            ProgramClerk::clickLink(logon->lblResetEmail);
            resetsDone = true;
        });
        return true;
    };
    ASSERT_TRUE(program.start()) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(resetsDone);
    EXPECT_EQ(clerk.boxes.filter("Must set user id first.").size(), 2) << clerk.boxes.join('|').toStdString();

    // What the host was asked, by its communication log.
    QFile log(program.host().communicationLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly | QIODevice::Text)) << log.fileName().toStdString();
    QStringList asked;
    for (const QString& line : QString::fromUtf8(log.readAll()).split('\n'))
        if (line.contains("Password reset"))
            asked << line.mid(line.indexOf("Password reset")).trimmed();
    EXPECT_EQ(asked, QStringList{"Password reset (A) asked for TEMPTAG"});

    // The log-on after the resets: the clerk in the box.
    EXPECT_EQ(program.form().StatusPanel(1)->text(), "TEMPTAG");
    EXPECT_EQ(Settings->UserID(), "TEMPTAG");
}
