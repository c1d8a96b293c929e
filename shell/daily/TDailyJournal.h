#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

class TQELIniFile;

// The journal of a nightly run, "DailyRun.ini" in the data root. It is written
// after every finished step through the configuration-store writer (temp
// file, fsync, rename), so a run killed at any moment finds on the next
// log-on which steps are done: the scheduled time the run started for, its
// ProcessDate, each company's finished steps and failure flag, finally the
// result. Forced (update-only) runs keep no journal.
class TDailyJournal {
public:
    enum class Start {
        Fresh,     // no journal for this schedule: a new run
        Resume,    // the run for this schedule was cut off: go on with it
        Succeeded  // the run for this schedule finished with success
    };

    explicit TDailyJournal(const QString& fileName);
    ~TDailyJournal();

    // The journal file of a data root.
    static QString FileIn(const QString& dataRoot);

    // Opens the run for `scheduled`. A journal of another schedule, or one
    // whose run failed, is stale and replaced by a new one holding the
    // schedule and `processDate`. On Resume `processDate` receives the
    // journaled date (the pre archive keeps the name it was given).
    Start Begin(const QDateTime& scheduled, QString& processDate);

    // The run for `scheduled` has finished with success (nothing is changed).
    bool SucceededFor(const QDateTime& scheduled) const;

    bool StepDone(int companyId, const QString& step) const;
    void MarkStep(int companyId, const QString& step);
    // The company's failure flag of this run ("T" failed, else "F").
    bool Failed(int companyId) const;
    void SetFailed(int companyId);
    // Steps that run once for the whole run (company id 0).
    bool GlobalDone(const QString& step) const { return StepDone(0, step); }
    void MarkGlobal(const QString& step) { MarkStep(0, step); }
    void SetResult(bool succeeded);
    // "OK", "FAILED" or empty while the run has none.
    QString Result() const;

private:
    QString section(int companyId) const;
    std::unique_ptr<TQELIniFile> ini_;
};
