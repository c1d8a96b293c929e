#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Database;
}

// The start-up mending of deal rows an earlier version left with values in
// the wrong columns: each row read by name, mended in memory, and only the
// columns the mending changed written back, in place.
namespace RowMending {

// Changes a row (its columns by name) and returns the columns it changed.
using Mend = std::function<QStringList(QMap<QString, QString>&)>;

// `mend` on every row of `table` of `database` that `where` (an SQL
// condition) selects, read with `columns`; each row it changes is updated in
// place (no other column written; blank text stored as NULL, as the table
// layer stores it). Returns the rows changed; a table missing from
// `database` changes nothing.
int MendRows(db::Database& database, const QString& table, const QStringList& columns, const QString& where,
             const Mend& mend);

} // namespace RowMending
