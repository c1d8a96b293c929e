#include "shell/daily/TDailySchedule.h"

#include "core/config/TGlobal.h"

QDateTime TDailySchedule::FirstRun(const QDateTime& now) { return QDateTime(now.date().addDays(1), QTime(0, 0)); }

bool TDailySchedule::Due(const QDateTime& now, const QDateTime& next, bool forced) { return forced || now > next; }

QDateTime TDailySchedule::NextAfterRun(const QDateTime& now, const QDateTime& previousNext) {
    if (!previousNext.isValid())
        return QDateTime(now.date().addDays(1), QTime(0, 0));
    QTime time = previousNext.time();
    // A time too early in the day to carry the offset was not written by the
    // store's setter: keep it as it is.
    if (time.msecsSinceStartOfDay() >= TGlobal::NextDailyOffsetMs)
        time = time.addMSecs(-TGlobal::NextDailyOffsetMs);
    return QDateTime(now.date().addDays(1), time);
}
