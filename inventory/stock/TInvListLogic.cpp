/*
 * Reads stations, item counts and assignments from the inventory database, turns them into display
 * text, and deletes batches that are still unused. ReadStations and CountBatch supply the data
 * from which SummaryText builds its lines without touching the database itself. CountersShowUnused
 * judges a batch by the counters stored in IvMaster, whereas DeleteUnusedBatch looks at the items
 * in IvDetail, so the deletion can still be refused after the counters agreed.
 */
#include "inventory/stock/TInvListLogic.h"

#include "inventory/stock/InvDatabases.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QStringList>

namespace invlist {
namespace {
QString logicText(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}
// The number is padded to three places, so 7 becomes two blanks and a 7 before the tab; larger
// numbers are not cut.
QString line(int count, const QString& label) {
    return QString::asprintf("%3d", count) + QLatin1Char('\t') + label;
}
} // namespace

QList<Station> ReadStations() {
    QList<Station> list;
    db::Stmt st = invDb().connection().prepare("select IvStationIdCode, Name from Stations order by IvStationIdCode");
    while (st.step()) list << Station(int(st.int64(0)), logicText(st.raw(1)).trimmed());
    return list;
}

BatchCounts CountBatch(int masterId) {
    BatchCounts c;
    db::Stmt st = invDb().connection().prepare(
        "select IvStat, StationID, count(*) from IvDetail where IvMasterID = ? group by IvStat, StationID");
    st.bindAll({masterId});
    while (st.step()) {
        const QString stat = logicText(st.raw(0)).trimmed().toUpper();
        const int n = int(st.int64(2));
        // The counts are added up because one letter can arrive in several groups: one per
        // station, and separate ones for spellings such as "a" and "A", which become equal only
        // after trimming and upper-casing.
        c.byStatus[stat] += n;
        // An S item without a station counts under its status but under no station.
        if (stat == QLatin1String("S") && !st.isNull(1)) c.assignedByStation[int(st.int64(1))] += n;
    }
    return c;
}

QString SummaryText(const BatchCounts& counts, int stationType, const QList<Station>& stations) {
    QStringList lines;
    if (stationType == 2) {
        lines << line(counts.byStatus.value("U"), QStringLiteral("Unassigned"));
        for (const Station& s : stations)
            if (s.first != 1)
                lines << line(counts.assignedByStation.value(s.first), QStringLiteral("Assigned to ") + s.second);
    }
    // The order here is the order of the lines. U and S are left out, so their counts appear only
    // through the type 2 block above, and a letter not listed gets no line.
    static const struct {
        const char* letter;
        const char* label;
    } rest[] = {{"A", "Available"}, {"P", "Pending"},  {"T", "Transmitted"}, {"V", "Reserved"},
                {"M", "Missing"},   {"D", "Damaged"}, {"R", "Returned"},    {"N", "Update"}};
    for (const auto& r : rest) lines << line(counts.byStatus.value(r.letter), QString::fromLatin1(r.label));
    return lines.join(QLatin1Char('\r'));
}

QString AssignmentText(int detailId) {
    const QVariant station = invDb().scalar("select StationID from IvDetail where DetailIdCode = ?", {detailId});
    // A station id that has no row in Stations falls through to the same text as no station.
    if (!station.isNull()) {
        db::Stmt st = invDb().connection().prepare("select Name from Stations where IvStationIdCode = ?");
        st.bindAll({station.toInt()});
        if (st.step())
            return QStringLiteral("This inventory is assigned to ") + logicText(st.raw(0)).trimmed() + QLatin1Char('.');
    }
    return QStringLiteral("This inventory is not assigned to any station.");
}

bool CountersShowUnused(int masterId) {
    db::Stmt st = invDb().connection().prepare("select coalesce(IvCount, 0), coalesce(IvAvailable, 0), "
                                               "coalesce(IvUnassigned, 0) from IvMaster where MasterIdCode = ?");
    st.bindAll({masterId});
    if (!st.step()) return false;
    // With a count of 50, 30 available and 20 unassigned give true; 29 and 20 give false. Null
    // counters are read as 0, and a batch that does not exist gives false.
    return st.int64(0) == st.int64(1) + st.int64(2);
}

bool DeleteUnusedBatch(int masterId) {
    db::Transaction tx(invDb());
    // A null status becomes an empty string and so counts as used; without the coalesce, "not in"
    // would give null and the item would be overlooked.
    const int used = invDb()
                         .scalar("select count(*) from IvDetail where IvMasterID = ? and "
                                 "coalesce(upper(IvStat), '') not in ('A', 'U')",
                                 {masterId})
                         .toInt();
    // Leaving without a commit abandons the transaction before anything was deleted.
    if (used > 0) return false;
    invDb().execSql("delete from IvDetail where IvMasterID = ?", {masterId});
    invDb().execSql("delete from IvMaster where MasterIdCode = ?", {masterId});
    tx.commit();
    return true;
}

} // namespace invlist
