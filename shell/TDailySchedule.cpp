#include "shell/TDailySchedule.h"

QDateTime TDailySchedule::FirstRun(const QDateTime& now) { return QDateTime(now.date().addDays(1), QTime(0, 0)); }

bool TDailySchedule::Due(const QDateTime& now, const QDateTime& next, bool forced) { return forced || now > next; }

QDateTime TDailySchedule::NextAfterRun(const QDateTime& now, const QDateTime& previousNext) {
    return QDateTime(now.date().addDays(1), previousNext.isValid() ? previousNext.time() : QTime(0, 0));
}
