#include "platform/db/DatabaseRepair.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <limits>
#include <sqlite3.h>

namespace db {

void (*DatabaseRepair::CopyHook)(int) = nullptr;

namespace {

// A prepared statement on a raw handle, finalized when it goes out of scope.
class Raw {
public:
    Raw(sqlite3* h, const QString& sql) : h_(h)
    {
        const QByteArray text = sql.toUtf8();
        rc_ = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &s_, nullptr);
    }
    ~Raw() { sqlite3_finalize(s_); }
    bool ok() const { return rc_ == SQLITE_OK && s_; }
    int rc() const { return rc_; }
    sqlite3_stmt* get() const { return s_; }
    void bind(int i, qint64 v) { sqlite3_bind_int64(s_, i, v); }
    void bind(int i, const QString& v)
    {
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(s_, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(h_)); }

private:
    sqlite3* h_;
    sqlite3_stmt* s_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

[[noreturn]] void raise(sqlite3* h, const QString& context)
{
    throw Error(context + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(h)));
}

void run(sqlite3* h, const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString text = QString::fromUtf8(err ? err : "unknown error");
        sqlite3_free(err);
        throw Error(text + QStringLiteral(" (") + sql.left(80) + QStringLiteral(")"));
    }
}

// Copies the value of column `from` of `src` into parameter `to` of `dst`.
void bindColumn(sqlite3_stmt* dst, int to, sqlite3_stmt* src, int from)
{
    sqlite3_bind_value(dst, to, sqlite3_column_value(src, from));
}

// The database file as SQLite holds it open. Reads go through SQLite's own
// file handle: opening and closing the file anew would drop every lock this
// process holds on it (POSIX locks belong to the process, not the handle).
sqlite3_file* fileOf(sqlite3* h)
{
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
        return nullptr;
    return f;
}

// The file change counter (bytes 24-27): it changes with every commit of any
// connection in rollback-journal mode.
QByteArray changeCounter(sqlite3* h)
{
    sqlite3_file* f = fileOf(h);
    char buf[4];
    if (!f || f->pMethods->xRead(f, buf, 4, 24) != SQLITE_OK)
        return {};
    return QByteArray(buf, 4);
}

// Copies the database file to `to` through SQLite's handle.
bool copyOut(sqlite3* h, const QString& to)
{
    sqlite3_file* f = fileOf(h);
    sqlite3_int64 size = 0;
    if (!f || f->pMethods->xFileSize(f, &size) != SQLITE_OK)
        return false;
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray buf(1 << 16, Qt::Uninitialized);
    for (sqlite3_int64 at = 0; at < size;) {
        const int n = int(std::min<sqlite3_int64>(buf.size(), size - at));
        if (f->pMethods->xRead(f, buf.data(), n, at) != SQLITE_OK || out.write(buf.constData(), n) != n)
            return false;
        at += n;
    }
    return out.flush();
}

TableDef workDef(const QString& name, const QList<FieldDef>& fields)
{
    TableDef d;
    d.name = name;
    d.fields = fields;
    return d;
}

FieldDef alpha(const QString& n, int size) { return FieldDef{n, FieldType::Alpha, size}; }
FieldDef memo(const QString& n) { return FieldDef{n, FieldType::Memo, 240}; }
FieldDef integer(const QString& n)
{
    FieldDef f{n, FieldType::Number, 0};
    return f;
}

const QString kRowid = QStringLiteral("plovan_rowid");

QStringList columnNames(sqlite3* h, const QString& schema, const QString& table, QString* rowidAlias = nullptr)
{
    QStringList out;
    Raw st(h, QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoteId(schema), quoteId(table)));
    if (!st.ok())
        raise(h, table);
    int pkCount = 0;
    QString pkName, pkType;
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)));
        out << name;
        if (sqlite3_column_int(st.get(), 5) > 0) {
            ++pkCount;
            pkName = name;
            pkType = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 2)));
        }
    }
    if (rowidAlias)
        *rowidAlias = (pkCount == 1 && pkType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) ? pkName : QString();
    return out;
}

} // namespace

DatabaseRepair::DatabaseRepair(Database& target, Database& work)
    : target_(target), work_(work), scratch_(Database::atPath(work.path() + QStringLiteral("/Scratch")))
{
}

DatabaseRepair::~DatabaseRepair()
{
    try {
        cancel();
    } catch (...) {
    }
}

QString DatabaseRepair::workFile() const { return work_.path() + QStringLiteral("/Rebuilt.sqlite"); }

void DatabaseRepair::begin()
{
    if (!QFileInfo::exists(target_.filePath()))
        throw Error(QStringLiteral("Database file %1 not found.").arg(target_.filePath()), ErrorCode::NotFound);
    if (sqlite3_open_v2(target_.filePath().toUtf8().constData(), &lock_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString text = QString::fromUtf8(lock_ ? sqlite3_errmsg(lock_) : "out of memory");
        releaseLock();
        throw Error(text);
    }
    sqlite3_busy_timeout(lock_, target_.busyTimeout());
    // Reading the schema makes SQLite check the header: a file that is not a
    // database fails here with SQLite's own text.
    {
        Raw st(lock_, QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        if (!st.ok() || sqlite3_step(st.get()) != SQLITE_ROW) {
            const QString text = QString::fromUtf8(sqlite3_errmsg(lock_));
            releaseLock();
            throw DatabaseDamaged(target_.filePath(), text);
        }
    }
    if (sqlite3_exec(lock_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(lock_));
        releaseLock();
        throw Error(text, ErrorCode::Busy);
    }
    counterAtLock_ = changeCounter(lock_);
    salvaged_.clear();
    mended_.clear();
    setAside_.clear();
    // The reader may write nothing, yet is opened for writing: on a
    // read-only connection SQLite does not even read the tables' CHECK
    // constraints (the fields' widths and ranges), and its integrity check
    // would pass a row that breaks them.
    if (sqlite3_open_v2(target_.filePath().toUtf8().constData(), &reader_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(reader_, "PRAGMA query_only = 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const QString text = QString::fromUtf8(reader_ ? sqlite3_errmsg(reader_) : "out of memory");
        releaseLock();
        throw Error(text);
    }
    sqlite3_busy_timeout(reader_, target_.busyTimeout());

    const QList<TableDef> defs = {
        workDef(QStringLiteral("__TUERR"), {alpha(QStringLiteral("TableName"), 64), memo(QStringLiteral("Problem"))}),
        workDef(QStringLiteral("KEYVIOL"), {alpha(QStringLiteral("TableName"), 64), integer(QStringLiteral("RowNumber")),
                                            memo(QStringLiteral("Problem")), memo(QStringLiteral("RowData"))}),
        workDef(QStringLiteral("RPOBLEMS"), {alpha(QStringLiteral("TableName"), 64), integer(QStringLiteral("FromRow")),
                                             integer(QStringLiteral("ToRow")), memo(QStringLiteral("Problem"))}),
    };
    for (const TableDef& d : defs)
        if (!SchemaOps::tableExists(work_, d.name))
            SchemaOps::createTable(work_, d);
}

QStringList DatabaseRepair::tables()
{
    if (!reader_)
        throw Error(QStringLiteral("The repair has not begun."), ErrorCode::State);
    QStringList out;
    Raw st(reader_,
           QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                          "AND lower(name) NOT LIKE 'plovan\\_%' ESCAPE '\\'"));
    if (!st.ok())
        raise(reader_, QStringLiteral("Table list"));
    while (sqlite3_step(st.get()) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return out;
}

bool DatabaseRepair::isDamaged(const QString& table, QString* cause)
{
    if (!reader_)
        throw Error(QStringLiteral("The repair has not begun."), ErrorCode::State);
    sqlite3* h = reader_;
    auto damaged = [&](const QString& text) {
        if (cause)
            *cause = text;
        return true;
    };
    {
        Raw st(h, QStringLiteral("PRAGMA integrity_check(%1)").arg(quoteId(table)));
        if (!st.ok())
            return damaged(st.error());
        int rc = sqlite3_step(st.get());
        if (rc != SQLITE_ROW)
            return damaged(st.error());
        const QString first = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        if (first != QLatin1String("ok"))
            return damaged(first);
    }
    Raw all(h, QStringLiteral("SELECT * FROM %1").arg(quoteId(table)));
    if (!all.ok())
        return damaged(all.error());
    int rc;
    while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(all.get()); ++i)
            sqlite3_column_value(all.get(), i);
    }
    if (rc != SQLITE_DONE)
        return damaged(all.error());
    return false;
}

void DatabaseRepair::logError(const QString& table, const QString& text)
{
    try {
        work_.execSql(QStringLiteral("INSERT INTO \"__TUERR\" (TableName, Problem) VALUES (?, ?)"), {table.left(64), text});
    } catch (const Error&) {
        // The work database is itself unwritable: the caller reports the failure.
    }
}

namespace {

// Whether a read of `table` from the rowid `from` on can start: with the
// first rowid found there, or none (the table ends before it).
bool firstRowidFrom(sqlite3* h, const QString& table, qint64 from, qint64* found, bool* none)
{
    Raw st(h, QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ? ORDER BY rowid LIMIT 1").arg(quoteId(table)));
    if (!st.ok())
        return false;
    st.bind(1, from);
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        *found = sqlite3_column_int64(st.get(), 0);
        *none = false;
        return true;
    }
    if (rc == SQLITE_DONE) {
        *none = true;
        return true;
    }
    return false;
}

struct ReadableStart {
    bool located = false; // a read can start again after the damage
    bool none = false;    // ... and finds no more rows
    qint64 rowid = 0;     // ... else the first row it finds
};

// Where the reading of `table` can go on after a read failed at rowid `base`:
// probes ever larger steps for a rowid that can be sought, then narrows down
// to the first such start.
ReadableStart readableStartAfter(sqlite3* h, const QString& table, qint64 base)
{
    ReadableStart start;
    qint64 okFrom = 0;
    qint64 badFrom = base;
    for (int k = 0; k < 64; ++k) {
        const qint64 step = qint64(1) << std::min(k, 62);
        if (base > std::numeric_limits<qint64>::max() - step)
            break;
        const qint64 probe = base + step;
        if (firstRowidFrom(h, table, probe, &start.rowid, &start.none)) {
            okFrom = probe;
            start.located = true;
            break;
        }
        badFrom = probe;
    }
    if (!start.located)
        return start;
    while (okFrom - badFrom > 1) {
        const qint64 mid = badFrom + (okFrom - badFrom) / 2;
        qint64 found;
        bool none;
        if (firstRowidFrom(h, table, mid, &found, &none)) {
            okFrom = mid;
            start.rowid = found;
            start.none = none;
        } else {
            badFrom = mid;
        }
    }
    return start;
}

} // namespace

int DatabaseRepair::salvage(const QString& table)
{
    if (!lock_ || !reader_)
        throw Error(QStringLiteral("The repair has not begun."), ErrorCode::State);
    if (!salvaged_.contains(table.toLower()))
        throw Error(QStringLiteral("The table %1 is not planned for a rebuild.").arg(table), ErrorCode::State);
    sqlite3* h = reader_;
    const QStringList cols = columnNames(h, QStringLiteral("main"), table);
    const QString backup = QStringLiteral("_") + table;

    // _<table>: the source's columns without constraints, plus the rowid.
    SchemaOps::dropTable(work_, backup);
    QStringList decl{quoteId(kRowid) + QStringLiteral(" INTEGER PRIMARY KEY")};
    QStringList quoted;
    for (const QString& c : cols) {
        decl << quoteId(c);
        quoted << quoteId(c);
    }
    work_.execSql(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteId(backup), decl.join(QLatin1Char(','))));
    sqlite3* w = work_.connection().handle();
    QStringList marks;
    for (int i = 0; i <= cols.size(); ++i)
        marks << QStringLiteral("?");
    Transaction wt(work_);
    Raw ins(w, QStringLiteral("INSERT INTO %1 (%2,%3) VALUES (%4)")
                   .arg(quoteId(backup), quoteId(kRowid), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    if (!ins.ok())
        raise(w, backup);

    auto problem = [&](qint64 from, qint64 to, const QString& text) {
        Raw p(w, QStringLiteral("INSERT INTO RPOBLEMS (TableName, FromRow, ToRow, Problem) VALUES (?, ?, ?, ?)"));
        p.bind(1, table.left(64));
        sqlite3_bind_int64(p.get(), 2, from);
        sqlite3_bind_int64(p.get(), 3, to);
        p.bind(4, text);
        if (sqlite3_step(p.get()) != SQLITE_DONE)
            raise(w, QStringLiteral("RPOBLEMS"));
    };
    int saved = 0;
    // The first rowid still to read. Reads seek with ">=" so that a seek never
    // lands on the damaged page just passed.
    qint64 next = std::numeric_limits<qint64>::min();
    bool end = false;
    const QString select = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid >= ? ORDER BY rowid")
                               .arg(quoted.join(QLatin1Char(',')), quoteId(table));
    for (int rounds = 0; rounds < 100000 && !end; ++rounds) {
        Raw st(h, select);
        if (!st.ok()) {
            problem(next, std::numeric_limits<qint64>::max(), st.error());
            break;
        }
        st.bind(1, next);
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            sqlite3_reset(ins.get());
            for (int i = 0; i <= cols.size(); ++i)
                bindColumn(ins.get(), i + 1, st.get(), i);
            if (sqlite3_step(ins.get()) != SQLITE_DONE)
                raise(w, backup);
            const qint64 rowid = sqlite3_column_int64(st.get(), 0);
            ++saved;
            if (rowid == std::numeric_limits<qint64>::max()) {
                end = true;
                break;
            }
            next = rowid + 1;
        }
        if (end || rc == SQLITE_DONE)
            break;
        const QString why = st.error();
        // Skip the unreadable range.
        const ReadableStart start = readableStartAfter(h, table, next);
        if (!start.located) {
            problem(next, std::numeric_limits<qint64>::max(), why);
            break;
        }
        problem(next, start.none ? std::numeric_limits<qint64>::max() : start.rowid - 1, why);
        if (start.none)
            break;
        next = start.rowid;
    }
    wt.commit();
    return saved;
}

void DatabaseRepair::releaseLock()
{
    if (reader_) {
        sqlite3_close_v2(reader_);
        reader_ = nullptr;
    }
    if (lock_) {
        sqlite3_exec(lock_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(lock_);
        lock_ = nullptr;
    }
}

void DatabaseRepair::cancel()
{
    releaseLock();
}

bool DatabaseRepair::finish()
{
    if (!lock_)
        return false;
    if (salvaged_.isEmpty()) {
        releaseLock();
        return false;
    }
    rebuild();
    return true;
}

void DatabaseRepair::refreshTarget()
{
    Connection& conn = target_.connection();
    conn.clearCache();
    conn.bumpAll();
}

namespace {

// The new file of a rebuild, with the old file's page size, the old file
// attached as src and the work database as rep.
sqlite3* openRebuildFile(const QString& fresh, int busyTimeout, sqlite3* old, const QString& oldFile,
                         const QString& workFile)
{
    sqlite3* n = nullptr;
    if (sqlite3_open_v2(fresh.toUtf8().constData(), &n, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString text = QString::fromUtf8(n ? sqlite3_errmsg(n) : "out of memory");
        sqlite3_close(n);
        throw Error(text);
    }
    try {
        sqlite3_busy_timeout(n, busyTimeout);
        sqlite3_db_config(n, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        sqlite3_db_config(n, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        // The new file keeps the old one's page size and the marks its
        // header carries (the one-off moves its deals went through, whose
        // is it).
        for (const char* setting : {"page_size", "user_version", "application_id"}) {
            Raw value(old, QStringLiteral("PRAGMA %1").arg(QLatin1String(setting)));
            if (value.ok() && sqlite3_step(value.get()) == SQLITE_ROW)
                run(n, QStringLiteral("PRAGMA %1 = %2").arg(QLatin1String(setting)).arg(sqlite3_column_int(value.get(), 0)));
        }
        for (const auto& [file, schema] : {std::pair{oldFile, "src"}, std::pair{workFile, "rep"}}) {
            Raw a(n, QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(schema)));
            a.bind(1, file);
            if (sqlite3_step(a.get()) != SQLITE_DONE)
                raise(n, QStringLiteral("ATTACH"));
        }
    } catch (...) {
        sqlite3_close_v2(n);
        throw;
    }
    return n;
}

// The statements that make a table by the table layer's rules from its
// definition, indexes last: made in the scratch database `scratch`
// (SchemaOps works on a Database) and read back.
QStringList templateSql(Database& scratch, const TableDef& def)
{
    QStringList ddl;
    {
        QDir().mkpath(scratch.path());
        SchemaOps::dropTable(scratch, def.name);
        SchemaOps::createTable(scratch, def);
        Raw sq(scratch.connection().handle(),
               QStringLiteral("SELECT sql FROM sqlite_schema WHERE tbl_name = ? AND sql IS NOT NULL "
                              "ORDER BY type = 'index', rowid"));
        sq.bind(1, def.name);
        while (sqlite3_step(sq.get()) == SQLITE_ROW)
            ddl << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(sq.get(), 0)));
    }
    scratch.disconnect();
    return ddl;
}

// The column of rep._<table> that holds the field `name` (empty: none).
QString salvagedColumn(const QStringList& have, const QString& name)
{
    for (const QString& h : have)
        if (h.compare(name, Qt::CaseInsensitive) == 0 && h != kRowid)
            return h;
    return QString();
}

// How the clerk knows a salvaged row: by its key fields, else by the fields
// that name a row of an unkeyed table (`naming`: a deal's control number),
// else by its row number; an SQL expression over rep._<table>.
QString rowLabelSql(const QStringList& have, const TableDef& structure, const QStringList& naming)
{
    const IndexDef* primary = structure.primaryIndex();
    QStringList keys;
    for (const QString& field : primary ? primary->fields : naming)
        if (const QString col = salvagedColumn(have, field); !col.isEmpty())
            keys << QStringLiteral("coalesce(%1, '')").arg(quoteId(col));
    if (keys.isEmpty())
        return QStringLiteral("'row ' || %1").arg(quoteId(kRowid));
    return QStringLiteral("trim(%1)").arg(keys.join(QStringLiteral(" || ' ' || ")));
}

QString columnText(sqlite3_stmt* st, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
}

// What became of the salvaged rows that did not go back as they were.
struct RowsMended {
    QStringList mended;   // a value mended to fit its field
    QStringList setAside; // a row the rebuilt table refused all the same
};

// A text cut to `width` characters (as SQLite counts them: code points).
QString cutToWidth(const QString& text, int width)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() <= width)
        return text;
    const QList<uint> kept = points.mid(0, width);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
}

// A row the rebuilt table refused by one of its fields' CHECK constraints
// ("<field>:width", "<field>:range", as the table layer makes them) has
// that value mended by the layer's own rule: a text cut to the field's
// width, a number beyond the field's range cleared. Returns the line that
// names the mend, or empty when the constraint is none of those.
QString mendRefusedValue(sqlite3* n, sqlite3_stmt* row, const QStringList& common, const TableDef& structure,
                         const QString& rowName, QMap<int, QVariant>& mended)
{
    const QString failed = QString::fromUtf8(sqlite3_errmsg(n)).section(QStringLiteral(": "), 1).trimmed();
    const QString field = failed.section(QLatin1Char(':'), 0, 0);
    const QString limit = failed.section(QLatin1Char(':'), 1);
    int at = -1;
    for (int i = 0; i < common.size(); ++i)
        if (common[i].compare(field, Qt::CaseInsensitive) == 0)
            at = i;
    const FieldDef* def = structure.field(field);
    if (at < 0 || !def || mended.contains(at))
        return QString();
    const QString was = columnText(row, at + 1);
    if (limit == QLatin1String("width") && def->size > 0) {
        mended.insert(at, cutToWidth(was, def->size));
        return QStringLiteral("%1 %2: %3 cut to its width of %4 characters; it held \"%5\"")
            .arg(structure.name, rowName, def->name)
            .arg(def->size)
            .arg(was);
    }
    if (limit == QLatin1String("range")) {
        mended.insert(at, QVariant());
        return QStringLiteral("%1 %2: %3 cleared, its value is beyond the field's range; it held %4")
            .arg(structure.name, rowName, def->name, was);
    }
    return QString();
}

// The rows salvaged into rep._<table> copied into the new main.<table>, by
// the columns both have. A value beyond its field's limit is mended to fit
// (mendRefusedValue); a row the new table refuses all the same (its keys)
// goes to rep.KEYVIOL with its values. Either is named in a line, with the
// values as they were, so that nothing is lost with the work folder.
RowsMended copySalvagedRows(sqlite3* n, const QString& table, const TableDef& structure, const QStringList& naming)
{
    const QStringList have = columnNames(n, QStringLiteral("rep"), QStringLiteral("_") + table);
    QString alias;
    const QStringList want = columnNames(n, QStringLiteral("main"), table, &alias);
    QStringList common;
    for (const QString& c : want)
        if (!salvagedColumn(have, c).isEmpty())
            common << c;
    QStringList q, marks{QStringLiteral("?")};
    for (const QString& c : common) {
        q << quoteId(c);
        marks << QStringLiteral("?");
    }
    const QString rowidCol = alias.isEmpty() ? QStringLiteral("rowid") : QString();
    QStringList target = q;
    if (!rowidCol.isEmpty())
        target.prepend(rowidCol);
    else
        marks.removeLast();
    const int labelAt = int(common.size()) + 1;
    Raw rd(n, QStringLiteral("SELECT %1%2, %3 FROM rep.%4 ORDER BY %1")
                  .arg(quoteId(kRowid), q.isEmpty() ? QString() : QStringLiteral(",") + q.join(QLatin1Char(',')),
                       rowLabelSql(have, structure, naming), quoteId(QStringLiteral("_") + table)));
    Raw wr(n, QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
                  .arg(quoteId(table), target.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    Raw kv(n, QStringLiteral("INSERT INTO rep.KEYVIOL (TableName, RowNumber, Problem, RowData) VALUES (?, ?, ?, ?)"));
    if (!rd.ok() || !wr.ok() || !kv.ok())
        raise(n, table);
    TableDef named = structure;
    named.name = table;
    RowsMended out;
    while (sqlite3_step(rd.get()) == SQLITE_ROW) {
        const QString rowName = columnText(rd.get(), labelAt);
        QMap<int, QVariant> mended; // column -> the value it goes back with
        QStringList mends;
        bool put = false;
        for (int attempt = 0; attempt <= common.size(); ++attempt) {
            sqlite3_reset(wr.get());
            int p = 1;
            if (!rowidCol.isEmpty())
                bindColumn(wr.get(), p++, rd.get(), 0);
            for (int i = 0; i < common.size(); ++i, ++p) {
                if (!mended.contains(i))
                    bindColumn(wr.get(), p, rd.get(), i + 1);
                else if (mended[i].isNull())
                    sqlite3_bind_null(wr.get(), p);
                else
                    wr.bind(p, mended[i].toString());
            }
            if (sqlite3_step(wr.get()) == SQLITE_DONE) {
                put = true;
                break;
            }
            if (sqlite3_extended_errcode(n) != SQLITE_CONSTRAINT_CHECK)
                break;
            const QString mend = mendRefusedValue(n, rd.get(), common, named, rowName, mended);
            if (mend.isEmpty())
                break;
            mends << mend;
        }
        if (put) {
            out.mended << mends;
            continue;
        }
        const QString why = QString::fromUtf8(sqlite3_errmsg(n));
        QStringList data, shown;
        for (int i = 0; i < common.size(); ++i) {
            const QString value = columnText(rd.get(), i + 1);
            data << common[i] + QLatin1Char('=') + value;
            if (!value.isEmpty())
                shown << common[i] + QLatin1Char('=') + value;
        }
        sqlite3_reset(kv.get());
        kv.bind(1, table.left(64));
        sqlite3_bind_int64(kv.get(), 2, sqlite3_column_int64(rd.get(), 0));
        kv.bind(3, why);
        kv.bind(4, data.join(QLatin1Char('\t')));
        if (sqlite3_step(kv.get()) != SQLITE_DONE)
            raise(n, QStringLiteral("KEYVIOL"));
        out.setAside << QStringLiteral("%1 %2 could not be put back (%3); it held: %4")
                            .arg(table, rowName, why, shown.join(QStringLiteral(", ")));
    }
    return out;
}

// A sound table made again by its own statement, its rows (with their
// rowids) copied from src.
void copySoundTable(sqlite3* n, const QString& table, const QString& sql)
{
    run(n, sql);
    QString alias;
    const QStringList cols = columnNames(n, QStringLiteral("main"), table, &alias);
    QStringList q;
    for (const QString& c : cols)
        q << quoteId(c);
    const QString list = (alias.isEmpty() ? QStringLiteral("rowid,") : QString()) + q.join(QLatin1Char(','));
    run(n, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM src.%1").arg(quoteId(table), list));
}

} // namespace

void DatabaseRepair::planRebuild(const QString& table, const TableDef& structure)
{
    Planned planned{structure, {}};
    planned.structure.name = table;
    planned.statements = templateSql(scratch_, planned.structure);
    salvaged_.insert(table.toLower(), planned);
}

void DatabaseRepair::rebuild()
{
    // A copy of the old file stays in the work folder.
    const QString old = work_.path() + QLatin1Char('/') + QLatin1String(OldCopyName);
    QFile::remove(old);
    if (!copyOut(lock_, old))
        throw Error(QStringLiteral("The database file could not be copied to %1.").arg(old));

    const QString fresh = workFile();
    QFile::remove(fresh);
    QFile::remove(fresh + QStringLiteral("-journal"));
    sqlite3* n = openRebuildFile(fresh, target_.busyTimeout(), reader_, target_.filePath(), work_.filePath());
    struct Closer {
        sqlite3* h;
        ~Closer() { sqlite3_close_v2(h); }
    } closer{n};

    run(n, QStringLiteral("BEGIN"));
    // Every object of the old database in its order: tables first, then the
    // indexes, triggers and views of the sound tables.
    struct Obj {
        QString type, name, table, sql;
    };
    QList<Obj> objs;
    {
        Raw st(n, QStringLiteral("SELECT type, name, tbl_name, sql FROM src.sqlite_schema ORDER BY rowid"));
        if (!st.ok())
            raise(n, QStringLiteral("Schema"));
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            auto text = [&](int i) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), i)));
            };
            objs.append({text(0), text(1), text(2), text(3)});
        }
    }
    bool hasSequence = false;
    for (const Obj& o : objs) {
        if (o.type != QLatin1String("table"))
            continue;
        if (o.name.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) == 0) {
            hasSequence = true;
            continue;
        }
        if (o.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        const QString key = o.name.toLower();
        if (salvaged_.contains(key)) {
            // The template's structure, created by the table layer's rules.
            run(n, QStringLiteral("SAVEPOINT mk"));
            for (const QString& ddl : salvaged_.value(key).statements)
                run(n, ddl);
            run(n, QStringLiteral("RELEASE mk"));
            const RowsMended rows = copySalvagedRows(n, o.name, salvaged_.value(key).structure, rowNameFields_);
            mended_ += rows.mended;
            setAside_ += rows.setAside;
        } else {
            copySoundTable(n, o.name, o.sql);
        }
    }
    for (const Obj& o : objs) {
        if (o.type == QLatin1String("table") || o.sql.isEmpty() || salvaged_.contains(o.table.toLower()))
            continue;
        run(n, o.sql);
    }
    if (hasSequence) {
        run(n, QStringLiteral("DELETE FROM main.sqlite_sequence"));
        run(n, QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT name, seq FROM src.sqlite_sequence"));
    }
    run(n, QStringLiteral("COMMIT"));
    run(n, QStringLiteral("DETACH DATABASE src"));
    run(n, QStringLiteral("DETACH DATABASE rep"));
    {
        Raw ic(n, QStringLiteral("PRAGMA integrity_check"));
        if (!ic.ok() || sqlite3_step(ic.get()) != SQLITE_ROW)
            raise(n, QStringLiteral("Rebuilt database"));
        const QString r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(ic.get(), 0)));
        if (r != QLatin1String("ok"))
            throw Error(QStringLiteral("The rebuilt database fails its check: ") + r, ErrorCode::Damaged);
    }

    // Into place, through a connection of the repair's own. The guard is
    // given up and the copy takes the write lock at once; the file's change
    // counter tells whether another station committed in that moment, in
    // which case the copy is abandoned (rolled back) rather than overwrite
    // its rows.
    releaseLock();
    sqlite3* into = nullptr;
    if (sqlite3_open_v2(target_.filePath().toUtf8().constData(), &into, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString text = QString::fromUtf8(into ? sqlite3_errmsg(into) : "out of memory");
        sqlite3_close(into);
        throw Error(text);
    }
    struct IntoCloser {
        sqlite3* h;
        ~IntoCloser() { sqlite3_close_v2(h); }
    } intoCloser{into};
    sqlite3_busy_timeout(into, target_.busyTimeout());
    sqlite3_backup* b = sqlite3_backup_init(into, "main", n, "main");
    if (!b)
        raise(into, QStringLiteral("Copy into place"));
    int rc = sqlite3_backup_step(b, 1);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        sqlite3_backup_finish(b);
        raise(into, QStringLiteral("Copy into place"));
    }
    if (changeCounter(into) != counterAtLock_) {
        sqlite3_backup_finish(b);
        throw Error(QStringLiteral("Another station changed the database during the repair; the repair must run again."),
                    ErrorCode::Busy);
    }
    int steps = 0;
    do {
        rc = sqlite3_backup_step(b, 16);
        if (CopyHook)
            CopyHook(++steps);
    } while (rc == SQLITE_OK);
    const int fin = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE || fin != SQLITE_OK)
        raise(into, QStringLiteral("Copy into place"));
    salvaged_.clear();
    QFile::remove(fresh);
    QDir(scratch_.path()).removeRecursively();
}

} // namespace db
