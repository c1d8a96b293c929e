/*
 * Turns table rows into a single delimited line and back. Encode checks every value of a row
 * before appending that row, so a delimiter inside a value cannot shift the fields; Decode splits
 * on the same delimiters and pads short rows.
 */
#include "host/exchange/AcctTableCodec.h"

namespace AcctTableCodec {

bool IsCarriable(const QString& value)
{
    for (QChar c : value)
        if (c == '@' || c == '^' || c == '\r' || c == '\n') return false;
    return true;
}

Encoded Encode(const QList<QStringList>& rows, const QStringList& fieldNames, const QString& tag)
{
    Encoded out;
    const bool detail = tag == kDetailTag;
    QString text;
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        for (int f = 0; f < row.size(); ++f) {
            if (!IsCarriable(row[f])) {
                out.badRow = r;
                // A field beyond the given names is reported by its position from 1: index 2 with
                // two names gives "3".
                out.badField = f < fieldNames.size() ? fieldNames[f] : QString::number(f + 1);
                // out.text has not been set yet, so rows already built are dropped.
                return out;
            }
        }
        text += row.join('@');
        // A first detail row of A and B becomes "A@B@1^".
        if (detail) text += '@' + QString::number(r + 1);
        text += '^';
    }
    out.text = text;
    return out;
}

QList<QStringList> Decode(const QString& fileText, int fieldCount, const QString& tag)
{
    QList<QStringList> rows;
    int end = fileText.indexOf('\n');
    QString line = end < 0 ? fileText : fileText.left(end);
    if (line.endsWith('\r')) line.chop(1);
    // With a fieldCount of 3, the detail text "A@B@C@1" reads back as A, B and an empty text.
    const int readable = tag == kDetailTag ? fieldCount - 1 : fieldCount;
    const QStringList parts = line.split('^');
    for (const QString& part : parts) {
        // The "^" closing the last row leaves an empty part after the split, which ends the loop.
        if (part.isEmpty()) break;
        const QStringList values = part.split('@');
        QStringList row;
        for (int n = 0; n < fieldCount; ++n) row << (n < readable && n < values.size() ? values[n] : QString());
        rows << row;
    }
    return rows;
}

} // namespace AcctTableCodec
