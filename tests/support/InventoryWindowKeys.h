#pragma once

#include "core/forms/controls/TQELListView.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "inventory/windows/TInvListForm.h"
#include "inventory/windows/TInvNewForm.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/ListClicks.h"
#include "tests/common/TestSupport.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/SupportPasswordKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>

// The inventory window as the clerk works it: an edit mode chosen from the
// Edit button's menu, Root Mode opened with the support password of the day,
// and a batch of a series added in its New Inventory dialog, every step by
// keys and clicks. The dialogs are answered from the test's ProgramClerk.
namespace inventory_keys {

// A batch the clerk enters in the New Inventory dialog: the series as its
// list shows it, the first and last serial and the count.
struct NewBatch {
    QString series;
    QString first, last, count;
    // What the clerk saw going through the boxes by Enter alone: the box
    // that had the focus after each Enter ("BegSerial", "EndSerial", ...)
    // and what the two serial boxes held once both were typed
    // ("first/last").
    struct EnterTrail {
        QStringList focusAfterEnter;
        QString typedSerials;
    };
    // When set, the boxes are gone through by Enter alone, as a clerk at
    // the keyboard does: Enter in the series box, each serial typed and
    // followed by Enter, the count and Enter, which presses OK; what was
    // seen is kept here.
    std::shared_ptr<EnterTrail> byEnter;
    // Set once the batch is typed, and once OK was clicked.
    bool typed = false;
    bool okClicked = false;
};

// The New Inventory box that has the focus, by its name ("" for none of them).
inline QString newInventoryFocus(TInvNewForm* dialog) {
    QWidget* focused = QApplication::focusWidget();
    for (auto [box, name] : {std::pair<QWidget*, const char*>{dialog->Series, "Series"},
                             {dialog->BegSerial, "BegSerial"},
                             {dialog->EndSerial, "EndSerial"},
                             {dialog->BatchCount, "BatchCount"},
                             {dialog->OkBtn, "OkBtn"},
                             {dialog->ExitBtn, "ExitBtn"}})
        if (focused == box)
            return QString::fromLatin1(name);
    return {};
}

// The rest of `batch` typed by Enter from the series box on (see NewBatch);
// the last Enter goes from a timer of its own, as OK may bring up a box.
inline void typeNewInventoryByEnter(TInvNewForm* dialog, std::optional<NewBatch>& batch) {
    const std::shared_ptr<NewBatch::EnterTrail> trail = batch->byEnter;
    // The keys go where the focus is, as the display sends them (to the
    // dialog itself when no box has it).
    const auto enter = [dialog, trail] {
        testing_support::pressAsClerk(dialog, Qt::Key_Return);
        trail->focusAfterEnter << newInventoryFocus(dialog);
    };
    enter();
    testing_support::typeAsClerk(dialog, batch->first);
    enter();
    testing_support::typeAsClerk(dialog, batch->last);
    trail->typedSerials = dialog->BegSerial->text() + "/" + dialog->EndSerial->text();
    enter();
    testing_support::typeAsClerk(dialog, batch->count);
    QPointer<TInvNewForm> guard(dialog);
    QTimer::singleShot(0, dialog, [guard, &batch] {
        if (!guard || !batch)
            return;
        batch->okClicked = true;
        testing_support::pressAsClerk(guard, Qt::Key_Return);
    });
}

// Answers the New Inventory dialog: the series of `batch` picked in the
// box's open list with the arrow keys and Enter, the serials and the count
// typed, OK clicked (from a timer of its own, so that a refusal's box is
// answered as well); the dialog, which stays open for the next batch, is
// left with Exit once OK was clicked, and `batch` emptied (a dialog opened
// without a batch is left at once). `batch` outlives the dialog. False for
// any other window.
inline bool answerNewInventory(QWidget* modal, std::optional<NewBatch>& batch) {
    auto* dialog = qobject_cast<TInvNewForm*>(modal);
    if (!dialog)
        return false;
    if (batch && batch->typed && !batch->okClicked)
        return true; // OK is on its way
    if (!batch || batch->okClicked) {
        batch.reset();
        QTest::mouseClick(dialog->ExitBtn, Qt::LeftButton, Qt::NoModifier, dialog->ExitBtn->rect().center());
        return true;
    }
    batch->typed = true;
    const NewBatch entered = *batch;
    QComboBox* series = dialog->Series;
    const int target = series->findText(entered.series);
    if (target < 0) {
        ADD_FAILURE() << "the New Inventory dialog does not offer " << entered.series.toStdString();
        batch->okClicked = true;
        return true;
    }
    clicks::activate(series);
    QTest::mouseClick(series, Qt::LeftButton, Qt::NoModifier, series->rect().center());
    if (!testing_support::waitForStep("the series list opened on the click",
                                      [series] { return series->view()->isVisible(); })) {
        batch->okClicked = true;
        return true;
    }
    QAbstractItemView* list = series->view();
    for (int key = 0; key < series->count() && list->currentIndex().row() != target; ++key)
        testing_support::pressAsClerk(list, list->currentIndex().row() < target ? Qt::Key_Down : Qt::Key_Up);
    testing_support::pressAsClerk(list, Qt::Key_Return);
    testing_support::waitForStep(
        "the series list closed on Return", [series] { return !series->view()->isVisible(); }, 5000);
    EXPECT_EQ(series->currentText(), entered.series);
    if (entered.byEnter) {
        typeNewInventoryByEnter(dialog, batch);
        return true;
    }
    ProgramClerk::typeIn(dialog->BegSerial, entered.first);
    ProgramClerk::typeIn(dialog->EndSerial, entered.last);
    ProgramClerk::typeIn(dialog->BatchCount, entered.count, false);
    QPushButton* ok = dialog->OkBtn;
    EXPECT_TRUE(ok->isEnabled()) << "OK stays disabled after the batch was typed";
    QTimer::singleShot(0, ok, [ok, &batch] {
        QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
        if (batch)
            batch->okClicked = true;
    });
    return true;
}

// The edit mode `mode` (one of the window's Edit menu entries) chosen as the
// clerk chooses it: Edit clicked, then the mode in the menu it drops down.
// Root Mode asks for the support password, which `support_password::answer`
// answers.
inline void chooseEditMode(TInvListForm& window, QAction* mode, int expected) {
    clicks::clickButton(window.EditBtn);
    QMenu* modes = window.pmEditModes;
    ASSERT_TRUE(testing_support::waitFor([modes] { return modes->isVisible(); })) << "Edit did not drop its modes down";
    QTest::mouseClick(modes, Qt::LeftButton, Qt::NoModifier, modes->actionGeometry(mode).center());
    ASSERT_TRUE(testing_support::waitFor([&window, expected] { return window.EditMode() == expected; }))
        << "the window did not enter edit mode " << expected;
}

// The batch list's row of the range `range` ("low-high"); -1 when none.
inline int batchRow(TInvListForm& window, const QString& range) {
    return window.InvMasterGrid->rows()->findRow(range, 1);
}

// `batch` added in Root Mode through New Batch and its dialog (answered
// from the clerk by `answerNewInventory` with `pending`, which this sets);
// true once the window lists the batch "first-last".
inline bool addBatch(TInvListForm& window, std::optional<NewBatch>& pending, const NewBatch& batch) {
    if (window.EditMode() != TInvListForm::RootMode) {
        chooseEditMode(window, window.actEditRootMode, TInvListForm::RootMode);
        if (testing::Test::HasFatalFailure())
            return false;
    }
    pending = batch;
    clicks::clickButton(window.NewBtn);
    const QString range = (batch.first + "-" + batch.last).toUpper();
    return testing_support::waitForStep(
        "the batch " + range.toStdString() + " listed",
        [&] { return !window.Busy() && batchRow(window, range) >= 0; },
        [&] { return window.Busy() ? std::string("the window busy") : std::string("the window idle"); });
}

} // namespace inventory_keys
