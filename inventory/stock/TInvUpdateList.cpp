/*
 * Condenses the items waiting with status N into ranges of consecutive serials in VuroInvxlist,
 * takes such ranges back, and uses the same table to bring in transferred batches. Build replaces
 * the whole table with ranges, and Withdraw later walks one of them serial by serial to restore
 * its items. For transfers, SeedTransferRow leaves one nearly empty row, TransferState tells
 * whether more has been entered, and ApplyTransfers adds a batch per row and writes the outcome
 * into it, where Messages can read it. Lock and Unlock guard the list through a lock file, but no
 * other method checks that the lock is held.
 */
#include "inventory/stock/TInvUpdateList.h"

#include "inventory/stock/InvDatabases.h"
#include "inventory/stock/OverlapsExisting.h"
#include "inventory/stock/SerialTemplates.h"
#include "inventory/stock/TInvDM.h"
#include "platform/StationLock.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QHash>
#include <sqlite3.h>

namespace {
QString rangeText(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// A run of consecutive serials that share tag code, template, requested letter and station. The
// station is kept as text so that an empty string can stand for none.
struct Range {
    QString tagCode, tmpl, low, high, letter, station, stationName;
    int count = 0;
};

// Makes a statement ready for its next bindings.
void rewind(db::Stmt& st) {
    // A reset alone keeps the previous bindings, so they are cleared separately.
    sqlite3_reset(st.get());
    sqlite3_clear_bindings(st.get());
}

// The values must stay in the order of the column list in Build's insert statement.
void postRange(db::Stmt& insert, const Range& r) {
    rewind(insert);
    insert.bindAll({r.tagCode, r.low, r.high, r.count, r.letter, r.station, r.stationName, QStringLiteral("X")});
    insert.exec();
}
} // namespace

TInvUpdateList::TInvUpdateList(TInvDM& dm) : dm_(dm) {}

TInvUpdateList::~TInvUpdateList() { Unlock(); }

// Tries once without waiting. Calling it again while the lock is held returns true without a new
// attempt. After a refusal the lock object is kept, because RefusedText asks it for the reason.
bool TInvUpdateList::Lock() {
    if (locked_) return true;
    lock_ = std::make_unique<plat::StationLock>(QDir(invDb().path()).filePath(QString::fromLatin1(LockFileName)));
    locked_ = lock_->tryLock(0);
    return locked_;
}

// Unlocks only what was really obtained, so it can be called without a lock or twice in a row, as
// happens when the destructor follows an explicit call.
void TInvUpdateList::Unlock() {
    if (lock_ && locked_) lock_->unlock();
    locked_ = false;
}

// Before any call to Lock there is no lock object to ask, so the general text is given.
QString TInvUpdateList::RefusedText() const {
    if (!lock_) return QString::fromLatin1(InUseText);
    return lock_->unusable() ? lock_->unusableText() : lock_->busyText(QString::fromLatin1(InUseText));
}

bool TInvUpdateList::ItemsPending() {
    return invDb().scalar("select exists(select 1 from IvDetail where IvStat = 'N')").toBool();
}

// Merges neighbouring items into ranges and returns the number of rows written. If a template
// steps serials by one, 100, 101, 102 and 105 with equal tag code, letter and station become two
// rows: 100 to 102 with count 3, and 105 with count 1.
int TInvUpdateList::Build() {
    // Station names by id; an item without a station takes the first one's.
    QHash<int, QString> names;
    QString firstName;
    {
        db::Stmt st =
            invDb().connection().prepare("select IvStationIdCode, Name from Stations order by IvStationIdCode");
        bool first = true;
        while (st.step()) {
            const QString name = rangeText(st.raw(1)).trimmed();
            names.insert(int(st.int64(0)), name);
            if (first) firstName = name;
            first = false;
        }
    }
    QHash<QString, QString> templates;
    // Each template is looked up once per tag code and then served from the hash, even if it is
    // empty. IvSelect is asked only when the data module has no template.
    const auto templateOf = [&](const QString& tag) {
        auto it = templates.find(tag);
        if (it != templates.end()) return *it;
        QString t = dm_.EndTemplateOfTagCode(tag);
        if (t.isEmpty())
            t = rangeText(db::Database::dbBase().scalar(
                "select IvbeginTemplate from IvSelect where IvTagCode = ? order by IvSelectIdCode", {tag}));
        return *templates.insert(tag, t);
    };

    // Emptying and refilling happen in one transaction, so a failure midway does not leave a
    // half-built list.
    db::Transaction tx(invDb());
    invDb().execSql("delete from VuroInvxlist");
    db::Stmt insert = invDb().connection().prepare(
        "insert into VuroInvxlist (IvTagCode, IvSerialLow, IvSerialHigh, IvCount, IvStatus, StationID, "
        "IvStationName, IvReturn) values (?, ?, ?, ?, ?, ?, ?, ?)");
    // The order is essential: an item is compared only with the range still open, so unsorted
    // serials would break up into many short ranges.
    db::Stmt st = invDb().connection().prepare(
        "select d.IvSerial, d.StationID, d.IvPoliceID, m.IvTagCode, m.MasterIdCode from IvDetail d "
        "left outer join IvMaster m on m.MasterIdCode = d.IvMasterID where d.IvStat = 'N' "
        "order by d.IvMasterID, d.IvSerial, d.StationID");
    Range open;
    int rows = 0;
    bool haveOpen = false;
    while (st.step()) {
        if (st.isNull(4)) continue; // the batch no longer exists
        const QString serial = rangeText(st.raw(0));
        const QString station = st.isNull(1) ? QString() : QString::number(st.int64(1));
        const QString letter = rangeText(st.raw(2));
        const QString tag = rangeText(st.raw(3));
        const QString tmpl = templateOf(tag);
        if (haveOpen && open.tagCode == tag && open.tmpl == tmpl && open.station == station &&
            open.letter == letter) {
            // NextSerial changes its argument, so it works on a copy of the range's end. If the
            // serial cannot be stepped, follows stays false and the item starts a range of its
            // own.
            QString next = open.high;
            bool follows = false;
            try {
                inv::NextSerial(next, tmpl, 1);
                follows = next == serial;
            } catch (const inv::ESerialStep&) {
            }
            if (follows) {
                open.high = serial;
                ++open.count;
                continue;
            }
        }
        if (haveOpen) {
            postRange(insert, open);
            ++rows;
        }
        open = Range();
        haveOpen = true;
        open.tagCode = tag;
        open.tmpl = tmpl;
        open.low = open.high = serial;
        open.count = 1;
        open.letter = letter;
        open.station = station;
        // Only the name falls back to the first station; the station id is still written as empty.
        open.stationName = station.isEmpty() ? firstName : names.value(station.toInt());
    }
    // The loop writes a range only when the next one begins, so the last one is still open here.
    // With no waiting items there is none.
    if (haveOpen) {
        postRange(insert, open);
        ++rows;
    }
    tx.commit();
    return rows;
}

int TInvUpdateList::RowCount() {
    return invDb().scalar("select count(*) from VuroInvxlist").toInt();
}

QStringList TInvUpdateList::Messages(qint64 rowId) {
    QStringList lines;
    db::Stmt st = invDb().connection().prepare("select Msg1, Msg2, Msg3, Msg4, Msg5, Msg6, Msg7, Msg8, Msg9, "
                                               "Msg10 from VuroInvxlist where rowid = ?");
    st.bindAll({rowId});
    if (!st.step()) return lines;
    // The first blank message ends the list, so messages must be filled from Msg1 onwards without
    // gaps.
    for (int i = 0; i < 10; ++i) {
        const QString m = rangeText(st.raw(i));
        if (m.trimmed().isEmpty()) break;
        lines << m;
    }
    return lines;
}

// Returns the number of items restored, which can be less than the row's count. A row that no
// longer exists gives 0.
int TInvUpdateList::Withdraw(qint64 rowId) {
    QString tag, low, letter;
    int count = 0;
    {
        db::Stmt st = invDb().connection().prepare(
            "select IvTagCode, IvSerialLow, IvCount, IvStatus from VuroInvxlist where rowid = ?");
        st.bindAll({rowId});
        if (!st.step()) return 0;
        tag = rangeText(st.raw(0));
        low = rangeText(st.raw(1));
        count = int(st.int64(2));
        letter = rangeText(st.raw(3));
    }
    // The template is chosen by the same rule as in Build; a different one could step to serials
    // that are not in the range.
    QString tmpl = dm_.EndTemplateOfTagCode(tag);
    if (tmpl.isEmpty())
        tmpl = rangeText(db::Database::dbBase().scalar(
            "select IvbeginTemplate from IvSelect where IvTagCode = ? order by IvSelectIdCode", {tag}));
    int restored = 0;
    db::Transaction tx(invDb());
    // A null police letter is compared as an empty string, because Build writes it that way into
    // the row. If several items match, the one with the lowest id is taken.
    db::Stmt find = invDb().connection().prepare(
        "select d.DetailIdCode, d.IvMasterID, d.IvPoliceID, d.IvOrigStat, d.OrigStationID from IvDetail d "
        "join IvMaster m on m.MasterIdCode = d.IvMasterID where m.IvTagCode = ? and d.IvSerial = ? and "
        "d.IvStat = 'N' and coalesce(d.IvPoliceID, '') = ? order by d.DetailIdCode limit 1");
    db::Stmt update = invDb().connection().prepare(
        "update IvDetail set IvStat = ?, StationID = ?, IvOrigStat = null, OrigStationID = null, "
        "IvPoliceID = null, IvIssueDate = null, IvReasonCode = null, IvControlID = null, IvClerk = ?, "
        "IvModDate = ? where DetailIdCode = ?");
    const QString clerk = TInvDM::Clerk();
    const QDate today = TInvDM::Today();
    QString serial = low;
    for (int i = 0; i < count; ++i) {
        // The first pass uses the low serial itself, so a count of 3 takes two steps.
        if (i > 0) {
            try {
                inv::NextSerial(serial, tmpl, 1);
            } catch (const inv::ESerialStep&) {
                // Without a next serial the rest of the range cannot be reached; the items
                // restored so far are kept and committed.
                break;
            }
        }
        rewind(find);
        find.bindAll({tag, serial, letter});
        // An item that is no longer waiting with this letter is passed over, and the walk goes on
        // with the next serial.
        if (!find.step()) continue;
        const int detail = int(find.int64(0));
        const int master = int(find.int64(1));
        const QString police = rangeText(find.raw(2));
        QString orig = rangeText(find.raw(3)).trimmed();
        const QVariant origStation = find.raw(4);
        // An item with no recorded original status goes back to A.
        if (orig.isEmpty()) orig = QStringLiteral("A");
        // The police letter handed over is the one read from the item, since the update below
        // clears it. The empty last argument matches that cleared state.
        dm_.MoveCounters(master, QStringLiteral("N"), police, orig, QString());
        rewind(update);
        update.bindAll({orig, origStation, clerk, today, detail});
        update.exec();
        ++restored;
    }
    // The row goes away even if only some of its items were restored.
    invDb().execSql("delete from VuroInvxlist where rowid = ?", {rowId});
    tx.commit();
    return restored;
}

// Afterwards the table holds exactly one row with nothing but a station in it, the state
// TransferState reports as 1 and ApplyTransfers skips.
void TInvUpdateList::SeedTransferRow() {
    db::Transaction tx(invDb());
    invDb().execSql("delete from VuroInvxlist");
    invDb().execSql("insert into VuroInvxlist (StationID) values ((select IvTerminalId from Stations order by "
                    "IvStationIdCode limit 1))");
    tx.commit();
}

// 0 means an empty table, 1 a single row with a blank tag code, and 2 everything else, including
// several rows that are all blank.
int TInvUpdateList::TransferState() {
    const int rows = RowCount();
    if (rows == 0) return 0;
    if (rows == 1 && rangeText(invDb().scalar("select IvTagCode from VuroInvxlist")).trimmed().isEmpty()) return 1;
    return 2;
}

void TInvUpdateList::ApplyTransfers() {
    // The row ids are collected first, so no read on the table is open while its rows are updated
    // below.
    QList<qint64> ids;
    {
        db::Stmt st = invDb().connection().prepare("select rowid from VuroInvxlist order by rowid");
        while (st.step()) ids << st.int64(0);
    }
    for (qint64 id : ids) {
        QString desc, low, high;
        int count = 0;
        {
            db::Stmt st = invDb().connection().prepare(
                "select IvDescription, IvSerialLow, IvSerialHigh, IvCount from VuroInvxlist where rowid = ?");
            st.bindAll({id});
            if (!st.step()) continue;
            desc = rangeText(st.raw(0));
            low = rangeText(st.raw(1));
            high = rangeText(st.raw(2));
            count = int(st.int64(3));
        }
        if (desc.isEmpty() && low.isEmpty()) continue; // the seed row
        const QString tag = rangeText(db::Database::dbBase().scalar(
            "select IvTagCode from IvSelect where IvDescription = ? order by IvSelectIdCode limit 1", {desc}));
        // Each row has its own transaction, so batches added for earlier rows remain if a later
        // one fails.
        db::Transaction tx(invDb());
        QString code, msg;
        if (tag.isEmpty()) {
            code = QStringLiteral("1");
            msg = QStringLiteral("Inventory type ") + desc +
                  QStringLiteral(" does not exist in the IvSelect table.  Inventory not added.");
        } else if (inv::OverlapsExisting(tag, low, high)) {
            code = QStringLiteral("2");
            msg = QStringLiteral("Duplicate inventory would be generated.  Inventory not added.");
        } else {
            try {
                // An exception from AddBatch is caught inside the transaction, so the commit below
                // still records code 1 and the first 80 characters of its message in the row.
                dm_.AddBatch(low, high, count, tag, QString());
                code = QStringLiteral("0");
            } catch (const std::exception& e) {
                code = QStringLiteral("1");
                msg = QString::fromUtf8(e.what()).left(80);
            }
        }
        // An empty message is stored as null, which also removes a message left in Msg1 by an
        // earlier run.
        invDb().execSql("update VuroInvxlist set IvReturn = ?, Msg1 = ? where rowid = ?",
                        {code, msg.isEmpty() ? QVariant() : QVariant(msg), id});
        tx.commit();
    }
}
