#include "platform/SteppedWork.h"

#include "platform/OffThread.h"

#include <utility>

namespace plat {

SteppedWork::SteppedWork(std::vector<Step> steps, End onEnd) : steps_(std::move(steps)), onEnd_(std::move(onEnd))
{
    turn_.setSingleShot(true);
    turn_.setInterval(0);
    connect(&turn_, &QTimer::timeout, this, [this] { runNext(); });
}

SteppedWork::~SteppedWork()
{
    if (worker_.joinable())
        worker_.join();
}

void SteppedWork::start()
{
    running_ = true;
    postNext();
}

void SteppedWork::postNext()
{
    // A turn of its own, behind the timers due and the events waiting (a
    // paint, the clerk's keys): a posted call would run before them when
    // this step was itself a posted call.
    turn_.start();
}

void SteppedWork::runNext()
{
    if (!running_ || finishing_ || worker_.joinable())
        return;
    if (next_ == steps_.size()) {
        end(nullptr);
        return;
    }
    if (!steps_[next_].offThread) {
        if (runHere())
            postNext();
        return;
    }
    workerFailure_ = nullptr;
    worker_ = std::thread([this, work = steps_[next_].work] {
        try {
            work();
        } catch (...) {
            workerFailure_ = std::current_exception();
        }
        QMetaObject::invokeMethod(this, [this] { workerEnded(); }, Qt::QueuedConnection);
    });
}

void SteppedWork::workerEnded()
{
    // finishHere takes the step's end itself (or has taken it already).
    if (finishing_ || !worker_.joinable())
        return;
    worker_.join();
    ++next_;
    if (workerFailure_)
        end(std::exchange(workerFailure_, nullptr));
    else
        runNext();
}

bool SteppedWork::runHere()
{
    try {
        steps_[next_++].work();
        return true;
    } catch (...) {
        end(std::current_exception());
        return false;
    }
}

void SteppedWork::finishHere()
{
    if (!running_)
        return;
    if (worker_.joinable()) {
        // The step in flight may wait for long (another station's lock):
        // waited for as any work elsewhere.
        finishing_ = true;
        waitOffThread([this] { worker_.join(); });
        finishing_ = false;
        ++next_;
        if (workerFailure_) {
            end(std::exchange(workerFailure_, nullptr));
            return;
        }
    }
    while (next_ < steps_.size())
        if (!runHere())
            return;
    end(nullptr);
}

void SteppedWork::end(std::exception_ptr failure)
{
    running_ = false;
    // What the steps hold (a lock, say) goes before the end is told.
    steps_.clear();
    if (onEnd_)
        std::exchange(onEnd_, nullptr)(failure);
}

} // namespace plat
