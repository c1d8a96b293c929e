#pragma once

namespace db {

class Database;
class Connection;

// A transaction on a database's connection, RAII: commit() makes it durable;
// leaving the scope without commit() rolls it back. Transactions nest: the
// outermost one is BEGIN IMMEDIATE ... COMMIT, inner ones are savepoints
// (rolled back alone; their work is durable only when the outermost commits).
// All datasets and queries of the same database file take part, whatever alias
// they were opened through. Outside a transaction every post and delete is its
// own commit.
//
// BEGIN IMMEDIATE and COMMIT wait for another process's lock with back-off up
// to the busy time-out (see Database); past it they throw db::Error with
// ErrorCode::Busy, and a COMMIT that failed has rolled the transaction back.
class Transaction {
public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool active() const { return active_; }
    int depth() const { return depth_; } // 1 for the outermost

private:
    Database* db_;
    Connection* conn_ = nullptr;
    bool active_ = false;
    int depth_ = 0;
};

} // namespace db
