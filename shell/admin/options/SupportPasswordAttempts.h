#pragma once

#include <QDateTime>
#include <QString>

// The count of wrong support codes of a data root: after five wrong codes in
// a row the prompt refuses every code (right or wrong) for a minute, so the
// 10000 possible codes cannot be tried through. The count and the time the
// lock ends are kept in the data root ("SUPPORTLOCK.INI"), so the lock holds
// at every station sharing the root and across a restart of the program; a
// right code resets the count. Each change is a read, count and write under
// the station lock "SUPPORTLOCK.LCK" (plat::StationLock), so two stations
// counting at the same moment lose no wrong code. The end of a lock is kept
// in UTC; stations sharing a root are expected to keep their clocks set.
// Times come from the caller (plat::clock() in the program).
//
// The file is read by the stations' rule for shared small files
// (plat::StationLock::ReadSharedFile): never more than MaxFileBytes, never
// through a link or a named pipe. No station can be locked out for longer
// than LockSeconds by what lies there: a lock end further away than that (a
// station writes now + LockSeconds) is cut back to LockSeconds from now, and
// anything that is not a count file of this program (a folder, a named pipe,
// a file too large) is replaced by a new count locked for LockSeconds, as
// after five wrong codes: a count that was lost opens nothing early. Both
// repairs are told to the caller, naming the file. Every operation throws
// plat::IoError when the file or its lock cannot be used: the caller then
// refuses the code (a count that cannot be kept opens nothing).
class SupportPasswordAttempts {
public:
    static constexpr int Limit = 5;
    static constexpr int LockSeconds = 60;
    static constexpr qint64 MaxFileBytes = 4 * 1024;
    static constexpr const char* FileName = "SUPPORTLOCK.INI";
    static constexpr const char* LockFileName = "SUPPORTLOCK.LCK";

    // The count kept in `folder` (the data root).
    explicit SupportPasswordAttempts(QString folder);
    // The count of the program's data root.
    static SupportPasswordAttempts Station();

    // Seconds the prompt stays locked at `now`: 0 when it is open, never more
    // than LockSeconds. When the file had to be repaired first, `repaired`
    // (when given) says what was found there and what was done.
    int SecondsLocked(const QDateTime& now, QString* repaired = nullptr);
    // When the present lock ends (invalid when there is none), as stored.
    QDateTime LockedUntil() const;
    // A wrong code at `now`; true when it was the one that locked the prompt.
    bool Failed(const QDateTime& now);
    // A right code: the count starts again.
    void Succeeded();

    const QString& filePath() const { return file_; }

    // How long a station waits for another one to finish its count before
    // the code is refused (DefaultLockWaitMs unless set; tests shorten it).
    // Negative: the default again.
    static int LockWaitMs();
    static void SetLockWaitMs(int ms);
    static constexpr int DefaultLockWaitMs = 10000;

private:
    struct Stored {
        int wrongInARow = 0;
        QDateTime lockedUntil; // UTC
        QString damage;        // what lies at the path when it is no count file
    };
    Stored read() const;
    void write(const Stored& stored) const;
    template <class F> auto underLock(F&& work) const;

    QString file_;
    QString lockFile_;
};
