// Start-up benchmark: the program started as a clerk starts it, until its
// log-on window has painted, against a minimal Qt window started the same
// way (same platform, same environment, a fresh process each time) in the
// same run. A generic Qt plug-in (watch/StartWatch.cpp) notes the moment
// inside the started process and ends it there; wall time runs from the
// start of the process, CPU time is the process's own. A second pair of
// figures watches the window thread after the first window: the longest it
// did not turn its event loop, the program's on a dealership's data root
// (BM_ProgramHeldAfterLogon), and through the clerk's log-on given at once
// (BM_ProgramHeldThroughLogon). See README.md.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// One start: seconds from the start of the process to each noted window, and
// the process's CPU seconds.
struct Start {
    std::map<std::string, double> at;
    double cpu = 0;
};

class Starter {
public:
    // `deals`: the deals the company's deal table is made to hold by copies
    // of the demonstration's (0: as the first start leaves them).
    explicit Starter(int deals = 0) : deals_(deals) {
        runtime_.setAutoRemove(true);
        QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
    }

    // Starts `program` with `args`, waiting for `until` ("window", "logon",
    // or either watched after, "windowheld", "held" and "logonheld"); nothing when it did
    // not get there within a minute.
    std::optional<Start> run(const QString& program, const QStringList& args, const QString& until) {
        const QString out = runtime_.path() + QStringLiteral("/times.txt");
        QFile::remove(out);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string item(*e);
            if (item.rfind("QT_PLUGIN_PATH=", 0) != 0 && item.rfind("QT_QPA_GENERIC_PLUGINS=", 0) != 0 &&
                item.rfind("XDG_RUNTIME_DIR=", 0) != 0 && item.rfind("PLOVAN_COMMON_DATA=", 0) != 0)
                env.push_back(item);
        }
        env.push_back("QT_PLUGIN_PATH=" + std::string(PLOVAN_STARTWATCH_PLUGINS));
        env.push_back("QT_QPA_GENERIC_PLUGINS=startwatch");
        env.push_back("STARTWATCH_UNTIL=" + until.toStdString());
        env.push_back("STARTWATCH_OUT=" + out.toStdString());
        // Its own runtime folder: a program started elsewhere on the machine
        // holds the one-instance lock of the shared one.
        env.push_back("XDG_RUNTIME_DIR=" + runtime_.path().toStdString());
        env.push_back("PLOVAN_COMMON_DATA=" + data_.path().toStdString());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStore{program.toStdString()};
        for (const QString& a : args)
            argStore.push_back(a.toStdString());
        std::vector<char*> argv;
        for (std::string& a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        const double started = monotonicSeconds();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
            return std::nullopt;
        int status = 0;
        rusage usage{};
        // A start that hangs (a window nobody answers) is ended after a minute.
        for (;;) {
            const pid_t done = wait4(pid, &status, WNOHANG, &usage);
            if (done == pid)
                break;
            if (monotonicSeconds() - started > 60) {
                kill(pid, SIGKILL);
                wait4(pid, &status, 0, &usage);
                return std::nullopt;
            }
            usleep(1000);
        }
        Start start;
        start.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        QFile file(out);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return std::nullopt;
        QTextStream lines(&file);
        while (!lines.atEnd()) {
            const QStringList parts = lines.readLine().split(' ');
            // "held" is a length of time, the rest moments.
            if (parts.size() == 2)
                start.at[parts[0].toStdString()] = parts[1].toDouble() - (parts[0] == "held" ? 0 : started);
        }
        if (!start.at.count(until.endsWith(QLatin1String("held")) ? "held" : until.toStdString()))
            return std::nullopt;
        return start;
    }

    // The data root of the program's starts, set up by a first start and
    // with the welcome done (a clerk's every-day start).
    bool prepareDataRoot() {
        if (prepared_)
            return true;
        if (!run(QStringLiteral(PLOVAN_PROGRAM), {QStringLiteral("--demo-company")}, QStringLiteral("logon")))
            return false;
        QString version;
        QFile texts(QStringLiteral(PLOVAN_PROGRAM_DIR "/WOXSR.txt"));
        if (texts.open(QIODevice::ReadOnly | QIODevice::Text))
            for (const QString& line : QString::fromUtf8(texts.readAll()).split('\n'))
                if (line.startsWith(QLatin1String("19002=")))
                    version = line.mid(6).trimmed();
        // The configuration store: "CONFIG.INI" behind the program name's first two letters.
        QFile config(data_.path() + QStringLiteral("/plovan/PLCONFIG.INI"));
        if (version.isEmpty() || !config.open(QIODevice::ReadWrite | QIODevice::Text))
            return false;
        QStringList lines = QString::fromUtf8(config.readAll()).split('\n');
        lines.removeIf([](const QString& l) { return l.startsWith(QLatin1String("DoWelcome=")); });
        const qsizetype section = lines.indexOf(QStringLiteral("[APPLICATION]"));
        if (section < 0)
            return false;
        lines.insert(section + 1, QStringLiteral("DoWelcome=") + version);
        config.resize(0);
        config.write(lines.join('\n').toUtf8());
        prepared_ = deals_ == 0 || growDeals();
        return prepared_;
    }

private:
    // The first company's deals copied (sqlite3) until the table holds
    // `deals_`, as a dealership's years of deals; the list's mirror follows
    // them by its triggers.
    bool growDeals() {
        const QStringList files =
            QDir(data_.path() + QStringLiteral("/plovan/DATA")).entryList({QStringLiteral("Company *")}, QDir::Dirs);
        if (files.isEmpty())
            return false;
        const QString file = data_.path() + QStringLiteral("/plovan/DATA/") + files.first() + QStringLiteral("/plovan.sqlite");
        const QString n = QString::number(deals_);
        // The demonstration's first start leaves no deal: one is written first.
        const QString sql = QStringLiteral(
                                "INSERT INTO Regt (Control, TitleNum, Plate, TransType, Own1LastName, Own1FirstName) "
                                "SELECT 'C0000001', 'T0000001', '1AB234', '01', 'SAMPLE', 'DEAL' "
                                "WHERE NOT EXISTS (SELECT 1 FROM Regt); "
                                "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                                "INSERT INTO Regt SELECT Regt.* FROM k, Regt LIMIT %1 - (SELECT count(*) FROM Regt); "
                                "SELECT count(*) FROM Regt;")
                                .arg(n);
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {file, sql});
        const bool finished = sqlite.waitForFinished(120000);
        const QByteArray count = sqlite.readAllStandardOutput().trimmed();
        const bool grown = finished && sqlite.exitCode() == 0 && count == n.toUtf8();
        if (!grown)
            fprintf(stderr, "%s: %s %s\n", qPrintable(file), count.constData(),
                    sqlite.readAllStandardError().constData());
        return grown;
    }

    int deals_ = 0;
    QTemporaryDir runtime_;
    QTemporaryDir data_;
    bool prepared_ = false;
};

Starter& starter() {
    static Starter s;
    return s;
}

// A dealership's data root: 20,000 deals.
constexpr int DealershipDeals = 20000;
Starter& dealershipStarter() {
    static Starter s(DealershipDeals);
    return s;
}

// The minimal window's wall and CPU seconds per start, measured first.
double minimalWall = 0, minimalCpu = 0;

void BM_MinimalWindow(benchmark::State& state) {
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const auto start = starter().run(QStringLiteral(PLOVAN_MINIMAL_WINDOW), {}, QStringLiteral("window"));
        if (!start) {
            state.SkipWithError("the minimal window did not show");
            return;
        }
        state.SetIterationTime(start->at.at("window"));
        wall += start->at.at("window");
        cpu += start->cpu;
    }
    minimalWall = wall / double(state.iterations());
    minimalCpu = cpu / double(state.iterations());
    state.counters["cpu_ms"] = minimalCpu * 1000;
}

// Starts `program` to its log-on window on the prepared data root.
void timeLogon(benchmark::State& state, const QString& program) {
    if (!starter().prepareDataRoot()) {
        state.SkipWithError("the program's data root could not be set up");
        return;
    }
    double wall = 0, cpu = 0, notice = 0;
    for (auto _ : state) {
        const auto start = starter().run(program, {}, QStringLiteral("logon"));
        if (!start) {
            state.SkipWithError("the log-on window did not show");
            return;
        }
        state.SetIterationTime(start->at.at("logon"));
        wall += start->at.at("logon");
        notice += start->at.at("notice");
        cpu += start->cpu;
    }
    const double n = double(state.iterations());
    state.counters["notice_ms"] = notice / n * 1000;
    state.counters["cpu_ms"] = cpu / n * 1000;
    if (minimalWall > 0) {
        state.counters["x_minimal"] = wall / n / minimalWall;
        state.counters["x_minimal_cpu"] = cpu / n / minimalCpu;
    }
}

void BM_ProgramLogon(benchmark::State& state) { timeLogon(state, QStringLiteral(PLOVAN_PROGRAM)); }

// STARTUP_BENCH_EARLIER names the program of an earlier build (its folder
// holding what the program's folder holds): its starts on the same data
// root, in the same run, give the before of a change.
void BM_EarlierProgramLogon(benchmark::State& state) {
    timeLogon(state, qEnvironmentVariable("STARTUP_BENCH_EARLIER"));
}

// The longest the window thread went without a turn of its event loop
// (so without showing a key the clerk typed), and the mean of the starts'.
void noteHolds(benchmark::State& state, const std::vector<double>& holds) {
    double sum = 0, longest = 0;
    for (const double h : holds) {
        sum += h;
        longest = std::max(longest, h);
    }
    state.counters["held_ms"] = holds.empty() ? 0 : sum / double(holds.size()) * 1000;
    state.counters["held_max_ms"] = longest * 1000;
}

// The minimal window watched from its first paint until it has been quiet
// for a few turns: what a window with nothing behind it holds.
void BM_MinimalWindowHeld(benchmark::State& state) {
    std::vector<double> holds;
    for (auto _ : state) {
        const auto start = starter().run(QStringLiteral(PLOVAN_MINIMAL_WINDOW), {}, QStringLiteral("windowheld"));
        if (!start || !start->at.count("held")) {
            state.SkipWithError("the minimal window did not show");
            return;
        }
        state.SetIterationTime(start->at.at("settled"));
        holds.push_back(start->at.at("held"));
    }
    noteHolds(state, holds);
}

// The program on a dealership's data root, watched from its log-on window's
// first paint until the start's work behind that window has ended; the time
// column is that end.
void BM_ProgramHeldAfterLogon(benchmark::State& state) {
    if (!dealershipStarter().prepareDataRoot()) {
        state.SkipWithError("the dealership's data root could not be set up");
        return;
    }
    std::vector<double> holds;
    for (auto _ : state) {
        const auto start = dealershipStarter().run(QStringLiteral(PLOVAN_PROGRAM), {}, QStringLiteral("held"));
        if (!start || !start->at.count("held")) {
            state.SkipWithError("the log-on window's work did not end");
            return;
        }
        state.SetIterationTime(start->at.at("settled"));
        holds.push_back(start->at.at("held"));
    }
    noteHolds(state, holds);
}

// The same, the clerk's log-on given at once in the log-on window: watched
// until the log-on window has gone and the work after the log-on has ended.
void timeHeldThroughLogon(benchmark::State& state, const QString& program) {
    if (!dealershipStarter().prepareDataRoot()) {
        state.SkipWithError("the dealership's data root could not be set up");
        return;
    }
    std::vector<double> holds;
    for (auto _ : state) {
        const auto start = dealershipStarter().run(program, {}, QStringLiteral("logonheld"));
        if (!start || !start->at.count("held")) {
            state.SkipWithError("the log-on did not end");
            return;
        }
        state.SetIterationTime(start->at.at("settled"));
        holds.push_back(start->at.at("held"));
    }
    noteHolds(state, holds);
}

void BM_ProgramHeldThroughLogon(benchmark::State& state) {
    timeHeldThroughLogon(state, QStringLiteral(PLOVAN_PROGRAM));
}

void BM_EarlierProgramHeldThroughLogon(benchmark::State& state) {
    timeHeldThroughLogon(state, qEnvironmentVariable("STARTUP_BENCH_EARLIER"));
}

BENCHMARK(BM_MinimalWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_ProgramLogon)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_MinimalWindowHeld)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_ProgramHeldAfterLogon)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_ProgramHeldThroughLogon)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    // The started processes draw where this one would: offscreen unless a
    // platform is named.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsEmpty("STARTUP_BENCH_EARLIER"))
        BENCHMARK(BM_EarlierProgramLogon)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
    if (!qEnvironmentVariableIsEmpty("STARTUP_BENCH_EARLIER"))
        BENCHMARK(BM_EarlierProgramHeldThroughLogon)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
