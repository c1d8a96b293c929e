// The keys of the company, owner, lienholder and insurer editors in the
// running program, each editor opened from the maintenance view by the
// clerk's keys and clicks: Escape on a changed row saves it as Exit does;
// the window's close button is the owner and company editors' Cancel, which
// writes nothing and tells the clerk so; Enter moves to the next field, with
// the keys that follow typed there, and never presses a button the clerk did
// not choose; a company code another company has is refused in its own
// words; the owner's County box shows capitals as typed. The stored rows are
// compared whole.
#include "core/MainWindowServices.h"
#include "core/config/TQELApplication.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/admin/maintenance/TfCompMaint.h"
#include "shell/admin/maintenance/TfMaintEditors.h"
#include "shell/admin/maintenance/TfMaintView.h"
#include "tests/common/ClerkTyping.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/ListRows.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

namespace {

// The maintenance view on `page`, brought up by its Ctrl+Alt key, once it
// lists its rows and no editor is up.
TfMaintView* keysMaintPage(RunningProgram& program, Qt::Key key, MaintPage page) {
    if (!clicks::activate(&program.form()))
        return nullptr;
    QTest::keyClick(program.form().windowHandle(), key, Qt::ControlModifier | Qt::AltModifier);
    TfMaintView* view = nullptr;
    const bool listed =
        testing_support::waitForStep("the maintenance view on its page, listing its rows", [&] {
            view = qobject_cast<TfMaintView*>(program.form().ChildWindow(ChildKind::MaintenanceView));
            return view && view->Page() == int(page) && view->lvMaint->model()->rowCount() > 0 &&
                   !QApplication::activeModalWidget();
        });
    return listed ? view : nullptr;
}

// The listed row whose first column reads `code`, opened with a double click.
bool keysOpenRow(TfMaintView* view, const QString& code) {
    const int found = list_rows::rowWithText(view->lvMaint, code);
    if (found < 0 || !list_rows::clickRow(view->lvMaint, found))
        return false;
    QTest::mouseDClick(view->lvMaint->viewport(), Qt::LeftButton, {}, list_rows::rowRect(view->lvMaint, found).center());
    return true;
}

// Every row of a DATA table as stored, all its fields, in table order.
QStringList keysStoredRows(const QString& table) {
    db::Query q(db::Database::atPath(AppPaths->DataDir));
    q.setSql("select rowid, * from " + table + " order by rowid");
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) {
        QStringList values;
        for (int i = 0; i < q.fieldCount(); ++i)
            values << q.field(i).name() + '=' + q.field(i).asString();
        rows << values.join('|');
    }
    return rows;
}

// `rows` with the row whose `keyField` reads `key` given `changed` values.
QStringList keysWithValues(QStringList rows, const QString& keyField, const QString& key,
                           const QMap<QString, QString>& changed) {
    for (QString& row : rows) {
        QStringList values = row.split('|');
        if (!values.contains(keyField + '=' + key))
            continue;
        for (QString& v : values)
            if (changed.contains(v.section('=', 0, 0)))
                v = v.section('=', 0, 0) + '=' + changed.value(v.section('=', 0, 0));
        row = values.join('|');
    }
    return rows;
}

// The clerk's keys where the focus is.
void keysType(const QString& text) {
    typeAsClerk(QApplication::focusWidget(), text);
}
void keysPress(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    pressAsClerk(QApplication::focusWidget(), key, modifiers);
}

// The editors the clerk works in turn, one script each: each editor that
// comes up is worked by the next script from a timer of its own (so that
// the boxes its buttons bring up are answered), and counted in `done` once
// the script returned. An editor beyond the scripts is a failure, left
// with its close button.
struct KeysEditorScripts {
    QList<std::function<void(QWidget* editor)>> scripts;
    int started = 0;
    int done = 0;
    QPointer<QWidget> current;
    bool operator()(QWidget* modal) {
        if (!qobject_cast<TfRecordMaint*>(modal) && !qobject_cast<TfCompMaint*>(modal))
            return false;
        if (modal == current)
            return true;
        current = modal;
        const int index = started++;
        QPointer<QWidget> editor(modal);
        QTimer::singleShot(0, modal, [this, editor, index] {
            if (!editor)
                return;
            if (index < scripts.size()) {
                scripts[index](editor);
            } else {
                ADD_FAILURE() << "an editor no step asked for: " << editor->windowTitle().toStdString();
                clicks::clickCloseButton(editor);
            }
            ++done;
        });
        return true;
    }
};

// The maintenance view on its page `command` brings up (an empty page opens
// its editor at once, which the clerk's scripts work); once the view is up
// and no editor is.
TfMaintView* keysOpenPage(RunningProgram& program, const QString& command, MaintPage page) {
    typeCommandKey(program.form(), command);
    TfMaintView* view = nullptr;
    waitFor([&] {
        view = qobject_cast<TfMaintView*>(program.form().ChildWindow(ChildKind::MaintenanceView));
        return view && view->Page() == int(page) && !QApplication::activeModalWidget();
    });
    return view;
}

// The view's New clicked on its tool bar.
void keysClickNew(TfMaintView* view) {
    QTest::mouseClick(view->findChild<QToolBar*>()->widgetForAction(view->tbtnNew), Qt::LeftButton);
}

// The box's text replaced by the clerk's keys: clicked, all of it selected,
// `text` typed (nothing typed empties it).
void keysTypeOver(QLineEdit* box, const QString& text) {
    ProgramClerk::typeIn(box, text, false);
    if (text.isEmpty())
        keysPress(Qt::Key_Delete);
}

// The row of `table` whose `field` is `value`, whole ("" when none).
QString keysRowOf(const QString& table, const QString& field, const QString& value) {
    const QStringList rows = keysStoredRows(table).filter("|" + field + "=" + value + "|");
    return rows.size() == 1 ? rows.first() : QString();
}

} // namespace

// An insurer whose name the clerk changed (Save enabled) and left with
// Escape: the row is saved, as Exit saves it; every other row stays.
TEST(MaintEditorKeysInTheProgram, EscapeOnAChangedInsurerSavesItAsExitDoes) {
    bool opened = false, saveEnabled = false, closed = false;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* editor = qobject_cast<TfRecordMaint*>(modal);
        if (!editor)
            return false;
        if (!opened) {
            opened = true;
            QTimer::singleShot(0, editor, [&, editor] {
                QLineEdit* name = editor->Edit("Name");
                QTest::mouseClick(name, Qt::LeftButton);
                keysPress(Qt::Key_A, Qt::ControlModifier);
                keysType("USAA MUTUAL");
                saveEnabled = editor->tlbSave->isEnabled();
                keysPress(Qt::Key_Escape);
                closed = !editor->isVisible();
            });
        }
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    clerk.boxes.clear(); // the log-on's notices
    const QStringList before = keysStoredRows("Insco");
    TfMaintView* view = keysMaintPage(program, Qt::Key_U, MaintPage::Insurance);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(keysOpenRow(view, "25941"));
    ASSERT_TRUE(waitFor([&] { return opened && !QApplication::activeModalWidget(); }, 60000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(saveEnabled) << "the change enabled Save";
    EXPECT_TRUE(closed) << "Escape closed the editor";
    EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(keysStoredRows("Insco"),
              keysWithValues(before, "Code", "25941", {{"Name", "USAA MUTUAL"}, {"UserChanged", "Y"}}));
}

// A new insurer: the code typed, Enter, and the name typed goes into the
// name box; Exit saves both. On a lienholder shown unchanged, Enter in the
// code box moves to the name and presses no New: the lienholder stays in
// the editor, and Escape leaves it unchanged.
TEST(MaintEditorKeysInTheProgram, EnterMovesToTheNextFieldAndPressesNoButton) {
    int editors = 0;
    QString focusAfterEnter, codeShown, nameShown, lienFocus, lienCodeShown, lienNameShown;
    bool lienModified = true;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* editor = qobject_cast<TfRecordMaint*>(modal);
        if (!editor)
            return false;
        const bool insurer = editor->windowTitle() == QLatin1String("Insurance Maintenance");
        if (insurer && editors == 0) {
            ++editors;
            QTimer::singleShot(0, editor, [&, editor] {
                keysType("99999"); // New put the focus on the code
                keysPress(Qt::Key_Return);
                focusAfterEnter = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
                keysType("ENTER INS CO");
                codeShown = editor->Edit("Code")->text();
                nameShown = editor->Edit("Name")->text();
                QTest::mouseClick(editor->tlbExit, Qt::LeftButton);
                if (editor->isVisible()) { // not saved: the clerk gives it up
                    QTest::mouseClick(editor->tlbCancel, Qt::LeftButton);
                    QTest::mouseClick(editor->tlbExit, Qt::LeftButton);
                }
            });
        } else if (!insurer && editors == 1) {
            ++editors;
            QTimer::singleShot(0, editor, [&, editor] {
                QTest::mouseClick(editor->Edit("LienCode"), Qt::LeftButton);
                keysPress(Qt::Key_Return);
                lienFocus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
                lienCodeShown = editor->Edit("LienCode")->text();
                lienNameShown = editor->Edit("Name")->text();
                lienModified = editor->State().Modified();
                keysPress(Qt::Key_Escape);
            });
        }
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    clerk.boxes.clear(); // the log-on's notices

    const QStringList insurers = keysStoredRows("Insco");
    TfMaintView* view = keysMaintPage(program, Qt::Key_U, MaintPage::Insurance);
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->findChild<QToolBar*>()->widgetForAction(view->tbtnNew), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return editors == 1 && !QApplication::activeModalWidget(); }, 60000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(focusAfterEnter, "edtName");
    EXPECT_EQ(codeShown, "99999");
    EXPECT_EQ(nameShown, "ENTER INS CO");
    const QStringList after = keysStoredRows("Insco");
    ASSERT_EQ(after.size(), insurers.size() + 1) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(after.mid(0, insurers.size()), insurers);
    EXPECT_TRUE(after.last().contains("|Code=99999|Name=ENTER INS CO|")) << after.last().toStdString();

    // A lienholder of the dealership's own, listed on the lienholder page.
    db::Database& data = db::Database::atPath(AppPaths->DataDir);
    const QString code = data.scalar("select LienCode from Lien order by rowid limit 1").toString();
    ASSERT_FALSE(code.isEmpty());
    data.execSql("update Lien set Private = 1 where LienCode = ?", {code});
    const QString name = data.scalar("select Name from Lien where LienCode = ?", {code}).toString();
    const QStringList liens = keysStoredRows("Lien");
    view = keysMaintPage(program, Qt::Key_L, MaintPage::Lienholder);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(keysOpenRow(view, code));
    ASSERT_TRUE(waitFor([&] { return editors == 2 && !QApplication::activeModalWidget(); }, 60000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(lienFocus, "edtName");
    EXPECT_EQ(lienCodeShown, code) << "Enter pressed no New";
    EXPECT_EQ(lienNameShown, name);
    EXPECT_FALSE(lienModified);
    EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(keysStoredRows("Lien"), liens);
}

// Owners closed every way: a new owner typed and closed with the window's
// close button is not written, and the clerk is told so; typed again and
// left with Exit it is saved, its County typed in small letters shown and
// kept in capitals; opened, changed and closed with the close button, it
// stays as stored and the clerk is told (a valid change and one missing its
// name alike); changed and left with Escape, it is saved as Exit saves it,
// and stays highlighted in the list, where Delete deletes it.
TEST(MaintEditorKeysInTheProgram, TheCloseButtonOnAChangedOwnerWritesNothingAndSaysSo) {
    QString countyShown;
    const auto typeOwner = [](TfRecordMaint* editor) {
        keysTypeOver(editor->Edit("Name"), "jane clerk");
        keysTypeOver(editor->Edit("Address"), "5 elm st");
        keysTypeOver(editor->Edit("ZIP"), "21014"); // Bel Air, Harford
    };
    KeysEditorScripts owners;
    owners.scripts = {
        // The empty page's New: typed, then the close button.
        [&](QWidget* w) {
            auto* editor = qobject_cast<TfRecordMaint*>(w);
            typeOwner(editor);
            clicks::clickCloseButton(editor);
        },
        // New again: typed, the County typed over in small letters, Exit.
        [&](QWidget* w) {
            auto* editor = qobject_cast<TfRecordMaint*>(w);
            typeOwner(editor);
            keysTypeOver(editor->cbCounty->lineEdit(), "harford");
            countyShown = editor->cbCounty->currentText();
            QTest::mouseClick(editor->tlbExit, Qt::LeftButton);
        },
        // Opened: the address changed, then the close button.
        [&](QWidget* w) {
            auto* editor = qobject_cast<TfRecordMaint*>(w);
            keysTypeOver(editor->Edit("Address"), "5 elm st n");
            clicks::clickCloseButton(editor);
        },
        // Opened: the name emptied, then the close button.
        [&](QWidget* w) {
            auto* editor = qobject_cast<TfRecordMaint*>(w);
            keysTypeOver(editor->Edit("Name"), "");
            clicks::clickCloseButton(editor);
        },
        // Opened: the address changed, then Escape.
        [&](QWidget* w) {
            auto* editor = qobject_cast<TfRecordMaint*>(w);
            keysTypeOver(editor->Edit("Address"), "7 oak ave");
            keysPress(Qt::Key_Escape);
        },
    };
    ProgramClerk clerk([&owners](QWidget* modal, QStringList&) { return owners(modal); });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    clerk.boxes.clear(); // the log-on's notices
    ASSERT_TRUE(keysStoredRows("Owner").isEmpty());

    TfMaintView* view = keysOpenPage(program, "actOwnerMaint", MaintPage::Owner);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(owners.done, 1) << "the empty page opened no editor";
    EXPECT_EQ(clerk.boxes, QStringList{"New owner information was not saved"});
    EXPECT_TRUE(keysStoredRows("Owner").isEmpty());

    clerk.boxes.clear();
    keysClickNew(view);
    ASSERT_TRUE(waitFor([&] { return owners.done == 2 && !QApplication::activeModalWidget(); }))
        << "the second New: " << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(countyShown, "HARFORD");
    EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
    const QString saved = keysRowOf("Owner", "Name", "JANE CLERK");
    ASSERT_FALSE(saved.isEmpty()) << keysStoredRows("Owner").join('\n').toStdString();
    const QStringList savedFields = saved.split('|');
    for (const char* field : {"Address=5 ELM ST", "Zip=21014", "City=BEL AIR", "State=MD", "County=HARFORD"})
        EXPECT_TRUE(savedFields.contains(QString::fromLatin1(field))) << field << " in " << saved.toStdString();

    // Each opening of the saved owner, with what the clerk is told.
    const QStringList told[] = {{"New owner information was not saved"},
                                {"Required fields not entered - Record not saved"},
                                {}};
    for (int opening = 0; opening < 3; ++opening) {
        clerk.boxes.clear();
        ASSERT_TRUE(keysOpenRow(view, "JANE CLERK"));
        ASSERT_TRUE(waitFor([&] { return owners.done == 3 + opening && !QApplication::activeModalWidget(); }))
            << "opening " << opening << ": " << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(clerk.boxes, told[opening]) << "opening " << opening;
        if (opening < 2) {
            EXPECT_EQ(keysStoredRows("Owner"), QStringList{saved}) << "opening " << opening;
        }
    }
    EXPECT_EQ(keysStoredRows("Owner"), keysWithValues({saved}, "Name", "JANE CLERK", {{"Address", "7 OAK AVE"}}));

    // The list highlights the owner the editor held; the view's Delete
    // deletes it.
    const int highlighted = view->lvMaint->currentRow();
    ASSERT_TRUE(highlighted >= 0 && view->lvMaint->isRowSelected(highlighted)) << "the list highlights no owner";
    EXPECT_EQ(view->lvMaint->rows()->text(highlighted, 0), "JANE CLERK");
    clerk.boxes.clear();
    QTest::mouseClick(view->findChild<QToolBar*>()->widgetForAction(view->tbDelete), Qt::LeftButton);
    EXPECT_EQ(clerk.boxes, QStringList{"Delete selected record?"});
    EXPECT_TRUE(keysStoredRows("Owner").isEmpty());
}

// A company code the demonstration company has, typed for a new company:
// Save refuses it as "Company code already used" with the focus on the
// code, and nothing is written; another code saves the company. Opened
// again, Enter goes from box to box; the demonstration's code typed over
// its own is refused the same way, and the close button writes nothing and
// says so; a new name left with Escape is saved, and the company stays
// highlighted in the list.
TEST(MaintEditorKeysInTheProgram, ACompanyCodeAnotherCompanyHasIsRefusedInItsOwnWords) {
    QString focusAfterRefusal, focusAfterEnter;
    bool newModeAfterEnter = true;
    KeysEditorScripts companies;
    companies.scripts = {
        // New: every box typed, the demonstration's code in small letters.
        [&](QWidget* w) {
            auto* editor = qobject_cast<TfCompMaint*>(w);
            keysTypeOver(editor->edtName, "second motors");
            keysTypeOver(editor->edtQELCode, "demo0001");
            keysTypeOver(editor->edtAddress1, "9 pratt st");
            keysTypeOver(editor->edtZip, "21202");
            keysTypeOver(editor->edtMVAAccessCode, "24680");
            QTest::mouseClick(editor->tlbSave, Qt::LeftButton);
            // The box the editor gives the keyboard to once it is active again.
            focusAfterRefusal = editor->focusWidget() ? editor->focusWidget()->objectName() : QString();
            keysTypeOver(editor->edtQELCode, "demo0002");
            QTest::mouseClick(editor->tlbSave, Qt::LeftButton);
            QTest::mouseClick(editor->tlbExit, Qt::LeftButton);
        },
        // Opened: Enter from the name, the demonstration's code typed over
        // its own, Save, then the close button.
        [&](QWidget* w) {
            auto* editor = qobject_cast<TfCompMaint*>(w);
            QTest::mouseClick(editor->edtName, Qt::LeftButton);
            keysPress(Qt::Key_Return);
            focusAfterEnter = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            newModeAfterEnter = editor->State().NewMode();
            keysTypeOver(editor->edtQELCode, "demo0001");
            QTest::mouseClick(editor->tlbSave, Qt::LeftButton);
            clicks::clickCloseButton(editor);
        },
        // Opened: a new name, then Escape.
        [&](QWidget* w) {
            auto* editor = qobject_cast<TfCompMaint*>(w);
            keysTypeOver(editor->edtName, "second motors east");
            keysPress(Qt::Key_Escape);
        },
    };
    ProgramClerk clerk([&companies](QWidget* modal, QStringList&) { return companies(modal); });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    clerk.boxes.clear(); // the log-on's notices
    const QStringList before = keysStoredRows("Company");
    ASSERT_EQ(before.size(), 1);

    TfMaintView* view = keysOpenPage(program, "actCompanyMaint", MaintPage::Company);
    ASSERT_NE(view, nullptr);
    keysClickNew(view);
    ASSERT_TRUE(waitFor([&] { return companies.done == 1 && !QApplication::activeModalWidget(); }, 60000))
        << "New: " << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(clerk.boxes, QStringList{"Company code already used"});
    EXPECT_EQ(focusAfterRefusal, "edtQELCode");
    const QStringList withSecond = keysStoredRows("Company");
    ASSERT_EQ(withSecond.size(), 2) << "the second code saved no company";
    EXPECT_EQ(withSecond.first(), before.first());
    for (const char* field : {"Name1=SECOND MOTORS", "QELCode=DEMO0002"})
        EXPECT_TRUE(withSecond.last().split('|').contains(QString::fromLatin1(field)))
            << field << " in " << withSecond.last().toStdString();

    clerk.boxes.clear();
    ASSERT_TRUE(keysOpenRow(view, "DEMO0002"));
    ASSERT_TRUE(waitFor([&] { return companies.done == 2 && !QApplication::activeModalWidget(); }, 60000))
        << "the company opened: " << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(focusAfterEnter, "edtQELCode");
    EXPECT_FALSE(newModeAfterEnter) << "Enter pressed New";
    EXPECT_EQ(clerk.boxes, QStringList({"Company code already used", "New company information was not saved"}));
    EXPECT_EQ(keysStoredRows("Company"), withSecond);

    clerk.boxes.clear();
    ASSERT_TRUE(keysOpenRow(view, "DEMO0002"));
    ASSERT_TRUE(waitFor([&] { return companies.done == 3 && !QApplication::activeModalWidget(); }, 60000))
        << "the company opened again: " << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(keysStoredRows("Company"),
              keysWithValues(withSecond, "QELCode", "DEMO0002", {{"Name1", "SECOND MOTORS EAST"}}));
    const int highlighted = view->lvMaint->currentRow();
    ASSERT_TRUE(highlighted >= 0 && view->lvMaint->isRowSelected(highlighted)) << "the list highlights no company";
    EXPECT_EQ(view->lvMaint->rows()->text(highlighted, 0), "DEMO0002");
}

// The maintenance view's buttons answer their Alt keys as every other
// window's do: a row clicked, Alt+O opens it in its editor (left unchanged
// with Escape), Alt+N opens the editor of a new row (left with its close
// button: nothing written), and Alt+X closes the view. No row changes.
TEST(MaintEditorKeysInTheProgram, TheViewsButtonsTakeTheirAltKeys) {
    QStringList editorsShown; // each editor's caption and the code it shows
    KeysEditorScripts scripts;
    scripts.scripts = {
        [&](QWidget* editor) {
            editorsShown << editor->windowTitle() + " " +
                                qobject_cast<TfRecordMaint*>(editor)->Edit("Code")->text();
            clicks::press(editor, Qt::Key_Escape);
        },
        [&](QWidget* editor) {
            editorsShown << editor->windowTitle() + " " +
                                qobject_cast<TfRecordMaint*>(editor)->Edit("Code")->text();
            clicks::clickCloseButton(editor);
        },
    };
    ProgramClerk clerk([&scripts](QWidget* modal, QStringList&) { return scripts(modal); });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    clerk.boxes.clear(); // the log-on's notices
    const QStringList before = keysStoredRows("Insco");
    QPointer<TfMaintView> view = keysMaintPage(program, Qt::Key_U, MaintPage::Insurance);
    ASSERT_NE(view, nullptr);
    const int row = list_rows::rowWithText(view->lvMaint, "25941");
    ASSERT_GE(row, 0);
    ASSERT_TRUE(list_rows::clickRow(view->lvMaint, row));

    clicks::press(view->lvMaint, Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return scripts.done == 1 && !QApplication::activeModalWidget(); }, 60000))
        << "Alt+O opened no editor: " << clerk.boxes.join('|').toStdString();
    clicks::press(view->lvMaint, Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return scripts.done == 2 && !QApplication::activeModalWidget(); }, 60000))
        << "Alt+N opened no editor: " << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(editorsShown.size(), 2);
    EXPECT_TRUE(editorsShown.value(0).endsWith(" 25941")) << editorsShown.join('|').toStdString();
    EXPECT_TRUE(editorsShown.value(1).endsWith(" ")) << editorsShown.join('|').toStdString();

    clicks::press(view->lvMaint, Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(testing_support::waitForStep("Alt+X closed the maintenance view",
                                             [&] { return !view || !view->isVisible(); }));
    EXPECT_EQ(keysStoredRows("Insco"), before);
}
