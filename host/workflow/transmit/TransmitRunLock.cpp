#include "host/workflow/transmit/TransmitRunLock.h"

#include "platform/OffThread.h"
#include "platform/StationLock.h"
#include "platform/UiServices.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <map>

namespace {

// One held lock file of this process.
struct Held {
    std::unique_ptr<plat::StationLock> file;
    QThread* owner = nullptr;
    int depth = 0;
};

std::atomic<int> defaultWait{TransmitRunLock::DefaultWaitMs};

QMutex registryMutex;
std::map<QString, Held>& registry() {
    static std::map<QString, Held> held;
    return held;
}

} // namespace

int TransmitRunLock::WaitMs() { return defaultWait.load(); }

void TransmitRunLock::SetWaitMs(int ms) { defaultWait.store(ms < 0 ? DefaultWaitMs : ms); }

QString TransmitRunLock::LockFilePath(const QString& companyFolder) {
    return QDir(companyFolder).absoluteFilePath(QLatin1String(FileName));
}

TransmitRunLock::TransmitRunLock(const QString& companyFolder, int waitMs) {
    if (companyFolder.isEmpty()) {
        owns_ = true;
        return;
    }
    const QString path = QDir::cleanPath(LockFilePath(companyFolder));
    // One key per folder however it was spelled (alias path, company folder).
    const QString canonical = QFileInfo(companyFolder).canonicalFilePath();
    const QString key = canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : LockFilePath(canonical);
    QThread* const self = QThread::currentThread();
    QDeadlineTimer deadline(waitMs < 0 ? WaitMs() : waitMs);
    auto file = std::make_unique<plat::StationLock>(path);
    // One round: true once the lock is this object's or cannot be had.
    const auto settled = [&] {
        QMutexLocker guard(&registryMutex);
        auto it = registry().find(key);
        if (it != registry().end() && it->second.owner == self) {
            ++it->second.depth;
            key_ = key;
            owns_ = true;
            return true;
        }
        // A short try each round; the rounds do the waiting so that a
        // thread of this process that releases is seen too.
        if (it == registry().end()) {
            if (file->tryLock(0)) {
                registry().emplace(key, Held{std::move(file), self, 1});
                key_ = key;
                owns_ = true;
                return true;
            }
            if (file->unusable()) {
                unusable_ = true;
                busyText_ = QStringLiteral("The transmit lock file %1 cannot be created; nothing was sent.")
                                .arg(QDir::toNativeSeparators(path));
                return true;
            }
        }
        return false;
    };
    if (settled())
        return;
    // The wait runs off the window thread (the windows paint, the clerk's
    // input is held).
    bool done = false;
    if (!deadline.hasExpired())
        plat::waitOffThread([&] {
            while (!done && !deadline.hasExpired()) {
                QThread::msleep(std::clamp<qint64>(deadline.remainingTime(), 1, 100));
                done = settled();
            }
        });
    if (!done)
        busyText_ = file->busyText(QLatin1String(BusyText));
}

TransmitRunLock::~TransmitRunLock() {
    if (key_.isEmpty()) return;
    std::unique_ptr<plat::StationLock> file;
    {
        QMutexLocker guard(&registryMutex);
        auto it = registry().find(key_);
        if (it == registry().end() || --it->second.depth > 0) return;
        file = std::move(it->second.file);
        registry().erase(it);
    }
    // Released outside the registry's lock: the file goes when `file` does.
}

bool TransmitRunLock::ownsOrTellBusy() const {
    if (owns_) return true;
    plat::ui().showMessage(busyText_, unusable_ ? plat::MsgIcon::Error : plat::MsgIcon::Warning);
    return false;
}
