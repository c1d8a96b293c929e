#pragma once

#include <QString>

namespace db {

class Database;
class Connection;

// A transaction on a database's connection, RAII: commit() makes it durable;
// leaving the scope without commit() rolls it back. Transactions nest: the
// outermost one is BEGIN ... COMMIT, inner ones are savepoints (rolled back
// alone; their work is durable only when the outermost commits).
// All datasets and queries of the same database file take part, whatever alias
// they were opened through. Outside a transaction every post and delete is its
// own commit.
//
// Waits for another station, on the window thread (the application's, whose
// waits the program takes elsewhere, see Database): the outermost
// transaction takes the whole lock of its file at its BEGIN (BEGIN
// EXCLUSIVE), waiting for the other stations' writers and readers there,
// off the thread, so nothing inside it waits and its COMMIT goes through at
// once. The cost: the other stations' reads wait for it to end, so a long
// one (an import, a purge, a reference load, a migration, the nightly run's
// bulk work: all of them run on the window thread) keeps them waiting its
// whole length, told so in their status line, and past their busy time-out
// they fail. The rule for what runs inside: read and write only this
// database's tables (another database's statement would wait for its lock
// on the thread, inside the transaction), run no statement while a read of
// the same database is still handing out rows, and let no events run (the
// pump guard stops that). A wait that stays on the window thread all the
// same stops the program's debug build and the tests, naming the
// transaction by where it began.
// On any other thread (a worker, a program without windows) the outermost
// transaction takes the write lock only (BEGIN IMMEDIATE): the other
// stations read on while it runs, and its COMMIT waits on that thread for
// the reads under way. Either way, past the busy time-out the wait throws
// db::Error with ErrorCode::Busy: at the BEGIN nothing is done, and a COMMIT
// that failed has rolled the transaction back.
class Transaction {
public:
    // `begunIn`/`begunAt`/`begunBy`: where it begins (filled in at the
    // call), for the guards that name it.
    explicit Transaction(Database& database, const char* begunIn = __builtin_FILE(), int begunAt = __builtin_LINE(),
                         const char* begunBy = __builtin_FUNCTION());
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool active() const { return active_; }
    int depth() const { return depth_; } // 1 for the outermost

    // Where the calling thread's innermost transaction still open began
    // ("TDealStore::Save (TDealStore.cpp:120)"), or empty.
    static QString callerOnThisThread();

private:
    void leave();

    Database* db_;
    Connection* conn_ = nullptr;
    bool active_ = false;
    int depth_ = 0;
    QString caller_;
};

} // namespace db
