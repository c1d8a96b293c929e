/*
 * Opens a company's inventory tables, creates batches, reserves items, changes their status and
 * keeps the batch counters in step. A status change updates the item and moves its contribution
 * between counters inside one transaction, then refreshes the window. One routine creates batches,
 * writing the batch, its items and matching counters together. The table objects are reachable
 * through the global InvDM, while the engines work with direct SQL on the same database.
 * ReopenForCompany has to close the tables before the path changes. Some methods return true for
 * failure, among them ReserveNext, Resync and SetItemStatus.
 */
#include "inventory/stock/TInvDM.h"

#include "core/MainWindowServices.h"
#include "core/CoreHooks.h"
#include "core/data/TCompany.h"
#include "core/data/TGenTable.h"
#include "core/config/TGlobal.h"
#include "core/data/TRegDataModule.h"
#include "core/config/TSecurity.h"
#include "host/exchange/Vorcom32.h"
#include "inventory/stock/InvDatabases.h"
#include "inventory/stock/InvShell.h"
#include "inventory/stock/InvStatus.h"
#include "inventory/stock/SerialTemplates.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"

#include <optional>
#include <stdexcept>

TInvDM* InvDM = nullptr;

namespace {

QString str(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// The deal a reservation is for, as stored (an empty number stays NULL).
QVariant controlOrNull(const QString& controlId) {
    const QString c = controlId.trimmed();
    return c.isEmpty() ? QVariant() : QVariant(c.left(10));
}

// One item as the engines read it.
struct Item {
    int id = 0;
    int masterId = 0;
    QVariant stationId;
    QString serial, stat, police, origStat, reason, control;
    QVariant origStation;
};

// The condition and sort order are joined into the statement as text, so they must be fixed
// fragments from this code; values go through `params`. At most one row is read: where several
// items match, the default order takes the lowest item id.
std::optional<Item> readItem(const QString& where, const QVariantList& params,
                             const QString& orderBy = QStringLiteral("DetailIdCode")) {
    db::Stmt st = invDb().connection().prepare("select DetailIdCode, IvMasterID, StationID, IvSerial, "
                                               "IvStat, IvPoliceID, IvOrigStat, OrigStationID, "
                                               "IvReasonCode, IvControlID from IvDetail where " +
                                               where + " order by " + orderBy + " limit 1");
    st.bindAll(params);
    if (!st.step()) return std::nullopt;
    Item it;
    it.id = int(st.int64(0));
    it.masterId = int(st.int64(1));
    it.stationId = st.raw(2);
    it.serial = str(st.raw(3));
    it.stat = str(st.raw(4));
    it.police = str(st.raw(5));
    it.origStat = str(st.raw(6));
    it.origStation = st.raw(7);
    it.reason = str(st.raw(8));
    it.control = str(st.raw(9));
    return it;
}

std::optional<Item> itemById(int id) {
    return readItem(QStringLiteral("DetailIdCode = ?"), {id});
}

// A series row (IvSelect) with the fields a batch copies.
struct Series {
    int id = 0;
    QString tagType, tagCode, description, county, beginTemplate, endTemplate;
};

// Series are read from the base database, apart from the batches and items. Where several rows
// match, the one with the lowest rowid wins.
std::optional<Series> readSeries(const QString& where, const QVariantList& params) {
    db::Stmt st = baseDb().connection().prepare("select IvSelectIdCode, IvTagType, IvTagCode, IvDescription, "
                                                "IvCounty, IvbeginTemplate, IvEndTemplate "
                                                "from IvSelect where " +
                                                where + " order by rowid limit 1");
    st.bindAll(params);
    if (!st.step()) return std::nullopt;
    Series s;
    s.id = int(st.int64(0));
    s.tagType = str(st.raw(1));
    s.tagCode = str(st.raw(2));
    s.description = str(st.raw(3));
    s.county = str(st.raw(4));
    s.beginTemplate = str(st.raw(5));
    s.endTemplate = str(st.raw(6));
    return s;
}

void logLine(const QString& text) {
    LogTableError(text);
}

// Lock-free read of a whole number (NULL and a missing row read 0).
int intOf(const QVariant& v) {
    return v.isNull() ? 0 : v.toInt();
}

} // namespace

// ---- quiet flag ---------------------------------------------------------------------------------

// Sets the quiet flag for its lifetime; restores the previous value.
class TInvDM::QuietGuard {
public:
    // The earlier value is kept rather than assumed false, so a nested quiet call does not end the
    // outer quiet period.
    explicit QuietGuard(TInvDM& dm) : dm_(dm), was_(dm.quiet_) { dm_.quiet_ = true; }
    ~QuietGuard() { dm_.quiet_ = was_; }

private:
    TInvDM& dm_;
    bool was_;
};

// ---- life ---------------------------------------------------------------------------------------

TInvDM::TInvDM()
    : InvMasterTbl(db::Database::InventoryAlias, "IvMaster"),
      InvDetailTbl(db::Database::InventoryAlias, "IvDetail"),
      StationTbl(db::Database::InventoryAlias, "Stations"), IvSelectTbl(db::Database::BaseAlias, "IvSelect"),
      VuroPosWipTbl(db::Database::InventoryAlias, "VuroPosWip"),
      VuroPosTbl(db::Database::InventoryAlias, "VuroPos"),
      VuroInvPosTbl(db::Database::InventoryAlias, "VuroInvPos"),
      VuroPosTmpTbl(db::Database::InventoryAlias, "VuroPosTmp"),
      VuroInvxlistTbl(db::Database::InventoryAlias, "VuroInvxlist") {
    InvDM = this;
    // Posts through the two table objects get clerk and date here. Direct SQL bypasses this
    // handler, so a statement that has to record them must set IvClerk and IvModDate itself.
    const auto stamp = [this](db::DataSet& ds) { StampBeforePost(ds); };
    InvMasterTbl.beforePost = stamp;
    InvDetailTbl.beforePost = stamp;
    // An order being built keeps only rows with a description.
    VuroPosWipTbl.beforePost = [](db::DataSet& ds) {
        if (ds["IvDescription"].asString().isEmpty()) ds.cancel();
    };
    const auto linesChanged = [](db::DataSet&) {
        if (InvHooks().orderLinesChanged) InvHooks().orderLinesChanged();
    };
    VuroPosTbl.afterPost = linesChanged;
    VuroPosTbl.afterDelete = linesChanged;
}

TInvDM::~TInvDM() {
    // An exception leaving a destructor would end the program, so a failed close is swallowed. The
    // global pointer is cleared only if it still names this object; a newer instance that has
    // taken it over keeps it.
    try {
        CloseOrderTables();
        CloseInventoryTables();
    } catch (const std::exception&) {
    }
    if (InvDM == this) InvDM = nullptr;
}

void TInvDM::StampBeforePost(db::DataSet& ds) {
    ds["IvClerk"].setAsString(Clerk());
    ds["IvModDate"].setAsDate(Today());
}

QString TInvDM::Clerk() {
    return Settings ? Settings->UserID().left(8) : QString();
}
QDate TInvDM::Today() {
    return plat::clock().today();
}

void TInvDM::RefreshWindow() {
    if (InvHooks().refreshInventoryWindow) InvHooks().refreshInventoryWindow();
}

// ---- table groups -------------------------------------------------------------------------------

void TInvDM::OpenInventoryTables() {
    StationTbl.open();
    InvDetailTbl.open();
    InvMasterTbl.open();
    IvSelectTbl.open();
}

void TInvDM::CloseInventoryTables() {
    StationTbl.close();
    InvDetailTbl.close();
    InvMasterTbl.close();
    IvSelectTbl.close();
}

void TInvDM::OpenOrderTables() {
    for (db::Table* t : {&VuroPosWipTbl, &VuroPosTbl, &VuroInvPosTbl, &VuroPosTmpTbl, &VuroInvxlistTbl}) {
        try {
            if (!invDb().tableExists(t->tableName()))
                continue; // not made yet (the table pass of a new company makes it)
            t->open();
        } catch (const std::exception& e) {
            logLine(QStringLiteral("Inventory: %1 could not be opened: %2")
                        .arg(t->tableName(), QString::fromUtf8(e.what())));
        }
    }
}

void TInvDM::CloseOrderTables() {
    for (db::Table* t : {&VuroPosWipTbl, &VuroPosTbl, &VuroInvPosTbl, &VuroPosTmpTbl, &VuroInvxlistTbl})
        t->close();
}

void TInvDM::SetDatabasePath() {
    // The active company's own folder comes first, then the path of the company database. With
    // neither, the inventory path is left as it was and no index is made.
    const QString folder = ActiveCompany && !ActiveCompany->Folder.isEmpty()
                               ? ActiveCompany->Folder
                               : db::Database::dbCompany().path();
    if (folder.isEmpty()) return;
    invDb().setPath(folder);
    // Look-up indexes (they change no table order). The unique index on the
    // item id also makes a duplicate automatic key impossible.
    const struct {
        const char* table;
        const char* sql;
    } indexes[] = {
        {"IvDetail",
         "create index if not exists IvDetail_ByMaster on IvDetail (IvMasterID, IvStat, IvSerial)"},
        {"IvDetail", "create index if not exists IvDetail_BySerial on IvDetail (IvSerial)"},
        {"IvDetail", "create unique index if not exists IvDetail_ById on IvDetail (DetailIdCode)"},
        {"IvDetail", "create index if not exists IvDetail_ByDeal on IvDetail (IvControlID, IvStat)"},
        {"IvMaster", "create unique index if not exists IvMaster_ById on IvMaster (MasterIdCode)"},
        {"IvMaster", "create index if not exists IvMaster_BySeries on IvMaster (IvSelectID, IvAvailable)"},
        {"IvMaster", "create index if not exists IvMaster_ByTagCode on IvMaster (IvTagCode)"},
    };
    // Runs on each call, which "if not exists" allows. A missing table is skipped, and an index
    // that fails, such as a unique one over duplicate ids, is logged without holding up the next.
    for (const auto& ix : indexes) {
        const QString sql = QString::fromLatin1(ix.sql);
        try {
            if (invDb().tableExists(QString::fromLatin1(ix.table))) invDb().execSql(sql);
        } catch (const std::exception& e) {
            logLine(
                QStringLiteral("Inventory: index not made (%1): %2").arg(sql, QString::fromUtf8(e.what())));
        }
    }
}

void TInvDM::ReopenForCompany() {
    // Everything is closed before the path moves, so no table object stays open on the previous
    // company's files. A quiet flag left set is dropped as well.
    quiet_ = false;
    CloseInventoryTables();
    CloseOrderTables();
    // Only a company object with an id of 0 or less stops here, leaving the tables closed; with no
    // company object at all the path falls back to the company database.
    if (ActiveCompany && ActiveCompany->CompanyId <= 0) return;
    SetDatabasePath();
    if (invDb().path().isEmpty() || !invDb().tableExists(QStringLiteral("IvMaster")))
        return; // a company whose tables the table pass has not made yet
    try {
        OpenInventoryTables();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Inventory: tables could not be opened: %1").arg(QString::fromUtf8(e.what())));
    }
    OpenOrderTables();
    RefreshWindow();
}

// ---- look-ups -----------------------------------------------------------------------------------

bool TInvDM::LocateBatch(int masterId) {
    if (!InvMasterTbl.active()) InvMasterTbl.open();
    return InvMasterTbl.locate("MasterIdCode", masterId);
}

int TInvDM::DetailIdBySerial(const QString& serial, const QString& tagCode) {
    // Three kinds of result: -1 when no batch has the tag code, 0 when such batches exist but none
    // holds the serial, otherwise the item id. With duplicates the earliest batch by rowid wins,
    // then the lowest item id.
    if (!invDb().scalar("select 1 from IvMaster where IvTagCode = ? limit 1", {tagCode}).isValid()) return -1;
    const QVariant id =
        invDb().scalar("select dt.DetailIdCode from IvMaster ms join IvDetail dt on dt.IvMasterID = "
                       "ms.MasterIdCode where ms.IvTagCode = ? and dt.IvSerial = ? "
                       "order by ms.rowid, dt.DetailIdCode limit 1",
                       {tagCode, serial});
    return id.isValid() ? id.toInt() : 0;
}

int TInvDM::MasterIdOfDetail(int detailId) {
    return intOf(invDb().scalar("select IvMasterID from IvDetail where DetailIdCode = ?", {detailId}));
}

bool TInvDM::ItemHoldOf(int detailId, QString& status, QString& controlId) {
    const std::optional<Item> item = detailId > 0 ? itemById(detailId) : std::nullopt;
    if (!item) return false;
    status = item->stat;
    controlId = item->control;
    return true;
}

QList<int> TInvDM::ItemsReservedFor(const QString& controlId) {
    QList<int> ids;
    if (controlId.trimmed().isEmpty()) return ids;
    db::Stmt st = invDb().connection().prepare(
        "select DetailIdCode from IvDetail where IvStat = 'V' and IvControlID = ? order by DetailIdCode");
    st.bindAll({controlId.trimmed()});
    while (st.step())
        ids << int(st.int64(0));
    return ids;
}

int TInvDM::SalvageCertSeries(int heldBatchId) {
    // The batch the deal already holds a certificate of stays selectable
    // while it has nothing left.
    return intOf(invDb().scalar(
        "select IvSelectID from IvMaster where ((IvAvailable > 0) or (MasterIdCode = ?)) and IvTagType = 'SA' "
        "order by IvDescription limit 1",
        {heldBatchId}));
}

bool TInvDM::BatchHasTagCode(int masterId, const QString& tagCode) {
    if (!InvMasterTbl.active()) InvMasterTbl.open();
    return InvMasterTbl.locate("MasterIdCode;IvTagCode", QVariantList{masterId, tagCode});
}

bool TInvDM::HasPendingUpdates() {
    return invDb().scalar("select 1 from IvDetail where IvStat = 'N' limit 1").isValid();
}

bool TInvDM::AfterInventoryCutoff(const QString& dateText) {
    // The limit is midnight at the start of the cut-off day and the comparison is strict. A date
    // text equal to that day is therefore not after it, while an empty text on the same day at
    // 08:00 is, because the current time is used.
    const QDateTime cutoff(InventoryCutoff(), QTime(0, 0));
    const QString t = dateText.trimmed();
    if (t.isEmpty()) return plat::clock().now() > cutoff;
    const QDate d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    if (!d.isValid()) return false; // day zero lies before the cut-off
    return QDateTime(d, QTime(0, 0)) > cutoff;
}

// ---- station codes ------------------------------------------------------------------------------

void TInvDM::EnsureStationCodes() {
    // Fills the two codes of the first station row from GetStationCode. Only empty columns are
    // written, so a stored code is not replaced. Errors are logged and not passed on to the
    // caller.
    try {
        if (invDb().path().isEmpty() || !invDb().tableExists(QStringLiteral("Stations"))) return;
        qint64 rowid = 0;
        bool needSecurity = false, needTerminal = false;
        {
            db::Stmt st = invDb().connection().prepare(
                "select rowid, IvSecurityCode, IvTerminalId from Stations order by rowid limit 1");
            if (!st.step()) return;
            rowid = st.int64(0);
            needSecurity = str(st.raw(1)).isEmpty();
            needTerminal = str(st.raw(2)).isEmpty();
        }
        if (!needSecurity && !needTerminal) return;
        const QString code = TSecurity().GetStationCode().left(8);
        if (needSecurity)
            invDb().execSql("update Stations set IvSecurityCode = ? where rowid = ?", {code, rowid});
        if (needTerminal)
            invDb().execSql("update Stations set IvTerminalId = ? where rowid = ?", {code, rowid});
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Inventory: station codes not set: %1").arg(QString::fromUtf8(e.what())));
    }
}

// Reads the stored id and, when it is empty, has EnsureStationCodes fill it and reads again. A
// failure gives an empty id instead of an exception.
QString TInvDM::TerminalId() {
    try {
        QString id = str(invDb().scalar("select IvTerminalId from Stations order by rowid limit 1"));
        if (id.isEmpty()) {
            EnsureStationCodes();
            id = str(invDb().scalar("select IvTerminalId from Stations order by rowid limit 1"));
        }
        return id;
    } catch (const std::exception&) {
        return {};
    }
}

QString TInvDM::HostPcId() {
    // The terminal id has to be set before the PC id is asked for. An empty one is passed when
    // there are no settings or ghosted security is off.
    VorcomSetTerminalID(Settings && Settings->GhostedSystemSecurity() ? TerminalId() : QString());
    return VorcomPCID();
}

// ---- counters -----------------------------------------------------------------------------------

void TInvDM::AddToCounter(int masterId, const QString& column, int delta) {
    // Reads the counter, adds the delta and writes the sum, so callers hold a transaction to keep
    // the two steps together. `column` is joined into the SQL text and has to come from
    // CounterColumn; an empty one, which stands for Counter::None, ends the call at once.
    if (column.isEmpty() || delta == 0) return;
    const int current =
        intOf(invDb().scalar("select " + column + " from IvMaster where MasterIdCode = ?", {masterId}));
    int value = current + delta;
    // With a stored 0 and a delta of -1 the sum is -1; that is logged and 0 is stored. Resync can
    // then bring the counter back in line with the items.
    if (value < 0) {
        logLine(QStringLiteral("Inventory: batch %1 would have %2 = %3; set to 0.")
                    .arg(masterId)
                    .arg(column)
                    .arg(value));
        value = 0;
    }
    invDb().execSql("update IvMaster set " + column +
                        " = ?, IvClerk = ?, IvModDate = ? where MasterIdCode = ?",
                    {value, Clerk(), Today(), masterId});
}

// Callers must keep the old letters before they overwrite them. From A to V, IvAvailable drops by
// 1 and nothing rises, since V feeds no counter. From S to N with the requested letter S both
// states feed IvAssigned, and the batch row is not touched.
void TInvDM::MoveCounters(int masterId, const QString& oldStat, const QString& oldPolice,
                          const QString& newStat, const QString& newPolice) {
    const inv::Counter from = inv::CounterOf(oldStat, oldPolice);
    const inv::Counter to = inv::CounterOf(newStat, newPolice);
    if (from == to) return;
    AddToCounter(masterId, inv::CounterColumn(from), -1);
    AddToCounter(masterId, inv::CounterColumn(to), +1);
}

// ---- recount ------------------------------------------------------------------------------------

bool TInvDM::Resync() {
    // Rebuilds station ids and counters from the items and returns true on failure. The clean-up
    // and each batch commit separately, so an error part way leaves the batches already done in
    // their corrected state.
    try {
        {
            db::Transaction tx(invDb());
            // The inner "is not null" matters: a NULL in a "not in" list makes the test unknown
            // for every id that has no match, and orphaned items would stay.
            invDb().execSql("delete from IvDetail where IvMasterID is null or IvMasterID not in "
                            "(select MasterIdCode from IvMaster where MasterIdCode is not null)");
            tx.commit();
        }
        QList<int> batches;
        {
            // The ids are collected first so that no read of IvMaster is open while its rows are
            // updated.
            db::Stmt st = invDb().connection().prepare("select MasterIdCode from IvMaster order by rowid");
            while (st.step())
                batches << int(st.int64(0));
        }
        for (int id : batches) {
            db::Transaction tx(invDb());
            // Available items belong to station 1. NULL is tested apart because "<>" against NULL
            // is unknown and would pass over such rows.
            invDb().execSql("update IvDetail set StationID = 1 where IvMasterID = ? and IvStat = 'A' "
                            "and (StationID is null or StationID <> 1)",
                            {id});
            invDb().execSql("update IvDetail set StationID = null where IvMasterID = ? and "
                            "IvStat in ('U', 'M', 'D', 'R') and StationID is not null",
                            {id});
            int count = 0, avail = 0, unassigned = 0, assigned = 0;
            {
                // Each comparison counts as 1 or 0, so its sum is a number of items. Items A, A,
                // U, S and N with the requested letter S give a count of 5, 2 available, 1
                // unassigned and 2 assigned. Over no rows a sum is NULL, which coalesce turns into
                // 0 for an empty batch.
                db::Stmt st = invDb().connection().prepare(
                    "select count(*), coalesce(sum(IvStat = 'A'), 0), coalesce(sum(IvStat = 'U'), 0), "
                    "coalesce(sum(IvStat = 'S' or (IvStat = 'N' and IvPoliceID = 'S')), 0) from IvDetail "
                    "where IvMasterID = ?");
                st.bindAll({id});
                st.step();
                count = int(st.int64(0));
                avail = int(st.int64(1));
                unassigned = int(st.int64(2));
                assigned = int(st.int64(3));
            }
            // A batch is written only if one of the four numbers differs, so a correct batch keeps
            // its last clerk and date. "is not" also sees a stored NULL as different, where "<>"
            // would not.
            invDb().execSql(
                "update IvMaster set IvAvailable = ?, IvUnassigned = ?, IvAssigned = ?, IvCount = ?, "
                "IvClerk = ?, IvModDate = ? where MasterIdCode = ? and (IvAvailable is not ? or "
                "IvUnassigned is not ? or IvAssigned is not ? or IvCount is not ?)",
                {avail, unassigned, assigned, count, Clerk(), Today(), id, avail, unassigned, assigned,
                 count});
            tx.commit();
        }
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("Unable to resync inventory.\r") + QString::fromUtf8(e.what());
        if (IsUnattended())
            logLine(text);
        else
            plat::ui().showMessage(text, plat::MsgIcon::Information);
        return true;
    }
    RefreshWindow();
    return false;
}

// ---- reservation --------------------------------------------------------------------------------

bool TInvDM::ReserveRec(TInvRec& rec, const QString& controlId) {
    int failedText = 0;
    if (ReserveRec(rec, controlId, failedText))
        return true;
    if (InvHooks().postResMessage)
        InvHooks().postResMessage(1, failedText);
    else
        logLine(QStringLiteral("Inventory: reservation failed (text %1).").arg(failedText));
    return false;
}

bool TInvDM::ReserveRec(TInvRec& rec, const QString& controlId, int& failedText) {
    struct Slot {
        TInvInfo* slot;
        int textId;
    };
    const Slot order[] = {{&rec.PlateItem, 40003}, {&rec.StickerItem, 40002}, {&rec.UnstickerItem, 40004}};
    failedText = 0;
    for (const auto& s : order) {
        if (!s.slot->InUse) continue;
        // Each slot is reserved and committed on its own, so there is no transaction to roll back
        // when a later one fails. Instead SetRecStatus puts the record's items back to A.
        if (!ReserveInfo(*s.slot, false, controlId)) {
            failedText = s.textId;
            SetRecStatus(QStringLiteral("A"), rec, QString());
            return false;
        }
    }
    return true;
}

bool TInvDM::ReserveInfo(TInvInfo& info, bool useChosen, const QString& controlId) {
    // A chosen item is reserved by its id, otherwise the next free one of the series is taken.
    // ReserveNext answers true for failure, the reverse of this method, and the slot is filled
    // only after success.
    if (useChosen) return ReserveChosen(info, controlId);
    QString serial, tagCode;
    int detailId = 0;
    if (ReserveNext(info.SeriesId, serial, detailId, tagCode, controlId)) return false;
    info.Serial = serial;
    info.DetailId = detailId;
    return true;
}

// Takes the oldest received batch of the series with stock left, ties going to the lower first
// serial, and in it the available item with the lowest serial as text. Returns true on failure,
// leaving `serial` and `detailId` as they were. The batch is picked by IvAvailable, so that
// counter has to agree with the items.
bool TInvDM::ReserveNext(int seriesId, QString& serial, int& detailId, QString& tagCode,
                         const QString& controlId) {
    std::optional<Item> item;
    {
        db::Transaction tx(invDb());
        int masterId = 0;
        {
            db::Stmt st = invDb().connection().prepare(
                "select MasterIdCode, IvTagCode from IvMaster where IvSelectID = ? and IvAvailable > 0 "
                "order by IvRcvdDate, IvSerialLow limit 1");
            st.bindAll({seriesId});
            if (!st.step()) return true;
            masterId = int(st.int64(0));
            tagCode = str(st.raw(1));
        }
        item = readItem(QStringLiteral("IvMasterID = ? and IvStat = 'A'"), {masterId},
                        QStringLiteral("IvSerial, DetailIdCode"));
        if (!item) return true;
        invDb().execSql("update IvDetail set IvStat = 'V', IvControlID = ?, IvRcvdDate = ?, IvClerk = ?, "
                        "IvModDate = ? where DetailIdCode = ?",
                        {controlOrNull(controlId), Today(), Clerk(), Today(), item->id});
        MoveCounters(item->masterId, item->stat, item->police, "V", item->police);
        tx.commit();
    }
    serial = item->serial;
    detailId = item->id;
    RefreshWindow();
    return false;
}

// Reserves the first item matching `whereSql` (one bound value) unless it is
// already V, P or T; the item id, or -1.
int TInvDM::ReserveItem(const char* whereSql, const QVariant& key, const QString& controlId) {
    // The search runs inside the transaction, so the state that is tested is the one that is
    // updated. An early return leaves without a commit and with nothing changed.
    db::Transaction tx(invDb());
    const std::optional<Item> item = readItem(QString::fromLatin1(whereSql), {key});
    if (!item || item->stat == "V" || item->stat == "P" || item->stat == "T") return -1;
    invDb().execSql("update IvDetail set IvStat = 'V', IvControlID = ?, IvRcvdDate = ?, IvClerk = ?, "
                    "IvModDate = ? where DetailIdCode = ?",
                    {controlOrNull(controlId), Today(), Clerk(), Today(), item->id});
    MoveCounters(item->masterId, item->stat, item->police, "V", item->police);
    tx.commit();
    RefreshWindow();
    return item->id;
}

bool TInvDM::ReserveChosen(TInvInfo& info, const QString& controlId) {
    if (info.DetailId <= 0) return false;
    const int id = ReserveItem("DetailIdCode = ?", info.DetailId, controlId);
    if (id < 0) return false;
    if (info.Serial.isEmpty())
        info.Serial = str(invDb().scalar("select IvSerial from IvDetail where DetailIdCode = ?", {id}));
    return true;
}

// Searches all batches, whatever their tag code; where a serial occurs more than once, the item
// with the lowest id is tried. Database errors are logged and come back as -1, like an item that
// cannot be reserved.
int TInvDM::ReserveSerial(const QString& serial, const QString& controlId) {
    if (serial.isEmpty()) return -1;
    try {
        return ReserveItem("IvSerial = ?", serial, controlId);
    } catch (const std::exception& e) {
        logLine(
            QStringLiteral("Inventory: serial %1 not reserved: %2").arg(serial, QString::fromUtf8(e.what())));
        return -1;
    }
}

bool TInvDM::FillPermitList(TInvItemList& items) {
    ListAvailable(items, QStringLiteral("VR"));
    return !items.isEmpty();
}

namespace {
// The statement must yield the serial first and the item id second. It is finished in its own
// block before the message is shown, so no read stays open behind the message.
void fillList(TInvItemList& items, const QString& sql, const QVariantList& params) {
    items.clear();
    {
        db::Stmt st = invDb().connection().prepare(sql);
        st.bindAll(params);
        while (st.step())
            items.append({str(st.raw(0)), int(st.int64(1))});
    }
    if (items.isEmpty())
        plat::ui().showMessage(QStringLiteral("Unable to get inventory available list."),
                               plat::MsgIcon::Information);
}

// The deal open in the registration data module has a first-lien change.
bool dealHasLienChange() {
    return RegDataModule &&
           RegDataModule->ShownDealField(QStringLiteral("Lien1Chg")).compare("Y", Qt::CaseInsensitive) == 0;
}
} // namespace

void TInvDM::ListAvailable(TInvItemList& items, const QString& tagType) {
    // A deal with a lien change is offered only the tag code VRPIV, other deals everything but it.
    // The NULL test keeps batches without a tag code in the second case, since "<>" alone would
    // drop them.
    const QString lien = dealHasLienChange()
                             ? QStringLiteral("ms.IvTagCode = 'VRPIV'")
                             : QStringLiteral("(ms.IvTagCode is null or ms.IvTagCode <> 'VRPIV')");
    fillList(items,
             "select dt.IvSerial, dt.DetailIdCode from IvDetail dt join IvMaster ms on ms.MasterIdCode = "
             "dt.IvMasterID "
             "where ms.IvAvailable > 0 and ms.IvTagType = ? and dt.IvStat = 'A' and " +
                 lien + " order by ms.IvRcvdDate, dt.IvSerial, dt.DetailIdCode",
             {tagType});
}

void TInvDM::ListAvailableSerials(TInvItemList& items, int seriesId) {
    fillList(items,
             "select dt.IvSerial, dt.DetailIdCode from IvDetail dt join IvMaster ms on ms.MasterIdCode = "
             "dt.IvMasterID "
             "where ms.IvAvailable > 0 and ms.IvSelectID = ? and dt.IvStat = 'A' order by dt.IvSerial, "
             "dt.DetailIdCode",
             {seriesId});
}

int TInvDM::SeriesIdOf(const QString& tagType, const QString& tagCode) {
    const std::optional<Series> s =
        readSeries(QStringLiteral("IvTagType = ? and IvTagCode = ?"), {tagType, tagCode});
    return s ? s->id : -1;
}

int TInvDM::StickerSeriesId(const QString& tagCode) {
    return SeriesIdOf(QStringLiteral("Y"), tagCode);
}
int TInvDM::UnstickerSeriesId(const QString& tagCode) {
    return SeriesIdOf(QStringLiteral("X"), tagCode);
}
int TInvDM::SalvageSeriesId(const QString& tagCode) {
    return SeriesIdOf(QStringLiteral("SA"), tagCode);
}

int TInvDM::PlateSeriesId(const QString& classCode) {
    // The tag code alone could also match a sticker, permit or salvage series, so their four types
    // are ruled out.
    if (classCode.isEmpty())
        return -1;
    const std::optional<Series> s = readSeries(
        QStringLiteral("IvTagCode = ? and IvTagType not in ('Y', 'X', 'VR', 'SA')"), {classCode});
    return s ? s->id : -1;
}

// Plate and sticker slots may name an item by serial alone; these go through the "PRE" path, which
// creates the item when the stock has none and a series is found. The other two slots are handled
// only with an item id. DetailId is passed by reference, so a slot gets the id of an item found or
// made by serial.
bool TInvDM::SetRecStatus(const QString& newStat, TInvRec& rec, const QString& controlId) {
    bool ok = true;
    for (TInvInfo* slot : {&rec.PlateItem, &rec.StickerItem}) {
        if (slot->DetailId > 0)
            ok = !SetItemStatus(newStat, slot->DetailId, QString(), QString(), QString(), controlId, QDate(),
                                slot->SeriesId);
        else if (!slot->Serial.isEmpty())
            ok = !SetItemStatus(newStat, slot->DetailId, slot->Serial, QString(), QStringLiteral("PRE"),
                                controlId, QDate(), slot->SeriesId);
    }
    for (TInvInfo* slot : {&rec.UnstickerItem, &rec.OtherItem})
        if (slot->DetailId > 0)
            ok = !SetItemStatus(newStat, slot->DetailId, QString(), QString(), QString(), controlId);
    return ok;
}

int TInvDM::CreatePreloadedItem(const QString& newStat, const QString& tagCode, const QString& serial,
                                int seriesId) {
    std::optional<Series> s;
    // The series id is tried first and the tag code, without regard to case, only when that finds
    // nothing. With no series there is nothing to copy the batch data from, so the call is logged
    // and gives 0.
    if (seriesId > 0) s = readSeries(QStringLiteral("IvSelectIdCode = ?"), {seriesId});
    if (!s && !tagCode.isEmpty()) s = readSeries(QStringLiteral("upper(IvTagCode) = upper(?)"), {tagCode});
    if (!s) {
        logLine(QStringLiteral(
                    "Inventory: no series for the serial %1 (series %2, tag code \"%3\"); no batch made.")
                    .arg(serial)
                    .arg(seriesId)
                    .arg(tagCode));
        return 0;
    }
    plat::ui().setBusy(true);
    struct Idle {
        ~Idle() { plat::ui().setBusy(false); }
    } idle;
    const int masterId = InsertBatchAndItems({s->id, s->description, s->tagType, s->tagCode, s->county},
                                             {serial}, serial, newStat);
    return intOf(invDb().scalar("select DetailIdCode from IvDetail where IvMasterID = ?", {masterId}));
}

// Appends one batch of a series with one item per serial, all in `itemStat`,
// in one transaction; the counters follow the items. Returns the batch id.
int TInvDM::InsertBatchAndItems(const QVariantList& series, const QStringList& serials,
                                const QString& serialHigh, const QString& itemStat) {
    // `series` is read by position: id, description, tag type, tag code, county. Callers must keep
    // that order, as nothing here checks it.
    db::Database& d = invDb();
    db::Connection& c = d.connection();
    const int n = int(serials.size());
    const inv::Counter counter = inv::CounterOf(itemStat, QString());
    db::Transaction tx(d);
    const qint64 masterId = db::nextAutoInc(c, QStringLiteral("IvMaster"), QStringLiteral("MasterIdCode"));
    // The counters are written with the batch, with no call to MoveCounters. 50 items in A give
    // IvCount and IvAvailable 50 and the other two 0; 50 items in D give IvCount 50 and 0 in all
    // three.
    d.execSql(
        "insert into IvMaster (MasterIdCode, IvSelectID, IvDescription, IvTagType, IvTagCode, IvCounty, "
        "IvSerialLow, IvSerialHigh, IvCount, IvAvailable, IvUnassigned, IvAssigned, IvRcvdDate, IvModDate, "
        "IvClerk) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {masterId, series.value(0), series.value(1), series.value(2), series.value(3), series.value(4),
         serials.value(0), serialHigh, n, counter == inv::Counter::Available ? n : 0,
         counter == inv::Counter::Unassigned ? n : 0, counter == inv::Counter::Assigned ? n : 0, Today(),
         Today(), Clerk()});
    // Takes a run of ids for the whole batch. If the first is 101 and there are 50 serials, the
    // items get 101 to 150 and the stored number is moved to 150, the last one used.
    const qint64 first = db::nextAutoInc(c, QStringLiteral("IvDetail"), QStringLiteral("DetailIdCode"));
    db::setAutoInc(c, QStringLiteral("IvDetail"), QStringLiteral("DetailIdCode"), first + n - 1);
    const QVariant stat(itemStat), today(Today()), clerk(Clerk()), master(masterId);
    const QString sql =
        QStringLiteral("insert into IvDetail (DetailIdCode, IvMasterID, IvSerial, IvStat, IvRcvdDate, "
                       "IvModDate, IvClerk) values (?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < n; ++i) {
        db::Stmt st = c.prepare(sql);
        st.bindAll({first + i, master, serials[i].left(20), stat, today, today, clerk});
        st.exec();
    }
    c.bumpTable(QStringLiteral("ivdetail"));
    tx.commit();
    return int(masterId);
}

// ---- status engine ------------------------------------------------------------------------------

bool TInvDM::SetItemStatus(const QString& newStat, int& detailId, const QString& serial,
                           const QString& tagCode, const QString& reasonCode, const QString& controlId,
                           const QDate& date, int seriesId) {
    return SetItemStatusImpl(newStat, detailId, serial, tagCode, reasonCode, controlId, date, seriesId);
}

bool TInvDM::SetItemStatusQuiet(const QString& newStat, int& detailId, const QString& serial,
                                const QString& tagCode, const QString& reasonCode, const QString& controlId,
                                const QDate& date, int seriesId) {
    // Quiet lasts for this call only: a request then neither sets the issue date nor leads to
    // SetCompS2.
    QuietGuard quiet(*this);
    return SetItemStatusImpl(newStat, detailId, serial, tagCode, reasonCode, controlId, date, seriesId);
}

// With a known id the item is updated. With an unknown id and the reason "PRE" the serial is
// looked up and, failing that, a batch of one is made. With an unknown id, a new status of A or V
// and a tag code, a batch of one is made directly. `detailId` receives the id found or made. The
// result is true when `detailId` names no item at the end, so a return refused for want of a
// reason still answers false.
bool TInvDM::SetItemStatusImpl(const QString& newStat, int& detailId, const QString& serial,
                               const QString& tagCode, QString reasonCode, const QString& controlId,
                               const QDate& date, int seriesId) {
    const QDate day = date.isValid() ? date : Today();
    std::optional<Item> found = itemById(detailId);
    if (found) {
        bool proceed = true;
        const QString batchTag =
            str(invDb().scalar("select IvTagCode from IvMaster where MasterIdCode = ?", {found->masterId}));
        // A return needs a reason unless one was passed or the batch has the tag code SALV. The
        // question is asked before the transaction starts, so the database is not locked while the
        // user decides.
        if (batchTag.toUpper() != QLatin1String("SALV") && newStat == "R" && reasonCode.isEmpty()) {
            if (IsUnattended() || !InvHooks().askReturnReason) {
                logLine(
                    QStringLiteral("Inventory: return reason for %1 not asked; the item is left unchanged.")
                        .arg(found->serial));
                proceed = false;
            } else {
                try {
                    proceed = InvHooks().askReturnReason(found->serial, reasonCode);
                } catch (const std::exception& e) {
                    logLine(QStringLiteral("Inventory: return reason dialog failed: %1")
                                .arg(QString::fromUtf8(e.what())));
                    proceed = false;
                }
            }
        }
        if (proceed) {
            bool setPending = false;
            {
                db::Transaction tx(invDb());
                found = itemById(detailId); // re-read inside the lock: another station may have changed it
                if (found) {
                    Item it = *found;
                    const QString oldStat = it.stat, oldPolice = it.police;
                    QVariant issueDate =
                        invDb().scalar("select IvIssueDate from IvDetail where DetailIdCode = ?", {it.id});
                    // D, M and R are stored as requests. An item in A at station 1 with no earlier
                    // request, asked to become M, gets IvPoliceID M, IvOrigStat A, OrigStationID 1
                    // and the status N; IvAvailable falls by 1 and no counter rises.
                    if (inv::IsRequestLetter(newStat)) {
                        it.police = newStat;
                        // Only a request made while IvOrigStat is empty records the origin, so a
                        // second request keeps the first one's station.
                        if (it.origStat.isEmpty()) {
                            it.origStat = QStringLiteral("A");
                            if (!it.stationId.isNull()) it.origStation = it.stationId;
                        }
                        it.stat = QStringLiteral("N");
                    } else {
                        it.stat = newStat;
                    }
                    it.control = controlId;
                    it.reason = reasonCode;
                    // An item back in stock belongs to no deal, so issue date, reason and deal
                    // number go, whatever the caller passed.
                    if (it.stat == "A") {
                        issueDate = QVariant();
                        it.reason.clear();
                        it.control.clear();
                    }
                    // A direct N counts as a request too. A quiet call keeps the issue date
                    // already stored.
                    const bool request = inv::IsRequestLetter(newStat) || newStat == "N";
                    if (request && !quiet_) issueDate = Today();
                    invDb().execSql(
                        "update IvDetail set IvStat = ?, IvPoliceID = ?, IvOrigStat = ?, OrigStationID = ?, "
                        "IvRcvdDate = ?, IvControlID = ?, IvReasonCode = ?, IvIssueDate = ?, IvClerk = ?, "
                        "IvModDate = ? "
                        "where DetailIdCode = ?",
                        {it.stat, it.police.left(12), it.origStat.left(1), it.origStation, day,
                         it.control.left(10), it.reason.left(1), issueDate, Clerk(), Today(), it.id});
                    MoveCounters(it.masterId, oldStat, oldPolice, it.stat, it.police);
                    // N set on an item already in N does not set the flag. M on such an item does,
                    // because the letter asked for is compared with the old status N.
                    setPending = oldStat != newStat && request && !quiet_;
                }
                tx.commit();
            }
            // Called after the commit, so the company is marked only for a change that is stored.
            if (setPending && ActiveCompany && ActiveCompany->CompanyId > 0) ActiveCompany->SetCompS2(true);
        }
    } else if (reasonCode == "PRE") {
        // An item found by serial is updated in place and gets the reason code P, or with A loses
        // deal number, reason and issue date. The new letter is stored as given, without the step
        // to N. IvPoliceID stays, so the same value serves both counter states.
        bool made = false;
        {
            db::Transaction tx(invDb());
            const std::optional<Item> bySerial = readItem(QStringLiteral("IvSerial = ?"), {serial});
            if (bySerial && !serial.isEmpty()) {
                const bool available = newStat == "A";
                invDb().execSql(
                    "update IvDetail set IvStat = ?, IvRcvdDate = ?, IvControlID = ?, IvReasonCode = ?, "
                    "IvIssueDate = case when ? then null else IvIssueDate end, IvClerk = ?, IvModDate = ? "
                    "where DetailIdCode = ?",
                    {newStat, day, available ? QString() : controlId.left(10),
                     available ? QString() : QStringLiteral("P"), available, Clerk(), Today(), bySerial->id});
                MoveCounters(bySerial->masterId, bySerial->stat, bySerial->police, newStat, bySerial->police);
                detailId = bySerial->id;
                made = true;
            }
            tx.commit();
        }
        // Runs after the block above has ended its transaction, because InsertBatchAndItems opens
        // its own. `detailId` changes only if an item was made.
        if (!made && !serial.isEmpty()) {
            const int id = CreatePreloadedItem(newStat, tagCode, serial, seriesId);
            if (id > 0) detailId = id;
        }
    } else if ((newStat == "A" || newStat == "V") && !tagCode.isEmpty()) {
        const int id = CreatePreloadedItem(newStat, tagCode, serial, seriesId);
        if (id > 0) detailId = id;
    }
    if (!itemById(detailId)) return true;
    RefreshWindow();
    return false;
}

// ---- serial templates and new batches -----------------------------------------------------------

QString TInvDM::EndTemplateOfTagCode(const QString& tagCode) {
    // Besides returning the template, moves an open IvSelectTbl to the series. The text comes from
    // a separate query, so the table need not be open; an unknown tag code gives an empty
    // template.
    if (IvSelectTbl.active()) IvSelectTbl.locate("IvTagCode", tagCode);
    const std::optional<Series> s = readSeries(QStringLiteral("IvTagCode = ?"), {tagCode});
    return s ? s->endTemplate : QString();
}

int TInvDM::AddBatch(const QString& serialLow, const QString& serialHigh, int count, const QString& tagCode,
                     const QString& condition) {
    // Bad input throws before anything is written. The serials are all stepped before the insert
    // as well, so an ESerialStep leaves the stock unchanged.
    if (count < 1) throw std::invalid_argument("The batch count must be at least 1.");
    if (serialLow.isEmpty()) throw std::invalid_argument("A batch needs its first serial.");
    const std::optional<Series> s = readSeries(QStringLiteral("IvTagCode = ?"), {tagCode});
    if (!s)
        throw std::invalid_argument(
            QStringLiteral("No inventory series has the tag code \"%1\".").arg(tagCode).toStdString());
    EndTemplateOfTagCode(tagCode);
    // Stepped by the end template; a series that keeps only a begin template steps by that one.
    const QString tmpl = s->endTemplate.isEmpty() ? s->beginTemplate : s->endTemplate;
    QStringList serials;
    serials.reserve(count);
    QString serial = serialLow.left(20);
    serials << serial;
    // From "AB1998" under "aa9999" a count of 3 gives "AB1998", "AB1999" and "AB2000": the last
    // three digits wrap and the 1 is raised.
    for (int i = 1; i < count; ++i) {
        inv::NextSerial(serial, tmpl, 1);
        serials << serial.left(20);
    }
    const QString stat = condition == "D" ? QStringLiteral("D")
                                          : (condition == "M" ? QStringLiteral("M") : QStringLiteral("A"));
    // Without a last serial the batch ends at the last one stepped to.
    const int id = InsertBatchAndItems({s->id, s->description, s->tagType, s->tagCode, s->county}, serials,
                                       serialHigh.isEmpty() ? serials.last() : serialHigh, stat);
    RefreshWindow();
    return id;
}

int TInvDM::AddSeriesBatch(int seriesId, const QString& serialLow, const QString& serialHigh, int count) {
    if (count < 1) throw std::invalid_argument("The batch count must be at least 1.");
    const std::optional<Series> s = readSeries(QStringLiteral("IvSelectIdCode = ?"), {seriesId});
    if (!s)
        throw std::invalid_argument(
            QStringLiteral("The inventory series %1 does not exist.").arg(seriesId).toStdString());
    // Unlike AddBatch this steps by the begin template, and its "x" positions are fixed once from
    // the first serial. `serialHigh` is stored as given, even when empty.
    const QString tmpl = inv::ResolveTemplate(serialLow, s->beginTemplate).left(20);
    QStringList serials;
    serials.reserve(count);
    QString serial = serialLow.left(20);
    serials << serial;
    for (int i = 1; i < count; ++i) {
        serial = inv::IncrementSerial(serial, tmpl, 1).left(20);
        serials << serial;
    }
    const int id = InsertBatchAndItems({s->id, s->description, s->tagType, s->tagCode, s->county}, serials,
                                       serialHigh, QStringLiteral("A"));
    RefreshWindow();
    return id;
}

// Same test as OverlapsExisting, but within one series instead of one tag code. A new range 100 to
// 199 overlaps a batch 150 to 300, as 199 lies inside it; 100 to 149 does not.
bool TInvDM::OverlapsSeries(int seriesId, const QString& low, const QString& high) {
    db::Stmt st =
        invDb().connection().prepare("select IvSerialLow, IvSerialHigh from IvMaster where IvSelectID = ?");
    st.bindAll({seriesId});
    while (st.step())
        if (inv::RangesOverlap(low, high, str(st.raw(0)), str(st.raw(1)))) return true;
    return false;
}
