#include "shell/daily/TDailyJournal.h"

#include "core/config/TQELIniFile.h"

namespace {
const QString kRun = QStringLiteral("RUN");
const QString kScheduled = QStringLiteral("NextDailyProcessingTime");
const QString kProcessDate = QStringLiteral("ProcessDate");
const QString kResult = QStringLiteral("Result");
const QString kSteps = QStringLiteral("Steps");
const QString kFlag = QStringLiteral("Flag");

QString stampOf(const QDateTime& when) { return when.toString(Qt::ISODate); }
} // namespace

TDailyJournal::TDailyJournal(const QString& fileName) : ini_(std::make_unique<TQELIniFile>(0, QString(), fileName)) {}

TDailyJournal::~TDailyJournal() = default;

QString TDailyJournal::FileIn(const QString& dataRoot) {
    QString root = dataRoot;
    if (!root.endsWith('/'))
        root += '/';
    return root + QStringLiteral("DailyRun.ini");
}

TDailyJournal::Start TDailyJournal::Begin(const QDateTime& scheduled, QString& processDate) {
    const QString stamp = stampOf(scheduled);
    if (ini_->ReadString(kRun, kScheduled, QString()) == stamp) {
        const QString result = Result();
        if (result == QStringLiteral("OK"))
            return Start::Succeeded;
        if (result.isEmpty()) {
            const QString journaled = ini_->ReadString(kRun, kProcessDate, QString());
            if (!journaled.isEmpty())
                processDate = journaled;
            return Start::Resume;
        }
    }
    for (const QString& name : ini_->ReadSections())
        ini_->EraseSection(name);
    ini_->WriteString(kRun, kProcessDate, processDate);
    // The schedule goes in last: a journal without it is never resumed.
    ini_->WriteString(kRun, kScheduled, stamp);
    return Start::Fresh;
}

bool TDailyJournal::SucceededFor(const QDateTime& scheduled) const {
    return ini_->ReadString(kRun, kScheduled, QString()) == stampOf(scheduled) && Result() == QStringLiteral("OK");
}

QString TDailyJournal::section(int companyId) const {
    return companyId == 0 ? QStringLiteral("GLOBAL") : QStringLiteral("COMPANY %1").arg(companyId);
}

bool TDailyJournal::StepDone(int companyId, const QString& step) const {
    const QStringList done = ini_->ReadString(section(companyId), kSteps, QString()).split(',', Qt::SkipEmptyParts);
    return done.contains(step);
}

void TDailyJournal::MarkStep(int companyId, const QString& step) {
    QStringList done = ini_->ReadString(section(companyId), kSteps, QString()).split(',', Qt::SkipEmptyParts);
    if (done.contains(step))
        return;
    done << step;
    ini_->WriteString(section(companyId), kSteps, done.join(','));
}

bool TDailyJournal::Failed(int companyId) const {
    return ini_->ReadString(section(companyId), kFlag, QStringLiteral("F")) == QStringLiteral("T");
}

void TDailyJournal::SetFailed(int companyId) { ini_->WriteString(section(companyId), kFlag, QStringLiteral("T")); }

void TDailyJournal::SetResult(bool succeeded) {
    ini_->WriteString(kRun, kResult, succeeded ? QStringLiteral("OK") : QStringLiteral("FAILED"));
}

QString TDailyJournal::Result() const { return ini_->ReadString(kRun, kResult, QString()); }
