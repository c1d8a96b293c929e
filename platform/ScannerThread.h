#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>

namespace plat {

// A call into the scanning library that gave no sign of life for longer than
// the bound: the caller stops waiting for it.
class ScannerSilent : public std::runtime_error {
public:
    ScannerSilent() : std::runtime_error("The scanner does not answer.") {}
};

// The one thread that owns a scanning library: `start` runs on it first (the
// library's initialisation) and `end` last (its ending); every call of the
// library is a job on it. A caller waits for its job only while the library
// shows signs of life: a job starting and every alive() from inside a job
// count as one. After `silenceMs` without any, the caller gets ScannerSilent
// and the job is left to finish by itself; until it has, later calls get
// ScannerSilent at once, and the thread is let go rather than waited for
// when the object goes (its `end` then does not run). A driver that never
// returns therefore cannot freeze the program.
class ScannerThread {
public:
    // Milliseconds of a monotonic clock (the steady clock unless given; tests
    // move their own).
    using Milliseconds = std::function<qint64()>;

    ScannerThread(std::function<void()> start, std::function<void()> end, int silenceMs,
                  Milliseconds clock = {});
    ~ScannerThread();
    ScannerThread(const ScannerThread&) = delete;
    ScannerThread& operator=(const ScannerThread&) = delete;

    // Runs `job` on the thread and answers its result (or rethrows what it
    // threw). On the window thread the wait for it runs off that thread
    // (plat::waitOffThread): the windows paint, the clerk's keys and clicks
    // are held until the job has answered or is given up.
    template <class R> R run(std::function<R()> job) {
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(job));
        std::future<R> result = task->get_future();
        post([task] { (*task)(); });
        if (!waitFor([&](std::chrono::milliseconds ms) { return result.wait_for(ms) == std::future_status::ready; }))
            throw ScannerSilent();
        return result.get();
    }

    // Called from inside a job: the library answered (a page started, a block
    // of data came), so its caller keeps waiting.
    static void alive();
    // True while a call that outlived the bound is still running.
    bool silent() const;

private:
    struct State;
    void post(std::function<void()> job);
    // Waits until `ready` (asked with how long it may block) or the job
    // outlived the bound (false: the job is given up).
    bool waitFor(const std::function<bool(std::chrono::milliseconds)>& ready);
    bool silentTooLong() const;
    // Marks the running job as abandoned unless `done`; true when it did.
    bool giveUp(const std::function<bool()>& done);

    std::shared_ptr<State> state_;
    int silenceMs_;
};

} // namespace plat
