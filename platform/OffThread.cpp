#include "platform/OffThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QThread>

#include <exception>
#include <thread>

namespace plat {

namespace {

int offThreadWaits = 0; // the window thread's waits in runOffThread

// The clerk's keys and clicks, as the window system delivers them.
bool isClerkInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// While the work runs: the clerk's input reaches the Cancel button only, and
// Escape cancels; the rest is dropped. Input for a window as a whole is let
// on: the window hands it to the widget it is for, and that is filtered.
class CancelOnlyFilter : public QObject {
public:
    explicit CancelOnlyFilter(const ClerkCancel& cancel) : cancel_(cancel) {}
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!isClerkInput(event->type()) || receiver->isWindowType()) return false;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            cancel_.cancel();
            return true;
        }
        if (cancel_.button && receiver == cancel_.button && event->type() != QEvent::Shortcut) return false;
        return true;
    }

private:
    const ClerkCancel& cancel_;
};

// Runs `work` on a thread of its own while the window thread waits in an
// event loop of `flags`; what `work` threw is thrown here.
void waitForWork(const std::function<void()>& work, QEventLoop::ProcessEventsFlags flags)
{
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
    loop.exec(flags);
    --offThreadWaits;
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

bool onWindowThreadWithApplication()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

bool offThreadWorkRunning() { return offThreadWaits > 0; }

void runOffThread(const std::function<void()>& work, const ClerkCancel& cancel)
{
    if (!cancel.cancel) {
        runOffThread(work);
        return;
    }
    if (!onWindowThreadWithApplication()) {
        work();
        return;
    }
    CancelOnlyFilter filter(cancel);
    QCoreApplication::instance()->installEventFilter(&filter);
    struct Removal {
        CancelOnlyFilter& filter;
        ~Removal() { QCoreApplication::instance()->removeEventFilter(&filter); }
    } removal{filter};
    waitForWork(work, QEventLoop::AllEvents);
}

void runOffThread(const std::function<void()>& work)
{
    if (!onWindowThreadWithApplication()) {
        work();
        return;
    }
    waitForWork(work, QEventLoop::ExcludeUserInputEvents);
}

void onWindowThread(QObject* context, std::function<void()> what)
{
    if (QThread::currentThread() == context->thread())
        what();
    else
        QMetaObject::invokeMethod(context, std::move(what), Qt::QueuedConnection);
}

} // namespace plat
