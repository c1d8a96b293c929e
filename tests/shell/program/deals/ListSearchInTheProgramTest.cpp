// The type-ahead search of every list in the running program, by the
// clerk's keys: a letter typed in a list opens the upper-case box over the
// column sorted by, Enter there marks the first row whose cell contains the
// text and makes it the current row, and the next key or button acts on that
// row and no other. The registration list sorted by Name finds a lease deal
// by "lease" and SMITH by "SMI", and Enter opens the deal found; the inquiry
// list the same by the inquiries' values; the inventory window shows the
// items and counts of the batch "un" finds and Delete Batch names and
// deletes that batch; the maintenance view opens the insurer found. The
// rows only looked at are stored as they were.
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/dialogs/TInqNewForm.h"
#include "host/workflow/inquiry/TInqEntryForm.h"
#include "host/workflow/inquiry/TInqListForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "inventory/windows/TInvListForm.h"
#include "inventory/windows/TfrmInvDelBatch.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "shell/admin/maintenance/TfMaintEditors.h"
#include "shell/admin/maintenance/TfMaintView.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/InventoryWindowKeys.h"
#include "tests/support/ListRows.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

namespace {

// A header of `list` clicked where it shows (its sort, and its column made
// the one searched).
void searchClickHeader(QTreeView* list, int column) {
    QHeaderView* header = list->header();
    clicks::activate(header);
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
}

// `text` typed into `list` as the clerk types it: the first letter on the
// list, which opens the search box and gives it the keyboard, the rest
// where the keyboard is then. The box, nullptr (and a failure naming what
// has the keyboard) when none opened.
QLineEdit* searchTyped(TQELListView* list, const QString& text) {
    if (!clicks::holdsFocus(list) && !clicks::clickToFocus(list))
        return nullptr;
    typeAsClerk(list, text.left(1));
    if (!waitFor([list] { return list->isSearching() && list->searchBox()->hasFocus(); }, 5000)) {
        QWidget* focus = QApplication::focusWidget();
        ADD_FAILURE() << "\"" << text.left(1).toStdString() << "\" typed in " << list->objectName().toStdString()
                      << " opened no search box; the keyboard is in "
                      << (focus ? focus->metaObject()->className() : "nothing");
        return nullptr;
    }
    typeAsClerk(QApplication::focusWidget(), text.mid(1));
    return list->searchBox();
}

// Enter in the search box: the search done and the box gone, the keyboard
// back on the list.
bool searchEntered(TQELListView* list) {
    pressAsClerk(list->searchBox(), Qt::Key_Return);
    if (waitFor([list] { return !list->isSearching() && clicks::holdsFocus(list); }, 5000))
        return true;
    ADD_FAILURE() << "Enter left the search box of " << list->objectName().toStdString() << " open or the keyboard elsewhere";
    return false;
}

// The deal whose Name cell contains `part` (the first in the list's order).
QString searchDealNamed(TfrmReglist* list, const QString& part) {
    for (int r = 0; r < list->model->rowCount(); ++r)
        if (list->model->rowAt(r).columnText(rcName).toString().contains(part, Qt::CaseInsensitive))
            return list->model->rowAt(r).control();
    return {};
}

QMap<QString, QStringList> searchStoredDeals(const QStringList& controls) {
    QMap<QString, QStringList> rows;
    for (const QString& control : controls)
        rows[control] = RunningProgram::regtRow(control) + RunningProgram::regt2Row(control);
    return rows;
}

// Every field of the rows of an inventory or company table as stored, one
// text per row, in table order.
QStringList searchStoredRows(db::Database& database, const QString& sql, const QVariantList& values = {}) {
    QStringList rows;
    db::Query q(database);
    q.addSql(sql);
    for (int i = 0; i < values.size(); ++i)
        q.setParam(i, values[i]);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        QStringList fields;
        for (int f = 0; f < q.fieldCount(); ++f)
            fields << q.field(f).asString();
        rows << fields.join('|');
    }
    return rows;
}

} // namespace

TEST(ListSearchInTheProgram, TheRegistrationListFindsByNameAndEnterOpensTheDealFound) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();

    // Get Deals brings the demonstration's deals in and shows the first.
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    clicks::press(list, Qt::Key_G, Qt::AltModifier);
    RegEntryWindow* entry = list_keys::shownDeal("A0000001");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(list_keys::exitToList(entry, list));
    const QStringList deals{"A0000001", "A0000002", "A0000003"};
    const QMap<QString, QStringList> before = searchStoredDeals(deals);
    for (const QString& control : deals)
        ASSERT_FALSE(before[control].first().isEmpty()) << control.toStdString() << " not imported";

    // Sorted by Name; a row clicked that the search is to move away from.
    searchClickHeader(list->lvRegListGrid, rcName);
    const QString lease = searchDealNamed(list, "LEASE");
    const QString smith = searchDealNamed(list, "SMITH");
    ASSERT_FALSE(lease.isEmpty()) << "no deal of the demonstration is a lease's";
    ASSERT_FALSE(smith.isEmpty()) << "no deal of the demonstration is SMITH's";
    ASSERT_TRUE(clicks::clickRow(list, smith));

    struct Case {
        const char* typed;
        const char* shown;
        QString found;
    };
    for (const Case& c : {Case{"lease", "LEASE", lease}, Case{"smi", "SMI", smith}}) {
        SCOPED_TRACE(c.typed);
        QLineEdit* box = searchTyped(list->lvRegListGrid, c.typed);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), c.shown);
        // Over the Name column, the one sorted by.
        EXPECT_EQ(box->x(), list->lvRegListGrid->viewport()->x() + list->lvRegListGrid->columnViewportPosition(rcName));
        ASSERT_TRUE(searchEntered(list->lvRegListGrid));
        EXPECT_EQ(clicks::selectedDeals(list), QStringList{c.found});
        EXPECT_EQ(list_keys::currentDeal(list), c.found);

        // Enter in the list opens the deal found, alone.
        clicks::press(list->lvRegListGrid, Qt::Key_Return);
        entry = list_keys::shownDeal(c.found);
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(entry->session().list().count(), 1);
        ASSERT_TRUE(list_keys::exitToList(entry, list));
        ASSERT_TRUE(clicks::clickRow(list, c.found == lease ? smith : lease));
    }
    // Only looked at: every deal stored as it was.
    EXPECT_EQ(searchStoredDeals(deals), before);
}

TEST(ListSearchInTheProgram, TheInquiryListFindsByValueAndEnterOpensTheInquiryFound) {
    // Each new inquiry's number asked for is typed and taken with Return.
    int made = 0;
    ProgramClerk clerk([&made](QWidget* modal, QStringList& boxes) {
        if (!dynamic_cast<TInqNewForm*>(modal) || modal->property("answered").toBool())
            return false;
        return ProgramClerk::NewDealNumber(modal, QStringLiteral("Q000000%1").arg(++made), boxes);
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();

    // Three inquiries made by keys in the inquiry window: a VIN, a title and
    // a customer ID the stand-in's state records know.
    typeCommandKey(program.form(), QStringLiteral("actShowInqList"));
    ASSERT_TRUE(waitFor([] { return TInqListForm::Instance() && TInqListForm::Instance()->IsActiveForm(); }));
    TInqListForm* list = TInqListForm::Instance();
    TQELListView* grid = list->InqListGrid;
    ASSERT_TRUE(clicks::clickToFocus(grid));
    const auto boxOf = [](TInqEntryForm* entry, int which) {
        return which == 0 ? entry->edVIN : which == 1 ? entry->edTitle : entry->edSoundex;
    };
    const QStringList requests{"1FAHP2E86GG100247", "19034512", "SMITHJOHN0001"};
    for (int i = 0; i < requests.size(); ++i) {
        clicks::press(i == 0 ? static_cast<QWidget*>(grid) : TInqEntryForm::Instance(), Qt::Key_N, Qt::AltModifier);
        const QString number = QStringLiteral("Q000000%1").arg(i + 1);
        ASSERT_TRUE(waitFor([&number] {
            return TInqEntryForm::Instance() && TInqEntryForm::Instance()->ShownReference() == number &&
                   !QApplication::activeModalWidget();
        })) << clerk.boxes.join('|').toStdString();
        QLineEdit* box = boxOf(TInqEntryForm::Instance(), i);
        ASSERT_TRUE(clicks::clickToFocus(box));
        typeAsClerk(box, requests[i]);
    }
    QPointer<TInqEntryForm> made3(TInqEntryForm::Instance());
    clicks::press(made3, Qt::Key_X, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&made3] { return made3.isNull(); })) << "the inquiry window did not close on Alt+X";
    ASSERT_TRUE(waitFor([list] { return list->IsActiveForm() && list->RowCount() == 3; })) << list->RowCount();
    const QString wholeRows = QStringLiteral("select * from Inquiry order by Reference");
    const QStringList before = searchStoredRows(db::Database::dbCompany(), wholeRows);

    searchClickHeader(grid, 2); // Value
    ASSERT_TRUE(list_rows::clickRow(grid, grid->rows()->findRow("Q0000002")));

    struct Case {
        const char* typed;
        const char* shown;
        const char* found;
    };
    for (const Case& c : {Case{"gg1", "GG1", "Q0000001"}, Case{"smi", "SMI", "Q0000003"}}) {
        SCOPED_TRACE(c.typed);
        QLineEdit* box = searchTyped(grid, QString::fromLatin1(c.typed));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), c.shown);
        ASSERT_TRUE(searchEntered(grid));
        EXPECT_EQ(list->SelectedReferences(), QStringList{c.found});
        EXPECT_EQ(grid->rows()->text(grid->currentRow(), 0), c.found);

        // Enter in the list opens the inquiry found, alone.
        clicks::press(grid, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&c] {
            TInqEntryForm* entry = TInqEntryForm::Instance();
            return entry && entry->IsActiveForm() && entry->ShownReference() == c.found;
        })) << clerk.boxes.join('|').toStdString();
        TInqEntryForm* entry = TInqEntryForm::Instance();
        EXPECT_EQ(entry->Items().size(), 1);
        QPointer<TInqEntryForm> alive(entry);
        clicks::press(entry, Qt::Key_X, Qt::AltModifier);
        ASSERT_TRUE(waitFor([&alive] { return alive.isNull(); })) << "the inquiry window did not close on Alt+X";
        ASSERT_TRUE(waitFor([list] { return list->IsActiveForm(); })) << "the inquiry list did not come back";
    }
    EXPECT_EQ(searchStoredRows(db::Database::dbCompany(), wholeRows), before);
}

TEST(ListSearchInTheProgram, TheInventoryWindowShowsAndDeletesTheBatchFound) {
    QString deleteQuestion;
    ProgramClerk clerk([&deleteQuestion](QWidget* modal, QStringList& boxes) {
        // Delete or Return: the batch it names kept, Delete clicked.
        if (auto* dialog = dynamic_cast<TfrmInvDelBatch*>(modal)) {
            deleteQuestion = dialog->lblBatch->text();
            boxes << dialog->windowTitle();
            clicks::clickButton(dialog->btnDelete);
            return true;
        }
        return false;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    typeCommandKey(program.form(), QStringLiteral("actInventory"));
    ASSERT_TRUE(waitFor([] { return TInvListForm::Instance() && TInvListForm::Instance()->IsActiveForm(); }));
    TInvListForm& window = *TInvListForm::Instance();
    ASSERT_NO_FATAL_FAILURE(inventory_keys::chooseEditMode(window, window.actEditDailyMode, TInvListForm::DailyMode));

    db::Database& stock = db::Database::inventory();
    const QString unstickers = QStringLiteral("100001-100005");
    const QString plates = QStringLiteral("2DM1001-2DM1010");
    const QVariant unstickerBatch =
        stock.scalar("select MasterIdCode from IvMaster where IvSerialLow = '100001' and IvSerialHigh = '100005'");
    ASSERT_TRUE(unstickerBatch.isValid()) << "the demonstration stock has no unstickers";
    const QString otherStock = QStringLiteral("select * from IvMaster where MasterIdCode <> ? order by rowid");
    const QString otherItems = QStringLiteral("select * from IvDetail where IvMasterID <> ? order by rowid");
    const QStringList otherBatchesBefore = searchStoredRows(stock, otherStock, {unstickerBatch});
    const QStringList otherItemsBefore = searchStoredRows(stock, otherItems, {unstickerBatch});

    // The passenger plates clicked: their ten items shown.
    TQELListView* batches = window.InvMasterGrid;
    TQELListView* items = window.InvDetailGrid;
    ASSERT_TRUE(list_rows::clickRow(batches, batches->rows()->findRow(plates, 1)));
    ASSERT_TRUE(waitFor([items] { return items->rows()->rowCount() == 10; })) << items->rows()->rowCount();

    // "un" and Enter: the unstickers are the batch found, their items and
    // counts shown.
    QLineEdit* box = searchTyped(batches, "un");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "UN");
    ASSERT_TRUE(searchEntered(batches));
    const int found = batches->rows()->findRow(unstickers, 1);
    ASSERT_GE(found, 0);
    EXPECT_EQ(batches->currentRow(), found);
    EXPECT_EQ(batches->selectedRowNumbers(), QList<int>{found});
    EXPECT_EQ(batches->rows()->text(found, 0), "UNSTICKERS");
    EXPECT_EQ(window.CurrentBatchId(), unstickerBatch.toInt());
    ASSERT_TRUE(waitFor([items] { return items->rows()->rowCount() == 5; })) << items->rows()->rowCount();
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(items->rows()->text(r, 1), QString::number(100001 + r)) << r;
    EXPECT_EQ(batches->rows()->text(found, 2), "5");

    // Enter on the batch list: the summary counts the unstickers.
    clerk.boxes.clear();
    clicks::press(batches, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&clerk] { return !clerk.boxes.isEmpty() && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(clerk.boxes.first().startsWith("  5\tAvailable")) << clerk.boxes.first().toStdString();

    // Delete Batch names the unstickers and deletes them, and nothing else.
    clicks::clickButton(window.DeleteBtn);
    ASSERT_TRUE(waitFor([&] { return !deleteQuestion.isEmpty() && !QApplication::activeModalWidget(); }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(deleteQuestion, "Batch: UNSTICKERS " + unstickers);
    ASSERT_TRUE(waitFor([&] { return batches->rows()->findRow(unstickers, 1) < 0; })) << "the batch is still listed";
    EXPECT_EQ(stock.scalar("select count(*) from IvMaster where MasterIdCode = ?", {unstickerBatch}).toInt(), 0);
    EXPECT_EQ(stock.scalar("select count(*) from IvDetail where IvMasterID = ?", {unstickerBatch}).toInt(), 0);
    EXPECT_EQ(searchStoredRows(stock, otherStock, {unstickerBatch}), otherBatchesBefore);
    EXPECT_EQ(searchStoredRows(stock, otherItems, {unstickerBatch}), otherItemsBefore);
}

TEST(ListSearchInTheProgram, TheMaintenanceViewOpensTheInsurerFound) {
    QString opened;
    ProgramClerk clerk([&opened](QWidget* modal, QStringList&) {
        // The editor looked at and left unchanged with Escape.
        if (auto* editor = dynamic_cast<TfRecordMaint*>(modal)) {
            if (opened.isEmpty())
                opened = editor->Edit("Code")->text();
            QTimer::singleShot(0, editor, [editor] { clicks::press(editor, Qt::Key_Escape); });
            return true;
        }
        return false;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    const QString wholeRows = QStringLiteral("select * from Insco order by rowid");
    db::Database& data = db::Database::atPath(AppPaths->DataDir);
    const QStringList before = searchStoredRows(data, wholeRows);

    // The shipped insurers, sorted by their names; the first row clicked.
    typeCommandKey(program.form(), QStringLiteral("actInsMaint"));
    TfMaintView* view = nullptr;
    ASSERT_TRUE(waitFor([&] {
        view = qobject_cast<TfMaintView*>(program.form().ChildWindow(ChildKind::MaintenanceView));
        return view && view->Page() == int(MaintPage::Insurance) && view->lvMaint->model()->rowCount() > 0 &&
               !QApplication::activeModalWidget();
    }));
    TQELListView* list = view->lvMaint;
    searchClickHeader(list, 1); // "Company Name"
    ASSERT_TRUE(list_rows::clickRow(list, 0));
    // The first name in the order shown that holds GEICO.
    int geico = -1;
    for (int r = 0; r < list->model()->rowCount() && geico < 0; ++r)
        if (list_rows::cellText(list, r, 1).contains("GEICO"))
            geico = r;
    ASSERT_GT(geico, 0) << "no insurer after the first holds GEICO";
    const QString code = list_rows::cellText(list, geico, 0);

    QLineEdit* box = searchTyped(list, "geico");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "GEICO");
    ASSERT_TRUE(searchEntered(list));
    EXPECT_EQ(list->currentRow(), geico);
    EXPECT_EQ(list->selectedRowNumbers(), QList<int>{geico});
    // Open acts on the insurer found.
    QWidget* open = view->findChild<QToolBar*>()->widgetForAction(view->tbOpen);
    QTimer::singleShot(0, open, [open] { QTest::mouseClick(open, Qt::LeftButton); });
    ASSERT_TRUE(waitFor([&] { return !opened.isEmpty() && !QApplication::activeModalWidget(); }, 60000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(opened, code);
    EXPECT_EQ(searchStoredRows(data, wholeRows), before);
}
