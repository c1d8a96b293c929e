#include "platform/StationLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/time.h>
#include <thread>

namespace plat {

namespace {
// How often a waiting station looks whether the holder let go: it takes the
// lock within this time of its release.
constexpr qint64 kStationLockRetryMs = 20;

// Size and age of a file by its directory entry alone (nothing is read).
struct StationLockFileStat {
    bool exists = false;
    qint64 size = 0;
    qint64 ageMs = 0; // since the last change, either way (a clock set back counts too)
};

StationLockFileStat statLockFile(const QString& path) {
    StationLockFileStat s;
    const QFileInfo info(path);
    if (!info.exists())
        return s;
    s.exists = true;
    s.size = info.size();
    s.ageMs = qAbs(info.lastModified().msecsTo(QDateTime::currentDateTime()));
    return s;
}
} // namespace

// Sets the lock file's time to now every RenewEveryMs until it ends: the
// file's time says the holder lives.
struct StationLock::Renewer {
    explicit Renewer(QByteArray file) : file_(std::move(file)), thread_([this] { run(); }) {}
    ~Renewer() {
        {
            std::lock_guard<std::mutex> l(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    void run() {
        std::unique_lock<std::mutex> l(mutex_);
        while (!wake_.wait_for(l, std::chrono::milliseconds(RenewEveryMs), [this] { return stop_; }))
            ::utimes(file_.constData(), nullptr);
    }

    const QByteArray file_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_; // last: starts once the members above exist
};

StationLock::StationLock(const QString& filePath)
    : path_(QDir::cleanPath(QDir().absoluteFilePath(filePath))), file_(std::make_unique<QLockFile>(path_)) {
    // On this machine QLockFile takes over the lock of an ended process at
    // once; from another machine, only a file left unrenewed this long.
    file_->setStaleLockTime(StaleAfterMs);
}

StationLock::~StationLock() { unlock(); }

bool StationLock::tryLock(int waitMs, const std::function<void()>& whileWaiting) {
    if (locked_)
        return true;
    unusableText_.clear();
    const QDeadlineTimer deadline = waitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(waitMs);
    for (;;) {
        // QLockFile reads a file it finds line by line, whatever its size: a
        // stray large file is dealt with here, by its size and age alone.
        if (oversized() && !removeOversizedWhenStale()) {
            if (deadline.hasExpired())
                return false;
            if (whileWaiting)
                whileWaiting();
            QThread::msleep(deadline.isForever()
                                ? kStationLockRetryMs
                                : std::clamp<qint64>(deadline.remainingTime(), 1, kStationLockRetryMs));
            continue;
        }
        if (file_->tryLock(0)) {
            locked_ = true;
            renewer_ = std::make_unique<Renewer>(QFile::encodeName(path_));
            return true;
        }
        switch (file_->error()) {
        case QLockFile::LockFailedError:
            break; // a live holder (an abandoned lock is taken over by tryLock)
        case QLockFile::PermissionError:
            unusableText_ = QStringLiteral("The lock file %1 cannot be made: the folder cannot be written.")
                                .arg(QDir::toNativeSeparators(path_));
            return false;
        default:
            unusableText_ = QStringLiteral("The lock file %1 cannot be made: the folder is missing or its disk is full.")
                                .arg(QDir::toNativeSeparators(path_));
            return false;
        }
        if (deadline.hasExpired())
            return false;
        if (whileWaiting)
            whileWaiting();
        QThread::msleep(deadline.isForever() ? kStationLockRetryMs
                                             : std::clamp<qint64>(deadline.remainingTime(), 1, kStationLockRetryMs));
    }
}

void StationLock::unlock() {
    if (!locked_)
        return;
    renewer_.reset();
    file_->unlock();
    locked_ = false;
}

bool StationLock::oversized() const {
    const StationLockFileStat s = statLockFile(path_);
    return s.exists && s.size > MaxLockFileBytes;
}

bool StationLock::removeOversizedWhenStale() {
    if (statLockFile(path_).ageMs <= StaleAfterMs)
        return false;
    QLockFile removal(path_ + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0))
        return false; // another station is removing it: look again on the next try
    const StationLockFileStat s = statLockFile(path_);
    if (!s.exists || s.size <= MaxLockFileBytes)
        return true; // gone, or replaced by a lock file: QLockFile takes it from here
    return s.ageMs > StaleAfterMs && QFile::remove(path_);
}

QString StationLock::holder() const {
    qint64 pid = 0;
    QString host, program;
    if (oversized() || !file_->getLockInfo(&pid, &host, &program))
        return QString();
    return QStringLiteral("machine %1, process %2").arg(host.isEmpty() ? QStringLiteral("?") : host).arg(pid);
}

QString StationLock::busyText(const QString& what) const {
    const QString who = holder();
    const QString file = QDir::toNativeSeparators(path_);
    if (oversized())
        return what + QStringLiteral("\nThe lock file %1 is no lock file of this program (it is too large); it is "
                                     "taken over once it has not changed for %2 minutes.")
                          .arg(file)
                          .arg(StaleAfterMs / 60000);
    if (who.isEmpty())
        return what + QStringLiteral("\nLock file %1.").arg(file);
    return what + QStringLiteral("\nHeld by %1 (lock file %2).").arg(who, file);
}

} // namespace plat
