#include "shell/mainwindow/DemoStock.h"

#include "host/exchange/StandInControl.h"
#include "inventory/stock/TInvDM.h"
#include "platform/db/Database.h"

#include <QStringList>
#include <stdexcept>

QList<DemoStock::Lot> DemoStock::Lots(int year) {
    const QString thisYear = QString::number(year), nextYear = QString::number(year + 1);
    // Sticker serials begin with the last two digits of their year: 2025 gives tag code 2025 from
    // 250001 and tag code 2026 from 260001.
    return {
        {QStringLiteral("PASB"), QStringLiteral("2DM1001"), 10},
        {QStringLiteral("TRKB"), QStringLiteral("3DM1001"), 5},
        {thisYear, thisYear.right(2) + QStringLiteral("0001"), 10},
        {nextYear, nextYear.right(2) + QStringLiteral("0001"), 10},
        {QStringLiteral("VR1A"), QStringLiteral("100001"), 5},
        {QStringLiteral("VRP"), QStringLiteral("700001"), 5},
    };
}

QString DemoStock::ReceiveIfEmpty(TInvDM& inventory, StandInControl* host, const QString& account, int year,
                                  int& received) {
    received = 0;
    db::Database& stock = db::Database::inventory();
    // The order matters: rows are counted only once the database has a path and the table exists.
    if (stock.path().isEmpty() || !stock.tableExists(QStringLiteral("IvMaster")) ||
        stock.scalar(QStringLiteral("select count(*) from IvMaster")).toInt() > 0)
        return {};
    const QString terminal = inventory.TerminalId();
    QStringList missing;
    for (const Lot& lot : Lots(year)) {
        try {
            inventory.AddBatch(lot.first, QString(), lot.count, lot.tagCode, QString());
        } catch (const std::invalid_argument&) {
            // Skipping here leaves the lot out of both the count and the host's record; an
            // exception of another type ends the whole receipt.
            missing << lot.tagCode; // no series of that tag code
            continue;
        }
        ++received;
        if (host)
            host->recordReceivedStock(account, lot.tagCode, lot.first, lot.count, terminal);
    }
    return missing.isEmpty() ? QString()
                             : QStringLiteral("The demonstration stock has no series %1 to receive into.")
                                   .arg(missing.join(QStringLiteral(", ")));
}
