// The deals the clerk marks in the registration list are the list's own, in
// the running program. The entry form holds another deal, opened before;
// between the marks and the Transmit the clerk looks at a deal's
// information box (a dialog over the list), brings the entry form in front
// through the Window menu (it still holds its own deal alone) and leaves it
// with Exit, and opens the inquiry list, where another station saves a
// marked deal, and comes back to the list read again. The marks stay
// through all of it, and Alt+T sends the marked deals and no other. Under a
// window manager, which activates the windows itself and in its own time.
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/standin/HostStandIn.h"
#include "host/workflow/inquiry/TInqListForm.h"
#include "host/workflow/reglist/RegListRules.h"
#include "host/workflow/reglist/TfRegInfo.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/db/Database.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/TestSupport.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/ReadyDeals.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/StatusLineWatch.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

const QStringList kMarked{"X0000011", "X0000013"};
const QString kLeft = QStringLiteral("X0000012");

// The control numbers the stand-in host was sent deals of.
QStringList marksDealsSent(HostStandIn& host) {
    QStringList sent;
    for (const StandInRequest& r : host.requests())
        if (!r.control.trimmed().isEmpty() && !sent.contains(r.control.trimmed()))
            sent << r.control.trimmed();
    sent.sort();
    return sent;
}

// The list's marks, failing the test with `step` when they are not `want`.
bool marksKept(TfrmReglist* list, const QStringList& want, const char* step) {
    const QStringList have = clicks::selectedDeals(list);
    if (have == want)
        return true;
    ADD_FAILURE() << step << ": the list marks " << have.join(',').toStdString() << " instead of "
                  << want.join(',').toStdString();
    return false;
}

// Another station, on its own connection to the company's file, saves the
// deal `control` with the owner's last name `name`.
bool anotherStationRenames(const QString& control, const QString& name) {
    const QString file = db::Database::dbCompany().path() + "/" + db::Database::FileName;
    sqlite3* other = nullptr;
    bool saved = sqlite3_open(file.toUtf8().constData(), &other) == SQLITE_OK &&
                 sqlite3_busy_timeout(other, 60000) == SQLITE_OK;
    const QString sql = QStringLiteral("UPDATE Regt SET Own1LastName = '%1' WHERE Control = '%2'").arg(name, control);
    saved = saved && sqlite3_exec(other, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!saved)
        ADD_FAILURE() << "another station could not save " << control.toStdString() << ": " << sqlite3_errmsg(other);
    else if (sqlite3_changes(other) != 1)
        ADD_FAILURE() << "another station found no deal " << control.toStdString() << " to save";
    saved = saved && sqlite3_changes(other) == 1;
    sqlite3_close(other);
    return saved;
}

// The text of the deal's Name column in the list (empty when not listed).
QString shownName(TfrmReglist* list, const QString& control) {
    for (int r = 0; r < list->model->rowCount(); ++r)
        if (list->model->rowAt(r).control() == control)
            return list->model->index(r, rcName).data().toString();
    return {};
}

} // namespace

TEST(ListMarksInTheProgram, TheMarksSurviveADialogAndASecondWindowAndAreWhatTransmitSends) {
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) {
        // The information box looked at and left with its key.
        if (auto* info = dynamic_cast<TfRegInfo*>(modal)) {
            boxes << info->windowTitle() + " " + info->ControlCombo->currentText();
            clicks::press(info, Qt::Key_F7);
            return true;
        }
        return list_keys::answerTransmitDialogs(modal, boxes);
    });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    for (const QString& control : kMarked + QStringList{kLeft})
        ready_deals::addSixtyDayDeal(control);
    const QStringList leftBefore = RunningProgram::regtRow(kLeft) + RunningProgram::regt2Row(kLeft);

    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list);
    // The entry form holds the deal left out of the marks, opened before.
    ASSERT_TRUE(clicks::selectByClicks(list, {kLeft}));
    clicks::press(list->lvRegListGrid, Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] {
        RegEntryWindow* entry = RegEntryWindow::Instance();
        return entry && entry->IsActiveForm() && entry->session().currentControl() == kLeft;
    })) << "the entry form did not open on Alt+O in front with " << kLeft.toStdString() << ": "
        << clerk.boxes.join('|').toStdString();
    RegEntryWindow* entry = RegEntryWindow::Instance();
    bringToFront(program.form(), list);
    ASSERT_TRUE(waitFor([list] { return list->IsActiveForm(); })) << "the registration list did not come back";
    ASSERT_TRUE(clicks::selectByClicks(list, kMarked));

    // A dialog over the list: the information box of the first marked deal (F7).
    clerk.boxes.clear();
    clicks::press(list->lvRegListGrid, Qt::Key_F7);
    ASSERT_TRUE(waitFor([&] { return !clerk.boxes.filter("X0000011").isEmpty() && !QApplication::activeModalWidget(); }))
        << "the information box did not come and go: " << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(marksKept(list, kMarked, "after the information box"));

    // A second window: the entry form in front through the Window menu, its
    // own deal alone still, and left with Exit.
    bringToFront(program.form(), entry);
    ASSERT_TRUE(waitFor([entry] { return entry->IsActiveForm() && entry->activations() >= 2; }))
        << "the entry form did not come in front";
    EXPECT_EQ(entry->session().list().count(), 1);
    EXPECT_EQ(entry->session().currentControl(), kLeft);
    ASSERT_TRUE(marksKept(list, kMarked, "while the entry form is in front"));
    QPointer<RegEntryWindow> alive(entry);
    clicks::press(entry, Qt::Key_X, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&alive] { return alive.isNull(); })) << "the entry form did not close on Alt+X";
    ASSERT_TRUE(waitFor([list] { return list->IsActiveForm(); })) << "the registration list did not come back";
    ASSERT_TRUE(marksKept(list, kMarked, "back from the entry form"));
    // The main window's caption names the list in front again.
    QLabel* caption = program.form().ActiveFormLbl;
    EXPECT_TRUE(testing_support::waitForStep(
        "the main window's caption naming the registration list back in front",
        [caption, list] { return caption->text() == list->windowTitle(); },
        [caption] { return "the caption: \"" + caption->text().toStdString() + "\""; }));

    // Another: the inquiry list by its keys, then the registration list back
    // through the Window menu.
    typeCommandKey(program.form(), QStringLiteral("actShowInqList"));
    ASSERT_TRUE(waitFor([] { return TInqListForm::Instance() && TInqListForm::Instance()->IsActiveForm(); }))
        << "the inquiry list did not come up in front";
    ASSERT_FALSE(list->IsActiveForm());
    ASSERT_TRUE(marksKept(list, kMarked, "while the inquiry list is in front"));
    // Meanwhile another station saves a marked deal under a new name.
    ASSERT_TRUE(anotherStationRenames(kMarked.last(), "BELLAMY"));
    bringToFront(program.form(), list);
    ASSERT_TRUE(waitFor([list] { return list->IsActiveForm(); })) << "the registration list did not come back";
    ASSERT_TRUE(testing_support::waitForStep(
        "the registration list showing the name another station saved",
        [list] { return shownName(list, kMarked.last()).startsWith("BELLAMY"); },
        [list] { return "the name shown: " + shownName(list, kMarked.last()).toStdString(); }));
    ASSERT_TRUE(marksKept(list, kMarked, "back in the registration list, the deals read again"));

    // Transmit: the two marked deals are sent, the third is not touched.
    QStatusBar* status = program.form().statusBar();
    const StatusLineWatch statusLine(status);
    clicks::press(list->lvRegListGrid, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&statusLine] { return statusLine.shownStartingWith("Transmit:"); }, 60000))
        << "no summary of the run; the status line showed: " << statusLine.seen().toStdString() << " "
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(status->currentMessage(), "Transmit: 2 sent, 0 refused, 0 failed") << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(marksDealsSent(program.host()), kMarked);
    ASSERT_TRUE(waitFor([] {
        return RegEntryWindow::Instance() == nullptr || !RegEntryWindow::Instance()->controller().hostBusy();
    })) << "the entry window stays busy";
    // The run's end done first: the entry window closes itself once it has
    // sent every deal it held; one left open the clerk leaves.
    testing_support::runQueuedWork();
    if (QPointer<RegEntryWindow> open = RegEntryWindow::Instance()) {
        clicks::press(open, Qt::Key_X, Qt::AltModifier);
        ASSERT_TRUE(waitFor([&open] { return open.isNull(); })) << "the entry window did not close on Alt+X";
    }
    for (const QString& control : kMarked)
        EXPECT_TRUE(waitFor([&control] { return RunningProgram::regt(control, "TransactionStatus") == "T"; }))
            << control.toStdString() << " is stored with the status \""
            << RunningProgram::regt(control, "TransactionStatus").toStdString() << "\": "
            << RunningProgram::regtRow(control).join('|').toStdString() << "; the company's deals: "
            << db::Database::dbCompany()
                   .scalar("select group_concat(Control || ':' || TransactionStatus, ',') from Regt")
                   .toString()
                   .toStdString()
            << "; boxes: " << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regtRow(kLeft) + RunningProgram::regt2Row(kLeft), leftBefore);
}
