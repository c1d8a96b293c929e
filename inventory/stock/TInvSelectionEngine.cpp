/*
 * Changes item statuses in IvDetail and keeps the batch counters in step through
 * TInvDM::MoveCounters. ApplyStatusToSelection works on chosen rows and ReturnBatch on all A, S
 * and U items of a batch; both read the stored item, save its former status and station where a
 * request is made, write the new state and pass the old and new letters to MoveCounters. Mode and
 * StationType must be set before a call, since they decide whether a letter is stored directly or
 * as a request. Both methods refresh the window after the commit.
 */
#include "inventory/stock/TInvSelectionEngine.h"

#include "inventory/stock/InvDatabases.h"
#include "inventory/stock/InvStatus.h"
#include "inventory/stock/TInvDM.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

namespace {
QString engineText(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}
} // namespace

int TInvSelectionEngine::ApplyStatusToSelection(QList<Row>& rows, const QString& requested,
                                                const QString& reasonCode, int stationId) {
    int target = inv::StatusClass(requested);
    const bool direct = target == 6 && reasonCode == "5" && RemoteStation();
    QString newStat = requested;
    // Outside Root Mode the requested letter is replaced by N here, and "requested" keeps the
    // original for IvPoliceID below. Asking for M therefore stores status N with police letter M.
    if (Mode != RootMode && !direct && target >= 1 && target <= 6) {
        newStat = QStringLiteral("N");
        target = 10;
    }
    const bool plain = Mode == RootMode || direct;
    const QDate today = TInvDM::Today();
    int changed = 0;
    db::Transaction tx(invDb());
    for (Row& row : rows) {
        // The old class comes from the letter held in the row, while all the other old values are
        // read from the database below.
        const int oldClass = inv::StatusClass(row.Letter);
        int masterId = 0;
        QString stat, police, origStat, reason;
        QVariant station, origStation, issueDate;
        {
            db::Stmt st = invDb().connection().prepare("select IvMasterID, IvStat, IvPoliceID, IvOrigStat, "
                                                       "IvReasonCode, StationID, OrigStationID, IvIssueDate "
                                                       "from IvDetail where DetailIdCode = ?");
            st.bindAll({row.DetailId});
            if (!st.step()) continue;
            masterId = int(st.int64(0));
            stat = engineText(st.raw(1));
            police = engineText(st.raw(2));
            origStat = engineText(st.raw(3));
            reason = engineText(st.raw(4));
            station = st.raw(5);
            origStation = st.raw(6);
            issueDate = st.raw(7);
        }
        // Only a switch to or from reason "5" counts. Going from "2" to "5" is a change; going
        // from "2" to "3" alone is not, and the item is skipped.
        const bool reasonChange = (reason == "5") != (reasonCode == "5");
        const bool stationChange = stationId != -1 && (station.isNull() || station.toInt() != stationId);
        // For U the stored status is not compared; only a station or reason change counts. An A
        // item without a station is changed when stationId is 0 but not when it is -1, if the
        // reason gives no cause.
        const bool change = requested == "U" ? (stationChange || reasonChange)
                                             : (stat != requested || stationChange || reasonChange);
        if (!change) continue;
        // The old letters are saved before they are overwritten, because MoveCounters needs both
        // sides of the move.
        const QString oldStat = stat, oldPolice = police;
        // A request for N or S is recorded as S, since N only marks the item as waiting.
        police = (requested == "N" || requested == "S") ? QStringLiteral("S") : requested;
        if (plain) {
            origStat.clear();
            origStation = QVariant();
            police.clear();
        } else if (origStat.isEmpty()) {
            // The original is recorded only once. An A item requested as M and then as D still has
            // A as its original, so a withdrawal brings back A and not N. This must run before
            // stat and station are replaced below.
            origStat = stat;
            if (!station.isNull()) origStation = station;
        }
        row.Caption = inv::StatusText(newStat);
        row.Letter = newStat;
        stat = newStat;
        // A station is kept only with S or N and a positive id; any other outcome clears it, also
        // when -1 was passed.
        station = (stationId > 0 && (newStat == "S" || newStat == "N")) ? QVariant(stationId) : QVariant();
        // M and D always take today's date. R takes it only when the item was in another class
        // before, so a repeated return keeps its first date.
        if (newStat == "M" || newStat == "D" || (newStat == "R" && oldClass != target)) issueDate = today;
        invDb().execSql("update IvDetail set IvStat = ?, IvPoliceID = ?, IvOrigStat = ?, OrigStationID = ?, "
                        "IvReasonCode = ?, StationID = ?, IvIssueDate = ?, IvClerk = ?, IvModDate = ? where "
                        "DetailIdCode = ?",
                        {stat, police, origStat.left(1), origStation, reasonCode.left(1), station, issueDate,
                         TInvDM::Clerk(), today, row.DetailId});
        dm_.MoveCounters(masterId, oldStat, oldPolice, stat, police);
        ++changed;
    }
    tx.commit();
    if (changed > 0) dm_.RefreshWindow();
    return changed;
}

int TInvSelectionEngine::ReturnBatch(int masterId) {
    const QDate today = TInvDM::Today();
    int changed = 0;
    db::Transaction tx(invDb());
    // The items are collected before the first update, because the updates change IvStat, the
    // column the query selects by.
    struct Pending {
        int id;
        QString stat, police, origStat;
        QVariant station, origStation;
    };
    QList<Pending> items;
    {
        db::Stmt st = invDb().connection().prepare(
            "select DetailIdCode, IvStat, IvPoliceID, IvOrigStat, StationID, OrigStationID from IvDetail "
            "where IvMasterID = ? and IvStat in ('A', 'S', 'U') order by DetailIdCode");
        st.bindAll({masterId});
        while (st.step())
            items.append(
                {int(st.int64(0)), engineText(st.raw(1)), engineText(st.raw(2)), engineText(st.raw(3)), st.raw(4), st.raw(5)});
    }
    for (Pending& it : items) {
        if (Mode == RootMode) {
            it.origStat.clear();
            it.origStation = QVariant();
        } else if (it.origStat.isEmpty()) {
            // Status and station move into the original fields together, which is where
            // TInvUpdateList::Withdraw finds them. An original recorded earlier is left as it is.
            it.origStat = it.stat;
            if (!it.station.isNull()) {
                it.origStation = it.station;
                it.station = QVariant();
            }
        }
        // Every item becomes N with police letter R, in Root Mode too, unlike in
        // ApplyStatusToSelection.
        invDb().execSql(
            "update IvDetail set IvOrigStat = ?, OrigStationID = ?, StationID = ?, IvPoliceID = 'R', "
            "IvStat = 'N', IvRcvdDate = ?, IvReasonCode = '5', IvClerk = ?, IvModDate = ? "
            "where DetailIdCode = ?",
            {it.origStat, it.origStation, it.station, today, TInvDM::Clerk(), today, it.id});
        dm_.MoveCounters(masterId, it.stat, it.police, QStringLiteral("N"), QStringLiteral("R"));
        ++changed;
    }
    // The batch is stamped with date and clerk even if no item qualified.
    invDb().execSql("update IvMaster set IvModDate = ?, IvClerk = ? where MasterIdCode = ?",
                    {today, TInvDM::Clerk(), masterId});
    tx.commit();
    dm_.RefreshWindow();
    return changed;
}

TInvSelectionEngine::BatchCounts TInvSelectionEngine::Counts(int masterId) const {
    BatchCounts c;
    db::Stmt st = invDb().connection().prepare(
        "select IvAvailable, IvAssigned, IvUnassigned from IvMaster where MasterIdCode = ?");
    st.bindAll({masterId});
    // A batch that does not exist gives three zeros.
    if (st.step()) {
        c.Available = int(st.int64(0));
        c.Assigned = int(st.int64(1));
        c.Unassigned = int(st.int64(2));
    }
    return c;
}
