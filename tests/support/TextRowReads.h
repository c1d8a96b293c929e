#pragma once

#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/db/TextMirror.h"

#include <QStringList>
#include <functional>

// A visitor of a read of texts that keeps each row as "id|text|text...".
inline std::function<bool(db::TextRow&)> CollectTextRows(QStringList& rows) {
    return [&rows](db::TextRow& r) {
        QString row = QString::number(r.id);
        for (qsizetype k = 0; k < r.size(); ++k)
            row += QLatin1Char('|') + r.text(k).toString();
        rows << row;
        return true;
    };
}

// A table's rows as a text mirror's read hands them, in their order: from
// the mirror (`mirrored`) or from the table itself, so a test compares the
// two reads of one table.
inline QStringList TextRowsRead(db::Database& database, const QString& table, const db::TextMirror& mirror,
                                bool mirrored) {
    db::Table t(database, table);
    t.open();
    QStringList rows;
    if (mirrored)
        t.readMirroredTexts(mirror, CollectTextRows(rows));
    else
        t.readTexts(mirror.fields(), CollectTextRows(rows));
    return rows;
}
