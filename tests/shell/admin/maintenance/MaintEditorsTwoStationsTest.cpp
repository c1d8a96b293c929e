// Two stations on one data root editing the same company and lienholder row,
// each editor opened from the maintenance view by the clerk's keys and
// clicks: the other station (a process of its own) saves first; this
// station's later save is refused with a message, the other station's value
// stays, and the editor shows the row as it is now.
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryWindow.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "shell/admin/maintenance/MaintViewLogic.h"
#include "shell/admin/maintenance/TfCompMaint.h"
#include "shell/admin/maintenance/TfMaintEditors.h"
#include "shell/admin/maintenance/TfMaintView.h"
#include "core/MainWindowServices.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/ListRows.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QComboBox>
#include <functional>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

namespace {

const char* const kMaintOtherFolder = "PLOVAN_MAINT_OTHER_STATION_FOLDER";
const char* const kMaintOtherWrite = "PLOVAN_MAINT_OTHER_STATION_WRITE";

// The other station writes `value` into `field` of the row of `table` whose
// `keyField` is `key`.
bool otherStationWrites(const QString& table, const QString& keyField, const QString& key, const QString& field,
                        const QString& value) {
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kMaintOtherFolder, AppPaths->DataDir);
    env.insert(kMaintOtherWrite, QStringList{table, keyField, key, field, value}.join(u'|'));
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=MaintEditorsOtherStation.*"});
    return other.waitForFinished(60000) && other.readAllStandardOutput().contains("WROTE");
}

QString storedMaintValue(const QString& table, const QString& keyField, const QString& key, const QString& field) {
    return db::Database::atPath(AppPaths->DataDir)
        .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(field, table, keyField), {key})
        .toString();
}

void retypeMaintField(QLineEdit* edit, const QString& text) {
    // Clicked into (a box's text, where the box keeps the focus), its text
    // selected with Ctrl+A and deleted.
    auto* box = qobject_cast<QComboBox*>(edit->parentWidget());
    clicks::clickToFocus(box && box->lineEdit() == edit ? static_cast<QWidget*>(box) : edit);
    pressAsClerk(edit, Qt::Key_A, Qt::ControlModifier);
    pressAsClerk(edit, Qt::Key_Delete);
    typeAsClerk(edit, text);
}

} // namespace

TEST(MaintEditorsOtherStation, WritesTheField) {
    const QString folder = qEnvironmentVariable(kMaintOtherFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "started only as the other station";
    const QStringList write = qEnvironmentVariable(kMaintOtherWrite).split(u'|');
    {
        db::Table t(db::Database::atPath(folder), write.value(0));
        t.open();
        ASSERT_TRUE(t.locate(write.value(1), write.value(2)));
        t.edit();
        t[write.value(3)].setAsString(write.value(4));
        t.post();
    }
    printf("WROTE\n");
    db::Database::closeAll();
}

TEST(MaintEditorsInTheProgram, TheLaterOfTwoStationsSavesIsRefusedAndNothingIsLost) {
    // What the clerk does in the next editor the maintenance view opens, run
    // from a timer of its own so that the clerk answers the boxes its saves
    // bring up; `editorLeft` once it is done.
    std::function<void(QWidget*)> inEditor;
    bool editorLeft = false;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (!inEditor || (!qobject_cast<TfCompMaint*>(modal) && !qobject_cast<TfRecordMaint*>(modal)))
            return false;
        QPointer<QWidget> alive(modal);
        QTimer::singleShot(0, modal, [work = std::move(inEditor), alive, &editorLeft] {
            if (alive)
                work(alive);
            editorLeft = true;
        });
        inEditor = nullptr;
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const QString refusal =
        "This record was changed at another station; your changes were not saved. It is shown as it is now: make "
        "your changes again where they still apply.";
    // The maintenance view's page by its key, the row holding `key` clicked
    // and opened with a double click; the editor's work done by then.
    const auto openRow = [&](Qt::Key key, MaintPage page, const QString& text) {
        editorLeft = false;
        clicks::activate(&program.form());
        QTest::keyClick(program.form().windowHandle(), key, Qt::ControlModifier | Qt::AltModifier);
        TfMaintView* view = nullptr;
        ASSERT_TRUE(waitFor([&] {
            view = qobject_cast<TfMaintView*>(program.form().ChildWindow(ChildKind::MaintenanceView));
            return view && view->Page() == int(page) && !QApplication::activeModalWidget();
        }));
        int row = -1;
        for (int i = 0; i < view->lvMaint->model()->rowCount() && row < 0; ++i)
            for (int c = 0; c < view->lvMaint->model()->columnCount() && row < 0; ++c)
                if (list_rows::cellText(view->lvMaint, i, c).trimmed() == text)
                    row = i;
        ASSERT_GE(row, 0) << text.toStdString();
        ASSERT_TRUE(list_rows::clickRow(view->lvMaint, row));
        QTest::mouseDClick(view->lvMaint->viewport(), Qt::LeftButton, {}, list_rows::rowRect(view->lvMaint, row).center());
        ASSERT_TRUE(waitFor([&] { return editorLeft && !QApplication::activeModalWidget(); }, 60000))
            << clerk.boxes.join('|').toStdString();
        ASSERT_TRUE(closeChildWindow(program.form(), view));
    };

    // The company row (Maintenance > Company).
    const QString code = ActiveCompany->QELCode;
    inEditor = [&](QWidget* modal) {
        auto* editor = qobject_cast<TfCompMaint*>(modal);
        ASSERT_TRUE(editor) << "not the company editor";
        retypeMaintField(editor->edtPhone, "4105550101");
        ASSERT_TRUE(otherStationWrites("Company", "QELCode", code, "Phone", "4105550202"));
        clerk.boxes.clear();
        ASSERT_TRUE(editor->tlbSave->isEnabled());
        clicks::clickButton(editor->tlbSave);
        ASSERT_TRUE(waitFor([&] { return !clerk.boxes.isEmpty(); }));
        EXPECT_EQ(clerk.boxes, QStringList{refusal});
        EXPECT_EQ(storedMaintValue("Company", "QELCode", code, "Phone"), "4105550202");
        EXPECT_EQ(editor->edtPhone->text(), "4105550202");
        EXPECT_FALSE(editor->State().Modified());
        // Typed again on the row as it is now, the save goes through.
        retypeMaintField(editor->edtPhone, "4105550303");
        clerk.boxes.clear();
        clicks::clickButton(editor->tlbSave);
        EXPECT_EQ(clerk.boxes, QStringList{});
        EXPECT_EQ(storedMaintValue("Company", "QELCode", code, "Phone"), "4105550303");
        clicks::clickButton(editor->tlbExit);
    };
    ASSERT_NO_FATAL_FAILURE(openRow(Qt::Key_N, MaintPage::Company, code));

    // A private lienholder (Maintenance > Lien).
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
    inEditor = [&](QWidget* modal) {
        auto* editor = qobject_cast<TfRecordMaint*>(modal);
        ASSERT_TRUE(editor) << "not the lienholder editor";
        ASSERT_EQ(editor->Edit("Name")->text(), "TOWSON AUTO CREDIT");
        retypeMaintField(editor->Edit("Address"), "7 OAK AVE");
        ASSERT_TRUE(otherStationWrites("Lien", "LienCode", "77001", "City", "LUTHERVILLE"));
        clerk.boxes.clear();
        ASSERT_TRUE(editor->tlbSave->isEnabled());
        clicks::clickButton(editor->tlbSave);
        ASSERT_TRUE(waitFor([&] { return !clerk.boxes.isEmpty(); }));
        EXPECT_EQ(clerk.boxes, QStringList{refusal});
        EXPECT_EQ(storedMaintValue("Lien", "LienCode", "77001", "City"), "LUTHERVILLE");
        EXPECT_EQ(storedMaintValue("Lien", "LienCode", "77001", "Address"), "5 ELM ST");
        EXPECT_EQ(editor->Edit("Address")->text(), "5 ELM ST");
        EXPECT_FALSE(editor->State().Modified());
        clicks::clickButton(editor->tlbExit);
    };
    ASSERT_NO_FATAL_FAILURE(openRow(Qt::Key_L, MaintPage::Lienholder, "77001"));
}

// The lienholder editor finds its row by the lien code (and its row id), not
// by name and address: a lienholder the other station renamed, moved or gave
// another code while this station's clerk edited it is reported as changed,
// not deleted; the other station's change stays, the editor shows the row as
// it is now, nothing is added or deleted, and the clerk's next save of it goes
// through. The editor is opened from the maintenance view by the clerk's keys
// and clicks.
TEST(MaintEditorsInTheProgram, ALienholderRenamedAtTheOtherStationIsReportedChangedAndNothingIsLost) {
    struct Case {
        const char* what;
        const char* field;
        const char* value;
    };
    const Case cases[] = {
        {"renamed", "Name", "TOWSON AUTO FINANCE"},
        {"moved", "Address", "9 PINE RD"},
        {"given another lien code", "LienCode", "77009"},
    };
    const QString refusal =
        "This record was changed at another station; your changes were not saved. It is shown as it is now: make "
        "your changes again where they still apply.";
    struct Seen {
        QStringList boxes;     // told at the save refused
        QString nameShown;     // the editor after the refusal
        QString codeShown;
        bool modifiedAfter = true;
        QStringList boxesAgain; // told at the second save
    };
    const Case* current = nullptr;
    Seen seen;
    int phase = 0;
    ProgramClerk* clerkOf = nullptr;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        auto* editor = qobject_cast<TfRecordMaint*>(modal);
        if (!editor || !current)
            return false;
        if (phase == 0) {
            phase = 1;
            retypeMaintField(editor->cbCity->lineEdit(), "PARKVILLE");
            // Meanwhile the other station changes the lienholder.
            EXPECT_TRUE(otherStationWrites("Lien", "LienCode", "77001", current->field, current->value));
            boxes.clear();
            QTimer::singleShot(0, editor, [&, editor] {
                QTest::mouseClick(editor->tlbSave, Qt::LeftButton);
                seen.boxes = clerkOf->boxes;
                seen.nameShown = editor->Edit("Name")->text();
                seen.codeShown = editor->Edit("LienCode")->text();
                seen.modifiedAfter = editor->State().Modified();
                if (seen.codeShown.isEmpty()) {
                    // The editor lost the row (taken as deleted): the test
                    // ends it here, its checks below fail.
                    phase = 2;
                    clicks::clickButton(editor->tlbExit);
                    return;
                }
                // Typed again on the row as it is now.
                retypeMaintField(editor->cbCity->lineEdit(), "PARKVILLE");
                clerkOf->boxes.clear();
                QTest::mouseClick(editor->tlbSave, Qt::LeftButton);
                seen.boxesAgain = clerkOf->boxes;
                phase = 2;
                QTest::mouseClick(editor->tlbExit, Qt::LeftButton);
            });
        }
        return true;
    });
    clerkOf = &clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    db::Database& data = db::Database::atPath(AppPaths->DataDir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data.execSql("DELETE FROM Lien WHERE LienCode IN ('77001', '77009')");
        {
            db::Table lien(data, "Lien");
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
        const int rowsBefore = data.scalar("SELECT COUNT(*) FROM Lien").toInt();
        current = &c;
        phase = 0;
        seen = Seen{};

        // Maintenance > Lien, the row clicked and opened with a double click.
        clicks::activate(&program.form());
        QTest::keyClick(program.form().windowHandle(), Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
        TfMaintView* view = nullptr;
        ASSERT_TRUE(waitFor([&] {
            view = qobject_cast<TfMaintView*>(program.form().ChildWindow(ChildKind::MaintenanceView));
            return view && view->Page() == int(MaintPage::Lienholder) && !QApplication::activeModalWidget();
        }));
        const int row = list_rows::rowWithText(view->lvMaint, "77001");
        ASSERT_GE(row, 0);
        ASSERT_TRUE(list_rows::clickRow(view->lvMaint, row));
        QTest::mouseDClick(view->lvMaint->viewport(), Qt::LeftButton, {}, list_rows::rowRect(view->lvMaint, row).center());
        ASSERT_TRUE(waitFor([&] { return phase == 2 && !QApplication::activeModalWidget(); }, 60000))
            << clerk.boxes.join('|').toStdString();

        const QString code = QString(c.field) == "LienCode" ? c.value : "77001";
        EXPECT_EQ(seen.boxes, QStringList{refusal});
        EXPECT_FALSE(seen.modifiedAfter);
        EXPECT_EQ(seen.codeShown, code);
        EXPECT_EQ(seen.nameShown, QString(c.field) == "Name" ? c.value : "TOWSON AUTO CREDIT");
        EXPECT_EQ(seen.boxesAgain, QStringList{});
        // Nothing lost: the same one row, with the other station's change
        // and, saved again, this station's city.
        EXPECT_EQ(data.scalar("SELECT COUNT(*) FROM Lien").toInt(), rowsBefore);
        EXPECT_EQ(storedMaintValue("Lien", "LienCode", code, c.field), c.value);
        EXPECT_EQ(storedMaintValue("Lien", "LienCode", code, "City"), "PARKVILLE");
        ASSERT_TRUE(closeChildWindow(program.form(), view));
        ASSERT_TRUE(waitFor([&] { return !program.form().ChildWindow(ChildKind::MaintenanceView); }));
    }
}

namespace {

// Maintenance > Insurance by its keys (Ctrl+Alt+U); the view once it lists
// the insurers and no editor is up.
TfMaintView* openInsurancePage(RunningProgram& program) {
    if (!clicks::activate(&program.form()))
        return nullptr;
    QTest::keyClick(program.form().windowHandle(), Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
    TfMaintView* view = nullptr;
    const bool listed =
        testing_support::waitForStep("the Insurance page listing its insurers by Ctrl+Alt+U", [&] {
            view = qobject_cast<TfMaintView*>(program.form().ChildWindow(ChildKind::MaintenanceView));
            return view && view->Page() == int(MaintPage::Insurance) && view->lvMaint->model()->rowCount() > 0 &&
                   !QApplication::activeModalWidget();
        });
    return listed ? view : nullptr;
}

// The row of the listed insurer of that code and name, clicked; -1 when the
// list has none.
int clickInsurer(TfMaintView* view, const QString& code, const QString& name) {
    for (int i = 0; i < view->lvMaint->model()->rowCount(); ++i) {
        if (list_rows::cellText(view->lvMaint, i, 0) == code && list_rows::cellText(view->lvMaint, i, 1) == name) {
            return list_rows::clickRow(view->lvMaint, i) ? i : -1;
        }
    }
    return -1;
}

void clickViewButton(TfMaintView* view, QAction* action) {
    QWidget* button = view->findChild<QToolBar*>()->widgetForAction(action);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Every insurer row as stored: "rowid|Code|Name|Favorite|UserChanged".
QStringList storedInsurers() {
    QStringList rows;
    db::Table t(db::Database::atPath(AppPaths->DataDir), "Insco");
    t.open();
    for (t.first(); !t.eof(); t.next())
        rows << QStringList{QString::number(t.bookmark().value), t["Code"].asString(), t["Name"].asString(),
                            t["Favorite"].asString(), t["UserChanged"].asString()}
                    .join('|');
    return rows;
}

} // namespace

// A new insurer typed with the code USAA CASUALTY INSURANCE CO holds is
// refused with a box naming that insurer; nothing is written, and the
// other insurer stays as it was. New is clicked in the maintenance view,
// the code and name typed, Save clicked.
TEST(MaintEditorsInTheProgram, AnInsurerWithACodeAnotherHoldsIsRefusedByName) {
    QStringList seenBoxes;
    bool done = false;
    ProgramClerk* clerkOf = nullptr;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* editor = qobject_cast<TfRecordMaint*>(modal);
        if (!editor || done)
            return editor != nullptr;
        done = true;
        QTimer::singleShot(0, editor, [&, editor] {
            retypeMaintField(editor->Edit("Code"), "25968");
            retypeMaintField(editor->Edit("Name"), "DUP INS");
            clerkOf->boxes.clear();
            QTest::mouseClick(editor->tlbSave, Qt::LeftButton);
            seenBoxes = clerkOf->boxes;
            // The clerk gives up the new insurer.
            QTest::mouseClick(editor->tlbCancel, Qt::LeftButton);
            QTest::mouseClick(editor->tlbExit, Qt::LeftButton);
        });
        return true;
    });
    clerkOf = &clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const QStringList before = storedInsurers();
    TfMaintView* view = openInsurancePage(program);
    ASSERT_NE(view, nullptr);
    clickViewButton(view, view->tbtnNew);
    ASSERT_TRUE(waitFor([&] { return done && !QApplication::activeModalWidget(); }, 60000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(seenBoxes, QStringList{"Insurance code 25968 already used by USAA CASUALTY INSURANCE CO - Record not saved"});
    EXPECT_EQ(storedInsurers(), before);
}

// Two insurers on one code (as an earlier version let them be saved) and two
// of codes of their own: each row opens, and goes, by itself. A double click
// on the second of the shared code opens that one; the list's Delete of it
// deletes it alone, and Delete of USAA deletes USAA alone: every other row
// stays as stored.
TEST(MaintEditorsInTheProgram, EachInsurerOpensAndIsDeletedByItself) {
    QString nameShown;
    bool opened = false;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* editor = qobject_cast<TfRecordMaint*>(modal);
        if (!editor)
            return false;
        if (!opened) {
            opened = true;
            nameShown = editor->Edit("Name")->text();
            QTimer::singleShot(0, editor, [editor] { QTest::mouseClick(editor->tlbExit, Qt::LeftButton); });
        }
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    {
        db::Table insco(db::Database::atPath(AppPaths->DataDir), "Insco");
        insco.open();
        insco.append();
        insco["Code"].setAsString("25968");
        insco["Name"].setAsString("DUP INS");
        insco["UserChanged"].setAsString("Y");
        insco.post();
    }
    TfMaintView* view = openInsurancePage(program);
    ASSERT_NE(view, nullptr);

    // The second row of the shared code opened with a double click.
    const int dup = clickInsurer(view, "25968", "DUP INS");
    ASSERT_GE(dup, 0);
    QTest::mouseDClick(view->lvMaint->viewport(), Qt::LeftButton, {}, list_rows::rowRect(view->lvMaint, dup).center());
    ASSERT_TRUE(waitFor([&] { return opened && !QApplication::activeModalWidget(); }, 60000));
    EXPECT_EQ(nameShown, "DUP INS");

    // Deleted from the list, one at a time: only the row clicked goes.
    struct Gone {
        QString code, name;
    };
    for (const Gone& g : {Gone{"25968", "DUP INS"}, Gone{"25968", "USAA CASUALTY INSURANCE CO"},
                          Gone{"25941", "USAA"}}) {
        SCOPED_TRACE(g.name.toStdString());
        QStringList expected;
        for (const QString& row : storedInsurers())
            if (!(row.section('|', 1, 1) == g.code && row.section('|', 2, 2) == g.name))
                expected << row;
        ASSERT_EQ(expected.size(), storedInsurers().size() - 1);
        ASSERT_GE(clickInsurer(view, g.code, g.name), 0);
        clickViewButton(view, view->tbDelete);
        ASSERT_TRUE(waitFor([&] { return storedInsurers().size() == expected.size(); }))
            << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(storedInsurers(), expected);
    }
}

// An insurer the other station gives another code while this station's
// clerk edits it: the save is refused as "changed at another station" (not
// deleted), the editor shows the row as it is now with the new code, nothing
// is added or deleted, and the clerk's next save of it goes through.
TEST(MaintEditorsInTheProgram, AnInsurerRecodedAtTheOtherStationIsReportedChanged) {
    const QString refusal =
        "This record was changed at another station; your changes were not saved. It is shown as it is now: make "
        "your changes again where they still apply.";
    struct Seen {
        QStringList boxes, boxesAgain;
        QString codeShown, nameShown;
        bool modifiedAfter = true;
    } seen;
    bool done = false;
    bool started = false;
    ProgramClerk* clerkOf = nullptr;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* editor = qobject_cast<TfRecordMaint*>(modal);
        if (!editor || started)
            return editor != nullptr;
        started = true;
        QTimer::singleShot(0, editor, [&, editor] {
            clicks::clickButton(editor->ckbFavorite);
            EXPECT_TRUE(otherStationWrites("Insco", "Code", "25968", "Code", "25970"));
            clerkOf->boxes.clear();
            QTest::mouseClick(editor->tlbSave, Qt::LeftButton);
            seen.boxes = clerkOf->boxes;
            seen.codeShown = editor->Edit("Code")->text();
            seen.nameShown = editor->Edit("Name")->text();
            seen.modifiedAfter = editor->State().Modified();
            if (!seen.codeShown.isEmpty()) {
                clicks::clickButton(editor->ckbFavorite);
                clerkOf->boxes.clear();
                QTest::mouseClick(editor->tlbSave, Qt::LeftButton);
                seen.boxesAgain = clerkOf->boxes;
            }
            done = true;
            QTest::mouseClick(editor->tlbExit, Qt::LeftButton);
        });
        return true;
    });
    clerkOf = &clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const int rowsBefore = int(storedInsurers().size());
    TfMaintView* view = openInsurancePage(program);
    ASSERT_NE(view, nullptr);
    const int usaa = clickInsurer(view, "25968", "USAA CASUALTY INSURANCE CO");
    ASSERT_GE(usaa, 0);
    QTest::mouseDClick(view->lvMaint->viewport(), Qt::LeftButton, {}, list_rows::rowRect(view->lvMaint, usaa).center());
    ASSERT_TRUE(waitFor([&] { return done && !QApplication::activeModalWidget(); }, 60000))
        << clerk.boxes.join('|').toStdString();

    EXPECT_EQ(seen.boxes, QStringList{refusal});
    EXPECT_EQ(seen.codeShown, "25970");
    EXPECT_EQ(seen.nameShown, "USAA CASUALTY INSURANCE CO");
    EXPECT_FALSE(seen.modifiedAfter);
    EXPECT_EQ(seen.boxesAgain, QStringList{});
    EXPECT_EQ(int(storedInsurers().size()), rowsBefore);
    EXPECT_EQ(storedMaintValue("Insco", "Code", "25970", "Name"), "USAA CASUALTY INSURANCE CO");
    EXPECT_EQ(storedMaintValue("Insco", "Code", "25970", "Favorite"), "Y");
    EXPECT_EQ(storedMaintValue("Insco", "Code", "25968", "Name"), "");
}

// The company's price limit the other station saves holds at this station
// at once: with the entry form already open, a sales price over the new
// limit is refused when the clerk leaves the box, one under it stays.
TEST(MaintEditorsInTheProgram, APriceLimitSavedAtTheOtherStationHoldsAtOnce) {
    ProgramClerk clerk([](QWidget* modal, QStringList&) { return ProgramClerk::NewTitleRegistration(modal); });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_NE(entry, nullptr) << clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();
    const QString refusal = "Sales price exceeds specified company limit.\nChange company master value first.";

    // No limit yet: $25,000 stands.
    clerk.boxes.clear();
    entry_keys::typeKeys(entry, FieldId::ceVehSalesPrice, "25000");
    EXPECT_EQ(m.storage(FieldId::ceVehSalesPrice), "2500000");
    EXPECT_FALSE(clerk.boxes.contains(refusal));

    // The other station's clerk sets the limit to $20,000 in company maintenance.
    ASSERT_TRUE(otherStationWrites("Company", "QELCode", ActiveCompany->QELCode, "MaxPrice", "2000000"));
    clerk.boxes.clear();
    entry_keys::typeKeys(entry, FieldId::ceVehSalesPrice, "25000");
    EXPECT_TRUE(clerk.boxes.contains(refusal)) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(m.storage(FieldId::ceVehSalesPrice).toLongLong(), 0);
    clerk.boxes.clear();
    entry_keys::typeKeys(entry, FieldId::ceVehSalesPrice, "19999");
    EXPECT_EQ(m.storage(FieldId::ceVehSalesPrice), "1999900");
    EXPECT_FALSE(clerk.boxes.contains(refusal)) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(entry_keys::exitDeal(entry));
}
