#include "dealer/accounting/DmsWorker.h"

#include <QEventLoop>
#include <QThread>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace {

// One call handed to the worker thread. The caller's event loop may end
// before the call did (the program quits): the caller then waits for
// `posted`, so the worker never posts to a loop that is gone.
struct WorkerCall {
    std::mutex mutex;
    std::condition_variable changed;
    bool result = false;
    std::exception_ptr error; // what the call threw, thrown again on the caller's thread
    bool done = false;   // the call returned
    bool posted = false; // and its end was posted to the caller's loop
};

} // namespace

DmsWorker::DmsWorker(std::function<void()> abort) : abort_(std::move(abort)) {}

DmsWorker::~DmsWorker()
{
    if (!thread_) return;
    thread_->quit();
    thread_->wait();
    context_.reset();
}

bool DmsWorker::Run(const std::function<bool()>& call)
{
    if (cancelled_) return false;
    return exec(call);
}

void DmsWorker::Close(const std::function<void()>& close)
{
    exec([&close] {
        close();
        return true;
    });
}

void DmsWorker::Cancel()
{
    cancelled_ = true;
    if (abort_) abort_();
}

bool DmsWorker::exec(const std::function<bool()>& call)
{
    if (!thread_) {
        thread_ = std::make_unique<QThread>();
        thread_->setObjectName(QStringLiteral("DmsWorker"));
        context_ = std::make_unique<QObject>();
        context_->moveToThread(thread_.get());
        thread_->start();
    }
    auto state = std::make_shared<WorkerCall>();
    QEventLoop loop;
    QEventLoop* caller = &loop;
    QMetaObject::invokeMethod(
        context_.get(),
        [state, call, caller] {
            bool result = false;
            std::exception_ptr error;
            try {
                result = call();
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard lock(state->mutex);
                state->result = result;
                state->error = error;
                state->done = true;
            }
            QMetaObject::invokeMethod(caller, &QEventLoop::quit, Qt::QueuedConnection);
            std::lock_guard lock(state->mutex);
            state->posted = true;
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    loop.exec();
    std::unique_lock lock(state->mutex);
    if (!state->done) {
        // The loop was ended from outside: the call is ended too.
        lock.unlock();
        Cancel();
        lock.lock();
    }
    state->changed.wait(lock, [&state] { return state->posted; });
    if (state->error) std::rethrow_exception(state->error);
    return state->result;
}
