/*
 * Works the registration list and the entry window from the keyboard, as far as fetching deals,
 * transmitting them and returning to the list. After a key the functions wait for its result, such
 * as a marked row, a status message or a closed window, before going on. The entry window is
 * looked up through RegEntryWindow::Instance() and watched by a QPointer where it is to close,
 * since Alt+X is expected to destroy it.
 */
#include "tests/shell/program/RegListKeys.h"

#include "tests/common/ClerkTyping.h"

#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/transmit/TCommitAbandon.h"
#include "host/workflow/transmit/TfTransmitOptions.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "tests/common/TestSupport.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/StatusLineWatch.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <gtest/gtest.h>

using testing_support::waitFor;

namespace list_keys {

// True when the dialog was answered. The titles of transmit options dialogs are added to the
// boxes; the commit dialog leaves no entry there.
bool answerTransmitDialogs(QWidget* modal, QStringList& boxes, const std::function<bool(TCommitAbandon*)>& commit) {
    if (auto* options = dynamic_cast<TfTransmitOptions*>(modal)) {
        boxes << options->windowTitle();
        clicks::press(options, Qt::Key_A, Qt::AltModifier);
        return true;
    }
    if (auto* dialog = dynamic_cast<TCommitAbandon*>(modal)) {
        // With OK still disabled the dialog is left unanswered, and the commit callback is not
        // asked.
        if (!dialog->btnOk->isEnabled())
            return false;
        // Without a callback the answer is yes.
        const bool yes = commit ? commit(dialog) : true;
        clicks::press(dialog, yes ? Qt::Key_Return : Qt::Key_Escape);
        return true;
    }
    return false;
}

// Runs takeRows inside the selection signal itself, at the first selection that is not empty, and
// so before this function's own wait returns.
bool getDealsTakingRows(TfrmReglist* list, const std::function<void()>& takeRows) {
    bool taken = false;
    bool entryWindowUp = false;
    // Connected before Alt+G so that a selection made while the key is handled is not missed.
    const QMetaObject::Connection marked = QObject::connect(
        list->lvRegListGrid->selectionModel(), &QItemSelectionModel::selectionChanged, list, [&] {
            if (taken || list->lvRegListGrid->selectionModel()->selectedRows().isEmpty())
                return;
            // Set before takeRows, which may change the selection and so come back into this
            // handler. The entry window is looked for first too, as takeRows might open one.
            taken = true;
            entryWindowUp = RegEntryWindow::Instance() != nullptr;
            takeRows();
        });
    clicks::press(list, Qt::Key_G, Qt::AltModifier);
    const bool came = testing_support::waitForStep("the list marking the deals Get Deals brought in",
                                                   [&taken] { return taken; });
    // The handler refers to this function's locals, so it must be cut off before they go out of
    // scope, also when the wait failed.
    QObject::disconnect(marked);
    if (entryWindowUp)
        ADD_FAILURE() << "the entry window was up before the list marked the deals Get Deals brought in";
    return came && !entryWindowUp;
}

// An empty result means the run could not be started or showed no summary. Failures after that are
// recorded, but the summary is still returned.
QString transmitByKeys(RunningProgram& program, const QStringList& controls) {
    TfrmReglist* list = program.registrationList();
    if (!list) {
        ADD_FAILURE() << "no registration list";
        return {};
    }
    if (!clicks::selectByClicks(list, controls))
        return {};
    QStatusBar* status = program.form().statusBar();
    // The watch starts before Alt+T so that it sees messages from the start of the run.
    const StatusLineWatch statusLine(status);
    clicks::press(list, Qt::Key_T, Qt::AltModifier);
    if (!waitFor([&statusLine] { return statusLine.shownStartingWith("Transmit:"); }, 60000)) {
        ADD_FAILURE() << "no summary of the run in the status line; it showed: " << statusLine.seen().toStdString();
        return {};
    }
    // Taken before the entry window is closed, so that nothing shown by the closing can replace
    // it.
    const QString summary = status->currentMessage();
    if (!waitFor([] {
            return RegEntryWindow::Instance() == nullptr || !RegEntryWindow::Instance()->controller().hostBusy();
        }))
        ADD_FAILURE() << "the entry window stays busy";
    // What the run left queued runs first, as before a clerk's next key: an
    // entry window that closes itself once its deal is done is gone then.
    testing_support::runQueuedWork();
    if (QPointer<RegEntryWindow> entry = RegEntryWindow::Instance()) {
        clicks::press(entry, Qt::Key_X, Qt::AltModifier);
        if (!waitFor([&entry] { return entry.isNull(); }))
            ADD_FAILURE() << "the entry window did not close on Alt+X";
    }
    return summary;
}

// Looks the window up anew at each poll, as it may not exist yet when the wait begins. The deal's
// control alone is not enough: the window must also have been activated at least once. Gives null
// when the wait fails.
RegEntryWindow* shownDeal(const QString& control) {
    if (!testing_support::waitForStep(
            "the entry window showing " + control.toStdString(),
            [&control] {
                RegEntryWindow* entry = RegEntryWindow::Instance();
                return entry && entry->activations() >= 1 && entry->session().currentControl() == control;
            },
            [] {
                RegEntryWindow* entry = RegEntryWindow::Instance();
                return entry ? "the entry window on " + entry->session().currentControl().toStdString()
                             : std::string("no entry window");
            }))
        return nullptr;
    return RegEntryWindow::Instance();
}

// The three waits run in order, and the first to fail skips the rest. Keys pressed before the
// focus is back on the rows could miss the list.
bool exitToList(RegEntryWindow* entry, TfrmReglist* list) {
    QPointer<RegEntryWindow> alive(entry);
    clicks::press(entry, Qt::Key_X, Qt::AltModifier);
    return testing_support::waitForStep("the entry window closed by Alt+X",
                                        [&alive] { return alive.isNull(); }) &&
           testing_support::waitForStep("the registration list the active window again",
                                        [list] { return list->IsActiveForm(); }) &&
           testing_support::waitForStep("the keyboard back on the list's rows",
                                        [list] { return clicks::holdsFocus(list->lvRegListGrid); });
}

// The current row is the one with the keyboard's place, which need not be the selected one. Empty
// when there is none.
QString currentDeal(TfrmReglist* list) {
    const QModelIndex current = list->lvRegListGrid->currentIndex();
    return current.isValid() ? list->model->rowAt(current.row()).control() : QString();
}

} // namespace list_keys
