#pragma once

#include <QString>

#include <functional>
#include <memory>

class QLockFile;

namespace plat {

// A lock file that the stations sharing a data root take around work only one
// of them may do at a time (table upkeep, a company's transmit run, the deal
// import, the inventory update list, the accounting transfer, ...). Every such
// lock follows one rule:
// - the file names its holder (process, program, machine);
// - the holder renews the file's time every RenewEveryMs while it holds it
//   (from a thread of its own, so a busy or blocked GUI thread cannot let the
//   lock go stale);
// - a holder on this machine whose process has ended has abandoned the lock:
//   it is taken over at once;
// - a holder on another machine has abandoned it once the file has not been
//   renewed for StaleAfterMs (a station that lost power cannot renew).
// StaleAfterMs is well above RenewEveryMs plus the time a network share may
// keep an old file time in its cache, so a live holder is never taken over.
// - a file larger than MaxLockFileBytes is no lock this program wrote (a lock
//   file holds a few short lines): it is never read, names no holder, and
//   counts as abandoned once it has not changed for StaleAfterMs, like the
//   lock of a holder on another machine. Reading a stray file of hundreds of
//   megabytes on every try would stall the station that waits for the lock.
//
// Inside one process the lock is not re-entrant: a second object on the same
// file waits like another station. Any thread may use an object; one object
// is used by one thread at a time.
class StationLock {
public:
    explicit StationLock(const QString& filePath);
    ~StationLock(); // releases
    StationLock(const StationLock&) = delete;
    StationLock& operator=(const StationLock&) = delete;

    // Takes the lock, waiting at most `waitMs` (0: one try; negative: as long
    // as a live holder holds it). `whileWaiting` runs every ~100 ms of the
    // wait (to keep a window painted). False when another holder keeps it or
    // when the file cannot be made (unusable() tells which).
    bool tryLock(int waitMs = 0, const std::function<void()>& whileWaiting = {});
    void unlock();
    bool isLocked() const { return locked_; }

    // The last tryLock failed because the file cannot be made (missing
    // folder, no write right, full disk), not because of a holder.
    bool unusable() const { return !unusableText_.isEmpty(); }
    // "The lock file P cannot be made: <cause>." after such a failure.
    const QString& unusableText() const { return unusableText_; }

    const QString& filePath() const { return path_; }
    // "machine NAME, process N" of the present holder, or empty when the file
    // names none (no holder, or it cannot be read).
    QString holder() const;
    // `what` followed by a line naming the holder and the lock file, for the
    // message that tells the clerk why the work cannot start now:
    // "<what>\nHeld by machine NAME, process N (lock file P)."
    QString busyText(const QString& what) const;

    static constexpr int RenewEveryMs = 5 * 1000;
    static constexpr int StaleAfterMs = 2 * 60 * 1000;
    static constexpr qint64 MaxLockFileBytes = 4 * 1024;

private:
    struct Renewer;

    // The file is larger than a lock file can be.
    bool oversized() const;
    // Removes an oversized file that has not changed for StaleAfterMs; true
    // when it is gone. Two stations never remove each other's new lock: the
    // removal runs under the same side lock QLockFile takes for its own
    // removal of a stale file, and looks again once it holds it.
    bool removeOversizedWhenStale();

    QString path_;
    std::unique_ptr<QLockFile> file_;
    std::unique_ptr<Renewer> renewer_;
    QString unusableText_;
    bool locked_ = false;
};

} // namespace plat
