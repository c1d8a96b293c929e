#pragma once

#include <QDateTime>

// When the daily processing runs: at the stored next time, or at once when a
// forced (update-only) run was asked for; a normal run that succeeded moves
// the next time to tomorrow at the same time of day, a forced one leaves it.
class TDailySchedule {
public:
    // The first schedule of a store that has none: tomorrow at midnight.
    static QDateTime FirstRun(const QDateTime& now);
    // The run is due.
    static bool Due(const QDateTime& now, const QDateTime& next, bool forced);
    // The time to store after a successful normal run on `now`: tomorrow at
    // the time of day of `previousNext` as read from the store. The store
    // adds its small offset on every write, so it is taken off here first;
    // otherwise the schedule would creep later by that offset on every run.
    static QDateTime NextAfterRun(const QDateTime& now, const QDateTime& previousNext);
};
