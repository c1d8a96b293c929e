/*
 * Counts wrong codes in a row; the fifth locks the prompt until a set time, after which it opens
 * by itself.
 */
#include "shell/admin/SupportPasswordAttempts.h"

#include <algorithm>

SupportPasswordAttempts& SupportPasswordAttempts::Station() {
    static SupportPasswordAttempts attempts;
    return attempts;
}

int SupportPasswordAttempts::SecondsLocked(const QDateTime& now) const {
    if (!lockedUntil_.isValid() || now >= lockedUntil_)
        return 0;
    // Less than a second left could come out as 0, which means open.
    return int(std::max<qint64>(1, now.secsTo(lockedUntil_)));
}

bool SupportPasswordAttempts::Failed(const QDateTime& now) {
    if (++wrongInARow_ < Limit)
        return false;
    wrongInARow_ = 0;
    lockedUntil_ = now.addSecs(LockSeconds);
    return true;
}

void SupportPasswordAttempts::Succeeded() {
    wrongInARow_ = 0;
    lockedUntil_ = QDateTime();
}
