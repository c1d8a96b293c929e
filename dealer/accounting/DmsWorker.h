#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

// The thread a posting run's dealer-system connection lives on. A socket call
// blocks until the dealer system answers (a reply is waited for up to the
// settings' time-out), so the run hands each call to this thread and waits
// for its result, posted back, in an event loop of its own: meanwhile the
// posting window repaints, shows its steps and answers its Cancel. Cancel
// ends the call in progress through `abort` (the link's abort, safe from any
// thread) and refuses every later call but the closing one, until Reset.
// Used from the thread that made it; the worker thread starts at the first
// call and ends with the object.
//
// While a call waits, that thread holds the host library's lock: code of the
// window's thread that calls the library meanwhile waits for the reply too.
class DmsWorker {
public:
    explicit DmsWorker(std::function<void()> abort);
    ~DmsWorker();
    DmsWorker(const DmsWorker&) = delete;
    DmsWorker& operator=(const DmsWorker&) = delete;

    // `call`'s result, run on the worker thread (what it throws is thrown
    // here); false at once, without calling, after Cancel.
    bool Run(const std::function<bool()>& call);
    // Runs `close` on the worker thread, also after Cancel.
    void Close(const std::function<void()>& close);
    // Ends the call in progress and refuses the later ones.
    void Cancel();
    bool Cancelled() const { return cancelled_; }
    // A new run: calls are made again.
    void Reset() { cancelled_ = false; }

private:
    bool exec(const std::function<bool()>& call);

    std::function<void()> abort_;
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<QObject> context_; // lives on thread_: the calls are queued to it
    std::atomic<bool> cancelled_{false};
};
