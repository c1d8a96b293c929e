/*
 * Maps four values of a temporary tag between the message slots that carry them and the columns
 * that keep them. ForKind decides by the tag code alone, and Of applies it to a current row. For a
 * deal given back whole, TakeFromMessage must run before KeepUncarried, because it clears the very
 * columns that KeepUncarried then fills from the station's copy.
 */
#include "host/exchange/TempTagSlots.h"

#include "core/data/TempTagColumns.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <QVariant>

namespace TempTagSlots {

host::SlotMoves ForKind(const QString& plateTagCode) {
    // Only the first two characters count, trimmed and upper-cased: " xi7" gives "XI" and matches,
    // "XA" does not.
    const QString kind = plateTagCode.trimmed().left(2).toUpper();
    if (kind != QLatin1String("X") && kind != QLatin1String("XI")) return {};
    return {{QString::fromLatin1(TempTagColumns::CurrentStatus), QStringLiteral("Lease2NameType")},
            {QString::fromLatin1(TempTagColumns::PoliceReport), QStringLiteral("Lease2MiddleName")},
            {QString::fromLatin1(TempTagColumns::PoliceJurisdiction), QStringLiteral("Lease2FirstName")},
            {QString::fromLatin1(TempTagColumns::CoOwnerLicence), QStringLiteral("Lease2DOB")}};
}

host::SlotMoves Of(const db::DataSet& deal) { return ForKind(deal["PlateTagCode"].asString()); }

void TakeFromMessage(db::DataSet& row) {
    const host::SlotMoves moves = Of(row);
    if (moves.isEmpty()) return;
    QList<QVariant> carried;
    // The slot values are read before anything is cleared, because the clearing below empties the
    // columns they stand in.
    for (const host::SlotMove& m : moves) carried << row.fieldByName(m.slot).value();
    row.edit();
    for (const QString& column : host::UncarriedColumns(moves)) row.fieldByName(column).clear();
    for (qsizetype i = 0; i < moves.size(); ++i) row.fieldByName(moves.at(i).column).setValue(carried.at(i));
    row.post();
}

void KeepUncarried(const db::DataSet& deal, db::DataSet& reply) {
    const host::SlotMoves moves = Of(reply);
    if (moves.isEmpty()) return;
    reply.edit();
    for (const QString& column : host::UncarriedColumns(moves))
        reply.fieldByName(column).setValue(deal.fieldByName(column).value());
    reply.post();
}

} // namespace TempTagSlots
