#pragma once

// Internal to the table layer: one SQLite connection per database file, shared
// by every Database object of that folder. Not for use outside platform/db.

#include "platform/db/Error.h"
#include "platform/db/Schema.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Connection;
class LockWait;

// A cached prepared statement in use; reset (and its bindings cleared) when it
// goes out of scope, so no statement stays active between calls of the layer.
class Stmt {
public:
    Stmt(Connection* c, sqlite3_stmt* s, bool owned, QString context = {})
        : c_(c), s_(s), owned_(owned), context_(std::move(context)) {}
    Stmt(Stmt&& o) noexcept : c_(o.c_), s_(o.s_), owned_(o.owned_), context_(std::move(o.context_)) { o.s_ = nullptr; }
    Stmt(const Stmt&) = delete;
    ~Stmt();
    sqlite3_stmt* get() const { return s_; }
    // Binds a value (1-based index): null/invalid -> NULL, "" -> NULL, QString -> text,
    // integers, double, bool -> 1/0, QDate -> "yyyy-MM-dd", QTime -> "HH:mm:ss",
    // QDateTime -> "yyyy-MM-dd HH:mm:ss.zzz", QByteArray -> blob.
    void bind(int index, const QVariant& v);
    // Binds values by position; named parameters take the values in order of their index.
    void bindAll(const QVariantList& values);
    // Steps; true when a row is available, false when done. Throws on error.
    bool step();
    // Runs to the end; returns the rows changed.
    int exec();
    int columnCount() const;
    QString columnName(int i) const;
    QString columnDeclType(int i) const;
    bool isNull(int i) const;
    qint64 int64(int i) const;
    double real(int i) const;
    QString text(int i) const;
    QByteArray blob(int i) const;
    // The column converted to the natural Qt type of a field type.
    QVariant value(int i, FieldType type) const;
    // The column in SQLite's own storage class (qlonglong, double, QString, QByteArray, null).
    QVariant raw(int i) const;

private:
    Connection* c_;
    sqlite3_stmt* s_;
    bool owned_; // not from the cache: finalized when done
    QString context_; // what a failure names (a script's text), or nothing
};

class Connection {
public:
    // Opens the file without reading it: start() reads it.
    Connection(const QString& filePath, int busyTimeoutMs);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The connection's first statements (its PRAGMAs), which read the file:
    // a damaged file, a folder that cannot be written or a full disk show
    // here, told by the file's name. Each may wait for another station's
    // lock like any statement (off the window thread); done once, again
    // only when a call failed. Database::connection() calls it.
    void start();

    sqlite3* handle() const { return db_; }
    const QString& filePath() const { return file_; }
    // How long a statement waits for another process's lock before it fails
    // with Busy (see LockWait).
    void setBusyTimeout(int ms);

    // A prepared statement from the cache (prepared on first use).
    Stmt prepare(const QString& sql);
    // Prepares and runs one statement with positional values; returns rows changed.
    int exec(const QString& sql, const QVariantList& params = {});
    // Runs SQL text without parameters (may hold several statements), one
    // statement after the other, each as exec() runs one (a wait for a
    // lock left its thread and the statement run again).
    void execScript(const QString& sql);
    // Drops the cached statements (after structure changes).
    void clearCache();

    // Throws the db::Error for an SQLite result code.
    [[noreturn]] void fail(int rc, const QString& context = {}) const;

    // ---- transactions ----
    int depth() const { return depth_; }
    // An explicit transaction is open (Transaction's, or a read block's).
    bool holdsTransaction() const;
    // The thread that ran the connection's last statement.
    std::thread::id lastUser() const { return lastUser_.load(std::memory_order_relaxed); }
    void begin();    // BEGIN EXCLUSIVE (the window thread), BEGIN IMMEDIATE (any other) or SAVEPOINT
    void commit();   // COMMIT or RELEASE
    void rollback(); // ROLLBACK or ROLLBACK TO + RELEASE

    // ---- change tracking for cursors ----
    // Bumped whenever the layer writes the table (lower-case name) or changes structure.
    quint64 tableVersion(const QString& lowerName) const;
    void bumpTable(const QString& lowerName);
    void bumpAll();
    // PRAGMA data_version: changes when another connection committed. Asked
    // at most every 20 ms (a cursor walking a table need not ask per row)
    // unless `fresh`.
    qint64 dataVersion(bool fresh = false);

    // ---- rows changed, for readers that keep what they read ----
    // Every row this connection inserts, updates or deletes is logged by
    // table through SQLite's pre-update hook, whatever statement changed it
    // (the hook also makes a DELETE of a whole table go row by row, so no
    // row escapes it). A reader that keeps rows takes a mark when it reads
    // and asks afterwards which rows changed since: what it must read again.
    struct ChangeMark {
        quint64 connection = 0; // which connection: none (0) never matches
        quint64 structure = 0;  // the structure version (bumpAll) when taken
        qint64 dataVersion = 0; // PRAGMA data_version when taken
        quint64 position = 0;   // the log's position when taken
    };
    ChangeMark changeMark();
    // The ids of the rows of table `lowerName` inserted, updated or deleted
    // since `mark` (each once, ascending). False when that cannot be told:
    // the mark is another connection's, another connection (another station)
    // committed to the file, the structure changed or a transaction was
    // rolled back (bumpAll), or the log no longer reaches back to the mark
    // (RowLogLimit rows of the table changed since): every row is to be read
    // again.
    bool rowsChangedSince(const QString& lowerName, const ChangeMark& mark, std::vector<qint64>& ids);
    static constexpr std::size_t RowLogLimit = 4096;

    // ---- what a reader proved of the file, kept while its schema stands ----
    // A proof that takes a walk through a table (a mirror keyed as its wide
    // table, TextMirror::proven) is noted under a name with the schema
    // version (PRAGMA schema_version) it was made at, so the next reader of
    // this connection makes it again only once the schema changed: every
    // CREATE and DROP and a VACUUM change it. -1: not proven.
    qint64 provenAt(const QString& what) const { return proven_.value(what, -1); }
    void noteProven(const QString& what, qint64 schemaVersion) { proven_.insert(what, schemaVersion); }

private:
    friend class Stmt;
    friend class LockWait;
    // Whether a wait for another process's lock met by `current` (a
    // statement, or none for a prepare) may leave the thread: no
    // transaction open on the connection or on any other of the thread, no
    // other statement of the connection at work.
    bool mayWaitOffThread(sqlite3_stmt* current) const;
    // Why a wait met by `current` cannot leave the thread, in a developer's
    // words (for the staying-wait guard).
    QString whyWaitStays(sqlite3_stmt* current) const;
    // Prepares the first statement of `size` bytes of `text` into `s` (none
    // when there are only blanks or a comment; `tail` after it), waiting for
    // another process's lock as a statement does and preparing again;
    // another failure throws, naming `sql`.
    void prepareWaiting(const char* text, int size, unsigned flags, sqlite3_stmt** s, const char** tail,
                        const QString& sql);
    static void onPreUpdate(void* self, sqlite3* db, int op, const char* database, const char* table,
                            qint64 before, qint64 after);

    QString file_;
    std::unique_ptr<LockWait> lockWait_;
    sqlite3* db_ = nullptr;
    bool started_ = false;
    QHash<QString, sqlite3_stmt*> cache_;
    QHash<sqlite3_stmt*, int> inUse_;
    int depth_ = 0;
    std::atomic<std::thread::id> lastUser_{};
    QHash<QString, quint64> versions_;
    quint64 globalVersion_ = 1;
    qint64 dataVersion_ = 0;
    qint64 dataVersionAt_ = -1; // ms of the monotonic clock
    // The rows changed per table (lower-case name): (log position, row id);
    // `cutAt` is the position up to which entries were dropped.
    struct RowLog {
        std::vector<std::pair<quint64, qint64>> rows;
        quint64 cutAt = 0;
    };
    std::unordered_map<std::string, RowLog> rowLogs_;
    quint64 logPosition_ = 0;
    quint64 serial_ = 0;
    QHash<QString, qint64> proven_;
};

// The next number of an autoinc field that is not the table's rowid (kept in
// the table plovan_autoinc so numbers are not reused after deletes). Call
// inside a transaction.
qint64 nextAutoInc(Connection& c, const QString& table, const QString& field);
// Sets the last number given.
void setAutoInc(Connection& c, const QString& table, const QString& field, qint64 last);
// Forgets the numbering of a table (after drop or re-creation).
void resetAutoInc(Connection& c, const QString& table);

// Quotes an identifier for SQL ("Name" with doubled quotes).
QString quoteId(const QString& name);
// Throws BadName when SQL text names a table with a ".db" suffix.
void checkNoDbSuffix(const QString& sql);
// The table an INSERT/UPDATE/DELETE/REPLACE statement writes (lower-case), or empty.
QString writtenTable(const QString& sql);

} // namespace db
