/*
 * Works out the day a temporary tag expires and words the refusal of a first issue that would be
 * expired already. FirstIssueRefusal parses the stored texts, prefers the stored expiration and
 * falls back on FromDelivery; an empty answer lets the deal go on.
 */
#include "core/data/TempTagExpiry.h"

namespace {

// Empty or malformed text gives an invalid date, which the callers test for instead of an error.
QDate storedTagDate(const QString& stored) { return QDate::fromString(stored.trimmed(), QStringLiteral("yyyyMMdd")); }

QString shownTagDate(const QDate& date) { return date.toString(QStringLiteral("MM/dd/yyyy")); }

} // namespace

namespace TempTagExpiry {

QDate FromDelivery(const QString& plateTagCode, const QDate& delivery, const QString& newStatus) {
    if (!delivery.isValid())
        return {};
    // Delivered on March 1, a tag runs to April 30, or to May 31 once reissued; an in-transit tag
    // runs to March 15.
    if (plateTagCode == QLatin1String("X"))
        return delivery.addDays(newStatus == QLatin1String("2") ? 91 : 60);
    if (plateTagCode == QLatin1String("XI"))
        return delivery.addDays(14);
    return {};
}

QString FirstIssueRefusal(const QString& plateTagCode, const QString& status, const QString& delivery,
                          const QString& expiration, const QDate& today) {
    const bool sixtyDay = plateTagCode == QLatin1String("X");
    if (!sixtyDay && plateTagCode != QLatin1String("XI"))
        return {};
    // Only the first letter counts, and an empty status goes on to the check as not yet issued.
    if (!status.isEmpty() && QStringLiteral("TXYZ").contains(status.at(0)))
        return {};
    const QDate delivered = storedTagDate(delivery);
    const QDate stored = storedTagDate(expiration);
    // FromDelivery gets no new status here, so a first issue is reckoned with 60 days, never 91.
    const QDate expires = stored.isValid() ? stored : FromDelivery(plateTagCode, delivered);
    // With neither date readable there is nothing to judge and the deal passes. A tag expiring
    // today is refused, one expiring tomorrow is not.
    if (!expires.isValid() || expires > today)
        return {};
    QString text = QStringLiteral("This tag cannot be issued: it would expire on %1, which is not after today")
                       .arg(shownTagDate(expires));
    if (delivered.isValid())
        text += (sixtyDay ? QStringLiteral("; a 60 Day Temp Tag runs 60 days from the delivery date, %1")
                          : QStringLiteral("; an In-Transit tag runs 14 days from the delivery date, %1"))
                    .arg(shownTagDate(delivered));
    return text + QStringLiteral(". Correct the Delivery Date on the Owner page and send the deal again.");
}

} // namespace TempTagExpiry
