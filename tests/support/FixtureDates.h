#pragma once

#include "platform/Clock.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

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

// A day whose new issues the stock of the shipped reference data covers:
// the sticker series the program ships end with 2028 (later years come with
// the maker's table updates) and the demonstration company receives the
// stickers of its year and the next, so a new issue made on this day runs
// out in a year whose stickers are stocked. A test whose deals take
// stickers runs the program on it (a plat::ScopedFixedClock made before the
// program starts), whatever the calendar says.
inline QDateTime shippedStickersDay() { return QDateTime(QDate(2026, 12, 17), QTime(12, 0)); }

} // namespace fixture_dates
