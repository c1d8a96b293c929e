#pragma once

// Internal to the table layer: how one connection waits for another
// process's lock on its database file. Not for use outside platform/db.

#include <QString>
#include <QtGlobal>

struct sqlite3_stmt;

namespace db {

class Connection;

// The waits of one connection for another process's lock on its file.
//
// SQLite's busy handler (onBusy) sleeps with a growing, jittered back-off
// and lets SQLite try again, until the wait reaches the bound: a short
// write that meets the lock retries before it tells anyone. A wait longer
// than Database::BusyWaitShownAfterMs is told to the busy-wait observer,
// with who holds the lock (HolderOf), and told again when it ends.
//
// Off the thread: where the program takes a thread's waits elsewhere
// (Database::setBusyWaiter: the window thread's, through its one waiting
// rule) and the statement can simply run again (nothing of it done, no
// transaction open on the thread, no other statement of the connection at
// work), the handler gives up after HandOverAfterMs; the call then waits
// through the waiter until the lock looks free (Pause, on a worker) and
// runs the statement again, as often as needed up to the same bound. So
// that a transaction of the window thread never waits inside (its events
// may not run while it is open), it takes the whole lock at its BEGIN,
// where its wait can leave; a read block takes its read lock before its
// BEGIN. A transaction of any other thread takes the write lock only, and
// its COMMIT waits for the other stations' reads where it is.
// A wait that cannot leave its thread all the same (another database's
// transaction open on the thread, a statement of the connection stepping
// beside it), and any wait of a thread whose waits leave it that sleeps
// here rather than handing over, is told to the staying-wait guard once it
// has lasted HandOverAfterMs (Database::setStayingWaitGuard), naming the
// statement, why it stays and the transaction's caller: no wait sleeps in
// SQLite's handler on the window thread longer than that unseen.
//
// Turns: SQLite has no queue, and a station committing in a loop would
// take the lock again before a sleeping waiter looks. So a waiting station
// says so (a shared lock on the first byte of the side file "<database
// file>-wait"), and a station that has just committed gives the waiters
// the next turn before it takes the lock again. A waiter that got the
// lock writes a new mark into the side file, so the committer goes on as
// soon as one of them had its turn. A thread whose waits go elsewhere owes
// the turn (Committed) and gives it at its next statement that takes the
// lock (GiveOwedTurn), through the waiter like any wait of that statement;
// any other thread gives it at once, on the thread.
//
// The holder: a connection that takes the write lock for a transaction
// notes who it is (NoteWriter) in the side file "<database file>-writer":
// its process, machine and station. A waiter names the station from it,
// where the lock's own holder (the system's lock table, this machine's
// processes only) is that process or cannot be seen.
class LockWait {
    // The wait of one call into SQLite.
    struct State {
        bool retryable = false;
        sqlite3_stmt* statement = nullptr;
        qint64 startedMs = -1;       // when the call first met the lock
        qint64 attemptStartedMs = 0; // when this run of the statement met it
        int attempts = 0;            // waits handed over so far
        bool handOver = false;       // this run may hand its wait over
        bool handedOver = false;     // ... and has
        bool announced = false;      // the side file's lock says this station waits
        bool shown = false;          // the observer was told
        bool stays = false;          // this run cannot leave the thread
        bool guarded = false;        // ... and the staying-wait guard was told
    };

public:
    LockWait(Connection& owner, const QString& file, int boundMs);
    ~LockWait();
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

    void setBound(int ms) { boundMs_ = ms; }
    int bound() const { return boundMs_; }

    // One call into SQLite that may meet the lock, from its start to its
    // end (however it ends): `retryable` for a statement that can run
    // again from its beginning (`statement`: the one at work, or none for
    // a prepare). Its end ends the wait: the turn marked taken when the
    // lock was got, the observer told. A call made while another one's
    // wait is handed over (an event run meanwhile) keeps a wait of its own.
    class Call {
    public:
        Call(LockWait& wait, bool retryable, sqlite3_stmt* statement = nullptr);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        // After the call into SQLite failed with `rc`: true when the
        // handler handed the wait over and it has been waited out elsewhere
        // (run the statement again), false when the call has failed.
        bool waitedElsewhere(int rc);

    private:
        LockWait& wait_;
        State own_;
        State* outer_;
    };

    // SQLite's busy handler (`self`: the LockWait).
    static int onBusy(void* self, int count);

    // Whether the program takes the calling thread's waits elsewhere
    // (Database::setBusyWaiter: the window thread's).
    static bool WaitsLeaveThisThread();
    // Whether the calling thread is the program's window thread (the
    // application's, or one whose waits leave it): where the events a
    // transaction must not see run.
    static bool OnTheWindowThread();

    // After a commit: while another station waits, the waiters get the
    // next turn (see Turns above): owed where the thread's waits go
    // elsewhere, given at once on any other thread.
    void Committed();
    // Before `statement` (one that takes the write lock, at the start of
    // its run) goes on: gives a turn owed since the last commit, waiting
    // through the waiter, and forgets it.
    void GiveOwedTurn(sqlite3_stmt* statement);
    // Notes this process as the holder of the write lock just taken.
    void NoteWriter();

    // Who holds the lock on `file` now, in the clerk's words ("station
    // FRONT (process 4711)", "sqlite3 (process 4711) on this machine",
    // "station BACK on machine office-2"); "another program" when that
    // cannot be told.
    static QString HolderOf(const QString& file);
    // Blocks until the locks on `file` look free or PauseSliceMs has
    // passed, at least a back-off that grows with the `attempt` (the waits
    // handed over before): the wait a handed-over call runs on a worker.
    // A statement that takes the whole lock (`whole`: a write, BEGIN
    // EXCLUSIVE) waits for the readers too. Touches no connection.
    static void Pause(const QString& file, int attempt, bool whole);

    static constexpr int HandOverAfterMs = 40;
    static constexpr int PauseSliceMs = 250;

private:
    void end(State& s);
    void show();
    void guardStaying(State& s);
    // Lets the file be until one of the waiters had its turn or `untilMs`
    // has come (`markBefore`: the side file's mark at the commit).
    static void waitForTurnTaken(int fd, quint64 markBefore, qint64 untilMs);
    bool mayHandOver(const State& s) const;
    int waitFile(bool create);
    static quint64 turnMark(int fd);
    void markTurnTaken();

    Connection& owner_;
    QString file_;
    int boundMs_ = 0;
    State* state_ = nullptr; // of the call at work, or none
    State loose_; // of a call straight into SQLite
    int waitFd_ = -1;
    int writerFd_ = -1;
    // A turn owed to the waiters since the last commit: until when, and the
    // side file's mark then; untilMs < 0 when none is owed.
    qint64 owedUntilMs_ = -1;
    quint64 owedMark_ = 0;
};

} // namespace db
