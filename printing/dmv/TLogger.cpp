#include "printing/dmv/TLogger.h"

#include "platform/Clock.h"
#include "platform/IoError.h"
#include "platform/PlainFile.h"
#include "platform/StationLock.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// Holds the log's station lock for one write; a line is still written when
// another station keeps it longer than the wait, and at once when the lock
// file is damaged (no station wrote it, so there is no holder to wait for).
class LogLock {
public:
    explicit LogLock(const QString& logFile) : lock_(logFile + QStringLiteral(".lock")) {
        if (!lock_.tryLock(0) && lock_.damage().isEmpty())
            lock_.tryLock(TLogger::LockWaitMs);
    }
    // The line naming the damaged lock file the write went on without; empty
    // when the lock is held or only busy.
    QString damagedText() const {
        if (lock_.isLocked() || lock_.damage().isEmpty())
            return QString();
        return lock_.busyText(QStringLiteral("The log is written without its lock."))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    }

private:
    plat::StationLock lock_;
};

// The clerk's text for a log that cannot be opened; something that is no
// plain file at its name is to be moved away before the next run.
QString cannotOpenText(const QString& fileName, const QString& why) {
    QString text = QStringLiteral("Cannot open the log %1: %2.").arg(fileName, why);
    if (why.endsWith(QLatin1String("not a plain file")))
        text += QStringLiteral(" Move it out of the way, then try again.");
    return text;
}

} // namespace

TLogger::TLogger(const QString& folder, Callback callback, Clock clock)
    : folder_(folder), callback_(std::move(callback)), clock_(std::move(clock)) {
    if (!clock_)
        clock_ = [] { return plat::clock().now(); };
    QString dir = folder_;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    fileName_ = dir + QStringLiteral("DMVForms.log");

    QStringList kept;
    bool trimmed = false;
    qint64 size = 0;
    {
        LogLock lock(fileName_);
        QFile file(fileName_);
        QString refusal;
        if (!plat::OpenPlainFile(file, QIODevice::ReadWrite, &refusal))
            throw plat::IoError(cannotOpenText(fileName_, refusal));
        size = file.size();
        if (size >= TrimSize) {
            const QString all = QString::fromUtf8(file.readAll());
            QStringList lines = all.split(QStringLiteral("\r\n"));
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            kept = lines.mid(qMax(0, int(lines.size()) - KeptLines));
            file.resize(0);
            trimmed = true;
        }
    }
    if (trimmed) {
        Log(QStringLiteral("--- Log Trimmed ---"));
        Log(QStringLiteral("Path = ") + folder_);
        Log(QStringLiteral("Lfn  = ") + fileName_);
        // The old lines go back unchanged, in one write.
        if (!kept.isEmpty())
            WriteRaw(kept.join(QStringLiteral("\r\n")));
        Log(QStringLiteral("--- Log Resumed ---"));
    } else if (size > 0) {
        Log(QStringLiteral("--- Log Continued ---"));
    } else {
        Log(QStringLiteral("--- Log Started ---"));
        Log(QStringLiteral("Path = ") + folder_);
        Log(QStringLiteral("Lfn  = ") + fileName_);
    }
}

TLogger::~TLogger() {
    try {
        Log(QStringLiteral("--- Log stopped ---"));
    } catch (const std::exception&) {
        // A log that cannot be written must not end the run.
    }
}

QString TLogger::stamp() const { return clock_().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")); }

void TLogger::append(const QByteArray& bytes) {
    LogLock lock(fileName_);
    QByteArray all = bytes;
    // Said once per log, after the line it went on without.
    if (const QString damaged = lock.damagedText(); !damaged.isEmpty() && !damageLogged_) {
        damageLogged_ = true;
        all += (stamp() + QStringLiteral(" - ") + damaged + QStringLiteral("\r\n")).toUtf8();
    }
    QFile file(fileName_);
    QString refusal;
    if (!plat::OpenPlainFile(file, QIODevice::WriteOnly | QIODevice::Append, &refusal))
        throw plat::IoError(cannotOpenText(fileName_, refusal));
    if (file.write(all) != all.size())
        throw plat::IoError(QStringLiteral("Cannot write the log %1: %2").arg(fileName_, file.errorString()));
}

void TLogger::Log(const QString& text) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        append((stamp() + QStringLiteral(" - ") + text + QStringLiteral("\r\n")).toUtf8());
    }
    if (callback_)
        callback_(text);
}

void TLogger::WriteRaw(const QString& text) {
    std::lock_guard<std::mutex> guard(mutex_);
    append((text + QStringLiteral("\r\n")).toUtf8());
}
