#pragma once

#include <QDate>
#include <QString>

// How long a temporary tag runs, and the refusal of a tag that would be
// expired the day it is first issued.
//
// A 60-day tag (PlateTagCode X) runs 60 days from the vehicle's delivery
// date, 91 once it is reissued; an in-transit tag (XI) runs 14. The host
// issues the tag with the expiration the deal carries (PlateExpDate), or else
// the one its delivery date gives. A deal brought in long after its delivery
// (a dealer-system deal of years ago) would be sent, and its tag printed,
// already expired: its first issue is refused, as a reissue of such a tag is,
// and the clerk corrects the delivery date before sending it.
namespace TempTagExpiry {

// The expiration of a tag of `plateTagCode` delivered on `delivery` with the
// new status `newStatus` ("2": reissued); null for other deal types and
// without a delivery date.
QDate FromDelivery(const QString& plateTagCode, const QDate& delivery, const QString& newStatus = {});

// Why the first issue of a deal's temporary tag is refused on `today`; empty
// when it stands. The deal's type, status letter, delivery date and
// expiration are given as stored ("yyyymmdd"). Only a tag not yet issued is
// checked (status other than T, X, Y or Z): a complete tag, a void one and a
// correction keep what the host issued. The tag would expire on the stored
// expiration, else on the one its delivery date gives; it is refused when
// that day is not after today.
QString FirstIssueRefusal(const QString& plateTagCode, const QString& status, const QString& delivery,
                          const QString& expiration, const QDate& today);

} // namespace TempTagExpiry
