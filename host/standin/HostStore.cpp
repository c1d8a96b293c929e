#include "host/standin/HostStore.h"

#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace {

using Rows = QList<QList<QVariant>>;

// Binds params by position from 0, so their order must follow the question marks in the SQL. The
// rows are copied out and the query closed before returning, so callers can run further statements
// while they walk the result.
Rows selectRows(db::Database& d, const QString& sql, const QVariantList& params) {
    Rows out;
    db::Query q(d);
    q.setSql(sql);
    for (int i = 0; i < params.size(); ++i)
        q.setParam(i, params.at(i));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        QList<QVariant> row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row << q.field(i).value();
        out << row;
    }
    q.close();
    return out;
}

// An empty map becomes a null string rather than "{}"; textToMap turns that back into an empty
// map, because empty text parses to an empty object.
QString mapToText(const QMap<QString, QString>& map) {
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it)
        o.insert(it.key(), it.value());
    return map.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QMap<QString, QString> textToMap(const QString& text) {
    QMap<QString, QString> map;
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    for (auto it = o.begin(); it != o.end(); ++it)
        map.insert(it.key(), it.value().toString());
    return map;
}

// The order is a contract: readDeal picks values by index 0 to 9 and putDeal binds its ten values
// in this same order, so a column added or moved here must change in both.
const char* const kDealColumns = "Account, Control, State, TransType, Reference, Fees, Inventory, LastRequest, "
                                 "LastAnswer, AnsweredAt";

} // namespace

// Recursive because the work run by transaction() calls other locking methods on the same thread;
// a plain mutex would deadlock there.
std::recursive_mutex& HostStore::stateMutex() {
    static std::recursive_mutex m;
    return m;
}

HostStore::HostStore(const QString& folder) : folder_(QDir::cleanPath(folder)) {
    std::lock_guard lock(stateMutex());
    QDir().mkpath(folder_);
    createTables();
}

// Looked up on first use and kept as a plain pointer that this class does not delete. It takes no
// lock itself, so call it only with stateMutex held.
db::Database& HostStore::db() {
    if (!db_)
        db_ = &db::Database::atPath(folder_);
    return *db_;
}

void HostStore::createTables() {
    db::Database& d = db();
    // IF NOT EXISTS leaves a table that is already there as it is, so a column added to this text
    // does not reach existing state files. The primary keys also make putDeal and setRecord
    // replace a row and addPoolItems skip a known item.
    d.execSql("CREATE TABLE IF NOT EXISTS HostDeals (Account TEXT NOT NULL, Control TEXT NOT NULL, State TEXT, "
              "TransType TEXT, Reference TEXT, Fees TEXT, Inventory TEXT, LastRequest TEXT, LastAnswer TEXT, "
              "AnsweredAt INTEGER, PRIMARY KEY (Account, Control))");
    d.execSql("CREATE TABLE IF NOT EXISTS HostPools (Account TEXT NOT NULL, Pool TEXT NOT NULL, Seq INTEGER, "
              "Item TEXT NOT NULL, IssuedTo TEXT, Issued INTEGER, PRIMARY KEY (Account, Pool, Item))");
    d.execSql("CREATE TABLE IF NOT EXISTS HostRecords (Account TEXT NOT NULL, Collection TEXT NOT NULL, "
              "RecordKey TEXT NOT NULL, Value TEXT, PRIMARY KEY (Account, Collection, RecordKey))");
}

void HostStore::transaction(const std::function<void()>& work) {
    // Declared before the transaction object, so the lock is released last and a commit or
    // rollback finishes while it is still held.
    std::lock_guard lock(stateMutex());
    db::Transaction t(db());
    work();
    t.commit();
}

// ---- deals ----------------------------------------------------------------------

HostDealRecord HostStore::readDeal(const QList<QVariant>& r) const {
    HostDealRecord d;
    d.account = r.value(0).toString();
    d.control = r.value(1).toString();
    d.state = r.value(2).toString();
    d.transType = r.value(3).toString();
    d.reference = r.value(4).toString();
    d.fees = textToMap(r.value(5).toString());
    d.inventory = textToMap(r.value(6).toString());
    d.lastRequest = r.value(7).toString();
    d.lastAnswer = r.value(8).toString();
    // A null time leaves the date invalid instead of turning it into 1970.
    if (!r.value(9).isNull())
        d.date = QDateTime::fromMSecsSinceEpoch(r.value(9).toLongLong(), QTimeZone::utc());
    return d;
}

std::optional<HostDealRecord> HostStore::deal(const QString& account, const QString& control) {
    std::lock_guard lock(stateMutex());
    const Rows rows = selectRows(db(), QStringLiteral("SELECT %1 FROM HostDeals WHERE Account = ? AND Control = ?")
                                           .arg(QLatin1String(kDealColumns)),
                                 {normalName(account), control.trimmed()});
    if (rows.isEmpty())
        return std::nullopt;
    return readDeal(rows.first());
}

void HostStore::putDeal(const HostDealRecord& r) {
    std::lock_guard lock(stateMutex());
    // A record without a valid date is stamped with the current time. The whole row is replaced
    // below, so a caller that changes one field must read the deal first and pass the rest back.
    const QDateTime at = r.date.isValid() ? r.date : plat::clock().now().toUTC();
    db().execSql(QStringLiteral("INSERT OR REPLACE INTO HostDeals (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                     .arg(QLatin1String(kDealColumns)),
                 {normalName(r.account), r.control.trimmed(), r.state, r.transType, r.reference, mapToText(r.fees),
                  mapToText(r.inventory), r.lastRequest, r.lastAnswer, at.toMSecsSinceEpoch()});
}

QList<HostDealRecord> HostStore::deals(const QString& account, const QString& state, const QDateTime& from,
                                       const QDateTime& to) {
    std::lock_guard lock(stateMutex());
    QString sql = QStringLiteral("SELECT %1 FROM HostDeals WHERE Account = ?").arg(QLatin1String(kDealColumns));
    QVariantList params{normalName(account)};
    // Each optional condition adds its question mark and its value together, which keeps the two
    // in step. The state is compared as given, without trimming or a change of case.
    if (!state.isEmpty()) {
        sql += " AND State = ?";
        params << state;
    }
    if (from.isValid()) {
        sql += " AND AnsweredAt >= ?";
        params << from.toMSecsSinceEpoch();
    }
    if (to.isValid()) {
        sql += " AND AnsweredAt <= ?";
        params << to.toMSecsSinceEpoch();
    }
    sql += " ORDER BY AnsweredAt, Control";
    QList<HostDealRecord> out;
    for (const auto& r : selectRows(db(), sql, params))
        out << readDeal(r);
    return out;
}

// ---- pools ------------------------------------------------------------------------

void HostStore::addPoolItems(const QString& account, const QString& pool, const QStringList& items) {
    transaction([&] {
        qint64 seq = db().scalar("SELECT IFNULL(MAX(Seq), 0) FROM HostPools WHERE Account = ? AND Pool = ?",
                                 {normalName(account), normalName(pool)})
                         .toLongLong();
        // The number rises for each item that is not blank, even one that INSERT OR IGNORE then
        // skips. With a highest Seq of 3, the new items A, A, B get 4, nothing and 6; takeFromPool
        // uses only the order, so the gap does not matter.
        for (const QString& item : items) {
            if (item.trimmed().isEmpty())
                continue;
            db().execSql("INSERT OR IGNORE INTO HostPools (Account, Pool, Seq, Item, IssuedTo, Issued) "
                         "VALUES (?, ?, ?, ?, NULL, 0)",
                         {normalName(account), normalName(pool), ++seq, item.trimmed()});
        }
    });
}

QString HostStore::takeFromPool(const QString& account, const QString& pool, const QString& issuedTo) {
    QString item;
    transaction([&] {
        // Picking the item and marking it share one transaction; otherwise two processes could
        // read the same free item. addPoolItems drops blank items, so an empty text can stand for
        // an exhausted pool.
        item = db().scalar("SELECT Item FROM HostPools WHERE Account = ? AND Pool = ? AND Issued = 0 "
                           "ORDER BY Seq LIMIT 1",
                           {normalName(account), normalName(pool)})
                   .toString();
        if (!item.isEmpty())
            db().execSql("UPDATE HostPools SET Issued = 1, IssuedTo = ? WHERE Account = ? AND Pool = ? AND Item = ?",
                         {issuedTo, normalName(account), normalName(pool), item});
    });
    return item;
}

bool HostStore::returnToPool(const QString& account, const QString& pool, const QString& item) {
    std::lock_guard lock(stateMutex());
    // Seq stays as it was, so the item returns to its old place in the queue. The test on Issued
    // gives false for an item that is free or unknown.
    return db().execSql("UPDATE HostPools SET Issued = 0, IssuedTo = NULL WHERE Account = ? AND Pool = ? AND "
                        "Item = ? AND Issued = 1",
                        {normalName(account), normalName(pool), item.trimmed()}) > 0;
}

int HostStore::poolRemaining(const QString& account, const QString& pool) {
    std::lock_guard lock(stateMutex());
    return db().scalar("SELECT COUNT(*) FROM HostPools WHERE Account = ? AND Pool = ? AND Issued = 0",
                       {normalName(account), normalName(pool)})
        .toInt();
}

bool HostStore::issuePoolItem(const QString& account, const QString& pool, const QString& item,
                              const QString& issuedTo) {
    std::lock_guard lock(stateMutex());
    // Test and update are one statement, so of two callers asking for the same free item only one
    // gets true.
    return db().execSql("UPDATE HostPools SET Issued = 1, IssuedTo = ? WHERE Account = ? AND Pool = ? AND Item = ? "
                        "AND Issued = 0",
                        {issuedTo, normalName(account), normalName(pool), item.trimmed()}) > 0;
}

bool HostStore::poolHasItem(const QString& account, const QString& pool, const QString& item) {
    std::lock_guard lock(stateMutex());
    return db().scalar("SELECT COUNT(*) FROM HostPools WHERE Account = ? AND Pool = ? AND Item = ?",
                       {normalName(account), normalName(pool), item.trimmed()})
               .toInt() > 0;
}

QString HostStore::poolItemIssuedTo(const QString& account, const QString& pool, const QString& item) {
    std::lock_guard lock(stateMutex());
    // An item issued with an empty note gives an empty text too, so an empty result alone does not
    // show that the item is free.
    return db().scalar("SELECT IssuedTo FROM HostPools WHERE Account = ? AND Pool = ? AND Item = ? AND Issued = 1",
                       {normalName(account), normalName(pool), item.trimmed()})
        .toString();
}

// ---- records ----------------------------------------------------------------------

void HostStore::setRecord(const QString& account, const QString& collection, const QString& key,
                          const QString& value) {
    std::lock_guard lock(stateMutex());
    // Only account and collection are normalized; the key is stored as given, so callers must
    // bring it to one spelling themselves.
    db().execSql("INSERT OR REPLACE INTO HostRecords (Account, Collection, RecordKey, Value) VALUES (?, ?, ?, ?)",
                 {normalName(account), normalName(collection), key, value});
}

std::optional<QString> HostStore::record(const QString& account, const QString& collection, const QString& key) {
    std::lock_guard lock(stateMutex());
    const Rows rows = selectRows(db(), "SELECT Value FROM HostRecords WHERE Account = ? AND Collection = ? AND "
                                       "RecordKey = ?",
                                 {normalName(account), normalName(collection), key});
    // No row gives nullopt, while a stored empty value gives an empty string, so callers can tell
    // the two apart.
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(0).toString();
}

bool HostStore::removeRecord(const QString& account, const QString& collection, const QString& key) {
    std::lock_guard lock(stateMutex());
    return db().execSql("DELETE FROM HostRecords WHERE Account = ? AND Collection = ? AND RecordKey = ?",
                        {normalName(account), normalName(collection), key}) > 0;
}

QStringList HostStore::recordKeys(const QString& account, const QString& collection) {
    std::lock_guard lock(stateMutex());
    QStringList keys;
    for (const auto& r : selectRows(db(), "SELECT RecordKey FROM HostRecords WHERE Account = ? AND Collection = ? "
                                          "ORDER BY RecordKey",
                                    {normalName(account), normalName(collection)}))
        keys << r.value(0).toString();
    return keys;
}
