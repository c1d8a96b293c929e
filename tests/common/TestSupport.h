#pragma once

#include "tests/common/TestTimeFactor.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

class QWidget;

// Lets test failures print texts readably.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace testing_support {

// A temporary common data folder for one test: PLOVAN_COMMON_DATA points at it
// while the object lives, so a TQELApplication made meanwhile lays its data
// root out inside it. The runtime folder (lock files) moves there too.
class TempDataRoot {
public:
    TempDataRoot();
    // Another station's common data folder `shared` (that station a process
    // of its own, which made it and removes it), used as it is; the runtime
    // folder is this station's own.
    explicit TempDataRoot(const QString& shared);
    ~TempDataRoot();
    QString path() const { return shared_.isEmpty() ? dir_.path() : shared_; }
    // The data root a program named `programBase` gets: <common>/<programBase>/.
    QString dataRoot(const QString& programBase = QStringLiteral("plovan")) const;

private:
    QTemporaryDir dir_;
    QString shared_;
    QByteArray oldCommon_;
    QByteArray oldRuntime_;
};

// The folder holding the built program and everything shipped beside it.
QString programDir();
// The folder holding the built test programs and the helper programs and
// plug-ins they start or load.
QString testProgramDir();
// A file of tests/data.
QString testDataPath(const QString& relative);
// Reads a whole file (empty when missing).
QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

// Writes a station lock file as a holder would: process `pid` of the program
// "plovan" on `machine` (empty: this machine), last renewed `ageSecs` ago.
void writeStationLock(const QString& path, qint64 pid, const QString& machine, qint64 ageSecs);
// Writes a ZIP archive at `path` whose one entry `entry` holds `bytes` zero
// bytes (made as it is compressed: a 200 MB entry needs no 200 MB anywhere,
// and the archive is a few hundred KB). False when it cannot be written.
bool writeZipOfZeros(const QString& path, const QString& entry, qint64 bytes);

// What else than a lock or count file may lie at its path.
enum class StrayEntry { LargeFile, NamedPipe, EmptyFolder, FolderWithAFile, LinkToAPipe, LinkToZeros };
// Puts a stray entry of `kind` at `path`: a sparse 300 MB file of zeros
// without a line end, a named pipe, a folder (empty, or holding notes.txt
// "keep me"), a link to a named pipe beside it ("<path>.pipe"), a link to
// /dev/zero. False when it cannot be made.
bool makeStrayEntry(StrayEntry kind, const QString& path);
// The damaged entries the lock tests put where a lock or count file belongs,
// each with the words the clerk is told of it.
struct DamagedLock {
    StrayEntry kind;
    const char* what;
};
inline constexpr DamagedLock DamagedLocks[] = {
    {StrayEntry::LargeFile, "it is a file of 314572800 bytes"},
    {StrayEntry::NamedPipe, "it is a named pipe"},
    {StrayEntry::EmptyFolder, "it is a folder"},
    {StrayEntry::LinkToAPipe, "it is a link"},
};
// Sets the modification time of the entry at `path` itself (a link is not
// followed) to `ageSecs` before the time the file system gives a file made
// now (a negative age: after it). False when it cannot be set.
bool setEntryAge(const QString& path, qint64 ageSecs);
// The modification time of the entry at `path` itself, as the lock rules read
// it (UTC; invalid when there is none).
QDateTime entryModified(const QString& path);
// Runs `step` here while a watchdog waits for it at most `ms`. When the bound
// passes first, the watchdog reads the named pipes `pipes` until the step
// ends, so a step blocked on one of them goes on. Answers whether `step`
// ended without that help (false: it hung on a pipe).
bool endsWithoutAPipeReader(const QStringList& pipes, const std::function<void()>& step, int ms = 60000);

// A process id no process has.
constexpr qint64 DeadProcessId = 2147483000;

// This process is the station `name` among those sharing a data root
// ($PLOVAN_STATION) for the life of the guard; the station it was before
// comes back after it.
class ScopedStation {
public:
    explicit ScopedStation(const QString& name) : old_(qgetenv("PLOVAN_STATION")) {
        qputenv("PLOVAN_STATION", name.toUtf8());
    }
    ~ScopedStation() {
        if (old_.isNull())
            qunsetenv("PLOVAN_STATION");
        else
            qputenv("PLOVAN_STATION", old_);
    }
    ScopedStation(const ScopedStation&) = delete;
    ScopedStation& operator=(const ScopedStation&) = delete;

private:
    QByteArray old_;
};

// The event loop of a wait: it sleeps until an event comes, so that a wait
// ends with the event that brings its condition; a tick every 10 ms looks
// again at what changes without one (a file another process writes) and
// counts out the bound.
class EventWait {
public:
    explicit EventWait(int ms);
    ~EventWait();
    EventWait(const EventWait&) = delete;
    EventWait& operator=(const EventWait&) = delete;
    // Handles the events that came, or sleeps until one comes or the next
    // tick, and the deletions they left; false, without waiting, once the
    // bound has passed.
    bool next();

private:
    class Ticker;
    int ticksLeft_;
    std::unique_ptr<Ticker> ticker_; // none on a thread without an event loop
};

// Ends every wait of the test under way: from now on each wait handles the
// events that came and answers at once, as if its bound had passed. For a
// step the test's clerk failed inside its own timer: the program then stands
// where nothing the test waits for comes, and the test ends there, its
// failure naming the step, instead of at each wait's bound. The next test
// waits again.
void endWaitsOfThisTest();
// True once endWaitsOfThisTest was called in the test under way.
bool waitsOfThisTestEnded();

// Runs the event loop until `done` answers true or `ms` have passed, and
// answers whether it did. Use it as ASSERT_TRUE(waitFor(...)) or EXPECT_TRUE:
// QTest's QTRY_* macros record into QTest's own result and only return, so
// inside a GoogleTest body they neither fail the test nor stop it. The bound
// grows with the build's time factor (a sanitizer build runs several times
// slower); a wait that comes ends as soon as it comes. A helper that waits
// and answers a bool uses waitForStep, so that its caller's failure names
// the step.
template <typename Done> bool waitFor(Done done, int ms = 30000) {
    EventWait wait(ms);
    while (!done())
        if (!wait.next())
            return done();
    return true;
}

// A widget as a failure names it: its class, its object name and, for a
// window, its title ("none" for none).
std::string describedWidget(const QWidget* w);

// What the window system shows now, in one line for a failure's message:
// the active window, the child window active in it, the modal window and
// the open popup, the widget holding the keyboard focus, and the other
// windows shown. Empty off the window thread, or while no window is shown.
std::string windowSystemSeen();

// A step of a test that waits for the program or the window system (a
// window shown, closed or made active, a row selected, a file written):
// waits like waitFor, and when the bound passes without `done` the test
// fails, naming the step and what `seen` (when given) says was there
// instead; TestMain adds to every failure what the window system showed.
// Answers whether `done` came, so that the caller can stop there.
template <typename Done> bool waitForStep(const std::string& step, Done done, int ms = 30000) {
    if (waitFor(done, ms))
        return true;
    ADD_FAILURE() << step << ": not within " << scaledBound(ms) / 1000.0 << " s";
    return false;
}
template <typename Done, typename Seen>
bool waitForStep(const std::string& step, Done done, Seen seen, int ms = 30000) {
    if (waitFor(done, ms))
        return true;
    ADD_FAILURE() << step << ": not within " << scaledBound(ms) / 1000.0 << " s; seen: " << seen();
    return false;
}

// Runs the event loop until a call queued now has run: everything the last
// step posted (its deferred work, a window it closes or opens from the loop)
// has been handled by then. A check that something did NOT happen follows
// this, never a fixed wait. False when the loop did not get there in `ms`.
inline bool settle(int ms = 30000) {
    auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [reached] { *reached = true; }, Qt::QueuedConnection);
    return waitFor([reached] { return *reached; }, ms);
}

} // namespace testing_support
