// Two stations on the demonstration's deals just brought in by Get Deals,
// each a program of its own on one data root: this test program is the
// first station, the second (STATION2) a second process of it on the same
// data root and host stand-in. An imported deal has no detail row until
// its first save: the two stations' saves of it never lose a change (the
// second save merges with the first, or is refused with the other
// station's row shown and stored again by the clerk's next save), and
// never end in "Key violation". A deal the other station deleted while
// this station's list showed it: Open tells the clerk and reads the list
// again, and the clerk goes on with another deal. Rows are compared whole.
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/RegListRules.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/ListClicks.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QMap>
#include <QProcess>
#include <QToolBar>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using F = FieldId;

namespace {

const char* const kTwoStationsRoot = "PLOVAN_TWO_STATIONS_ROOT";
const char* const kTwoStationsWork = "PLOVAN_TWO_STATIONS_WORK"; // "street <text>" or "delete"
const char* const kTwoStationsDeal = "PLOVAN_TWO_STATIONS_DEAL";

// Both rows of a deal, "Regt.name=value" / "Regt2.name=value" in table
// order; a deal without a detail row has no Regt2 columns.
QStringList twoStationsRows(const QString& control) {
    QStringList rows;
    for (const QString& f : RunningProgram::regtRow(control))
        rows << "Regt." + f;
    for (const QString& f : RunningProgram::regt2Row(control))
        rows << "Regt2." + f;
    return rows;
}

// The columns whose values differ, "Table.name=new value", in table order
// (a column the rows before lacked counts as empty there).
QStringList twoStationsChanges(const QStringList& before, const QStringList& after) {
    QMap<QString, QString> old;
    for (const QString& column : before)
        old.insert(column.section(u'=', 0, 0), column.section(u'=', 1));
    QStringList out;
    for (const QString& column : after)
        if (old.value(column.section(u'=', 0, 0)) != column.section(u'=', 1))
            out << column;
    return out;
}

// The other station does `work` on `control`; its output, marked when it failed.
QString otherStationWorks(const QString& root, const QString& work, const QString& control) {
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kTwoStationsRoot, root);
    env.insert(kTwoStationsWork, work);
    env.insert(kTwoStationsDeal, control);
    env.insert("PLOVAN_STATION", "STATION2");
    other.setProcessEnvironment(env);
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DealsAtTwoStationsOtherStation.*"});
    if (!other.waitForStarted(10000))
        return QStringLiteral("(failed) the other station did not start");
    if (!waitFor([&] { return other.state() == QProcess::NotRunning; }, 240000)) {
        other.kill();
        other.waitForFinished(10000);
        return "(failed) the other station did not end within 240 s: " +
               QString::fromLocal8Bit(other.readAll());
    }
    const QString out = QString::fromLocal8Bit(other.readAll());
    return other.exitCode() == 0 && out.contains("[  PASSED  ] 1 test") ? out : "(failed) " + out;
}

// Get Deals (Alt+G in the registration list) brings the demonstration's
// deals in and shows them; the clerk leaves them with Exit, back in the list.
TfrmReglist* twoStationsGetDeals(RunningProgram& program, ProgramClerk& clerk) {
    TfrmReglist* list = program.registrationList();
    if (!list)
        return nullptr;
    clicks::press(list, Qt::Key_G, Qt::AltModifier);
    if (!waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; })) {
        ADD_FAILURE() << "Get Deals showed no deal: " << clerk.boxes.join('|').toStdString();
        return nullptr;
    }
    if (!entry_keys::exitDeal(RegEntryWindow::Instance()))
        return nullptr;
    return testing_support::waitForStep("the registration list the active window after Exit",
                                        [list] { return list->IsActiveForm(); })
               ? list
               : nullptr;
}

// Whether the list shows a row of the deal.
bool listShows(TfrmReglist* list, const QString& control) {
    for (int r = 0; r < list->model->rowCount(); ++r)
        if (list->model->rowAt(r).control() == control)
            return true;
    return false;
}

} // namespace

// The other station, run only by the tests below: "street <text>" opens
// the deal, types <text> into the owner's street and leaves it with Exit;
// "delete" picks the deal in its registration list and deletes it with the
// Delete key, answering the question with OK.
TEST(DealsAtTwoStationsOtherStation, Works) {
    const QString root = qEnvironmentVariable(kTwoStationsRoot);
    if (root.isEmpty())
        GTEST_SKIP() << "started only as the other station";
    const QString work = qEnvironmentVariable(kTwoStationsWork);
    const QString control = qEnvironmentVariable(kTwoStationsDeal);
    ProgramClerk clerk;
    RunningProgram program(RunningProgram::SharedRoot{root});
    ASSERT_TRUE(program.start()) << clerk.boxes.join('|').toStdString();
    program.form().showMaximized();
    if (work.startsWith("street ")) {
        RegEntryWindow* entry = entry_keys::openDeals(program, {control});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        entry_keys::typeKeys(entry, F::edOwn1Street, work.section(u' ', 1));
        ASSERT_TRUE(entry_keys::exitDeal(entry)) << clerk.boxes.join('|').toStdString();
        ASSERT_EQ(RunningProgram::regt(control, "OwnAddress1"), work.section(u' ', 1));
    } else {
        ASSERT_EQ(work, "delete");
        TfrmReglist* list = program.freshRegistrationList();
        ASSERT_TRUE(list);
        ASSERT_TRUE(clicks::selectByClicks(list, {control}));
        pressAsClerk(list->lvRegListGrid, Qt::Key_Delete);
        ASSERT_TRUE(waitFor([control] { return RunningProgram::regtRow(control).isEmpty(); }))
            << clerk.boxes.join('|').toStdString();
    }
}

// An imported deal (A0000003, no detail row yet) shown at this station; the
// other station opens it too, types its owner's street and saves. Here the
// clerk then changes a box and presses Alt+X:
//  - another box (the owner's date of birth): the save merges with the
//    other station's: the window closes and the rows hold both changes and
//    nothing else of this save;
//  - the same street: the save is refused with "changed by another
//    station", the deal is shown as the other station stored it and the
//    window stays; the clerk types the street again and Alt+X stores it.
// Never "Key violation".
TEST(DealsAtTwoStationsInTheProgram, TwoStationsSavingOneImportedDealLoseNoChange) {
    const struct {
        const char* what;
        F box;
        const char* keys;
        const char* stored; // the column and the value the clerk's save stores
        bool refused;
    } cases[] = {
        {"another box", F::deOwn1DateOfBirth, "01021980", "Regt.Own1ID=19800102", false},
        {"the same box", F::edOwn1Street, "88 MINE AVE", "Regt.OwnAddress1=88 MINE AVE", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramClerk clerk;
        RunningProgram program;
        ASSERT_TRUE(program.start());
        program.form().showMaximized();
        ASSERT_TRUE(twoStationsGetDeals(program, clerk));
        ASSERT_TRUE(RunningProgram::regt2Row("A0000003").isEmpty()) << "an imported deal has no detail row";
        RegEntryWindow* entry = entry_keys::openDeals(program, {"A0000003"});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();

        const QString other = otherStationWorks(program.root(), "street 77 OTHER RD", "A0000003");
        ASSERT_FALSE(other.startsWith("(failed)")) << other.toStdString();
        const QStringList theirs = twoStationsRows("A0000003");
        ASSERT_FALSE(RunningProgram::regt2Row("A0000003").isEmpty()) << "the other station's save made the detail row";

        const int boxesBefore = clerk.boxes.size();
        entry_keys::typeKeys(entry, c.box, c.keys);
        if (!c.refused) {
            ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.boxes.join('|').toStdString();
            EXPECT_EQ(clerk.boxes.mid(boxesBefore), QStringList());
            EXPECT_EQ(twoStationsChanges(theirs, twoStationsRows("A0000003")), QStringList{c.stored});
            continue;
        }
        entry_keys::press(entry, Qt::Key_X, Qt::AltModifier);
        ASSERT_TRUE(waitFor([&] { return clerk.boxes.size() > boxesBefore; }));
        const QString told = clerk.boxes.mid(boxesBefore).join('|');
        EXPECT_TRUE(told.contains("changed by another station")) << told.toStdString();
        EXPECT_FALSE(told.contains("Key violation")) << told.toStdString();
        ASSERT_EQ(RegEntryWindow::Instance(), entry) << "the window stays on the refused deal";
        EXPECT_EQ(entry->session().model().text(F::edOwn1Street), "77 OTHER RD");
        EXPECT_EQ(twoStationsRows("A0000003"), theirs);
        // The clerk's next action: the street typed again, Alt+X.
        entry_keys::backToWindow(entry);
        entry_keys::typeKeys(entry, c.box, c.keys);
        ASSERT_TRUE(entry_keys::exitByAltX(entry)) << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(twoStationsChanges(theirs, twoStationsRows("A0000003")), QStringList{c.stored});
    }
}

// This station's list shows the imported deals; the other station deletes
// A0000001 from its own list. Here the clerk clicks A0000001 and Open: no
// deal comes up, the clerk is told the deal was deleted by another station,
// and the list no longer shows it. The clerk then opens A0000002 from the
// same list and leaves it: the deals left are stored as before.
TEST(DealsAtTwoStationsInTheProgram, OpenOnADealAnotherStationDeletedTellsTheClerkAndReadsTheListAgain) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    TfrmReglist* list = twoStationsGetDeals(program, clerk);
    ASSERT_TRUE(list);
    const QStringList second = twoStationsRows("A0000002"), third = twoStationsRows("A0000003");
    ASSERT_TRUE(listShows(list, "A0000001"));

    const QString other = otherStationWorks(program.root(), "delete", "A0000001");
    ASSERT_FALSE(other.startsWith("(failed)")) << other.toStdString();
    ASSERT_TRUE(RunningProgram::regtRow("A0000001").isEmpty());
    ASSERT_TRUE(listShows(list, "A0000001")) << "the list was read before the other station deleted it";

    const int boxesBefore = clerk.boxes.size();
    ASSERT_TRUE(clicks::selectByClicks(list, {"A0000001"}));
    QWidget* open = list->tbRegToolBar->widgetForAction(list->actOpen);
    ASSERT_TRUE(open && open->isVisible() && open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.size() > boxesBefore; }));
    EXPECT_EQ(clerk.boxes.mid(boxesBefore), QStringList{RegListDealsGoneText({"A0000001"})});
    EXPECT_EQ(RegEntryWindow::Instance(), nullptr);
    EXPECT_FALSE(listShows(list, "A0000001"));
    EXPECT_TRUE(listShows(list, "A0000002"));

    // The clerk's next action: A0000002 opened from the same list, and left.
    ASSERT_TRUE(clicks::selectByClicks(list, {"A0000002"}));
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RegEntryWindow::Instance()->session().currentControl(), "A0000002");
    ASSERT_TRUE(entry_keys::exitDeal(RegEntryWindow::Instance()));
    EXPECT_EQ(twoStationsRows("A0000002"), second);
    EXPECT_EQ(twoStationsRows("A0000003"), third);
    EXPECT_TRUE(RunningProgram::regtRow("A0000001").isEmpty());
}
