#pragma once

#include <QDateTime>

// The station's count of wrong support codes: after five wrong codes in a
// row the prompt refuses every code (right or wrong) for a minute, so the
// 10000 possible codes cannot be tried through. A right code resets the
// count. One count per program (every support prompt shares it); times come
// from the caller (plat::clock() in the program).
class SupportPasswordAttempts {
public:
    static constexpr int Limit = 5;
    static constexpr int LockSeconds = 60;

    // The count of the running program.
    static SupportPasswordAttempts& Station();

    // Seconds the prompt stays locked at `now`; 0 when it is open.
    int SecondsLocked(const QDateTime& now) const;
    // A wrong code at `now`; true when it was the one that locked the prompt.
    bool Failed(const QDateTime& now);
    // A right code: the count starts again.
    void Succeeded();

private:
    int wrongInARow_ = 0;
    QDateTime lockedUntil_;
};
