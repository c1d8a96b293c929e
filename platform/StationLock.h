#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace plat {

// A lock file that the stations sharing a data root take around work only one
// of them may do at a time (table upkeep, a company's transmit run, the deal
// import, the inventory update list, the accounting transfer, a restore, ...).
// Every such lock follows one rule:
// - the file names its holder (process, program, machine), in the lines
//   QLockFile writes;
// - the holder renews the file's time every RenewEveryMs while it holds it
//   (from a thread of its own, so a busy or blocked GUI thread cannot let the
//   lock go stale);
// - a holder on this machine whose process has ended has abandoned the lock:
//   it is taken over at once;
// - a holder on another machine has abandoned it once the file has not been
//   renewed for StaleAfterMs (a station that lost power cannot renew).
// StaleAfterMs is well above RenewEveryMs plus the time a network share may
// keep an old file time in its cache, so a live holder is never taken over.
// The station's clock and the file system's (a share's server) may disagree
// by minutes or years: a lock is taken over as stale only when it is stale
// by both, the file system's read from the time it gives a file made just
// then (the side lock below), so a station whose clock is off never takes
// over a live holder.
// - anything at the lock's path that is not a regular file of at most
//   MaxLockFileBytes (a folder, a named pipe, a link, a device, a file of
//   hundreds of megabytes) is a damaged lock: no station wrote it, so it names
//   no holder. It is judged by its directory entry alone - never opened, so a
//   named pipe cannot block the station - and counts as abandoned once it has
//   not changed for StaleAfterMs; then it is removed (a folder that is not
//   empty is moved aside, so nothing in it is lost). The clerk who waits is
//   told what lies there.
// Every file is opened without following links and without blocking, checked
// to be a regular file after opening, and read only up to its bound. The
// stations' small shared files that are no locks (a count kept beside a
// lock) are read through the same rule (ReadSharedFile).
//
// Inside one process the lock is not re-entrant: a second object on the same
// file waits like another station. Any thread may use an object; one object
// is used by one thread at a time.
class StationLock {
public:
    // Milliseconds since the epoch on the station's clock.
    using Milliseconds = std::function<qint64()>;

    // `stationClock` is the system's clock unless given (tests set one apart
    // from the file system's).
    explicit StationLock(const QString& filePath, Milliseconds stationClock = {});
    ~StationLock(); // releases
    StationLock(const StationLock&) = delete;
    StationLock& operator=(const StationLock&) = delete;

    // Takes the lock, waiting at most `waitMs` (0: one try; negative: as long
    // as a live holder holds it or a damaged lock keeps changing). A wait on
    // the window thread runs off it (plat::waitOffThread): the windows paint
    // and the clerk's keys and clicks are held until the lock is taken or
    // given up. False when another holder keeps it, a damaged lock is not
    // yet stale, or the file cannot be made (unusable() tells which).
    bool tryLock(int waitMs = 0);
    // Takes the lock as a short shared write does: a holder that renews the
    // lock is waited for up to `liveWaitMs`; an entry no station renews (a
    // damaged lock, or the lock of a station that stopped) is waited for
    // until it is taken over, StaleAfterMs after its last change. The wait
    // runs as tryLock's. `onLongWait` runs once when such a wait begins, on
    // the thread that asked for the lock, with the time it is taken over if
    // it stays as it is. False when a live holder keeps it, an entry that
    // keeps changing is not taken over within StaleAfterMs past the live
    // wait, or the file cannot be made (unusable()).
    bool tryLockUntilTakenOver(int liveWaitMs, const std::function<void(const QDateTime& takenOverAt)>& onLongWait);
    void unlock();
    bool isLocked() const { return fd_ >= 0; }

    // The last tryLock failed because the file cannot be made (missing
    // folder, no write right, full disk), not because of a holder.
    bool unusable() const { return !unusableText_.isEmpty(); }
    // "The lock file P cannot be made: <cause>." after such a failure.
    const QString& unusableText() const { return unusableText_; }

    const QString& filePath() const { return path_; }
    // "machine NAME, process N" of the present holder, or empty when the file
    // names none (no holder, a damaged lock, or it cannot be read).
    QString holder() const;
    // What lies at the lock's path when it is a damaged lock ("a folder",
    // "a named pipe", "a file of 314572800 bytes", ...); empty otherwise.
    QString damage() const;
    // `what` followed by a line naming the holder and the lock file, for the
    // message that tells the clerk why the work cannot start now:
    // "<what>\nHeld by machine NAME, process N (lock file P)."; a damaged
    // lock is named first, with what lies there and when it is taken over,
    // and `what` follows on the next line.
    QString busyText(const QString& what) const;

    static constexpr int RenewEveryMs = 5 * 1000;
    static constexpr int StaleAfterMs = 2 * 60 * 1000;
    static constexpr qint64 MaxLockFileBytes = 4 * 1024;

    // A small file the stations share, read by the rule above.
    struct SharedFile {
        enum class State {
            Absent,     // nothing at the path
            Read,       // a regular file within the bound: `bytes` holds it
            Damaged,    // something else: `damage` says what
            Unreadable, // it cannot be opened or read: `error` says why
        };
        State state = State::Absent;
        QByteArray bytes;
        QString damage;
        QString error;
        QDateTime modified; // UTC; invalid when absent
    };
    // Reads `path` when it is a regular file of at most `maxBytes`, without
    // following a link and without blocking on a named pipe.
    static SharedFile ReadSharedFile(const QString& path, qint64 maxBytes);
    // Clears whatever is at `path` (a damaged or abandoned entry) out of the
    // way: removed, or, a folder that is not empty, moved aside to a name
    // beside it ("<name>.damaged-<time>"), so nothing in it is lost. False
    // (with `error`) when it stays.
    static bool ClearDamaged(const QString& path, QString* error = nullptr);

private:
    struct Renewer;
    enum class Attempt { Taken, Held, Unusable };

    Attempt attempt();
    // Removes the entry at the lock's path when it is still the one judged
    // abandoned (same file, still stale, now also by the file system's
    // clock), under the side lock "<file>.rmlock", so that two stations never
    // remove each other's new lock. False when another station is removing
    // it now.
    bool removeAbandoned(qint64 device, qint64 inode);

    QString path_;
    Milliseconds stationClock_;
    int fd_ = -1;
    std::unique_ptr<Renewer> renewer_;
    QString unusableText_;
};

} // namespace plat
