#pragma once

#include <QObject>
#include <QTimer>

#include <exception>
#include <functional>
#include <thread>
#include <vector>

namespace plat {

// Work of several steps that never holds the window thread for long, for
// work the clerk may go on beside (the start's table work behind the log-on
// window). Started from the event loop: each window-thread step runs in a
// turn of the loop of its own, each worker step on a thread of its own while
// the window thread goes on turning (the windows paint, the clerk's keys
// reach their boxes), and `onEnd` is called on the window thread once the
// last step has run, or with the exception a step threw (the steps after it
// are not run). Nothing here holds the clerk's input: what must wait for the
// work waits for `onEnd`.
//
// A worker step touches no window and no object of the window thread's table
// layer (a Database the window thread may use): it works on connections of
// its own, and what it found is taken by the window-thread step after it.
class SteppedWork : public QObject {
public:
    struct Step {
        std::function<void()> work;
        bool offThread = false;
    };
    using End = std::function<void(std::exception_ptr failure)>;

    SteppedWork(std::vector<Step> steps, End onEnd);
    // Waits for a worker step still running; the steps after it are not run.
    ~SteppedWork() override;

    // The first step, at the next turn of the event loop.
    void start();
    // Started and not ended.
    bool running() const { return running_; }
    // Runs what is left here and now, in a row (a worker step in flight is
    // waited for as plat::waitOffThread waits, the later ones run on this
    // thread), and ends as above.
    void finishHere();

private:
    void postNext();
    void runNext();
    void workerEnded();
    // Runs step `next_` on this thread; false when it threw (the work ended).
    bool runHere();
    void end(std::exception_ptr failure);

    std::vector<Step> steps_;
    End onEnd_;
    std::size_t next_ = 0;
    bool running_ = false;
    bool finishing_ = false; // finishHere waits for the worker step
    QTimer turn_;
    std::thread worker_;
    std::exception_ptr workerFailure_;
};

} // namespace plat
