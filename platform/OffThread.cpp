#include "platform/OffThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <thread>

namespace plat {

namespace {

int offThreadWaits = 0; // the window thread's waits in runOffThread

} // namespace

bool offThreadWorkRunning() { return offThreadWaits > 0; }

void runOffThread(const std::function<void()>& work)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // The loop is running or about to: the quit waits in its queue.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    ++offThreadWaits;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    --offThreadWaits;
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

void onWindowThread(QObject* context, std::function<void()> what)
{
    if (QThread::currentThread() == context->thread())
        what();
    else
        QMetaObject::invokeMethod(context, std::move(what), Qt::QueuedConnection);
}

} // namespace plat
