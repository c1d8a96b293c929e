#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {

class Connection;
class DataSet;

// A database: the tables of one data folder, all kept in ONE SQLite file named
// Database::FileName ("plovan.sqlite") inside that folder. A table file
// "Name.db" of a folder is the table `Name` in that folder's database.
//
// Two kinds of Database objects exist, both living until the process ends:
// - aliases, known by name ("dbBase" = the DATA folder, "dbTbls" = the TBLS
//   folder, "dbCompany" = the active company's folder, "dbInventory" = the
//   inventory tables' folder). An alias is re-pointed with setPath(); it keeps
//   the list of its open datasets, and setPath() closes them, re-points and
//   reopens them in the order they had been opened.
// - anonymous databases, one per folder, got with Database::atPath(folder), for
//   plug-ins and one-off work in a folder (ARK, Repair, another company).
//
// There is exactly one SQLite connection per database file per process: an
// alias and an anonymous database pointing at the same folder share it, and
// every dataset of either works on it (so they see each other's transactions).
// The connection is opened on first use with the PRAGMAs journal_mode=DELETE,
// synchronous=FULL and case_sensitive_like=ON. No statement stays active
// between calls of the layer, so another process can always write once the
// current call has returned.
//
// Stations share the files: a statement that meets another process's lock
// (a transaction's BEGIN, a post outside a transaction, a read while another
// station's transaction runs) waits with back-off and tries again, taking
// turns with the other waiting stations (see LockWait), up to the busy
// time-out (DefaultBusyTimeoutMs: a loaded dealership's stations queue for
// the file for seconds, not minutes). Only then does it fail with
// ErrorCode::Busy; nothing of a transaction that could not begin is done. A
// wait longer than BusyWaitShownAfterMs is told to the busy-wait observer
// with who holds the lock (the program shows it and the busy cursor), and
// where the program takes a thread's waits elsewhere (the busy waiter: the
// window thread's) a statement that can run again waits there instead of
// on its thread.
//
// The window thread never waits for another station where it cannot leave:
// a transaction there takes the whole lock of its file at its BEGIN (so
// nothing inside it waits, its COMMIT included; the other stations' reads
// wait for it meanwhile), one of any other thread only the write lock (see
// db::Transaction), and every other statement can run
// again from its start. What the callers keep to (db::Table, db::Query and
// db::Transaction say it again): inside a transaction only its own
// database's tables are read or written, and no statement runs while a read
// of the same database is still handing out rows (a visitor of a read never
// writes). A wait that stays on its thread all the same is told to the
// staying-wait guard, which the program's debug build and the tests install
// to stop there.
//
// Names (aliases, tables, fields) are matched without regard to case; a ".db"
// suffix of a table name is stripped wherever a name comes in.
//
// The layer is used from one thread (the program's main thread); a worker
// thread that needs tables works on a folder of its own (its Database found
// on the layer's thread, its connection opened on either) or hands the work
// back.
class Database {
public:
    static constexpr const char* FileName = "plovan.sqlite";

    static constexpr const char* BaseAlias = "dbBase";
    static constexpr const char* TblsAlias = "dbTbls";
    static constexpr const char* CompanyAlias = "dbCompany";
    static constexpr const char* InventoryAlias = "dbInventory";

    // ---- finding databases -------------------------------------------------
    // The alias of that name, created unpointed when it does not exist yet.
    static Database& alias(const QString& aliasName);
    // The alias of that name, or nullptr.
    static Database* findAlias(const QString& aliasName);
    static Database& dbBase() { return alias(BaseAlias); }
    static Database& dbTbls() { return alias(TblsAlias); }
    static Database& dbCompany() { return alias(CompanyAlias); }
    static Database& inventory() { return alias(InventoryAlias); }
    // The anonymous database of a folder (created on first use; the folder is
    // made absolute and clean, so "x/" and "x" are one database).
    static Database& atPath(const QString& folder);
    // What a dataset's "database name" means: an alias name when such an alias
    // exists, otherwise a folder path (atPath). Throws NotFound for an empty name.
    static Database& resolve(const QString& aliasOrFolder);

    // A table name as the old code and files give it, made into a table name:
    // "Regt.DB" -> "Regt", "/x/DATA/Lien.db" -> "Lien" (the folder part is
    // returned in *folder when given). Does not check the characters.
    static QString tableNameOf(const QString& nameOrPath, QString* folder = nullptr);
    // Throws BadName unless `name` is a plain table or field name (letters,
    // digits, '_', blank and a few punctuation marks; not starting with "sqlite_"
    // or "plovan_").
    static void checkName(const QString& name);

    // Closes every dataset of every database and every connection (aliases keep
    // their paths). For tests and program end.
    static void closeAll();

    // ---- identity ------------------------------------------------------------
    QString name() const;      // the alias name, or the folder for an anonymous database
    QString path() const;      // the folder (absolute, without trailing '/'); empty when unpointed
    QString filePath() const;  // path() + "/" + FileName

    // Re-points an alias (or an anonymous database) at another folder: closes
    // its open datasets (last opened first), releases the connection, sets the
    // path, then reopens the datasets in the order they had been opened. A
    // folder equal to the current one changes nothing. The folder must exist
    // when a dataset is reopened; the database file is created on first use,
    // but not by asking for tables or opening one (see tableExists).
    void setPath(const QString& folder);

    // ---- connection ----------------------------------------------------------
    bool isConnected() const;
    // Releases this database's hold on the connection; throws State while a
    // dataset is open or a transaction runs. The file can then be moved or deleted
    // (as long as no other Database of the same folder holds it).
    void disconnect();
    void setBusyTimeout(int milliseconds); // default DefaultBusyTimeoutMs
    int busyTimeout() const;
    static constexpr int DefaultBusyTimeoutMs = 30 * 1000;

    // A statement's wait for another process's lock: the database file and
    // who holds the lock, in the clerk's words ("station FRONT (process
    // 4711)", "sqlite3 (process 4711) on this machine", "another program").
    struct BusyWait {
        QString file;
        QString holder;
    };
    // Told the wait when a statement has waited BusyWaitShownAfterMs for
    // another process's lock (again when the wait goes on after events ran
    // meanwhile), and nullptr when that wait ended, on the thread that
    // waits. Unset: nothing is told.
    using BusyWaitObserver = std::function<void(const BusyWait* wait)>;
    static void setBusyWaitObserver(BusyWaitObserver observer);
    static const BusyWaitObserver& busyWaitObserver();
    // Where a wait may leave the thread that meets the lock (see LockWait):
    // `takesThisThread` says whether the waiter takes the calling thread's
    // waits (the program's: the window thread's); `wait` then runs `pause`
    // (it blocks, touching no connection) elsewhere and returns when it
    // has, the thread waiting by the program's rule meanwhile. Unset: every
    // wait stays on its thread.
    struct BusyWaiter {
        std::function<bool()> takesThisThread;
        std::function<void(const std::function<void()>& pause)> wait;
    };
    static void setBusyWaiter(BusyWaiter waiter);
    static const BusyWaiter& busyWaiter();
    // A wait for another process's lock that cannot leave the thread that
    // met it, or that stayed on a thread whose waits the waiter takes (see
    // LockWait), and has lasted LockWait::HandOverAfterMs: the
    // database file, the statement, why it cannot leave ("inside the
    // transaction on ...", "beside the statement ..., which is still
    // stepping") and where the thread's innermost db::Transaction began
    // (empty when none). Told once per wait, on the waiting thread, which
    // goes on waiting when the guard returns. Unset: nothing is told.
    struct StayingWait {
        QString file;
        QString statement;
        QString why;
        QString caller;
    };
    using StayingWaitGuard = std::function<void(const StayingWait& wait)>;
    static void setStayingWaitGuard(StayingWaitGuard guard);
    static const StayingWaitGuard& stayingWaitGuard();
    // The name of this station, which a connection that takes the write
    // lock notes for the stations that wait for it. Empty until set.
    static void setStationName(const QString& name);
    static QString stationName();
    static constexpr int BusyWaitShownAfterMs = 300;

    // ---- direct SQL (values always bound; positional ? or named :Name) --------
    // Runs one statement; returns the rows changed. A statement naming a table
    // with a ".db" suffix is refused (BadName).
    int execSql(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or an invalid QVariant when no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // ---- tables (see SchemaOps for create, drop, rename, ...) -----------------
    // These only read: a folder without its database file has no tables, and
    // asking leaves no file behind (the start-up check would take an empty
    // file in a data root set up before for a lost database).
    bool tableExists(const QString& tableName);
    // The table's name as stored (its canonical spelling), or empty when missing.
    QString canonicalTableName(const QString& tableName);
    QStringList tableNames();

    // ---- transactions (use db::Transaction) ------------------------------------
    bool inTransaction() const;
    // The file of a database whose connection holds a transaction open that
    // the calling thread began (its statements last ran there): a
    // Transaction, or the read transaction of a block of rows; empty when
    // none does. What runs of the thread's events must never come in
    // (plat::setPumpGuard).
    static QString transactionOpenOnThisThread();

    // Datasets open on this database, in the order they were opened.
    QList<DataSet*> openDataSets() const;

    // Internal: the shared connection (opened on demand).
    Connection& connection();

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

private:
    friend class DataSet;
    Database(QString name, bool isAlias);
    // The folder is there but its database file is not, and no connection
    // of this process holds it: nothing to read, and nothing to make by reading.
    bool fileAbsent() const;
    void attach(DataSet* ds);
    void detach(DataSet* ds);

    QString name_;
    bool isAlias_ = false;
    QString path_;
    int busyTimeout_ = DefaultBusyTimeoutMs;
    std::shared_ptr<Connection> conn_;
    QList<DataSet*> open_;
};

} // namespace db
