#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QLockFile;

// The lock of a shared data root around table creation, seeding, upgrades and
// migrations, so that two stations starting together never build the same
// tables at the same moment. It is a lock file in the data folder naming its
// holder (machine and process). A lock counts as abandoned only when its holder
// is gone: on this machine, when the process has ended; from another machine,
// when the holder has stopped renewing the file's time (it does so every few
// seconds while it holds the lock).
class TableUpkeepLock {
public:
    // The lock file's name inside the data folder.
    static const char* const FileName;
    // The text shown while another station holds the lock.
    static const char* const WaitText;

    explicit TableUpkeepLock(const QString& dataFolder);
    ~TableUpkeepLock();
    TableUpkeepLock(const TableUpkeepLock&) = delete;
    TableUpkeepLock& operator=(const TableUpkeepLock&) = delete;

    // Takes the lock, waiting as long as another live station holds it.
    // `onWait` is called once when the wait begins (with WaitText and the
    // holder), `idle` every few hundred milliseconds while waiting (to keep a
    // window painted). Throws plat::IoError when the lock file cannot be made
    // (a read-only folder or a full disk), naming the file and the cause.
    void acquire(const std::function<void(const QString& text, const QString& holder)>& onWait = {},
                 const std::function<void()>& idle = {});
    void release();
    bool isHeld() const { return held_; }
    QString lockPath() const { return path_; }
    // "machine NAME, process N" of the present holder, or empty.
    QString holder() const;

    // A lock whose file has not been renewed for this long is abandoned.
    static constexpr int StaleAfterMs = 60 * 1000;
    static constexpr int RenewEveryMs = 5 * 1000;

private:
    void startRenewing();
    void stopRenewing();

    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread renewer_;
};

// Holds the lock for a scope.
class TableUpkeepLockGuard {
public:
    explicit TableUpkeepLockGuard(TableUpkeepLock& lock) : lock_(lock) {}
    ~TableUpkeepLockGuard() { lock_.release(); }

private:
    TableUpkeepLock& lock_;
};
