#include "platform/OffThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QWindow>

#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace plat {

namespace {

int offThreadWaits = 0; // the window thread's waits in runOffThread and waitOffThread
int eventPumps = 0;     // pumpEventsHoldingInput calls under way

// ---- the pump guard ----

PumpGuard& installedPumpGuard()
{
    static PumpGuard guard;
    return guard;
}

// The waits and pumps under way on the window thread, innermost last, each
// with the loop level its events run at.
struct NamedPump {
    QString name;
    int loopLevel = 0;
};
std::vector<NamedPump>& namedPumps()
{
    static std::vector<NamedPump> pumps;
    return pumps;
}

QString pumpName(const char* pump, const CallSite& site)
{
    return QStringLiteral("%1 called from %2 (%3:%4)")
        .arg(QLatin1String(pump), QString::fromUtf8(site.function), QFileInfo(QString::fromUtf8(site.file)).fileName())
        .arg(site.line);
}

void guardPump(const QString& name)
{
    if (const PumpGuard& guard = installedPumpGuard()) guard(name);
}

// A named wait or pump under way: the guard is asked as it begins, and the
// events it runs are named after it.
class PumpUnderWay {
public:
    PumpUnderWay(const QString& name, int loopLevel)
    {
        guardPump(name);
        namedPumps().push_back({name, loopLevel});
    }
    ~PumpUnderWay() { namedPumps().pop_back(); }
    PumpUnderWay(const PumpUnderWay&) = delete;
    PumpUnderWay& operator=(const PumpUnderWay&) = delete;
};

// The pump whose events the window thread's dispatcher is about to run: a
// named one when its loop runs them, else the modal window's loop, or the
// loop by its level.
QString runningPumpName()
{
    const int level = QThread::currentThread()->loopLevel();
    if (!namedPumps().empty() && namedPumps().back().loopLevel == level) return namedPumps().back().name;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QWindow* modal = QGuiApplication::modalWindow())
            return QStringLiteral("the event loop of the modal window \"%1\" (%2)").arg(modal->title(), modal->objectName());
    if (level > 0) return QStringLiteral("an event loop (loop level %1, the program's main loop at 1)").arg(level);
    return QStringLiteral("a run of pending events outside any event loop");
}

// The window thread's posted events that QCoreApplication::sendPostedEvents
// runs without the dispatcher (queued calls, deferred deletes, the
// program's own messages) pass the guard as each is delivered: an
// application event filter, which sees every event for the objects of the
// window thread. One delivered by a loop has passed the dispatcher's check
// before.
class PostedEventWatch : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MetaCall && type != QEvent::DeferredDelete && type < QEvent::User) return false;
        if (!installedPumpGuard()) return false;
        const QString what = type == QEvent::MetaCall         ? QStringLiteral("a queued call")
                             : type == QEvent::DeferredDelete ? QStringLiteral("a deferred delete")
                                                              : QStringLiteral("the posted event %1").arg(int(type));
        guardPump(QStringLiteral("QCoreApplication::sendPostedEvents (%1 to %2 \"%3\")")
                      .arg(what, QLatin1String(receiver->metaObject()->className()), receiver->objectName()));
        return false;
    }
};

// Every run of the window thread's events passes the guard: the dispatcher
// says so before it delivers any (about to wait for events, or awake to
// deliver those pending), and each posted event delivered outside it says
// so itself.
void hookWindowThreadDispatcher()
{
    static PostedEventWatch* postedEvents = nullptr;
    if (QCoreApplication* app = QCoreApplication::instance(); app && !postedEvents) {
        postedEvents = new PostedEventWatch;
        postedEvents->setParent(app);
        QObject::connect(postedEvents, &QObject::destroyed, [] { postedEvents = nullptr; });
        app->installEventFilter(postedEvents);
    }
    static QPointer<QAbstractEventDispatcher> hooked;
    const QCoreApplication* app = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher = app ? QAbstractEventDispatcher::instance(app->thread()) : nullptr;
    if (!dispatcher || hooked == dispatcher) return;
    hooked = dispatcher;
    const auto guard = [] {
        if (installedPumpGuard()) guardPump(runningPumpName());
    };
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, guard, Qt::DirectConnection);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, guard, Qt::DirectConnection);
}

// The clerk's keys and clicks, as the window system delivers them. The
// question a key asks before the shortcuts are tried (ShortcutOverride) is
// not one: it starts nothing.
bool isClerkInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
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

// The window a question asked keeps the clerk to, if any.
QWindow* modalWindowNow()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::modalWindow() : nullptr;
}

bool isPlainEscape(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

// While the work runs the clerk's keys and clicks are held, in their order,
// and handed on once the wait is over; with a Cancel, a click on its button
// (or a key typed to it) reaches it and Escape cancels. Input for a window
// as a whole is let on: the window hands it to the widget it is for, and
// that is held.
class HeldInput : public QObject {
public:
    explicit HeldInput(const ClerkCancel& cancel) : cancel_(cancel), modalBefore_(modalWindowNow())
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~HeldInput() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!isClerkInput(event->type()) || receiver->isWindowType()) return false;
        if (modalWindowNow() != modalBefore_) return false; // a question asked meanwhile
        if (cancel_.cancel && isPlainEscape(event)) {
            cancel_.cancel();
            return true;
        }
        if (cancel_.cancel && cancel_.button && receiver == cancel_.button && event->type() != QEvent::Shortcut)
            return false;
        held_.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
        return true;
    }

    // Posts what was held to where it was going, behind what the caller does
    // next on this thread.
    void handOn()
    {
        QCoreApplication::instance()->removeEventFilter(this);
        for (auto& [receiver, event] : held_)
            if (receiver) QCoreApplication::postEvent(receiver, event.release());
        held_.clear();
    }

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    const ClerkCancel& cancel_;
    QWindow* modalBefore_;
    std::vector<Held> held_;
};

// Runs `work` on a thread of its own while the window thread waits in an
// event loop; what `work` threw is thrown here. Work is refused while the
// window thread waits for other work; a plain wait (`nests`) is not.
void waitForWork(const std::function<void()>& work, const ClerkCancel& cancel, const QString& name, bool nests = false)
{
    if (offThreadWaits > 0 && !nests) throw WorkStillRunning();
    const PumpUnderWay pump(name, QThread::currentThread()->loopLevel() + 1);
    std::exception_ptr failure;
    QEventLoop loop;
    HeldInput held(cancel);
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
    loop.exec();
    --offThreadWaits;
    worker.join();
    held.handOn();
    if (failure) std::rethrow_exception(failure);
}

bool onWindowThreadWithApplication()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

WorkStillRunning::WorkStillRunning()
    : std::runtime_error("The program is still busy with earlier work. Try again when it has ended.")
{
}

bool offThreadWorkRunning() { return offThreadWaits > 0 || eventPumps > 0; }

void runOffThread(const std::function<void()>& work, const ClerkCancel& cancel, CallSite site)
{
    if (!onWindowThreadWithApplication()) {
        work();
        return;
    }
    waitForWork(work, cancel, pumpName("plat::runOffThread", site));
}

void runOffThread(const std::function<void()>& work, CallSite site) { runOffThread(work, ClerkCancel{}, site); }

void waitOffThread(const std::function<void()>& wait, CallSite site)
{
    if (!onWindowThreadWithApplication()) {
        wait();
        return;
    }
    waitForWork(wait, ClerkCancel{}, pumpName("plat::waitOffThread", site), true);
}

void pumpEventsHoldingInput(CallSite site)
{
    if (!onWindowThreadWithApplication()) return;
    const PumpUnderWay pump(pumpName("plat::pumpEventsHoldingInput", site), QThread::currentThread()->loopLevel());
    const ClerkCancel none;
    HeldInput held(none);
    struct Counted {
        Counted() { ++eventPumps; }
        ~Counted() { --eventPumps; }
    } counted;
    // Pump: the one pump of work that stays on the window thread; input
    // from the window system waits in its queue, any other is held above.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    held.handOn();
}

void setPumpGuard(PumpGuard guard)
{
    installedPumpGuard() = std::move(guard);
    if (installedPumpGuard()) hookWindowThreadDispatcher();
}

void onWindowThread(QObject* context, std::function<void()> what)
{
    if (QThread::currentThread() == context->thread())
        what();
    else
        QMetaObject::invokeMethod(context, std::move(what), Qt::QueuedConnection);
}

} // namespace plat
