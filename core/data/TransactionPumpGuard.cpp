#include "core/data/TransactionPumpGuard.h"

#include "platform/OffThread.h"
#include "platform/db/Database.h"

#include <QString>
#include <QtGlobal>

void InstallTransactionPumpGuard() {
    plat::setPumpGuard([](const QString& pump) {
        const QString file = db::Database::transactionOpenOnThisThread();
        if (file.isEmpty())
            return;
        qFatal("%s", qPrintable(QStringLiteral("%1 ran the window thread's events while its transaction on %2 is "
                                               "open: an event could write into it or find it half done. End the "
                                               "transaction before the events run.")
                                    .arg(pump, file)));
    });
}
