#include "tests/shell/program/PrinterChoiceClicks.h"

#include "printing/printers/TPaperBinCombo.h"
#include "printing/printers/TPrinterCombo.h"
#include "printing/dmv/TfraList.h"
#include "printing/dmv/TfraPrinter.h"
#include "printing/dmv/TfraReports.h"
#include "printing/dmv/TfrmPrintPDFs.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/admin/options/TfraPrinterOptions.h"
#include "shell/mainwindow/TMainForm.h"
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

using testing_support::waitFor;

namespace printer_clicks {

bool pickInComboBox(QComboBox* box, const QString& text) {
    const int target = box->findText(text, Qt::MatchExactly);
    if (target < 0)
        return false;
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView* list = box->view();
    if (!waitFor([list] { return list->isVisible(); }))
        return false;
    // The popup's list starts on the box's item (or on none).
    QTest::keyClick(list, Qt::Key_Home);
    for (int step = 0; step < box->count() && list->currentIndex().row() != target; ++step)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    return waitFor([box, list, text] { return !list->isVisible() && box->currentText() == text; });
}

bool clickTab(QWidget* tabWidget, QWidget* page) {
    auto* tabs = qobject_cast<QTabWidget*>(tabWidget);
    if (!tabs)
        return false;
    int index = tabs->indexOf(page);
    for (int i = 0; i < tabs->count() && index < 0; ++i)
        if (tabs->widget(i)->isAncestorOf(page))
            index = i;
    if (index < 0)
        return false;
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    return waitFor([tabs, index] { return tabs->currentIndex() == index; });
}

bool arrowToTab(QWidget* tabWidget, QWidget* page) {
    auto* tabs = qobject_cast<QTabWidget*>(tabWidget);
    if (!tabs)
        return false;
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(bar->currentIndex()).center());
    const auto reached = [tabs, page] {
        return tabs->currentWidget() == page || tabs->currentWidget()->isAncestorOf(page);
    };
    for (int key = 0; key < tabs->count() && !reached(); ++key)
        QTest::keyClick(bar, Qt::Key_Right);
    return reached();
}

bool scrollIntoView(QWidget* widget) {
    QScrollArea* area = nullptr;
    for (QWidget* above = widget->parentWidget(); above && !area; above = above->parentWidget())
        area = qobject_cast<QScrollArea*>(above);
    if (!area)
        return true;
    QWidget* view = area->viewport();
    const auto shown = [widget, view] {
        return view->rect().contains(QRect(widget->mapTo(view, QPoint()), widget->size()));
    };
    QScrollBar* bar = area->verticalScrollBar();
    // One notch of the wheel a turn, down while the widget lies below.
    for (int turn = 0; turn < 100 && !shown(); ++turn) {
        const int notch = widget->mapTo(view, QPoint()).y() > 0 ? -120 : 120;
        const QPoint at = bar->rect().center();
        QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &wheel);
    }
    return shown();
}

void openOptions(TMainForm& form) {
    QMenuBar* bar = form.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(form.ToolsMenu->menuAction()).center());
    ASSERT_TRUE(waitFor([&form] { return form.ToolsMenu->isVisible(); }));
    QAction* options = nullptr;
    for (QAction* action : form.ToolsMenu->actions())
        if (action->objectName() == QLatin1String("OptionsItem"))
            options = action;
    ASSERT_TRUE(options && options->isEnabled());
    // The dialog runs modally inside the click; the clerk answers it.
    QTest::mouseClick(form.ToolsMenu, Qt::LeftButton, {}, form.ToolsMenu->actionGeometry(options).center());
}

bool choosePrinters(TfOptions* options, const QList<int>& printerSlots, const QString& printer) {
    QWidget* page = options->findChild<QWidget*>(QStringLiteral("tsPrinter"));
    bool done = page && clickTab(options->pcOptions, page);
    for (int slot : printerSlots)
        done = done && pickInComboBox(options->printer->printers[slot], printer);
    QTest::mouseClick(done ? options->btnOK : options->btnCancel, Qt::LeftButton);
    return done;
}

bool chooseStateForm(TfrmPrintPDFs* dialog, const QString& formName, const QString& printer) {
    const TFraPrinterSet& rows = dialog->fraReports1->fraList1->Rows();
    bool found = false;
    for (int i = 0; i < rows.Count(); ++i) {
        TfraPrinter* row = rows.Items(i);
        const bool wanted = row->Choice().FormName == formName;
        found = found || wanted;
        if (row->chkReport->isChecked() != wanted)
            QTest::mouseClick(row->chkReport, Qt::LeftButton, {}, QPoint(6, row->chkReport->height() / 2));
        if (row->chkReport->isChecked() != wanted)
            return false;
        if (!wanted)
            continue;
        if (!printer.isEmpty() && !pickInComboBox(row->cbxPrinter, printer))
            return false;
        if (!row->chkDirect->isChecked())
            QTest::mouseClick(row->chkDirect, Qt::LeftButton, {}, QPoint(6, row->chkDirect->height() / 2));
        if (!row->chkDirect->isChecked())
            return false;
    }
    return found;
}

bool setBoxes(TfOptions* options, const QMap<QString, bool>& checks, const QMap<QString, QString>& texts,
              const QMap<QString, QString>& choices) {
    // The box's page brought up by its tab; a box out of reach fails.
    const auto reach = [options](QWidget* box) {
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
        if (!waitFor([box, want = it.value()] { return box->isChecked() == want; }))
            return false;
    }
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        auto* edit = options->findChild<QLineEdit*>(it.key());
        if (!reach(edit)) {
            ADD_FAILURE() << "the options' box " << it.key().toStdString() << " is out of reach";
            return false;
        }
        ProgramClerk::typeIn(edit, it.value());
        if (edit->text() != it.value())
            return false;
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

bool OptionsAnswer::operator()(QWidget* modal) {
    auto* options = qobject_cast<TfOptions*>(modal);
    if (!options || (printerSlots.isEmpty() && checks.isEmpty() && texts.isEmpty() && choices.isEmpty()))
        return false;
    if (pending_ == modal)
        return true;
    pending_ = modal;
    QTimer::singleShot(0, options, [this, options] {
        ++answered;
        bool done = setBoxes(options, checks, texts, choices);
        if (done && !printerSlots.isEmpty())
            done = choosePrinters(options, printerSlots, printer);
        else
            QTest::mouseClick(done ? options->btnOK : options->btnCancel, Qt::LeftButton);
        if (!done)
            ++failed;
        printerSlots.clear();
        checks.clear();
        texts.clear();
        choices.clear();
    });
    return true;
}

} // namespace printer_clicks
