// Opening the windows of the main window's menus and navigation pane in the
// running program (demonstration company, host stand-in,
// the station's own printers), each against the registration list's opening
// in the same run. One iteration is the clerk's command, the window shown
// and painted, and the window closed again; a dialog is closed with Cancel
// as soon as it has painted. Rebuild All and a backup are work, not
// windows: they are timed too, with no target. See README.md.
#include "core/MainWindowServices.h"
#include "core/config/OptionsRegistry.h"
#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "host/standin/StandInInstall.h"
#include "host/workflow/recovery/TRcvrForm.h"
#include "printing/printers/PrinterCatalogue.h"
#include "shell/mainwindow/DailyProcessingInstall.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

// Runs the event loop until `done` holds (at most `ms`).
template <typename Done> bool windowBenchPump(Done done, int ms = 60000) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// The clerk of the benchmark: a dialog in front is left one turn of the
// event loop to paint, then closed with Cancel; a message box gets its
// default button; a file dialog is answered with `archive` when it is set.
class WindowBenchCloser : public QObject {
public:
    WindowBenchCloser() {
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] { act(); });
        timer_.start();
    }
    bool active = false; // off while the program's own clerk logs on
    QString archive;
    QStringList dialogs; // the class names of the dialogs closed
    QStringList boxes;   // the texts of the message boxes answered

private:
    void act() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!active || !modal || !modal->isVisible()) {
            seen_ = nullptr;
            return;
        }
        if (modal != seen_) {
            seen_ = modal;
            return;
        }
        seen_ = nullptr;
        // Answered from a timer of its own: an answer that opens another
        // dialog (a file dialog's question) must not hold this timer.
        QTimer::singleShot(0, modal, [this, modal] { answer(modal); });
    }

    void answer(QWidget* modal) {
        if (modal != QApplication::activeModalWidget())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            QAbstractButton* button = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
            if (button)
                button->click();
            else
                box->accept();
            return;
        }
        dialogs << QString::fromLatin1(modal->metaObject()->className());
        if (auto* files = qobject_cast<QFileDialog*>(modal); files && !archive.isEmpty()) {
            // Typed into the name box: selectFile leaves a focused box alone.
            files->setDirectory(QFileInfo(archive).absolutePath());
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(archive).fileName());
            static_cast<QDialog*>(files)->accept();
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    QTimer timer_;
    QWidget* seen_ = nullptr;
};

// A few hundred lines in each log the View Logs menu shows (the program's
// own log files, written by its log writer).
void windowBenchSeed(TMainForm& form) {
    TLogFile daily(AppPaths->LogsDir, QStringLiteral("OvrNight.Log"));
    for (int i = 0; i < 300; ++i) {
        form.RestoreLogFile.WriteEntry(QStringLiteral("DEMO0001 Backup 2026-12-%1.zip restored").arg(1 + i % 28),
                                       TLogLevel::I);
        daily.WriteEntry(QStringLiteral("Daily processing step %1 of Demo Motors finished").arg(i), TLogLevel::I);
    }
}

struct WindowBenchProgram {
    WindowBenchCloser closer;
    std::unique_ptr<RunningProgram> program;
    bool started = false;

    WindowBenchProgram() {
        // The log-on and the welcome are answered by the clerk of the
        // program tests; it goes before the benchmark's clerk takes over.
        {
            ProgramClerk clerk;
            program = std::make_unique<RunningProgram>();
            started = program->start() && windowBenchPump([this] {
                          return program->form().StatusPanel(1)->text() == QLatin1String("CLERK") &&
                                 !QApplication::activeModalWidget();
                      });
        }
        if (!started)
            return;
        closer.active = true;
        // The station's own printers (CUPS), not the tests' made-up ones.
        setPrinterCatalogue(nullptr);
        TMainForm& form = program->form();
        form.showNormal();
        form.setGeometry(0, 0, 1366, 768);
        windowBenchSeed(form);
        windowBenchPump([] { return false; }, 200);
    }
};

std::unique_ptr<WindowBenchProgram> windowBenchRunning;

WindowBenchProgram& windowBenchProgram() {
    if (!windowBenchRunning)
        windowBenchRunning = std::make_unique<WindowBenchProgram>();
    return *windowBenchRunning;
}

// What a case opens: the command of the menus or the pane, and the child
// window of a kind it opens (none: a dialog, closed by the closer before the
// command returns). `open` replaces the command for a window reached from
// another dialog's button.
struct WindowCase {
    const char* name;
    const char* command;
    std::optional<ChildKind> child;
    std::function<void(TMainForm&)> open;
};

const std::vector<WindowCase>& windowCases() {
    static const std::vector<WindowCase> cases{
        {"RegistrationList", "actShowRegList", ChildKind::RegistrationList, {}},
        {"RegistrationReports", "actRegReports", ChildKind::RegistrationList, {}},
        {"InquiryList", "actShowInqList", ChildKind::InquiryList, {}},
        {"InquiryReports", "actInqReports", ChildKind::InquiryList, {}},
        {"Inventory", "actInventory", ChildKind::InventoryList, {}},
        {"PurchaseOrders", "actPurchaseOrder", ChildKind::PurchaseOrders, {}},
        {"Accounting", "actAccounting", ChildKind::AccountingList, {}},
        {"CompanyMaintenance", "actCompanyMaint", ChildKind::MaintenanceView, {}},
        {"OwnerMaintenance", "actOwnerMaint", ChildKind::MaintenanceView, {}},
        {"LienMaintenance", "actLienMaint", ChildKind::MaintenanceView, {}},
        {"InsuranceMaintenance", "actInsMaint", ChildKind::MaintenanceView, {}},
        {"DefineDefaults", "actDefineDefaults", ChildKind::MaintenanceView, {}},
        {"Options", "OptionsItem", std::nullopt, {}},
        // Options > DMV Forms > Configure...
        {"ReportConfiguration", "", std::nullopt,
         [](TMainForm& form) { OptionsRegistry().configureStateForms(&form); }},
        {"PrinterSettings", "actPrinterSlots", std::nullopt, {}},
        {"BundleReports", "actBundleReports", std::nullopt, {}},
        {"InventoryReports", "actInventoryReports", std::nullopt, {}},
        {"Export", "mniExport", std::nullopt, {}},
        {"BackupLog", "BackupLogItem", std::nullopt, {}},
        {"RestoreLog", "RestoreLogItem", std::nullopt, {}},
        {"DailyLog", "DailyLogItem", std::nullopt, {}},
        {"ErrorLog", "ErrorLogItem", std::nullopt, {}},
        {"CommunicationsLog", "CommunicationLogItem", std::nullopt, {}},
        {"TransactionList", "TransactionListItem", std::nullopt, {}},
        {"Messages", "MessagesMenu", std::nullopt, {}},
        {"CommunicationSetup", "actCommSetup", std::nullopt, {}},
        {"About", "AboutItem", std::nullopt, {}},
        {"BackupFileDialog", "BackupItem", std::nullopt, {}},
        {"RestoreFileDialog", "RestoreItem", std::nullopt, {}},
    };
    return cases;
}

// One opening: the command, the window shown and painted, then closed.
// False when the window did not open.
bool openAndClose(TMainForm& form, const WindowCase& c) {
    if (c.open) {
        c.open(form);
        return true;
    }
    QAction* action = form.Command(QLatin1String(c.command));
    if (!action || !action->isVisible() || !action->isEnabled())
        return false;
    action->trigger();
    if (!c.child)
        return true;
    const ChildKind kind = *c.child;
    if (!windowBenchPump([&] { return form.ChildWindow(kind) && form.ChildWindow(kind)->isVisible(); }))
        return false;
    QCoreApplication::processEvents(); // its first paint
    form.ChildWindow(kind)->close();
    return windowBenchPump([&] { return form.ChildWindow(kind) == nullptr; });
}

// The registration list's wall time per opening, measured by the first case
// of this run.
double windowBenchListMs = 0;
// The first opening of each window in this process (the fonts, styles and
// caches it is the first to need), in ms.
std::map<std::string, double> windowBenchFirstMs;

// A case's time per run against the registration list's ("x_list"), and,
// given `boxes`, the message boxes its runs answered since `boxesBefore`, the
// last one as label.
void reportAgainstList(benchmark::State& state, double ms, const QStringList* boxes = nullptr, int boxesBefore = 0) {
    if (windowBenchListMs > 0)
        state.counters["x_list"] = ms / windowBenchListMs;
    if (!boxes)
        return;
    state.counters["boxes"] = double(boxes->size() - boxesBefore) / double(state.iterations());
    if (boxes->size() > boxesBefore)
        state.SetLabel(boxes->last().left(60).toStdString());
}

void BM_OpenWindow(benchmark::State& state, const WindowCase& c) {
    WindowBenchProgram& p = windowBenchProgram();
    if (!p.started) {
        state.SkipWithError("the program did not start");
        return;
    }
    // The first opening in this process, outside the timed loop: it pays
    // for the fonts, styles and caches the window is the first to need.
    if (!windowBenchFirstMs.count(c.name)) {
        QElapsedTimer first;
        first.start();
        if (!openAndClose(p.program->form(), c)) {
            state.SkipWithError("the window did not open");
            return;
        }
        windowBenchFirstMs[c.name] = first.nsecsElapsed() / 1e6;
    }
    const int dialogsBefore = p.closer.dialogs.size();
    const int boxesBefore = p.closer.boxes.size();
    QElapsedTimer wall;
    wall.start();
    for (auto _ : state) {
        if (!openAndClose(p.program->form(), c)) {
            state.SkipWithError("the window did not open");
            return;
        }
    }
    const double ms = wall.nsecsElapsed() / 1e6 / double(state.iterations());
    if (std::string(c.name) == "RegistrationList")
        windowBenchListMs = ms;
    state.counters["first_ms"] = windowBenchFirstMs[c.name];
    state.counters["dialogs"] = double(p.closer.dialogs.size() - dialogsBefore) / double(state.iterations());
    reportAgainstList(state, ms, &p.closer.boxes, boxesBefore);
}

// Work of the Tools menu: Rebuild All of the company's tables (its closing
// message answered), and a backup of the company into a new archive each
// time (the file dialog answered).
void BM_RebuildAll(benchmark::State& state) {
    WindowBenchProgram& p = windowBenchProgram();
    if (!p.started) {
        state.SkipWithError("the program did not start");
        return;
    }
    QAction* action = p.program->form().Command(QStringLiteral("RebuildAllItem"));
    const int boxesBefore = p.closer.boxes.size();
    QElapsedTimer wall;
    wall.start();
    for (auto _ : state)
        action->trigger();
    reportAgainstList(state, wall.nsecsElapsed() / 1e6 / double(state.iterations()), &p.closer.boxes, boxesBefore);
}

void BM_Backup(benchmark::State& state) {
    WindowBenchProgram& p = windowBenchProgram();
    if (!p.started) {
        state.SkipWithError("the program did not start");
        return;
    }
    const QString folder = p.program->root() + QStringLiteral("/bench-backups/");
    QDir().mkpath(folder);
    QAction* action = p.program->form().Command(QStringLiteral("BackupItem"));
    static int archives = 0; // a new name for each, over every run of the case
    const int before = archives;
    QElapsedTimer wall;
    wall.start();
    for (auto _ : state) {
        p.closer.archive = folder + QStringLiteral("DEMO0001-%1.zip").arg(++archives);
        action->trigger();
    }
    p.closer.archive.clear();
    reportAgainstList(state, wall.nsecsElapsed() / 1e6 / double(state.iterations()));
    state.counters["archives"] =
        double(QDir(folder).entryList({QStringLiteral("*.zip")}).size() - before) / double(state.iterations());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    InstallHostStandIn();
    QApplication app(argc, argv);
    // The command targets the program's main block registers.
    InstallRecoveryWindows();
    InstallDailyProcessing();
    for (const WindowCase& c : windowCases())
        benchmark::RegisterBenchmark((std::string("BM_OpenWindow/") + c.name).c_str(),
                                     [&c](benchmark::State& state) { BM_OpenWindow(state, c); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RegisterBenchmark("BM_RebuildAll", BM_RebuildAll)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_Backup", BM_Backup)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    windowBenchRunning.reset();
    UninstallRecoveryWindows();
    return 0;
}
