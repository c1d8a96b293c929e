#include "platform/ScannerThread.h"

#include "platform/OffThread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace plat {

namespace {
qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

// Kept by the thread itself as well, so a thread that was let go still has
// its queue and flags after the object went.
struct ScannerThread::State {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::function<void()>> jobs;
    bool stop = false;
    bool silent = false;    // a job outlived the bound and is still running
    bool letGo = false;     // the object went while a job was silent
    std::atomic<qint64> lastSign{0};
    Milliseconds now;
    std::function<void()> start, end;
    std::thread thread;
};

namespace {
// The running job's sign of life and clock (set on the library's thread).
thread_local std::atomic<qint64>* t_lastSign = nullptr;
thread_local const ScannerThread::Milliseconds* t_now = nullptr;
}

ScannerThread::ScannerThread(std::function<void()> start, std::function<void()> end, int silenceMs,
                             Milliseconds clock)
    : state_(std::make_shared<State>()), silenceMs_(silenceMs) {
    state_->now = clock ? std::move(clock) : Milliseconds(steadyMs);
    state_->start = std::move(start);
    state_->end = std::move(end);
    state_->thread = std::thread([s = state_] {
        // Named, so that the threads a library starts from here (they bear
        // this name) can be told from the program's own (LibraryThreads).
        pthread_setname_np(pthread_self(), "plovan-scanner");
        t_lastSign = &s->lastSign;
        t_now = &s->now;
        if (s->start)
            s->start();
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(s->mutex);
                s->cv.wait(lock, [&] { return s->stop || !s->jobs.empty(); });
                if (s->jobs.empty())
                    break;
                job = std::move(s->jobs.front());
                s->jobs.pop_front();
            }
            s->lastSign = s->now();
            job();
            std::lock_guard lock(s->mutex);
            s->silent = false;
        }
        bool letGo = false;
        {
            std::lock_guard lock(s->mutex);
            letGo = s->letGo;
        }
        if (!letGo && s->end)
            s->end();
    });
}

ScannerThread::~ScannerThread() {
    bool letGo = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->stop = true;
        letGo = state_->letGo = state_->silent;
    }
    state_->cv.notify_all();
    if (letGo)
        state_->thread.detach();
    else
        state_->thread.join();
}

void ScannerThread::alive() {
    if (t_lastSign)
        t_lastSign->store((*t_now)());
}

bool ScannerThread::silent() const {
    std::lock_guard lock(state_->mutex);
    return state_->silent;
}

void ScannerThread::post(std::function<void()> job) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->silent)
            throw ScannerSilent();
        state_->jobs.push_back(std::move(job));
        // The wait is measured from the call, also when the thread is idle.
        state_->lastSign = state_->now();
    }
    state_->cv.notify_all();
}

bool ScannerThread::waitFor(const std::function<bool(std::chrono::milliseconds)>& ready) {
    bool answered = true;
    waitOffThread([&] {
        while (!ready(std::chrono::milliseconds(10))) {
            if (silentTooLong() && giveUp([&] { return ready(std::chrono::milliseconds(0)); })) {
                answered = false;
                return;
            }
        }
    });
    return answered;
}

bool ScannerThread::silentTooLong() const { return state_->now() - state_->lastSign.load() > silenceMs_; }

bool ScannerThread::giveUp(const std::function<bool()>& done) {
    std::lock_guard lock(state_->mutex);
    // The job may have finished meanwhile: its result is taken instead.
    if (done())
        return false;
    state_->silent = true;
    return true;
}

} // namespace plat
