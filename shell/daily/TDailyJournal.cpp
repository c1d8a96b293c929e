/*
 * Keeps the progress of a nightly run in an ini file, so that a run cut off midway can go on and
 * stations do not repeat each other's work. Begin must come first: it writes the station's
 * schedule, and the shared steps take their night from that schedule, so without it they are
 * neither found done nor recorded. Company and station steps are comma-joined lists in separate
 * sections, one kind dated by night, the other thrown away with the station's old run. SetResult
 * closes the run and decides what the next Begin answers.
 */
#include "shell/daily/TDailyJournal.h"

#include "core/config/TQELIniFile.h"
#include "platform/PlainFile.h"
#include "platform/SystemInfo.h"

#include <QDir>

namespace {
const QString kRun = QStringLiteral("RUN");
const QString kScheduled = QStringLiteral("NextDailyProcessingTime");
const QString kProcessDate = QStringLiteral("ProcessDate");
const QString kResult = QStringLiteral("Result");
const QString kSteps = QStringLiteral("Steps");
const QString kFlag = QStringLiteral("Flag");
const QString kNight = QStringLiteral("Night");
const QString kNightFormat = QStringLiteral("yyyyMMdd");

// Schedules are compared as this text, which holds whole seconds: two times within the same second
// are the same schedule.
QString stampOf(const QDateTime& when) { return when.toString(Qt::ISODate); }

// A missing or empty list gives no steps, not one empty step. The comma is the separator, so a
// step name must not contain one.
QStringList stepsIn(TQELIniFile& ini, const QString& section) {
    return ini.ReadString(section, kSteps, QString()).split(',', Qt::SkipEmptyParts);
}
} // namespace

TDailyJournal::TDailyJournal(const QString& fileName, const QString& station)
    : ini_(std::make_unique<TQELIniFile>(0, QString(), fileName)),
      station_(station.isEmpty() ? plat::stationName() : station) {}

TDailyJournal::~TDailyJournal() = default;

QString TDailyJournal::FileIn(const QString& dataRoot) {
    QString root = dataRoot;
    if (!root.endsWith('/'))
        root += '/';
    return root + QStringLiteral("DailyRun.ini");
}

QString TDailyJournal::LockFileIn(const QString& dataRoot) {
    QString root = dataRoot;
    if (!root.endsWith('/'))
        root += '/';
    return root + QStringLiteral("DailyRun.lck");
}

// Only a file that is there but unreadable gives a text; Execute then refuses the night before
// Begin touches the journal.
QString TDailyJournal::Unusable() const {
    const plat::WholeFile file = plat::ReadWholeFile(ini_->FileName());
    if (file.result != plat::WholeFile::Unreadable)
        return QString();
    return QStringLiteral("the journal of the nightly runs, %1, cannot be read (%2), so tonight's run did not start: "
                          "no company was archived, checked or posted. Take away what lies there (the journal is "
                          "made anew) or let this user read it, then start Plovan again to run the night.")
        .arg(QDir::toNativeSeparators(ini_->FileName()), file.error);
}

QString TDailyJournal::runSection() const { return kRun + QLatin1Char(' ') + station_; }

// For station FRONT, company 3 gives "RUN FRONT COMPANY 3" and company 0 gives "RUN FRONT".
QString TDailyJournal::runSection(int companyId) const {
    return companyId == 0 ? runSection() : runSection() + QStringLiteral(" COMPANY %1").arg(companyId);
}

QString TDailyJournal::sharedSection(int companyId) const {
    return companyId == 0 ? QStringLiteral("GLOBAL") : QStringLiteral("COMPANY %1").arg(companyId);
}

// Invalid while the station has no readable schedule; StepDone and MarkStep both test for that.
QDate TDailyJournal::night() const {
    return QDateTime::fromString(ini_->ReadString(runSection(), kScheduled, QString()), Qt::ISODate).date();
}

// The same schedule without a result is resumed, with "OK" it is over, and with "FAILED" it starts
// anew like a different schedule. Starting anew for station FRONT erases "RUN FRONT" and "RUN
// FRONT COMPANY 3", but not "RUN FRONT2" or "COMPANY 3".
TDailyJournal::Start TDailyJournal::Begin(const QDateTime& scheduled, QString& processDate) {
    const QString stamp = stampOf(scheduled);
    const QString run = runSection();
    if (ini_->ReadString(run, kScheduled, QString()) == stamp) {
        const QString result = Result();
        if (result == QStringLiteral("OK"))
            return Start::Succeeded;
        if (result.isEmpty()) {
            const QString journaled = ini_->ReadString(run, kProcessDate, QString());
            if (!journaled.isEmpty())
                processDate = journaled;
            return Start::Resume;
        }
    }
    // The station's own record starts anew; the night's shared work and the
    // other stations' runs stay. A run record of a version that kept one for
    // every station is stale for each.
    for (const QString& name : ini_->ReadSections())
        if (name.compare(kRun, Qt::CaseInsensitive) == 0 || name.compare(run, Qt::CaseInsensitive) == 0 ||
            name.startsWith(run + QStringLiteral(" COMPANY "), Qt::CaseInsensitive))
            ini_->EraseSection(name);
    ini_->WriteString(run, kProcessDate, processDate);
    // The schedule goes in last: a journal without it is never resumed.
    ini_->WriteString(run, kScheduled, stamp);
    return Start::Fresh;
}

bool TDailyJournal::SucceededFor(const QDateTime& scheduled) const {
    return ini_->ReadString(runSection(), kScheduled, QString()) == stampOf(scheduled) &&
           Result() == QStringLiteral("OK");
}

// With a record for the night of the 5th, a station running the night of the 4th or 5th finds its
// steps done; one running the 6th does not.
bool TDailyJournal::StepDone(int companyId, const QString& step) const {
    const QDate tonight = night();
    const QString section = sharedSection(companyId);
    const QDate done = QDate::fromString(ini_->ReadString(section, kNight, QString()), kNightFormat);
    // Only a step that did its work counts: one that failed, or that a later
    // night never came to, is run again.
    return tonight.isValid() && done.isValid() && done >= tonight && stepsIn(*ini_, section).contains(step);
}

void TDailyJournal::MarkStep(int companyId, const QString& step) {
    const QDate tonight = night();
    if (!tonight.isValid() || StepDone(companyId, step))
        return;
    const QString section = sharedSection(companyId);
    const QDate done = QDate::fromString(ini_->ReadString(section, kNight, QString()), kNightFormat);
    // A step done for an earlier night than the record's (a station that
    // was off) is done for that later night as well: the work is done now.
    const bool sameRecord = done.isValid() && done >= tonight;
    // Steps of an older night are dropped here. If the record of the 5th holds "backup,integrity",
    // marking "backup" on the 6th leaves just "backup".
    QStringList steps = sameRecord ? stepsIn(*ini_, section) : QStringList();
    steps << step;
    // The steps go in before the night: steps written under an earlier
    // night's date never count for this one.
    ini_->WriteString(section, kSteps, steps.join(','));
    // The night is written only for a new record, so a station catching up on an earlier night
    // never moves the date back.
    if (!sameRecord)
        ini_->WriteString(section, kNight, tonight.toString(kNightFormat));
}

bool TDailyJournal::StationStepDone(int companyId, const QString& step) const {
    return stepsIn(*ini_, runSection(companyId)).contains(step);
}

// These steps need no date of their own, because Begin erases the section whenever a new run
// starts.
void TDailyJournal::MarkStationStep(int companyId, const QString& step) {
    QStringList done = stepsIn(*ini_, runSection(companyId));
    if (done.contains(step))
        return;
    done << step;
    ini_->WriteString(runSection(companyId), kSteps, done.join(','));
}

bool TDailyJournal::Failed(int companyId) const {
    return ini_->ReadString(runSection(companyId), kFlag, QStringLiteral("F")) == QStringLiteral("T");
}

// Nothing but Begin's erasing takes the flag back, so a resumed run still sees the company as
// failed.
void TDailyJournal::SetFailed(int companyId) { ini_->WriteString(runSection(companyId), kFlag, QStringLiteral("T")); }

void TDailyJournal::SetResult(bool succeeded) {
    ini_->WriteString(runSection(), kResult, succeeded ? QStringLiteral("OK") : QStringLiteral("FAILED"));
}

QString TDailyJournal::Result() const { return ini_->ReadString(runSection(), kResult, QString()); }
