/*
 * Ties each cursor change to a scope: the constructor makes it, the destructor undoes it.
 */
#include "host/workflow/transmit/ArrowCursor.h"

#include "platform/UiServices.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

ArrowCursor::ArrowCursor() {
    // Qt's cursor calls belong to the GUI thread; elsewhere set_ stays false and the destructor
    // restores nothing.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        set_ = true;
    }
}

ArrowCursor::~ArrowCursor() {
    if (set_) QGuiApplication::restoreOverrideCursor();
}

BusyCursor::BusyCursor() { plat::ui().setBusy(true); }

BusyCursor::~BusyCursor() { plat::ui().setBusy(false); }
