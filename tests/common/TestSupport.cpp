/*
 * Waits, widget descriptions, temporary data roots and odd file system entries for the tests are
 * built here. A wait is a loop around EventWait::next, which handles events and uses up a budget
 * of ticks until the budget is gone or the running test has ended its waits. A TempDataRoot
 * redirects two environment variables for its lifetime and puts them back when destroyed, after
 * dropping the process-wide state tied to its folder. The file helpers mostly report failure by
 * their return value and leave the assertion to the caller.
 */
#include "tests/common/TestSupport.h"

#include "core/config/TQELIniFile.h"
#include "host/exchange/HostLink.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QStringList>
#include <QSysInfo>
#include <QThread>
#include <QTimeZone>
#include <QWidget>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace testing_support {

// Counts down in timer events, so the budget shrinks only while events are being handled. Its
// events also wake the blocking processEvents call in next().
class EventWait::Ticker : public QObject {
public:
    explicit Ticker(int* ticksLeft) : ticksLeft_(ticksLeft) { startTimer(10); }

protected:
    void timerEvent(QTimerEvent*) override { --*ticksLeft_; }

private:
    int* ticksLeft_;
};

// Rounds up to whole ticks of 10 ms: a scaled bound of 25 ms gives (25 + 9) / 10 = 3 ticks, and 0
// gives none.
EventWait::EventWait(int ms) : ticksLeft_((scaledBound(ms) + 9) / 10) {
    // A Qt timer cannot start in a thread without an event dispatcher, so there next() counts by
    // itself.
    if (QThread::currentThread()->eventDispatcher())
        ticker_ = std::make_unique<Ticker>(&ticksLeft_);
}

// Defined here because destroying the ticker needs the complete Ticker type, which only this
// source file has.
EventWait::~EventWait() = default;

namespace {

// The test whose waits were ended (endWaitsOfThisTest).
const ::testing::TestInfo* waitsEndedIn = nullptr;

} // namespace

// Remembers the running test rather than a flag, so the mark lapses without a reset when another
// test starts.
void endWaitsOfThisTest() { waitsEndedIn = ::testing::UnitTest::GetInstance()->current_test_info(); }

bool waitsOfThisTestEnded() {
    // The first check matters outside a test, where the current test is null and would equal an
    // unset mark.
    return waitsEndedIn && waitsEndedIn == ::testing::UnitTest::GetInstance()->current_test_info();
}

bool EventWait::next() {
    if (ticksLeft_ <= 0)
        return false;
    // Events already pending are still handled once, so a caller's last look at its condition is
    // not behind them.
    if (waitsOfThisTestEnded()) {
        QCoreApplication::processEvents();
        return false;
    }
    if (!ticker_) {
        QTest::qWait(10);
        --ticksLeft_;
        return true;
    }
    // Blocks until something happens instead of spinning; the ticker guarantees an event about
    // every 10 ms, so the wait cannot outlast its budget for lack of events.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // processEvents does not itself deliver deferred deletions, so without this an object given to
    // deleteLater could outlive the whole wait.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

namespace {

// A libzip source of `size` zero bytes.
struct Zeros {
    zip_uint64_t size = 0;
    // Read position, never beyond `size`, so the subtraction in the read step cannot wrap around.
    zip_uint64_t at = 0;
    zip_error_t error{};
};

// Callback through which libzip pulls the entry's data, making the bytes on demand so that a huge
// entry needs no buffer of its size.
zip_int64_t zerosSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* z = static_cast<Zeros*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        z->at = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // With size 10000, at 8192 and length 8192 this gives 1808; the next read gives 0, which
        // libzip takes as the end.
        const zip_uint64_t n = std::min(length, z->size - z->at);
        std::memset(data, 0, n);
        z->at += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = z->size;
        // libzip ignores the size unless its bit is set in `valid`.
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&z->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&z->error);
        // The source owns its state once created, so this is where the state dies in the normal
        // course.
        delete z;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The -1 ends the variable argument list.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

} // namespace

// Gives class, object name and quoted title, leaving out what is empty, such as `QDialog login
// "Sign in"`. A null widget gives "none".
std::string describedWidget(const QWidget* w) {
    if (!w)
        return "none";
    std::string text = w->metaObject()->className();
    if (!w->objectName().isEmpty()) text += " " + w->objectName().toStdString();
    if (w->isWindow() && !w->windowTitle().isEmpty()) text += " \"" + w->windowTitle().toStdString() + "\"";
    return text;
}

std::string windowSystemSeen() {
    // Widgets may be touched only in the application's thread, so a failure reported from another
    // thread gets an empty text.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return {};
    QStringList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !(w->windowType() == Qt::ToolTip))
            shown << QString::fromStdString(describedWidget(w));
    if (shown.isEmpty())
        return {};
    QWidget* active = QApplication::activeWindow();
    std::string text = "active window " + describedWidget(active);
    // The active child window is told separately because an MDI child is not a top-level window
    // and activeWindow never names it.
    if (const auto* area = active ? active->findChild<QMdiArea*>() : nullptr)
        text += ", its active child window " +
                describedWidget(area->activeSubWindow() ? area->activeSubWindow()->widget() : nullptr);
    text += "; modal " + describedWidget(QApplication::activeModalWidget());
    text += "; popup " + describedWidget(QApplication::activePopupWidget());
    text += "; focus in " + describedWidget(QApplication::focusWidget());
    text += "; windows shown: " + shown.join(", ").toStdString();
    return text;
}

TempDataRoot::TempDataRoot() : TempDataRoot(QString()) {}

// The old values are read in the initializers, before the body overwrites them. A variable that
// was not set is kept as a null array, distinct from one set to nothing.
TempDataRoot::TempDataRoot(const QString& shared)
    : shared_(shared), oldCommon_(qgetenv("PLOVAN_COMMON_DATA")), oldRuntime_(qgetenv("XDG_RUNTIME_DIR")) {
    qputenv("PLOVAN_COMMON_DATA", path().toUtf8());
    QDir().mkpath(dir_.path() + "/run");
    // A runtime folder is expected to be open to its owner alone.
    QFile::setPermissions(dir_.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (dir_.path() + "/run").toUtf8());
}

TempDataRoot::~TempDataRoot() {
    // The configuration store and the host link made from the settings keep
    // their state in this folder: they go with it, so the next test of the
    // process makes its own.
    FreeIniFiles();
    resetHostLink();
    // So do the database aliases pointed into it: they point nowhere again.
    for (const char* name : {db::Database::BaseAlias, db::Database::TblsAlias, db::Database::CompanyAlias,
                             db::Database::InventoryAlias})
        if (db::Database* alias = db::Database::findAlias(QString::fromLatin1(name));
            alias && alias->path().startsWith(path()))
            alias->setPath(QString());
    // Null means the variable did not exist, so it is removed rather than set to an empty value.
    if (oldCommon_.isNull())
        qunsetenv("PLOVAN_COMMON_DATA");
    else
        qputenv("PLOVAN_COMMON_DATA", oldCommon_);
    if (oldRuntime_.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime_);
}

QString TempDataRoot::dataRoot(const QString& programBase) const { return path() + "/" + programBase + "/"; }

QString programDir() { return QStringLiteral(PLOVAN_BUILT_PROGRAM_DIR); }

QString testProgramDir() { return QStringLiteral(PLOVAN_BUILT_TESTS_DIR); }

QString testDataPath(const QString& relative) { return QStringLiteral(PLOVAN_SOURCE_TEST_DATA) + "/" + relative; }

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

void writeStationLock(const QString& path, qint64 pid, const QString& machine, qint64 ageSecs) {
    const QString host = machine.isEmpty() ? QSysInfo::machineHostName() : machine;
    writeFile(path, QByteArray::number(pid) + "\nplovan\n" + host.toUtf8() + "\n");
    // The age comes last, since writing the file renews its time.
    setEntryAge(path, ageSecs);
}

// Returns whether the entry was made. The pipe and link kinds fail if `path` already exists.
bool makeStrayEntry(StrayEntry kind, const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case StrayEntry::LargeFile: {
        QFile f(path);
        // Resizing sets the length of 300 MiB without writing that much data.
        return f.open(QIODevice::WriteOnly) && f.resize(300LL * 1024 * 1024);
    }
    case StrayEntry::NamedPipe: return ::mkfifo(native.constData(), 0644) == 0;
    case StrayEntry::EmptyFolder: return QDir().mkdir(path);
    case StrayEntry::FolderWithAFile:
        if (!QDir().mkdir(path))
            return false;
        writeFile(path + "/notes.txt", "keep me");
        return true;
    case StrayEntry::LinkToAPipe:
        // The pipe lies beside the link as `path` plus ".pipe", so the folder gains two entries.
        return ::mkfifo(QFile::encodeName(path + ".pipe").constData(), 0644) == 0 &&
               ::symlink(QFile::encodeName(path + ".pipe").constData(), native.constData()) == 0;
    case StrayEntry::LinkToZeros: return ::symlink("/dev/zero", native.constData()) == 0;
    }
    return false;
}

bool setEntryAge(const QString& path, qint64 ageSecs) {
    // The age counts from the time the file system gives a file written now,
    // never from the clock: a clock moved away from the file times (or a
    // layer that shifts the times it reports) leaves the age as asked.
    const QByteArray probe = QFile::encodeName(QFileInfo(path).absolutePath() + "/.entry-age-probe");
    // The probe lies in the entry's own folder so that both get their times from the same file
    // system.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat written {};
    const bool stated = ::write(fd, "x", 1) == 1 && ::fstat(fd, &written) == 0;
    ::close(fd);
    ::unlink(probe.constData());
    if (!stated)
        return false;
    const QByteArray native = QFile::encodeName(path);
    // If the probe reads 1000 and the age is 60, the wanted time is 940.
    const time_t wanted = written.st_mtim.tv_sec - time_t(ageSecs);
    const auto setTo = [&](time_t when) {
        const struct timespec times[2] = {{when, 0}, {when, 0}};
        // Sets the time of a link itself, not of its target, to match the lstat that reads it
        // back.
        return ::utimensat(AT_FDCWD, native.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
    };
    struct stat seen {};
    // If 940 was set but reads back as 950, the shift is 10, so 930 is set next and should read as
    // 940.
    if (!setTo(wanted) || ::lstat(native.constData(), &seen) != 0)
        return false;
    // A file system that reports the times it keeps shifted from the times
    // set: set again, shifted back, so that the time read is the one wanted.
    if (seen.st_mtim.tv_sec != wanted &&
        (!setTo(wanted - (seen.st_mtim.tv_sec - wanted)) || ::lstat(native.constData(), &seen) != 0))
        return false;
    return seen.st_mtim.tv_sec == wanted;
}

// Describes a link itself rather than its target, in UTC to the millisecond; a missing entry gives
// a null time.
QDateTime entryModified(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, QTimeZone::utc());
}

// Runs `step` in the calling thread while a watchdog waits up to `ms`. Opening a pipe for writing
// blocks until a reader exists, so past the bound the watchdog becomes that reader and the test
// fails instead of hanging. The result is false once the watchdog had to step in, even if `step`
// then finished.
bool endsWithoutAPipeReader(const QStringList& pipes, const std::function<void()>& step, int ms) {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool rescued = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        // The predicate covers a step that ends before the watchdog starts waiting, whose
        // notification would otherwise be lost.
        if (ended.wait_for(lock, std::chrono::milliseconds(ms), [&] { return done; }))
            return;
        rescued = true;
        std::vector<int> readers;
        for (const QString& pipe : pipes)
            if (const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                readers.push_back(fd);
        // Draining goes on until the step ends, because a writer would block again on a full pipe.
        // The lock is released while reading so that the step's end can be recorded.
        while (!done) {
            lock.unlock();
            char buffer[4096];
            for (const int fd : readers)
                while (::read(fd, buffer, sizeof buffer) > 0) {
                }
            lock.lock();
            ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; });
        }
        for (const int fd : readers)
            ::close(fd);
    });
    std::exception_ptr thrown;
    try {
        step();
    } catch (...) {
        // The exception is held until the watchdog is joined; destroying a running std::thread
        // would terminate the program.
        thrown = std::current_exception();
    }
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_all();
    watchdog.join();
    if (thrown)
        std::rethrow_exception(thrown);
    return !rescued;
}

// Writes an archive with one entry of `bytes` zeros, which compresses to a small fraction of that
// size.
bool writeZipOfZeros(const QString& path, const QString& entry, qint64 bytes) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    auto* zeros = new Zeros;
    zeros->size = zip_uint64_t(bytes);
    zip_error_init(&zeros->error);
    zip_source_t* source = zip_source_function(z, zerosSource, zeros);
    if (!source) {
        // No source exists yet to own the state, so it is deleted by hand; after this point
        // freeing the source does it.
        delete zeros;
        zip_discard(z);
        return false;
    }
    if (zip_file_add(z, entry.toUtf8().constData(), source, 0) < 0) {
        // The archive takes over the source only when adding succeeds, so here it must still be
        // freed.
        zip_source_free(source);
        zip_discard(z);
        return false;
    }
    // The data is read and written only now. A failed close leaves the archive open, hence the
    // discard.
    if (zip_close(z) < 0) {
        zip_discard(z);
        return false;
    }
    return true;
}

} // namespace testing_support
