#include "platform/StationLock.h"

#include "platform/OffThread.h"
#include "platform/PlainFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace plat {

namespace {
// How often a waiting station looks whether the holder let go: it takes the
// lock within this time of its release.
constexpr qint64 kStationLockRetryMs = 20;

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// What lies at a path, by its directory entry and, for a regular file within
// its bound, its contents.
struct LockEntry {
    enum class Kind { Absent, Regular, Damaged, Unreadable };
    Kind kind = Kind::Absent;
    qint64 device = 0;
    qint64 inode = 0;
    qint64 modifiedMs = 0; // since the epoch, UTC
    QByteArray bytes;      // a regular file's contents (when read)
    QString damage;        // what a damaged entry is
    QString error;         // why it cannot be read

    // The time since the entry last changed on a clock that reads `nowMs`.
    qint64 ageMs(qint64 nowMs) const {
        // Either way: a clock set back counts too.
        return qAbs(nowMs - modifiedMs);
    }
};

qint64 modifiedMsOf(const struct stat& st) {
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

QString tooLargeText(qint64 size, qint64 maxBytes) {
    return QStringLiteral("a file of %1 bytes, more than the %2 bytes allowed").arg(size).arg(maxBytes);
}

// Looks at `path` without following a link; reads a regular file of at most
// `maxBytes` when `read` is set. Never blocks: a named pipe or a device is
// judged by its entry and never opened, and the regular file is opened
// without blocking and checked to be the file the entry named.
LockEntry inspectEntry(const QString& path, qint64 maxBytes, bool read) {
    const QByteArray native = nativePath(path);
    LockEntry entry;
    // A file replaced between the look and the open is looked at again.
    for (int round = 0; round < 3; ++round) {
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0) {
            entry.kind = errno == ENOENT || errno == ENOTDIR ? LockEntry::Kind::Absent : LockEntry::Kind::Unreadable;
            entry.error = errnoText(errno);
            return entry;
        }
        entry.device = qint64(st.st_dev);
        entry.inode = qint64(st.st_ino);
        entry.modifiedMs = modifiedMsOf(st);
        if (!S_ISREG(st.st_mode)) {
            entry.kind = LockEntry::Kind::Damaged;
            entry.damage = KindOfEntry(st.st_mode);
            return entry;
        }
        if (st.st_size > maxBytes) {
            entry.kind = LockEntry::Kind::Damaged;
            entry.damage = tooLargeText(st.st_size, maxBytes);
            return entry;
        }
        entry.kind = LockEntry::Kind::Regular;
        if (!read)
            return entry;
        const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            if (errno == ENOENT || errno == ELOOP)
                continue; // gone or replaced by a link since the look
            entry.kind = LockEntry::Kind::Unreadable;
            entry.error = errnoText(errno);
            return entry;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || qint64(opened.st_dev) != entry.device ||
            qint64(opened.st_ino) != entry.inode) {
            ::close(fd);
            continue;
        }
        QByteArray bytes(int(maxBytes) + 1, Qt::Uninitialized);
        qint64 got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        ::close(fd);
        if (got > maxBytes) { // grew since the look
            entry.kind = LockEntry::Kind::Damaged;
            entry.damage = tooLargeText(got, maxBytes);
            return entry;
        }
        bytes.truncate(int(got));
        entry.bytes = bytes;
        return entry;
    }
    entry.kind = LockEntry::Kind::Unreadable;
    entry.error = QStringLiteral("it is being replaced while it is read");
    return entry;
}

// The holder a lock file names: the lines QLockFile writes (process id,
// program, machine, machine id).
struct LockHolder {
    qint64 pid = 0;
    QString program;
    QString machine;
    QByteArray machineId;
    bool named() const { return pid > 0; }
};

LockHolder holderOf(const LockEntry& entry) {
    LockHolder h;
    if (entry.kind != LockEntry::Kind::Regular)
        return h;
    const QList<QByteArray> lines = entry.bytes.split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return h;
    h.pid = pid;
    h.program = QString::fromUtf8(lines.value(1)).trimmed();
    h.machine = QString::fromUtf8(lines.value(2)).trimmed();
    h.machineId = lines.value(3).trimmed();
    return h;
}

// The file name of the program a process of this machine runs (empty when it
// cannot be told). A program replaced on disk while it runs still counts as
// itself.
QString programOfProcess(qint64 pid) {
    QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    exe.remove(QStringLiteral(" (deleted)"));
    return QFileInfo(exe).fileName();
}

bool onThisMachine(const LockHolder& h) {
    return h.machine == QSysInfo::machineHostName() &&
           (h.machineId.isEmpty() || h.machineId == QSysInfo::machineUniqueId());
}

bool processRuns(const LockHolder& h) {
    if (::kill(pid_t(h.pid), 0) != 0 && errno == ESRCH)
        return false;
    // A process id taken by another program since: the holder is gone.
    const QString program = programOfProcess(h.pid);
    return h.program.isEmpty() || program.isEmpty() || program == h.program;
}

// The entry at a lock's path is abandoned: its holder on this machine has
// ended, or it has not changed for the stale time on a clock that reads
// `nowMs` (a damaged lock, a file that names no holder, a holder on another
// machine).
bool abandoned(const LockEntry& entry, qint64 nowMs) {
    if (entry.kind == LockEntry::Kind::Absent)
        return false;
    const LockHolder h = holderOf(entry);
    if (h.named() && onThisMachine(h) && !processRuns(h))
        return true;
    return entry.ageMs(nowMs) > StationLock::StaleAfterMs;
}

// The lines of a lock file this process holds.
QByteArray ownLockContents() {
    QString program = programOfProcess(qint64(::getpid()));
    return QByteArray::number(qint64(::getpid())) + '\n' + program.toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n';
}

bool writeAll(int fd, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Makes a file that must not exist yet; never opens what is there.
int createExclusive(const QString& path) {
    return ::open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                  0666);
}

} // namespace

// Sets the lock file's time to now every RenewEveryMs until it ends: the
// file's time says the holder lives. It renews the file it made, through its
// descriptor, never whatever another station may have put at the path.
struct StationLock::Renewer {
    explicit Renewer(int fd) : fd_(fd), thread_([this] { run(); }) {}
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
            ::futimens(fd_, nullptr);
    }

    const int fd_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_; // last: starts once the members above exist
};

StationLock::StationLock(const QString& filePath, Milliseconds stationClock)
    : path_(QDir::cleanPath(QDir().absoluteFilePath(filePath))),
      stationClock_(stationClock ? std::move(stationClock) : Milliseconds(&QDateTime::currentMSecsSinceEpoch)) {}

StationLock::~StationLock() { unlock(); }

StationLock::Attempt StationLock::attempt() {
    // A few rounds: an abandoned lock removed is made again at once.
    for (int round = 0; round < 3; ++round) {
        const int fd = createExclusive(path_);
        if (fd >= 0) {
            if (!writeAll(fd, ownLockContents())) {
                const int error = errno;
                ::close(fd);
                ::unlink(nativePath(path_).constData());
                unusableText_ = QStringLiteral("The lock file %1 cannot be made: %2.")
                                    .arg(QDir::toNativeSeparators(path_), errnoText(error));
                return Attempt::Unusable;
            }
            fd_ = fd;
            renewer_ = std::make_unique<Renewer>(fd_);
            return Attempt::Taken;
        }
        const int error = errno;
        if (error != EEXIST) {
            const QString file = QDir::toNativeSeparators(path_);
            if (error == EACCES || error == EPERM || error == EROFS)
                unusableText_ = QStringLiteral("The lock file %1 cannot be made: the folder cannot be written.").arg(file);
            else if (error == ENOENT || error == ENOTDIR)
                unusableText_ = QStringLiteral("The lock file %1 cannot be made: the folder %2 is missing.")
                                    .arg(file, QDir::toNativeSeparators(QFileInfo(path_).absolutePath()));
            else if (error == ENOSPC || error == EDQUOT)
                unusableText_ = QStringLiteral("The lock file %1 cannot be made: the disk is full.").arg(file);
            else
                unusableText_ = QStringLiteral("The lock file %1 cannot be made: %2.").arg(file, errnoText(error));
            return Attempt::Unusable;
        }
        const LockEntry entry = inspectEntry(path_, MaxLockFileBytes, true);
        if (entry.kind == LockEntry::Kind::Absent)
            continue; // let go since the try
        if (!abandoned(entry, stationClock_()) || !removeAbandoned(entry.device, entry.inode))
            return Attempt::Held;
    }
    return Attempt::Held;
}

bool StationLock::removeAbandoned(qint64 device, qint64 inode) {
    const QString side = path_ + QStringLiteral(".rmlock");
    const int fd = createExclusive(side);
    if (fd < 0) {
        // A station that died while removing (or anything else left there)
        // gives the side lock up by the same rule.
        if (errno == EEXIST) {
            const LockEntry other = inspectEntry(side, MaxLockFileBytes, false);
            if (other.kind != LockEntry::Kind::Absent && other.ageMs(stationClock_()) > StaleAfterMs)
                ClearDamaged(side);
        }
        return false;
    }
    // The side lock was stamped just now by the clock that stamps the lock
    // file too: the file system's.
    struct stat made {};
    const bool fileSystemNowKnown = ::fstat(fd, &made) == 0;
    bool removed = false;
    // Looked at again under the side lock: still the entry judged abandoned,
    // also by the file system's clock?
    const LockEntry now = inspectEntry(path_, MaxLockFileBytes, true);
    if (now.kind == LockEntry::Kind::Absent)
        removed = true;
    else if (now.device == device && now.inode == inode && fileSystemNowKnown && abandoned(now, stationClock_()) &&
             abandoned(now, modifiedMsOf(made)))
        removed = ClearDamaged(path_);
    ::close(fd);
    ::unlink(nativePath(side).constData());
    return removed;
}

bool StationLock::tryLock(int waitMs) {
    if (isLocked())
        return true;
    unusableText_.clear();
    const QDeadlineTimer deadline = waitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(waitMs);
    switch (attempt()) {
    case Attempt::Taken: return true;
    case Attempt::Unusable: return false;
    case Attempt::Held: break;
    }
    if (deadline.hasExpired())
        return false;
    bool taken = false;
    waitOffThread([&] {
        for (;;) {
            QThread::msleep(deadline.isForever() ? kStationLockRetryMs
                                                 : std::clamp<qint64>(deadline.remainingTime(), 1, kStationLockRetryMs));
            switch (attempt()) {
            case Attempt::Taken: taken = true; return;
            case Attempt::Unusable: return;
            case Attempt::Held: break;
            }
            if (deadline.hasExpired())
                return;
        }
    });
    return taken;
}

bool StationLock::tryLockUntilTakenOver(int liveWaitMs,
                                        const std::function<void(const QDateTime& takenOverAt)>& onLongWait) {
    if (tryLock(0))
        return true;
    if (unusable())
        return false;
    const QDeadlineTimer liveWait(liveWaitMs);
    // An entry that keeps changing without a holder renewing it is not waited
    // for past this.
    const QDeadlineTimer lastWait(qint64(liveWaitMs) + StaleAfterMs + RenewEveryMs);
    // Told on the thread that asked for the lock, also while its wait runs
    // on a worker.
    QThread* const caller = QThread::currentThread();
    const auto tell = [&](const QDateTime& takenOverAt) {
        if (!onLongWait)
            return;
        if (QThread::currentThread() == caller)
            onLongWait(takenOverAt);
        else
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [onLongWait, takenOverAt] { onLongWait(takenOverAt); },
                Qt::QueuedConnection);
    };
    bool taken = false;
    waitOffThread([&] {
        bool longWait = false;
        for (;;) {
            if (tryLock(0)) {
                taken = true;
                return;
            }
            if (unusable())
                return;
            const LockEntry entry = inspectEntry(path_, MaxLockFileBytes, true);
            // A holder renews its file every RenewEveryMs: one left unchanged
            // for two periods has stopped (a file just made may not name it
            // yet).
            const qint64 nowMs = stationClock_();
            const bool renewed = entry.kind == LockEntry::Kind::Regular && entry.ageMs(nowMs) < 2 * RenewEveryMs;
            if (entry.kind != LockEntry::Kind::Absent) {
                if (renewed ? liveWait.hasExpired() : lastWait.hasExpired())
                    return;
                if (!renewed && !longWait) {
                    longWait = true;
                    tell(QDateTime::fromMSecsSinceEpoch(nowMs + std::max<qint64>(0, StaleAfterMs - entry.ageMs(nowMs))));
                }
            }
            QThread::msleep(kStationLockRetryMs);
        }
    });
    return taken;
}

void StationLock::unlock() {
    if (!isLocked())
        return;
    renewer_.reset();
    // Only the file this lock made: a station that took it over as abandoned
    // has put its own there.
    struct stat mine {}, there {};
    if (::fstat(fd_, &mine) == 0 && ::lstat(nativePath(path_).constData(), &there) == 0 &&
        mine.st_dev == there.st_dev && mine.st_ino == there.st_ino)
        ::unlink(nativePath(path_).constData());
    ::close(fd_);
    fd_ = -1;
}

QString StationLock::holder() const {
    const LockHolder h = holderOf(inspectEntry(path_, MaxLockFileBytes, true));
    if (!h.named())
        return QString();
    return QStringLiteral("machine %1, process %2").arg(h.machine.isEmpty() ? QStringLiteral("?") : h.machine).arg(h.pid);
}

QString StationLock::damage() const {
    const LockEntry entry = inspectEntry(path_, MaxLockFileBytes, false);
    return entry.kind == LockEntry::Kind::Damaged ? entry.damage : QString();
}

QString StationLock::busyText(const QString& what) const {
    const QString file = QDir::toNativeSeparators(path_);
    const QString damaged = damage();
    // No station holds a damaged lock: that comes first, before what the
    // caller says of the work it keeps from starting.
    if (!damaged.isEmpty())
        return QStringLiteral("The lock file %1 is damaged (it is %2, not a file a station writes); it is taken "
                              "over once it has not changed for %3 minutes.\n")
                   .arg(file, damaged)
                   .arg(StaleAfterMs / 60000) +
               what;
    const QString who = holder();
    if (who.isEmpty())
        return what + QStringLiteral("\nLock file %1.").arg(file);
    return what + QStringLiteral("\nHeld by %1 (lock file %2).").arg(who, file);
}

StationLock::SharedFile StationLock::ReadSharedFile(const QString& path, qint64 maxBytes) {
    const LockEntry entry = inspectEntry(path, maxBytes, true);
    SharedFile file;
    if (entry.kind != LockEntry::Kind::Absent)
        file.modified = QDateTime::fromMSecsSinceEpoch(entry.modifiedMs, Qt::UTC);
    switch (entry.kind) {
    case LockEntry::Kind::Absent: file.state = SharedFile::State::Absent; break;
    case LockEntry::Kind::Regular:
        file.state = SharedFile::State::Read;
        file.bytes = entry.bytes;
        break;
    case LockEntry::Kind::Damaged:
        file.state = SharedFile::State::Damaged;
        file.damage = entry.damage;
        break;
    case LockEntry::Kind::Unreadable:
        file.state = SharedFile::State::Unreadable;
        file.error = entry.error;
        break;
    }
    return file;
}

bool StationLock::ClearDamaged(const QString& path, QString* error) {
    const QByteArray native = nativePath(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) {
        if (::unlink(native.constData()) == 0)
            return true;
    } else if (::rmdir(native.constData()) == 0) {
        return true;
    } else if (errno == ENOTEMPTY || errno == EEXIST) {
        // What the folder holds is not ours to delete.
        const QString aside = path + QStringLiteral(".damaged-") +
                              QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
        if (::rename(native.constData(), nativePath(aside).constData()) == 0)
            return true;
    }
    if (error)
        *error = QStringLiteral("%1 cannot be removed: %2").arg(QDir::toNativeSeparators(path), errnoText(errno));
    return false;
}

} // namespace plat
