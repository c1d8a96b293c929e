// The keys of the owner, lienholder and insurer editors in the running
// program, each editor opened from the maintenance view by the clerk's keys
// and clicks: Escape on a changed row saves it as Exit and the window's
// close button do (nothing typed is lost without a word); Enter moves to the
// next field, with the keys that follow typed there, and never presses a
// button the clerk did not choose. The stored rows are compared whole.
#include "core/MainWindowServices.h"
#include "core/config/TQELApplication.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/admin/maintenance/TfMaintEditors.h"
#include "shell/admin/maintenance/TfMaintView.h"
#include "tests/support/ListRows.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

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
            return view && view->Page() == int(page) && view->lvMaint->topLevelItemCount() > 0 &&
                   !QApplication::activeModalWidget();
        });
    return listed ? view : nullptr;
}

// The listed row whose first column reads `code`, opened with a double click.
bool keysOpenRow(TfMaintView* view, const QString& code) {
    const QList<QTreeWidgetItem*> found = view->lvMaint->findItems(code, Qt::MatchExactly, 0);
    if (found.isEmpty() || !list_rows::clickRow(view->lvMaint, found.first()))
        return false;
    QTest::mouseDClick(view->lvMaint->viewport(), Qt::LeftButton, {},
                       view->lvMaint->visualItemRect(found.first()).center());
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
    for (QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}
void keysPress(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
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
