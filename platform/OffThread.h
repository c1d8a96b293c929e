#pragma once

#include <QObject>
#include <functional>

namespace plat {

// Long work (an integrity check of every table, an archive) runs on a
// worker thread while the window thread waits for it as for a plain call:
// the windows go on painting, the timers run and what the worker posts
// (progress) is shown; the clerk's keys and clicks wait until the work has
// ended, so a command cannot start again in the middle of itself.
//
// `work` touches no window and no object of the window thread's table layer
// (a Database the window thread may use): it works on connections of its
// own, and tells the window thread through `onWindowThread`. Its exception
// comes out of runOffThread on the calling thread. Called outside the
// window thread, or without an application, `work` runs at once.
void runOffThread(const std::function<void()>& work);

// The one thing a clerk may do while work runs that the clerk can end (a
// wait for another system's answer): a click on `button`, or a key typed to
// it, reaches the button, and Escape in any window calls `cancel`; every
// other key and click is dropped, so that nothing starts in the middle of
// the work either. `cancel` runs on the window thread and makes the work end
// soon (it aborts the call the work waits in).
struct ClerkCancel {
    QObject* button = nullptr;
    std::function<void()> cancel;
};

// runOffThread with the clerk's Cancel taken while the work runs (above);
// without a `cancel`, as runOffThread.
void runOffThread(const std::function<void()>& work, const ClerkCancel& cancel);

template <typename T> T runOffThread(const std::function<T()>& work)
{
    T result{};
    runOffThread(std::function<void()>([&] { result = work(); }));
    return result;
}

// True while the window thread waits in runOffThread: what its timers start
// then must not touch what the work uses (the nightly run waits for it).
bool offThreadWorkRunning();

// Runs `what` on the thread of `context`: at once when called there, else
// posted (and dropped when `context` has gone by then).
void onWindowThread(QObject* context, std::function<void()> what);

} // namespace plat
