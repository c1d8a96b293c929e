#include "platform/db/LockWait_p.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace db {

namespace {

qint64 lockWaitClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The longest sleep between two tries for a lock: a commit of another
// station takes a few to some tens of milliseconds.
constexpr int MaxBackOffMs = 24;
// How long a station that has just committed lets the file be while another
// waits: two of the waiters' longest sleeps, so one of them looks meanwhile.
constexpr int MaxYieldMs = 2 * MaxBackOffMs + 2;

int backOffMs(int count)
{
    const int step = std::min(1 << std::min(count, 5), MaxBackOffMs);
    return step / 2 + int(QRandomGenerator::global()->bounded(step / 2 + 1));
}

// A lock on the first byte of a side file: F_RDLCK, F_WRLCK or F_UNLCK.
struct flock firstByte(short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    return fl;
}

// The bytes SQLite locks in a database file (its Unix file locking): the
// pending byte (a writer about to commit), the reserved byte (a writer)
// and the shared range (readers; written whole by a committing writer).
constexpr qint64 PendingByte = 0x40000000;
constexpr qint64 ReservedByte = PendingByte + 1;
constexpr qint64 SharedFirst = PendingByte + 2;
constexpr qint64 SharedLast = SharedFirst + 510 - 1;

// A lock another process holds on a database file, as the system lists it.
struct HeldLock {
    qint64 pid = 0;
    bool write = false;
    qint64 first = 0, last = 0;
    bool covers(qint64 from, qint64 to) const { return first <= to && last >= from; }
};

// The locks other processes of this machine hold on `file`, from the
// system's lock table (/proc/locks): read without opening the database
// file, whose closing would let go of this process's own locks on it.
// False when the table cannot be read.
bool heldLocks(const QString& file, QList<HeldLock>& locks)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return false;
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray inode = QByteArray::number(qulonglong(major(st.st_dev)), 16).rightJustified(2, '0') + ':' +
                             QByteArray::number(qulonglong(minor(st.st_dev)), 16).rightJustified(2, '0') + ':' +
                             QByteArray::number(qulonglong(st.st_ino));
    const qint64 self = ::getpid();
    for (const QByteArray& line : table.readAll().split('\n')) {
        // "1: POSIX  ADVISORY  WRITE 4711 08:01:1234 1073741825 1073741825";
        // a waiter's line has "->" after the number.
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 8 || f[1] == "->" || (f[1] != "POSIX" && f[1] != "OFDLCK") || f[5] != inode)
            continue;
        HeldLock held;
        held.pid = f[4].toLongLong();
        held.write = f[3] == "WRITE";
        held.first = f[6].toLongLong();
        held.last = f[7] == "EOF" ? std::numeric_limits<qint64>::max() : f[7].toLongLong();
        if (held.pid != self)
            locks << held;
    }
    return true;
}

// Whether `lock` keeps a writer out: the reserved byte held, or a write
// lock on the pending byte or the shared range.
bool keepsWriterOut(const HeldLock& lock)
{
    return lock.covers(ReservedByte, ReservedByte) || (lock.write && lock.covers(PendingByte, SharedLast));
}

// The station's note in "<file>-writer": who began the last transaction.
struct WriterNote {
    qint64 pid = 0;
    QString machine, station;
};
constexpr int WriterNoteBytes = 256;
constexpr const char* WriterNoteTag = "plovan writer";

bool readWriterNote(const QString& file, WriterNote& note)
{
    QFile f(file + QStringLiteral("-writer"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.read(WriterNoteBytes).split('\n');
    if (lines.size() < 4 || lines[0] != WriterNoteTag)
        return false;
    note.pid = lines[1].toLongLong();
    note.machine = QString::fromUtf8(lines[2]);
    note.station = QString::fromUtf8(lines[3]).trimmed();
    return note.pid > 0;
}

// The program a process of this machine runs ("sqlite3"), or empty.
QString programOf(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
}

} // namespace

LockWait::LockWait(Connection& owner, const QString& file, int boundMs)
    : owner_(owner), file_(file), boundMs_(boundMs)
{
}

LockWait::~LockWait()
{
    if (waitFd_ >= 0)
        ::close(waitFd_);
    if (writerFd_ >= 0)
        ::close(writerFd_);
}

LockWait::Call::Call(LockWait& wait, bool retryable, sqlite3_stmt* statement) : wait_(wait), outer_(wait.state_)
{
    own_.retryable = retryable;
    own_.statement = statement;
    wait_.state_ = &own_;
}

LockWait::Call::~Call()
{
    // Still announced: the wait ended with the lock got, not timed out.
    if (own_.announced)
        wait_.markTurnTaken();
    wait_.end(own_);
    wait_.state_ = outer_;
    // The call whose wait was handed over waits on: told again.
    if (outer_ && outer_->shown)
        wait_.show();
}

bool LockWait::Call::waitedElsewhere(int rc)
{
    State& s = own_;
    if ((rc & 0xff) != SQLITE_BUSY || !s.handedOver)
        return false;
    s.handedOver = false;
    ++s.attempts;
    const QString file = wait_.file_;
    const int attempt = s.attempts;
    const bool whole = s.statement && !sqlite3_stmt_readonly(s.statement);
    Database::busyWaiter().wait([file, attempt, whole] { Pause(file, attempt, whole); });
    return true;
}

int LockWait::onBusy(void* self, int count)
{
    auto* w = static_cast<LockWait*>(self);
    const qint64 now = lockWaitClockMs();
    // A call straight into SQLite (not through a Call) waits on its thread,
    // each statement's wait its own.
    if (!w->state_ && count == 0)
        w->end(w->loose_);
    State& s = w->state_ ? *w->state_ : w->loose_;
    if (s.startedMs < 0)
        s.startedMs = now;
    if (count == 0) {
        s.attemptStartedMs = now;
        s.handOver = w->mayHandOver(s);
        // A thread whose waits leave it that sleeps here all the same, or a
        // wait that could leave no thread, stays.
        s.stays = !s.handOver &&
                  (WaitsLeaveThisThread() || !s.retryable || !w->owner_.mayWaitOffThread(s.statement));
    }
    const qint64 waited = now - s.startedMs;
    if (waited >= w->boundMs_) {
        w->end(s);
        return 0;
    }
    if (!s.announced) {
        const int fd = w->waitFile(true);
        struct flock fl = firstByte(F_RDLCK);
        s.announced = fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0;
    }
    if (!s.shown && waited >= Database::BusyWaitShownAfterMs) {
        s.shown = true;
        w->show();
    }
    // A first run waits here a little (another station's commit takes
    // some milliseconds); a run again after a wait elsewhere met a lock
    // taken anew, and goes back to waiting there at once.
    if (s.handOver && now - s.attemptStartedMs >= (s.attempts > 0 ? 0 : HandOverAfterMs)) {
        s.handedOver = true;
        return 0;
    }
    if (s.stays && !s.guarded && now - s.attemptStartedMs >= HandOverAfterMs)
        w->guardStaying(s);
    const qint64 sleep = std::min<qint64>(backOffMs(count), w->boundMs_ - waited);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max<qint64>(sleep, 1)));
    return 1;
}

void LockWait::guardStaying(State& s)
{
    s.guarded = true;
    const Database::StayingWaitGuard& guard = Database::stayingWaitGuard();
    if (!guard)
        return;
    Database::StayingWait wait;
    wait.file = file_;
    wait.statement = s.statement ? QString::fromUtf8(sqlite3_sql(s.statement)).simplified()
                     : s.retryable ? QStringLiteral("(the schema read by a prepare)")
                                   : QStringLiteral("(a call straight into SQLite)");
    wait.why = s.retryable ? owner_.whyWaitStays(s.statement)
                           : QStringLiteral("where it cannot run again from its start");
    wait.caller = Transaction::callerOnThisThread();
    guard(wait);
}

bool LockWait::WaitsLeaveThisThread()
{
    const Database::BusyWaiter& waiter = Database::busyWaiter();
    return waiter.takesThisThread && waiter.wait && waiter.takesThisThread();
}

bool LockWait::OnTheWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return WaitsLeaveThisThread() || (app && QThread::currentThread() == app->thread());
}

bool LockWait::mayHandOver(const State& s) const
{
    return s.retryable && WaitsLeaveThisThread() && owner_.mayWaitOffThread(s.statement);
}

void LockWait::show()
{
    if (const auto& observer = Database::busyWaitObserver()) {
        const Database::BusyWait wait{file_, HolderOf(file_)};
        observer(&wait);
    }
}

void LockWait::end(State& s)
{
    if (s.announced) {
        s.announced = false;
        struct flock fl = firstByte(F_UNLCK);
        ::fcntl(waitFd_, F_SETLK, &fl);
    }
    if (s.shown) {
        s.shown = false;
        if (const auto& observer = Database::busyWaitObserver())
            observer(nullptr);
    }
    s.startedMs = -1;
}

int LockWait::waitFile(bool create)
{
    if (waitFd_ < 0)
        waitFd_ = ::open(QFile::encodeName(file_ + QStringLiteral("-wait")).constData(),
                         O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    return waitFd_;
}

quint64 LockWait::turnMark(int fd)
{
    quint64 mark = 0;
    return ::pread(fd, &mark, sizeof mark, 0) == ssize_t(sizeof mark) ? mark : 0;
}

void LockWait::markTurnTaken()
{
    // A new value each time, so that a committer sees a change even when two
    // waiters write at once. Left unwritten, a committer yields its full
    // time: slower, never wrong.
    const quint64 mark = QRandomGenerator::global()->generate64() | 1;
    [[maybe_unused]] const ssize_t written = ::pwrite(waitFd_, &mark, sizeof mark, 0);
}

void LockWait::waitForTurnTaken(int fd, quint64 markBefore, qint64 untilMs)
{
    for (bool first = true; lockWaitClockMs() < untilMs; first = false) {
        // Our own lock does not show here: only another process's.
        struct flock fl = firstByte(F_WRLCK);
        if (::fcntl(fd, F_GETLK, &fl) != 0 || fl.l_type == F_UNLCK)
            return;
        // One waiter had its turn: the others wait for it now, not for us.
        if (!first && turnMark(fd) != markBefore)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void LockWait::Committed()
{
    owedUntilMs_ = -1;
    const int fd = waitFile(false);
    if (fd < 0)
        return;
    const quint64 markBefore = turnMark(fd);
    const qint64 until = lockWaitClockMs() + MaxYieldMs;
    if (WaitsLeaveThisThread()) {
        owedUntilMs_ = until;
        owedMark_ = markBefore;
        return;
    }
    waitForTurnTaken(fd, markBefore, until);
}

void LockWait::GiveOwedTurn(sqlite3_stmt* statement)
{
    const qint64 until = std::exchange(owedUntilMs_, -1);
    if (until < 0 || lockWaitClockMs() >= until)
        return;
    // Where the wait cannot leave the thread the turn is not given: the
    // window thread never waits for it.
    const int fd = waitFd_;
    const quint64 markBefore = owedMark_;
    const Database::BusyWaiter& waiter = Database::busyWaiter();
    if (fd < 0 || !waiter.wait || !owner_.mayWaitOffThread(statement))
        return;
    struct flock fl = firstByte(F_WRLCK);
    if (::fcntl(fd, F_GETLK, &fl) != 0 || fl.l_type == F_UNLCK)
        return;
    waiter.wait([fd, markBefore, until] { waitForTurnTaken(fd, markBefore, until); });
}

void LockWait::NoteWriter()
{
    if (writerFd_ < 0)
        writerFd_ = ::open(QFile::encodeName(file_ + QStringLiteral("-writer")).constData(),
                           O_RDWR | O_CLOEXEC | O_CREAT, 0666);
    if (writerFd_ < 0)
        return; // a folder that cannot be written: the waiters name no station
    QByteArray note = QByteArray(WriterNoteTag) + '\n' + QByteArray::number(qint64(::getpid())) + '\n' +
                      QSysInfo::machineHostName().toUtf8().left(64) + '\n' + Database::stationName().toUtf8().left(64) +
                      '\n';
    note = note.leftJustified(WriterNoteBytes, ' ', true);
    [[maybe_unused]] const ssize_t written = ::pwrite(writerFd_, note.constData(), size_t(note.size()), 0);
}

QString LockWait::HolderOf(const QString& file)
{
    QList<HeldLock> locks;
    heldLocks(file, locks);
    // The writer first, then a committer, then a reader.
    const auto rank = [](const HeldLock& l) {
        return l.covers(ReservedByte, ReservedByte) ? 0 : keepsWriterOut(l) ? 1 : 2;
    };
    const auto first = std::min_element(locks.cbegin(), locks.cend(),
                                        [&rank](const HeldLock& a, const HeldLock& b) { return rank(a) < rank(b); });
    const qint64 pid = first != locks.cend() ? first->pid : 0;
    WriterNote note;
    const bool noted = readWriterNote(file, note);
    const bool notedHere = noted && note.machine == QSysInfo::machineHostName();
    if (pid > 0 && notedHere && note.pid == pid && !note.station.isEmpty())
        return QStringLiteral("station %1 (process %2)").arg(note.station).arg(pid);
    if (pid > 0) {
        const QString program = programOf(pid);
        return program.isEmpty() ? QStringLiteral("process %1 on this machine").arg(pid)
                                 : QStringLiteral("%1 (process %2) on this machine").arg(program).arg(pid);
    }
    if (noted && !notedHere && !note.station.isEmpty())
        return QStringLiteral("station %1 on machine %2").arg(note.station, note.machine);
    return QStringLiteral("another program");
}

void LockWait::Pause(const QString& file, int attempt, bool whole)
{
    const auto keepsOut = [whole](const HeldLock& lock) {
        return keepsWriterOut(lock) || (whole && lock.covers(PendingByte, SharedLast));
    };
    // Longer the more often the lock was found taken again: a holder the
    // lock table does not show (on another machine) is not asked for in a
    // tight loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(4 * attempt, 100) + backOffMs(3)));
    const qint64 until = lockWaitClockMs() + PauseSliceMs;
    while (lockWaitClockMs() < until) {
        QList<HeldLock> locks;
        // A lock table that cannot be read (or a holder on another machine,
        // which it does not list) leaves the slice to pass.
        if (heldLocks(file, locks) && std::none_of(locks.cbegin(), locks.cend(), keepsOut))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
}

} // namespace db
