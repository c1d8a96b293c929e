// The registration list at a dealership's size, in the running program
// (demonstration company, host stand-in): the list's activation, a header
// sort and the temporary-tag filter at 100, 2,000 and 20,000 deals, each
// against the activation at 100 deals measured first in the same run; and the
// New Transaction dialog opened by New against the list's own opening. The
// deals are the demonstration deal file brought in by Get Deals, copied with
// new control numbers and the values a clerk types differently per deal.
// Times are the process's CPU seconds (wall time as a counter). With
// `--make-root <folder> <deals>` it only makes such a data root at <folder>
// for a start of the program itself (bench/walkthrough). See README.md.
#include "core/data/TempTagColumns.h"
#include "core/MainWindowServices.h"
#include "core/config/TQELApplication.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/standin/StandInInstall.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "tests/common/ListClicks.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include <memory>

namespace {

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Runs the event loop until `done` holds (at most `ms`).
template <typename Done> bool listSizePump(Done done, int ms = 120000) {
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

// Process CPU and wall time of one step.
class StepClock {
public:
    void start() {
        cpu_ = processCpuSeconds();
        wall_.start();
    }
    void stop(benchmark::State& state) {
        const double cpu = processCpuSeconds() - cpu_;
        state.SetIterationTime(cpu);
        lastMs_ = cpu * 1000;
        cpuTotal_ += cpu;
        wallTotal_ += double(wall_.nsecsElapsed()) / 1e9;
        ++steps_;
    }
    double cpuMs() const { return steps_ ? cpuTotal_ * 1000 / steps_ : 0; }
    double wallMs() const { return steps_ ? wallTotal_ * 1000 / steps_ : 0; }
    double lastMs() const { return lastMs_; }

private:
    double cpu_ = 0;
    QElapsedTimer wall_;
    double cpuTotal_ = 0, wallTotal_ = 0;
    int steps_ = 0;
    double lastMs_ = 0;
};

// Notes the first paint of a widget (or of any widget of a class) after `arm`.
class PaintWatch : public QObject {
public:
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    void arm(std::function<bool(QObject*)> which) {
        which_ = std::move(which);
        painted_ = false;
    }
    bool painted() const { return painted_; }
    std::function<void()> onPainted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && which_ && !painted_ && which_(watched)) {
            painted_ = true;
            if (onPainted)
                onPainted();
        }
        return false;
    }

private:
    std::function<bool(QObject*)> which_;
    bool painted_ = false;
};

// The running program with its registration list open and a second child
// window (the inquiry list) the list's activation comes back from.
struct ListSizeProgram {
    std::unique_ptr<ProgramClerk> clerk;
    std::unique_ptr<RunningProgram> program;
    QStringList imported; // the deals Get Deals brought in: the rows copied
    int deals = 0;
    bool ready = false;
    std::string why;

    ListSizeProgram() {
        // The bench closes the New Transaction dialog itself once painted.
        clerk = std::make_unique<ProgramClerk>([](QWidget* modal, QStringList&) {
            return qobject_cast<TRegNewForm*>(modal) != nullptr;
        });
        program = std::make_unique<RunningProgram>();
        if (!program->start()) {
            why = "the program did not start";
            return;
        }
        TMainForm& form = program->form();
        form.showNormal();
        form.setGeometry(0, 0, 1366, 768);
        TfrmReglist* reglist = program->registrationList();
        if (!reglist) {
            why = "the list did not open";
            return;
        }
        reglist->actGetDeals->trigger();
        if (!listSizePump([] {
                return db::Database::dbCompany().scalar("select count(*) from Regt").toInt() >= 3 &&
                       RegEntryWindow::Instance() && RegEntryWindow::Instance()->isVisible() &&
                       !QApplication::activeModalWidget();
            })) {
            why = "Get Deals brought nothing in: " + clerk->boxes.join('|').toStdString();
            return;
        }
        closeEntryForm();
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        regt.open();
        for (regt.first(); !regt.eof(); regt.next())
            imported << regt["Control"].asString();
        deals = imported.size();
        ready = list() != nullptr && openInquiryList();
        if (!ready)
            why = "the windows did not open";
    }

    TMainForm& form() { return program->form(); }
    TfrmReglist* list() { return TfrmReglist::Instance(); }
    QMdiArea* area() { return list() && list()->MdiFrame() ? list()->MdiFrame()->mdiArea() : nullptr; }

    void closeEntryForm() {
        if (QPointer<RegEntryWindow> entry = RegEntryWindow::Instance()) {
            entry->MdiFrame() ? entry->MdiFrame()->close() : entry->close();
            listSizePump([&] { return entry.isNull() || !entry->isVisible(); });
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    bool openInquiryList() {
        QAction* command = form().Command(QStringLiteral("actShowInqList"));
        if (!command)
            return false;
        command->trigger();
        if (!listSizePump([this] { return form().ChildWindow(ChildKind::InquiryList) != nullptr; }))
            return false;
        return showList();
    }

    // The list made the active window and painted.
    bool showList() {
        QMdiArea* mdi = area();
        if (!mdi)
            return false;
        mdi->setActiveSubWindow(list()->MdiFrame());
        return listSizePump([this] { return list()->IsActiveForm(); });
    }

    QMdiSubWindow* otherFrame() {
        QWidget* other = form().ChildWindow(ChildKind::InquiryList);
        return other ? qobject_cast<QMdiSubWindow*>(other->parentWidget()) : nullptr;
    }

    // Copies of the imported deals until the company holds `wanted` deals:
    // new control numbers, and per deal its own owner, title, plate,
    // delivery date, amount and status; every second copy a 60-day
    // temporary tag, as a dealer's mix of deals.
    void fillTo(int wanted) {
        if (deals >= wanted)
            return;
        db::Database& company = db::Database::dbCompany();
        QStringList columns;
        for (const QVariant& name : columnsOf(company, "Regt"))
            columns << name.toString();
        QStringList regt2Columns;
        for (const QVariant& name : columnsOf(company, "Regt2"))
            regt2Columns << name.toString();
        static const char* const names[] = {"SMITH",  "JOHNSON", "WILLIAMS", "BROWN",    "JONES",  "GARCIA",
                                            "MILLER", "DAVIS",   "RODRIGUEZ", "MARTINEZ", "HERNANDEZ", "LOPEZ",
                                            "WILSON", "ANDERSON", "THOMAS",  "TAYLOR",   "MOORE",  "JACKSON"};
        static const char statuses[] = "IPTNRJO";
        const QDate first(2024, 1, 2);
        db::Transaction tx(company);
        for (int i = deals; i < wanted; ++i) {
            const QString control = QStringLiteral("B%1").arg(i, 7, 10, QLatin1Char('0'));
            const bool tempTag = i % 2 == 0;
            QMap<QString, QVariant> changed{
                {"Control", control},
                {"Own1LastName", QStringLiteral("%1 %2").arg(QLatin1String(names[i % 18])).arg(i % 977)},
                {"TitleNum", QStringLiteral("%1").arg(70000000 + i * 7)},
                {"Plate", QStringLiteral("%1AB%2").arg(i % 9 + 1).arg(i % 10000, 4, 10, QLatin1Char('0'))},
                {"NotaryDate", first.addDays(i % 700).toString(QStringLiteral("yyyyMMdd"))},
                {"EFTAmount", QString::number(15000 + (i * 37) % 90000)},
                {"TransactionStatus", QString(QLatin1Char(statuses[i % 7]))},
                {"PlateTagCode", tempTag ? QStringLiteral("X") : QStringLiteral("LR")},
                {TempTagColumns::CurrentStatus, tempTag ? QStringLiteral("1") : QString()},
            };
            company.execSql(copySql("Regt", columns, changed), changedValues(columns, changed, imported.at(i % imported.size())));
            QMap<QString, QVariant> regt2{{"Control", control}};
            company.execSql(copySql("Regt2", regt2Columns, regt2),
                            changedValues(regt2Columns, regt2, imported.at(i % imported.size())));
        }
        tx.commit();
        deals = wanted;
    }

    static QVariantList columnsOf(db::Database& database, const char* table) {
        db::Table t(database, QString::fromLatin1(table));
        t.open();
        QVariantList names;
        for (int i = 0; i < t.fieldCount(); ++i)
            names << t.field(i).name();
        return names;
    }

    // "insert into T (a, b, ...) select a, ?, ... from T where Control = ?":
    // the changed columns bound, the others copied.
    static QString copySql(const QString& table, const QStringList& columns, const QMap<QString, QVariant>& changed) {
        QStringList values;
        for (const QString& c : columns)
            values << (changed.contains(c) ? QStringLiteral("?") : '"' + c + '"');
        QStringList quoted;
        for (const QString& c : columns)
            quoted << '"' + c + '"';
        return QStringLiteral("insert into %1 (%2) select %3 from %1 where Control = ?")
            .arg(table, quoted.join(", "), values.join(", "));
    }
    static QVariantList changedValues(const QStringList& columns, const QMap<QString, QVariant>& changed,
                                      const QString& from) {
        QVariantList values;
        for (const QString& c : columns)
            if (changed.contains(c))
                values << changed.value(c);
        values << from;
        return values;
    }
};

std::unique_ptr<ListSizeProgram> listSizeRunning;

ListSizeProgram& listSizeProgram() {
    if (!listSizeRunning)
        listSizeRunning = std::make_unique<ListSizeProgram>();
    return *listSizeRunning;
}

// The CPU ms of the activation at 100 deals, the first case of the run.
double activationAt100Ms = 0;
// The CPU ms of the list's opening, the baseline of New.
double listOpeningMs = 0;

void report(benchmark::State& state, const StepClock& clock, int deals) {
    state.counters["deals"] = deals;
    state.counters["cpu_ms"] = clock.cpuMs();
    state.counters["wall_ms"] = clock.wallMs();
    if (activationAt100Ms > 0)
        state.counters["x_act100"] = clock.cpuMs() / activationAt100Ms;
}

// Ready with `deals` deals, the list active and built once at that size.
ListSizeProgram* prepared(benchmark::State& state, int deals) {
    ListSizeProgram& p = listSizeProgram();
    if (!p.ready) {
        state.SkipWithError(p.why.c_str());
        return nullptr;
    }
    p.fillTo(deals);
    QMdiArea* mdi = p.area();
    mdi->setActiveSubWindow(p.otherFrame());
    listSizePump([&] { return !p.list()->IsActiveForm(); });
    if (!p.showList() || p.list()->model->rowCount() != deals) {
        state.SkipWithError("the list does not show every deal");
        return nullptr;
    }
    QCoreApplication::processEvents();
    return &p;
}

// Each turn: another window made active, `meanwhile` done, then the
// clerk's return to the list timed until it is active and painted.
template <typename Meanwhile>
void timeComingBack(benchmark::State& state, ListSizeProgram* p, StepClock& clock, Meanwhile meanwhile) {
    QMdiArea* mdi = p->area();
    PaintWatch paint;
    for (auto _ : state) {
        mdi->setActiveSubWindow(p->otherFrame());
        listSizePump([&] { return !p->list()->IsActiveForm(); });
        meanwhile();
        QCoreApplication::processEvents();
        paint.arm([p](QObject* o) { return o == p->list()->lvRegListGrid->viewport(); });
        p->list()->lvRegListGrid->viewport()->update();
        clock.start();
        mdi->setActiveSubWindow(p->list()->MdiFrame());
        listSizePump([&] { return p->list()->IsActiveForm() && paint.painted(); });
        clock.stop(state);
    }
}

// The clerk comes back to the list from another window: activation, the
// list rebuilt as it needs, painted.
void BM_Activation(benchmark::State& state) {
    const int deals = int(state.range(0));
    ListSizeProgram* p = prepared(state, deals);
    if (!p)
        return;
    StepClock clock;
    timeComingBack(state, p, clock, [] {});
    if (deals == 100)
        activationAt100Ms = clock.cpuMs();
    report(state, clock, deals);
}

// The same after one deal was saved in between, as the entry form saves the
// deal it shows (through the table layer).
void BM_ActivationOneDealSaved(benchmark::State& state) {
    const int deals = int(state.range(0));
    ListSizeProgram* p = prepared(state, deals);
    if (!p)
        return;
    StepClock clock;
    db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
    regt.open();
    int n = 0;
    timeComingBack(state, p, clock, [&] {
        if (regt.locate("Control", p->imported.first())) {
            regt.edit();
            regt["Own1FirstName"].setAsString(QStringLiteral("JOHN %1").arg(++n));
            regt.post();
        }
    });
    report(state, clock, deals);
}

// A click on a column header: Name, then Status, ... each a new sort.
void BM_HeaderSort(benchmark::State& state) {
    const int deals = int(state.range(0));
    ListSizeProgram* p = prepared(state, deals);
    if (!p)
        return;
    StepClock clock;
    int click = 0;
    for (auto _ : state) {
        const int column = (click++ % 2 == 0) ? rcName : rcStatus;
        clock.start();
        clicks::clickHeader(p->list(), column);
        clock.stop(state);
    }
    // The list's own order again (Status ascending) for the cases after.
    while (p->list()->sortColumn() != rcStatus || p->list()->sortDirection() != 1)
        clicks::clickHeader(p->list(), rcStatus);
    report(state, clock, deals);
}

// "Show Temp Tag" ticked (the filter on), and unticked again.
void BM_TempTagFilter(benchmark::State& state, bool timeOn) {
    const int deals = int(state.range(0));
    ListSizeProgram* p = prepared(state, deals);
    if (!p)
        return;
    StepClock clock;
    for (auto _ : state) {
        for (bool on : {true, false}) {
            if (on == timeOn)
                clock.start();
            clicks::clickButton(p->list()->cbxTempTagsOnly);
            QCoreApplication::processEvents();
            if (on == timeOn)
                clock.stop(state);
            if (p->list()->cbxFilter->isChecked() != on) {
                state.SkipWithError("the filter box did not follow");
                return;
            }
        }
    }
    report(state, clock, deals);
}

// The first "Show Temp Tag" click in a list window just opened (the list's
// command, at the run's size, outside the time): what a window pays once,
// on the first filter after it opened, against the clicks after it
// (TempTagFilterOn); `first_ms` is the first of them. The filter is ticked
// off again outside the time.
void BM_TempTagFilterFirstClick(benchmark::State& state) {
    const int deals = int(state.range(0));
    ListSizeProgram* p = prepared(state, deals);
    if (!p)
        return;
    QAction* command = p->form().Command(QStringLiteral("actShowRegList"));
    StepClock clock;
    double firstMs = -1;
    for (auto _ : state) {
        p->list()->close();
        listSizePump([p] { return p->list() == nullptr; });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        command->trigger();
        if (!listSizePump([&] { return p->list() && p->list()->IsActiveForm() && p->list()->model->rowCount() == deals; })) {
            state.SkipWithError("the list did not open again");
            return;
        }
        QCoreApplication::processEvents();
        clock.start();
        clicks::clickButton(p->list()->cbxTempTagsOnly);
        QCoreApplication::processEvents();
        clock.stop(state);
        if (firstMs < 0)
            firstMs = clock.lastMs();
        if (!p->list()->cbxFilter->isChecked()) {
            state.SkipWithError("the filter box did not follow");
            return;
        }
        clicks::clickButton(p->list()->cbxTempTagsOnly);
        QCoreApplication::processEvents();
    }
    report(state, clock, deals);
    // The process's first filter when this case runs alone
    // (--benchmark_filter=FirstClick): what the first click after start pays.
    state.counters["first_ms"] = firstMs;
}

// The registration list's command at the run's size: a fresh window opened
// (its first read of the deals) and painted, closed again outside the time;
// at 2,000 and 20,000 deals against its cost at 100 (`x_open100`).
void BM_ListOpening(benchmark::State& state) {
    const int deals = int(state.range(0));
    ListSizeProgram* p = prepared(state, deals);
    if (!p)
        return;
    QAction* command = p->form().Command(QStringLiteral("actShowRegList"));
    PaintWatch paint;
    StepClock clock;
    for (auto _ : state) {
        p->list()->close();
        listSizePump([p] { return p->list() == nullptr; });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        paint.arm([](QObject* o) {
            TfrmReglist* list = TfrmReglist::Instance();
            return list && o == list->lvRegListGrid->viewport();
        });
        clock.start();
        command->trigger();
        listSizePump([&] { return p->list() && p->list()->IsActiveForm() && paint.painted(); });
        clock.stop(state);
        if (p->list()->model->rowCount() != deals) {
            state.SkipWithError("the list opened without every deal");
            return;
        }
    }
    report(state, clock, deals);
    if (deals == 100)
        listOpeningMs = clock.cpuMs();
    else if (listOpeningMs > 0)
        state.counters["x_open100"] = clock.cpuMs() / listOpeningMs;
}

// New in the list (its Insert key): the entry window and the "New
// Transaction" dialog over it, until the dialog has painted; the dialog is
// cancelled afterwards, outside the time.
void BM_NewDialog(benchmark::State& state) {
    ListSizeProgram* p = prepared(state, 100);
    if (!p)
        return;
    PaintWatch paint;
    StepClock clock;
    QPointer<TRegNewForm> shown;
    paint.onPainted = [&] {
        clock.stop(state);
        // Cancelled once the dialog is up, as the clerk's Escape would.
        QTimer::singleShot(0, [&] {
            if (shown)
                shown->reject();
        });
    };
    for (auto _ : state) {
        paint.arm([&](QObject* o) {
            auto* dialog = qobject_cast<TRegNewForm*>(o);
            if (dialog)
                shown = dialog;
            return dialog != nullptr;
        });
        clock.start();
        p->list()->actNew->trigger();
        listSizePump([&] { return paint.painted() && !QApplication::activeModalWidget(); });
        p->closeEntryForm();
        p->showList();
    }
    report(state, clock, 100);
    if (listOpeningMs > 0)
        state.counters["x_list"] = clock.cpuMs() / listOpeningMs;
}

// Copies the data root `from` to `to` (which must not hold one yet), the
// runtime folder left out; the settings files' paths into the old root
// (the deal import folder) are made paths into the new one.
bool copyDataRoot(const QString& from, const QString& toFolder) {
    const QString to = QDir(toFolder).absolutePath();
    const QDir source(from);
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = source.relativeFilePath(path);
        if (relative.startsWith(QLatin1String("run/")))
            continue;
        const QString target = to + '/' + relative;
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(path, target))
            return false;
        if (!relative.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
            continue;
        QFile settings(target);
        if (!settings.open(QIODevice::ReadWrite))
            return false;
        QByteArray text = settings.readAll();
        text.replace(from.toUtf8(), to.toUtf8());
        settings.resize(0);
        settings.write(text);
    }
    return true;
}

// `--make-root <folder> <deals>`: the data root the benchmark works on, with
// `deals` deals in the demonstration company, copied to <folder> once the
// program has closed its files.
int makeRoot(const QString& folder, int deals) {
    if (QDir(folder).exists() && !QDir(folder).isEmpty()) {
        fprintf(stderr, "%s is not empty\n", qPrintable(folder));
        return 2;
    }
    ListSizeProgram& p = listSizeProgram();
    if (!p.ready) {
        fprintf(stderr, "%s\n", p.why.c_str());
        return 1;
    }
    p.fillTo(deals);
    const QString root = p.program->root();
    p.program->stop();
    db::Database::closeAll();
    if (!copyDataRoot(root, folder)) {
        fprintf(stderr, "could not copy the data root to %s\n", qPrintable(folder));
        return 1;
    }
    printf("%s: %d deals in the demonstration company\n", qPrintable(folder), p.deals);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    InstallHostStandIn();
    QApplication app(argc, argv);
    if (const QStringList args = QCoreApplication::arguments(); args.size() == 4 && args[1] == "--make-root") {
        const int rc = makeRoot(args[2], args[3].toInt());
        listSizeRunning.reset();
        return rc;
    }
    const auto add = [](const char* name, void (*run)(benchmark::State&)) {
        return benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->UseManualTime();
    };
    for (int deals : {100, 2000, 20000}) {
        add("BM_Activation", BM_Activation)->Arg(deals)->MinTime(deals > 100 ? 1.0 : 0.5);
        add("BM_ActivationOneDealSaved", BM_ActivationOneDealSaved)->Arg(deals);
        add("BM_HeaderSort", BM_HeaderSort)->Arg(deals);
        benchmark::RegisterBenchmark("BM_TempTagFilterOn", [](benchmark::State& s) { BM_TempTagFilter(s, true); })
            ->Arg(deals)->Unit(benchmark::kMillisecond)->UseManualTime();
        benchmark::RegisterBenchmark("BM_TempTagFilterOff", [](benchmark::State& s) { BM_TempTagFilter(s, false); })
            ->Arg(deals)->Unit(benchmark::kMillisecond)->UseManualTime();
        if (deals == 20000)
            add("BM_TempTagFilterFirstClick", BM_TempTagFilterFirstClick)->Arg(deals)->Iterations(5);
        if (deals > 100)
            add("BM_ListOpening", BM_ListOpening)->Arg(deals)->Iterations(deals == 20000 ? 5 : 10);
        if (deals == 100) {
            add("BM_ListOpening", BM_ListOpening)->Arg(deals);
            add("BM_NewDialog", BM_NewDialog);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    listSizeRunning.reset();
    return 0;
}
