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

// The delivery of a temporary tag that still runs: ten days ago, so that a
// 60-day tag (expiring 60 days after it) or an in-transit one (14 days)
// delivered then is not refused as expired before the send.
inline QDate tagDelivery() { return fromToday(-10); }
// The same as a deal stores them: the delivery (NotaryDate) and the 60-day
// tag's expiry (PlateExpDate).
inline QString storedTagDelivery() { return stored(tagDelivery()); }
inline QString storedSixtyDayExpiry() { return stored(tagDelivery().addDays(60)); }

} // namespace fixture_dates
