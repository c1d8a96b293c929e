#pragma once

#include "platform/UiServices.h"
#include "shell/daily/DailyStepsInterface.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace plat {
class StationLock;
}

class TDailyJournal;
class TLogFile;

// What the nightly run shows while it works; the daily-processing window
// implements it, tests record it. Steps are numbered 0..7 as their labels.
class DailyView {
public:
    virtual ~DailyView() = default;
    virtual void ShowCompany(const QString& name) { (void)name; }
    virtual void SetStepBold(int step, bool bold) { (void)step, (void)bold; }
    // The status image of `step` in `column` (1..7, column 1 next to the label).
    virtual void Mark(int step, int column, bool failed) { (void)step, (void)column, (void)failed; }
    virtual void SetTitle(const QString& title) { (void)title; }
    // At the end: every step that failed with its reason, and what steps
    // that had nothing to do said (both empty after a clean run).
    virtual void ShowSummary(const QStringList& failures, const QStringList& notes) { (void)failures, (void)notes; }
    // While the run waits for another station's nightly run: what it waits
    // for (empty once it goes on).
    virtual void ShowWaiting(const QString& text) { (void)text; }
    // Lets the display catch up between steps (user input excluded).
    virtual void Pump() {}
};

// While the nightly run works nobody answers: every message goes to the
// nightly log (level E); a question takes No, else Cancel, when offered, else
// its default button, and the answer is logged.
class TDailyLogUi : public plat::UiServices {
public:
    explicit TDailyLogUi(TLogFile& log) : log_(log) {}
    void showMessage(const QString& text, plat::MsgIcon icon, const QString& caption) override;
    plat::UiButton ask(const QString& text, plat::MsgIcon icon, unsigned buttons, plat::UiButton defaultButton,
                       const QString& caption) override;
    void setBusy(bool) override {}
    void showStatus(const QString&) override {}
    bool openWebAddress(const QString&) override { return false; }

private:
    TLogFile& log_;
};

// The nightly maintenance of every company: archive, integrity check, host
// recoveries, bundle reports, data maintenance, table purge, final archive and
// posting per company; image purge, completion flags and the updaters once.
// Each station sharing the data root runs its own night at its own time:
// what a night does once per company or once for the data root is done by
// the first station's run and passed over by the others' (the journal keeps
// it), and the station's own steps (the inventory brought in line with the
// state's service on a central title clerk's station) run in every
// station's. The stations' runs take one lock (`LockFile`) one at a time.
// With a journal the run survives a kill: finished steps are skipped when the
// run for the same schedule is started again, and the step that was cut off
// is redone from its start.
class TDailyProcessing {
public:
    enum Step {
        InitialBackupStep = 0,
        IntegrityStep,
        HostStep,
        BundleStep,
        MaintenanceStep,
        PurgeStep,
        FinalBackupStep,
        AccountingStep
    };
    static constexpr int StepCount = 8;
    // The caption of a step as the window's label shows it.
    static QString StepCaption(int step);
    // How a failure that keeps the whole night from starting (or stops it
    // between its steps) is named: "Start of Daily Processing".
    static QString StartCaption();

    // `journal` may be null (forced runs keep none).
    TDailyProcessing(DailyStepsInterface& steps, TLogFile& log, DailyView& view, TDailyJournal* journal);

    // Set before Execute.
    bool ForcedRun = false;
    int StationType = 0;
    // "yyyymmdd": the start date of the last successful run (today when none).
    QString ProcessDate;
    // The schedule this run is for (the journal's key).
    QDateTime Scheduled;
    // The posting date "mm/dd/yyyy".
    QString PostingDate;
    // The data updater checks every file (the FileDateTimeCompare setting).
    bool FullCheck = false;
    // The lock the stations' runs take one at a time (empty: none), and
    // this station's name in the daily log.
    QString LockFile;
    QString Station;

    // Runs the whole processing and returns the modal result: 1 success,
    // 2 failure. Installs the logging UI for the run's length. Whatever lies
    // at the journal or the lock, it returns and the view is told the end:
    // a journal that cannot be read or written, or a damaged lock, fails the
    // night with the cause named (nothing runs without them).
    int Execute();

    // The per-company part; true when no company failed.
    bool RunDailySteps();
    QStringList FailureFlags;
    // Every step that failed, "<company> - <step>: <reason>" (a company's own
    // failures and those of steps that do not stop it: the final backup, the
    // posting, the image purge and the updaters), and the notes of steps that
    // had nothing to do. "Complete" is shown only while Failures is empty.
    QStringList Failures;
    QStringList Notes;
    bool Resumed() const { return resumed_; }

    // Test seam: called after every journaled step ("backup", "integrity",
    // "host", "bundle", "sync", "maint", "purge", "final", "posting",
    // "images", "flags", "result", "updaters") with the company's list index
    // (-1 for the run's own steps).
    static void (*StepHook)(const char* where, int companyIndex);

private:
    // A step of the night's shared work (the company's, or the data root's
    // for company 0) is done, by this run or another station's.
    bool stepDone(int companyId, const char* step) const;
    void finishStep(int companyId, int index, const char* step);
    // The same of the station's own steps in its run.
    bool stationStepDone(int companyId, const char* step) const;
    void finishStationStep(int companyId, int index, const char* step);
    // Waits for the other stations' nightly runs; the lock stays taken
    // while `lock` lives. A damaged lock is not waited for: the text that
    // names it is returned (empty once the lock is taken, or when none can
    // be made and the run goes on without it).
    QString takeNightlyLock(std::unique_ptr<plat::StationLock>& lock);
    // The night under the lock: the journal begun, the steps, the updaters,
    // the result journaled. Empty when the journal says the night finished
    // before. Throws what the journal throws.
    std::optional<int> runNight(plat::StationLock* nightly);
    void runUpdaters();
    // The title and the summary of the end.
    void showEnd(int result);
    // The daily log: a new one at the day's first run, the same one for a
    // later run that day (another station's night).
    void beginLog();
    void fail(int index, int companyId, int step, const QString& reason);
    // A failure of a step that does not stop the company: marked and named.
    void failedStep(int index, int step, const QString& reason);
    QString failureLine(int index, int step, const QString& reason) const;
    void markStep(int index, int step, bool failed);
    // A step of the night's shared work done before (by this run before it
    // was cut off, or by another station's): marked done and logged.
    void passOver(int index, int step);
    // A company whose run failed before or that is done tonight is passed over.
    bool skipCompany(int index);
    // Runs a journaled step of a company that stops it on failure; true when
    // the step is done (now, in the run that was cut off, or by another
    // station's run of the night; `own`: a step of this station's own).
    bool runStep(int index, int step, const char* key, const std::function<bool()>& work, bool own = false);
    // Every company archived and checked.
    void checkPhase();
    // One host session for every company.
    void hostPhase();
    // Every company's reports, purges, final archive and posting.
    void closingPhase();
    void finalBackup(int index);
    void postAccounting(int index);
    // The steps of the run, not of one company: the token, the image purge.
    void runWideSteps();
    // Runs `work`; an exception is logged as the company's failure.
    bool guarded(int index, const std::function<bool()>& work);

    DailyStepsInterface& steps_;
    TLogFile& log_;
    DailyView& view_;
    TDailyJournal* journal_;
    QList<DailyCompany> companies_;
    bool resumed_ = false;
};
