#pragma once

#include "host/InventoryServices.h"
#include "platform/db/Table.h"

#include <QDate>
#include <QList>
#include <QString>

// The inventory data module: the stock of plates, stickers, unstickers,
// permits and salvage certificates, kept item by item (IvDetail.db) in batches
// (IvMaster.db) of a series (IvSelect, shared by all companies).
//
// Rules that shape it:
// - Two stations share one data folder. Every change of an item re-reads the
//   item and writes it, and moves its batch's counters, in ONE immediate
//   transaction; so a plate is never issued twice and the counters never drift.
// - The counters follow one rule (inv::CounterOf): A feeds IvAvailable, U
//   IvUnassigned, S and N requested "S" IvAssigned. They never go below 0 (set
//   to 0 and logged). Resync recomputes them from the items.
// - Every write of a batch or item stamps IvClerk (the last log-on's user ID)
//   and IvModDate (today); outside a transaction it is on disk when it returns.
// - GUI thread only. Messages go through plat::ui(); calls up go through InvHooks().
//
// The tables are held open for the windows of the subsystem (the inventory,
// status-update and purchase-order windows); the operations here work with SQL
// of their own and never move those cursors, except the look-ups that the
// documents say position them (LocateBatch, BatchHasTagCode).

// One entry of a list of available items: the serial and its item id.
struct TInvListEntry {
    QString Serial;
    int DetailId = 0;
};
using TInvItemList = QList<TInvListEntry>;

class TInvDM {
public:
    // The inventory cut-off date (midnight at the start of that day).
    static QDate InventoryCutoff() { return QDate(2016, 9, 25); }

    // Makes the global InvDM (one instance, freed with the main window).
    TInvDM();
    ~TInvDM();
    TInvDM(const TInvDM&) = delete;
    TInvDM& operator=(const TInvDM&) = delete;

    db::Table InvMasterTbl; // IvMaster.db (dbInventory)
    db::Table InvDetailTbl; // IvDetail.db (dbInventory)
    db::Table StationTbl;   // Stations.db (dbInventory)
    db::Table IvSelectTbl;  // IvSelect (dbBase)
    db::Table VuroPosWipTbl, VuroPosTbl, VuroInvPosTbl, VuroPosTmpTbl, VuroInvxlistTbl;

    // ---- table groups ----------------------------------------------------------------------
    // Opens StationTbl, InvDetailTbl, InvMasterTbl, IvSelectTbl in this order.
    void OpenInventoryTables();
    void CloseInventoryTables();
    // Opens the five order tables, each on its own: a missing or locked one
    // leaves the others open (the failure is logged).
    void OpenOrderTables();
    void CloseOrderTables();
    // Points dbInventory at the active company's folder (closing and reopening
    // what is open on it) and makes sure of the look-up indexes.
    void SetDatabasePath();
    // The receiving dialog installs this as VuroPosTmpTbl's afterInsert while
    // the clerk edits the list of received serials: rows cannot be added.
    static void VuroPosTmpTblAfterInsert(db::DataSet& ds) { ds.cancel(); }
    // Company listener: clears the quiet flag, closes both groups, re-points,
    // opens both groups and refreshes the inventory window.
    void ReopenForCompany();

    // ---- look-ups (no messages) -------------------------------------------------------------
    bool LocateBatch(int masterId);
    // The id of the first item with that serial in a batch of that tag code; 0
    // when no batch holds it, -1 when no batch has the tag code.
    int DetailIdBySerial(const QString& serial, const QString& tagCode);
    int MasterIdOfDetail(int detailId);
    // The status letter and the deal (IvControlID) of an item; false when the
    // item does not exist.
    bool ItemHoldOf(int detailId, QString& status, QString& controlId);
    // The items reserved (V) for the deal `controlId`, by id.
    QList<int> ItemsReservedFor(const QString& controlId);
    // The series of the first salvage certificate batch (tag type "SA", by
    // description) with items available or being the batch `heldBatchId`;
    // 0 when none.
    int SalvageCertSeries(int heldBatchId);
    bool BatchHasTagCode(int masterId, const QString& tagCode);
    bool HasPendingUpdates();
    // "yyyymmdd" date after the cut-off date (empty: now; unreadable: day zero).
    static bool AfterInventoryCutoff(const QString& dateText);

    // ---- station codes ---------------------------------------------------------------------
    void EnsureStationCodes();
    QString TerminalId();
    QString HostPcId();

    // Recounts every batch from its items (each batch in one transaction) after
    // deleting orphan items; true when it failed (the message is shown).
    bool Resync();

    // ---- reservation for deals ---------------------------------------------------------------
    // A reserved item (V) carries the control number of the deal it is
    // reserved for (`controlId`; empty: none known), so what a deal holds can
    // be found from the stock, and an item no deal row holds can be given back.
    // Reserves the in-use slots in the order plate, sticker, unsticker; on
    // the first failure posts its text (40003 plate, 40002 sticker, 40004
    // unsticker) to the main window, gives back what it had reserved and
    // answers false.
    bool ReserveRec(TInvRec& rec, const QString& controlId = QString());
    // The same without the post: the text of the slot that failed is
    // `failedText` (0 on success), for a window that tells the clerk itself.
    bool ReserveRec(TInvRec& rec, const QString& controlId, int& failedText);
    bool ReserveInfo(TInvInfo& info, bool useChosen, const QString& controlId = QString());
    // True when nothing could be reserved.
    bool ReserveNext(int seriesId, QString& serial, int& detailId, QString& tagCode,
                     const QString& controlId = QString());
    // False when the item does not exist or is already V, P or T.
    bool ReserveChosen(TInvInfo& info, const QString& controlId = QString());
    // The item id reserved, -1 when no item can be (none, taken, database error).
    int ReserveSerial(const QString& serial, const QString& controlId = QString());
    bool FillPermitList(TInvItemList& items);
    void ListAvailable(TInvItemList& items, const QString& tagType);
    void ListAvailableSerials(TInvItemList& items, int seriesId);
    int StickerSeriesId(const QString& tagCode);
    int UnstickerSeriesId(const QString& tagCode);
    int SalvageSeriesId(const QString& tagCode);
    // The plate series of a plate class: the first series (by id) whose tag
    // code is the class code and whose kind is none of the sticker, unsticker,
    // permit and salvage kinds; -1 when there is none.
    int PlateSeriesId(const QString& classCode);
    bool SetRecStatus(const QString& newStat, TInvRec& rec, const QString& controlId);
    // A one-item batch for a serial the inventory does not hold, in the series
    // `seriesId` (when above 0) or else the first series of the tag code
    // (ignoring case). Returns the new item's id; 0 (logged) when no series.
    int CreatePreloadedItem(const QString& newStat, const QString& tagCode, const QString& serial,
                            int seriesId = 0);

    // ---- status engine ---------------------------------------------------------------------
    // True when the item DetailId (as updated) does not exist afterwards. An
    // invalid date means today. ReasonCode "PRE" selects the typed-serial path;
    // seriesId is the series a preloaded item goes to.
    bool SetItemStatus(const QString& newStat, int& detailId, const QString& serial, const QString& tagCode,
                       const QString& reasonCode, const QString& controlId, const QDate& date = QDate(),
                       int seriesId = 0);
    bool SetItemStatusQuiet(const QString& newStat, int& detailId, const QString& serial,
                            const QString& tagCode, const QString& reasonCode, const QString& controlId,
                            const QDate& date = QDate(), int seriesId = 0);
    bool Quiet() const { return quiet_; }
    // The inventory window's edit mode (0 not editing, 1 Daily Mode, 2 Root
    // Mode), kept here so that code below the window can ask it; the window
    // sets it. 0 while no inventory window is open.
    int EditMode = 0;

    // ---- serial templates and new batches ----------------------------------------------------
    // Positions IvSelectTbl on the first series of the tag code; its end template.
    QString EndTemplateOfTagCode(const QString& tagCode);
    // Adds received goods: computes every serial first, then writes the batch
    // and its items in one transaction. Items are A unless Condition is D or M.
    // Refuses (std::invalid_argument) a count below 1 or an empty first serial;
    // throws inv::ESerialStep when the serials cannot be stepped. An empty
    // last serial is the last one stepped to. Returns the batch id.
    int AddBatch(const QString& serialLow, const QString& serialHigh, int count, const QString& tagCode,
                 const QString& condition);
    // Appends a batch of a series (the New Inventory dialog): items stepped by
    // the resolved begin template; all A. Returns the batch id.
    int AddSeriesBatch(int seriesId, const QString& serialLow, const QString& serialHigh, int count);
    // Whether low..high overlaps a batch of the series.
    bool OverlapsSeries(int seriesId, const QString& low, const QString& high);

    // ---- order levels ----------------------------------------------------------------------
    int SuggestedOrderQty(const QString& tagCode);
    int OnHandCount(const QString& tagCode);
    int OnOrderCount(const QString& tagCode);
    bool OrderNeeded();
    bool HasUnsentReceipts();

    // ---- nightly synchronisation with the centralized inventory service ------------------------
    // On the central title clerk's station (type 2) only: fetches the changes
    // since the last daily processing and applies them. Service failures are
    // logged; nothing is shown.
    void SyncWithService();
    // The change lines ("Status=...,Count=...,SerialBegin=...") since the
    // setting LastDateProcessed; empty when the request failed.
    void FetchInventoryChanges(QStringList& list);
    // The "Serial=..." lines of one range.
    void FetchRangeSerials(QStringList& list, const QString& inventoryType, const QString& count,
                           const QString& serialEnd, const QString& serialBegin);
    void ApplyInventoryChanges(const QStringList& list);
    // Sets one item to `letter` with its batch's counters, in one transaction.
    // The item is the serial within the tag code `inventoryType` names when a
    // batch of that tag code holds it, else the one item of that serial; a
    // serial several items share (a plate and a sticker) changes nothing and
    // is logged, as is an unknown one. True when an item changed.
    bool ApplySyncedStatus(const QString& letter, const QString& serial,
                           const QString& inventoryType = QString());

    // ---- for the engines of this subsystem -----------------------------------------------------
    // Adds `delta` to a counter column of a batch inside the caller's
    // transaction, keeping it at 0 or above (logged), and stamps the batch.
    void AddToCounter(int masterId, const QString& column, int delta);
    // Moves an item's contribution from its old state to its new one.
    void MoveCounters(int masterId, const QString& oldStat, const QString& oldPolice, const QString& newStat,
                      const QString& newPolice);
    // The clerk and the day stamped on every write.
    static QString Clerk();
    static QDate Today();
    void RefreshWindow();

private:
    class QuietGuard;
    bool SetItemStatusImpl(const QString& newStat, int& detailId, const QString& serial,
                           const QString& tagCode, QString reasonCode, const QString& controlId,
                           const QDate& date, int seriesId);
    int ReserveItem(const char* whereSql, const QVariant& key, const QString& controlId);
    int SeriesIdOf(const QString& tagType, const QString& tagCode);
    int InsertBatchAndItems(const QVariantList& series, const QStringList& serials, const QString& serialHigh,
                            const QString& itemStat);
    void StampBeforePost(db::DataSet& ds);

    bool quiet_ = false;
};

// The one inventory data module of the program (nullptr until made).
extern TInvDM* InvDM;
