/*
 * Reads the rows a condition selects, hands them one at a time to the caller's mending function as
 * a map of column name to text, and writes back by rowid just the columns that function names. The
 * rowid is read along with the columns, so a row is found again even when the mending changed the
 * values it was selected by.
 */
#include "core/data/RowMending.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QVariantList>

namespace RowMending {

namespace {

// A name in `changed` that the row map lacks reads as empty text and is stored as NULL.
void writeBack(db::Database& database, const QString& table, const QMap<QString, QString>& row,
               const QStringList& changed, qlonglong rowNumber) {
    QStringList sets;
    QVariantList values;
    for (const QString& column : changed) {
        sets << column + QStringLiteral(" = ?");
        values << (row.value(column).isEmpty() ? QVariant() : QVariant(row.value(column)));
    }
    // Bound last, because the rowid's placeholder stands after those of the set list.
    values << rowNumber;
    database.execSql(QStringLiteral("update %1 set %2 where rowid = ?").arg(table, sets.join(QStringLiteral(", "))),
                     values);
}

} // namespace

int MendRows(db::Database& database, const QString& table, const QStringList& columns, const QString& where,
             const Mend& mend) {
    if (!database.tableExists(table)) return 0;
    db::Query rows(database);
    // Table, columns and condition go into the SQL as they are given; `where` must hold a
    // condition, as the keyword is put before it in any case.
    rows.setSql(QStringList{QStringLiteral("select rowid as RowNumber, %1 from %2").arg(columns.join(u','), table),
                            QStringLiteral("where ") + where});
    rows.open();
    int changed = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        QMap<QString, QString> row;
        for (const QString& column : columns)
            row.insert(column, rows[column].asString());
        // The mending alters `row` in place, but its returned list decides what is stored: a
        // column it changed and did not name keeps its old value in the table.
        const QStringList mended = mend(row);
        if (mended.isEmpty()) continue;
        writeBack(database, table, row, mended, rows[QStringLiteral("RowNumber")].asString().toLongLong());
        ++changed;
    }
    rows.close();
    return changed;
}

} // namespace RowMending
