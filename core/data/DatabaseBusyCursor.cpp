/*
 * Registers a callback that turns the database layer's wait notices into the busy cursor, and
 * clears it again.
 */
#include "core/data/DatabaseBusyCursor.h"

#include "platform/UiServices.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QThread>

void InstallDatabaseBusyCursor() {
    db::Database::setBusyWaitObserver([](bool waiting) {
        const QCoreApplication* app = QCoreApplication::instance();
        // Without an application object there is no GUI thread to compare with, so the notice is
        // ignored.
        if (app && QThread::currentThread() == app->thread())
            plat::ui().setBusy(waiting);
    });
}

void UninstallDatabaseBusyCursor() { db::Database::setBusyWaitObserver({}); }
