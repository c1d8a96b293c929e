/*
 * Drives the options dialog and the print dialog by synthesized clicks, keys and wheel turns,
 * checking after most steps that the widget took them. Steps report by a bool, mostly with a test
 * failure recorded beside it, and later steps are skipped once one has failed. openOptions does
 * not come back until its modal dialog is answered, so an OptionsAnswer has to be in place
 * beforehand; it queues the work on the dialog, setBoxes first and choosePrinters after it. Both
 * of these go through clickTab to bring up a page and pickInComboBox to choose an item, while
 * chooseStateForm works on the print dialog's rows.
 */
#include "tests/shell/program/PrinterChoiceClicks.h"

#include "printing/dmv/TfraList.h"
#include "printing/dmv/TfraPrinter.h"
#include "printing/dmv/TfraReports.h"
#include "printing/dmv/TfrmPrintPDFs.h"
#include "printing/printers/TPaperBinCombo.h"
#include "printing/printers/TPrinterCombo.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/admin/options/TfraPrinterOptions.h"
#include "shell/mainwindow/TMainForm.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/ListClicks.h"
#include "tests/common/TestSupport.h"
#include "tests/support/ProgramClerk.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <string>

using testing_support::waitFor;

namespace printer_clicks {

// The item is looked up first, so a text the box does not offer fails before the list is opened.
// The text has to match exactly, and of two equal items the first is taken.
bool pickInComboBox(QComboBox* box, const QString& text) {
    const int target = box->findText(text, Qt::MatchExactly);
    const std::string name = box->objectName().toStdString();
    if (target < 0) {
        ADD_FAILURE() << name << " does not offer " << text.toStdString();
        return false;
    }
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView* list = box->view();
    if (!testing_support::waitForStep("the list of " + name + " opened on the click",
                                      [list] { return list->isVisible(); }))
        return false;
    // The popup's list starts on the box's item (or on none).
    testing_support::pressAsClerk(list, Qt::Key_Home);
    // Home has put the list on its first row, so an item at index 2 takes two Downs. The count
    // bounds the presses: if the row is never reached, Return takes whatever is current and the
    // wait below fails.
    for (int step = 0; step < box->count() && list->currentIndex().row() != target; ++step)
        testing_support::pressAsClerk(list, Qt::Key_Down);
    testing_support::pressAsClerk(list, Qt::Key_Return);
    // Both conditions are needed: a box that showed the text before the click would satisfy the
    // second while its list is still open.
    return testing_support::waitForStep(
        text.toStdString() + " taken in " + name + " on Return",
        [box, list, text] { return !list->isVisible() && box->currentText() == text; },
        [box, list] {
            return "list " + std::string(list->isVisible() ? "open" : "closed") + ", box shows " +
                   box->currentText().toStdString();
        });
}

// The page may be the tab's own widget or something nested in it. A widget that is no QTabWidget
// ends in the same failure as a page found on no tab, since the index stays -1.
bool clickTab(QWidget* tabWidget, QWidget* page) {
    auto* tabs = qobject_cast<QTabWidget*>(tabWidget);
    int index = tabs ? tabs->indexOf(page) : -1;
    // Runs only when indexOf did not know the page, and stops at the first tab whose widget is an
    // ancestor of it.
    for (int i = 0; tabs && i < tabs->count() && index < 0; ++i)
        if (tabs->widget(i)->isAncestorOf(page))
            index = i;
    if (index < 0) {
        ADD_FAILURE() << page->objectName().toStdString() << " lies on no tab of "
                      << tabWidget->objectName().toStdString();
        return false;
    }
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    return testing_support::waitForStep(
        "the tab " + tabs->tabText(index).toStdString() + " brought up by its click",
        [tabs, index] { return tabs->currentIndex() == index; },
        [tabs] { return "tab shown: " + tabs->tabText(tabs->currentIndex()).toStdString(); });
}

// Returns false without a recorded failure when the widget is no QTabWidget. The tab widget must
// have at least one page, as the current one is dereferenced at once.
bool arrowToTab(QWidget* tabWidget, QWidget* page) {
    auto* tabs = qobject_cast<QTabWidget*>(tabWidget);
    if (!tabs)
        return false;
    QTabBar* bar = tabs->tabBar();
    const auto reached = [tabs, page] {
        return tabs->currentWidget() == page || tabs->currentWidget()->isAncestorOf(page);
    };
    if (reached())
        return true;
    if (!clicks::activate(bar))
        return false;
    // Each Tab moves the focus on by one; the window's boxes are bounded.
    const int stops = int(bar->window()->findChildren<QWidget*>().size()) + 1;
    // The bound is the window's widget count plus one, so a tab row that never takes the focus
    // ends in the failure below instead of an endless loop.
    for (int key = 0; key < stops && !bar->hasFocus(); ++key)
        testing_support::pressAsClerk(bar, Qt::Key_Tab);
    testing_support::runQueuedWork();
    if (!bar->hasFocus()) {
        ADD_FAILURE() << "Tab did not bring the focus to the tab row of " << tabs->objectName().toStdString()
                      << "; " << testing_support::windowSystemSeen();
        return false;
    }
    // Just the right arrow is pressed, so the wanted page has to lie to the right of the current
    // one. From tab 1 to tab 4 this takes three presses when no tab between is disabled.
    for (int key = 0; key < tabs->count() && !reached(); ++key)
        testing_support::pressAsClerk(bar, Qt::Key_Right);
    testing_support::runQueuedWork();
    if (!reached())
        ADD_FAILURE() << "the right arrow did not bring up the tab of " << page->objectName().toStdString();
    return reached();
}

// Looks for the nearest scroll area above the widget. A widget larger than the viewport can never
// show whole, so it uses up the hundred turns and gives false.
bool scrollIntoView(QWidget* widget) {
    QScrollArea* area = nullptr;
    for (QWidget* above = widget->parentWidget(); above && !area; above = above->parentWidget())
        area = qobject_cast<QScrollArea*>(above);
    if (!area)
        return true;
    QWidget* view = area->viewport();
    // The position is mapped into the viewport afresh at each call, so it follows the scrolling.
    const auto shown = [widget, view] {
        return view->rect().contains(QRect(widget->mapTo(view, QPoint()), widget->size()));
    };
    QScrollBar* bar = area->verticalScrollBar();
    // One notch of the wheel a turn, down while the widget lies below.
    for (int turn = 0; turn < 100 && !shown(); ++turn) {
        // A negative delta scrolls down. In a view 400 high, a widget 30 high at y 500 gets -120
        // and moves up; one at y -50 gets 120 and comes back down.
        const int notch = widget->mapTo(view, QPoint()).y() > 0 ? -120 : 120;
        const QPoint at = bar->rect().center();
        QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent delivers the wheel before it returns, so the next turn's test already sees the
        // new position.
        QApplication::sendEvent(bar, &wheel);
    }
    return shown();
}

// The ASSERTs leave this function only; a caller that must not go on has to check for the fatal
// failure itself.
void openOptions(TMainForm& form) {
    QMenuBar* bar = form.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(form.ToolsMenu->menuAction()).center());
    ASSERT_TRUE(waitFor([&form] { return form.ToolsMenu->isVisible(); }));
    QAction* options = nullptr;
    // Found by object name, so the menu's wording and the item's place do not matter.
    for (QAction* action : form.ToolsMenu->actions())
        if (action->objectName() == QLatin1String("OptionsItem"))
            options = action;
    ASSERT_TRUE(options && options->isEnabled());
    // The dialog runs modally inside the click; the clerk answers it.
    QTest::mouseClick(form.ToolsMenu, Qt::LeftButton, {}, form.ToolsMenu->actionGeometry(options).center());
}

// The slots index the page's printer boxes directly and must be within their range. After a failed
// step the remaining picks are skipped by the short circuit.
bool choosePrinters(TfOptions* options, const QList<int>& printerSlots, const QString& printer) {
    QWidget* page = options->findChild<QWidget*>(QStringLiteral("tsPrinter"));
    if (!page) ADD_FAILURE() << "the options dialog has no Printer page";
    bool done = page && clickTab(options->pcOptions, page);
    for (int slot : printerSlots)
        done = done && pickInComboBox(options->printer->printers[slot], printer);
    // One of the two buttons is clicked in either case, so that a failed step does not leave the
    // modal dialog waiting.
    QTest::mouseClick(done ? options->btnOK : options->btnCancel, Qt::LeftButton);
    return done;
}

// Walks all rows even after the wanted one is found, because rows ticked earlier have to be
// cleared: with A ticked and B wanted, A is clicked off and B on.
bool chooseStateForm(TfrmPrintPDFs* dialog, const QString& formName, const QString& printer) {
    const TFraPrinterSet& rows = dialog->fraReports1->fraList1->Rows();
    bool found = false;
    for (int i = 0; i < rows.Count(); ++i) {
        TfraPrinter* row = rows.Items(i);
        const bool wanted = row->Choice().FormName == formName;
        found = found || wanted;
        // Clicked only when its state differs, since a click toggles it. The click lands 6 pixels
        // in from the left edge, at half height, not at the centre.
        if (row->chkReport->isChecked() != wanted)
            QTest::mouseClick(row->chkReport, Qt::LeftButton, {}, QPoint(6, row->chkReport->height() / 2));
        if (row->chkReport->isChecked() != wanted) {
            ADD_FAILURE() << "the row of " << row->Choice().FormName.toStdString()
                          << " did not take the click on its box";
            return false;
        }
        // Rows that are not wanted keep their printer and Direct box as they are.
        if (!wanted)
            continue;
        if (!printer.isEmpty() && !pickInComboBox(row->cbxPrinter, printer))
            return false;
        if (!row->chkDirect->isChecked())
            QTest::mouseClick(row->chkDirect, Qt::LeftButton, {}, QPoint(6, row->chkDirect->height() / 2));
        if (!row->chkDirect->isChecked()) {
            ADD_FAILURE() << "the Direct box of " << formName.toStdString() << " did not take the click";
            return false;
        }
    }
    if (!found) ADD_FAILURE() << "the Print Reports dialog has no row of " << formName.toStdString();
    return found;
}

// Stops at the first box that fails, leaving earlier changes in the dialog; pressing OK or Cancel
// is the caller's part. The maps run in key order, not in the order they were filled, and empty
// maps give true.
bool setBoxes(TfOptions* options, const QMap<QString, bool>& checks, const QMap<QString, QString>& texts,
              const QMap<QString, QString>& choices) {
    // The box's page brought up by its tab; a box out of reach fails.
    const auto reach = [options](QWidget* box) {
        // The tab click has to come before the visibility test, as a widget on a page not shown
        // counts as hidden.
        return box && clickTab(options->pcOptions, box) && box->isVisible() && box->isEnabled();
    };
    for (auto it = checks.cbegin(); it != checks.cend(); ++it) {
        auto* box = options->findChild<QCheckBox*>(it.key());
        if (!reach(box)) {
            ADD_FAILURE() << "the options' check box " << it.key().toStdString() << " is out of reach";
            return false;
        }
        if (box->isChecked() != it.value())
            clicks::clickButton(box);
        if (!testing_support::waitForStep(it.key().toStdString() + (it.value() ? " ticked" : " cleared") +
                                              " by its click",
                                          [box, want = it.value()] { return box->isChecked() == want; }))
            return false;
    }
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        auto* edit = options->findChild<QLineEdit*>(it.key());
        if (!reach(edit)) {
            ADD_FAILURE() << "the options' box " << it.key().toStdString() << " is out of reach";
            return false;
        }
        ProgramClerk::typeIn(edit, it.value());
        // The text is read back because the field may hold something other than what was typed.
        if (edit->text() != it.value()) {
            ADD_FAILURE() << "the options' box " << it.key().toStdString() << " holds "
                          << edit->text().toStdString() << " after typing " << it.value().toStdString();
            return false;
        }
    }
    for (auto it = choices.cbegin(); it != choices.cend(); ++it) {
        auto* box = options->findChild<QComboBox*>(it.key());
        if (!reach(box) || !scrollIntoView(box)) {
            ADD_FAILURE() << "the options' drop-down " << it.key().toStdString() << " is out of reach";
            return false;
        }
        if (!pickInComboBox(box, it.value()))
            return false;
    }
    return true;
}

// True means the dialog is taken care of, though the work itself is still queued. Other modals,
// and an options dialog with nothing asked of it, give false.
bool OptionsAnswer::operator()(QWidget* modal) {
    auto* options = qobject_cast<TfOptions*>(modal);
    if (!options || (printerSlots.isEmpty() && checks.isEmpty() && texts.isEmpty() && choices.isEmpty()))
        return false;
    // The same dialog may be offered again before its work is finished; it is claimed without
    // queueing a second run. The QPointer turns null once the dialog is destroyed, so a new dialog
    // is not mistaken for it.
    if (pending_ == modal)
        return true;
    pending_ = modal;
    // With the dialog as context, the timer does not fire once the dialog is gone. The lambda
    // holds this object's address, so the object must stay in place until it has run.
    QTimer::singleShot(0, options, [this, options] {
        ++answered;
        // choosePrinters presses OK or Cancel itself, so the button is clicked here only when no
        // printers were asked for or setBoxes failed.
        bool done = setBoxes(options, checks, texts, choices);
        if (done && !printerSlots.isEmpty())
            done = choosePrinters(options, printerSlots, printer);
        else
            QTest::mouseClick(done ? options->btnOK : options->btnCancel, Qt::LeftButton);
        if (!done)
            ++failed;
        // The requests serve one dialog; the next needs them filled again. The printer name and
        // the two counts are kept.
        printerSlots.clear();
        checks.clear();
        texts.clear();
        choices.clear();
    });
    return true;
}

} // namespace printer_clicks
