/*
 * Runs the nightly processing without a clerk: Execute puts in a logging UI, takes the stations'
 * lock and hands over to runNight, which opens the journal, runs the company steps and then the
 * data updaters. RunDailySteps goes through all companies phase by phase, and each step asks the
 * journal first and is recorded after its work. FailureFlags runs parallel to companies_ and takes
 * a failed company out of the later phases. Failures and Notes collect what showEnd finally writes
 * to the log and the window.
 */
#include "shell/daily/TDailyProcessing.h"

#include "core/config/TLogFile.h"
#include "platform/Clock.h"
#include "platform/StationLock.h"
#include "shell/daily/TDailyJournal.h"

#include <QFile>

#include <exception>
#include <optional>

// Called after a step has been recorded, with the step's key and the company's index, or -1 for a
// step of no company. Null means no call.
void (*TDailyProcessing::StepHook)(const char* where, int companyIndex) = nullptr;

namespace {

QString buttonName(plat::UiButton button) {
    switch (button) {
    case plat::BtnOk: return QStringLiteral("OK");
    case plat::BtnCancel: return QStringLiteral("Cancel");
    case plat::BtnYes: return QStringLiteral("Yes");
    case plat::BtnNo: return QStringLiteral("No");
    case plat::BtnAbort: return QStringLiteral("Abort");
    case plat::BtnRetry: return QStringLiteral("Retry");
    case plat::BtnIgnore: return QStringLiteral("Ignore");
    case plat::BtnYesToAll: return QStringLiteral("Yes to all");
    case plat::BtnNoToAll: return QStringLiteral("No to all");
    default: return QStringLiteral("none");
    }
}

// Puts the logging UI in place for the run and the previous one back after it.
class UiSwap {
public:
    // The destructor restores the previous UI on every way out of Execute, the early return and
    // exceptions included.
    explicit UiSwap(plat::UiServices* replacement) : previous_(&plat::ui()) { plat::setUi(replacement); }
    ~UiSwap() { plat::setUi(previous_); }

private:
    plat::UiServices* previous_;
};

} // namespace

// ---- the unattended UI ------------------------------------------------------------------------

void TDailyLogUi::showMessage(const QString& text, plat::MsgIcon, const QString&) {
    // No one is there to close a message box, so the text goes to the log and the caller goes on
    // at once.
    log_.WriteEntry(text, TLogLevel::Error);
}

plat::UiButton TDailyLogUi::ask(const QString& text, plat::MsgIcon, unsigned buttons, plat::UiButton defaultButton,
                                const QString&) {
    // The answer is logged with the question, so that the log shows which way the step went on.
    const plat::UiButton answer = plat::unansweredButton(buttons, defaultButton);
    log_.WriteEntry(text + QStringLiteral(" - answered ") + buttonName(answer), TLogLevel::Error);
    return answer;
}

// ---- the run ----------------------------------------------------------------------------------

TDailyProcessing::TDailyProcessing(DailyStepsInterface& steps, TLogFile& log, DailyView& view, TDailyJournal* journal)
    : steps_(steps), log_(log), view_(view), journal_(journal) {}

// The captions stand in the order of the step numbers, so a new step needs its caption at the same
// position. A number out of range gives an empty text.
QString TDailyProcessing::StepCaption(int step) {
    static const char* const captions[StepCount] = {"Initial Backup",   "Database Integrity Check",
                                                    "Host Communications", "Bundle Reports",
                                                    "Data Maintenance", "Database Table Purge",
                                                    "Final Backup",     "Accounting Interface"};
    return step >= 0 && step < StepCount ? QString::fromLatin1(captions[step]) : QString();
}

QString TDailyProcessing::StartCaption() { return QStringLiteral("Start of Daily Processing"); }

// Returns the reason for refusing the night, or an empty text to go on. The lock is handed out
// through the parameter because it must be held for as long as the night runs; it stays null when
// no lock file is set.
QString TDailyProcessing::takeNightlyLock(std::unique_ptr<plat::StationLock>& lock) {
    if (LockFile.isEmpty())
        return QString();
    lock = std::make_unique<plat::StationLock>(LockFile);
    // The first try does not wait. An unusable lock does not stop the night either: runNight logs
    // that it goes on without it.
    if (lock->tryLock(0) || lock->unusable())
        return QString();
    // No station writes a lock in any other form than a plain file: what
    // lies there now is no other station's night, and waiting for it to go
    // stale would hold the window for minutes.
    if (!lock->damage().isEmpty())
        return lock->busyText(QStringLiteral("Tonight's run did not start: no company was archived, checked or "
                                             "posted. Start Plovan again after that time to run the night."));
    // Another station's night is under way: this one follows it, and passes
    // over what that one did for the night.
    view_.ShowWaiting(lock->busyText(QStringLiteral("Waiting for the daily processing of another station to "
                                                    "finish.")));
    // The waiting notice is put up before this call because the call does not return while the
    // other station's night is awaited; the empty text afterwards ends the notice.
    lock->tryLock(-1);
    view_.ShowWaiting(QString());
    return QString();
}

void TDailyProcessing::beginLog() {
    // A log begun today keeps its runs: each station's night of the day is
    // read in one place.
    QFile file(log_.FullFileName());
    // The format must match the date in the log's first line. A first line ending in " -
    // 03/05/2024 01:00:00" keeps the log all through that day, since only the start of the part
    // after the last " - " is compared. A log that cannot be opened counts as not begun today.
    const QString today = plat::clock().today().toString(QStringLiteral("MM/dd/yyyy"));
    bool begunToday = false;
    if (file.open(QIODevice::ReadOnly))
        begunToday = QString::fromLocal8Bit(file.readLine(256)).section(QStringLiteral(" - "), -1).startsWith(today);
    // The file is closed before Clear works on the same log.
    file.close();
    if (!begunToday)
        log_.Clear(false, QStringLiteral("Overnight Log"));
}

// Returns 1 when the night ran or had already finished, and 2 when it was refused, broke off or
// left a company failed. A result of 1 can still come with entries in Failures, for example after
// a failed posting.
int TDailyProcessing::Execute() {
    TDailyLogUi quiet(log_);
    // Declared after the logging UI, so it is destroyed first and the previous UI is back before
    // the logging one goes.
    UiSwap swap(&quiet);
    Failures.clear();
    Notes.clear();
    int result = 2;
    try {
        // The lock comes before any look into the journal, so that this run sees all that the
        // station before it recorded. It lives inside the try block and is gone before showEnd.
        std::unique_ptr<plat::StationLock> nightly;
        QString refusal = takeNightlyLock(nightly);
        if (refusal.isEmpty() && journal_ && !ForcedRun)
            refusal = journal_->Unusable();
        if (!refusal.isEmpty()) {
            // runNight, which otherwise begins the log, is not reached on a refusal, so it is done
            // here.
            beginLog();
            log_.WriteEntry(QStringLiteral("Start daily processing"));
            Failures << StartCaption() + QStringLiteral(": ") + refusal;
        } else {
            const std::optional<int> night = runNight(nightly.get());
            if (!night)
                return 1; // finished before: nothing is shown again
            result = *night;
        }
    } catch (const std::exception& e) {
        // What the run keeps between its steps could not be kept (the
        // journal went unwritable under it): the night ends here, and the
        // window says where.
        Failures << QStringLiteral("%1: the run stopped: %2").arg(StartCaption(), QString::fromUtf8(e.what()).trimmed());
        result = 2;
    }
    showEnd(result);
    return result;
}

// Gives no value when the journal says this schedule has already succeeded; Execute then leaves
// without a summary. On a resumed run Begin may replace ProcessDate with the journaled one, so it
// has to come before any step that uses the date.
std::optional<int> TDailyProcessing::runNight(plat::StationLock* nightly) {
    TDailyJournal* journal = ForcedRun ? nullptr : journal_;
    // With a null journal the helpers below find no step done and record none, so a forced run
    // needs no further tests in them.
    journal_ = journal;
    if (journal) {
        switch (journal->Begin(Scheduled, ProcessDate)) {
        case TDailyJournal::Start::Succeeded:
            log_.WriteEntry(QStringLiteral("Daily processing for this schedule has already finished"));
            return std::nullopt;
        case TDailyJournal::Start::Resume: resumed_ = true; break;
        case TDailyJournal::Start::Fresh: break;
        }
    }
    // A resumed run writes on in the log it finds, without beginLog, so that the entries from
    // before the cut are kept.
    if (resumed_) {
        log_.WriteEntry(QStringLiteral("Resume daily processing"));
    } else {
        beginLog();
        log_.WriteEntry(QStringLiteral("Start daily processing"));
    }
    if (!Station.isEmpty())
        log_.WriteEntry(QStringLiteral("Station: ") + Station);
    if (nightly && nightly->unusable())
        log_.WriteEntry(nightly->unusableText() + QStringLiteral(" The run goes on without it."), TLogLevel::Error);

    // A forced run does no company steps and keeps this 1; failures of its updaters show only in
    // Failures.
    int result = 1;
    if (ForcedRun)
        view_.Pump();
    else
        result = RunDailySteps() ? 1 : 2;
    runUpdaters();
    if (journal_) {
        // Written after the updaters: a run killed before this point has no result, and the next
        // Begin for the schedule resumes it.
        journal_->SetResult(result == 1);
        if (StepHook)
            StepHook("result", -1);
    }
    return result;
}

// Both updaters share one journal key of no company, so they run once per night for all stations.
// If only the ZIP code update fails, the key is not written and both are run again.
void TDailyProcessing::runUpdaters() {
    if (journal_ && journal_->GlobalDone(QStringLiteral("updaters")))
        return;
    // An updater's own failure never stops the run: Close must come.
    bool updatersDone = true;
    view_.SetTitle(QStringLiteral("Checking/Processing Table Data Updates"));
    view_.Pump();
    try {
        steps_.RunDataUpdater(FullCheck || ForcedRun, log_);
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("Reference data update failed: ") + QString::fromUtf8(e.what());
        log_.WriteEntry(text, TLogLevel::Error);
        Failures << text;
        updatersDone = false;
    }
    view_.SetTitle(QStringLiteral("Checking/Processing ZipCode Data Updates"));
    view_.Pump();
    try {
        steps_.RunZipCodeUpdater(log_);
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("ZIP code update failed: ") + QString::fromUtf8(e.what());
        log_.WriteEntry(text, TLogLevel::Error);
        Failures << text;
        updatersDone = false;
    }
    // A resumed run tries a failed update again.
    if (updatersDone)
        finishStep(0, -1, "updaters");
}

// A failed company gives the "Failed" title. If all companies are good but one posting failed, the
// result is 1 with one entry in Failures, and the title says "Finished With Errors".
void TDailyProcessing::showEnd(int result) {
    // "Complete" only when every step did its work.
    QString finalTitle;
    if (result != 1)
        finalTitle = QStringLiteral("Daily Processing Failed");
    else if (!Failures.isEmpty())
        finalTitle = ForcedRun ? QStringLiteral("Processing Finished With Errors")
                               : QStringLiteral("Daily Processing Finished With Errors");
    else
        finalTitle = ForcedRun ? QStringLiteral("Processing Complete") : QStringLiteral("Daily Processing Complete");
    if (!Failures.isEmpty()) {
        log_.WriteEntry(QStringLiteral("%1: %2 step(s) failed").arg(finalTitle).arg(Failures.size()), TLogLevel::Error);
        // Carriage returns become blanks in the log only. The replacement works on a copy, so the
        // summary window still gets the texts as they were.
        for (const QString& failure : Failures)
            log_.WriteEntry(QStringLiteral("Failed: ") + QString(failure).replace(QLatin1Char('\r'), QLatin1Char(' ')),
                            TLogLevel::Error);
    }
    for (const QString& note : Notes)
        log_.WriteEntry(QString(note).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    view_.ShowSummary(Failures, Notes);
    view_.SetTitle(finalTitle);
    view_.Pump();
}

// Without a journal no step counts as done, and every step runs.
bool TDailyProcessing::stepDone(int companyId, const char* step) const {
    return journal_ && journal_->StepDone(companyId, QString::fromLatin1(step));
}

// The journal is written before the hook is called, so whatever the hook does finds the step
// recorded.
void TDailyProcessing::finishStep(int companyId, int index, const char* step) {
    if (journal_)
        journal_->MarkStep(companyId, QString::fromLatin1(step));
    if (StepHook)
        StepHook(step, index);
}

bool TDailyProcessing::stationStepDone(int companyId, const char* step) const {
    return journal_ && journal_->StationStepDone(companyId, QString::fromLatin1(step));
}

// Like finishStep, but recorded in this station's run, so other stations still do the step
// themselves.
void TDailyProcessing::finishStationStep(int companyId, int index, const char* step) {
    if (journal_)
        journal_->MarkStationStep(companyId, QString::fromLatin1(step));
    if (StepHook)
        StepHook(step, index);
}

// The step gets the same mark as one done now; only the log tells that the work was done earlier.
void TDailyProcessing::passOver(int index, int step) {
    markStep(index, step, false);
    log_.WriteEntry(QStringLiteral("%1 - %2: done earlier for this night").arg(companies_[index].name, StepCaption(step)));
}

// Columns count from the last company: of three companies, index 0 goes to column 3 and index 2 to
// column 1. There are seven columns, so of nine companies the first two (9 and 8) get no mark,
// though their steps run all the same.
void TDailyProcessing::markStep(int index, int step, bool failed) {
    const int column = int(companies_.size()) - index;
    if (column >= 1 && column <= 7)
        view_.Mark(step, column, failed);
}

// A blank reason, as when a step fails without logging an error, is replaced by a pointer to the
// log.
QString TDailyProcessing::failureLine(int index, int step, const QString& reason) const {
    const QString why = reason.trimmed().isEmpty() ? QStringLiteral("failed (the daily log has the details)")
                                                   : reason.trimmed();
    return QStringLiteral("%1 - %2: %3").arg(companies_[index].name, StepCaption(step), why);
}

// For failures that stop the company: the flag keeps it out of the later phases and makes the
// night's result 2. It is journaled too, so a resumed run does not take the company up again.
void TDailyProcessing::fail(int index, int companyId, int step, const QString& reason) {
    FailureFlags[index] = QStringLiteral("T");
    if (journal_)
        journal_->SetFailed(companyId);
    markStep(index, step, true);
    Failures << failureLine(index, step, reason);
    log_.WriteEntry(QStringLiteral("Daily processing failed for %1").arg(companies_[index].name), TLogLevel::Error);
}

// For failures that do not stop the company: they are marked and listed, but the flag stays as it
// is and the night can still succeed.
void TDailyProcessing::failedStep(int index, int step, const QString& reason) {
    markStep(index, step, true);
    Failures << failureLine(index, step, reason);
}

// Turns an exception into a logged error and false, so that one company's trouble does not end the
// run for the others.
bool TDailyProcessing::guarded(int index, const std::function<bool()>& work) {
    try {
        return work();
    } catch (const std::exception& e) {
        log_.WriteEntry(QStringLiteral("Daily processing failed for %1: %2")
                            .arg(companies_[index].name, QString::fromUtf8(e.what())),
                        TLogLevel::Error);
    } catch (...) {
        log_.WriteEntry(QStringLiteral("Daily processing failed for %1: unknown error").arg(companies_[index].name),
                        TLogLevel::Error);
    }
    return false;
}

// Also loads the company, and the steps that follow rely on that. A company with a failure flag is
// left out before loading.
bool TDailyProcessing::skipCompany(int index) {
    if (FailureFlags[index] == QStringLiteral("T"))
        return true;
    steps_.LoadCompany(companies_[index].id);
    return steps_.OvernightDone();
}

// True means the caller may go on with the company, whether the step ran now or was done before.
// False means fail has already flagged the company. With `own` the key is looked up and recorded
// in the station's run, otherwise in the night's shared record.
bool TDailyProcessing::runStep(int index, int step, const char* key, const std::function<bool()>& work, bool own) {
    const int id = companies_[index].id;
    if (own ? stationStepDone(id, key) : stepDone(id, key)) {
        if (own)
            markStep(index, step, false);
        else
            passOver(index, step);
        return true;
    }
    view_.SetStepBold(step, true);
    view_.Pump();
    // Set just before the work, so that FirstErrorSinceMark gives an error of this step and not
    // one left by an earlier step or company.
    log_.MarkErrors();
    const bool ok = guarded(index, work);
    view_.SetStepBold(step, false);
    if (!ok) {
        fail(index, id, step, log_.FirstErrorSinceMark());
        return false;
    }
    markStep(index, step, false);
    if (own)
        finishStationStep(id, index, key);
    else
        finishStep(id, index, key);
    view_.Pump();
    return true;
}

void TDailyProcessing::checkPhase() {
    for (int i = 0; i < companies_.size(); ++i) {
        if (skipCompany(i))
            continue;
        view_.ShowCompany(companies_[i].name);
        steps_.CloseTables();
        // The integrity check runs only on a company whose archive was made; a failed archive has
        // already flagged the company.
        if (!runStep(i, InitialBackupStep, "backup", [&] { return steps_.Backup(ProcessDate, false, log_); }))
            continue;
        runStep(i, IntegrityStep, "integrity", [&] { return steps_.CheckIntegrity(log_); });
    }
    // runStep takes the bold off after each company, so it is set again here once the phase is
    // over for all.
    view_.SetStepBold(InitialBackupStep, true);
    view_.SetStepBold(IntegrityStep, true);
}

// The order within a company matters: reports, inventory, maintenance and purge must each succeed
// before the next, and the final archive is taken after the purge.
void TDailyProcessing::closingPhase() {
    for (int i = 0; i < companies_.size(); ++i) {
        if (FailureFlags[i] == QStringLiteral("T"))
            continue;
        // A company done in an earlier run passes over its steps, not the
        // station's own.
        steps_.LoadCompany(companies_[i].id);
        const bool companyDone = steps_.OvernightDone();
        view_.ShowCompany(companies_[i].name);
        steps_.CloseTables();
        if (!companyDone)
            runStep(i, BundleStep, "bundle", [&] {
                // BundleReports gives no result to test, so only an exception makes this step
                // fail.
                steps_.BundleReports(ProcessDate, log_);
                return true;
            });
        // The flag is tested in place of runStep's result, because the step is not run at all for
        // a company already done.
        if (FailureFlags[i] == QStringLiteral("T"))
            continue;
        // Runs for a company already done as well, because it is the station's own step. It shares
        // the caption and mark with "maint" below, so a failure there replaces the mark set here.
        if (!runStep(i, MaintenanceStep, "sync", [&] { return steps_.SyncInventory(StationType, log_); }, true))
            continue;
        if (companyDone)
            continue;
        if (!runStep(i, MaintenanceStep, "maint", [&] { return steps_.DataMaintenance(log_); }))
            continue;
        if (!runStep(i, PurgeStep, "purge", [&] {
                steps_.TablePurge(log_);
                return true;
            }))
            continue;
        // The final archive and the posting do not stop the company; a
        // failure of either is marked and named all the same.
        finalBackup(i);
        // Tried even when the final archive failed, since finalBackup gives nothing back.
        postAccounting(i);
    }
}

// Follows the course of runStep but ends in failedStep, since runStep would flag the company
// through fail.
void TDailyProcessing::finalBackup(int index) {
    const int id = companies_[index].id;
    if (stepDone(id, "final")) {
        passOver(index, FinalBackupStep);
        return;
    }
    view_.SetStepBold(FinalBackupStep, true);
    view_.Pump();
    log_.MarkErrors();
    const bool archived = guarded(index, [&] { return steps_.Backup(ProcessDate, true, log_); });
    view_.SetStepBold(FinalBackupStep, false);
    // A failed archive is not journaled: the next run (this station's or
    // another's) writes it again.
    if (archived) {
        markStep(index, FinalBackupStep, false);
        finishStep(id, index, "final");
    } else {
        failedStep(index, FinalBackupStep, log_.FirstErrorSinceMark());
    }
    view_.Pump();
}

// Like finalBackup, it never sets the company's failure flag. The outcome is carried in `posting`,
// and every kind but Failed is journaled, so the other stations do not post again for this night.
void TDailyProcessing::postAccounting(int index) {
    const int id = companies_[index].id;
    if (stepDone(id, "posting")) {
        passOver(index, AccountingStep);
        return;
    }
    view_.SetStepBold(AccountingStep, true);
    view_.Pump();
    log_.MarkErrors();
    PostingOutcome posting;
    // The true only says that no exception came; whether the posting worked is told by its kind.
    // After an exception the outcome is made up here from the first logged error.
    if (!guarded(index, [&] {
            posting = steps_.PostAccounting(PostingDate, log_);
            return true;
        }))
        posting = {PostingOutcome::Failed, log_.FirstErrorSinceMark()};
    view_.SetStepBold(AccountingStep, false);
    // What the posting told besides (an entry a cut attempt may have left
    // open on the dealer system) is said in the window whatever the day
    // came to, as the clerk's own posting says it.
    for (const QString& note : posting.notes)
        if (!posting.reason.contains(note))
            Notes << QStringLiteral("%1 - %2: %3").arg(companies_[index].name, StepCaption(AccountingStep), note);
    switch (posting.kind) {
    // Journaled without a mark or a note, so the window shows nothing for this step.
    case PostingOutcome::NotRun: finishStep(id, index, "posting"); break;
    case PostingOutcome::Posted:
        markStep(index, AccountingStep, false);
        finishStep(id, index, "posting");
        break;
    case PostingOutcome::NothingToPost:
        markStep(index, AccountingStep, false);
        Notes << QStringLiteral("%1 - %2: nothing posted. %3")
                     .arg(companies_[index].name, StepCaption(AccountingStep), posting.reason.trimmed());
        finishStep(id, index, "posting");
        break;
    case PostingOutcome::NotSetUp:
        // Nothing failed: there is nothing to post with until the clerk
        // enters the company's settings.
        Notes << QStringLiteral("%1 - %2: %3").arg(companies_[index].name, StepCaption(AccountingStep), posting.reason);
        finishStep(id, index, "posting");
        break;
    case PostingOutcome::Failed: {
        // Not journaled: a resumed run tries the posting again.
        QString reason = posting.reason.trimmed();
        // Ends the reason as a sentence before the advice is added: "No answer" becomes "No
        // answer. Post ... from the Accounting List". With no reason the text starts with a blank,
        // which failureLine trims.
        if (!reason.isEmpty() && !reason.endsWith(QLatin1Char('.')))
            reason += QLatin1Char('.');
        failedStep(index, AccountingStep,
                   reason + QStringLiteral(" Post %1 from the Accounting List once the cause is mended.")
                                .arg(PostingDate));
        break;
    }
    }
    view_.Pump();
}

// Steps of no company, done even when companies failed. A token that cannot be cleared is only
// logged, while a failed image purge is also listed in Failures; neither changes the night's
// result.
void TDailyProcessing::runWideSteps() {
    try {
        steps_.ClearToken();
    } catch (const std::exception& e) {
        log_.WriteEntry(QString::fromUtf8(e.what()), TLogLevel::Error);
    }
    if (!stepDone(0, "images")) {
        try {
            steps_.PurgeImageData(log_);
            // Inside the try block, so a purge that throws is not journaled and is tried again.
            finishStep(0, -1, "images");
        } catch (const std::exception& e) {
            const QString text = QStringLiteral("Error- DoPurgeImageData - ") + QString::fromUtf8(e.what());
            log_.WriteEntry(text);
            Failures << text;
        }
    }
    for (int step : {BundleStep, MaintenanceStep, PurgeStep, FinalBackupStep, AccountingStep})
        view_.SetStepBold(step, true);
}

bool TDailyProcessing::RunDailySteps() {
    companies_ = steps_.Companies();
    FailureFlags.clear();
    // Flags journaled before a cut are taken over, so a resumed run leaves the failed companies
    // alone. The list must be filled before the phases, which index it by company.
    for (const DailyCompany& company : companies_)
        FailureFlags << ((journal_ && journal_->Failed(company.id)) ? QStringLiteral("T") : QStringLiteral("F"));

    // Archive and check every company, one host session for all of them,
    // then reports, purges, final archive and posting.
    checkPhase();
    hostPhase();
    closingPhase();
    runWideSteps();

    // Only company flags count here. A failed final archive, posting or opening of the host
    // session is in Failures but leaves this true.
    const bool result = !FailureFlags.contains(QStringLiteral("T"));
    if (!stationStepDone(0, "flags")) {
        QList<QPair<int, bool>> flags;
        // Companies are set true only when another one failed: with 3 good and 7 failed the list
        // is (3, true), (7, false); with both good it is (3, false), (7, false).
        for (int i = 0; i < companies_.size(); ++i)
            flags.append({companies_[i].id, result ? false : FailureFlags[i] == QStringLiteral("F")});
        // Recorded as a step of the station's run, so a run cut after this point does not set the
        // flags a second time when resumed.
        steps_.SetCompletionFlags(flags);
        finishStationStep(0, -1, "flags");
    }
    // Trouble with the logs is written down but changes neither Failures nor the result.
    try {
        const QString note = steps_.TrimLogs(log_);
        if (!note.isEmpty())
            Notes << QStringLiteral("Logs: ") + note;
    } catch (const std::exception& e) {
        log_.WriteEntry(QString::fromUtf8(e.what()), TLogLevel::Error);
    }
    return result;
}

// One session serves all pending companies. Stations of type 4 and above skip the phase
// altogether, without marks or journal entries.
void TDailyProcessing::hostPhase() {
    if (StationType >= 4)
        return;
    // Holds indexes into companies_, not company ids. Flagged companies are left out silently,
    // those done for the night are passed over with a log line, and if none remain no session is
    // opened.
    QList<int> pending;
    for (int i = 0; i < companies_.size(); ++i)
        if (FailureFlags[i] != QStringLiteral("T") && !stepDone(companies_[i].id, "host"))
            pending << i;
        else if (FailureFlags[i] != QStringLiteral("T"))
            passOver(i, HostStep);
    if (pending.isEmpty())
        return;
    view_.SetStepBold(HostStep, true);
    view_.Pump();
    bool opened = false;
    // Set before the opening, so that the reason given below comes from this attempt.
    log_.MarkErrors();
    try {
        opened = steps_.HostOpen();
    } catch (const std::exception& e) {
        log_.WriteEntry(QString::fromUtf8(e.what()), TLogLevel::Error);
    }
    if (!opened) {
        // The companies go on without their host step; the run says so, and
        // names the days whose transactions are still to be fetched: the
        // next night asks the host for them.
        const QString why = log_.FirstErrorSinceMark().trimmed();
        QStringList missed;
        for (int i : pending) {
            steps_.LoadCompany(companies_[i].id);
            // Works on the company just loaded, and gives the days as text, empty when there are
            // none to name.
            if (const QString days = steps_.KeepUnfetchedRecoveries(); !days.isEmpty())
                missed << companies_[i].name + QStringLiteral(": ") + days;
        }
        QString failure = QStringLiteral("%1: the session with the host did not open, so no company's recoveries "
                                         "were fetched%2")
                              .arg(StepCaption(HostStep),
                                   why.isEmpty() ? QStringLiteral(".") : QStringLiteral(" (") + why + ").");
        if (!missed.isEmpty())
            failure += QStringLiteral(" The next daily processing asks the host for the transactions of these days "
                                      "again (%1); to fetch them now, list them with Tools, Transaction List... "
                                      "from and to those dates, then Recover.")
                           .arg(missed.join(QStringLiteral("; ")));
        // One entry stands for all companies, and fail is not called: their flags stay "F", so the
        // closing phase still runs for them. The host step is not journaled, so it stays open for
        // the night.
        Failures << failure;
    }
    if (opened) {
        for (int i : pending) {
            steps_.LoadCompany(companies_[i].id);
            if (steps_.OvernightDone())
                continue;
            view_.ShowCompany(companies_[i].name);
            log_.MarkErrors();
            // Filled through the reference while the step runs, so the deals gathered before a
            // failure or an exception are still there for the notes.
            QStringList changedDeals;
            const bool ok = guarded(i, [&] { return steps_.HostCommunications(StationType, log_, changedDeals); });
            // A deal the clerks know complete that the host's record changed
            // is named whatever became of the step.
            for (const QString& deal : changedDeals)
                Notes << QStringLiteral("%1 - %2: %3").arg(companies_[i].name, StepCaption(HostStep), deal);
            if (!ok) {
                // Unlike a session that did not open, a failure with one company's data flags that
                // company and keeps it from the closing phase.
                fail(i, companies_[i].id, HostStep, log_.FirstErrorSinceMark());
                continue;
            }
            markStep(i, HostStep, false);
            finishStep(companies_[i].id, i, "host");
            view_.Pump();
        }
    }
    // Reached whether or not the session opened; only the two early returns above, before
    // HostOpen, go without it.
    steps_.HostClose();
}
