// The posting elements' editor and the ADP posting template editor reached
// as the clerk reaches them (Tools, Options, the accounting page, Update),
// each a grid beside the boxes of its current row: whatever the clerk does,
// the grid highlights the row the boxes show, and Delete deletes that row.
// Add highlights the new row; the new row, once stored, stays highlighted
// where it sorts; a row clicked is the one deleted; a refused delete keeps
// its row highlighted. The stored tables are compared whole.
#include "dealer/accounting/TfrmAIPostTmpltDef.h"
#include "dealer/accounting/TfrmAdpAIPostTmplt.h"
#include "dealer/options/TfraAcctOptions.h"
#include "core/forms/controls/TMapComboBox.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/admin/options/TfOptions.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/PrinterChoiceClicks.h"
#include "tests/support/ListRows.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/SupportPasswordKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;

namespace {

// Every row of a company table as stored, "field=value" joined by "|", in
// table order; the version stamp's fields (which a change writes into the
// table's first row) left out.
QStringList gridTableRows(const QString& table) {
    const QStringList skip{"CMF", "Version", "FileVersion"};
    db::Query q(db::Database::dbCompany());
    q.setSql("select * from " + table + " order by rowid");
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) {
        QStringList values;
        for (int i = 0; i < q.fieldCount(); ++i)
            if (!skip.contains(q.field(i).name()))
                values << q.field(i).name() + '=' + q.field(i).asString();
        rows << values.join('|');
    }
    return rows;
}

// `rows` without the rows holding `value` ("field=value").
QStringList gridWithout(QStringList rows, const QString& value) {
    rows.removeIf([&value](const QString& row) { return row.split('|').contains(value); });
    return rows;
}

// What the clerk sees of a grid: the text in `column` of the one row it
// highlights ("(empty)" for an empty cell), followed by " last" when that is
// the grid's last row; "(none)" when no row is highlighted, "(several)" when
// more are.
QString gridHighlight(QTableView* grid, int column) {
    const QModelIndexList rows = grid->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return "(none)";
    if (rows.size() > 1)
        return "(several)";
    const int row = rows.first().row();
    const QString text = grid->model()->index(row, column).data().toString();
    return (text.isEmpty() ? QString("(empty)") : text) + (row == grid->model()->rowCount() - 1 ? " last" : "");
}

// The grid's row whose cell in `column` reads `text` clicked where it shows.
bool clickGridRow(QTableView* grid, int column, const QString& text) {
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (grid->model()->index(row, column).data().toString() == text)
            return list_rows::clickIndex(grid, grid->model()->index(row, column));
    ADD_FAILURE() << "no row " << text.toStdString() << " in " << grid->objectName().toStdString();
    return false;
}

// The clerk of these tests: the options dialog the test opens (`asked`; the
// welcome's is left to the shared clerk) taken to its "ADP Accounting" page,
// `choice` (one of its template radio buttons) clicked, then Update; the
// editor that comes up is worked by `script` from a timer of its own (so the
// clerk answers the boxes its buttons bring up), the options left with
// Cancel once it closed. The support password of the day is typed when
// asked.
struct GridClerk {
    std::function<QRadioButton*(TfraAcctOptions*)> choice;
    std::function<void(QWidget* editor)> script;
    bool asked = false;
    QPointer<QWidget> scripted;
    ProgramClerk clerk{[this](QWidget* modal, QStringList&) { return answer(modal); }};

    bool answer(QWidget* modal) {
        if (support_password::answer(modal))
            return true;
        if (auto* options = qobject_cast<TfOptions*>(modal)) {
            // Left to its answer while that is under way (its keys let the
            // clerk's ticks in), else closed with the clerk's OK.
            if (!asked)
                return options->property("clerkAnswering").toBool();
            asked = false;
            ProgramClerk::FirstAsked(options);
            QPointer<TfOptions> alive(options);
            QTimer::singleShot(0, options, [this, alive] {
                // The demonstration company posts to ADP: its page.
                auto* page = alive->findChild<QWidget*>("tsADPAcctInterface");
                auto* accounting = page ? page->findChild<TfraAcctOptions*>() : nullptr;
                if (!accounting || !printer_clicks::arrowToTab(alive->pcOptions, accounting)) {
                    ADD_FAILURE() << "the accounting page did not come up";
                } else {
                    clicks::clickButton(choice(accounting));
                    if (!waitFor([accounting] { return accounting->btnDefinePostingTemplate->isEnabled(); }))
                        ADD_FAILURE() << "Update stayed disabled";
                    else
                        clicks::clickButton(accounting->btnDefinePostingTemplate);
                }
                // Clicked where it shows (the options are in front again
                // once the editor is gone, whichever window the display
                // gives the keyboard).
                if (alive)
                    QTest::mouseClick(alive->btnCancel, Qt::LeftButton);
            });
            return true;
        }
        if (dynamic_cast<TfrmAIPostTmpltDef*>(modal) || dynamic_cast<TfrmAIPostTmplt*>(modal)) {
            if (scripted != modal) {
                scripted = modal;
                QPointer<QWidget> editor(modal);
                QTimer::singleShot(0, modal, [this, editor] {
                    if (editor)
                        script(editor);
                });
            }
            return true;
        }
        return false;
    }
};

// The options dialog opened from the Tools menu for `clerk`; true once it
// and all it opened are closed again.
bool gridRunOptions(RunningProgram& program, GridClerk& clerk) {
    clerk.asked = true;
    printer_clicks::openOptions(program.form());
    return waitFor([] { return !QApplication::activeModalWidget(); }, 120000);
}

} // namespace

// The posting elements: "Administrative Fee" clicked, Add, a new
// "Miscellaneous" element "Notary Fee" typed, Delete; then "Administrative
// Fee" clicked and deleted; "Title Fee", which the templates use, refused.
TEST(PostingGridsInTheProgram, TheElementsGridHighlightsTheElementInTheBoxesAndDeleteDeletesIt) {
    QStringList seen; // "step: highlight / boxes"
    GridClerk grid;
    grid.clerk.answerYes = "Delete selected Definition item?";
    grid.choice = [](TfraAcctOptions* page) { return page->rbPostingTemplateDefinitions; };
    QStringList before; // as the editor found them
    QString versionBefore;
    grid.script = [&seen, &before, &versionBefore](QWidget* modal) {
        auto* editor = dynamic_cast<TfrmAIPostTmpltDef*>(modal);
        if (!editor) {
            ADD_FAILURE() << "Update brought up " << modal->windowTitle().toStdString();
            clicks::clickButton(dynamic_cast<TfrmAIPostTmplt*>(modal)->btnOK);
            return;
        }
        QTableView* list = editor->dbgPostTmpltDefLines;
        before = gridTableRows("AIPostTmpltDef");
        versionBefore =
            db::Database::dbCompany().scalar("select Version from AIPostTmpltDef where SeqNo = 1").toString();
        const auto look = [&seen, editor, list](const QString& step) {
            seen << step + ": " + gridHighlight(list, 1) + " / " + editor->dbeDefDisplayDesc->text();
        };
        clickGridRow(list, 1, "Administrative Fee");
        look("clicked");
        clicks::clickButton(editor->btnPostTmpltDefAdd);
        look("Add");
        ProgramClerk::pickIn(editor->cbDefTmpltUse, "Misc");
        pressAsClerk(editor->cbDefTmpltUse, Qt::Key_Tab);
        look("use left");
        ProgramClerk::typeIn(editor->dbeDefDisplayDesc, "Notary Fee");
        look("description left");
        clicks::clickButton(editor->btnPostTmpltDefDelete);
        look("Delete");
        clickGridRow(list, 1, "Administrative Fee");
        clicks::clickButton(editor->btnPostTmpltDefDelete);
        look("Delete clicked row");
        clickGridRow(list, 1, "Title Fee");
        clicks::clickButton(editor->btnPostTmpltDefDelete);
        look("Delete used row");
        clicks::clickButton(editor->btnPostTmpltDefOk);
    };
    RunningProgram program;
    ASSERT_TRUE(program.start());
    grid.clerk.boxes.clear(); // the log-on's notices

    ASSERT_TRUE(gridRunOptions(program, grid)) << grid.clerk.boxes.join('|').toStdString();
    ASSERT_EQ(before.filter("DisplayDescription=Administrative Fee|").size(), 1);
    EXPECT_EQ(seen, QStringList({"clicked: Administrative Fee / Administrative Fee",
                                 "Add: (empty) last / ",
                                 "use left: (empty) / ",
                                 "description left: Notary Fee / Notary Fee",
                                 "Delete: Title and Registration / Title and Registration",
                                 "Delete clicked row: Excise Tax / Excise Tax",
                                 "Delete used row: Title Fee / Title Fee"}));
    EXPECT_EQ(grid.clerk.boxes,
              QStringList({"Delete selected Definition item?", "Delete selected Definition item?",
                           "Definition is currently in use and cannot be deleted."}));
    // Administrative Fee gone, Notary Fee never kept, every other element as
    // it was; the changes stamped a new version.
    EXPECT_EQ(gridTableRows("AIPostTmpltDef"), gridWithout(before, "SeqNo=8"));
    EXPECT_NE(db::Database::dbCompany().scalar("select Version from AIPostTmpltDef where SeqNo = 1").toString(),
              versionBefore);
}

// A new element's Template Use stored sorts its row into the grid (by its
// still empty description); its description then typed key by key: at every
// key the grid highlights the row in the boxes, the new element's, and OK
// keeps it with the description typed.
TEST(PostingGridsInTheProgram, TheNewElementStaysHighlightedAtEveryKeyOfItsDescription) {
    QStringList seen; // "after <key>: highlight / boxes"
    GridClerk grid;
    grid.choice = [](TfraAcctOptions* page) { return page->rbPostingTemplateDefinitions; };
    grid.script = [&seen](QWidget* modal) {
        auto* editor = dynamic_cast<TfrmAIPostTmpltDef*>(modal);
        if (!editor) {
            ADD_FAILURE() << "Update brought up " << modal->windowTitle().toStdString();
            clicks::clickButton(dynamic_cast<TfrmAIPostTmplt*>(modal)->btnOK);
            return;
        }
        QTableView* list = editor->dbgPostTmpltDefLines;
        // The row the boxes show, by its Template Use and the description the
        // grid shows for it: the new element's, "Miscellaneous" with none yet.
        const auto look = [&seen, editor, list](const QString& step) {
            seen << step + ": " + gridHighlight(list, 0) + " " + gridHighlight(list, 1) + " / " +
                        editor->dbeDefDisplayDesc->text();
        };
        clickGridRow(list, 1, "Administrative Fee");
        clicks::clickButton(editor->btnPostTmpltDefAdd);
        ProgramClerk::pickIn(editor->cbDefTmpltUse, "Misc");
        testing_support::pressAsClerk(editor->cbDefTmpltUse, Qt::Key_Tab);
        look("use left");
        ProgramClerk::typeIn(editor->dbeDefDisplayDesc, QString(), false);
        for (const QChar c : QStringLiteral("Zip Fee")) {
            testing_support::typeAsClerk(editor->dbeDefDisplayDesc, QString(c));
            look(QStringLiteral("after ") + c);
        }
        testing_support::pressAsClerk(editor->dbeDefDisplayDesc, Qt::Key_Tab);
        look("description left");
        clicks::clickButton(editor->btnPostTmpltDefOk);
    };
    RunningProgram program;
    ASSERT_TRUE(program.start());
    grid.clerk.boxes.clear(); // the log-on's notices

    ASSERT_TRUE(gridRunOptions(program, grid)) << grid.clerk.boxes.join('|').toStdString();
    QStringList expected{"use left: Miscellaneous (empty) / "};
    QString typed;
    for (const QChar c : QStringLiteral("Zip Fee")) {
        typed += c;
        expected << QStringLiteral("after %1: Miscellaneous (empty) / %2").arg(c).arg(typed);
    }
    expected << "description left: Miscellaneous Zip Fee / Zip Fee";
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(gridTableRows("AIPostTmpltDef").filter("|DisplayDescription=Zip Fee|").size(), 1);
}

// The ADP template's detail lines: the second line clicked, Add, the new
// line's company and account picked, Delete; then the first line clicked
// and deleted.
TEST(PostingGridsInTheProgram, TheTemplateGridHighlightsTheLineInTheBoxesAndDeleteDeletesIt) {
    QStringList seen; // "step: highlight / boxes"
    GridClerk grid;
    grid.clerk.answerYes = "Delete selected Detail Line?";
    grid.choice = [](TfraAcctOptions* page) { return page->rbPostingTemplate; };
    grid.script = [&seen](QWidget* modal) {
        auto* editor = dynamic_cast<TfrmAdpAIPostTmplt*>(modal);
        if (!editor) {
            ADD_FAILURE() << "Update brought up " << modal->windowTitle().toStdString();
            if (auto* other = dynamic_cast<TfrmAIPostTmplt*>(modal))
                clicks::clickButton(other->btnOK);
            else
                clicks::clickButton(dynamic_cast<TfrmAIPostTmpltDef*>(modal)->btnPostTmpltDefOk);
            return;
        }
        QTableView* list = editor->dbgPostTmpltDetLines;
        TMapComboBox* account = editor->combo("AccountNo");
        // The Account column (after Company).
        const auto look = [&seen, account, list](const QString& step) {
            seen << step + ": " + gridHighlight(list, 1) + " / " + account->currentText().section('|', 0, 0);
        };
        clickGridRow(list, 1, "Account Number");
        look("clicked");
        clicks::clickButton(editor->btnAdd);
        look("Add");
        ProgramClerk::pickIn(editor->combo("TargetCo"), "Company");
        ProgramClerk::pickIn(account, "Customer");
        pressAsClerk(account, Qt::Key_Tab);
        look("account left");
        clicks::clickButton(editor->btnDelete);
        look("Delete");
        clickGridRow(list, 1, "Customer Receivable");
        look("clicked first");
        clicks::clickButton(editor->btnDelete);
        look("Delete clicked line");
        clicks::clickButton(editor->btnOK);
    };
    RunningProgram program;
    ASSERT_TRUE(program.start());
    support_password::setUpSiteKeys();
    grid.clerk.boxes.clear(); // the log-on's notices
    const QStringList before = gridTableRows("AIPostTmpltDtl");
    ASSERT_EQ(before.size(), 2);

    ASSERT_TRUE(gridRunOptions(program, grid)) << grid.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(seen, QStringList({"clicked: Account Number last / Account Number",
                                 "Add: (empty) last / ",
                                 "account left: Customer Receivable last / Customer Receivable",
                                 "Delete: Account Number last / Account Number",
                                 "clicked first: Customer Receivable / Customer Receivable",
                                 "Delete clicked line: Account Number last / Account Number"}));
    EXPECT_EQ(grid.clerk.boxes, QStringList({"Delete selected Detail Line?", "Delete selected Detail Line?"}));
    // Only the demonstration's second line is left, as it was.
    EXPECT_EQ(gridTableRows("AIPostTmpltDtl"), before.mid(1));
}

// The posting elements at the foot of the grid: Add scrolls the grid to
// the new row, and "Stat Count" clicked before anything was typed drops the
// empty new row, so the grid's rows move up under the clerk's click. The
// row clicked is the one highlighted and shown, and Delete deletes it and
// no other.
TEST(PostingGridsInTheProgram, ARowClickedBelowAnEmptyNewElementIsTheOneHighlightedAndDeleted) {
    QStringList seen; // "step: highlight / boxes"
    GridClerk grid;
    grid.clerk.answerYes = "Delete selected Definition item?";
    grid.choice = [](TfraAcctOptions* page) { return page->rbPostingTemplateDefinitions; };
    QStringList before;
    grid.script = [&seen, &before](QWidget* modal) {
        auto* editor = dynamic_cast<TfrmAIPostTmpltDef*>(modal);
        if (!editor) {
            ADD_FAILURE() << "Update brought up " << modal->windowTitle().toStdString();
            clicks::clickButton(dynamic_cast<TfrmAIPostTmplt*>(modal)->btnOK);
            return;
        }
        QTableView* list = editor->dbgPostTmpltDefLines;
        before = gridTableRows("AIPostTmpltDef");
        const auto look = [&seen, editor, list](const QString& step) {
            seen << step + ": " + gridHighlight(list, 1) + " / " + editor->dbeDefDisplayDesc->text();
        };
        clicks::clickButton(editor->btnPostTmpltDefAdd);
        look("Add");
        clickGridRow(list, 1, "Stat Count");
        look("clicked");
        clicks::clickButton(editor->btnPostTmpltDefDelete);
        look("Delete");
        clicks::clickButton(editor->btnPostTmpltDefOk);
    };
    RunningProgram program;
    ASSERT_TRUE(program.start());
    grid.clerk.boxes.clear(); // the log-on's notices

    ASSERT_TRUE(gridRunOptions(program, grid)) << grid.clerk.boxes.join('|').toStdString();
    ASSERT_EQ(before.filter("DisplayDescription=Stat Count|").size(), 1);
    EXPECT_EQ(seen, QStringList({"Add: (empty) last / ", "clicked: Stat Count last / Stat Count",
                                 "Delete: Debit last / Debit"}));
    EXPECT_EQ(grid.clerk.boxes, QStringList({"Delete selected Definition item?"}));
    // Stat Count gone, nothing added, every other element as it was.
    EXPECT_EQ(gridTableRows("AIPostTmpltDef"), gridWithout(before, "SeqNo=27"));
}
