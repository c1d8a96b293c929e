#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <optional>

namespace db {
class Database;
}

// One deal as the host has seen it, per host account (the company's host
// code) and control number.
struct HostDealRecord {
    QString account;   // host account code, upper case
    QString control;   // the deal's control number
    QString state;     // the host's state of the deal: "P" pending, "R" registered, "X" backed out, ... (free text)
    QString transType; // the transaction type of the last request
    QString reference; // the host's reference of the deal
    QMap<QString, QString> fees;      // fee name -> amount as text ("TitleFee" -> "100.00")
    QMap<QString, QString> inventory; // inventory kind -> number issued ("Plate" -> "1AB2345")
    QString lastRequest; // the last request text of the deal (no password travels in requests)
    QString lastAnswer;  // the last reply text the host gave for it
    QDateTime date;      // when the host last answered for the deal (UTC)
};

// The remote side's own records in the stand-in's state file: what the host
// knows per account, shared by every station and process on one stand-in
// folder.
//
// - Deals seen: one HostDealRecord per account and control number. The
//   stand-in records every accepted deal request (kind 0) by default; the
//   default answers of the transmit, recovery and inquiry conversations read
//   and update them here.
// - Pools: numbered items (plates, stickers, temporary tags, ...) the host
//   issues from, per account and pool name. Items leave a pool in the order
//   they were added and are issued once.
// - Records: keyed text values per account and collection, for any further
//   state the host side keeps (state records for inquiries, orders, ...).
//   The value is the caller's own format (plain text or JSON).
//
// Every method runs under the stand-in's process-wide lock, so the store may
// be used from any thread. Each method is its own transaction unless it runs
// inside transaction(), which makes the whole piece of work one transaction
// against other processes (BEGIN IMMEDIATE: a second station waits for it).
// Account codes are matched without regard to case and leading/trailing
// blanks; pool and collection names likewise.
class HostStore {
public:
    // The store in the stand-in's state file in `folder` (tables created on
    // first use).
    explicit HostStore(const QString& folder);

    // ---- transactions ------------------------------------------------------
    // Runs `work` as one transaction: committed when it returns, rolled back
    // when it throws (the exception passes on). Nests (inner calls are
    // savepoints).
    void transaction(const std::function<void()>& work);

    // ---- deals seen -----------------------------------------------------------
    std::optional<HostDealRecord> deal(const QString& account, const QString& control);
    // Inserts or replaces the record of (record.account, record.control).
    void putDeal(const HostDealRecord& record);
    // The account's deals, oldest answer first; with `state` non-empty only
    // those in that state; with valid dates only those answered in [from, to].
    QList<HostDealRecord> deals(const QString& account, const QString& state = QString(),
                                const QDateTime& from = QDateTime(), const QDateTime& to = QDateTime());

    // ---- pools --------------------------------------------------------------------
    // Appends items to the end of a pool (an item already in the pool is skipped).
    void addPoolItems(const QString& account, const QString& pool, const QStringList& items);
    // Issues the next free item of the pool to `issuedTo` (a control number or
    // any note); empty when the pool is exhausted.
    QString takeFromPool(const QString& account, const QString& pool, const QString& issuedTo = QString());
    // Puts an issued item back (it is issued again before later items).
    bool returnToPool(const QString& account, const QString& pool, const QString& item);
    int poolRemaining(const QString& account, const QString& pool);
    // Issues the item `item` of the pool to `issuedTo` when it is free; false
    // when the pool has no such item or it is issued already.
    bool issuePoolItem(const QString& account, const QString& pool, const QString& item, const QString& issuedTo);
    // Whether the pool has the item (issued or not).
    bool poolHasItem(const QString& account, const QString& pool, const QString& item);
    // Who an item was issued to; empty when free or unknown.
    QString poolItemIssuedTo(const QString& account, const QString& pool, const QString& item);

    // ---- records ----------------------------------------------------------------
    void setRecord(const QString& account, const QString& collection, const QString& key, const QString& value);
    std::optional<QString> record(const QString& account, const QString& collection, const QString& key);
    bool removeRecord(const QString& account, const QString& collection, const QString& key);
    // Keys of a collection in key order.
    QStringList recordKeys(const QString& account, const QString& collection);

    // The lock every stand-in object of this process takes around its state.
    static std::recursive_mutex& stateMutex();
    // Account, pool and collection names as stored.
    static QString normalName(const QString& name) { return name.trimmed().toUpper(); }

private:
    db::Database& db();
    void createTables();
    HostDealRecord readDeal(const QList<QVariant>& row) const;

    QString folder_;
    db::Database* db_ = nullptr;
};
