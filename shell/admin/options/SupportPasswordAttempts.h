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
// Times come from the caller (plat::clock() in the program). Every operation
// throws plat::IoError when the file or its lock cannot be used: the caller
// then refuses the code (a count that cannot be kept opens nothing).
class SupportPasswordAttempts {
public:
    static constexpr int Limit = 5;
    static constexpr int LockSeconds = 60;
    static constexpr const char* FileName = "SUPPORTLOCK.INI";
    static constexpr const char* LockFileName = "SUPPORTLOCK.LCK";

    // The count kept in `folder` (the data root).
    explicit SupportPasswordAttempts(QString folder);
    // The count of the program's data root.
    static SupportPasswordAttempts Station();

    // Seconds the prompt stays locked at `now`; 0 when it is open.
    int SecondsLocked(const QDateTime& now) const;
    // When the present lock ends (invalid when there is none).
    QDateTime LockedUntil() const;
    // Wrong codes in a row so far.
    int WrongInARow() const;
    // A wrong code at `now`; true when it was the one that locked the prompt.
    bool Failed(const QDateTime& now);
    // A right code: the count starts again.
    void Succeeded();

private:
    struct Stored {
        int wrongInARow = 0;
        QDateTime lockedUntil; // UTC
    };
    Stored read() const;
    void write(const Stored& stored) const;
    template <class F> auto underLock(F&& work) const;

    QString file_;
    QString lockFile_;
};
