/*
 * Installs two callbacks that end the program through qFatal: one when events are pumped while the
 * calling thread has a transaction open, one when a wait for a lock stays on the window thread.
 * Both messages name the database file and, when known, where the transaction began.
 */
#include "core/data/TransactionPumpGuard.h"

#include "platform/OffThread.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QtGlobal>

namespace {

// An unknown caller adds nothing, so the sentence around it still reads whole.
QString beganIn(const QString& caller) {
    return caller.isEmpty() ? QString() : QStringLiteral(" (the transaction began in %1)").arg(caller);
}

} // namespace

void InstallTransactionPumpGuard() {
    plat::setPumpGuard([](const QString& pump) {
        const QString file = db::Database::transactionOpenOnThisThread();
        if (file.isEmpty())
            return;
        qFatal("%s", qPrintable(QStringLiteral("%1 ran the window thread's events while its transaction on %2 is "
                                               "open%3: an event could write into it or find it half done. End the "
                                               "transaction before the events run.")
                                    .arg(pump, file, beganIn(db::Transaction::callerOnThisThread()))));
    });
    // Waits on other threads, or before the application object exists, hold up no window and are
    // let through.
    db::Database::setStayingWaitGuard([](const db::Database::StayingWait& wait) {
        const QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return;
        // The texts go into one arg call, which fills the markers in a single pass, so a "%1"
        // inside the SQL statement is not taken for one. The "%s" likewise keeps percent signs
        // from being read as formats.
        qFatal("%s", qPrintable(QStringLiteral("\"%1\" waits on the window thread for another station's lock on %2 "
                                               "%3%4: the windows and the clerk's keys wait with it. Run it where its "
                                               "wait can leave the thread.")
                                    .arg(wait.statement, wait.file, wait.why, beganIn(wait.caller))));
    });
}
