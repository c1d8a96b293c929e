// The nightly synchronisation of item statuses with the state's centralized
// inventory service (part of TInvDM).
#include "core/data/TGenTable.h"
#include "core/config/TGlobal.h"
#include "host/exchange/TCacheValues.h"
#include "inventory/stock/InvDatabases.h"
#include "inventory/stock/TInvDM.h"
#include "platform/UiServices.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "services/web/TCIParams.h"

#include <exception>

namespace {

void logSyncLine(const QString& text) {
    LogTableError(text);
}

// The letter a service status becomes; empty for statuses that are skipped.
QString LetterOfServiceStatus(const QString& status) {
    // Issued needs its own case because its letter is T and not its initial. The other known
    // statuses give their first letter, so "returned (voided)" becomes "R". Blanks at the ends and
    // letter case do not matter.
    const QString s = status.trimmed();
    if (s.compare(QLatin1String("Issued"), Qt::CaseInsensitive) == 0) return QStringLiteral("T");
    for (const char* known : {"Missing", "Damaged", "Returned", "Returned (Voided)"})
        if (s.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) return s.left(1).toUpper();
    return QString();
}

struct Candidate {
    int detailId = 0;
    int masterId = 0;
    QString tagCode;
};

} // namespace

void TInvDM::SyncWithService() {
    // Without settings, or on a station of another type, nothing is fetched or changed.
    if (!Settings || Settings->StationType() != 2) return;
    QStringList list;
    FetchInventoryChanges(list);
    ApplyInventoryChanges(list);
}

// A failed request is logged and not passed on. The list was cleared first, so it then stays empty
// and ApplyInventoryChanges returns at once.
void TInvDM::FetchInventoryChanges(QStringList& list) {
    list.clear();
    try {
        list =
            RequestInventoryChanges(CacheValues(), Settings ? Settings->LastDateProcessed().date() : QDate());
    } catch (const std::exception& e) {
        logSyncLine(QStringLiteral("Inventory synchronisation: the changes could not be fetched: %1")
                    .arg(QString::fromUtf8(e.what())));
    }
}

// The end of the range comes before its beginning in the parameters, while RequestInventorySerials
// takes the beginning first. Both are plain strings, so the compiler would not notice a swap. A
// failure is logged and leaves the list empty.
void TInvDM::FetchRangeSerials(QStringList& list, const QString& inventoryType, const QString& count,
                               const QString& serialEnd, const QString& serialBegin) {
    list.clear();
    try {
        list = RequestInventorySerials(CacheValues(), inventoryType, serialBegin, serialEnd, count,
                                       Settings ? Settings->LastDateProcessed().date() : QDate());
    } catch (const std::exception& e) {
        logSyncLine(QStringLiteral("Inventory synchronisation: the serials %1 to %2 could not be fetched: %3")
                    .arg(serialBegin, serialEnd, QString::fromUtf8(e.what())));
    }
}

// Each line carries a status, a type and either one serial or a range. Lines whose status has no
// letter are skipped, and each item is then changed in a transaction of its own, so one failing
// serial does not hold back the others.
void TInvDM::ApplyInventoryChanges(const QStringList& list) {
    if (list.isEmpty()) return;
    for (const QString& line : list) {
        const QString letter = LetterOfServiceStatus(ResultLineValue(line, QStringLiteral("Status")));
        if (letter.isEmpty()) continue;
        const QString type = ResultLineValue(line, QStringLiteral("InventoryType"));
        bool ok = false;
        int count = ResultLineValue(line, QStringLiteral("Count")).trimmed().toInt(&ok);
        // A missing or unreadable count is taken as a single item.
        if (!ok) count = 1;
        if (count == 1) {
            ApplySyncedStatus(letter, ResultLineValue(line, QStringLiteral("SerialBegin")), type);
            continue;
        }
        // Any count other than 1, 0 included, makes the service list the serials of the range.
        // They are not worked out here, and the count is passed on as the text that was received.
        QStringList serials;
        FetchRangeSerials(serials, type, ResultLineValue(line, QStringLiteral("Count")),
                          ResultLineValue(line, QStringLiteral("SerialEnd")),
                          ResultLineValue(line, QStringLiteral("SerialBegin")));
        for (const QString& s : serials)
            ApplySyncedStatus(letter, ResultLineValue(s, QStringLiteral("Serial")), type);
    }
    // Refreshing once after the whole list spares a refresh per item. It happens even if no item
    // changed.
    RefreshWindow();
}

// Returns true only if exactly one item was found, its status differed and the change was
// committed. Blank letters or serials are turned away before the busy state is set.
bool TInvDM::ApplySyncedStatus(const QString& letter, const QString& serial, const QString& inventoryType) {
    const QString newStat = letter.trimmed();
    if (newStat.isEmpty() || serial.trimmed().isEmpty()) return false;
    plat::ui().setBusy(true);
    bool changed = false;
    try {
        // The lookup, the counters and the item share one transaction, so the batch counters and
        // the status change together or not at all.
        db::Transaction tx(invDb());
        QList<Candidate> all;
        {
            db::Stmt st = invDb().connection().prepare(
                "select d.DetailIdCode, d.IvMasterID, m.IvTagCode from IvDetail d left join IvMaster m on "
                "m.MasterIdCode = d.IvMasterID where d.IvSerial = ? order by d.DetailIdCode");
            st.bindAll({serial.trimmed()});
            while (st.step())
                all << Candidate{int(st.int64(0)), int(st.int64(1)), st.text(2)};
        }
        // The type only narrows the choice. If serial 500 exists under tag codes A1 and B2, type
        // "b2" picks the second item. If the type is blank or matches none, all holders of the
        // serial stay in play, so a single holder is changed even though its tag code differs.
        QList<Candidate> matches;
        if (!inventoryType.trimmed().isEmpty())
            for (const Candidate& c : all)
                if (c.tagCode.trimmed().compare(inventoryType.trimmed(), Qt::CaseInsensitive) == 0)
                    matches << c;
        if (matches.isEmpty()) matches = all;
        if (matches.isEmpty()) {
            logSyncLine(QStringLiteral("Inventory synchronisation: serial %1 is not in the inventory; skipped.")
                        .arg(serial));
        } else if (matches.size() > 1) {
            // Several holders cannot be told apart here, so none is touched and the log line gives
            // their number.
            logSyncLine(
                QStringLiteral("Inventory synchronisation: serial %1 is held by %2 items; none was changed.")
                    .arg(serial)
                    .arg(matches.size()));
        } else {
            const Candidate& c = matches.first();
            db::Stmt st = invDb().connection().prepare(
                "select IvStat, IvPoliceID from IvDetail where DetailIdCode = ?");
            st.bindAll({c.detailId});
            if (st.step()) {
                const QString oldStat = st.text(0);
                const QString police = st.text(1);
                // An equal status writes nothing, so the clerk and the modification date keep
                // their values.
                if (oldStat != newStat) {
                    // The same IvPoliceID is passed for the old and the new state because the
                    // update below leaves that column alone.
                    MoveCounters(c.masterId, oldStat, police, newStat, police);
                    invDb().execSql(
                        "update IvDetail set IvStat = ?, IvClerk = ?, IvModDate = ? where DetailIdCode = ?",
                        {newStat, Clerk(), Today(), c.detailId});
                    changed = true;
                }
            }
        }
        tx.commit();
    } catch (const std::exception& e) {
        logSyncLine(QStringLiteral("Inventory synchronisation: serial %1 could not be set to %2: %3")
                    .arg(serial, newStat, QString::fromUtf8(e.what())));
        // The flag may already be true when the commit itself throws, so it is taken back here.
        changed = false;
    }
    // Both success and a caught exception come through here. A return added between setBusy(true)
    // and this line would leave the interface busy.
    plat::ui().setBusy(false);
    return changed;
}
