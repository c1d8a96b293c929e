/*
 * Keeps one Database object for each alias or folder in a process-wide registry, and lets objects
 * that use the same file share one Connection. Nothing is opened until connection() is first
 * called, which checks the folder, finds or creates the shared Connection and starts it. The SQL
 * helpers and table lookups go through that call. Each Database also lists its open datasets, so
 * that changing the folder or closing everything can close them before the connection is released.
 * The registry's mutex is not recursive, so code holding it must not call a method that takes it.
 */
#include "platform/db/Database.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <map>
#include <memory>
#include <thread>

namespace db {

namespace {

// Databases are held by unique_ptr, so the references handed out stay valid while the maps grow.
// Connections are held weakly: an entry here does not keep a file open, and its lock() gives null
// once the last owner lets go.
struct Registry {
    std::map<QString, std::unique_ptr<Database>> aliases;   // lower-case alias name
    std::map<QString, std::unique_ptr<Database>> anonymous; // clean folder path
    QHash<QString, std::weak_ptr<Connection>> connections;  // file path
    // Guards the three: a worker thread finds and opens a database of its
    // own (a work folder's) while the layer's thread finds and opens others.
    QMutex lock;
};

// Never destroyed: datasets that live in static objects may outlive it at
// program end. Every commit is on disk already, so nothing is lost.
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

// Gives one spelling per folder for use as a map key: "/data/x/../y/" becomes "/data/y". Relative
// paths are resolved against the current directory, and the size test keeps the root "/" from
// becoming empty.
QString cleanFolder(const QString& folder)
{
    QString p = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

} // namespace

Database::Database(QString name, bool isAlias) : name_(std::move(name)), isAlias_(isAlias) {}

Database::~Database() = default;

// Creates the alias on first use, with no folder; connection() throws until setPath() supplies
// one. Lookup ignores case and the first spelling is kept as the name, so "Main" and then "MAIN"
// give the same object, named "Main".
Database& Database::alias(const QString& aliasName)
{
    if (aliasName.trimmed().isEmpty())
        throw Error(QStringLiteral("No database name given."), ErrorCode::NotFound);
    const QMutexLocker hold(&registry().lock);
    auto& m = registry().aliases;
    const QString key = aliasName.toLower();
    auto it = m.find(key);
    if (it == m.end())
        it = m.emplace(key, std::unique_ptr<Database>(new Database(aliasName, true))).first;
    return *it->second;
}

Database* Database::findAlias(const QString& aliasName)
{
    const QMutexLocker hold(&registry().lock);
    auto& m = registry().aliases;
    auto it = m.find(aliasName.toLower());
    return it == m.end() ? nullptr : it->second.get();
}

// The folder need not exist yet, as its existence is checked only in connection(). Different
// spellings of one path reach the same object through the cleaned key.
Database& Database::atPath(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        throw Error(QStringLiteral("No database folder given."), ErrorCode::NotFound);
    const QString clean = cleanFolder(folder);
    const QMutexLocker hold(&registry().lock);
    auto& m = registry().anonymous;
    auto it = m.find(clean);
    if (it == m.end()) {
        auto d = std::unique_ptr<Database>(new Database(clean, false));
        d->path_ = clean;
        it = m.emplace(clean, std::move(d)).first;
    }
    return *it->second;
}

// A known alias wins over a folder of the same name. After that, text with a slash or naming an
// existing directory is a folder, and anything else becomes a new alias. Each step takes and
// releases the registry lock by itself.
Database& Database::resolve(const QString& aliasOrFolder)
{
    const QString n = aliasOrFolder.trimmed();
    if (n.isEmpty())
        throw Error(QStringLiteral("No database name given."), ErrorCode::NotFound);
    if (Database* a = findAlias(n))
        return *a;
    if (n.contains(QLatin1Char('/')) || QFileInfo(n).isDir())
        return atPath(n);
    return alias(n);
}

// Splits a table reference: "C:\data\Orders.DB" gives the folder "C:/data" and the name "Orders".
// Without a slash the folder is set to empty, so no old value is left in the caller's string.
QString Database::tableNameOf(const QString& nameOrPath, QString* folder)
{
    QString n = nameOrPath.trimmed();
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder)
        folder->clear();
    const int slash = n.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        if (folder)
            *folder = n.left(slash);
        n = n.mid(slash + 1);
    }
    if (n.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        n.chop(3);
    return n.trimmed();
}

void Database::checkName(const QString& name)
{
    // Surrounding blanks are refused rather than trimmed: "Orders 2" passes and " Orders" fails.
    // Dots, slashes and quotes fail in the loop below, which keeps names apart from the paths and
    // ".db" endings that tableNameOf() takes off.
    bool ok = !name.trimmed().isEmpty() && name.size() <= 128 && name.trimmed() == name;
    for (const QChar ch : name) {
        if (!ok)
            break;
        if (ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char(' ') || ch == QLatin1Char('#')
            || ch == QLatin1Char('$') || ch == QLatin1Char('-'))
            continue;
        ok = false;
    }
    // SQLite reserves the first prefix for its own tables, and tableNames() leaves out both, so a
    // table named this way would not be listed.
    if (ok && (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
               || name.startsWith(QLatin1String("plovan_"), Qt::CaseInsensitive)))
        ok = false;
    if (!ok)
        throw Error(QStringLiteral("Invalid name: \"%1\".").arg(name), ErrorCode::BadName);
}

void Database::closeAll()
{
    auto closeDb = [](Database& d) {
        // Works on a copy, because detach() changes open_. The datasets are closed last opened
        // first, and a failing close must not stop the others.
        const QList<DataSet*> open = d.open_;
        for (int i = open.size() - 1; i >= 0; --i) {
            try {
                open[i]->close();
            } catch (...) {
            }
        }
        d.conn_.reset();
    };
    QList<Database*> all;
    {
        // Only the pointers are gathered under the lock. Closing runs without it, since code
        // reached from close() may need the registry and would block forever.
        const QMutexLocker hold(&registry().lock);
        for (auto& [k, d] : registry().aliases)
            all << d.get();
        for (auto& [k, d] : registry().anonymous)
            all << d.get();
    }
    for (Database* d : all)
        closeDb(*d);
    const QMutexLocker hold(&registry().lock);
    registry().connections.clear();
}

QString Database::name() const { return name_; }
QString Database::path() const { return path_; }
// Without the test, an unset folder would give a file path in the root directory.
QString Database::filePath() const { return path_.isEmpty() ? QString() : path_ + QLatin1Char('/') + FileName; }

// Moves the database to another folder while keeping its datasets: they are closed in reverse
// order, the connection is released, and they are reopened in their original order. An empty
// folder unsets the path. A transaction in progress is refused before anything has been closed.
void Database::setPath(const QString& folder)
{
    const QString clean = folder.trimmed().isEmpty() ? QString() : cleanFolder(folder);
    if (clean == path_)
        return;
    if (conn_ && conn_->depth() > 0)
        throw Error(QStringLiteral("Cannot change the folder of %1 during a transaction.").arg(name_),
                    ErrorCode::State);
    const QList<DataSet*> open = open_;
    for (int i = open.size() - 1; i >= 0; --i)
        open[i]->close();
    conn_.reset();
    if (!isAlias_) {
        const QMutexLocker hold(&registry().lock);
        auto& m = registry().anonymous;
        auto it = m.find(path_);
        // An anonymous database is registered under its folder, so its entry moves to the new key,
        // unless another database already holds that one.
        if (it != m.end() && it->second.get() == this && !m.count(clean)) {
            // Ownership is taken out first; erasing the entry while it still owned this object
            // would destroy it in the middle of its own method.
            auto self = std::move(it->second);
            m.erase(it);
            name_ = clean;
            m.emplace(clean, std::move(self));
        }
    }
    path_ = clean;
    std::exception_ptr first;
    for (DataSet* ds : open) {
        // One dataset failing to reopen does not keep the rest closed. The first error is rethrown
        // at the end, when the new path is already in force.
        try {
            ds->open();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

bool Database::isConnected() const { return conn_ != nullptr; }

// Returns the file path of a connection that was last used by the calling thread and holds a
// transaction, or an empty string. With several such connections, which one is returned depends on
// the hash order.
QString Database::transactionOpenOnThisThread()
{
    const std::thread::id self = std::this_thread::get_id();
    const QMutexLocker hold(&registry().lock);
    for (auto it = registry().connections.cbegin(); it != registry().connections.cend(); ++it) {
        // The temporary shared pointer keeps the connection alive while it is being questioned.
        const std::shared_ptr<Connection> c = it.value().lock();
        if (c && c->lastUser() == self && c->holdsTransaction())
            return it.key();
    }
    return QString();
}

void Database::disconnect()
{
    if (!open_.isEmpty())
        throw Error(QStringLiteral("Cannot close %1 while tables are open.").arg(name_), ErrorCode::State);
    if (conn_ && conn_->depth() > 0)
        throw Error(QStringLiteral("Cannot close %1 during a transaction.").arg(name_), ErrorCode::State);
    // Gives up only this object's share; the connection lives on while another owner holds it.
    conn_.reset();
}

void Database::setBusyTimeout(int milliseconds)
{
    busyTimeout_ = milliseconds;
    // The connection is shared by file, so this also changes the wait for other databases using
    // it. With no connection yet, the stored value is used if connection() has to create one.
    if (conn_)
        conn_->setBusyTimeout(milliseconds);
}

int Database::busyTimeout() const { return busyTimeout_; }

namespace {
// A static inside a function is built on the first call, so a setter works even while other files'
// static objects are still being initialised. The other slots below follow the same pattern.
Database::BusyWaitObserver& observerSlot()
{
    static Database::BusyWaitObserver observer;
    return observer;
}
} // namespace

void Database::setBusyWaitObserver(BusyWaitObserver observer) { observerSlot() = std::move(observer); }

const Database::BusyWaitObserver& Database::busyWaitObserver() { return observerSlot(); }

namespace {
Database::BusyWaiter& waiterSlot()
{
    static Database::BusyWaiter waiter;
    return waiter;
}
QString& stationNameSlot()
{
    static QString name;
    return name;
}
} // namespace

void Database::setBusyWaiter(BusyWaiter waiter) { waiterSlot() = std::move(waiter); }

namespace {
Database::StayingWaitGuard& stayingGuardSlot()
{
    static Database::StayingWaitGuard guard;
    return guard;
}
} // namespace

void Database::setStayingWaitGuard(StayingWaitGuard guard) { stayingGuardSlot() = std::move(guard); }

const Database::StayingWaitGuard& Database::stayingWaitGuard() { return stayingGuardSlot(); }

const Database::BusyWaiter& Database::busyWaiter() { return waiterSlot(); }

void Database::setStationName(const QString& name) { stationNameSlot() = name; }

QString Database::stationName() { return stationNameSlot(); }

Connection& Database::connection()
{
    if (conn_)
        return *conn_;
    if (path_.isEmpty())
        throw Error(QStringLiteral("The database %1 has no folder.").arg(name_), ErrorCode::NotFound);
    if (!QFileInfo(path_).isDir())
        throw Error(QStringLiteral("The folder %1 does not exist.").arg(path_), ErrorCode::NotFound);
    const QString file = filePath();
    std::shared_ptr<Connection> c;
    {
        const QMutexLocker hold(&registry().lock);
        auto& conns = registry().connections;
        // A file never opened and one whose connection has expired both give null here, and both
        // get a new connection. Creating it under the lock keeps two threads from making one each
        // for the same file.
        c = conns.value(file).lock();
        if (!c) {
            c = std::make_shared<Connection>(file, busyTimeout_);
            conns.insert(file, c);
        }
    }
    // Its first statements read the file and may wait for another
    // station's lock: outside the registry's lock, so the wait can leave
    // the thread.
    c->start();
    // Stored only after start() has succeeded. If it throws, conn_ stays null and the next call
    // tries again.
    conn_ = c;
    return *conn_;
}

int Database::execSql(const QString& sql, const QVariantList& params)
{
    checkNoDbSuffix(sql);
    Connection& c = connection();
    const int n = c.exec(sql, params);
    // The bump follows exec(), so a statement that throws bumps nothing. When no table name can be
    // taken from the SQL, everything is bumped, so that no change is missed.
    const QString t = writtenTable(sql);
    if (t.isEmpty())
        c.bumpAll();
    else
        c.bumpTable(t);
    return n;
}

// Returns the first column of the first row, and an invalid QVariant when there is no row. Further
// rows are not read.
QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    checkNoDbSuffix(sql);
    Stmt st = connection().prepare(sql);
    st.bindAll(params);
    if (!st.step())
        return QVariant();
    return st.raw(0);
}

bool Database::tableExists(const QString& tableName) { return !canonicalTableName(tableName).isEmpty(); }

// Lets the lookups below answer "no tables" without opening a connection. It is false when the
// folder is unset or missing, so that connection() gets to report that error.
bool Database::fileAbsent() const
{
    if (conn_ || path_.isEmpty() || !QFileInfo(path_).isDir())
        return false;
    const QString file = filePath();
    {
        const QMutexLocker hold(&registry().lock);
        // A live connection from another Database counts as present, whatever is on disk.
        if (registry().connections.value(file).lock())
            return false;
    }
    return !QFileInfo::exists(file);
}

// Returns the name as stored in the database, so "orders.db" finds "Orders", or empty when there
// is none. A folder in the argument is dropped, not searched. NOCASE folds only ASCII letters.
QString Database::canonicalTableName(const QString& tableName)
{
    const QString n = tableNameOf(tableName);
    if (n.isEmpty() || fileAbsent())
        return QString();
    Stmt st = connection().prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    st.bind(1, n);
    return st.step() ? st.text(0) : QString();
}

QStringList Database::tableNames()
{
    QStringList out;
    if (fileAbsent())
        return out;
    Stmt st = connection().prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name NOT LIKE 'plovan_%' ORDER BY name"));
    while (st.step())
        out << st.text(0);
    return out;
}

bool Database::inTransaction() const { return conn_ && conn_->depth() > 0; }

// Returns a copy, so a caller can close datasets while going through the list.
QList<DataSet*> Database::openDataSets() const { return open_; }

// Attaching twice has no effect. The list keeps the order of attachment, which setPath() relies on
// for closing and reopening.
void Database::attach(DataSet* ds)
{
    if (!open_.contains(ds))
        open_.append(ds);
}

void Database::detach(DataSet* ds) { open_.removeAll(ds); }

} // namespace db
