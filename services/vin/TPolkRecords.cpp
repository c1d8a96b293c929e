/*
 * Converts between Qt strings and the fixed-column records of the VIN decoder library. A request
 * is built by writing each value at its byte position into a blank buffer. A reply is first
 * brought to exactly 108 bytes, then its common front part is cut, and the vehicle type found
 * there selects the layout of the rest.
 */
#include "services/vin/TPolkRecords.h"

namespace {

// The buffer must already reach pos + width. Unused places are overwritten with blanks, so a short
// value leaves nothing behind.
void put(QByteArray& buffer, int pos, int width, const QString& value) {
    const QByteArray bytes = value.left(width).toLatin1();
    for (int i = 0; i < width; ++i)
        buffer[pos + i] = i < bytes.size() ? bytes.at(i) : ' ';
}

// Positions from..to inclusive, cut to width.
QString range(const QByteArray& reply, int from, int to, int width) {
    // The positions set the length and width can only shorten it: 72 to 75 with width 5 gives four
    // characters, without padding.
    return QString::fromLatin1(reply.mid(from, to - from + 1)).left(width);
}

// Four characters become three, a point and the fourth.
QString decimal(const QByteArray& reply, int from) {
    // "1025" becomes "102.5". The characters are not checked, so blanks stay blanks around the
    // point.
    const QString text = range(reply, from, from + 3, 4);
    return (text.left(3) + QLatin1Char('.') + text.mid(3)).left(5);
}

} // namespace

QByteArray BuildPolkRequest(const QString& vehType, const QString& vehMake, const QString& vehYear,
                            const QString& vehVin) {
    QByteArray request(PolkRequestSize, ' ');
    put(request, 0, 1, vehType);
    put(request, 1, 5, vehMake);
    put(request, 6, 2, vehYear);
    put(request, 8, PolkVinWidth, vehVin);
    // The VIN ends at position 24, so this is the last of the 26 bytes.
    request[25] = '\0';
    return request;
}

char PolkModeChar(TReturnInfo returnInfo) {
    switch (returnInfo) {
    case TReturnInfo::riIfNoErrors:
        return 'X';
    case TReturnInfo::riNever:
        return 'N';
    // Leaves the switch for the 'B' below, which also covers a value outside the enum.
    case TReturnInfo::riAlways:
        break;
    }
    return 'B';
}

void CutPolkReply(const QByteArray& replyIn, TPolkDecodeRec& rec) {
    QByteArray reply = replyIn.left(PolkReplySize);
    // The highest position read below is 105, so after this step every cut lies inside the buffer.
    if (reply.size() < PolkReplySize)
        reply.append(QByteArray(PolkReplySize - reply.size(), ' '));
    for (char& c : reply)
        if (c == '\0')
            c = ' ';

    // Positions 0 to 63 mean the same for every type, except that 45 is not read. From 64 on the
    // layout depends on the type.
    rec.VehType = range(reply, 0, 0, 1);
    rec.Make = range(reply, 1, 5, 5);
    rec.Year = range(reply, 6, 7, 2);
    rec.VIN = range(reply, 8, 24, 17);
    rec.Description = range(reply, 25, 44, 20);
    rec.Text17 = range(reply, 46, 62, 17);
    // Upper-cased first, so "x" counts as "X".
    switch (QChar::fromLatin1(reply.at(63)).toUpper().toLatin1()) {
    case 'B':
        rec.Status = 0;
        break;
    case 'X':
        rec.Status = 1;
        break;
    case 'N':
        rec.Status = 2;
        break;
    default:
        break;
    }

    // Emptied before the branches because the record may be reused and the last branch does not
    // set it.
    rec.Further.clear();
    // The comparison is case-sensitive: a lower-case "p" ends in the last branch.
    if (rec.VehType == QLatin1String("P")) {
        rec.Series = range(reply, 64, 66, 3);
        rec.Model = rec.Series;
        rec.Value5 = range(reply, 67, 71, 5);
        rec.Weight = range(reply, 72, 75, 5);
        rec.Decimal1 = decimal(reply, 82);
        rec.Decimal2 = decimal(reply, 86);
        rec.Body = range(reply, 90, 91, 2);
        rec.Value4 = range(reply, 92, 94, 4);
        rec.Value2 = range(reply, 95, 96, 2);
        rec.Fuel = range(reply, 98, 98, 1);
        rec.Further = {range(reply, 76, 77, 2), range(reply, 78, 81, 4), range(reply, 97, 97, 1)};
    } else if (rec.VehType == QLatin1String("T")) {
        rec.Series = range(reply, 78, 80, 3);
        rec.Model = range(reply, 81, 83, 3);
        rec.Value5 = range(reply, 84, 88, 5);
        rec.Weight = range(reply, 91, 95, 5);
        rec.Decimal1 = decimal(reply, 98);
        rec.Decimal2 = decimal(reply, 102);
        rec.Body = range(reply, 64, 65, 2);
        rec.Value4 = range(reply, 68, 71, 4);
        rec.Value2 = range(reply, 72, 73, 2);
        rec.Fuel = range(reply, 74, 74, 1);
        rec.Further = {range(reply, 66, 66, 1), range(reply, 67, 67, 1), range(reply, 75, 75, 1),
                       range(reply, 76, 77, 2), range(reply, 89, 90, 2), range(reply, 96, 97, 2)};
    } else if (rec.VehType == QLatin1String("M")) {
        rec.Body = range(reply, 80, 81, 2);
        // This type has no series of its own; the two-character body code stands in for it.
        rec.Series = rec.Body.left(3);
        rec.Model = range(reply, 64, 66, 3);
        rec.Value5 = range(reply, 67, 71, 5);
        rec.Weight = range(reply, 72, 75, 5);
        // The reply is not consulted for the decimals or the fuel of this type; they are
        // constants.
        rec.Decimal1 = QStringLiteral("999.9");
        rec.Decimal2 = QStringLiteral("999.9");
        rec.Value4 = range(reply, 76, 79, 4);
        rec.Value2 = range(reply, 82, 83, 2);
        rec.Fuel = QStringLiteral("G");
        rec.Further = {range(reply, 84, 84, 1)};
    } else {
        // The VIN, description and status cut above remain, so a caller can still recognise a
        // no-match reply.
        rec.Make.clear();
        rec.Year.clear();
        rec.Series.clear();
        rec.Model.clear();
        rec.Value5.clear();
        rec.Weight.clear();
        rec.Decimal1.clear();
        rec.Decimal2.clear();
        rec.Body.clear();
        rec.Value4.clear();
        rec.Value2.clear();
        rec.Fuel.clear();
    }
}
