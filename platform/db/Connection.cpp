#include "platform/db/Connection.h"

#include "platform/db/Database.h"
#include "platform/db/LockWait_p.h"

#include <QDate>
#include <QElapsedTimer>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <thread>

namespace db {

namespace {

// SQLite's count of the memory it holds takes one lock of the whole process
// for every allocation, so connections of two threads (the start-up checks
// beside the window thread's work) wait on each other at every step. Nothing
// here reads the count. Set before SQLite is first used (the library's load).
const int sqliteMemoryCountOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

} // namespace

// ---------------------------------------------------------------------------
// Stmt

Stmt::~Stmt()
{
    if (s_) {
        if (owned_) {
            sqlite3_finalize(s_);
        } else {
            sqlite3_reset(s_);
            sqlite3_clear_bindings(s_);
            c_->inUse_.remove(s_);
        }
    }
}

void Stmt::bind(int index, const QVariant& v)
{
    int rc = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(s_, index);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(s_, index, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(s_, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(s_, index, v.toDouble());
            break;
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            if (!d.isValid())
                rc = sqlite3_bind_null(s_, index);
            else {
                const QByteArray t = d.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
                rc = sqlite3_bind_text(s_, index, t.constData(), t.size(), SQLITE_TRANSIENT);
            }
            break;
        }
        case QMetaType::QTime: {
            const QTime t0 = v.toTime();
            if (!t0.isValid())
                rc = sqlite3_bind_null(s_, index);
            else {
                const QByteArray t = t0.toString(QStringLiteral("HH:mm:ss")).toUtf8();
                rc = sqlite3_bind_text(s_, index, t.constData(), t.size(), SQLITE_TRANSIENT);
            }
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid())
                rc = sqlite3_bind_null(s_, index);
            else {
                const QByteArray t = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
                rc = sqlite3_bind_text(s_, index, t.constData(), t.size(), SQLITE_TRANSIENT);
            }
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(s_, index, b.constData(), b.size(), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QString s = v.toString();
            if (s.isEmpty())
                rc = sqlite3_bind_null(s_, index);
            else {
                const QByteArray t = s.toUtf8();
                rc = sqlite3_bind_text(s_, index, t.constData(), t.size(), SQLITE_TRANSIENT);
            }
        }
        }
    }
    if (rc != SQLITE_OK)
        c_->fail(rc, QStringLiteral("bind"));
}

void Stmt::bindAll(const QVariantList& values)
{
    const int n = sqlite3_bind_parameter_count(s_);
    if (values.size() > n)
        throw Error(QStringLiteral("Too many parameter values (%1 for %2).").arg(values.size()).arg(n));
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

bool Stmt::step()
{
    // A statement not yet stepped can run again from its start when its
    // wait for a lock went elsewhere.
    const bool fromStart = !sqlite3_stmt_busy(s_);
    // One that takes the write lock (a write outside a transaction, a
    // transaction's BEGIN) first gives the other stations the turn it owes
    // them.
    if (fromStart && !sqlite3_stmt_readonly(s_) && sqlite3_get_autocommit(c_->handle()))
        c_->lockWait_->GiveOwedTurn(s_);
    LockWait::Call call(*c_->lockWait_, fromStart, s_);
    for (;;) {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        sqlite3_reset(s_);
        if (!call.waitedElsewhere(rc))
            c_->fail(rc, context_);
    }
}

int Stmt::exec()
{
    while (step()) {
    }
    const int changed = sqlite3_changes(c_->handle());
    // A write outside a transaction was its own commit. A transaction's
    // BEGIN is a write too, but it has only just taken the lock: no turn
    // owed there.
    if (c_->depth_ == 0 && !sqlite3_stmt_readonly(s_) && sqlite3_get_autocommit(c_->handle()))
        c_->lockWait_->Committed();
    return changed;
}

int Stmt::columnCount() const { return sqlite3_column_count(s_); }
QString Stmt::columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(s_, i)); }
QString Stmt::columnDeclType(int i) const
{
    const char* t = sqlite3_column_decltype(s_, i);
    return t ? QString::fromUtf8(t) : QString();
}
bool Stmt::isNull(int i) const { return sqlite3_column_type(s_, i) == SQLITE_NULL; }
qint64 Stmt::int64(int i) const { return sqlite3_column_int64(s_, i); }
double Stmt::real(int i) const { return sqlite3_column_double(s_, i); }
QString Stmt::text(int i) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(s_, i)) : QString();
}
QByteArray Stmt::blob(int i) const
{
    const void* p = sqlite3_column_blob(s_, i);
    return p ? QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(s_, i)) : QByteArray();
}

QVariant Stmt::raw(int i) const
{
    switch (sqlite3_column_type(s_, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(int64(i)));
    case SQLITE_FLOAT: return QVariant(real(i));
    case SQLITE_TEXT: return QVariant(text(i));
    case SQLITE_BLOB: return QVariant(blob(i));
    default: return QVariant();
    }
}

static QDate parseDate(const QString& s)
{
    QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    return d;
}

QVariant Stmt::value(int i, FieldType type) const
{
    const int ct = sqlite3_column_type(s_, i);
    if (ct == SQLITE_NULL)
        return QVariant();
    switch (type) {
    case FieldType::Alpha:
    case FieldType::Memo: {
        if (ct == SQLITE_FLOAT) // a number stored in a text column reads as its text
            return QVariant(QString::number(real(i), 'g', 15));
        QString s = text(i);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::Integer:
    case FieldType::Short:
    case FieldType::AutoInc:
        if (ct == SQLITE_TEXT) {
            bool ok = false;
            const qlonglong v = text(i).trimmed().toLongLong(&ok);
            return ok ? QVariant(v) : QVariant();
        }
        return QVariant(qlonglong(int64(i)));
    case FieldType::Logical:
        if (ct == SQLITE_TEXT) {
            const QString t = text(i).trimmed().toUpper();
            if (t.isEmpty())
                return QVariant();
            return QVariant(t.startsWith('T') || t.startsWith('Y') || t == QLatin1String("1"));
        }
        return QVariant(int64(i) != 0);
    case FieldType::Money:
    case FieldType::Number:
        if (ct == SQLITE_TEXT) {
            bool ok = false;
            const double v = text(i).trimmed().toDouble(&ok);
            return ok ? QVariant(v) : QVariant();
        }
        return QVariant(real(i));
    case FieldType::Date: {
        const QDate d = parseDate(text(i));
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Time: {
        const QString t = text(i);
        QTime tm = QTime::fromString(t, t.size() > 8 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
        return tm.isValid() ? QVariant(tm) : QVariant();
    }
    case FieldType::DateTime: {
        const QString t = text(i);
        QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        if (!dt.isValid())
            dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime::fromString(t, Qt::ISODate);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Blob:
        return QVariant(blob(i));
    }
    return raw(i);
}

// ---------------------------------------------------------------------------
// Connection

namespace {

QString busyText(const QString& file, int waitedMs, const QString& holder = QStringLiteral("another program"))
{
    return QStringLiteral("The database is busy: %1 holds a lock on %2 (waited %3 seconds). Try again once it "
                          "has let go.")
        .arg(holder, file)
        .arg((waitedMs + 500) / 1000);
}

} // namespace

Connection::Connection(const QString& filePath, int busyTimeoutMs)
    : file_(filePath), lockWait_(std::make_unique<LockWait>(*this, filePath, busyTimeoutMs))
{
    LockWait::Call call(*lockWait_, false);
    const int rc = sqlite3_open_v2(filePath.toUtf8().constData(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        if (db_)
            sqlite3_close(db_);
        db_ = nullptr;
        throw Error(QStringLiteral("Cannot open the database %1: %2").arg(filePath, msg));
    }
    sqlite3_extended_result_codes(db_, 1);
    // No double-quoted string literals: "x" is always a name, so SQL that uses
    // it as text fails loudly instead of comparing a column with itself.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_handler(db_, &LockWait::onBusy, lockWait_.get());
    // Connections open on workers too: each takes a number no other has.
    static std::atomic<quint64> serials{0};
    serial_ = ++serials;
    sqlite3_preupdate_hook(db_, &Connection::onPreUpdate, this);
}

void Connection::start()
{
    if (started_)
        return;
    // The page cache holds up to 32 MiB (SQLite's default, 2 MiB, is less
    // than a dealership's deal table, so every long read went to the file
    // again); it grows only with the pages read, and SQLite drops it at the
    // start of a transaction when another station has written the file.
    try {
        execScript(QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; "
                                  "PRAGMA case_sensitive_like=ON; PRAGMA foreign_keys=OFF; "
                                  "PRAGMA cache_size=-32768;"));
    } catch (const DatabaseDamaged&) {
        throw;
    } catch (const Error& e) {
        if (e.code() == ErrorCode::Busy)
            throw;
        throw Error(QStringLiteral("Cannot open the database %1: %2.")
                        .arg(file_, QString::fromUtf8(sqlite3_errmsg(db_))));
    }
    started_ = true;
}

Connection::~Connection()
{
    for (sqlite3_stmt* s : std::as_const(cache_))
        sqlite3_finalize(s);
    cache_.clear();
    if (db_) {
        if (depth_ > 0)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }
}

void Connection::setBusyTimeout(int ms) { lockWait_->setBound(ms); }

bool Connection::mayWaitOffThread(sqlite3_stmt* current) const
{
    if (depth_ > 0 || holdsTransaction())
        return false;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s))
        if (s != current && sqlite3_stmt_busy(s))
            return false;
    return Database::transactionOpenOnThisThread().isEmpty();
}

QString Connection::whyWaitStays(sqlite3_stmt* current) const
{
    if (depth_ > 0 || holdsTransaction())
        return QStringLiteral("inside the transaction on %1").arg(file_);
    for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s))
        if (s != current && sqlite3_stmt_busy(s))
            return QStringLiteral("beside the statement \"%1\" of the same database, which is still stepping")
                .arg(QString::fromUtf8(sqlite3_sql(s)).simplified());
    const QString other = Database::transactionOpenOnThisThread();
    return other.isEmpty() ? QStringLiteral("though nothing keeps it on the thread")
                           : QStringLiteral("inside the transaction on %1").arg(other);
}

bool Connection::holdsTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

void Connection::prepareWaiting(const char* text, int size, unsigned flags, sqlite3_stmt** s, const char** tail,
                                const QString& sql)
{
    // Reading the schema may meet a lock; a prepare can always run again.
    LockWait::Call call(*lockWait_, true);
    for (;;) {
        const int rc = sqlite3_prepare_v3(db_, text, size, flags, s, tail);
        if (rc == SQLITE_OK)
            return;
        if (*s)
            sqlite3_finalize(*s);
        *s = nullptr;
        if (!call.waitedElsewhere(rc))
            fail(rc, sql);
    }
}

Stmt Connection::prepare(const QString& sql)
{
    lastUser_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    auto it = cache_.constFind(sql);
    if (it != cache_.constEnd() && !inUse_.contains(it.value())) {
        inUse_.insert(it.value(), 1);
        return Stmt(this, it.value(), false);
    }
    const bool cached = it == cache_.constEnd();
    sqlite3_stmt* s = nullptr;
    const QByteArray u = sql.toUtf8();
    const char* tail = nullptr;
    prepareWaiting(u.constData(), u.size(), SQLITE_PREPARE_PERSISTENT, &s, &tail, sql);
    if (!s)
        throw Error(QStringLiteral("Empty SQL statement."));
    if (tail) {
        for (const char* p = tail; *p; ++p) {
            if (*p == ';' || *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
                continue;
            sqlite3_finalize(s);
            throw Error(QStringLiteral("Only one SQL statement may be run at a time."), ErrorCode::General);
        }
    }
    if (!cached)
        return Stmt(this, s, true); // the cached one is in use (nested use of the same SQL)
    if (cache_.size() > 500 && inUse_.isEmpty())
        clearCache();
    cache_.insert(sql, s);
    inUse_.insert(s, 1);
    return Stmt(this, s, false);
}

int Connection::exec(const QString& sql, const QVariantList& params)
{
    Stmt st = prepare(sql);
    st.bindAll(params);
    return st.exec();
}

void Connection::execScript(const QString& sql)
{
    lastUser_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    const QByteArray text = sql.toUtf8();
    const char* next = text.constData();
    const char* const end = next + text.size();
    // Each statement is prepared once the one before has run (it may make
    // what the next one names).
    while (next < end) {
        sqlite3_stmt* s = nullptr;
        const char* tail = nullptr;
        prepareWaiting(next, int(end - next), 0, &s, &tail, sql);
        next = tail ? tail : end;
        if (s) // not only blanks or a comment
            Stmt(this, s, true, sql).exec();
    }
}

void Connection::clearCache()
{
    // Statements in use stay alive until their Stmt ends (they are then reset,
    // not finalized: keep them in the cache under their own text).
    QHash<QString, sqlite3_stmt*> keep;
    for (auto it = cache_.cbegin(); it != cache_.cend(); ++it) {
        if (inUse_.contains(it.value()))
            keep.insert(it.key(), it.value());
        else
            sqlite3_finalize(it.value());
    }
    cache_ = keep;
}

void Connection::fail(int rc, const QString& context) const
{
    const int primary = rc & 0xff;
    const QString detail = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_ROWID)
        throw Error(QStringLiteral("Key violation."), ErrorCode::KeyViolation);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw Error(busyText(file_, lockWait_->bound(), LockWait::HolderOf(file_)), ErrorCode::Busy);
    if (rc == SQLITE_CONSTRAINT_NOTNULL) {
        // "NOT NULL constraint failed: Table.Field"
        const QString col = detail.section(QLatin1Char('.'), -1).trimmed();
        throw Error(QStringLiteral("Field '%1' must have a value.").arg(col), ErrorCode::Required);
    }
    if (rc == SQLITE_CONSTRAINT_CHECK) {
        // "CHECK constraint failed: Field:width" (the constraints SchemaOps creates)
        const QString name = detail.section(QLatin1Char(':'), 1).trimmed();
        const QString col = name.section(QLatin1Char(':'), 0, 0);
        if (name.endsWith(QLatin1String(":width")))
            throw Error(QStringLiteral("The value is too long for field '%1'.").arg(col), ErrorCode::TooLong);
        if (name.endsWith(QLatin1String(":range")))
            throw Error(QStringLiteral("The value is out of range for field '%1'.").arg(col), ErrorCode::OutOfRange);
    }
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        throw DatabaseDamaged(file_, detail);
    // A file that cannot be written (full disk, read-only folder, failing
    // disk) is told by its name and the cause, not by the SQL that met it.
    if (primary == SQLITE_FULL || primary == SQLITE_READONLY || primary == SQLITE_IOERR ||
        primary == SQLITE_CANTOPEN || primary == SQLITE_PERM)
        throw Error(QStringLiteral("The database %1 cannot be written: %2.").arg(file_, detail));
    QString msg = detail;
    if (!context.isEmpty() && context.size() < 300)
        msg += QStringLiteral(" (") + context.simplified() + QStringLiteral(")");
    if (detail.startsWith(QLatin1String("no such table")) || detail.startsWith(QLatin1String("no such column")))
        throw Error(msg, ErrorCode::NotFound);
    throw Error(msg, ErrorCode::General);
}

void Connection::begin()
{
    if (depth_ == 0) {
        // On the window thread the whole lock at once: its wait leaves the
        // thread (where the program takes its waits elsewhere), and nothing
        // inside the transaction waits, its COMMIT included. Elsewhere the
        // write lock only: the other stations go on reading while the
        // transaction runs, and its COMMIT waits for their reads on this
        // thread, which holds no window.
        exec(LockWait::OnTheWindowThread() ? QStringLiteral("BEGIN EXCLUSIVE")
                                           : QStringLiteral("BEGIN IMMEDIATE"));
        lockWait_->NoteWriter();
    } else
        exec(QStringLiteral("SAVEPOINT plovan_sp%1").arg(depth_));
    ++depth_;
}

void Connection::commit()
{
    if (depth_ <= 0)
        throw Error(QStringLiteral("No transaction is active."), ErrorCode::State);
    if (depth_ == 1) {
        try {
            exec(QStringLiteral("COMMIT"));
        } catch (...) {
            // A failed COMMIT (a reader held the file past the time-out) leaves
            // the transaction open: roll it back so nothing half-done remains.
            try {
                exec(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
            depth_ = 0;
            bumpAll();
            throw;
        }
        depth_ = 0;
        lockWait_->Committed();
        return;
    } else {
        exec(QStringLiteral("RELEASE plovan_sp%1").arg(depth_ - 1));
    }
    --depth_;
}

void Connection::rollback()
{
    if (depth_ <= 0)
        return;
    if (depth_ == 1) {
        if (!sqlite3_get_autocommit(db_))
            exec(QStringLiteral("ROLLBACK"));
    } else {
        const QString sp = QStringLiteral("plovan_sp%1").arg(depth_ - 1);
        exec(QStringLiteral("ROLLBACK TO ") + sp);
        exec(QStringLiteral("RELEASE ") + sp);
    }
    --depth_;
    bumpAll();
}

quint64 Connection::tableVersion(const QString& lowerName) const
{
    return globalVersion_ + versions_.value(lowerName);
}

void Connection::bumpTable(const QString& lowerName) { ++versions_[lowerName]; }
void Connection::bumpAll() { ++globalVersion_; }

qint64 Connection::dataVersion(bool fresh)
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    const qint64 now = clock.elapsed();
    if (!fresh && dataVersionAt_ >= 0 && now - dataVersionAt_ < 20)
        return dataVersion_;
    Stmt st = prepare(QStringLiteral("PRAGMA data_version"));
    dataVersion_ = st.step() ? st.int64(0) : 0;
    dataVersionAt_ = now;
    return dataVersion_;
}

void Connection::onPreUpdate(void* self, sqlite3*, int op, const char* database, const char* table, qint64 before,
                             qint64 after)
{
    if (std::strcmp(database, "main") != 0)
        return;
    auto* c = static_cast<Connection*>(self);
    std::string name(table);
    for (char& ch : name)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    RowLog& log = c->rowLogs_[name];
    const quint64 at = ++c->logPosition_;
    // A new row has only its new id, a deleted one only its old one.
    if (op != SQLITE_INSERT)
        log.rows.emplace_back(at, before);
    if (op != SQLITE_DELETE && (op != SQLITE_UPDATE || after != before))
        log.rows.emplace_back(at, after);
    if (log.rows.size() > RowLogLimit) {
        log.rows.clear();
        log.cutAt = at;
    }
}

Connection::ChangeMark Connection::changeMark()
{
    return {serial_, globalVersion_, dataVersion(true), logPosition_};
}

bool Connection::rowsChangedSince(const QString& lowerName, const ChangeMark& mark, std::vector<qint64>& ids)
{
    ids.clear();
    if (mark.connection != serial_ || mark.structure != globalVersion_ || mark.dataVersion != dataVersion(true))
        return false;
    const auto found = rowLogs_.find(lowerName.toStdString());
    if (found == rowLogs_.end())
        return true;
    const RowLog& log = found->second;
    if (log.cutAt > mark.position)
        return false;
    // The log is in position order: the entries after the mark are its tail.
    auto from = std::upper_bound(log.rows.begin(), log.rows.end(), mark.position,
                                 [](quint64 position, const std::pair<quint64, qint64>& entry) {
                                     return position < entry.first;
                                 });
    for (; from != log.rows.end(); ++from)
        ids.push_back(from->second);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return true;
}

// ---------------------------------------------------------------------------

static void ensureAutoIncTable(Connection& c)
{
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS plovan_autoinc (tbl TEXT NOT NULL COLLATE NOCASE, "
                          "fld TEXT NOT NULL COLLATE NOCASE, last INTEGER NOT NULL, PRIMARY KEY (tbl, fld))"));
}

qint64 nextAutoInc(Connection& c, const QString& table, const QString& field)
{
    ensureAutoIncTable(c);
    qint64 last = 0;
    {
        Stmt st = c.prepare(QStringLiteral("SELECT last FROM plovan_autoinc WHERE tbl = ? AND fld = ?"));
        st.bind(1, table);
        st.bind(2, field);
        if (st.step())
            last = st.int64(0);
    }
    {
        Stmt st = c.prepare(QStringLiteral("SELECT max(%1) FROM %2").arg(quoteId(field), quoteId(table)));
        if (st.step() && !st.isNull(0))
            last = std::max(last, st.int64(0));
    }
    const qint64 next = last + 1;
    c.exec(QStringLiteral("INSERT OR REPLACE INTO plovan_autoinc (tbl, fld, last) VALUES (?, ?, ?)"),
           {table, field, QVariant(qlonglong(next))});
    return next;
}

void setAutoInc(Connection& c, const QString& table, const QString& field, qint64 last)
{
    ensureAutoIncTable(c);
    c.exec(QStringLiteral("INSERT OR REPLACE INTO plovan_autoinc (tbl, fld, last) VALUES (?, ?, ?)"),
           {table, field, QVariant(qlonglong(last))});
}

void resetAutoInc(Connection& c, const QString& table)
{
    Stmt st = c.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'plovan_autoinc'"));
    if (!st.step())
        return;
    c.exec(QStringLiteral("DELETE FROM plovan_autoinc WHERE tbl = ?"), {table});
}

QString quoteId(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

void checkNoDbSuffix(const QString& sql)
{
    // Walk the text outside '...' literals; an identifier (bare or "quoted")
    // ending in ".db" names an old table file.
    static const QRegularExpression bare(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\.db(?![A-Za-z0-9_])"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString outside;
    outside.reserve(sql.size());
    bool inLiteral = false;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar ch = sql[i];
        if (ch == QLatin1Char('\'')) {
            inLiteral = !inLiteral;
            outside += QLatin1Char(' ');
            continue;
        }
        outside += inLiteral ? QChar(QLatin1Char(' ')) : ch;
    }
    QString flat = outside;
    flat.remove(QLatin1Char('"'));
    const auto m = bare.match(flat);
    if (m.hasMatch())
        throw Error(QStringLiteral("SQL names the table file \"%1\": write the table name without \".db\".")
                        .arg(m.captured(0)),
                    ErrorCode::BadName);
}

QString writtenTable(const QString& sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:insert\\s+(?:or\\s+\\w+\\s+)?into|replace\\s+into|update(?:\\s+or\\s+\\w+)?|delete\\s+from)\\s+\"?([A-Za-z0-9_ #$-]+?)\"?(?:\\s|\\(|$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    return m.hasMatch() ? m.captured(1).trimmed().toLower() : QString();
}

} // namespace db
