// The deal entry window in the running program: the main window on the
// demonstration company, three deals opened from the registration list,
// edited, switched with Page Down, the window switched away and back, and
// closed; the edits are in the deal table. A picture of the window is kept
// beside the test program (screens/).
#include "core/MainWindowServices.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <string>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;
using testing_support::settle;

namespace {

void addEntryDeal(const QString& control, const QString& first, const QString& last) {
    RunningProgram::addDeal({{"Control", control},   {"TransactionStatus", "I"}, {"TransType", "REGT"},
                             {"PlateTagCode", "N"},  {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},
                             {"VehMake", "TOYT"},    {"Own1Type", "I"},          {"OwnNames", "1"},
                             {"Own1FirstName", first}, {"Own1LastName", last},   {"OwnAddress1", "5 ELM ST"},
                             {"OwnCity", "TOWSON"},  {"OwnState", "MD"},         {"OwnZIP", "21204"},
                             {"LienNames", "N"}});
}

const char* const kOtherFolder = "PLOVAN_ENTRY_OTHER_STATION_FOLDER";

// Another station (a process of its own) writes a deal's owner street.
bool otherStationWritesStreet(const QString& control, const QString& street) {
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kOtherFolder, db::Database::dbCompany().path());
    env.insert("PLOVAN_ENTRY_OTHER_STATION_WRITE", control + u'|' + street);
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=EntryWindowInTheProgramOtherStation.*"});
    return other.waitForFinished(60000) && other.readAllStandardOutput().contains("WROTE");
}

} // namespace

TEST(EntryWindowInTheProgramOtherStation, WritesTheOwnerStreet) {
    const QString folder = qEnvironmentVariable(kOtherFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "started only as the other station";
    const QStringList write = qEnvironmentVariable("PLOVAN_ENTRY_OTHER_STATION_WRITE").split(u'|');
    db::Database& company = db::Database::atPath(folder);
    {
        db::Table regt(company, "Regt");
        regt.open();
        ASSERT_TRUE(regt.locate("Control", write.value(0)));
        regt.edit();
        regt["OwnAddress1"].setAsString(write.value(1));
        regt.post();
    }
    printf("WROTE\n");
    db::Database::closeAll();
}

TEST(EntryWindowInTheProgram, OpensDealsFromTheListEditsSwitchesAndCloses) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const auto regt = RunningProgram::regt;
    TMainForm* form = &program.form();

    addEntryDeal("E0000001", "ANNA", "BELL");
    addEntryDeal("E0000002", "CARL", "DANE");
    addEntryDeal("E0000003", "EVA", "FOX");

    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->actOpen->isVisible()) << "the list's Open appears once the entry window registers";
    // The list's selection goes over to the entry window when that one opens.
    RegEntryWindow* entry = entry_keys::openDeals(program, {"E0000001", "E0000002", "E0000003"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    // The list the deals were opened from (opened anew for them).
    list = TfrmReglist::Instance();
    ASSERT_TRUE(list);
    ASSERT_EQ(entry->activations(), 1);
    EXPECT_EQ(entry->ControlCombo->count(), 3);
    EXPECT_EQ(entry->session().currentControl(), "E0000001");
    EXPECT_EQ(entry->RecordStatusLabel->text(), "1 of 3");

    entry_keys::typeKeys(entry, FieldId::edOwn1Street, "100 MAIN ST");
    // The policy number takes capitals and drops the form's punctuation.
    auto* policy = qobject_cast<QLineEdit*>(entry->binder().widget(FieldId::edVehPolicyNumber));
    ASSERT_TRUE(policy);
    entry_keys::focus(entry, policy);
    ASSERT_TRUE(policy->isEnabled() && policy->isVisible());
    typeAsClerk(policy, "pol-42x");
    pressAsClerk(entry->ControlCombo, Qt::Key_PageDown);
    EXPECT_EQ(entry->session().currentControl(), "E0000002");
    EXPECT_EQ(regt("E0000001", "OwnAddress1"), "100 MAIN ST");
    EXPECT_EQ(regt("E0000001", "InsPolicy"), "POL42X");
    entry_keys::typeKeys(entry, FieldId::edOwn1Street, "200 OAK AVE");
    entry_keys::shoot(form, "entry-window");

    // Back to the list: the shown deal is saved and the list handed back.
    bringToFront(*form, list);
    ASSERT_TRUE(waitFor([&] { return entry->deactivations() == 1; }));
    EXPECT_EQ(regt("E0000002", "OwnAddress1"), "200 OAK AVE");

    // And again to the entry window, which shows the deal it left.
    bringToFront(*form, entry);
    ASSERT_TRUE(waitFor([&] { return entry->activations() == 2; }));
    EXPECT_EQ(entry->session().currentControl(), "E0000002");
    pressAsClerk(entry->ControlCombo, Qt::Key_PageDown);
    entry_keys::typeKeys(entry, FieldId::edOwn1Street, "300 PINE RD");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(regt("E0000003", "OwnAddress1"), "300 PINE RD");
    EXPECT_EQ(form->OpenChildForms() & (1u << int(ChildKind::RegistrationEntry)), 0u);
}

// A deal only looked at keeps its address: its stored owner state (MD) is
// not the state of its ZIP (17401, Pennsylvania). Opened from the list and
// left, then shown again with the clerk's focus in its owner ZIP box and
// left again, the row is unchanged; the clerk's own ZIP still fills.
TEST(EntryWindowInTheProgram, ADealOnlyViewedKeepsItsStoredAddress) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const auto regt = RunningProgram::regt;
    RunningProgram::addDeal({{"Control", "Z0000001"}, {"TransactionStatus", "I"}, {"TransType", "REGT"},
                             {"PlateTagCode", "N"}, {"Own1Type", "I"}, {"OwnNames", "2"},
                             {"Own1FirstName", "CARL"}, {"Own1LastName", "DANE"}, {"OwnAddress1", "1 LINE RD"},
                             {"OwnCity", "EMMITSBURG"}, {"OwnState", "MD"}, {"OwnZIP", "17401"},
                             {"OwnCounty", "FREDERICK"}, {"OwnDwellZIP", "17401"}, {"OwnDwellState", "MD"},
                             {"OwnDwellCity", "EMMITSBURG"}, {"LienNames", "N"}});
    const auto unchanged = [&] {
        EXPECT_EQ(regt("Z0000001", "OwnState"), "MD");
        EXPECT_EQ(regt("Z0000001", "OwnCity"), "EMMITSBURG");
        EXPECT_EQ(regt("Z0000001", "OwnCounty"), "FREDERICK");
        EXPECT_EQ(regt("Z0000001", "OwnDwellState"), "MD");
        EXPECT_EQ(regt("Z0000001", "OwnDwellCity"), "EMMITSBURG");
    };

    RegEntryWindow* entry = entry_keys::openDeals(program, {"Z0000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(entry->activations(), 1);
    TfrmReglist* list = TfrmReglist::Instance();
    ASSERT_TRUE(list);
    auto* state = qobject_cast<QLineEdit*>(entry->binder().widget(FieldId::edOwn1State));
    auto* zip = qobject_cast<QLineEdit*>(entry->binder().widget(FieldId::edOwn1Zip));
    ASSERT_TRUE(state && zip);
    EXPECT_EQ(state->text(), "MD");
    const auto backToList = [&](int deactivations) {
        bringToFront(program.form(), list);
        return testing_support::waitForStep(
            "the entry window left for the list brought in front",
            [&] { return entry->deactivations() == deactivations; },
            [&] { return "deactivations: " + std::to_string(entry->deactivations()); });
    };
    ASSERT_TRUE(backToList(1));
    unchanged();

    // Shown again with the focus in the owner ZIP, and left.
    bringToFront(program.form(), entry);
    ASSERT_TRUE(waitFor([&] { return entry->activations() == 2; }));
    entry_keys::focus(entry, zip);
    ASSERT_TRUE(waitFor([&] { return entry->session().model().focused() == FieldId::edOwn1Zip; }));
    ASSERT_TRUE(backToList(2));
    unchanged();
    bringToFront(program.form(), entry);
    ASSERT_TRUE(waitFor([&] { return entry->activations() == 3; }));
    EXPECT_EQ(state->text(), "MD");
    ASSERT_TRUE(backToList(3));
    unchanged();

    // The clerk's own ZIP fills the place.
    bringToFront(program.form(), entry);
    ASSERT_TRUE(waitFor([&] { return entry->activations() == 4; }));
    entry_keys::focus(entry, zip);
    pressAsClerk(zip, Qt::Key_A, Qt::ControlModifier);
    pressAsClerk(zip, Qt::Key_Delete);
    typeAsClerk(zip, "21204");
    EXPECT_EQ(state->text(), "MD");
    pressAsClerk(zip, Qt::Key_A, Qt::ControlModifier);
    pressAsClerk(zip, Qt::Key_Delete);
    typeAsClerk(zip, "17401");
    EXPECT_EQ(state->text(), "PA");
    ASSERT_TRUE(backToList(4));
    EXPECT_EQ(regt("Z0000001", "OwnState"), "PA");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
}

// Two stations change the owner street of one deal: this program's clerk
// types it, another station's write reaches the file first, and the clerk's
// move to the next deal is refused with the table layer's text; the window
// stays on the deal and shows the other station's street, which stays
// stored. The clerk's street typed again is saved by the next move.
TEST(EntryWindowInTheProgram, AStaleEditIsRefusedAndTheDealShownAgain) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const auto regt = RunningProgram::regt;
    addEntryDeal("S0000001", "ANNA", "BELL");
    addEntryDeal("S0000002", "CARL", "DANE");
    RegEntryWindow* entry = entry_keys::openDeals(program, {"S0000001", "S0000002"});
    ASSERT_TRUE(entry);
    auto* street = qobject_cast<QLineEdit*>(entry->binder().widget(FieldId::edOwn1Street));
    ASSERT_TRUE(street);

    entry_keys::typeKeys(entry, FieldId::edOwn1Street, "9 CLERK RD");
    ASSERT_TRUE(otherStationWritesStreet("S0000001", "7 OTHER ST"));
    clerk.boxes.clear();
    pressAsClerk(entry->ControlCombo, Qt::Key_PageDown);
    ASSERT_TRUE(waitFor([&] { return !clerk.boxes.isEmpty(); }));
    EXPECT_EQ(clerk.boxes, QStringList{"The record was changed by another station; it has been re-read. Your changes were not saved: make them again."});
    EXPECT_EQ(entry->session().currentControl(), "S0000001");
    EXPECT_EQ(entry->ControlCombo->currentText(), "S0000001");
    EXPECT_EQ(street->text(), "7 OTHER ST");
    EXPECT_EQ(regt("S0000001", "OwnAddress1"), "7 OTHER ST");
    entry_keys::shoot(&program.form(), "entry-window-refused");

    entry_keys::typeKeys(entry, FieldId::edOwn1Street, "9 CLERK RD");
    pressAsClerk(entry->ControlCombo, Qt::Key_PageDown);
    EXPECT_EQ(entry->session().currentControl(), "S0000002");
    EXPECT_EQ(regt("S0000001", "OwnAddress1"), "9 CLERK RD");
    EXPECT_EQ(clerk.boxes.size(), 1);
    ASSERT_TRUE(entry_keys::exitDeal(entry));
}

// The same at Exit: the clerk's street typed, another station's write first,
// Exit refused with the table layer's text; the window stays open on the
// deal as stored now (the other station's street). The clerk's street typed
// again goes in with the next Exit, which closes the window.
TEST(EntryWindowInTheProgram, AStaleEditAtExitKeepsTheWindowOpenOnTheDealReadAgain) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const auto regt = RunningProgram::regt;
    addEntryDeal("S0000003", "ANNA", "BELL");
    RegEntryWindow* entry = entry_keys::openDeals(program, {"S0000003"});
    ASSERT_TRUE(entry);
    QPointer<RegEntryWindow> alive(entry);
    auto* street = qobject_cast<QLineEdit*>(entry->binder().widget(FieldId::edOwn1Street));
    ASSERT_TRUE(street);

    entry_keys::typeKeys(entry, FieldId::edOwn1Street, "9 CLERK RD");
    ASSERT_TRUE(otherStationWritesStreet("S0000003", "7 OTHER ST"));
    clerk.boxes.clear();
    entry_keys::click(entry, entry->ExitBtn);
    ASSERT_TRUE(waitFor([&clerk] { return !clerk.boxes.isEmpty(); }));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(alive) << "the window closed over the refused save";
    EXPECT_EQ(clerk.boxes, QStringList{"The record was changed by another station; it has been re-read. Your changes were not saved: make them again."});
    EXPECT_EQ(entry->session().currentControl(), "S0000003");
    EXPECT_EQ(street->text(), "7 OTHER ST");
    EXPECT_EQ(regt("S0000003", "OwnAddress1"), "7 OTHER ST");
    entry_keys::shoot(&program.form(), "entry-window-refused-at-exit");

    entry_keys::typeKeys(entry, FieldId::edOwn1Street, "9 CLERK RD");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(regt("S0000003", "OwnAddress1"), "9 CLERK RD");
    EXPECT_EQ(clerk.boxes.size(), 1);
}
