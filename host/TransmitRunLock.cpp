/*
 * Keeps a process-wide registry of held lock files, guarded by one mutex, and lets lock objects
 * join or create entries in it. The constructor loops: it joins an entry its own thread holds,
 * tries the file when the registry has no entry, or sleeps briefly and looks again until the
 * deadline. The destructor undoes one join, and the last one out removes the entry and unlocks the
 * file. A failed constructor simply returns, so callers must ask owns() or ownsOrTellBusy() before
 * they go on.
 */
#include "host/TransmitRunLock.h"

#include "platform/UiServices.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <map>

namespace {

// One held lock file of this process.
struct Held {
    std::unique_ptr<QLockFile> file;
    std::unique_ptr<QTimer> refresh;
    // Only compared with the current thread, never dereferenced.
    QThread* owner = nullptr;
    // Lock objects sharing this entry; the file is unlocked when the count falls to 0.
    int depth = 0;
};

std::atomic<int> defaultWait{TransmitRunLock::DefaultWaitMs};

QMutex registryMutex;
std::map<QString, Held>& registry() {
    static std::map<QString, Held> held;
    return held;
}

// Keeps the lock file's time current so other stations do not take it over
// as stale while a long run (clerk dialogs, slow host) is going.
void touch(const QString& path) {
    QFile f(path);
    // ExistingOnly keeps a late refresh from creating a lock file that has already been removed.
    if (f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        f.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
}

} // namespace

int TransmitRunLock::WaitMs() { return defaultWait.load(); }

void TransmitRunLock::SetWaitMs(int ms) { defaultWait.store(ms < 0 ? DefaultWaitMs : ms); }

QString TransmitRunLock::LockFilePath(const QString& companyFolder) {
    return QDir(companyFolder).absoluteFilePath(QLatin1String(FileName));
}

TransmitRunLock::TransmitRunLock(const QString& companyFolder, int waitMs) {
    if (companyFolder.isEmpty()) {
        // With key_ left empty the destructor has nothing to release.
        owns_ = true;
        return;
    }
    const QString path = QDir::cleanPath(LockFilePath(companyFolder));
    // One key per folder however it was spelled (alias path, company folder).
    const QString canonical = QFileInfo(companyFolder).canonicalFilePath();
    // canonicalFilePath() is empty for a folder that does not exist, so the absolute path of the
    // lock file serves as key then.
    const QString key = canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : LockFilePath(canonical);
    QThread* const self = QThread::currentThread();
    QDeadlineTimer deadline(waitMs < 0 ? WaitMs() : waitMs);
    for (;;) {
        {
            QMutexLocker guard(&registryMutex);
            auto it = registry().find(key);
            if (it != registry().end() && it->second.owner == self) {
                ++it->second.depth;
                key_ = key;
                owns_ = true;
                return;
            }
            if (it == registry().end()) {
                auto file = std::make_unique<QLockFile>(path);
                file->setStaleLockTime(StaleMs);
                // A short first try; the outer loop does the waiting so that a
                // thread of this process that releases is seen too.
                if (file->tryLock(0)) {
                    Held held;
                    held.file = std::move(file);
                    held.owner = self;
                    held.depth = 1;
                    // A QTimer fires only through its thread's event loop, so the refresh is set
                    // up just for a holder on the application's thread.
                    if (QCoreApplication* app = QCoreApplication::instance(); app && self == app->thread()) {
                        held.refresh = std::make_unique<QTimer>();
                        held.refresh->setInterval(RefreshMs);
                        QObject::connect(held.refresh.get(), &QTimer::timeout, [path] { touch(path); });
                        held.refresh->start();
                    }
                    registry().emplace(key, std::move(held));
                    key_ = key;
                    owns_ = true;
                    return;
                }
                if (file->error() != QLockFile::LockFailedError) {
                    // Not another holder: the folder refuses the file.
                    unusable_ = path;
                    // Waiting would not help here, so this returns at once; unusable_ later
                    // selects the error text in ownsOrTellBusy().
                    return;
                }
            }
        }
        // Tested after the attempt, so a wait of 0 still tries once.
        if (deadline.hasExpired()) return;
        // Sleeps with the mutex released, so a holder in this process can get through its
        // destructor. With 3000 ms left it sleeps 100 ms, with 40 ms left it sleeps 40.
        QThread::msleep(std::min<qint64>(100, std::max<qint64>(1, deadline.remainingTime())));
    }
}

TransmitRunLock::~TransmitRunLock() {
    if (key_.isEmpty()) return;
    std::unique_ptr<QLockFile> file;
    std::unique_ptr<QTimer> refresh;
    {
        QMutexLocker guard(&registryMutex);
        auto it = registry().find(key_);
        // Ending a nested lock takes depth from 2 to 1 and stops here; going from 1 to 0 releases
        // the file.
        if (it == registry().end() || --it->second.depth > 0) return;
        file = std::move(it->second.file);
        refresh = std::move(it->second.refresh);
        registry().erase(it);
    }
    if (refresh) refresh->stop();
    if (file) file->unlock();
}

void TransmitRunLock::TellBusy() {
    plat::ui().showMessage(QLatin1String(BusyText), plat::MsgIcon::Warning);
}

bool TransmitRunLock::ownsOrTellBusy() const {
    if (owns_) return true;
    if (unusable_.isEmpty())
        TellBusy();
    else
        plat::ui().showMessage(QStringLiteral("The transmit lock file %1 cannot be created; nothing was sent.")
                                   .arg(QDir::toNativeSeparators(unusable_)),
                               plat::MsgIcon::Error);
    return false;
}
