// Two stations on one data root editing the same company and lienholder row:
// the other station (a process of its own) saves first; this station's later
// save is refused with a message, the other station's value stays, and the
// editor shows the row as it is now.
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "shell/admin/MaintViewLogic.h"
#include "shell/admin/TfCompMaint.h"
#include "shell/admin/TfMaintEditors.h"
#include "tests/shell/ProgramClerk.h"
#include "tests/shell/RunningProgram.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The test program plays both stations: the test on the running program starts its own executable
// again, with a filter that picks only the writing test, and hands it the data folder and the
// write through two environment variables. The child writes the row, prints WROTE and ends. The
// parent waits for that before it clicks Save, which fixes the order of the two saves. What is
// stored is then read with SQL, apart from what the editor shows.
const char* const kMaintOtherFolder = "PLOVAN_MAINT_OTHER_STATION_FOLDER";
const char* const kMaintOtherWrite = "PLOVAN_MAINT_OTHER_STATION_WRITE";

// The other station writes `value` into `field` of the row of `table` whose
// `keyField` is `key`.
bool otherStationWrites(const QString& table, const QString& keyField, const QString& key, const QString& field,
                        const QString& value) {
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kMaintOtherFolder, AppPaths->DataDir);
    // The five parts travel as one string that the child splits at "|", so none of them may
    // contain that character. The first call sends Company|QELCode|, the code, then
    // |Phone|4105550202.
    env.insert(kMaintOtherWrite, QStringList{table, keyField, key, field, value}.join(u'|'));
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=MaintEditorsOtherStation.*"});
    // Blocks for at most 60 seconds. The child ending is not enough, since it may have skipped or
    // failed its test; WROTE is printed only after the post.
    return other.waitForFinished(60000) && other.readAllStandardOutput().contains("WROTE");
}

QString storedMaintValue(const QString& table, const QString& keyField, const QString& key, const QString& field) {
    // SQL cannot bind table and column names, so these go into the text and only the key is bound.
    return db::Database::atPath(AppPaths->DataDir)
        .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(field, table, keyField), {key})
        .toString();
}

void retypeMaintField(QLineEdit* edit, const QString& text) {
    // Real key events make the line edit report a user's edit; setText would not emit textEdited.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace

TEST(MaintEditorsOtherStation, WritesTheField) {
    const QString folder = qEnvironmentVariable(kMaintOtherFolder);
    // In an ordinary run of all tests the variable is unset, so nothing is written here.
    if (folder.isEmpty())
        GTEST_SKIP() << "started only as the other station";
    const QStringList write = qEnvironmentVariable(kMaintOtherWrite).split(u'|');
    {
        db::Table t(db::Database::atPath(folder), write.value(0));
        t.open();
        // A row that is not found ends the test here, before WROTE, and the parent's assertion
        // fails.
        ASSERT_TRUE(t.locate(write.value(1), write.value(2)));
        t.edit();
        t[write.value(3)].setAsString(write.value(4));
        t.post();
    }
    printf("WROTE\n");
    db::Database::closeAll();
}

TEST(MaintEditorsInTheProgram, TheLaterOfTwoStationsSavesIsRefusedAndNothingIsLost) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const QString refusal =
        "This record was changed at another station; your changes were not saved. Reopen it to see them.";

    // The company row.
    const QString code = ActiveCompany->QELCode;
    {
        TfCompMaint editor(ActiveCompany->CompanyId, false, &program.form());
        editor.show();
        retypeMaintField(editor.edtPhone, "4105550101");
        // The editor is already open with 4105550101 typed, so its save comes second. Different
        // numbers show whose value survived.
        ASSERT_TRUE(otherStationWrites("Company", "QELCode", code, "Phone", "4105550202"));
        clerk.boxes.clear();
        ASSERT_TRUE(editor.tlbSave->isEnabled());
        editor.tlbSave->click();
        ASSERT_TRUE(waitFor([&] { return !clerk.boxes.isEmpty(); }));
        EXPECT_EQ(clerk.boxes, QStringList{refusal});
        EXPECT_EQ(storedMaintValue("Company", "QELCode", code, "Phone"), "4105550202");
        EXPECT_EQ(editor.edtPhone->text(), "4105550202");
        EXPECT_FALSE(editor.State().Modified());
        // Typed again on the row as it is now, the save goes through.
        retypeMaintField(editor.edtPhone, "4105550303");
        // The refusal is still in the list and would fail the check for no boxes.
        clerk.boxes.clear();
        editor.tlbSave->click();
        EXPECT_EQ(clerk.boxes, QStringList{});
        EXPECT_EQ(storedMaintValue("Company", "QELCode", code, "Phone"), "4105550303");
        editor.tlbExit->click();
    }

    // A private lienholder.
    {
        db::Table lien(db::Database::atPath(AppPaths->DataDir), "Lien");
        lien.open();
        lien.append();
        lien["LienCode"].setAsString("77001");
        lien["Name"].setAsString("TOWSON AUTO CREDIT");
        lien["Address"].setAsString("5 ELM ST");
        lien["City"].setAsString("TOWSON");
        lien["State"].setAsString("MD");
        lien["Zip"].setAsString("21204");
        lien["Private"].setAsBoolean(true);
        lien.post();
    }
    TfRecordMaint editor(MaintPage::Lienholder, {"77001", "TOWSON AUTO CREDIT", "5 ELM ST"}, &program.form());
    editor.show();
    ASSERT_EQ(editor.Edit("Name")->text(), "TOWSON AUTO CREDIT");
    retypeMaintField(editor.Edit("Address"), "7 OAK AVE");
    // This time the stations change different fields, Address here and City there, and the save
    // must still be refused.
    ASSERT_TRUE(otherStationWrites("Lien", "LienCode", "77001", "City", "LUTHERVILLE"));
    clerk.boxes.clear();
    ASSERT_TRUE(editor.tlbSave->isEnabled());
    editor.tlbSave->click();
    ASSERT_TRUE(waitFor([&] { return !clerk.boxes.isEmpty(); }));
    EXPECT_EQ(clerk.boxes, QStringList{refusal});
    EXPECT_EQ(storedMaintValue("Lien", "LienCode", "77001", "City"), "LUTHERVILLE");
    // The old address shows that the refused save stored no part of the row.
    EXPECT_EQ(storedMaintValue("Lien", "LienCode", "77001", "Address"), "5 ELM ST");
    EXPECT_EQ(editor.Edit("Address")->text(), "5 ELM ST");
    EXPECT_FALSE(editor.State().Modified());
    editor.tlbExit->click();
}
