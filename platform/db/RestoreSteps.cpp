#include "platform/db/RestoreSteps_p.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <sqlite3.h>

namespace db::restore_steps {

// PRAGMA quick_check of a database file opened read-only; throws
// DatabaseDamaged naming the file when it is not sound.
void requireSoundFile(const QString& file)
{
    sqlite3* source = nullptr;
    const QByteArray name = file.toUtf8();
    if (sqlite3_open_v2(name.constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString why = source ? QString::fromUtf8(sqlite3_errmsg(source)) : QStringLiteral("out of memory");
        sqlite3_close(source);
        throw Error(QStringLiteral("%1 cannot be opened: %2").arg(file, why));
    }
    QStringList problems;
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(source, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK) {
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(check)) == SQLITE_ROW)
            problems << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
        if (rc != SQLITE_DONE)
            problems << QString::fromUtf8(sqlite3_errmsg(source));
    } else {
        problems << QString::fromUtf8(sqlite3_errmsg(source));
    }
    sqlite3_finalize(check);
    sqlite3_close(source);
    if (problems != QStringList{QStringLiteral("ok")})
        throw DatabaseDamaged(file, problems.join(QStringLiteral("; ")));
}

namespace {

// A text as an SQL string literal.
QString restoreLiteral(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// A number SQLite answers to `sql` on `db`; nothing on an error or no row.
std::optional<qint64> restoreScalar(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    std::optional<qint64> out;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_column_type(st, 0) != SQLITE_NULL)
        out = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return out;
}

// The rows of a table as its rowids span them (cheap: no scan), or counted
// where it has no rowid.
qint64 restoreRows(sqlite3* db, const QString& schema, const QString& table)
{
    const QString name = schema + QLatin1Char('.') + quoteId(table);
    if (const auto span = restoreScalar(db, QStringLiteral("SELECT max(rowid) - min(rowid) + 1 FROM %1").arg(name)))
        return *span;
    return restoreScalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(name)).value_or(0);
}

// What checking or copying a table costs, for a meter: its rows times its
// columns (at least 1).
double restoreWeight(sqlite3* db, const QString& schema, const QString& table)
{
    const qint64 columns = restoreScalar(db, QStringLiteral("SELECT count(*) FROM pragma_table_info(%1, %2)")
                                                 .arg(restoreLiteral(table), restoreLiteral(schema)))
                               .value_or(1);
    return double(std::max<qint64>(1, restoreRows(db, schema, table))) * double(columns + 1);
}

} // namespace

QStringList checkTables(const QString& file, const std::function<void(const QString&, int, int, double)>& progress)
{
    sqlite3* source = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString why = source ? QString::fromUtf8(sqlite3_errmsg(source)) : QStringLiteral("out of memory");
        sqlite3_close(source);
        return {QStringLiteral("%1 cannot be opened: %2").arg(file, why)};
    }
    QStringList problems;
    QStringList tables;
    sqlite3_stmt* list = nullptr;
    if (sqlite3_prepare_v2(source, "SELECT name FROM main.sqlite_master WHERE type = 'table' ORDER BY rowid", -1, &list,
                           nullptr) == SQLITE_OK) {
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(list)) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
        if (rc != SQLITE_DONE)
            problems << QString::fromUtf8(sqlite3_errmsg(source));
    } else {
        problems << QString::fromUtf8(sqlite3_errmsg(source));
    }
    sqlite3_finalize(list);
    QList<double> weights;
    double total = 0;
    for (const QString& table : tables) {
        weights << restoreWeight(source, QStringLiteral("main"), table);
        total += weights.last();
    }
    // Within a table's check, how far it has come by the pages read from the
    // file: a check reads the table's share of the file's pages about twice
    // (its b-trees, then its rows).
    const double pages = double(restoreScalar(source, QStringLiteral("PRAGMA main.page_count")).value_or(0));
    struct Within {
        const std::function<void(const QString&, int, int, double)>* progress;
        sqlite3* db;
        QString table;
        int number = 0, count = 0;
        double before = 0, share = 0, pages = 0, total = 0;
        int missesBefore = 0;
    } within{&progress, source};
    if (progress)
        sqlite3_progress_handler(
            source, 1000,
            [](void* state) {
                auto* w = static_cast<Within*>(state);
                int misses = 0, highest = 0;
                sqlite3_db_status(w->db, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 0);
                const double read = w->pages > 0 ? double(misses - w->missesBefore) / (2 * w->pages) : 0;
                (*w->progress)(w->table, w->number, w->count, (w->before + w->share * std::min(0.95, read)) / w->total);
                return 0;
            },
            &within);
    double done = 0;
    for (int i = 0; i < tables.size() && problems.isEmpty(); ++i) {
        if (progress)
            progress(tables[i], i + 1, int(tables.size()), total > 0 ? done / total : 0);
        int highest = 0;
        within.table = tables[i];
        within.number = i + 1;
        within.count = int(tables.size());
        within.before = done;
        within.share = weights[i];
        within.pages = total > 0 ? pages * weights[i] / total : 0;
        within.total = std::max(total, 1.0);
        sqlite3_db_status(source, SQLITE_DBSTATUS_CACHE_MISS, &within.missesBefore, &highest, 0);
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(source, QStringLiteral("PRAGMA main.quick_check(%1)").arg(restoreLiteral(tables[i])).toUtf8().constData(),
                               -1, &check, nullptr) == SQLITE_OK) {
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
                const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
                if (line != QLatin1String("ok"))
                    problems << line;
            }
            if (rc != SQLITE_DONE)
                problems << QString::fromUtf8(sqlite3_errmsg(source));
        } else {
            problems << QString::fromUtf8(sqlite3_errmsg(source));
        }
        sqlite3_finalize(check);
        done += weights[i];
    }
    sqlite3_close(source);
    return problems.isEmpty() ? QStringList{QStringLiteral("ok")} : problems;
}

// The columns of a table of an attached schema, in order; `ipk` tells
// whether its primary key is the rowid (INTEGER PRIMARY KEY).
QStringList schemaColumns(Connection& c, const QString& schema, const QString& table, bool* ipk)
{
    QStringList names;
    int pkColumns = 0;
    bool integerPk = false;
    Stmt st = c.prepare(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?, ?) ORDER BY cid"));
    st.bind(1, table);
    st.bind(2, schema);
    while (st.step()) {
        names << st.text(0);
        if (st.int64(2) > 0) {
            ++pkColumns;
            integerPk = st.text(1).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        }
    }
    if (ipk)
        *ipk = pkColumns == 1 && integerPk;
    return names;
}

namespace {

QString quotedList(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << quoteId(n);
    return out.join(QStringLiteral(", "));
}

// Runs the CREATE statement of a source's table or index. The text comes
// from a file of outside origin: it must be exactly one statement of that
// kind, else nothing runs.
void createFromSource(Connection& c, const QString& type, const QString& name, const QString& sql,
                      const QString& sourceFile)
{
    static const QRegularExpression table(QStringLiteral("^\\s*CREATE\\s+TABLE\\s"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression index(QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?INDEX\\s"),
                                          QRegularExpression::CaseInsensitiveOption);
    const bool isTable = type == QLatin1String("table");
    const auto refuse = [&] {
        throw Error(QStringLiteral("%1 holds a definition of %2 that a restore does not take.").arg(sourceFile, name));
    };
    if (!(isTable ? table : index).match(sql).hasMatch() ||
        (isTable && sql.contains(QRegularExpression(QStringLiteral("\\bAS\\s+SELECT\\b"),
                                                    QRegularExpression::CaseInsensitiveOption))))
        refuse();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(c.handle(), text.constData(), int(text.size()), &st, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        c.fail(rc, sql);
    }
    if (!st || (tail && !QByteArray(tail).trimmed().isEmpty())) {
        sqlite3_finalize(st);
        refuse();
    }
    const int step = sqlite3_step(st);
    sqlite3_finalize(st);
    if (step != SQLITE_DONE)
        c.fail(step, sql);
}

// The rows of the source's table `name` into the new main one, in rowid
// order; a table with rowids goes in slices, each told by how far the rowids
// have come, so a large table's copy shows its progress.
void copyRows(Connection& c, const QString& src, const QString& name, const QString& sql,
              const std::function<void(double)>& copied)
{
    bool ipk = false;
    const QStringList columns = schemaColumns(c, src, name, &ipk);
    const bool rowid = !ipk && !sql.contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive);
    const QString list = (rowid ? QStringLiteral("rowid, ") : QString()) + quotedList(columns);
    if (!rowid && !ipk) {
        c.execScript(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM %3.%1 ORDER BY 1").arg(quoteId(name), list, src));
        return;
    }
    const QString table = src + QLatin1Char('.') + quoteId(name);
    const std::optional<qint64> first = restoreScalar(c.handle(), QStringLiteral("SELECT min(rowid) FROM %1").arg(table));
    const std::optional<qint64> last = restoreScalar(c.handle(), QStringLiteral("SELECT max(rowid) FROM %1").arg(table));
    if (!first || !last)
        return; // no rows
    constexpr int sliceRows = 5000;
    const QString slice = QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM %3 WHERE rowid > ? ORDER BY rowid LIMIT %4")
                              .arg(quoteId(name), list, table)
                              .arg(sliceRows);
    const QString reached = QStringLiteral("SELECT max(rowid) FROM main.%1").arg(quoteId(name));
    qint64 after = *first - 1;
    while (after < *last) {
        if (c.exec(slice, {after}) == 0)
            break;
        after = restoreScalar(c.handle(), reached).value_or(*last);
        if (copied)
            copied(*last > *first ? double(after - *first) / double(*last - *first) : 1.0);
    }
}

} // namespace

// Every table of `whole` (the connection's main schema) replaced by those of
// the attached schema `src`.
void replaceMainTables(Connection& c, const QString& src, const QString& sourceFile,
                       const std::function<void(const QString&, int, int, double)>& progress)
{
    struct Entry {
        QString type, name, sql, table;
    };
    QList<Entry> dropped;
    {
        Stmt st = c.prepare(QStringLiteral("SELECT type, name FROM main.sqlite_master WHERE type IN ('table', 'view') "
                                           "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
        while (st.step())
            dropped.append({st.text(0), st.text(1), QString()});
    }
    for (const Entry& e : dropped)
        c.execScript(QStringLiteral("DROP %1 main.%2").arg(e.type == QLatin1String("view") ? QStringLiteral("VIEW")
                                                                                              : QStringLiteral("TABLE"),
                                                           quoteId(e.name)));
    QList<Entry> created;
    {
        Stmt st = c.prepare(QStringLiteral("SELECT type, name, sql, tbl_name FROM %1.sqlite_master WHERE sql IS NOT "
                                           "NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid")
                                .arg(src));
        while (st.step())
            created.append({st.text(0), st.text(1), st.text(2), st.text(3)});
    }
    // The program's own triggers (those of a TextMirror, named "plovan_...")
    // are not brought back: the program makes its mirrors again. Any other
    // trigger or view is refused.
    const auto programTrigger = [](const Entry& e) {
        return e.type == QLatin1String("trigger") && e.name.startsWith(QLatin1String("plovan_"), Qt::CaseInsensitive);
    };
    for (const Entry& e : created)
        if (e.type != QLatin1String("table") && e.type != QLatin1String("index") && !programTrigger(e))
            throw Error(QStringLiteral("%1 holds the %2 %3, which a restore does not bring back.")
                            .arg(sourceFile, e.type, e.name));
    // Tables with their rows first, then their indexes (faster than keeping
    // the indexes up row by row). The statements are the source's own
    // CREATE statements, which SQLite has parsed as such when it read the
    // file; unqualified, they create in the main schema.
    // The tables and indexes in the order they are made, weighed for the meter
    // (an index by the rows of its table).
    QList<const Entry*> items;
    QList<double> weights;
    double total = 0;
    for (const QLatin1String type : {QLatin1String("table"), QLatin1String("index")})
        for (const Entry& e : created)
            if (e.type == type) {
                items << &e;
                weights << (type == QLatin1String("table")
                                ? restoreWeight(c.handle(), src, e.name)
                                : 2.0 * double(std::max<qint64>(1, restoreRows(c.handle(), src, e.table))));
                total += weights.last();
            }
    double done = 0;
    const auto tell = [&](int item, double partDone) {
        if (progress)
            progress(items[item]->name, item + 1, int(items.size()),
                     total > 0 ? (done + weights[item] * partDone) / total : 0);
    };
    for (int i = 0; i < items.size(); ++i) {
        const Entry& e = *items[i];
        tell(i, 0);
        createFromSource(c, e.type, e.name, e.sql, sourceFile);
        if (e.type == QLatin1String("table"))
            copyRows(c, src, e.name, e.sql, [&](double partDone) { tell(i, partDone); });
        done += weights[i];
    }
    // The numbering of AUTOINCREMENT keys goes on where the source's did.
    Stmt seq = c.prepare(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE name = 'sqlite_sequence'").arg(src));
    const bool sourceNumbers = seq.step() && seq.int64(0) > 0;
    Stmt ours = c.prepare(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE name = 'sqlite_sequence'"));
    if (ours.step() && ours.int64(0) > 0) {
        c.execScript(QStringLiteral("DELETE FROM main.sqlite_sequence"));
        if (sourceNumbers)
            c.execScript(QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT name, seq FROM "
                                        "%1.sqlite_sequence")
                             .arg(src));
    }
    // The marks the source's header carries come with its tables (the
    // one-off moves its deals went through): tables from before a move are
    // moved again at the next start.
    qint64 version = 0;
    {
        Stmt marks = c.prepare(QStringLiteral("PRAGMA %1.user_version").arg(src));
        if (marks.step())
            version = marks.int64(0);
    }
    c.execScript(QStringLiteral("PRAGMA main.user_version = %1").arg(version));
}

// The rows of `table` in schema `part` whose `key` column equals `value`
// replaced by those of schema `src`. Rows on both sides are paired in table
// order and rewritten in place (their place in an unkeyed table's order
// stays); live rows without a partner go, source rows without one are added.
void replaceKeyedRows(Connection& c, const QString& part, const QString& src, const QString& table,
                      const QString& key, const QVariant& value)
{
    const QStringList ours = schemaColumns(c, part, table);
    const QStringList theirs = schemaColumns(c, src, table);
    if (ours.isEmpty())
        throw Error(QStringLiteral("Table does not exist: %1").arg(table), ErrorCode::NotFound);
    if (theirs.isEmpty())
        throw Error(QStringLiteral("The restored tables have no table %1.").arg(table), ErrorCode::NotFound);
    QStringList common;
    for (const QString& column : ours)
        if (theirs.contains(column, Qt::CaseInsensitive))
            common << column;
    if (!common.contains(key, Qt::CaseInsensitive))
        throw Error(QStringLiteral("Table %1 has no field %2.").arg(table, key), ErrorCode::NotFound);
    const auto rowids = [&](const QString& schema) {
        QList<qint64> out;
        Stmt st = c.prepare(QStringLiteral("SELECT rowid FROM %1.%2 WHERE %3 = ? ORDER BY rowid")
                                .arg(schema, quoteId(table), quoteId(key)));
        st.bind(1, value);
        while (st.step())
            out << st.int64(0);
        return out;
    };
    const QList<qint64> live = rowids(part);
    const QList<qint64> restored = rowids(src);
    const QString list = quotedList(common);
    for (int i = 0; i < live.size() && i < restored.size(); ++i)
        c.exec(QStringLiteral("UPDATE %1.%2 SET (%3) = (SELECT %3 FROM %4.%2 WHERE rowid = ?) WHERE rowid = ?")
                   .arg(part, quoteId(table), list, src),
               {restored[i], live[i]});
    for (int i = int(restored.size()); i < live.size(); ++i)
        c.exec(QStringLiteral("DELETE FROM %1.%2 WHERE rowid = ?").arg(part, quoteId(table)), {live[i]});
    for (int i = int(live.size()); i < restored.size(); ++i)
        c.exec(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM %4.%2 WHERE rowid = ?")
                   .arg(part, quoteId(table), list, src),
               {restored[i]});
}

} // namespace db::restore_steps
