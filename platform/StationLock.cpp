#include "platform/StationLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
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

QString StationLock::holder() const {
    qint64 pid = 0;
    QString host, program;
    if (!file_->getLockInfo(&pid, &host, &program))
        return QString();
    return QStringLiteral("machine %1, process %2").arg(host.isEmpty() ? QStringLiteral("?") : host).arg(pid);
}

QString StationLock::busyText(const QString& what) const {
    const QString who = holder();
    const QString file = QDir::toNativeSeparators(path_);
    if (who.isEmpty())
        return what + QStringLiteral("\nLock file %1.").arg(file);
    return what + QStringLiteral("\nHeld by %1 (lock file %2).").arg(who, file);
}

} // namespace plat
