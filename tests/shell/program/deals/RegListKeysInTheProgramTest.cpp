// The registration list worked from the keyboard in the running program, on
// the demonstration's deals brought in by Get Deals: the first click on a
// row gives the list the keyboard, Enter (the main keyboard's or the
// keypad's) opens the marked deal as a double click and Alt+O do, and after
// Exit the deal just left is marked again, so the clerk goes on from it.
// Deals only looked at are stored as before. A 60-day deal sent from the
// list by keys is issued the day it is sent, and shows it when opened again;
// backed out with Delete while the clerk corrects it, its correction ends.
// A From date later than the To date is told once, and the clerk corrects
// it where he clicked; with a filter on, Alt+O opens the deal clicked alone,
// not one the entry form held that the filter hides.
#include "core/forms/controls/TDateMaskEdit.h"
#include "entry/model/actions/EntryActions.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/dialogs/TRegBackoutForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/Clock.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/ReadyDeals.h"
#include "tests/support/RunningProgram.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

namespace {

const QStringList kImported{"A0000001", "A0000002", "A0000003"};

QMap<QString, QStringList> storedDeals() {
    QMap<QString, QStringList> rows;
    for (const QString& control : kImported)
        rows[control] = RunningProgram::regtRow(control) + RunningProgram::regt2Row(control);
    return rows;
}

// A deal of the company that the list's filter shows: delivered on
// 11/01/2026, `plateTagCode` "X" a 60-day tag (shown by "Show Temp Tag"),
// "N" a new plate (hidden by it).
void addDeliveredDeal(const QString& control, const QString& plateTagCode, const QString& lastName) {
    RunningProgram::addDeal({{"Control", control},       {"TransactionStatus", "I"}, {"TransType", "REGT"},
                             {"PlateTagCode", plateTagCode}, {"Own1Type", "I"},       {"Own1LastName", lastName},
                             {"Own1FirstName", "JANE"},   {"NotaryDate", "20261101"}});
}

// A date typed into a filter date box as the clerk types it: a click into
// the box, Home, the eight digits.
void typeFilterDate(TDateMaskEdit* box, const QString& digits) {
    clicks::activate(box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    ASSERT_TRUE(waitFor([box] { return box->hasFocus(); }))
        << "the click did not give the filter date box the focus";
    pressAsClerk(box, Qt::Key_Home);
    typeAsClerk(box, digits);
}

// Whether the keyboard is in `box` once the clerk's window is active again
// after a message (the window manager's part: the virtual display has none).
bool keptIn(QWidget* box) {
    clicks::activate(box);
    return testing_support::waitForStep(
        "the keyboard kept in " + box->objectName().toStdString(), [box] { return box->hasFocus(); }, 5000);
}

// The clerk's answer to a message that keeps coming back: past `limit`
// times there is no way out but ending the program, and so the test ends
// (a hang otherwise, each answer only bringing the next message).
void endProgramAfter(ProgramClerk& clerk, const QString& text, int limit) {
    clerk.beforeBox = [&clerk, text, limit](QMessageBox*) {
        if (clerk.boxes.count(text) <= limit) return;
        std::fprintf(stderr, "\"%s\" came back %d times: the program had to be ended\n", qPrintable(text),
                     int(clerk.boxes.count(text)));
        std::fflush(stderr);
        std::_Exit(1);
    };
}

} // namespace

TEST(RegListKeysInTheProgram, EnterOpensTheMarkedDealAndExitComesBackToIt) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();

    // Get Deals brings the three deals in and shows the first.
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    clicks::press(list, Qt::Key_G, Qt::AltModifier);
    RegEntryWindow* entry = list_keys::shownDeal("A0000001");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QMap<QString, QStringList> before = storedDeals();
    ASSERT_EQ(before.size(), 3);
    for (const QString& control : kImported)
        ASSERT_FALSE(before[control].isEmpty()) << control.toStdString() << " not imported";

    // Exit: the deal just left is marked again and is the list's current row.
    ASSERT_TRUE(list_keys::exitToList(entry, list));
    EXPECT_EQ(clicks::selectedDeals(list), QStringList{"A0000001"});
    EXPECT_EQ(list_keys::currentDeal(list), "A0000001");

    // A list opened anew marks nothing; the first click on a row gives the
    // rows the keyboard, and Enter opens that deal alone.
    clicks::press(list, Qt::Key_X, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return TfrmReglist::Instance() == nullptr; }));
    list = program.registrationList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(clicks::selectedDeals(list).isEmpty());
    ASSERT_TRUE(clicks::clickRow(list, "A0000002"));
    EXPECT_TRUE(waitFor([list] { return clicks::holdsFocus(list->lvRegListGrid); }))
        << "the focus is in " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                               : "nothing");
    clicks::press(list, Qt::Key_Return);
    entry = list_keys::shownDeal("A0000002");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(entry->session().list().count(), 1);

    // Back in the list the deal is marked; the keypad's Enter opens it again.
    ASSERT_TRUE(list_keys::exitToList(entry, list));
    EXPECT_EQ(clicks::selectedDeals(list), QStringList{"A0000002"});
    EXPECT_EQ(list_keys::currentDeal(list), "A0000002");
    clicks::press(list, Qt::Key_Enter, Qt::KeypadModifier);
    entry = list_keys::shownDeal("A0000002");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(list_keys::exitToList(entry, list));

    // Unmarked with Ctrl and a click, Enter opens nothing and says why.
    ASSERT_TRUE(clicks::clickRow(list, "A0000002", Qt::ControlModifier));
    ASSERT_TRUE(clicks::selectedDeals(list).isEmpty());
    clerk.boxes.clear();
    clicks::press(list, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&clerk] { return clerk.boxes.contains("No registrations selected"); }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RegEntryWindow::Instance(), nullptr);

    // Only looked at: every deal is stored as it was imported.
    const QMap<QString, QStringList> after = storedDeals();
    for (const QString& control : kImported)
        EXPECT_EQ(after[control], before[control]) << control.toStdString();
}

// A ready 60-day deal never worked on has no issue date yet; sent from the
// list (a click and Alt+T) and accepted, it is issued today: so it is
// stored, and so the Issue Date box shows it when the clerk opens the sent
// deal again with Enter (to correct it, not to convert it).
TEST(RegListKeysInTheProgram, ASentSixtyDayDealIsIssuedTheDayItIsSent) {
    ProgramClerk clerk(
        [](QWidget* modal, QStringList& boxes) { return list_keys::answerTransmitDialogs(modal, boxes); });
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    ready_deals::addSixtyDayDeal("X0000001");
    ASSERT_EQ(RunningProgram::regt("X0000001", "PlateIssueDate"), "");

    EXPECT_EQ(list_keys::transmitByKeys(program, {"X0000001"}), "Transmit: 1 sent, 0 refused, 0 failed")
        << clerk.boxes.join('|').toStdString();
    const QDate today = plat::clock().today();
    EXPECT_EQ(RunningProgram::regt("X0000001", "TransactionStatus"), "T");
    EXPECT_EQ(RunningProgram::regt("X0000001", "PlateIssueDate"), today.toString("yyyyMMdd"));

    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(clicks::clickRow(list, "X0000001"));
    clerk.boxes.clear();
    clicks::press(list, Qt::Key_Return);
    RegEntryWindow* entry = list_keys::shownDeal("X0000001");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    auto* issued = qobject_cast<QLineEdit*>(entry->binder().widget(FieldId::dePlateIssueDate));
    ASSERT_TRUE(issued);
    EXPECT_EQ(issued->text(), today.toString("MM/dd/yyyy"));
    ASSERT_TRUE(list_keys::exitToList(entry, list));
}

// A sent 60-day tag opened to be corrected (Alt+C): Delete stays offered, as
// for any sent tag, and backs the tag out (a reason picked in the back-out
// dialog, the deal kept). The correction ends with the tag: Correction is
// no longer down, and Transmit treats the deal by its status again.
TEST(RegListKeysInTheProgram, ABackOutDuringASixtyDayCorrectionEndsTheCorrection) {
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) {
        if (auto* backout = dynamic_cast<TRegBackoutForm*>(modal)) {
            boxes << backout->windowTitle();
            if (!backout->rgReason->buttons().isEmpty())
                clicks::clickButton(backout->rgReason->buttons().first());
            if (backout->btnOK->isEnabled())
                clicks::clickButton(backout->btnOK);
            return true;
        }
        return list_keys::answerTransmitDialogs(modal, boxes);
    });
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    ready_deals::addSixtyDayDeal("X0000002");
    ASSERT_EQ(list_keys::transmitByKeys(program, {"X0000002"}), "Transmit: 1 sent, 0 refused, 0 failed")
        << clerk.boxes.join('|').toStdString();

    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(clicks::clickRow(list, "X0000002"));
    clicks::press(list, Qt::Key_Return);
    RegEntryWindow* entry = list_keys::shownDeal("X0000002");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    RegEntryActionList& actions = entry->actionList();
    clicks::press(entry, Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return actions.CorrectionBtn->isChecked(); }));
    EXPECT_TRUE(actions.DeleteBtn->isEnabled());

    clerk.answerNo = QStringLiteral("delete this registration");
    clerk.boxes.clear();
    clicks::press(entry, Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&clerk] { return clerk.boxes.contains("Do you want to delete this registration?"); }, 60000))
        << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([] { return RunningProgram::regt("X0000002", "TransType") == "REGT"; }));
    EXPECT_EQ(RunningProgram::regt("X0000002", "TransactionStatus"), "J");
    EXPECT_TRUE(waitFor([&] { return !actions.CorrectionBtn->isChecked(); })) << "the correction goes on";
    EXPECT_FALSE(actions.actions().CorrectionDown());
    ASSERT_TRUE(list_keys::exitToList(entry, list));
}

// From 12/31/2026 and To 01/01/2026, then a click back into From to correct
// it: the date error is told once, OK ends it, and the clerk is in From,
// where he types the right date and goes on to the list without another
// word. Leaving To for the list with the dates wrong again puts him back
// into To, told once more.
TEST(RegListKeysInTheProgram, ABeginDateLaterThanTheToDateIsToldOnceAndCorrectedWhereTheClerkClicked) {
    const QString error = QStringLiteral("Begin Date can't be later than To Date");
    ProgramClerk clerk;
    endProgramAfter(clerk, error, 5);
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    addDeliveredDeal("F0000001", "N", "ABEL");
    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list);
    const QStringList stored = RunningProgram::regtRow("F0000001");
    clerk.boxes.clear(); // the start's notices

    typeFilterDate(list->deFilterBeginDate, "12312026");
    typeFilterDate(list->deFilterEndDate, "01012026");
    ASSERT_EQ(list->deFilterBeginDate->text(), "12/31/2026");
    ASSERT_EQ(list->deFilterEndDate->text(), "01/01/2026");
    ASSERT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();

    // Back into From: one message, answered with OK; the clerk is in From.
    QTest::mouseClick(list->deFilterBeginDate, Qt::LeftButton, Qt::NoModifier,
                      list->deFilterBeginDate->rect().center());
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.contains(error) && !QApplication::activeModalWidget(); }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(keptIn(list->deFilterBeginDate));
    EXPECT_EQ(clerk.boxes.count(error), 1) << clerk.boxes.join('|').toStdString();

    // He types the right date there and goes on to the rows: nothing more.
    pressAsClerk(list->deFilterBeginDate, Qt::Key_Home);
    typeAsClerk(list->deFilterBeginDate, "01012026");
    EXPECT_EQ(list->deFilterBeginDate->text(), "01/01/2026");
    ASSERT_TRUE(clicks::clickToFocus(list->lvRegListGrid));
    EXPECT_EQ(clerk.boxes.count(error), 1) << clerk.boxes.join('|').toStdString();

    // To set before From again, and To left for the rows: told once, and
    // the clerk is back in To to correct it.
    typeFilterDate(list->deFilterEndDate, "12312025");
    QTest::mouseClick(list->lvRegListGrid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.count(error) == 2 && !QApplication::activeModalWidget(); }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(keptIn(list->deFilterEndDate));
    pressAsClerk(list->deFilterEndDate, Qt::Key_Home);
    typeAsClerk(list->deFilterEndDate, "12312026");
    ASSERT_TRUE(clicks::clickToFocus(list->lvRegListGrid));
    EXPECT_EQ(clerk.boxes.count(error), 2) << clerk.boxes.join('|').toStdString();
    // The filter of the corrected dates shows the deal delivered between them.
    EXPECT_TRUE(list->cbxFilter->isChecked());
    EXPECT_TRUE(waitFor([list] { return list->model->rowCount() == 1; })) << list->model->rowCount();
    EXPECT_EQ(RunningProgram::regtRow("F0000001"), stored);
}

// The entry form holds a title deal; back in the list (the Window menu) "Show Temp
// Tag" hides that deal. A 60-day deal clicked and Alt+O: the entry form
// shows the clicked deal, "1 of 1", and holds nothing else; Transmit from
// there could send only it. Neither deal is written.
TEST(RegListKeysInTheProgram, AFilteredListOpensTheClickedDealAloneNotOneItHides) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    addDeliveredDeal("F0000004", "N", "ABEL");
    addDeliveredDeal("F0000002", "X", "BAKER");
    const QStringList held = RunningProgram::regtRow("F0000004");
    const QStringList clicked = RunningProgram::regtRow("F0000002");
    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list);

    // The title deal opened: the entry form holds it.
    ASSERT_TRUE(clicks::clickRow(list, "F0000004"));
    clicks::press(list, Qt::Key_O, Qt::AltModifier);
    RegEntryWindow* entry = list_keys::shownDeal("F0000004");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();

    // The list brought back through the Window menu while the entry form stays open;
    // Show Temp Tag hides the title deal.
    bringToFront(program.form(), list);
    ASSERT_TRUE(waitFor([list] { return list->IsActiveForm(); }));
    ASSERT_TRUE(RegEntryWindow::Instance());
    clicks::clickButton(list->cbxTempTagsOnly);
    ASSERT_TRUE(waitFor([list] { return list->cbxFilter->isChecked(); }));
    ASSERT_TRUE(waitFor([list] { return list->model->rowCount() == 1; })) << list->model->rowCount();
    ASSERT_EQ(list->model->rowAt(0).control(), "F0000002");

    ASSERT_TRUE(clicks::clickRow(list, "F0000002"));
    clicks::press(list, Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->IsActiveForm(); }))
        << clerk.boxes.join('|').toStdString();
    entry = RegEntryWindow::Instance();
    EXPECT_TRUE(waitFor([entry] { return entry->session().currentControl() == "F0000002"; }))
        << "the entry form shows " << entry->session().currentControl().toStdString();
    EXPECT_EQ(entry->session().list().count(), 1);
    EXPECT_LT(entry->session().list().indexOf("F0000004"), 0) << "the deal the filter hides went with it";

    ASSERT_TRUE(list_keys::exitToList(entry, list));
    EXPECT_EQ(RunningProgram::regtRow("F0000004"), held);
    EXPECT_EQ(RunningProgram::regtRow("F0000002"), clicked);
}
