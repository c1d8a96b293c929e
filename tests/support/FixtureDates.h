#pragma once

#include "platform/Clock.h"

#include <QDate>
#include <QString>

// The dates of a fixture counted from the program's today, in the forms the
// program stores ("yyyyMMdd") and shows ("MM/dd/yyyy") them: a deal
// delivered last week, a tag that still runs, keep what they are whatever
// day the test runs on (a fixed date runs into the program's date rules
// once the calendar passes it).
namespace fixture_dates {

inline QDate fromToday(int days) { return plat::clock().today().addDays(days); }
inline QString stored(const QDate& date) { return date.toString(QStringLiteral("yyyyMMdd")); }
inline QString shown(const QDate& date) { return date.toString(QStringLiteral("MM/dd/yyyy")); }

} // namespace fixture_dates
