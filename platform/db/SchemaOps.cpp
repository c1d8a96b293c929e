/*
 * Creates, reads back, compares, rebuilds, copies and restores tables in SQLite files. TableDef is
 * the form everything passes through: checkDef, createRaw and createIndexes turn one into SQL, and
 * readTableDef builds one again from SQLite's catalog, so type names and index names must agree in
 * both directions. An AutoInc field that is the whole primary key is SQLite's own rowid, while one
 * elsewhere is a plain column whose last number is kept in plovan_autoinc under the table's name.
 * Create, drop, rename, copy and rebuild each run in a Transaction and bump the connection only
 * after the commit.
 */
#include "platform/db/SchemaOps.h"

#include "platform/db/Connection.h"
#include "platform/db/DeclaredType_p.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/RestoreSteps_p.h"
#include "platform/db/Transaction.h"

#include <sqlite3.h>
#include <algorithm>
#include <map>
#include <utility>

namespace db {

QVariant fieldNatural(const FieldDef& def, const QVariant& v);

namespace {

const char* typeName(FieldType t)
{
    switch (t) {
    case FieldType::Alpha: return "Alpha";
    case FieldType::Memo: return "Memo";
    case FieldType::Integer: return "Integer";
    case FieldType::Short: return "Short";
    case FieldType::Logical: return "Logical";
    case FieldType::Date: return "Date";
    case FieldType::AutoInc: return "AutoInc";
    case FieldType::Money: return "Money";
    case FieldType::Number: return "Number";
    case FieldType::Time: return "Time";
    case FieldType::DateTime: return "DateTime";
    case FieldType::Blob: return "Blob";
    }
    return "?";
}

// Resolves a name to the stored spelling or throws NotFound. Callers go on with the returned
// spelling, because the name is later compared exactly, for instance with sqlite_master.name in
// readTableDef and plovan_autoinc.tbl in copyTable.
QString requireTable(Database& db, const QString& table)
{
    const QString c = db.canonicalTableName(table);
    if (c.isEmpty())
        throw Error(QStringLiteral("Table does not exist: %1").arg(Database::tableNameOf(table)), ErrorCode::NotFound);
    return c;
}

// True only when the primary index consists of this one AutoInc field. Such a column becomes
// INTEGER PRIMARY KEY and so is the rowid itself, numbered by SQLite. With a key of two fields, or
// no key, the answer is false and the field is a plain column that this code numbers.
bool autoIncPrimary(const TableDef& def, const FieldDef& f)
{
    const IndexDef* pk = def.primaryIndex();
    return f.type == FieldType::AutoInc && pk && pk->fields.size() == 1
        && pk->fields[0].compare(f.name, Qt::CaseInsensitive) == 0;
}

// The table name goes in front because SQLite index names are shared by the whole database, not
// kept per table. `n` is the position in def.indexes counted from 1 with the primary index
// included, so an unnamed second index of Orders becomes Orders_idx2. readTableDef strips the same
// prefix again.
QString indexSqlName(const QString& table, const IndexDef& idx, int n)
{
    return table + QLatin1Char('_') + (idx.name.isEmpty() ? QStringLiteral("idx%1").arg(n) : idx.name);
}

// The list serves CREATE INDEX, PRIMARY KEY and ORDER BY alike. The flags belong to the index, not
// to a field, so they are put on every column: fields A and B with both flags set give A COLLATE
// NOCASE DESC, B COLLATE NOCASE DESC, each name quoted.
QString indexCols(const TableDef& def, const IndexDef& idx)
{
    QStringList cols;
    for (const QString& f : idx.fields) {
        const FieldDef* fd = def.field(f);
        if (!fd)
            throw Error(QStringLiteral("Index field '%1' is not a field of %2.").arg(f, def.name), ErrorCode::NotFound);
        QString c = quoteId(fd->name);
        if (idx.caseInsensitive)
            c += QStringLiteral(" COLLATE NOCASE");
        if (idx.descending)
            c += QStringLiteral(" DESC");
        cols << c;
    }
    return cols.join(QStringLiteral(", "));
}

// Throws before any SQL has run, so a bad definition changes nothing in the file.
void checkDef(const TableDef& def)
{
    Database::checkName(def.name);
    if (def.fields.isEmpty())
        throw Error(QStringLiteral("Table %1 has no fields.").arg(def.name), ErrorCode::General);
    QHash<QString, int> seen;
    for (const FieldDef& f : def.fields) {
        Database::checkName(f.name);
        // Names are compared in lower case because SQLite column names ignore case. "rowid" is
        // refused as well: a column of that name would hide SQLite's own rowid, which rebuild,
        // copyTable and numberUnnumberedRows use to address and order rows.
        if (seen.contains(f.name.toLower()) || f.name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0)
            throw Error(QStringLiteral("Duplicate field name '%1' in %2.").arg(f.name, def.name), ErrorCode::BadName);
        seen.insert(f.name.toLower(), 1);
    }
    int primaries = 0;
    for (const IndexDef& i : def.indexes) {
        if (i.primary)
            ++primaries;
        if (!i.name.isEmpty())
            Database::checkName(i.name);
        if (i.fields.isEmpty())
            throw Error(QStringLiteral("An index of %1 has no fields.").arg(def.name), ErrorCode::General);
    }
    if (primaries > 1)
        throw Error(QStringLiteral("Table %1 has more than one primary index.").arg(def.name), ErrorCode::General);
}

// CREATE TABLE under `sqlName` (the table's own or a temporary one), without
// its secondary indexes.
void createRaw(Connection& c, const TableDef& def, const QString& sqlName)
{
    QStringList cols;
    QStringList checks;
    // Set once the key is declared within its column. The separate PRIMARY KEY clause must then be
    // left out, since SQLite rejects a table with two primary keys.
    bool pkInline = false;
    const IndexDef* pk = def.primaryIndex();
    for (const FieldDef& f : def.fields) {
        if (autoIncPrimary(def, f)) {
            cols << quoteId(f.name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
            pkInline = true;
            continue;
        }
        // Key fields get NOT NULL spelled out, because SQLite otherwise accepts NULL in the
        // primary key columns of an ordinary table.
        bool inKey = false;
        if (pk)
            for (const QString& k : pk->fields)
                if (k.compare(f.name, Qt::CaseInsensitive) == 0)
                    inKey = true;
        QString col = quoteId(f.name) + QLatin1Char(' ') + SchemaOps::sqlTypeOf(f);
        if (f.required || inKey)
            col += QStringLiteral(" NOT NULL");
        cols << col;
        // Writes through SQL obey the field's width and range too (see SchemaOps.h).
        const QString q = quoteId(f.name);
        // NULL passes both checks: length(NULL) is NULL, which a CHECK accepts, and typeof(NULL)
        // is not 'integer'. So a Short refuses 40000 but takes NULL, and whether NULL is allowed
        // is left to NOT NULL. An Alpha with size 0 gets no width check.
        if (f.type == FieldType::Alpha && f.size > 0)
            checks << QStringLiteral("CONSTRAINT %1 CHECK (length(%2) <= %3)")
                          .arg(quoteId(f.name + QStringLiteral(":width")), q)
                          .arg(f.size);
        else if (f.type == FieldType::Integer || f.type == FieldType::Short)
            checks << QStringLiteral("CONSTRAINT %1 CHECK (typeof(%2) <> 'integer' OR %2 BETWEEN %3 AND %4)")
                          .arg(quoteId(f.name + QStringLiteral(":range")), q,
                               f.type == FieldType::Short ? QStringLiteral("-32768") : QStringLiteral("-2147483648"),
                               f.type == FieldType::Short ? QStringLiteral("32767") : QStringLiteral("2147483647"));
    }
    if (pk && !pkInline)
        cols << QStringLiteral("PRIMARY KEY (") + indexCols(def, *pk) + QLatin1Char(')');
    // SQLite's grammar wants table constraints after the last column definition, which is why the
    // checks are gathered apart and appended here.
    cols << checks;
    c.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteId(sqlName), cols.join(QStringLiteral(", "))));
}

// The table must already exist under def.name. The primary index is skipped because createRaw has
// declared it, but it is still counted, so that the numbers of unnamed indexes match those
// renameTable works out.
void createIndexes(Connection& c, const TableDef& def)
{
    int n = 0;
    for (const IndexDef& i : def.indexes) {
        ++n;
        if (i.primary)
            continue;
        c.exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), quoteId(indexSqlName(def.name, i, n)),
                        quoteId(def.name), indexCols(def, i)));
    }
}

// The order in which rebuild reads the old table: by primary key if there is one, else by rowid.
// When rows are renumbered, this order decides which row gets which new number.
QString orderOf(const TableDef& def)
{
    const IndexDef* pk = def.primaryIndex();
    if (!pk)
        return QStringLiteral(" ORDER BY rowid");
    return QStringLiteral(" ORDER BY ") + indexCols(def, *pk);
}

// Rebuilds a table with another structure. `renumber`: the autoinc field of the
// new structure gets new numbers (map returned), else values and rowids are kept.
SchemaOps::RecreateResult rebuild(Database& db, const TableDef& oldDef, const TableDef& newDef, bool renumber)
{
    SchemaOps::RecreateResult res;
    Connection& c = db.connection();
    // The new table is filled under another name because the old one keeps its own until it is
    // dropped. A table left over under the temporary name is removed first.
    const QString tmp = QStringLiteral("plovan_tmp_") + newDef.name;
    Transaction tx(db);
    c.exec(QStringLiteral("DROP TABLE IF EXISTS ") + quoteId(tmp));
    createRaw(c, newDef, tmp);

    // Columns copied: same name and type.
    QStringList srcCols, dstCols;
    QList<FieldDef> dstDefs;
    int newAuto = -1, oldAutoCol = -1;
    for (const FieldDef& nf : newDef.fields) {
        const FieldDef* of = oldDef.field(nf.name);
        // A renumbered AutoInc field is not copied. Its old value is still selected, with an empty
        // entry in dstCols to keep the two lists parallel, and is used only for autoIncMap.
        if (nf.type == FieldType::AutoInc && renumber) {
            if (of && of->type == FieldType::AutoInc)
                oldAutoCol = srcCols.size(); // read, not written
            newAuto = 1;
            if (of && of->type == FieldType::AutoInc) {
                srcCols << quoteId(of->name);
                dstCols << QString();
                dstDefs << nf;
            }
            continue;
        }
        // A field that is new or has changed its type is left out of the INSERT, so no old value
        // is converted and the column starts at its default, NULL.
        if (!of || of->type != nf.type)
            continue;
        // A narrowed Alpha is cut while reading, as the new table's width check would otherwise
        // refuse the row. Going from 30 to 10 selects substr(col, 1, 10).
        if (nf.type == FieldType::Alpha && nf.size > 0 && of->size > nf.size)
            srcCols << QStringLiteral("substr(%1, 1, %2)").arg(quoteId(of->name)).arg(nf.size);
        else
            srcCols << quoteId(of->name);
        dstCols << quoteId(nf.name);
        dstDefs << nf;
    }
    // The rowid is written explicitly only when values are kept and no AutoInc key exists. With
    // such a key the column is the rowid and is already copied under its own name, so adding rowid
    // would set it twice.
    const bool keepRowid = !renumber && ![&] {
        for (const FieldDef& f : newDef.fields)
            if (autoIncPrimary(newDef, f))
                return true;
        return false;
    }();
    QStringList insCols, marks;
    if (keepRowid) {
        insCols << QStringLiteral("rowid");
        marks << QStringLiteral("?");
    }
    for (const QString& d : dstCols) {
        if (d.isEmpty())
            continue;
        insCols << d;
        marks << QStringLiteral("?");
    }
    // The rowid is selected first whether it is needed or not, so the copied column i is found at
    // result column i + 1.
    const QString select = QStringLiteral("SELECT rowid%1%2 FROM %3%4")
                               .arg(srcCols.isEmpty() ? QString() : QStringLiteral(", "),
                                    srcCols.join(QStringLiteral(", ")), quoteId(oldDef.name), orderOf(oldDef));
    // An INSERT cannot have an empty column list, so a table with nothing to copy, such as one
    // whose only field is a renumbered AutoInc, gets a row of defaults for each old row.
    const QString insert = insCols.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteId(tmp))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(quoteId(tmp), insCols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    int autoIdx = -1;
    for (int i = 0; i < newDef.fields.size(); ++i)
        if (newDef.fields[i].type == FieldType::AutoInc)
            autoIdx = i;
    const bool autoIsRowid = autoIdx >= 0 && autoIncPrimary(newDef, newDef.fields[autoIdx]);
    qint64 counter = 0;
    {
        // The reading statement lives in its own block so that it is gone before the DROP TABLE
        // below. SQLite refuses to drop a table that a statement is still reading.
        Stmt rd = c.prepare(select);
        while (rd.step()) {
            QVariantList vals;
            if (keepRowid)
                vals << QVariant(qlonglong(rd.int64(0)));
            QVariant oldAuto;
            for (int i = 0; i < dstCols.size(); ++i) {
                const QVariant v = rd.raw(i + 1);
                // This value belongs to the renumbered field. It must not go into `vals`, whose
                // entries have to match the question marks one for one.
                if (dstCols[i].isEmpty()) {
                    oldAuto = v;
                    continue;
                }
                vals << v;
            }
            QString ins = insert;
            if (renumber && autoIdx >= 0 && !autoIsRowid) {
                // A plain autoinc column numbered here.
                ++counter;
                // The number takes one more column at the end, so its value must be appended last:
                // with two copied fields the statement has three marks and the counter fills the
                // third.
                ins = insCols.isEmpty()
                    ? QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(quoteId(tmp), quoteId(newDef.fields[autoIdx].name))
                    : QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, ?)")
                          .arg(quoteId(tmp), insCols.join(QStringLiteral(", ")), quoteId(newDef.fields[autoIdx].name),
                               marks.join(QStringLiteral(", ")));
                vals << QVariant(qlonglong(counter));
            }
            c.exec(ins, vals);
            ++res.rows;
            // Read straight after the INSERT, as the last rowid changes with the next one. For a
            // plain AutoInc field the counter is the new value: old numbers 3, 7 and 12, read in
            // that order, give the pairs (3,1), (7,2) and (12,3). Without an old AutoInc field
            // there is nothing to map.
            if (renumber && autoIdx >= 0 && oldAutoCol >= 0) {
                const qint64 newVal = autoIsRowid ? qint64(sqlite3_last_insert_rowid(c.handle())) : counter;
                res.autoIncMap << qMakePair(qint64(oldAuto.toLongLong()), newVal);
            }
        }
    }
    (void)newAuto;
    // The order matters. Dropping the old table frees both its name and the names of its indexes,
    // so the rename and createIndexes can use them again.
    c.exec(QStringLiteral("DROP TABLE ") + quoteId(oldDef.name));
    c.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteId(tmp), quoteId(newDef.name)));
    createIndexes(c, newDef);
    // After renumbering, the stored counter has to match the new values, so it is reset and then
    // set to the last number given. Without renumbering the values are unchanged and the counter
    // stays as it is.
    if (renumber) {
        resetAutoInc(c, newDef.name);
        if (autoIdx >= 0 && !autoIsRowid && counter > 0)
            setAutoInc(c, newDef.name, newDef.fields[autoIdx].name, counter);
    }
    tx.commit();
    c.clearCache();
    c.bumpAll();
    return res;
}

} // namespace

// ---------------------------------------------------------------------------

QString SchemaOps::sqlTypeOf(const FieldDef& f, bool autoIncPrimaryKey)
{
    // These names are stored in the table and read back by fieldTypeOf, so a change here needs one
    // there. An Alpha without a size is written as VARCHAR(255) and reads back with size 255.
    // AUTOINC marks a plain AutoInc column, which could not be told from an Integer if it were
    // declared INTEGER.
    switch (f.type) {
    case FieldType::Alpha: return QStringLiteral("VARCHAR(%1)").arg(f.size > 0 ? f.size : 255);
    case FieldType::Memo: return f.size > 0 ? QStringLiteral("CLOB(%1)").arg(f.size) : QStringLiteral("CLOB");
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::Short: return QStringLiteral("SMALLINT");
    case FieldType::Logical: return QStringLiteral("BOOLEAN");
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::AutoInc: return autoIncPrimaryKey ? QStringLiteral("INTEGER") : QStringLiteral("AUTOINC");
    case FieldType::Money: return QStringLiteral("MONEY");
    case FieldType::Number: return QStringLiteral("DOUBLE");
    case FieldType::Time: return QStringLiteral("TIME");
    case FieldType::DateTime: return QStringLiteral("DATETIME");
    case FieldType::Blob: return QStringLiteral("BLOB");
    }
    return QStringLiteral("BLOB");
}

// Exact names are tried first, then parts of names, and what is left becomes a Memo. `size` may be
// null; otherwise it is 0 unless the type carries a width. VARCHAR with 30 gives Alpha and 30,
// VARCHAR alone gives Alpha and 255, TEXT with 20 gives Alpha and 20, and TEXT alone gives Memo.
FieldType SchemaOps::fieldTypeOf(const QString& sqlType, int* size)
{
    const DeclaredType declared = DeclaredType::of(sqlType);
    const QString& name = declared.name;
    const int n = declared.size;
    if (size)
        *size = 0;
    auto sized = [&](FieldType t) {
        if (size)
            *size = n;
        return t;
    };
    if (name == QLatin1String("VARCHAR") || name == QLatin1String("CHAR") || name == QLatin1String("CHARACTER")
        || name == QLatin1String("NCHAR") || name == QLatin1String("NVARCHAR") || name == QLatin1String("ALPHA")
        || name == QLatin1String("STRING") || name == QLatin1String("CHARACTER VARYING")
        || name == QLatin1String("VARYING CHARACTER"))
        return n > 0 ? sized(FieldType::Alpha) : (size ? (*size = 255, FieldType::Alpha) : FieldType::Alpha);
    if (name == QLatin1String("TEXT"))
        return n > 0 ? sized(FieldType::Alpha) : FieldType::Memo;
    if (name == QLatin1String("CLOB") || name == QLatin1String("MEMO"))
        return sized(FieldType::Memo);
    if (name == QLatin1String("INTEGER") || name == QLatin1String("INT") || name == QLatin1String("BIGINT")
        || name == QLatin1String("LONG"))
        return FieldType::Integer;
    if (name == QLatin1String("SMALLINT") || name == QLatin1String("SHORT"))
        return FieldType::Short;
    if (name == QLatin1String("BOOLEAN") || name == QLatin1String("BOOL") || name == QLatin1String("LOGICAL"))
        return FieldType::Logical;
    if (name == QLatin1String("DATE"))
        return FieldType::Date;
    if (name == QLatin1String("AUTOINC") || name == QLatin1String("AUTOINCREMENT"))
        return FieldType::AutoInc;
    if (name == QLatin1String("MONEY") || name == QLatin1String("CURRENCY"))
        return FieldType::Money;
    if (name == QLatin1String("DOUBLE") || name == QLatin1String("REAL") || name == QLatin1String("FLOAT")
        || name == QLatin1String("NUMERIC") || name == QLatin1String("DECIMAL") || name == QLatin1String("NUMBER")
        || name == QLatin1String("DOUBLE PRECISION"))
        return FieldType::Number;
    if (name == QLatin1String("TIME"))
        return FieldType::Time;
    if (name == QLatin1String("DATETIME") || name == QLatin1String("TIMESTAMP"))
        return FieldType::DateTime;
    if (name == QLatin1String("BLOB") || name == QLatin1String("BYTES") || name == QLatin1String("BINARY")
        || name == QLatin1String("GRAPHIC"))
        return FieldType::Blob;
    // Fallback for names not listed above. INT is looked for before CHAR and TEXT, the order
    // SQLite uses for column affinity, so MEDIUMINT becomes Integer and TINYTEXT without a size
    // becomes Memo.
    if (name.contains(QLatin1String("INT")))
        return FieldType::Integer;
    if (name.contains(QLatin1String("CHAR")) || name.contains(QLatin1String("TEXT")))
        return n > 0 ? sized(FieldType::Alpha) : FieldType::Memo;
    return FieldType::Memo;
}

// Works on a copy of the definition, since the name is reduced with tableNameOf first. The checks
// come before the transaction, so a bad definition or a taken name throws without touching the
// file. The table goes before its indexes, and the counters are reset in the same transaction
// because they are kept by table name.
void SchemaOps::createTable(Database& db, const TableDef& defIn)
{
    TableDef def = defIn;
    def.name = Database::tableNameOf(def.name);
    checkDef(def);
    if (db.tableExists(def.name))
        throw Error(QStringLiteral("Table %1 already exists.").arg(def.name), ErrorCode::Exists);
    Connection& c = db.connection();
    Transaction tx(db);
    createRaw(c, def, def.name);
    createIndexes(c, def);
    resetAutoInc(c, def.name);
    tx.commit();
    c.bumpAll();
}

bool SchemaOps::tableExists(Database& db, const QString& table) { return db.tableExists(table); }

// An unknown table gives false rather than an exception, unlike the methods that go through
// requireTable. SQLite removes the indexes along with the table, but the AutoInc counters are kept
// by name and must be reset, or a later table of the same name would meet them.
bool SchemaOps::dropTable(Database& db, const QString& table)
{
    const QString name = db.canonicalTableName(table);
    if (name.isEmpty())
        return false;
    Connection& c = db.connection();
    Transaction tx(db);
    c.exec(QStringLiteral("DROP TABLE ") + quoteId(name));
    resetAutoInc(c, name);
    tx.commit();
    c.clearCache();
    c.bumpAll();
    return true;
}

void SchemaOps::renameTable(Database& db, const QString& from, const QString& toIn)
{
    const QString name = requireTable(db, from);
    const QString to = Database::tableNameOf(toIn);
    Database::checkName(to);
    if (name == to)
        return;
    // When only upper and lower case differ, tableExists would find the table being renamed, so
    // the test is left out.
    if (name.compare(to, Qt::CaseInsensitive) != 0 && db.tableExists(to))
        throw Error(QStringLiteral("Table %1 already exists.").arg(to), ErrorCode::Exists);
    // Read while the old name is still valid, because it supplies the indexes both to drop and to
    // create again.
    TableDef def = readTableDef(db, name);
    Connection& c = db.connection();
    Transaction tx(db);
    int n = 0;
    // SQLite keeps index names when a table is renamed, but here they begin with the table name.
    // They are dropped under the old name and created again under the new one after the rename.
    for (const IndexDef& i : def.indexes) {
        ++n;
        if (!i.primary)
            c.exec(QStringLiteral("DROP INDEX IF EXISTS ") + quoteId(indexSqlName(name, i, n)));
    }
    QString current = name;
    if (name.compare(to, Qt::CaseInsensitive) == 0) { // only the spelling changes: go through another name
        // SQLite ignores case in table names and would report the new spelling as already taken by
        // this very table.
        const QString tmp = QStringLiteral("plovan_ren_") + to;
        c.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteId(name), quoteId(tmp)));
        current = tmp;
    }
    c.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteId(current), quoteId(to)));
    def.name = to;
    createIndexes(c, def);
    bool hasNumbering = false;
    {
        // plovan_autoinc may not exist in this file, and updating a missing table would fail. The
        // block ends the query before the UPDATE runs.
        Stmt st = c.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'plovan_autoinc'"));
        hasNumbering = st.step();
    }
    // The counters are found by table name, so they must move along for the numbering to go on
    // where it stood.
    if (hasNumbering)
        c.exec(QStringLiteral("UPDATE plovan_autoinc SET tbl = ? WHERE tbl = ?"), {to, name});
    tx.commit();
    c.clearCache();
    c.bumpAll();
}

// Copies structure, indexes, rows and the AutoInc counter, and takes the old name when `newName`
// is blank. The target must not have a table of that name yet. The transaction covers only the
// target, as the source is only read.
void SchemaOps::copyTable(Database& from, const QString& table, Database& to, const QString& newName)
{
    const QString name = requireTable(from, table);
    TableDef def = readTableDef(from, name);
    def.name = newName.trimmed().isEmpty() ? name : Database::tableNameOf(newName);
    Database::checkName(def.name);
    if (to.tableExists(def.name))
        throw Error(QStringLiteral("Table %1 already exists.").arg(def.name), ErrorCode::Exists);
    Connection& src = from.connection();
    Connection& dst = to.connection();
    bool autoRowid = false;
    int autoIdx = -1;
    for (int i = 0; i < def.fields.size(); ++i) {
        if (autoIncPrimary(def, def.fields[i]))
            autoRowid = true;
        if (def.fields[i].type == FieldType::AutoInc)
            autoIdx = i;
    }
    QStringList cols, marks;
    // Rowids are copied so that rows keep their identity and order. With an AutoInc key the key
    // column is the rowid, so it is already in the list and must not be named twice.
    if (!autoRowid) {
        cols << QStringLiteral("rowid");
        marks << QStringLiteral("?");
    }
    for (const FieldDef& f : def.fields) {
        cols << quoteId(f.name);
        marks << QStringLiteral("?");
    }
    QStringList srcCols = cols;
    Transaction tx(to);
    createRaw(dst, def, def.name);
    createIndexes(dst, def);
    resetAutoInc(dst, def.name);
    const QString ins = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoteId(def.name), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // Both names lie in one database, so SQLite can copy the rows in a single statement. The same
    // column list serves as target and source, which is why %2 stands there twice.
    if (&src == &dst) {
        dst.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid")
                     .arg(quoteId(def.name), cols.join(QStringLiteral(", ")), quoteId(name)));
    } else {
        // Two files: read the source while the target (another connection) writes.
        Stmt rd = src.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(srcCols.join(QStringLiteral(", ")), quoteId(name)));
        while (rd.step()) {
            QVariantList vals;
            for (int i = 0; i < cols.size(); ++i)
                vals << rd.raw(i);
            dst.exec(ins, vals);
        }
    }
    // The counter is taken over rather than worked out from the rows, because the highest numbers
    // may have been deleted. If the source stands at 40 and its highest row is 37, the copy must
    // also go on after 40. An AutoInc key needs no entry here, as SQLite numbers it.
    if (autoIdx >= 0 && !autoRowid) {
        Stmt st = src.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'plovan_autoinc'"));
        if (st.step()) {
            Stmt q = src.prepare(QStringLiteral("SELECT last FROM plovan_autoinc WHERE tbl = ? AND fld = ?"));
            q.bind(1, name);
            q.bind(2, def.fields[autoIdx].name);
            if (q.step())
                setAutoInc(dst, def.name, def.fields[autoIdx].name, q.int64(0));
        }
    }
    tx.commit();
    dst.bumpAll();
}

// Within one connection a move is just a rename, and a target that differs only in case counts as
// the same table, so nothing happens. Between two files it is a copy followed by a drop.
void SchemaOps::moveTable(Database& from, const QString& table, Database& to, const QString& newName)
{
    const QString name = requireTable(from, table);
    if (&from.connection() == &to.connection()) {
        const QString target = newName.trimmed().isEmpty() ? name : Database::tableNameOf(newName);
        if (target.compare(name, Qt::CaseInsensitive) == 0)
            return;
        renameTable(from, name, target);
        return;
    }
    // The copy is committed in the target before the source is dropped. If copying throws, the
    // source table is still complete.
    copyTable(from, name, to, newName);
    dropTable(from, name);
}

// Removes the rows only. Structure, indexes and AutoInc counters stay, so new rows go on with the
// next number instead of starting at 1. As no other table is affected, only this one is bumped.
void SchemaOps::emptyTable(Database& db, const QString& table)
{
    const QString name = requireTable(db, table);
    Connection& c = db.connection();
    c.exec(QStringLiteral("DELETE FROM ") + quoteId(name));
    c.bumpTable(name.toLower());
}

// Gives numbers to rows whose plain AutoInc field is NULL and returns how many there were. An
// AutoInc key is left out because a rowid is never NULL. Without a plain AutoInc field the result
// is 0, and if there are several, only the first is handled.
int SchemaOps::numberUnnumberedRows(Database& db, const QString& table)
{
    const QString name = requireTable(db, table);
    const TableDef def = readTableDef(db, name);
    const auto numbered = std::find_if(def.fields.cbegin(), def.fields.cend(), [&def](const FieldDef& f) {
        return f.type == FieldType::AutoInc && !autoIncPrimary(def, f);
    });
    if (numbered == def.fields.cend())
        return 0;
    Connection& c = db.connection();
    Transaction tx(db);
    // The rowids are collected first, so the query has ended before the column it filters on is
    // changed. They are in rising order: if rows 4 and 9 have no number and the next ones are 13
    // and 14, row 4 gets 13 and row 9 gets 14.
    QList<qint64> rows;
    {
        Stmt st = c.prepare(QStringLiteral("SELECT rowid FROM %1 WHERE %2 IS NULL ORDER BY rowid")
                                .arg(quoteId(name), quoteId(numbered->name)));
        while (st.step())
            rows << st.int64(0);
    }
    for (qint64 row : std::as_const(rows))
        c.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(quoteId(name), quoteId(numbered->name)),
               {QVariant(qlonglong(nextAutoInc(c, name, numbered->name))), QVariant(qlonglong(row))});
    tx.commit();
    if (!rows.isEmpty())
        c.bumpTable(name.toLower());
    return int(rows.size());
}

// Uses ALTER TABLE, so the rows are not copied as in rebuild. The new field comes last in the
// table and reads NULL in the rows already there. Only its name and type go into the statement.
void SchemaOps::addColumn(Database& db, const QString& table, const FieldDef& field)
{
    const QString name = requireTable(db, table);
    Database::checkName(field.name);
    const TableDef def = readTableDef(db, name);
    if (def.field(field.name))
        throw Error(QStringLiteral("Field %1 already exists in %2.").arg(field.name, name), ErrorCode::Exists);
    Connection& c = db.connection();
    c.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(quoteId(name), quoteId(field.name), sqlTypeOf(field)));
    c.clearCache();
    c.bumpAll();
}

// The type goes through fieldTypeOf and back through sqlTypeOf, so the table gets this code's own
// spelling: NVARCHAR(40) is stored as VARCHAR(40).
void SchemaOps::addColumn(Database& db, const QString& table, const QString& column, const QString& sqlType)
{
    FieldDef f;
    f.name = column;
    int size = 0;
    f.type = fieldTypeOf(sqlType, &size);
    f.size = size;
    addColumn(db, table, f);
}

// Builds the table again without the field. Every index that uses the field goes too, the primary
// one included, even if it has other fields. Passing false for `renumber` keeps the AutoInc values
// and the rowids.
void SchemaOps::dropColumn(Database& db, const QString& table, const QString& column)
{
    const QString name = requireTable(db, table);
    const TableDef oldDef = readTableDef(db, name);
    const FieldDef* f = oldDef.field(column);
    if (!f)
        throw Error(QStringLiteral("Field '%1' not found").arg(column), ErrorCode::NotFound);
    TableDef def = oldDef;
    // The stored spelling is taken because `column` may differ in case while the removal below
    // compares exactly.
    const QString gone = f->name;
    def.fields.removeIf([&](const FieldDef& x) { return x.name == gone; });
    def.indexes.removeIf([&](const IndexDef& i) { return i.fields.contains(gone, Qt::CaseInsensitive); });
    rebuild(db, oldDef, def, false);
}

// Rebuilds a definition from SQLite's catalog, as the reverse of createRaw and createIndexes. The
// primary index, if any, comes first in the list, followed by the others in creation order.
TableDef SchemaOps::readTableDef(Database& db, const QString& table)
{
    const QString name = requireTable(db, table);
    Connection& c = db.connection();
    TableDef def;
    def.name = name;
    bool hasAutoincrement = false;
    {
        Stmt st = c.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
        st.bind(1, name);
        if (st.step())
            hasAutoincrement = st.text(0).contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    }
    // Keyed by the position within the key, which can differ from the column order. For PRIMARY
    // KEY (B, A) on columns A, B the map holds 1 = B and 2 = A, so the key reads back as B, A.
    std::map<int, QString> pkCols;
    QHash<QString, QString> declared;
    {
        Stmt st = c.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoteId(name)));
        while (st.step()) {
            FieldDef f;
            f.name = st.text(1);
            const QString decl = st.text(2);
            declared.insert(f.name, decl);
            int size = 0;
            f.type = fieldTypeOf(decl, &size);
            f.size = size;
            const int pk = int(st.int64(5));
            f.required = st.int64(3) != 0 || pk > 0;
            if (pk > 0)
                pkCols[pk] = f.name;
            def.fields << f;
        }
    }
    // fieldTypeOf has made this column an Integer, since an AutoInc key is declared INTEGER. It is
    // corrected only for a single key column of exactly that type, the only place where SQLite
    // allows AUTOINCREMENT.
    if (pkCols.size() == 1 && hasAutoincrement) {
        const QString pkName = pkCols.begin()->second;
        if (declared.value(pkName).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            for (FieldDef& f : def.fields)
                if (f.name == pkName)
                    f.type = FieldType::AutoInc;
    }
    struct IdxInfo {
        QString sqlName;
        bool unique;
        QString origin;
    };
    QList<IdxInfo> infos;
    {
        Stmt st = c.prepare(QStringLiteral("PRAGMA index_list(%1)").arg(quoteId(name)));
        while (st.step())
            infos << IdxInfo{st.text(1), st.int64(2) != 0, st.text(3)};
    }
    auto readCols = [&](const QString& idx, IndexDef& out) {
        // index_xinfo is used because index_info reports neither direction nor collation. IndexDef
        // has one flag for the whole index, so a single descending or NOCASE column is enough to
        // set it.
        Stmt st = c.prepare(QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoteId(idx)));
        while (st.step()) {
            if (st.int64(5) == 0)
                continue; // not a key column
            out.fields << st.text(2);
            if (st.int64(3) != 0)
                out.descending = true;
            if (st.text(4).compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0)
                out.caseInsensitive = true;
        }
    };
    if (!pkCols.empty()) {
        IndexDef pk;
        pk.primary = true;
        pk.unique = true;
        // An INTEGER PRIMARY KEY has no index of its own, as it is the rowid. The fields then come
        // from table_info, in key order; otherwise the index is read, since it also gives
        // direction and case handling.
        bool fromIndex = false;
        for (const IdxInfo& i : infos) {
            if (i.origin == QLatin1String("pk")) {
                readCols(i.sqlName, pk);
                fromIndex = true;
            }
        }
        if (!fromIndex)
            for (const auto& [k, v] : pkCols)
                pk.fields << v;
        def.indexes << pk;
    }
    const QString prefix = name + QLatin1Char('_');
    // index_list gives the newest first: list them in creation order.
    for (int k = infos.size() - 1; k >= 0; --k) {
        const IdxInfo& i = infos[k];
        if (i.origin == QLatin1String("pk"))
            continue;
        IndexDef idx;
        idx.unique = i.unique;
        // Undoes indexSqlName: on table Orders, Orders_byDate becomes byDate. An index without the
        // prefix keeps its whole name.
        idx.name = i.sqlName.startsWith(prefix, Qt::CaseInsensitive) ? i.sqlName.mid(prefix.size()) : i.sqlName;
        readCols(i.sqlName, idx);
        def.indexes << idx;
    }
    return def;
}

// Gives an existing table a new structure and numbers its AutoInc field afresh. The result maps
// old numbers to new ones, so that a caller can correct references held elsewhere. If the table
// does not exist it is simply created, and the result is empty.
SchemaOps::RecreateResult SchemaOps::recreateKeepingRows(Database& db, const TableDef& defIn)
{
    TableDef def = defIn;
    def.name = Database::tableNameOf(def.name);
    checkDef(def);
    const QString existing = db.canonicalTableName(def.name);
    if (existing.isEmpty()) {
        createTable(db, def);
        return {};
    }
    // The table keeps the spelling it is stored under, even if the definition writes it with other
    // capitals.
    def.name = existing;
    const TableDef oldDef = readTableDef(db, existing);
    return rebuild(db, oldDef, def, true);
}

// Returns one sentence per difference, and an empty list when none was found. A field that only
// `actual` has is not reported, whereas indexes are compared in both directions. The `required`
// flag is not looked at.
QStringList SchemaOps::compare(const TableDef& wanted, const TableDef& actual)
{
    QStringList out;
    for (const FieldDef& w : wanted.fields) {
        const FieldDef* a = actual.field(w.name);
        if (!a) {
            out << QStringLiteral("Field %1 is missing.").arg(w.name);
            continue;
        }
        // The width is compared only when the types agree, and only for Alpha and Memo. With 20
        // stored and 30 wanted the message is "Field Name has width 20, not 30."
        if (a->type != w.type)
            out << QStringLiteral("Field %1 is %2, not %3.").arg(w.name, QLatin1String(typeName(a->type)),
                                                                 QLatin1String(typeName(w.type)));
        else if ((w.type == FieldType::Alpha || w.type == FieldType::Memo) && a->size != w.size)
            out << QStringLiteral("Field %1 has width %2, not %3.").arg(w.name).arg(a->size).arg(w.size);
    }
    // Order of the fields both have.
    QStringList wantedOrder, actualOrder;
    // Fields found on one side only are left out, so a missing or extra field does not also count
    // as a wrong order. Wanted A, B, C against stored A, X, C, B compares a,b,c with a,c,b and
    // reports "Field order is A, C, B."
    for (const FieldDef& w : wanted.fields)
        if (actual.field(w.name))
            wantedOrder << w.name.toLower();
    for (const FieldDef& a : actual.fields)
        if (wanted.field(a.name))
            actualOrder << a.name.toLower();
    if (wantedOrder != actualOrder) {
        QStringList stored;
        for (const FieldDef& a : actual.fields)
            if (wanted.field(a.name))
                stored << a.name;
        out << QStringLiteral("Field order is %1.").arg(stored.join(QStringLiteral(", ")));
    }
    // Indexes: the primary one by kind, the others by name.
    auto describe = [](const IndexDef& i) {
        QStringList attrs;
        // A primary index is unique by nature, so the word is left out for it.
        if (i.unique && !i.primary)
            attrs << QStringLiteral("unique");
        if (i.caseInsensitive)
            attrs << QStringLiteral("case-insensitive");
        if (i.descending)
            attrs << QStringLiteral("descending");
        QString d = QStringLiteral("(") + i.fields.join(QStringLiteral(", ")) + QStringLiteral(")");
        if (!attrs.isEmpty())
            d += QLatin1Char(' ') + attrs.join(QLatin1Char(' '));
        return d;
    };
    // A primary index counts as unique whether or not its flag is set, so a definition that leaves
    // the flag out still matches. The order of the fields matters, their case does not.
    auto same = [](const IndexDef& a, const IndexDef& b) {
        if (a.fields.size() != b.fields.size())
            return false;
        for (int k = 0; k < a.fields.size(); ++k)
            if (a.fields[k].compare(b.fields[k], Qt::CaseInsensitive) != 0)
                return false;
        return (a.unique || a.primary) == (b.unique || b.primary) && a.caseInsensitive == b.caseInsensitive
            && a.descending == b.descending;
    };
    auto findIndex = [](const TableDef& t, const IndexDef& like) -> const IndexDef* {
        for (const IndexDef& i : t.indexes)
            if (like.primary ? i.primary : (!i.primary && i.name.compare(like.name, Qt::CaseInsensitive) == 0))
                return &i;
        return nullptr;
    };
    for (const IndexDef& w : wanted.indexes) {
        const QString label = w.primary ? QStringLiteral("Primary index") : QStringLiteral("Index %1").arg(w.name);
        const IndexDef* a = findIndex(actual, w);
        if (!a)
            out << QStringLiteral("%1 is missing.").arg(label);
        else if (!same(w, *a))
            out << QStringLiteral("%1 is %2, not %3.").arg(label, describe(*a), describe(w));
    }
    // The reverse pass, for indexes that only the stored table has. As secondary indexes are
    // matched by name, one with a different name shows up twice: once as missing and once as not
    // wanted.
    for (const IndexDef& a : actual.indexes)
        if (!findIndex(wanted, a))
            out << (a.primary ? QStringLiteral("Primary index %1 is not wanted.").arg(describe(a))
                              : QStringLiteral("Index %1 is not wanted.").arg(a.name));
    return out;
}

namespace {

// Table of marks in the main file. restoreTogether writes to it, hasRestoreMark reads it and
// clearRestoreMarks drops it.
const char* const kRestoreMarks = "plovan_restore";

} // namespace

// Replaces the main tables of `whole` and the rows with one key in a table of `part` as a single
// change. For this, the connection of `whole` attaches the other file and both sources, so that
// one transaction spans everything. On failure both files keep their former content and the error
// is passed on.
void SchemaOps::restoreTogether(Database& whole, Database& part, const TogetherRestore& restore)
{
    // Both sources are examined before anything is attached or written, so a damaged one stops the
    // restore while nothing has changed.
    restore_steps::requireSoundFile(restore.wholeSource);
    restore_steps::requireSoundFile(restore.partSource);
    if (whole.inTransaction() || part.inTransaction())
        throw Error(QStringLiteral("A restore cannot run inside a transaction."), ErrorCode::State);
    if (&whole.connection() == &part.connection())
        throw Error(QStringLiteral("A restore needs two database files."), ErrorCode::State);
    const QString partFile = part.filePath();
    Connection& c = whole.connection();
    const QString partSchema = QStringLiteral("plovan_part");
    const QString wholeSourceSchema = QStringLiteral("plovan_src");
    const QString partSourceSchema = QStringLiteral("plovan_srcpart");
    QStringList attached;
    // Runs after success and after failure, and detaches only what was really attached: if the
    // second ATTACH fails, just the first is undone. The cache is cleared first because SQLite
    // does not detach a database that a statement is still using. The result of DETACH is not
    // checked, so a failure there cannot replace the error being passed on.
    const auto detachAll = [&] {
        c.clearCache();
        for (const QString& schema : attached)
            sqlite3_exec(c.handle(), QStringLiteral("DETACH DATABASE %1").arg(schema).toUtf8().constData(), nullptr,
                         nullptr, nullptr);
        attached.clear();
        c.bumpAll();
    };
    try {
        for (const auto& [file, schema] : {std::pair{partFile, partSchema}, std::pair{restore.wholeSource, wholeSourceSchema},
                                           std::pair{restore.partSource, partSourceSchema}}) {
            // The schema is noted only after ATTACH has worked, which keeps detachAll's list
            // exact. The path is bound as a parameter, so quotes in it need no escaping.
            c.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(schema), {file});
            attached << schema;
        }
        // The other file is written with the same care as this connection's own.
        c.execScript(QStringLiteral("PRAGMA %1.journal_mode=DELETE; PRAGMA %1.synchronous=FULL;").arg(partSchema));
        c.begin();
        try {
            restore_steps::replaceMainTables(c, wholeSourceSchema, restore.wholeSource, restore.progress);
            restore_steps::replaceKeyedRows(c, partSchema, partSourceSchema, restore.partTable, restore.keyColumn, restore.key);
            c.execScript(QStringLiteral("CREATE TABLE IF NOT EXISTS main.%1 (mark TEXT NOT NULL)").arg(kRestoreMarks));
            // Written in the same transaction as the restored rows, so the mark is in the file
            // exactly when the restore was committed.
            c.exec(QStringLiteral("INSERT INTO main.%1 (mark) VALUES (?)").arg(kRestoreMarks), {restore.mark});
            // Called when everything is written but nothing is committed yet. An exception from it
            // rolls back both files.
            if (restore.beforeCommit)
                restore.beforeCommit();
            c.commit();
        } catch (...) {
            // The transaction may already have ended when the error arrives, for instance in
            // commit(), and then there is nothing left to roll back.
            if (c.depth() > 0)
                c.rollback();
            throw;
        }
    } catch (...) {
        detachAll();
        throw;
    }
    detachAll();
    // This file was written through the other connection, so its own connection has to be told
    // that its contents changed.
    part.connection().bumpAll();
}

// Tells whether the restore with this mark was committed, for example after the program was
// interrupted. The table is looked up first, because preparing a query on a missing table fails;
// no table simply means no mark.
bool SchemaOps::hasRestoreMark(Database& db, const QString& mark)
{
    Connection& c = db.connection();
    Stmt table = c.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '%1'").arg(kRestoreMarks));
    if (!table.step() || table.int64(0) == 0)
        return false;
    Stmt st = c.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE mark = ?").arg(kRestoreMarks));
    st.bind(1, mark);
    return st.step() && st.int64(0) > 0;
}

// Removes all marks at once by dropping their table. It may be called when there are none, and the
// next restore creates the table again.
void SchemaOps::clearRestoreMarks(Database& db)
{
    Connection& c = db.connection();
    c.execScript(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kRestoreMarks));
    c.clearCache();
    c.bumpAll();
}

// Turns the exceptions of requireSoundFile into text. A sound file gives the single entry "ok",
// the same answer as SQLite's quick_check, so callers can treat both results alike.
QStringList SchemaOps::quickCheckFile(const QString& file)
{
    try {
        restore_steps::requireSoundFile(file);
        return {QStringLiteral("ok")};
    } catch (const DatabaseDamaged& e) {
        return {e.cause()};
    } catch (const Error& e) {
        return {e.message()};
    } catch (const std::exception& e) {
        return {QString::fromLocal8Bit(e.what())};
    }
}

// An error that stops the check is returned as the only entry of the list, so callers handle it in
// the same place as the findings.
QStringList SchemaOps::quickCheckTables(const QString& file, const TableProgress& progress)
{
    try {
        return restore_steps::checkTables(file, progress);
    } catch (const std::exception& e) {
        return {QString::fromLocal8Bit(e.what())};
    }
}

// Copies a database with VACUUM INTO over a connection of its own. This gives a consistent,
// compacted copy even while others use the file, which copying its bytes would not. SQLite refuses
// a target that already exists and is not empty.
void SchemaOps::copyFile(const QString& file, const QString& to, const std::function<void()>& whileCopying)
{
    sqlite3* source = nullptr;
    // Closes the source before throwing. The message belongs to the connection, but it has already
    // been copied into `why` as the argument, so it outlives the close.
    const auto fail = [&](const QString& why) {
        sqlite3_close_v2(source);
        throw Error(why);
    };
    // Without the CREATE flag a missing source is an error instead of a new empty database. Even a
    // failed open normally leaves a handle that carries the message and must be closed; it is null
    // only when memory ran out.
    if (sqlite3_open_v2(file.toUtf8().constData(), &source, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(source ? QString::fromUtf8(sqlite3_errmsg(source)) : QStringLiteral("out of memory"));
    sqlite3_busy_timeout(source, Database::DefaultBusyTimeoutMs);
    // SQLite calls the handler about every 1000 steps of its virtual machine, on this same thread.
    // It receives only a pointer to the caller's function, which stays valid because the copy ends
    // before this method returns. Returning 0 lets the copy go on; any other value would interrupt
    // it.
    if (whileCopying)
        sqlite3_progress_handler(
            source, 1000,
            [](void* told) {
                (*static_cast<const std::function<void()>*>(told))();
                return 0;
            },
            const_cast<std::function<void()>*>(&whileCopying));
    sqlite3_stmt* vacuum = nullptr;
    const QByteArray into = to.toUtf8();
    if (sqlite3_prepare_v2(source, "VACUUM INTO ?", -1, &vacuum, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(source)));
    sqlite3_bind_text(vacuum, 1, into.constData(), int(into.size()), SQLITE_TRANSIENT);
    // The code is kept because the statement is finalized before it is examined, so that no path
    // leaves the statement open. VACUUM returns no rows, so anything but SQLITE_DONE is a failure.
    const int rc = sqlite3_step(vacuum);
    sqlite3_finalize(vacuum);
    if (rc != SQLITE_DONE)
        fail(QString::fromUtf8(sqlite3_errmsg(source)));
    sqlite3_close_v2(source);
}

// Checks the database through its open connection, unlike quickCheckFile, which takes a path. Each
// row is one finding, and a sound database gives the single row "ok". The quick form saves time by
// not comparing the contents of indexes with their tables.
QStringList SchemaOps::integrityCheck(Database& db, bool quick)
{
    QStringList out;
    Stmt st = db.connection().prepare(quick ? QStringLiteral("PRAGMA quick_check") : QStringLiteral("PRAGMA integrity_check"));
    while (st.step())
        out << st.text(0);
    return out;
}

} // namespace db
