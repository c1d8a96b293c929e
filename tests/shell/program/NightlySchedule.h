#pragma once

#include "core/config/TGlobal.h"
#include "core/config/TQELIniFile.h"
#include "platform/Clock.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The station's schedule of the nightly run as its configuration store keeps
// it (NextDailyProcessingTime in the station's own section, and the data
// root's first one in [APPLICATION]), written before the program starts, as a
// fixture.
inline void storeNextNightlyRun(const QDateTime& when) {
    const QString key = QStringLiteral("NextDailyProcessingTime");
    ConfigIniFile()->WriteValue(key, when, ivDateTime, TGlobal::StationSection());
    if (!ConfigIniFile()->KeyExists(QStringLiteral("APPLICATION"), key))
        ConfigIniFile()->WriteValue(key, when, ivDateTime);
}

// Tonight's run, at the day's last minute: not due while the test works, and
// on the program's today, so that the time of day the clerk types in Options
// (the date there is not the clerk's to change) moves it within today. Due
// at once in the day's last minute by the wall clock: a test that must not
// meet it early runs under a clock of its own (plat::ScopedFixedClock).
inline QDateTime tonightsRun() { return QDateTime(plat::clock().today(), QTime(23, 59)); }

// A time of day as the clerk types it into Options' daily-processing box.
inline QString clerksTimeOfDay(const QTime& time) {
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QString::asprintf("%02d:%02d %s", hour, time.minute(), time.hour() < 12 ? "AM" : "PM");
}
