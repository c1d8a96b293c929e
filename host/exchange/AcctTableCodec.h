#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The one-line text in which an accounting settings or posting template table
// travels to and from the host: each row's field texts joined by "@" and
// followed by "^"; detail rows (tag "DTL") carry "@" and their position (from
// 1) after their last field. The format knows no escaping, so a value holding
// "@", "^", a carriage return or a line feed cannot be carried.
namespace AcctTableCodec {

inline const QString kDetailTag = QStringLiteral("DTL");

// True when the text can travel in the format.
bool IsCarriable(const QString& value);

struct Encoded {
    QString text;       // the line (empty for no rows)
    QString badField;   // name of the first field whose value cannot travel
    int badRow = -1;    // its row (from 0); -1 when all is well
    bool ok() const { return badRow < 0; }
};

// `rows` hold the field texts in file order; `fieldNames` name them for the
// refusal. Nothing is encoded when any value cannot travel.
Encoded Encode(const QList<QStringList>& rows, const QStringList& fieldNames, const QString& tag);

// Reads the first line of `fileText` back into rows of `fieldCount` texts
// (missing parts empty). For the detail tag the last field and the position
// are not read back (the last text stays empty).
QList<QStringList> Decode(const QString& fileText, int fieldCount, const QString& tag);

} // namespace AcctTableCodec
