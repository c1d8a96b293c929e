#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <stdexcept>

namespace plat {

// Where a wait or a pump below is called from, filled in at the call (the
// default argument), so the pump guard (setPumpGuard) can name it.
struct CallSite {
    constexpr CallSite(const char* calledIn = __builtin_FILE(), int calledAt = __builtin_LINE(),
                       const char* calledBy = __builtin_FUNCTION())
        : file(calledIn), line(calledAt), function(calledBy) {}
    const char* file;
    int line;
    const char* function;
};

// Long work (an integrity check of every table, an archive, a wait for
// another system's answer or for a read begun earlier) runs on a worker
// thread while the window thread waits for it as for a plain call: the
// windows go on painting, the timers run and what the worker posts
// (progress) is shown. One rule for the clerk's keys and clicks meanwhile:
// they are held, in their order, and reach their windows once the work has
// ended, so nothing typed is lost and nothing starts in the middle of the
// work. Only where the work can be cancelled is one thing taken at once:
// the clerk's Cancel (below). A window a question opens during the wait
// (modal) takes its answer.
//
// Nothing re-enters a wait: a timer or posted event that would start work
// off the window thread while it waits for other work gets
// plat::WorkStillRunning, and the nightly run asks offThreadWorkRunning()
// before it starts.
//
// `work` touches no window and no object of the window thread's table layer
// (a Database the window thread may use): it works on connections of its
// own, and tells the window thread through `onWindowThread`. Its exception
// comes out of runOffThread on the calling thread. Called outside the
// window thread, or without an application, `work` runs at once.
void runOffThread(const std::function<void()>& work, CallSite site = {});

// Thrown by runOffThread on the window thread while it already waits there
// for other work.
struct WorkStillRunning : std::runtime_error {
    WorkStillRunning();
};

// The one thing a clerk may do while work runs that the clerk can end (a
// wait for another system's answer): a click on `button`, or a key typed to
// it, reaches the button, and Escape in any window calls `cancel`; every
// other key and click is held, as above. `cancel` runs on the window thread
// and makes the work end soon (it aborts the call the work waits in).
struct ClerkCancel {
    QObject* button = nullptr;
    std::function<void()> cancel;
};

// runOffThread with the clerk's Cancel taken while the work runs (above);
// without a `cancel`, as runOffThread.
void runOffThread(const std::function<void()>& work, const ClerkCancel& cancel, CallSite site = {});

template <typename T> T runOffThread(const std::function<T()>& work, CallSite site = {})
{
    T result{};
    runOffThread(std::function<void()>([&] { result = work(); }), site);
    return result;
}

// Waits for something that happens elsewhere and touches nothing of the
// window thread's (another station's lock to go, the scanner's thread to
// answer), as runOffThread waits for work: `wait` blocks on a worker while
// the windows paint and the clerk's keys and clicks are held. Unlike work,
// such a wait may come while the window thread already waits for other
// work (a timer's settings change behind a lock another station holds): it
// then waits in a loop of its own inside that wait.
void waitOffThread(const std::function<void()>& wait, CallSite site = {});

// Lets what is pending on the window thread run (paints, timers, what
// workers posted, windows finishing their close) in the middle of work that
// stays on it, step by step (a host exchange, one form printed): the
// clerk's keys and clicks are held as in runOffThread and reach their
// windows after the work. Never called inside an open transaction or while
// a deal is half written; every call says why it is there.
void pumpEventsHoldingInput(CallSite site = {});

// The guard every run of the window thread's events passes first, told
// which pump runs them: the waits and the pump above (named by their
// call), any other event loop that runs there (a dialog's exec named by
// its window, any other loop by its level), and a posted event (a queued
// call, a deferred delete, the program's own messages) that
// QCoreApplication::sendPostedEvents runs outside them. Installed by the
// program's debug build and the tests (core/data/TransactionPumpGuard.h):
// events that run while the window thread holds a transaction open could
// write into it or find it half done, so the guard stops the program there.
// Empty: no guard.
using PumpGuard = std::function<void(const QString& pump)>;
void setPumpGuard(PumpGuard guard);

// True while the window thread waits in runOffThread or waitOffThread, or
// runs pending events inside work (pumpEventsHoldingInput): what its timers
// start then must not touch what the work uses (the nightly run waits for
// it).
bool offThreadWorkRunning();

// Runs `what` on the thread of `context`: at once when called there, else
// posted (and dropped when `context` has gone by then).
void onWindowThread(QObject* context, std::function<void()> what);

} // namespace plat
