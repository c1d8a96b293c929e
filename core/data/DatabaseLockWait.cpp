/*
 * Connects lock waits in db::Database to the user interface through a station name, an observer
 * and a waiter. The observer shows a wait and clears it again; the waiter runs the pause through
 * plat::waitOffThread. Both depend on onTheWindowThread, so a worker's wait touches neither cursor
 * nor status line. lockWaitShown is used only past that test, hence by one thread, and needs no
 * lock.
 */
#include "core/data/DatabaseLockWait.h"

#include "platform/OffThread.h"
#include "platform/SystemInfo.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QThread>

#include <functional>
#include <utility>

namespace {

bool onTheWindowThread() {
    // Without an application object there is no window thread, so the answer is false.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Whether the busy cursor stands for a wait now (a wait told again while
// it stands only changes the status line).
bool lockWaitShown = false;

void showLockWait(const db::Database::BusyWait* wait) {
    if (!onTheWindowThread())
        return;
    if (wait) {
        if (!lockWaitShown)
            plat::ui().setBusy(true);
        lockWaitShown = true;
        plat::ui().showStatus(DatabaseLockWaitText(wait->holder, wait->file));
    } else if (lockWaitShown) {
        // A null wait ends the display only if one stands, so setBusy(true) and setBusy(false)
        // stay paired.
        lockWaitShown = false;
        plat::ui().setBusy(false);
        plat::ui().showStatus(QString());
    }
}

} // namespace

QString DatabaseLockWaitText(const QString& holder, const QString& file) {
    return QStringLiteral("Waiting for the database: %1 holds a lock on %2. The program goes on once it lets go; "
                          "what you type meanwhile is held until then.")
        .arg(holder, QDir::toNativeSeparators(file));
}

void InstallDatabaseLockWait() {
    db::Database::setStationName(plat::stationName());
    db::Database::setBusyWaitObserver(showLockWait);
    db::Database::BusyWaiter waiter;
    waiter.takesThisThread = onTheWindowThread;
    waiter.wait = [](const std::function<void()>& pause) { plat::waitOffThread(pause); };
    db::Database::setBusyWaiter(std::move(waiter));
}

void UninstallDatabaseLockWait() {
    db::Database::setBusyWaiter({});
    db::Database::setBusyWaitObserver({});
}
