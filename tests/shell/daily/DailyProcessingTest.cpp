#include "core/config/TLogFile.h"
#include "core/config/TQELIniFile.h"
#include "platform/OffThread.h"
#include "platform/StationLock.h"
#include "platform/UiServices.h"
#include "host/workflow/recovery/TRecovery.h"
#include "platform/db/Database.h"
#include "shell/admin/backup/CompanyArchive.h"
#include "shell/admin/backup/CompanyRestore.h"
#include "shell/daily/TDailyJournal.h"
#include "shell/daily/TDailyProcessing.h"
#include "shell/daily/TDailySteps.h"
#include "tests/common/RegFixture.h"
#include "tests/common/TestSupport.h"
#include "shell/daily/BundleDates.h"
#include "shell/daily/TBundleForm.h"
#include "shell/daily/TOvernightForm.h"
#include "shell/mainwindow/WidgetUi.h"
#include "shell/daily/ReferenceUpdates.h"
#include "shell/daily/TExecuteUpdate.h"
#include "shell/daily/TQelDataUpdater.h"
#include "host/exchange/HostLink.h"
#include "host/standin/HostStandIn.h"
#include "platform/db/Table.h"
#include "core/config/TGlobal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QThread>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

namespace {

// Appends one line to a file (the effects a step leaves behind, so that they
// survive a killed child process).
void appendLine(const QString& path, const QString& line) {
    QFile f(path);
    f.open(QIODevice::Append);
    f.write(line.toUtf8() + '\n');
    f.flush();
    ::fsync(f.handle());
}

QStringList readLines(const QString& path) {
    return QString::fromUtf8(testing_support::readFile(path)).split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts);
}

// Steps that record what they were asked to do; failures and throws are set
// per company. Effects go to `effects` when a file is given.
class FakeSteps : public DailyStepsInterface {
public:
    QList<DailyCompany> list;
    std::map<int, bool> done;
    int active = 0;
    QStringList calls;
    QString effects;       // file of effects (kill tests)
    QString flagsFile;     // file of completion flags (kill tests)
    QString folder;        // a folder the archive step writes archives of
    std::set<QString> failing;   // "id:step"
    std::set<QString> throwing;  // "id:step"
    std::function<void()> onMaintenance;
    bool hostOpens = true;
    int hostOpened = 0;
    QMap<int, QString> unfetched; // a company's days not fetched from the host
    bool updatePending = false;
    bool fullCheck = false;
    std::function<void(TLogFile&)> dataUpdater; // a real updater (kill tests)
    QList<QPair<int, bool>> flags;
    std::function<bool(TLogFile&)> host;

    bool step(const QString& name) {
        const QString key = QString::number(active) + ':' + name;
        calls << key;
        if (throwing.count(key))
            throw std::runtime_error("disk on fire");
        if (!effects.isEmpty())
            appendLine(effects, key);
        return !failing.count(key);
    }
    QList<DailyCompany> Companies() override { return list; }
    void LoadCompany(int id) override { active = id; }
    bool OvernightDone() override {
        if (!flagsFile.isEmpty())
            return TQELIniFile(0, {}, flagsFile).ReadString("FLAGS", QString::number(active), "0") == "1";
        return done[active];
    }
    void SetCompletionFlags(const QList<QPair<int, bool>>& f) override {
        flags = f;
        for (const auto& [id, value] : f) {
            done[id] = value;
            if (!flagsFile.isEmpty())
                TQELIniFile(0, {}, flagsFile).WriteString("FLAGS", QString::number(id), value ? "1" : "0");
        }
    }
    void CloseTables() override {}
    bool Backup(const QString& date, bool final, TLogFile&) override {
        if (!folder.isEmpty()) {
            QString error;
            const QString archive =
                folder + QString("/archives/%1/%2%3.zip").arg(active).arg(date, final ? "post" : "pre");
            if (!CompanyArchive::Write(folder + "/data", folder + "/data/Company 1", archive, error))
                throw std::runtime_error(error.toStdString());
        }
        return step(final ? "final" : "backup");
    }
    bool CheckIntegrity(TLogFile&) override { return step("integrity"); }
    bool HostOpen() override {
        ++hostOpened;
        return hostOpens;
    }
    void HostClose() override {}
    QString KeepUnfetchedRecoveries() override { return unfetched.value(active); }
    QMap<int, QStringList> changedDeals; // what a company's recoveries changed of complete deals
    bool HostCommunications(int, TLogFile& log, QStringList& changed) override {
        changed << changedDeals.value(active);
        if (host) {
            calls << QString::number(active) + ":host";
            return host(log);
        }
        return step("host");
    }
    void BundleReports(const QString&, TLogFile&) override { step("bundle"); }
    // As the program's: only a central title clerk's station synchronises.
    bool SyncInventory(int stationType, TLogFile&) override { return stationType != 2 || step("sync"); }
    bool DataMaintenance(TLogFile&) override {
        if (onMaintenance)
            onMaintenance();
        return step("maint");
    }
    void TablePurge(TLogFile&) override { step("purge"); }
    // A failing posting answers as the posting does: failed, with its reason.
    PostingOutcome postingOutcome{PostingOutcome::Posted, "Posted to WIP"};
    PostingOutcome PostAccounting(const QString& date, TLogFile&) override {
        if (!step("posting " + date))
            return {PostingOutcome::Failed, "Could not connect to Host DMS IP Address 127.0.0.1"};
        return postingOutcome;
    }
    void ClearToken() override {}
    void PurgeImageData(TLogFile&) override { calls << "images"; }
    void RunDataUpdater(bool full, TLogFile& log) override {
        fullCheck = full;
        calls << "data-updater";
        if (dataUpdater)
            dataUpdater(log);
    }
    void RunZipCodeUpdater(TLogFile&) override { calls << "zip-updater"; }
    bool UpdatePending() override { return updatePending; }
    QString trimNote; // what TrimLogs tells the night's window
    QString TrimLogs(TLogFile&) override { return trimNote; }

    QStringList callsOf(int id) const {
        QStringList out;
        for (const QString& c : calls)
            if (c.startsWith(QString::number(id) + ':'))
                out << c.mid(c.indexOf(':') + 1);
        return out;
    }
};

class RecordingView : public DailyView {
public:
    std::map<std::pair<int, int>, bool> marks; // (step, column) -> failed
    QStringList titles;
    void Mark(int step, int column, bool failed) override { marks[{step, column}] = failed; }
    void SetTitle(const QString& t) override { titles << t; }
    void ShowSummary(const QStringList& f, const QStringList& n) override {
        failures = f;
        notes = n;
    }
    void ShowWaiting(const QString& text) override {
        waiting << text;
        if (onWaiting)
            onWaiting(text);
    }
    QStringList failures, notes, waiting;
    // Told what the run waits for, as the window shows it.
    std::function<void(const QString&)> onWaiting;
};

QList<DailyCompany> companies(int n) {
    QList<DailyCompany> list;
    for (int i = 1; i <= n; ++i)
        list.append({i, QString("Company %1").arg(i)});
    return list;
}

const QDateTime kScheduled(QDate(2026, 3, 15), QTime(0, 0, 1));

class DailyProcessingTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    QString journalFile() const { return dir_.filePath("DailyRun.ini"); }
    QString lockFile() const { return dir_.filePath("DailyRun.lck"); }
    QString logText() const { return QString::fromUtf8(testing_support::readFile(dir_.filePath("OvrNight.Log"))); }
    // A run of the station `station` (this one when empty) for `scheduled`.
    int run(FakeSteps& steps, RecordingView& view, bool forced = false, int stationType = 0,
            const QString& station = QString(), const QDateTime& scheduled = kScheduled) {
        TLogFile log(dir_.path(), "OvrNight.Log");
        TDailyJournal journal(journalFile(), station);
        TDailyProcessing p(steps, log, view, &journal);
        p.ForcedRun = forced;
        p.StationType = stationType;
        p.ProcessDate = "20260314";
        p.PostingDate = "03/14/2026";
        p.Scheduled = scheduled;
        p.LockFile = lockFile();
        p.Station = station;
        const int result = p.Execute();
        flags_ = p.FailureFlags;
        return result;
    }
    QStringList flags_;
};

const QStringList kAllSteps{"backup", "integrity", "host", "bundle", "maint", "purge", "final", "posting 03/14/2026"};

TEST_F(DailyProcessingTest, SecondCompanyFailsItsBackupAndIsTheOnlyOneRunNextTime) {
    FakeSteps steps;
    steps.list = companies(2);
    steps.failing = {"2:backup"};
    RecordingView view;
    EXPECT_EQ(run(steps, view), 2);
    EXPECT_EQ(view.marks[std::make_pair(0, 2)], false);
    EXPECT_EQ(view.marks[std::make_pair(0, 1)], true);
    EXPECT_EQ(steps.callsOf(1), kAllSteps);
    EXPECT_EQ(steps.callsOf(2), QStringList{"backup"});
    EXPECT_EQ(flags_, (QStringList{"F", "T"}));
    EXPECT_TRUE(steps.done[1]);
    EXPECT_FALSE(steps.done[2]);
    EXPECT_TRUE(logText().contains("E") && logText().contains("Daily processing failed for Company 2"));
    EXPECT_EQ(steps.calls.count("data-updater"), 1); // the updaters run after a failure too

    // The failed journal is stale: the next run for the same schedule starts
    // anew and processes only the second company.
    steps.calls.clear();
    steps.failing.clear();
    RecordingView again;
    EXPECT_EQ(run(steps, again), 1);
    EXPECT_TRUE(steps.callsOf(1).isEmpty());
    EXPECT_EQ(steps.callsOf(2), kAllSteps);
    EXPECT_FALSE(steps.done[1]);
    EXPECT_FALSE(steps.done[2]);
}

TEST_F(DailyProcessingTest, MarksOfEightCompaniesLeaveTheFirstUnmarked) {
    FakeSteps steps;
    steps.list = companies(8);
    RecordingView view;
    EXPECT_EQ(run(steps, view), 1);
    for (int step = 0; step < 7; ++step) {
        for (int column = 1; column <= 7; ++column)
            EXPECT_EQ(view.marks.count({step, column}), 1u) << step << ' ' << column;
        EXPECT_EQ(view.marks.count({step, 8}), 0u);
    }
    EXPECT_EQ(steps.callsOf(1), kAllSteps); // worked, only not marked
    EXPECT_EQ(view.titles.last(), "Daily Processing Complete");
}

TEST_F(DailyProcessingTest, StationTypeDecidesTheHostStep) {
    struct Case {
        int stationType;
        bool opens;
        int opened;
        bool hostCalled;
    } cases[] = {{4, true, 0, false}, {2, true, 1, true}, {0, false, 1, false}};
    for (const Case& c : cases) {
        QFile::remove(journalFile());
        FakeSteps steps;
        steps.list = companies(2);
        steps.hostOpens = c.opens;
        RecordingView view;
        EXPECT_EQ(run(steps, view, false, c.stationType), 1) << c.stationType;
        EXPECT_EQ(steps.hostOpened, c.opened);
        EXPECT_EQ(steps.callsOf(1).contains("host"), c.hostCalled);
        EXPECT_EQ(steps.callsOf(2).contains("final"), true); // a host session that does not open fails nobody
    }
}

// A deal the station held complete that a company's recoveries changed is
// named in the night's window, company by company, as a note: the night
// itself did its work ("Daily Processing Complete"). Named also when the
// company's host step then failed; the daily log keeps the same lines.
TEST_F(DailyProcessingTest, CompleteDealsTheRecoveriesChangedAreNotesOfTheNight) {
    const QString pending = "Deal A0000001 was Complete at this station and is now Pending by the host's record.";
    const QString voided = "Deal B0000001 was Complete at this station and is now Void by the host's record.";
    for (const bool secondFails : {false, true}) {
        QFile::remove(journalFile());
        FakeSteps steps;
        steps.list = companies(2);
        steps.changedDeals[1] = {pending};
        steps.changedDeals[2] = {voided};
        if (secondFails) steps.failing.insert("2:host");
        RecordingView view;
        run(steps, view);
        EXPECT_EQ(view.notes, (QStringList{"Company 1 - Host Communications: " + pending,
                                           "Company 2 - Host Communications: " + voided}))
            << secondFails;
        EXPECT_EQ(view.titles.last(),
                  secondFails ? "Daily Processing Failed" : "Daily Processing Complete");
        EXPECT_TRUE(logText().contains("Company 1 - Host Communications: " + pending)) << logText().toStdString();
    }
}

// A step that does not stop its company (the final archive, the posting)
// and fails is marked failed and named with its reason; "Complete" shows
// only when every step did its work. The run itself succeeds (the schedule
// moves on); a failed posting is not journaled, so a resumed run tries it
// again.
TEST_F(DailyProcessingTest, AFailedPostingOrFinalArchiveIsMarkedAndNamed) {
    const QString posting = "Company 1 - Accounting Interface: Could not connect to Host DMS IP Address 127.0.0.1. "
                            "Post 03/14/2026 from the Accounting List once the cause is mended.";
    const struct Case {
        const char* what;
        std::set<QString> failing;
        PostingOutcome outcome;
        int failedStep; // -1: none
        QStringList failures, notes;
        const char* title;
    } cases[] = {
        {"posted", {}, {PostingOutcome::Posted, "Posted to WIP"}, -1, {}, {}, "Daily Processing Complete"},
        {"not posting overnight", {}, {}, -1, {}, {}, "Daily Processing Complete"},
        {"nothing to post",
         {},
         {PostingOutcome::NothingToPost, "No transactions were processed on 03/14/2026."},
         -1,
         {},
         {"Company 1 - Accounting Interface: nothing posted. No transactions were processed on 03/14/2026."},
         "Daily Processing Complete"},
        {"posting failed", {"1:posting 03/14/2026"}, {}, 7, {posting}, {}, "Daily Processing Finished With Errors"},
        // The night's posting met an entry a cut attempt may have left open:
        // posted, and the window says so.
        {"posted after a cut attempt",
         {},
         {PostingOutcome::Posted,
          "Posted to WIP",
          {"A journal entry of 03/14/2026 may be open on the DMS from the attempt of 03/14/2026 at 16:02:11: look "
           "for it on the DMS."}},
         -1,
         {},
         {"Company 1 - Accounting Interface: A journal entry of 03/14/2026 may be open on the DMS from the attempt of "
          "03/14/2026 at 16:02:11: look for it on the DMS."},
         "Daily Processing Complete"},
        {"final archive failed",
         {"1:final"},
         {PostingOutcome::Posted, "Posted to WIP"},
         6,
         {"Company 1 - Final Backup: failed (the daily log has the details)"},
         {},
         "Daily Processing Finished With Errors"},
    };
    for (const Case& c : cases) {
        QFile::remove(journalFile());
        FakeSteps steps;
        steps.list = companies(1);
        steps.failing = c.failing;
        steps.postingOutcome = c.outcome;
        RecordingView view;
        EXPECT_EQ(run(steps, view), 1) << c.what;
        EXPECT_EQ(steps.callsOf(1), kAllSteps) << c.what; // the posting follows a failed final archive
        EXPECT_EQ(view.failures, c.failures) << c.what;
        EXPECT_EQ(view.notes, c.notes) << c.what;
        EXPECT_EQ(view.titles.last(), c.title) << c.what;
        for (int step : {int(TDailyProcessing::FinalBackupStep), int(TDailyProcessing::AccountingStep)}) {
            if (step == c.failedStep)
                EXPECT_EQ(view.marks[std::make_pair(step, 1)], true) << c.what;
            else if (step == TDailyProcessing::FinalBackupStep || c.outcome.kind != PostingOutcome::NotRun)
                EXPECT_EQ(view.marks[std::make_pair(step, 1)], false) << c.what << " " << step;
            else
                EXPECT_EQ(view.marks.count({step, 1}), 0u) << c.what;
        }
        EXPECT_EQ(TDailyJournal(journalFile()).StepDone(1, "posting"), c.failedStep != 7) << c.what;
        EXPECT_EQ(flags_, QStringList{"F"}) << c.what;
    }
}

TEST_F(DailyProcessingTest, ForcedRunOnlyUpdatesAndKeepsNoJournal) {
    FakeSteps steps;
    steps.list = companies(2);
    RecordingView view;
    EXPECT_EQ(run(steps, view, true), 1);
    EXPECT_EQ(steps.calls, (QStringList{"data-updater", "zip-updater"}));
    EXPECT_TRUE(steps.fullCheck);
    EXPECT_FALSE(QFile::exists(journalFile()));
    EXPECT_EQ(view.titles.last(), "Processing Complete");
}

TEST_F(DailyProcessingTest, AThrowingStepFailsItsCompanyOnly) {
    FakeSteps steps;
    steps.list = companies(2);
    steps.throwing = {"1:maint"};
    RecordingView view;
    EXPECT_EQ(run(steps, view), 2);
    EXPECT_EQ(steps.callsOf(1), (QStringList{"backup", "integrity", "host", "bundle", "maint"}));
    EXPECT_EQ(steps.callsOf(2), kAllSteps);
    EXPECT_TRUE(logText().contains("Daily processing failed for Company 1: disk on fire"));
    EXPECT_EQ(view.marks[std::make_pair(4, 2)], true);
}

TEST_F(DailyProcessingTest, QuestionsAndMessagesGoToTheLog) {
    FakeSteps steps;
    steps.list = companies(1);
    plat::ScopedScriptedUi screen;
    plat::UiButton answers[2];
    steps.onMaintenance = [&] {
        plat::ui().showMessage("Company folder missing", plat::MsgIcon::Error, {});
        answers[0] = plat::ui().ask("Return the inventory?", plat::MsgIcon::Confirmation,
                                    plat::BtnYes | plat::BtnNo, plat::BtnYes);
        answers[1] = plat::ui().ask("Go on?", plat::MsgIcon::None, plat::BtnOk, plat::BtnOk);
    };
    RecordingView view;
    EXPECT_EQ(run(steps, view), 1);
    EXPECT_EQ(answers[0], plat::BtnNo);
    EXPECT_EQ(answers[1], plat::BtnOk);
    EXPECT_TRUE(screen->shown().isEmpty());
    const QString log = logText();
    EXPECT_TRUE(log.contains("Company folder missing"));
    EXPECT_TRUE(log.contains("Return the inventory? - answered No"));
    EXPECT_EQ(&plat::ui(), &screen.get()); // the screen's UI is back after the run
}

// The same under the program's own widget UI: no dialog ever opens (a watcher
// would close one and count it), the run completes, the texts are logged.
TEST_F(DailyProcessingTest, UnderTheWidgetUiNoDialogOpens) {
    FakeSteps steps;
    steps.list = companies(2);
    WidgetUi widgets;
    plat::setUi(&widgets);
    int dialogs = 0;
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++dialogs;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    });
    watcher.start();
    plat::UiButton answer = plat::BtnYes;
    steps.onMaintenance = [&] {
        plat::ui().showMessage("Company directory not found!  Contact QEL Customer Support.", plat::MsgIcon::Error, {});
        plat::ui().showMessage("Error in TRecUtils: the deal could not be read", plat::MsgIcon::Error, {});
        answer = plat::ui().ask("Return the inventory to the host?", plat::MsgIcon::Confirmation,
                                plat::BtnYes | plat::BtnNo, plat::BtnYes);
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
    };
    RecordingView view;
    EXPECT_EQ(run(steps, view), 1);
    plat::setUi(nullptr);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(answer, plat::BtnNo);
    const QString log = logText();
    EXPECT_EQ(log.count("Company directory not found!"), 2);
    EXPECT_TRUE(log.contains("Error in TRecUtils"));
    EXPECT_TRUE(log.contains("Return the inventory to the host? - answered No"));
}

// The stations sharing a data root each run their own night. The second
// station's run (a central title clerk's) passes over what the first one's
// did for the night - each company's archives, check, recoveries, reports,
// purges and posting, the image purge and the reference updates - and runs
// its own inventory synchronisation; the daily log keeps both runs of the
// day. A station whose schedule is for an earlier night (it was off) does
// the same; the next night's run does the night's work again.
TEST_F(DailyProcessingTest, EachStationRunsItsOwnNightAndTheNightsSharedWorkOnce) {
    FakeSteps steps;
    steps.list = companies(2);
    RecordingView first;
    EXPECT_EQ(run(steps, first, false, 0, "ONE"), 1);
    EXPECT_EQ(steps.callsOf(1), kAllSteps);
    EXPECT_EQ(steps.callsOf(2), kAllSteps);
    EXPECT_EQ(steps.calls.count("images"), 1);
    EXPECT_EQ(steps.calls.count("data-updater"), 1);

    steps.calls.clear();
    RecordingView second;
    EXPECT_EQ(run(steps, second, false, 2, "TWO"), 1);
    EXPECT_EQ(steps.calls, (QStringList{"1:sync", "2:sync"}));
    EXPECT_EQ(second.titles.last(), "Daily Processing Complete");
    // Every step of both companies shows done.
    for (int step = 0; step < TDailyProcessing::StepCount; ++step)
        for (int column : {1, 2})
            EXPECT_EQ(second.marks.count({step, column}), 1u) << step << " " << column;
    const QString log = logText();
    EXPECT_EQ(log.count("Start daily processing"), 2) << log.toStdString();
    EXPECT_TRUE(log.contains("Station: ONE") && log.contains("Station: TWO")) << log.toStdString();
    EXPECT_TRUE(log.contains("Company 2 - Data Maintenance: done earlier for this night")) << log.toStdString();
    EXPECT_TRUE(TDailyJournal(journalFile(), "ONE").SucceededFor(kScheduled));
    EXPECT_TRUE(TDailyJournal(journalFile(), "TWO").SucceededFor(kScheduled));

    steps.calls.clear();
    RecordingView late;
    EXPECT_EQ(run(steps, late, false, 2, "THREE", kScheduled.addDays(-3)), 1);
    EXPECT_EQ(steps.calls, (QStringList{"1:sync", "2:sync"}));

    steps.calls.clear();
    RecordingView next;
    EXPECT_EQ(run(steps, next, false, 0, "TWO", kScheduled.addDays(1)), 1);
    EXPECT_EQ(steps.callsOf(1), kAllSteps);
    EXPECT_EQ(steps.calls.count("data-updater"), 1);
}

// A step that failed is not the night's done work: the host step whose
// session did not open and a final archive that failed are run again by the
// next station's run - of the same night or of an earlier one (a station
// that was off) - and the failed run does not say "Complete". Once a run
// did them they are passed over.
TEST_F(DailyProcessingTest, AFailedStepIsRunAgainByTheNextStationsRun) {
    const struct {
        const char* what;
        QDateTime secondNight;
    } cases[] = {{"the same night", kScheduled}, {"an earlier night", kScheduled.addDays(-1)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(journalFile());
        QFile::remove(dir_.filePath("OvrNight.Log"));
        FakeSteps steps;
        steps.list = companies(2);
        steps.hostOpens = false;
        steps.failing = {"1:final"};
        steps.unfetched = {{1, "03/13/2026 through 03/14/2026"}, {2, "03/14/2026"}};
        RecordingView first;
        EXPECT_EQ(run(steps, first, false, 0, "ONE"), 1);
        EXPECT_EQ(first.titles.last(), "Daily Processing Finished With Errors");
        ASSERT_EQ(first.failures.size(), 2) << first.failures.join('\n').toStdString();
        EXPECT_TRUE(first.failures[0].startsWith("Host Communications: the session with the host did not open"))
            << first.failures[0].toStdString();
        // The days whose transactions are still to be fetched are named, and
        // how to fetch them.
        EXPECT_TRUE(first.failures[0].contains("The next daily processing asks the host for the transactions of "
                                               "these days again (Company 1: 03/13/2026 through 03/14/2026; "
                                               "Company 2: 03/14/2026); to fetch them now, list them with Tools, "
                                               "Transaction List... from and to those dates, then Recover."))
            << first.failures[0].toStdString();
        EXPECT_TRUE(first.failures[1].startsWith("Company 1 - Final Backup: ")) << first.failures[1].toStdString();

        steps.calls.clear();
        steps.hostOpens = true;
        steps.failing.clear();
        RecordingView second;
        EXPECT_EQ(run(steps, second, false, 0, "TWO", c.secondNight), 1);
        EXPECT_EQ(steps.callsOf(1), (QStringList{"host", "final"}));
        EXPECT_EQ(steps.callsOf(2), QStringList{"host"});
        EXPECT_EQ(second.titles.last(), "Daily Processing Complete");
        EXPECT_FALSE(second.marks.at({TDailyProcessing::HostStep, 1}));
        const QString log = logText();
        EXPECT_FALSE(log.contains("Host Communications: done earlier")) << log.toStdString();
        EXPECT_FALSE(log.contains("Company 1 - Final Backup: done earlier")) << log.toStdString();
        EXPECT_TRUE(log.contains("Company 2 - Final Backup: done earlier")) << log.toStdString();

        steps.calls.clear();
        RecordingView third;
        EXPECT_EQ(run(steps, third, false, 0, "THREE"), 1);
        EXPECT_TRUE(steps.calls.isEmpty()) << steps.calls.join(' ').toStdString();
        EXPECT_TRUE(logText().contains("Company 1 - Host Communications: done earlier for this night"));
    }
}

// A station whose night comes while another station's nightly run is under
// way waits for it, saying for what, and goes on once it has ended.
TEST_F(DailyProcessingTest, ARunWaitsForAnotherStationsNightlyRun) {
    plat::StationLock other(lockFile());
    ASSERT_TRUE(other.tryLock(0));
    FakeSteps steps;
    steps.list = companies(1);
    RecordingView view;
    // The other station's run ends once this one shows that it waits.
    view.onWaiting = [&other](const QString& text) {
        if (!text.isEmpty())
            other.unlock();
    };
    EXPECT_EQ(run(steps, view, false, 0, "TWO"), 1);
    ASSERT_EQ(view.waiting.size(), 2);
    EXPECT_TRUE(view.waiting[0].startsWith("Waiting for the daily processing of another station to finish.\nHeld by"))
        << view.waiting[0].toStdString();
    EXPECT_EQ(view.waiting[1], "");
    EXPECT_EQ(steps.callsOf(1), kAllSteps);
}

// The wait for another station's night is the window thread's one way to
// wait: the window thread turns on meanwhile (the other station's run ends
// from a timer of it) and counts as waiting, and the clerk's click
// meanwhile reaches its window after the wait, not during it.
TEST_F(DailyProcessingTest, TheWaitForAnotherStationsNightHoldsTheClerksInput) {
    plat::StationLock other(lockFile());
    ASSERT_TRUE(other.tryLock(0));
    FakeSteps steps;
    steps.list = companies(1);
    RecordingView view;
    struct ClickCounter : QObject {
        int presses = 0;
        bool event(QEvent* e) override {
            if (e->type() == QEvent::MouseButtonPress)
                ++presses;
            return QObject::event(e);
        }
    } window;
    bool waiting = false;
    int pressesDuringTheWait = -1;
    view.onWaiting = [&](const QString& text) {
        if (text.isEmpty())
            return;
        QTimer::singleShot(0, [&] {
            waiting = plat::offThreadWorkRunning();
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &press);
            pressesDuringTheWait = window.presses;
            other.unlock();
        });
    };
    EXPECT_EQ(run(steps, view, false, 0, "TWO"), 1);
    EXPECT_TRUE(waiting);
    EXPECT_EQ(pressesDuringTheWait, 0);
    EXPECT_EQ(view.waiting.value(1), "");
    EXPECT_EQ(steps.callsOf(1), kAllSteps);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.presses, 1);
}

// Whatever lies at the journal or at the nightly lock where a plain file
// belongs (a folder, a named pipe nobody writes, a link to a device), the run
// returns at once without waiting on it: the night fails with the cause named
// under the start, no step runs (none may run without its journal and lock),
// and what lies there is left as it is.
TEST_F(DailyProcessingTest, WhateverLiesAtTheJournalOrTheLockTheRunEndsNamingIt) {
    const struct Case {
        const char* what;
        bool lock;
        const char* kind;
    } cases[] = {
        {"folder", false, "(it is a folder, not a plain file)"},
        {"pipe", false, "(it is a named pipe, not a plain file)"},
        {"device", false, "(it is a device, not a plain file)"},
        {"folder", true, "(it is a folder, not a file a station writes)"},
        {"pipe", true, "(it is a named pipe, not a file a station writes)"},
        {"device", true, "(it is a link, not a file a station writes)"},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.what) + (c.lock ? " at the lock" : " at the journal");
        const QString path = c.lock ? lockFile() : journalFile();
        const QByteArray native = QFile::encodeName(path);
        if (QString(c.what) == "folder") {
            ASSERT_TRUE(QDir().mkpath(path + "/inside")) << name;
        } else if (QString(c.what) == "pipe") {
            ASSERT_EQ(::mkfifo(native.constData(), 0600), 0) << name;
        } else {
            ASSERT_EQ(::symlink("/dev/zero", native.constData()), 0) << name;
        }
        FakeSteps steps;
        steps.list = companies(2);
        RecordingView view;
        EXPECT_EQ(run(steps, view), 2) << name;
        EXPECT_TRUE(steps.calls.isEmpty()) << name << ": " << steps.calls.join(',').toStdString();
        ASSERT_EQ(view.failures.size(), 1) << name;
        EXPECT_TRUE(view.failures[0].startsWith("Start of Daily Processing: ")) << view.failures[0].toStdString();
        EXPECT_TRUE(view.failures[0].contains(QDir::toNativeSeparators(path))) << view.failures[0].toStdString();
        EXPECT_TRUE(view.failures[0].contains(c.kind)) << view.failures[0].toStdString();
        EXPECT_TRUE(view.failures[0].contains("Tonight's run did not start", Qt::CaseInsensitive))
            << view.failures[0].toStdString();
        EXPECT_EQ(view.titles.value(view.titles.size() - 1), "Daily Processing Failed") << name;
        EXPECT_TRUE(view.waiting.isEmpty()) << name;
        EXPECT_TRUE(logText().contains("Failed: Start of Daily Processing: ")) << name;
        // Left as it is.
        struct stat st {};
        ASSERT_EQ(::lstat(native.constData(), &st), 0) << name;
        if (QString(c.what) == "folder")
            EXPECT_TRUE(QFileInfo::exists(path + "/inside")) << name;
        else
            EXPECT_EQ(st.st_mode & S_IFMT, QString(c.what) == "pipe" ? mode_t(S_IFIFO) : mode_t(S_IFLNK)) << name;
        if (QString(c.what) == "folder")
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

TEST_F(DailyProcessingTest, AJournaledSuccessReturnsAtOnce) {
    FakeSteps steps;
    steps.list = companies(1);
    RecordingView view;
    EXPECT_EQ(run(steps, view), 1);
    steps.calls.clear();
    EXPECT_TRUE(TDailyJournal(journalFile()).SucceededFor(kScheduled));
    EXPECT_EQ(run(steps, view), 1);
    EXPECT_TRUE(steps.calls.isEmpty());
}

// ---- the recovery list --------------------------------------------------------------------------

TEST_F(DailyProcessingTest, RecoveryListCases) {
    const QDate today(2026, 3, 15);
    struct Case {
        const char* name;
        QStringList file;      // empty: no file
        QStringList hostList;  // what the host lists
        int stationType;
        bool requested;
        QStringList refilled;
        QString logLine;
        QDate last = QDate(2026, 3, 10); // the last run
    } cases[] = {
        {"today's list reused", {"20260315", "C0000001"}, {"X"}, 0, false, {"C0000001"},
         "Adding 1 control numbers to REGTCOMM"},
        {"stale list fetched anew", {"20260314", "C0000001"}, {"C0000007"}, 0, true, {"C0000007"}, ""},
        {"date only", {"20260315"}, {}, 0, false, {}, "No control numbers remaining in RLST.  Skipping RCVRs."},
        {"three controls", {}, {"C1", "C2", "C3"}, 0, true, {"C1", "C2", "C3"},
         "Adding 3 control numbers to REGTCOMM for: RegtComm.DB"},
        {"remote clerk discards", {}, {"C1", "KEEPOUT", "C3"}, 3, true, {"C1", "C3"},
         "Discarding existing control number: KEEPOUT"},
        {"last run yesterday", {}, {"C1"}, 0, true, {"C1"}, "Adding 1 control numbers", today.addDays(-1)},
        // Run again the day of the last run: no day through yesterday is left
        // to ask about, and a host asked for such a range refuses it.
        {"last run today", {}, {"C1"}, 0, false, {}, "No control numbers remaining in RLST.  Skipping RCVRs.", today},
    };
    for (const Case& c : cases) {
        const QString listFile = dir_.filePath("RCVRLIST.TXT");
        QFile::remove(listFile);
        QFile::remove(dir_.filePath("OvrNight.Log"));
        if (!c.file.isEmpty())
            TRecovery::SavePendingList(c.file, listFile);
        bool requested = false;
        QDate from, to;
        QStringList refilled{"unset"};
        TDailySteps::RecoveryIo io;
        io.requestList = [&](QStringList& controls, const QDate& f, const QDate& t) {
            requested = true;
            from = f, to = t;
            controls = c.hostList;
            return true;
        };
        io.discard = [](const QString& control) { return control == "KEEPOUT"; };
        io.refill = [&](const QStringList& controls) { refilled = controls; };
        io.send = [&](QStringList* pending) {
            while (pending->size() > 1)
                pending->removeLast();
            return false;
        };
        TLogFile log(dir_.path(), "OvrNight.Log");
        EXPECT_TRUE(TDailySteps::RunRecoveryList(listFile, c.stationType, today, c.last, io, log)) << c.name;
        EXPECT_EQ(requested, c.requested) << c.name;
        if (c.requested) {
            EXPECT_EQ(from, c.last);
            EXPECT_EQ(to, today.addDays(-1));
        }
        EXPECT_EQ(refilled, c.refilled) << c.name;
        EXPECT_TRUE(logText().contains(c.logLine)) << c.name << logText().toStdString();
        EXPECT_EQ(readLines(listFile), QStringList{"20260315"}) << c.name;
    }
}

// ---- image purge and log size ---------------------------------------------------------------

TEST_F(DailyProcessingTest, ImagePurgeDeletesOldFoldersOnly) {
    const QString root = dir_.filePath("ImageData");
    QDir().mkpath(root + "/OLD1/sub");
    QDir().mkpath(root + "/NEW1");
    QDir().mkpath(dir_.filePath("elsewhere"));
    appendLine(dir_.filePath("elsewhere/keep.txt"), "x");
    appendLine(root + "/OLD1/sub/page.tif", "x");
    appendLine(root + "/loose.txt", "x");
    QFile::link(dir_.filePath("elsewhere"), root + "/OLD1/link");
    QFile::link(dir_.filePath("elsewhere"), root + "/LINKED");
    // The run's time is the time the file system gave the folder just made,
    // so the ages hold whatever the machine's clock says.
    const QDateTime now = QFileInfo(root + "/NEW1").lastModified();
    ASSERT_TRUE(testing_support::setEntryAge(root + "/OLD1", 40 * 24 * 3600));
    TLogFile log(dir_.path(), "OvrNight.Log");
    TDailySteps::PurgeImageFolders(root, 30, now, log);
    EXPECT_FALSE(QDir(root + "/OLD1").exists());
    EXPECT_TRUE(QDir(root + "/NEW1").exists());
    EXPECT_TRUE(QFile::exists(root + "/loose.txt"));
    EXPECT_TRUE(QFile::exists(dir_.filePath("elsewhere/keep.txt")));
    EXPECT_TRUE(QFileInfo(root + "/LINKED").isSymLink());
}

// A station whose clock runs ahead of the share's (a year here) deletes only
// the folders old by the share's clock too: the folder just made stays.
TEST_F(DailyProcessingTest, AStationClockAheadOfTheSharesPurgesOnlyFoldersOldByBoth) {
    const QString root = dir_.filePath("ImageData");
    QDir().mkpath(root + "/OLD1");
    QDir().mkpath(root + "/NEW1");
    ASSERT_TRUE(testing_support::setEntryAge(root + "/OLD1", 40 * 24 * 3600));
    const QDateTime stationNow = QFileInfo(root + "/NEW1").lastModified().addYears(1);
    TLogFile log(dir_.path(), "OvrNight.Log");
    TDailySteps::PurgeImageFolders(root, 30, stationNow, log);
    EXPECT_FALSE(QDir(root + "/OLD1").exists());
    EXPECT_TRUE(QDir(root + "/NEW1").exists());
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"NEW1"});
}

// Above the limit the logs keep 0.9 of it together: the night's own log
// whole, a log within its even share of the rest whole, and each log over
// its share its newest lines up to it (the recent errors), every line of
// tonight included.
TEST_F(DailyProcessingTest, LogsAboveTheLimitKeepTheirNewestLinesAndTheNightsLogWhole) {
    const QString logs = dir_.filePath("LOGS");
    QDir().mkpath(logs);
    // A hundred bytes a line, stamped as the logs stamp their lines.
    const auto line = [](const char* stamp, int i) {
        QByteArray text = QByteArray(stamp) + "  E  line " + QByteArray::number(i).rightJustified(6, '0') + ' ';
        return text + QByteArray(98 - text.size(), 'x') + "\r\n";
    };
    const auto lines = [&](const char* stamp, int from, int count) {
        QByteArray out;
        for (int i = from; i < from + count; ++i)
            out += line(stamp, i);
        return out;
    };
    const char* yesterday = "03/14/2026 1:00:00 PM";
    const char* tonight = "03/15/2026 12:00:30 AM";
    const QByteArray nightLog = "Log File - 03/15/2026 12:00:01 AM\r\n"
                                "03/15/2026 12:00:01 AM     Start daily processing\r\n"
                                "03/15/2026 12:00:01 AM     Station: ONE\r\n" +
                                lines(tonight, 0, 20);
    const QByteArray errorsOfTonight = lines(tonight, 900000, 600);
    const std::map<QString, QByteArray> before{
        {"Error.log", lines(yesterday, 0, 30000) + errorsOfTonight},
        {"Restore.log", lines(yesterday, 0, 15000)},
        {"TableUpdate.Log", lines(yesterday, 0, 1000)},
        {"OvrNight.Log", nightLog},
    };
    const qint64 sizeBefore = 3060000 + 1500000 + 100000 + nightLog.size();

    const struct {
        int maxMegabytes;
        std::set<QString> whole; // the logs left as they were
        qint64 errorShare;       // what Error.log may keep at most
    } cases[] = {
        {5, {"Error.log", "Restore.log", "TableUpdate.Log", "OvrNight.Log"}, 0},
        // 3.6 MB to share: TableUpdate.Log and Restore.log within their shares.
        {4, {"Restore.log", "TableUpdate.Log", "OvrNight.Log"}, 3600000 - nightLog.size() - 1500000 - 100000},
        // 0.9 MB: Restore.log cut as well, to the same share as Error.log.
        {1, {"TableUpdate.Log", "OvrNight.Log"}, (900000 - nightLog.size() - 100000) / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxMegabytes);
        for (const auto& [name, bytes] : before)
            testing_support::writeFile(logs + '/' + name, bytes);
        qint64 total = 0;
        EXPECT_EQ(TDailySteps::TrimLogSet(logs, c.maxMegabytes, total), c.whole.size() < before.size());
        EXPECT_EQ(total, sizeBefore);
        for (const auto& [name, bytes] : before) {
            const QByteArray kept = testing_support::readFile(logs + '/' + name);
            if (c.whole.count(name)) {
                EXPECT_EQ(kept, bytes) << name.toStdString();
                continue;
            }
            // The newest whole lines, as many as the share holds.
            EXPECT_LE(kept.size(), c.errorShare) << name.toStdString();
            EXPECT_GT(kept.size(), c.errorShare - 100) << name.toStdString();
            EXPECT_TRUE(bytes.endsWith(kept)) << name.toStdString();
            EXPECT_TRUE(kept.startsWith("03/1")) << name.toStdString();
        }
        EXPECT_TRUE(testing_support::readFile(logs + "/Error.log").endsWith(errorsOfTonight));
    }

    // The night's errors over the share stay, with none of the older lines.
    testing_support::writeFile(logs + "/Error.log", lines(yesterday, 0, 30000) + lines(tonight, 900000, 9000));
    qint64 total = 0;
    EXPECT_TRUE(TDailySteps::TrimLogSet(logs, 1, total));
    EXPECT_EQ(testing_support::readFile(logs + "/Error.log"), lines(tonight, 900000, 9000));
    EXPECT_EQ(testing_support::readFile(logs + "/OvrNight.Log"), nightLog);
}

// The logs the night could not keep to their size (a size to retain below
// 1 MB found in the store) are a note of the night's window, not a failure.
TEST_F(DailyProcessingTest, LogsNotKeptToTheirSizeAreANoteOfTheNightsWindow) {
    FakeSteps steps;
    steps.list = companies(1);
    steps.trimNote = "The log file size to retain (0 MB) is below 1 MB: the logs were not trimmed. Set it in "
                     "Options, General.";
    RecordingView view;
    EXPECT_EQ(run(steps, view), 1);
    EXPECT_TRUE(view.failures.isEmpty()) << view.failures.join('|').toStdString();
    EXPECT_EQ(view.notes, QStringList{"Logs: " + steps.trimNote});
    EXPECT_EQ(view.titles.last(), "Daily Processing Complete");
    EXPECT_TRUE(logText().contains("Logs: " + steps.trimNote));
}

// A log the night trims keeps its header line in front of its newest lines;
// a limit below 1 MB (Options refuses it; a store edited by hand may hold
// it) trims nothing.
TEST_F(DailyProcessingTest, ATrimmedLogKeepsItsHeaderAndALimitBelowOneMegabyteTrimsNothing) {
    const QString logs = dir_.filePath("LOGS");
    QDir().mkpath(logs);
    const QByteArray header = "Log File - 03/01/2026 9:00:00 AM\r\n";
    QByteArray restore = header;
    for (int i = 0; i < 15000; ++i) {
        const QByteArray text = "03/14/2026 1:00:00 PM     restored " + QByteArray::number(i).rightJustified(6, '0');
        restore += text + QByteArray(98 - text.size(), 'x') + "\r\n";
    }
    for (const int limit : {0, -3, 1}) {
        SCOPED_TRACE(limit);
        testing_support::writeFile(logs + "/Restore.log", restore);
        qint64 total = 0;
        EXPECT_EQ(TDailySteps::TrimLogSet(logs, limit, total), limit >= 1);
        const QByteArray kept = testing_support::readFile(logs + "/Restore.log");
        if (limit < 1) {
            EXPECT_EQ(kept, restore);
            continue;
        }
        EXPECT_TRUE(kept.startsWith(header));
        EXPECT_LE(kept.size(), 900000);
        EXPECT_GT(kept.size(), 900000 - 100);
        EXPECT_TRUE(restore.endsWith(kept.mid(header.size())));
        EXPECT_TRUE(kept.mid(header.size()).startsWith("03/14/2026 1:00:00 PM     restored "));
    }
}

// ---- kill safety ------------------------------------------------------------------------------

struct KillPoint {
    const char* where;
    int index;
};
KillPoint gKill{nullptr, 0};
int gHits = 0;

// One log-on's run in a child process: the main window's runner (a journaled
// success returns at once), then the schedule moved on success.
void childRun(const QString& dirPath, bool withHost) {
    FakeSteps steps;
    steps.list = companies(2);
    steps.effects = dirPath + "/effects.txt";
    steps.flagsFile = dirPath + "/flags.ini";
    steps.folder = dirPath;
    if (withHost) {
        steps.host = [&steps, dirPath](TLogFile& log) {
            TDailySteps::RecoveryIo io;
            io.requestList = [](QStringList& controls, const QDate&, const QDate&) {
                controls = {"R1", "R2", "R3"};
                return true;
            };
            io.refill = [](const QStringList&) {};
            io.send = [&steps, dirPath](QStringList* pending) {
                const QString listFile = dirPath + QString("/RCVRLIST%1.TXT").arg(steps.active);
                while (pending->size() > 1) {
                    appendLine(dirPath + "/effects.txt", QString("%1:recovered %2").arg(steps.active).arg(pending->at(1)));
                    pending->removeAt(1);
                    TRecovery::SavePendingList(*pending, listFile);
                    if (gKill.where && QByteArray(gKill.where) == "deal" && steps.active == 1)
                        ::kill(::getpid(), SIGKILL);
                }
                return false;
            };
            return TDailySteps::RunRecoveryList(dirPath + QString("/RCVRLIST%1.TXT").arg(steps.active), 0,
                                                QDate(2026, 3, 14), QDate(2026, 3, 13), io, log);
        };
    }
    TDailyProcessing::StepHook = [](const char* where, int index) {
        if (gKill.where && QByteArray(where) == gKill.where && index == gKill.index)
            ::kill(::getpid(), SIGKILL);
    };
    // The reference update: the sample Make and Lien files published by the
    // stand-in, loaded into the child's own Make and Lien tables.
    HostStandIn standIn(dirPath + "/standin");
    ScopedHostLink link(standIn);
    steps.dataUpdater = [dirPath](TLogFile& log) {
        TQelDataUpdater updater(dirPath + "/AppData/");
        updater.Log = &log;
        updater.StateCode = "MD";
        db::Table make(dirPath + "/tbls", "Make");
        db::Table lien(dirPath + "/tbls", "Lien");
        updater.FindTable = [&](const QString& name) -> db::Table* {
            return name == "MakeTbl" ? &make : name == "LienTbl" ? &lien : nullptr;
        };
        updater.Run();
        appendLine(dirPath + "/effects.txt",
                   QString("make rows %1").arg(db::Database::atPath(dirPath + "/tbls").scalar("select count(*) from Make").toInt()));
    };
    TQelDataUpdater::AfterLoad = [](const QString& type) {
        if (gKill.where && QByteArray(gKill.where) == "make-load" && type == "Make")
            ::kill(::getpid(), SIGKILL);
    };
    TExecuteUpdate::AfterRow = [](int line) {
        if (gKill.where && QByteArray(gKill.where) == "updater-load" && line == 10)
            ::kill(::getpid(), SIGKILL);
    };
    CompanyArchive::BeforeRename = [](const QString&) {
        if (gKill.where && QByteArray(gKill.where) == "archive" && ++gHits == 2)
            ::kill(::getpid(), SIGKILL);
    };
    QDir().mkpath(dirPath + "/data/Company 1");
    appendLine(dirPath + "/data/Company 1/RCVRLIST.TXT", "deal");
    TQELIniFile schedule(0, {}, dirPath + "/schedule.ini");
    const QDateTime scheduled = QDateTime::fromString(schedule.ReadString("S", "Next", kScheduled.toString(Qt::ISODate)), Qt::ISODate);
    TDailyJournal journal(TDailyJournal::FileIn(dirPath));
    int result = 1;
    if (!journal.SucceededFor(scheduled)) {
        TLogFile log(dirPath, "OvrNight.Log");
        RecordingView view;
        TDailyProcessing p(steps, log, view, &journal);
        p.ProcessDate = "20260314";
        p.PostingDate = "03/14/2026";
        p.Scheduled = scheduled;
        result = p.Execute();
    }
    if (result == 1) {
        schedule.WriteString("S", "Next", scheduled.addDays(1).toString(Qt::ISODate));
        appendLine(dirPath + "/effects.txt", "schedule moved");
    }
}

// The stand-in's published reference files and the tables they load into
// (Make holds one old row).
void prepareReferenceUpdate(const QString& dirPath) {
    if (QDir(dirPath + "/AppData").exists())
        return;
    QDir().mkpath(dirPath + "/AppData");
    QDir().mkpath(dirPath + "/tbls");
    testing_support::writeFile(dirPath + "/AppData/QelFiles_j.ini", "[QelFileTypes]\r\nFileTypeCount=0\r\n");
    QString error;
    HostStandIn standIn(dirPath + "/standin");
    ASSERT_TRUE(ReferenceUpdates::WriteSamplePublication(testing_support::testDataPath("../../core/data/seeds/"),
                                                         standIn.publishedFolder(), error));
    db::Database& d = db::Database::atPath(dirPath + "/tbls");
    d.execSql("create table Make (DMVMakeCode VARCHAR(5), POLKMakeCode VARCHAR(5), FullName VARCHAR(19))");
    d.execSql("create table Lien (Name VARCHAR(45), Address VARCHAR(30), City VARCHAR(20), State VARCHAR(2), "
              "Zip VARCHAR(9), LienCode VARCHAR(6), Favorite VARCHAR(1))");
    d.execSql("insert into Make values ('OLDM', 'OLDM', 'OLD MAKE')");
    db::Database::closeAll();
}

int makeRows(const QString& dirPath) {
    const int n = db::Database::atPath(dirPath + "/tbls").scalar("select count(*) from Make").toInt();
    db::Database::closeAll();
    return n;
}

int forkRun(const QString& dirPath, KillPoint kill, bool withHost) {
    prepareReferenceUpdate(dirPath);
    const pid_t child = fork();
    if (child == 0) {
        gKill = kill;
        childRun(dirPath, withHost);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

std::multiset<QString> effectsOf(const QString& dirPath) {
    std::multiset<QString> out;
    for (const QString& line : readLines(dirPath + "/effects.txt"))
        out.insert(line);
    return out;
}

bool archiveOpens(const QString& path) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z)
        return false;
    const bool hasEntry = zip_name_locate(z, "DATA/Company 1/RCVRLIST.TXT", 0) >= 0;
    zip_close(z);
    return hasEntry;
}

TEST(CompanyArchiveTest, ArchivesTheSharedAndTheCompanyFilesWithoutTheirSubfolders) {
    QTemporaryDir dir;
    const QString data = dir.filePath("DATA");
    const QString company = data + "/Company 1";
    QDir().mkpath(company + "/Backup");
    QDir().mkpath(company + "/Printer");
    QDir().mkpath(company + "/Logs");
    QDir().mkpath(data + "/Company 2");
    appendLine(company + "/Printer/20260314VOID.RPT", "report");
    appendLine(company + "/Printer/20260314TAGS.rpt", "report");
    appendLine(company + "/Printer/notes.txt", "not a report");
    appendLine(company + "/Logs/Error.log", "log");
    appendLine(company + "/RCVRLIST.TXT", "20260314");
    appendLine(data + "/LienPriv.txt", "PC0001");
    appendLine(company + "/Backup/20260301pre.zip", "old");
    appendLine(data + "/Company 2/other.txt", "another company");
    // What a restore would refuse stays out: lock files, database side
    // files, files the program does not keep there.
    appendLine(data + "/TABLES.LCK", "lock");
    appendLine(company + "/RegtComm.lck", "lock");
    appendLine(company + "/plovan.sqlite-journal", "journal");
    appendLine(data + "/plovan.sqlite-wait", "");
    appendLine(company + "/STOREIDSETUP.INI", "[S]");
    db::Database::atPath(company).execSql("CREATE TABLE Regt (Control TEXT)");
    db::Database::atPath(company).execSql("INSERT INTO Regt VALUES ('C1')");
    db::Database::atPath(data).execSql("CREATE TABLE Owner (OwnerCode TEXT)");
    QString error;
    const QString archive = company + "/Backup/20260314pre.zip";
    ASSERT_TRUE(CompanyArchive::Write(data, company, archive, error)) << error.toStdString();
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    ASSERT_NE(z, nullptr);
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        names << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
    names.sort();
    EXPECT_EQ(names, QStringList({"DATA/Company 1/Printer/20260314TAGS.rpt", "DATA/Company 1/Printer/20260314VOID.RPT",
                                  "DATA/Company 1/RCVRLIST.TXT", "DATA/Company 1/plovan.sqlite", "DATA/LienPriv.txt",
                                  "DATA/plovan.sqlite"}));
    zip_close(z);
    // Without saved reports the archive has no Printer entries.
    QFile::remove(company + "/Printer/20260314VOID.RPT");
    QFile::remove(company + "/Printer/20260314TAGS.rpt");
    const QString second = dir.filePath("elsewhere/new/x.zip"); // a folder that does not exist yet
    ASSERT_TRUE(CompanyArchive::Write(data, company, second, error)) << error.toStdString();
    z = zip_open(QFile::encodeName(second).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(zip_get_num_entries(z, 0), 4);
    EXPECT_LT(zip_name_locate(z, "DATA/Company 1/Printer/20260314VOID.RPT", 0), 0);
    zip_close(z);
    EXPECT_FALSE(CompanyArchive::Write(data, dir.filePath("missing"), archive + "x", error));
    EXPECT_FALSE(error.isEmpty());
    // A folder that is not a company's is not archived as one.
    QDir().mkpath(data + "/src");
    EXPECT_FALSE(CompanyArchive::Write(data, data + "/src", archive + "y", error));
    EXPECT_TRUE(error.contains("is not a company folder")) << error.toStdString();
    db::Database::closeAll();
}

TEST(DailyKillTest, AKilledRunIsFinishedByTheNextLogOn) {
    QTemporaryDir reference;
    ASSERT_EQ(forkRun(reference.path(), {nullptr, 0}, true), -1);
    const std::multiset<QString> expected = effectsOf(reference.path());
    ASSERT_EQ(expected.count("1:posting 03/14/2026"), 1u);
    ASSERT_EQ(expected.count("1:recovered R2"), 1u);

    const KillPoint points[] = {
        {"backup", 0}, {"integrity", 0}, {"backup", 1}, {"integrity", 1}, {"host", 0}, {"host", 1},
        {"bundle", 0}, {"maint", 0},     {"purge", 1},  {"final", 0},     {"posting", 0}, {"posting", 1},
        {"images", -1}, {"flags", -1},   {"updaters", -1}, {"result", -1}, {"deal", 0}, {"archive", 0},
        {"updater-load", -1}, {"make-load", -1},
    };
    const int loadedMakes = makeRows(reference.path());
    ASSERT_GT(loadedMakes, 90);
    ASSERT_EQ(expected.count(QString("make rows %1").arg(loadedMakes)), 1u);
    for (const KillPoint& point : points) {
        SCOPED_TRACE(std::string(point.where) + " " + std::to_string(point.index));
        QTemporaryDir dir;
        ASSERT_EQ(forkRun(dir.path(), point, true), SIGKILL);
        // A load cut off mid-way or before its commit leaves Make as it was.
        if (QByteArray(point.where).endsWith("load")) {
            EXPECT_EQ(makeRows(dir.path()), 1);
        }
        ASSERT_EQ(forkRun(dir.path(), {nullptr, 0}, true), -1);
        EXPECT_EQ(makeRows(dir.path()), loadedMakes);
        std::multiset<QString> got = effectsOf(dir.path());
        // The step cut off is redone from its start: its effect may show twice.
        for (const QString& e : expected) {
            EXPECT_GE(got.count(e), 1u) << e.toStdString();
            const bool once = e.contains("posting") || e.contains("recovered") || e == "schedule moved";
            if (once)
                EXPECT_EQ(got.count(e), 1u) << e.toStdString();
            else
                EXPECT_LE(got.count(e), 2u) << e.toStdString();
        }
        for (const QString& e : got)
            EXPECT_GE(expected.count(e), 1u) << "unexpected " << e.toStdString();
        for (const char* id : {"1", "2"})
            EXPECT_EQ(TQELIniFile(0, {}, dir.path() + "/flags.ini").ReadString("FLAGS", id, "?"),
                      TQELIniFile(0, {}, reference.path() + "/flags.ini").ReadString("FLAGS", id, "?"));
        for (int id : {1, 2})
            for (const char* kind : {"pre", "post"})
                EXPECT_TRUE(archiveOpens(dir.path() + QString("/archives/%1/20260314%2.zip").arg(id).arg(kind)));
        // Nothing of an archive cut off is left beside the archives.
        for (int id : {1, 2}) {
            const QStringList left = QDir(dir.path() + QString("/archives/%1").arg(id))
                                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            EXPECT_EQ(left, QStringList({"20260314post.zip", "20260314pre.zip"})) << left.join(',').toStdString();
        }
        EXPECT_TRUE(TDailyJournal(TDailyJournal::FileIn(dir.path())).Result() == "OK");
        EXPECT_TRUE(readLines(dir.path() + "/OvrNight.Log").join('\n').contains("Resume daily processing") ||
                    QByteArray(point.where) == "result");
    }
}

// ---- the windows ------------------------------------------------------------------------------

QString processingScreenFile(const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder + name + ".png";
}

class OvernightFormTest : public RegFixture {};

TEST_F(OvernightFormTest, TwoCompaniesWithAFailedSecondBackupShowTheirMarks) {
    FakeSteps steps;
    steps.list = companies(2);
    steps.failing = {"2:backup"};
    steps.onMaintenance = [] {
        // A step asking the clerk under the widget UI: nobody is asked.
        plat::ui().ask("Return the inventory?", plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnYes);
    };
    plat::ScopedScriptedUi screen;
    TOvernightForm form(nullptr, &steps);
    EXPECT_EQ(form.windowTitle(), "Daily Maintenance");
    EXPECT_FALSE(form.CloseBtn->isEnabled());
    form.show();
    for (int i = 0; i < 200 && !form.Finished(); ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(form.Finished());
    EXPECT_TRUE(form.CloseBtn->isEnabled());
    EXPECT_EQ(form.DailyResult, 2);
    EXPECT_EQ(form.TitleLabel->text(), "Daily Processing Failed");
    EXPECT_TRUE(form.SummaryLabel->isVisibleTo(&form));
    EXPECT_EQ(form.SummaryLabel->text(), "Failed:\nCompany 2 - Initial Backup: failed (the daily log has the details)");
    EXPECT_TRUE(form.StatusImage(0, 2)->isVisibleTo(&form));
    EXPECT_TRUE(form.StatusImage(0, 1)->isVisibleTo(&form));
    EXPECT_EQ(form.StatusImage(0, 1)->pixmap().toImage(), form.RedX->pixmap().toImage());
    EXPECT_NE(form.StatusImage(0, 2)->pixmap().toImage(), form.RedX->pixmap().toImage());
    EXPECT_FALSE(form.StatusImage(1, 1)->isVisibleTo(&form));
    EXPECT_EQ(form.findChild<QLabel*>("FinalBackupCheck2"), form.StatusImage(6, 2));
    EXPECT_TRUE(screen->shown().isEmpty());
    const QString log = QString::fromUtf8(testing_support::readFile(AppPaths->LogsDir + "/OvrNight.Log"));
    EXPECT_TRUE(log.contains("Return the inventory? - answered No"));
    EXPECT_TRUE(form.grab().save(processingScreenFile("daily-maintenance")));
    form.CloseBtn->click();
    EXPECT_EQ(form.result(), 2);
}

// A waiting program update closes the window by itself only after a run
// without failures: a failed step (the company's or the posting's) keeps
// the window, its red cross and its summary up for the clerk.
TEST_F(OvernightFormTest, PendingUpdateClosesOnlyAfterSuccess) {
    for (const char* failing : {"", "1:integrity", "1:posting 03/14/2026"}) {
        QFile::remove(TDailyJournal::FileIn(AppPaths->DataRoot));
        FakeSteps steps;
        steps.list = companies(1);
        steps.updatePending = true;
        const bool fail = *failing;
        if (fail)
            steps.failing = {failing};
        Settings->SetLastDateProcessed(QDateTime(QDate(2026, 3, 14), QTime(0, 0)));
        TOvernightForm form(nullptr, &steps);
        form.ForcedRun = false;
        form.show();
        for (int i = 0; i < 200 && !form.Finished(); ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(form.isVisible(), fail) << failing;
        if (!fail) {
            EXPECT_EQ(form.result(), 1);
        }
        if (QString(failing).contains("posting")) {
            EXPECT_EQ(form.DailyResult, 1);
            EXPECT_EQ(form.TitleLabel->text(), "Daily Processing Finished With Errors");
            EXPECT_EQ(form.StatusImage(TDailyProcessing::AccountingStep, 1)->pixmap().toImage(),
                      form.RedX->pixmap().toImage());
            EXPECT_TRUE(form.StatusImage(TDailyProcessing::AccountingStep, 1)->isVisibleTo(&form));
            EXPECT_TRUE(form.SummaryLabel->text().startsWith(
                "Failed:\nCompany 1 - Accounting Interface: Could not connect to Host DMS IP Address 127.0.0.1"))
                << form.SummaryLabel->text().toStdString();
            EXPECT_TRUE(form.grab().save(processingScreenFile("daily-maintenance-posting-failed")));
        }
        form.close();
    }
}

// Two companies: the first has nothing to post, the second fails its
// archive. The failure stands in red under "Failed:", the note apart under
// "Notes:" in the window's own colour; the window holds both whole.
TEST_F(OvernightFormTest, NotesStandApartFromFailures) {
    FakeSteps steps;
    steps.list = companies(2);
    steps.failing = {"2:backup"};
    steps.postingOutcome = {PostingOutcome::NothingToPost, "No transactions were processed on 03/14/2026."};
    Settings->SetLastDateProcessed(QDateTime(QDate(2026, 3, 14), QTime(0, 0)));
    TOvernightForm form(nullptr, &steps);
    form.show();
    for (int i = 0; i < 200 && !form.Finished(); ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(form.Finished());
    EXPECT_EQ(form.SummaryLabel->text(), "Failed:\nCompany 2 - Initial Backup: failed (the daily log has the details)");
    EXPECT_EQ(form.NotesLabel->text(),
              "Notes:\nCompany 1 - Accounting Interface: nothing posted. No transactions were processed on 03/14/2026.");
    EXPECT_TRUE(form.NotesLabel->isVisibleTo(&form));
    EXPECT_EQ(form.SummaryLabel->palette().color(QPalette::WindowText), QColor(0xb0, 0, 0));
    EXPECT_NE(form.NotesLabel->palette().color(QPalette::WindowText), QColor(0xb0, 0, 0));
    for (QLabel* label : {form.SummaryLabel, form.NotesLabel})
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->objectName().toStdString();
    EXPECT_TRUE(form.grab().save(processingScreenFile("daily-maintenance-notes")));
    form.CloseBtn->click();
}

TEST_F(OvernightFormTest, ForcedRunShowsOnlyTheTitle) {
    FakeSteps steps;
    steps.list = companies(1);
    TOvernightForm form(nullptr, &steps);
    form.ForcedRun = true;
    form.show();
    for (int i = 0; i < 200 && !form.Finished(); ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(form.CompanyLabel->isVisibleTo(&form));
    EXPECT_FALSE(form.FinalBackupLabel->isVisibleTo(&form));
    EXPECT_EQ(form.TitleLabel->text(), "Processing Complete");
    EXPECT_EQ(steps.calls, (QStringList{"data-updater", "zip-updater"}));
    EXPECT_EQ(form.DailyResult, 1);
}

TEST(BundleTest, DaysAndMarks) {
    QTemporaryDir dir;
    for (const char* name : {"20240611Complete.rpt", "20240611EFT.RPT", "20240612Summary.rpt", "Summary.rpt",
                             "2024x612Void.rpt", "20240610Void.txt", "20240609Void.Rpt"})
        appendLine(dir.filePath(name), "r");
    QStringList items;
    for (const BundleDates::Day& day : BundleDates::Read(dir.path()))
        items << day.ItemText();
    EXPECT_EQ(items, (QStringList{"06/12/2024", "06/11/2024 CD", "06/09/2024"}));
    EXPECT_EQ(BundleDates::DateOfItem("06/11/2024 CD"), "20240611");
}

TEST(BundleTest, PrintRepeatsCopiesDisplayRunsOnceEmptyFolderAsks) {
    QTemporaryDir dir;
    for (const char* name : {"20240611Complete.rpt", "20240612Summary.rpt", "20240613Summary.rpt"})
        appendLine(dir.filePath(name), "r");
    QStringList runs;
    TBundleForm form(dir.path(), [&](int mode, const QString& day) { runs << QString("%1 %2").arg(mode).arg(day); });
    ASSERT_EQ(form.ReportList->count(), 3);
    EXPECT_TRUE(form.ReportList->item(0)->isSelected());
    form.ReportList->item(0)->setSelected(false);
    form.ReportList->item(2)->setSelected(true);
    form.ReportList->item(1)->setSelected(true);
    form.CopiesBox->setValue(3);
    form.PrintBtn->click();
    EXPECT_EQ(runs, (QStringList{"1 20240612", "1 20240612", "1 20240612", "1 20240611", "1 20240611",
                                 "1 20240611"}));
    EXPECT_TRUE(form.ReportList->selectedItems().isEmpty());
    runs.clear();
    form.ReportList->item(0)->setSelected(true);
    form.DisplayBtn->click();
    EXPECT_EQ(runs, QStringList{"0 20240613"});
    EXPECT_TRUE(form.grab().save(processingScreenFile("bundle-reports")));

    QTemporaryDir empty;
    plat::ScopedScriptedUi screen;
    TBundleForm none(empty.path(), [&](int, const QString&) { runs << "ran"; });
    EXPECT_EQ(none.ReportList->count(), 0);
    none.PrintBtn->click();
    none.DisplayBtn->click();
    EXPECT_EQ(screen->texts(), (QStringList{"No bundle date selected", "No bundle date selected"}));
}

// ---- the program's own steps over a real data root ---------------------------------------------

class RealStepsTest : public RegFixture {};

TEST_F(RealStepsTest, CompaniesFlagsArchiveAndRequestRows) {
    TDailySteps steps;
    const QList<DailyCompany> list = steps.Companies();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, "First Motors");
    EXPECT_EQ(list[1].id, 2);

    steps.SetCompletionFlags({{1, true}, {2, false}});
    steps.LoadCompany(1);
    EXPECT_TRUE(steps.OvernightDone());
    steps.LoadCompany(2);
    EXPECT_FALSE(steps.OvernightDone());
    steps.LoadCompany(1);

    TLogFile log(AppPaths->LogsDir, "OvrNight.Log");
    db::Database::atPath(ActiveCompany->Folder).execSql("INSERT INTO Regt (Control) VALUES ('C0000001')");
    ASSERT_TRUE(steps.Backup("20260314", false, log));
    const QString archive = ActiveCompany->Folder + "/Backup/20260314pre.zip";
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    ASSERT_NE(z, nullptr);
    EXPECT_GE(zip_name_locate(z, ("DATA/" + QDir(ActiveCompany->Folder).dirName() + "/plovan.sqlite").toUtf8().constData(), 0), 0);
    EXPECT_GE(zip_name_locate(z, "DATA/plovan.sqlite", 0), 0);
    zip_close(z);
    const QString text = QString::fromUtf8(testing_support::readFile(AppPaths->LogsDir + "/OvrNight.Log"));
    EXPECT_TRUE(text.contains("Doing initial database backup for First Motors"));
    EXPECT_TRUE(text.contains("Initial backup complete"));
    // The daily archive is one the restore brings back.
    db::Database::atPath(ActiveCompany->Folder).execSql("DELETE FROM Regt WHERE Control = 'C0000001'");
    const CompanyArchive::Result restored = CompanyRestore::Restore(archive, AppPaths->DataDir);
    EXPECT_TRUE(restored.ok()) << restored.error.toStdString();
    EXPECT_EQ(db::Database::atPath(ActiveCompany->Folder).scalar("SELECT count(*) FROM Regt WHERE Control = 'C0000001'").toInt(), 1);

    db::Database& company = db::Database::atPath(ActiveCompany->Folder);
    company.execSql("INSERT INTO RegtComm (Control, TransType) VALUES ('OLD00001', 'REGT')");
    TDailySteps::RefillRecoveryRequests(ActiveCompany->Folder, {"C1", "C2", "C3"});
    EXPECT_EQ(company.scalar("SELECT count(*) FROM RegtComm").toInt(), 3);
    EXPECT_EQ(company.scalar("SELECT count(*) FROM RegtComm WHERE TransType = 'RCVR' AND Mark = 'X' AND "
                             "StateCode = 'MD01' AND CompanyCode = 'QEL00001'")
                  .toInt(),
              3);
    TDailySteps::RefillRecoveryRequests(ActiveCompany->Folder, {});
    EXPECT_EQ(company.scalar("SELECT count(*) FROM RegtComm").toInt(), 0);
}

} // namespace
