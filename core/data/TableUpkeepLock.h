#pragma once

#include "platform/StationLock.h"

#include <QString>
#include <functional>

// The lock of a shared data root around table creation, seeding, upgrades and
// migrations, so that two stations starting together never build the same
// tables at the same moment: the station lock "TABLES.LCK" in the data folder
// (plat::StationLock: names its holder, renewed while held, taken over from a
// holder that is gone).
class TableUpkeepLock {
public:
    // The lock file's name inside the data folder.
    static const char* const FileName;
    // The text shown while another station holds the lock.
    static const char* const WaitText;

    explicit TableUpkeepLock(const QString& dataFolder);

    // Takes the lock, waiting as long as another live station holds it:
    // tryAcquire, then waitForIt when another station holds it.
    void acquire(const std::function<void(const QString& text, const QString& holder)>& onWait = {});
    // Takes the lock when no other station holds it; else calls `onWait`
    // (with WaitText and a line naming the holder and the lock file, or what
    // damaged lock lies there, and the holder) and answers false. Throws
    // plat::IoError when the lock file cannot be made (a read-only folder or
    // a full disk), naming the file and the cause.
    bool tryAcquire(const std::function<void(const QString& text, const QString& holder)>& onWait = {});
    // Waits until the lock is taken, as long as another live station holds
    // it (on the window thread as plat::StationLock waits: the windows
    // paint, the clerk's input is held). Throws as tryAcquire.
    void waitForIt();
    void release() { lock_.unlock(); }
    bool isHeld() const { return lock_.isLocked(); }
    QString lockPath() const { return lock_.filePath(); }
    // "machine NAME, process N" of the present holder, or empty.
    QString holder() const { return lock_.holder(); }

private:
    plat::StationLock lock_;
};

// Holds the lock for a scope.
class TableUpkeepLockGuard {
public:
    explicit TableUpkeepLockGuard(TableUpkeepLock& lock) : lock_(lock) {}
    ~TableUpkeepLockGuard() { lock_.release(); }

private:
    TableUpkeepLock& lock_;
};
