#pragma once

// The steps of SchemaOps::restoreTogether: checking the source files, and
// replacing a file's tables or one company's rows by those of an attached
// schema inside the restore's one transaction. Private to the table layer.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace db {

class Connection;

namespace restore_steps {

// PRAGMA quick_check of a database file opened read-only; throws
// DatabaseDamaged naming the file when it is not sound.
void requireSoundFile(const QString& file);
// PRAGMA quick_check of each table (with its indexes) of a database file
// opened read-only, told before each table: {"ok"} or the problems.
QStringList checkTables(const QString& file, const std::function<void(const QString&, int, int, double)>& progress);
// The columns of a table of an attached schema, in order; `ipk` tells
// whether its primary key is the rowid (INTEGER PRIMARY KEY).
QStringList schemaColumns(Connection& c, const QString& schema, const QString& table, bool* ipk = nullptr);
// Every table of the connection's main schema replaced by those of the
// attached schema `src` (read from `sourceFile`), and the marks of its
// header (user_version) by the source's.
// `progress` (may be empty) is told before each table and index and while
// a large table is copied.
void replaceMainTables(Connection& c, const QString& src, const QString& sourceFile,
                       const std::function<void(const QString&, int, int, double)>& progress);
// The rows of `table` in schema `part` whose `key` is `value` replaced by
// those of schema `src`.
void replaceKeyedRows(Connection& c, const QString& part, const QString& src, const QString& table,
                      const QString& key, const QVariant& value);

} // namespace restore_steps
} // namespace db
