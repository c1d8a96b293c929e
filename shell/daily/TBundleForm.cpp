/*
 * Shows the days that have saved daily reports and prints or displays the reports of the selected
 * ones. The constructor fills the list from BundleDates; both buttons end in RunBundle, which
 * turns each selected line back into a date and passes it to the runner with mode 0 for display or
 * 1 for print. The runner can be handed in, otherwise the report module is used. Show opens the
 * dialog modally for the active company.
 */
#include "shell/daily/TBundleForm.h"

#include "core/CommandTargets.h"
#include "core/data/TCompany.h"
#include "platform/UiServices.h"
#include "printing/hub/TdmReport.h"
#include "shell/daily/BundleDates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

TBundleForm::TBundleForm(const QString& printerFolder, ReportRunner runner, QWidget* parent)
    : QDialog(parent), runner_(std::move(runner)) {
    setObjectName(QStringLiteral("BundleForm"));
    setWindowTitle(QStringLiteral("Bundle Reports"));
    // An empty runner, as Show passes it, selects the program's own reports. dmReport is looked up
    // at each run, not here, so the form can be built before that module exists; without it a run
    // does nothing.
    if (!runner_) {
        runner_ = [](int mode, const QString& day) {
            if (!dmReport)
                return;
            dmReport->Query.setSql(QStringLiteral("select * from Regt"));
            dmReport->DailyReports(TReportOutput(mode), day);
        };
    }
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("Report Date:"), this));
    ReportList = new QListWidget(this);
    ReportList->setObjectName(QStringLiteral("ReportList"));
    ReportList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ReportList->setToolTip(QStringLiteral("Select files"));
    outer->addWidget(ReportList);
    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(new QLabel(QStringLiteral("Copies:"), this));
    CopiesBox = new QSpinBox(this);
    CopiesBox->setObjectName(QStringLiteral("CopiesBox"));
    CopiesBox->setRange(1, 5);
    CopiesBox->setValue(1);
    CopiesBox->setToolTip(QStringLiteral("Number of Bundle Reports to print"));
    copiesRow->addWidget(CopiesBox);
    copiesRow->addStretch();
    outer->addLayout(copiesRow);
    auto* buttons = new QHBoxLayout;
    PrintBtn = new QPushButton(QStringLiteral("&Print"), this);
    PrintBtn->setToolTip(QStringLiteral("Copy all selected files to printer."));
    DisplayBtn = new QPushButton(QStringLiteral("&Display"), this);
    DisplayBtn->setToolTip(QStringLiteral("Write the reports to a display window."));
    ExitBtn = new QPushButton(QStringLiteral("E&xit"), this);
    ExitBtn->setToolTip(QStringLiteral("Close bundle window."));
    for (QPushButton* b : {PrintBtn, DisplayBtn, ExitBtn}) {
        // Push buttons in a QDialog are auto-default, so Enter in the list or the copies box would
        // otherwise press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
    connect(DisplayBtn, &QPushButton::clicked, this, [this] { DisplayBtnClick(); });
    connect(ExitBtn, &QPushButton::clicked, this, [this] { close(); });

    for (const BundleDates::Day& day : BundleDates::Read(printerFolder))
        ReportList->addItem(day.ItemText());
    // BundleDates lists the newest day first, so that day is preselected; an empty folder leaves
    // nothing selected and both buttons then answer with a message.
    if (ReportList->count() > 0)
        ReportList->item(0)->setSelected(true);
}

void TBundleForm::DisplayBtnClick() {
    if (ReportList->selectedItems().isEmpty()) {
        plat::ui().showMessage(QStringLiteral("No bundle date selected"), plat::MsgIcon::Information);
        return;
    }
    RunBundle(0);
}

void TBundleForm::PrintBtnClick() {
    if (ReportList->selectedItems().isEmpty()) {
        plat::ui().showMessage(QStringLiteral("No bundle date selected"), plat::MsgIcon::Information);
        return;
    }
    plat::ui().setBusy(true);
    RunBundle(1);
    plat::ui().setBusy(false);
}

void TBundleForm::RunBundle(int mode) {
    // Keeps a second run or a close by button from starting while the reports are being made.
    for (QPushButton* b : {PrintBtn, DisplayBtn, ExitBtn})
        b->setEnabled(false);
    // The destructor does the restoring, so the buttons come back even when the runner throws. It
    // also clears the selection, so the next run needs a day to be chosen again.
    struct Restore {
        TBundleForm* f;
        ~Restore() {
            for (QPushButton* b : {f->PrintBtn, f->DisplayBtn, f->ExitBtn})
                b->setEnabled(true);
            f->ReportList->clearSelection();
        }
    } restore{this};
    // The copies box counts for printing only; a display run shows each day once.
    const int copies = mode == 1 ? CopiesBox->value() : 1;
    // Goes by row, not by selectedItems(), whose order is not promised, so days come out newest
    // first. Two days with 2 copies run as newest, newest, older, older.
    for (int row = 0; row < ReportList->count(); ++row) {
        QListWidgetItem* item = ReportList->item(row);
        if (!item->isSelected())
            continue;
        // Only the first ten characters of the line are read, so the C and D marks do not disturb
        // the date.
        const QString day = BundleDates::DateOfItem(item->text());
        for (int copy = 0; copy < copies; ++copy)
            runner_(mode, day);
    }
}

void TBundleForm::Show(QWidget* mainWindow) {
    if (!ActiveCompany || ActiveCompany->Folder.isEmpty())
        return;
    TBundleForm form(ActiveCompany->Folder + QStringLiteral("/Printer"), {}, mainWindow);
    if (auto* main = qobject_cast<QMainWindow*>(mainWindow)) {
        // Lowest toolbar edge in the main window's coordinates; it stays 0 when there are no
        // toolbars.
        int top = 0;
        for (QToolBar* bar : main->findChildren<QToolBar*>())
            top = std::max(top, bar->geometry().bottom());
        const QPoint origin = main->centralWidget() ? main->centralWidget()->mapToGlobal(QPoint(0, 0))
                                                    : main->mapToGlobal(QPoint(0, 0));
        // Takes the lower of the central area's top and the toolbars' bottom, then adds 5 pixels:
        // with screen heights 120 and 150 the dialog is placed at 155, clear of the toolbars.
        form.move(origin.x() + 5, std::max(origin.y(), main->mapToGlobal(QPoint(0, top)).y()) + 5);
    }
    // The form lives on the stack, which works because exec() returns only after the dialog has
    // closed.
    form.exec();
}

void RegisterBundleCommand() {
    CommandTarget target;
    target.run = [](QWidget* mainWindow) { TBundleForm::Show(mainWindow); };
    RegisterCommandTarget(QLatin1String(command_target::BundleReports), target);
}
