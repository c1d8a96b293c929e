#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>

class TQELIniFile;

// The journal of the nightly runs, "DailyRun.ini" in the data root, shared by
// the stations. It is written after every finished step through the
// configuration-store writer (temp file, fsync, rename, under the stations'
// lock), so a run killed at any moment finds on the next log-on which steps
// are done. It keeps two records:
// - each station's own run ([RUN <station>]): the scheduled time the run
//   started for, its ProcessDate, the station's own steps of each company
//   and each company's failure flag in that run, finally the result. Each
//   station runs its own night at its own time.
// - the night's shared work ([COMPANY <id>], [GLOBAL] for the steps of no
//   company): the night it was done for (the date of the schedule) and the
//   steps done, so that what runs once per company and once per night (the
//   archives, checks, recoveries, purges, posting, reference updates) runs
//   once whichever station comes first. Only steps that did their work are
//   recorded: a failed one is run again by the next station's run. A step
//   done for a later night counts as done for an earlier one (a station
//   that was off catches up on its own steps and on what that night left
//   undone).
// Forced (update-only) runs keep no journal.
class TDailyJournal {
public:
    enum class Start {
        Fresh,     // no journal of this station for this schedule: a new run
        Resume,    // the station's run for this schedule was cut off: go on with it
        Succeeded  // the station's run for this schedule finished with success
    };

    // `station` empty: this station (plat::stationName()).
    explicit TDailyJournal(const QString& fileName, const QString& station = QString());
    ~TDailyJournal();

    // The journal file of a data root, and the lock file the nightly runs
    // of its stations take one at a time.
    static QString FileIn(const QString& dataRoot);
    static QString LockFileIn(const QString& dataRoot);

    // Why the journal cannot be kept, for the clerk: something that is no
    // plain file lies in its place (a folder, a named pipe, a link to a
    // device), or it is there and cannot be read; empty when it can be read
    // or is not there yet. Never waits on what lies there.
    QString Unusable() const;

    // Opens the station's run for `scheduled`. A run of another schedule, or
    // one that failed, is stale and replaced by a new one holding the
    // schedule and `processDate`. On Resume `processDate` receives the
    // journaled date (the pre archive keeps the name it was given).
    Start Begin(const QDateTime& scheduled, QString& processDate);

    // The station's run for `scheduled` has finished with success (nothing
    // is changed).
    bool SucceededFor(const QDateTime& scheduled) const;

    // The night's shared steps of a company (0: the steps of no company),
    // for the night of the station's run.
    bool StepDone(int companyId, const QString& step) const;
    void MarkStep(int companyId, const QString& step);
    bool GlobalDone(const QString& step) const { return StepDone(0, step); }
    void MarkGlobal(const QString& step) { MarkStep(0, step); }
    // The station's own steps of a company in its run (0: of no company).
    bool StationStepDone(int companyId, const QString& step) const;
    void MarkStationStep(int companyId, const QString& step);
    // The company's failure flag of the station's run ("T" failed, else "F").
    bool Failed(int companyId) const;
    void SetFailed(int companyId);
    void SetResult(bool succeeded);
    // "OK", "FAILED" or empty while the run has none.
    QString Result() const;

private:
    QString runSection() const;
    QString runSection(int companyId) const;
    QString sharedSection(int companyId) const;
    // The night of the station's run: the date of its schedule.
    QDate night() const;

    std::unique_ptr<TQELIniFile> ini_;
    QString station_;
};
