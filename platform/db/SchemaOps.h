#pragma once

#include "platform/db/Schema.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace db {

class Database;

// Operations on the structure of tables. Every operation runs in a transaction
// of its own (or inside the caller's). Table names may carry ".db"; names
// match without regard to case. Tables open in this process are not closed for
// the caller: close them first (a structure change under an open table makes its
// next call fail with a clear error).
//
// Storage of the field types (declared SQL types, read back by readTableDef):
//   Alpha n   VARCHAR(n)      Memo n  CLOB(n)         Integer  INTEGER
//   Short     SMALLINT        Logical BOOLEAN (1/0)   Date     DATE ("yyyy-MM-dd")
//   AutoInc   the single primary key: INTEGER PRIMARY KEY AUTOINCREMENT; else AUTOINC
//   Money     MONEY (dollars) Number  DOUBLE          Time     TIME ("HH:mm:ss")
//   DateTime  DATETIME ("yyyy-MM-dd HH:mm:ss.zzz")    Blob     BLOB
// Foreign declared types read back sensibly: CHAR(n)/VARCHAR(n)/TEXT(n) -> Alpha
// n, TEXT -> Memo, INT... -> Integer, REAL/FLOAT -> Number.
// Required fields and every field of the primary key are NOT NULL; a post
// through a dataset that leaves one empty is refused ("Field 'X' must have a
// value.", ErrorCode::Required), and so is an SQL write of NULL into a table
// this layer created.
//
// Width and range, one rule for every way in: an Alpha value longer than the
// field, an Integer outside 32 bits or a Short outside 16 bits is refused
// naming the field (ErrorCode::TooLong / OutOfRange), never wrapped.
// - Through fields: Alpha text is cut to the width as the old table files did
//   (strict mode refuses instead); numbers out of range are refused at the
//   assignment.
// - Through SQL (Query::execSql, INSERT ... SELECT): refused. Tables created by
//   this layer carry CHECK constraints named "<Field>:width" and
//   "<Field>:range"; SQL cannot be cut silently because the layer does not
//   see which value went where. Tables created before these constraints gain
//   them at their next re-creation (recreateKeepingRows, structure migration).
//
// The primary index is the table's PRIMARY KEY; other indexes are SQLite indexes
// named "<Table>_<IndexName>" (unique and/or COLLATE NOCASE as defined).
class SchemaOps {
public:
    // Creates the table with its indexes. Throws Exists ("Table X already exists.").
    static void createTable(Database& db, const TableDef& def);
    static bool tableExists(Database& db, const QString& table);
    // Returns false when the table did not exist.
    static bool dropTable(Database& db, const QString& table);
    // Throws NotFound / Exists.
    static void renameTable(Database& db, const QString& from, const QString& to);
    // Copies structure, indexes and rows into `to` (another database or the same
    // one under `newName`; empty = same name). Throws Exists when the target exists.
    static void copyTable(Database& from, const QString& table, Database& to, const QString& newName = {});
    // copyTable, then drop the source; in one transaction when both are the same file.
    static void moveTable(Database& from, const QString& table, Database& to, const QString& newName = {});
    // Deletes all rows (autoinc numbering goes on).
    static void emptyTable(Database& db, const QString& table);
    // Gives each row whose autoinc field is empty (a row an SQL insert left
    // without its number) the next number, in table order; a table whose
    // autoinc is its rowid key has no such rows. Returns the rows numbered.
    static int numberUnnumberedRows(Database& db, const QString& table);

    // Adds a column at the end (existing rows get NULL). Throws Exists when present.
    static void addColumn(Database& db, const QString& table, const FieldDef& field);
    // Adds a column from an SQL type text as the old local SQL took it ("Char(1)").
    static void addColumn(Database& db, const QString& table, const QString& column, const QString& sqlType);
    // Drops a column (and the indexes that use it).
    static void dropColumn(Database& db, const QString& table, const QString& column);

    // The stored structure: fields in order with types and widths, indexes.
    // Throws NotFound for a missing table.
    static TableDef readTableDef(Database& db, const QString& table);
    static QList<FieldDef> columns(Database& db, const QString& table) { return readTableDef(db, table).fields; }

    // Result of re-creating a table: the old and new values of its autoinc
    // field, in row order (empty when it has none), and the rows copied.
    struct RecreateResult {
        QList<QPair<qint64, qint64>> autoIncMap;
        int rows = 0;
    };
    // Re-creates `def.name` with the structure `def`, keeping the rows: every
    // field whose name and type match gets the old value, others stay NULL; an
    // autoinc field is renumbered from 1 in the old table order (the map is
    // returned). Rows that would break a new unique key throw KeyViolation and
    // nothing changes. All in one transaction.
    static RecreateResult recreateKeepingRows(Database& db, const TableDef& def);

    // Compares structures: empty when `actual` has every field of `wanted` with
    // the same type and width, in the same order, and the same indexes (the
    // primary one and every named one, with their fields, uniqueness, case and
    // direction); else a line per difference. Fields `actual` has beyond
    // `wanted` are not differences.
    static QStringList compare(const TableDef& wanted, const TableDef& actual);

    // "ok" or the problems PRAGMA integrity_check (quick: quick_check) reports.
    static QStringList integrityCheck(Database& db, bool quick = false);
    // The same quick check of a database file on a read-only connection of
    // its own, for any thread: {"ok"}, or the problems (a file that cannot
    // be opened or read, a hot journal this connection may not roll back,
    // included). Never throws.
    static QStringList quickCheckFile(const QString& file);
    // How far a long piece of table work has come: before each of its items
    // (a table, an index), the item's name, its number (from 1) and the
    // items of the work, and how far the whole work has come, 0 to 1 (the
    // items weighed by their rows and columns); told again while a large
    // table is copied.
    using TableProgress = std::function<void(const QString& item, int number, int count, double done)>;
    // The quick check of quickCheckFile table by table, each table with its
    // indexes, told by `progress` (may be empty). The checks of the tables
    // together cover every row and index of the file; only the file's page
    // accounting is left to quickCheckFile (restoreTogether runs it again).
    static QStringList quickCheckTables(const QString& file, const TableProgress& progress);
    // A consistent copy of a database file at `to` (VACUUM INTO: another
    // station may write meanwhile), on a connection of its own, for any
    // thread; `whileCopying` (may stay empty) is called now and then while
    // the copy is written. Throws Error with SQLite's text.
    static void copyFile(const QString& file, const QString& to, const std::function<void()>& whileCopying = {});

    // One restore of two database files, committed as one: SQLite's commit
    // over several files (its super-journal) puts both on the disk or
    // neither, whatever stops the process. Inside it:
    // - `whole` gets every table of the database file `wholeSource` (its
    //   structure, its indexes and its rows, in their order) in place of its
    //   own tables, and the marks of that file's header (user_version);
    // - in `part`, the rows of `partTable` whose `keyColumn` equals `key` are
    //   replaced by those of the database file `partSource` (fields both
    //   files have; a row on both sides keeps its place in the table order);
    //   the other rows of `part` stay as they are;
    // - `mark` is recorded in `whole`, so that hasRestoreMark tells after a
    //   crash whether the commit happened.
    // The other stations' connections read the old or the new contents and
    // keep working on the same files. Both sources must pass PRAGMA
    // quick_check and hold tables and indexes only (a view or trigger of a
    // file that is not ours does not come in). `beforeCommit` (may be empty)
    // runs last inside the transaction. Throws Error (Busy when another
    // station held a file too long, Damaged for a damaged source) and
    // changes nothing then.
    struct TogetherRestore {
        QString wholeSource;
        QString partSource;
        QString partTable;
        QString keyColumn;
        QVariant key;
        QString mark;
        std::function<void()> beforeCommit;
        // Told as `whole`'s tables are copied and its indexes built (may be
        // empty).
        TableProgress progress;
    };
    static void restoreTogether(Database& whole, Database& part, const TogetherRestore& restore);
    // Whether a restoreTogether with `mark` was committed into `db`.
    static bool hasRestoreMark(Database& db, const QString& mark);
    // Forgets every mark (once the restore they belong to is finished).
    static void clearRestoreMarks(Database& db);

    // Declared SQL type of a field, and back (size in *size).
    static QString sqlTypeOf(const FieldDef& field, bool autoIncPrimary = false);
    static FieldType fieldTypeOf(const QString& sqlType, int* size);
};

} // namespace db
