#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

#include <QDate>
#include <QDateTime>
#include <QString>

// One item request of a deal.
struct TInvInfo {
    bool InUse = false; // the slot takes part in ReserveRec
    int SeriesId = 0;   // IvSelectIdCode of the series to reserve from
    QString Serial;     // the serial reserved, or typed by the clerk
    int DetailId = 0;   // DetailIdCode of the item; 0 or less: none
};

// The items of one deal. A plate or sticker without a detail id is found by
// its typed serial.
struct TInvRec {
    TInvInfo PlateItem;
    TInvInfo StickerItem;   // series kind "Y", tag code = expiration year
    TInvInfo UnstickerItem; // series kind "X", tag code "VR1A"
    TInvInfo OtherItem;     // permit or salvage certificate; only DetailId used
};

// The items a deal holds by their detail ids (0: none), for the give-back
// (InventoryServices::ReleaseDealItems). A deal row keeps them in PlateId,
// StickerId, UnstickerId and TradeTitle (the fourth item).
TInvRec DealItemsOf(int plateId, int stickerId, int unstickerId, int otherId);

// What the host exchange and the windows above it need of the plate and
// sticker inventory. The inventory data module sits above the host layer and
// registers itself here (setInventoryServices); until then the null module
// answers: no status changes, no detail ids (-1, as with no batch of the tag
// code), the cut-off rule below, and no inventory window in edit mode.
class InventoryServices {
public:
    virtual ~InventoryServices() = default;

    // Sets the status `newStat` ("P" pending, "T" transmitted) on every item of
    // `rec` for the deal `controlId`. True when it succeeded.
    virtual bool SetRecStatus(QChar newStat, const TInvRec& rec, const QString& controlId) = 0;
    // Sets one item's status; `detailId` may be replaced by the item found.
    // True when it FAILED (the module's own convention).
    virtual bool SetItemStatus(QChar newStat, int& detailId, const QString& serial, const QString& tagCode,
                               const QString& reasonCode, const QString& controlId,
                               const QDateTime& when) = 0;
    // As SetItemStatus, without the inventory's own messages (the back-out
    // of a deal reports its outcome itself). Default: SetItemStatus.
    virtual bool SetItemStatusQuiet(QChar newStat, int& detailId, const QString& serial, const QString& tagCode,
                                    const QString& reasonCode, const QString& controlId, const QDateTime& when) {
        return SetItemStatus(newStat, detailId, serial, tagCode, reasonCode, controlId, when);
    }
    // The detail id of `serial` in the first batch of `tagCode` that holds it;
    // 0 when not found, -1 when no batch has the tag code.
    virtual int DetailIdBySerial(const QString& serial, const QString& tagCode) = 0;
    // True when the "yyyymmdd" date (now when empty) lies after the inventory
    // cut-off. The default is the program's rule over InventoryCutoffDate.
    virtual bool AfterInventoryCutoff(const QString& dateText);
    // True while the inventory window is open in its edit mode (deals cannot
    // be opened then).
    virtual bool InventoryEditing() { return false; }
    // Asks the host for the dealership's inventory status (INVS): its message
    // lines and its TransStat ("0" accepted); false when the host session did
    // not open, so nothing was asked. Default: no answer (TransStat empty).
    virtual bool QueryInventoryStatus(QStringList& lines, QString& transStat) {
        lines.clear();
        transStat.clear();
        return true;
    }

    // The batch (IvMaster id) an item belongs to; 0 when none.
    virtual int MasterIdOfDetail(int /*detailId*/) { return 0; }
    // The series a salvage certificate is issued from: the first, by
    // description, of the batches of tag type "SA" with items available or
    // the batch `heldBatchId`. 0 when none (default).
    virtual int SalvageCertSeries(int /*heldBatchId*/) { return 0; }
    // The serials of the available HOV permits (tag type "VR"). Default: none.
    virtual QStringList AvailablePermits() { return {}; }

    // ---- items issued to a deal on the entry form ----
    // A reservation names the deal it is for (`controlId`): the reserved
    // item carries its control number, so what a deal holds can be found
    // from the stock (GiveBackOrphans below). Without one (empty, the
    // default) the item names no deal.
    // Reserves the in-use slots of `rec` (plate, sticker, unsticker, in this
    // order) and writes their serials and ids into it; on a failure what was
    // reserved is given back, the answer is false and `failedText` names the
    // failure text of that slot (40003 plate, 40002 sticker, 40004
    // unsticker), which the window that asked tells the clerk over its deal.
    // Default: nothing reserved (no text).
    virtual bool ReserveRec(TInvRec& /*rec*/, const QString& /*controlId*/, int& failedText) {
        failedText = 0;
        return false;
    }
    // Reserves the item `info.DetailId` (useChosen) or the next available item
    // of `info.SeriesId`. Default: nothing reserved.
    virtual bool ReserveInfo(TInvInfo& /*info*/, bool /*useChosen*/, const QString& /*controlId*/ = QString()) {
        return false;
    }
    // Reserves the next available item of a series through ReserveInfo;
    // false when none could be.
    bool ReserveNextOfSeries(int seriesId, QString& serial, int& detailId, const QString& controlId = QString());
    // The available items of one series by serial: (serial, item id).
    // Default: none.
    virtual QList<QPair<QString, int>> ListAvailableSerials(int /*seriesId*/) { return {}; }
    // The series of a year sticker ("Y"), an unsticker ("X"), a salvage
    // certificate ("SA") or, for any other kind, a plate class: -1 when the
    // inventory has none (default).
    virtual int SeriesId(const QString& /*kind*/, const QString& /*tagCode*/) { return -1; }
    // Reserves the permit `serial` (tag type "VR"): its item id, -1 when it
    // cannot be reserved (default).
    virtual int ReservePermit(const QString& /*serial*/, const QString& /*controlId*/ = QString()) { return -1; }
    // The inventory cut-off date: items issued after midnight at its start
    // follow the current inventory rules.
    static QDate InventoryCutoffDate() { return QDate(2016, 9, 25); }

    // ---- a deal's items given back ----
    // Gives the stock items of a deal back: every slot of `items` with a
    // detail id (plate, sticker, unsticker, fourth item: permit or salvage
    // certificate, in that order) is set available ("A") for `controlId`
    // through SetItemStatus, which clears the item's control number, issue
    // date and reason and counts it in its batch's available items again.
    // A slot without a detail id (a serial the clerk typed, or the host's
    // number) names no stock item and is left alone. This is the one
    // give-back: the entry form's Delete, Remove and changed issue choices
    // and a transmit whose send failed all come here. A database error of an
    // item is thrown to the caller; the items before it are given back.
    // Returns the number of items given back (an id that names no item is
    // not counted).
    int ReleaseDealItems(const TInvRec& items, const QString& controlId);

    // ---- what the stock holds for a deal --------------------------------
    // Two stations share the stock: a deal row and its items can disagree
    // when a station stops between reserving an item and saving the deal, or
    // its save is refused. These keep them together; each gives back through
    // ReleaseDealItems.
    //
    // An item's status letter and the deal it is held for (its IvControlID).
    struct ItemHold {
        bool exists = false;
        QString status;
        QString controlId;
    };
    // Default: no such item.
    virtual ItemHold HoldOf(int /*detailId*/) { return {}; }
    // The items reserved (V) for the deal `controlId`. Default: none.
    virtual QList<int> ItemsReservedFor(const QString& /*controlId*/) { return {}; }
    // Gives back those items of `items` that are still reserved for the deal:
    // status V and held for `controlId` (or for no deal named, as items were
    // reserved before reservations named their deal). An item given to
    // another deal or issued meanwhile is left alone. Number given back.
    int GiveBackHeldItems(const TInvRec& items, const QString& controlId);
    // Gives back every item reserved for `controlId` but the ids of `kept`
    // (the deal row's): items of an edit that never reached the row.
    int GiveBackOrphans(const QString& controlId, const TInvRec& kept);
    // A deal row leaves (deleted, purged): its items still reserved for it
    // and every other item reserved for it go back.
    int GiveBackDeal(const TInvRec& rowItems, const QString& controlId);
    // Before a deal is saved with `items`: an item another station gave back
    // meanwhile (available again) is reserved for the deal again. Returns the
    // ids the deal cannot keep: reserved for, or issued on, another deal now.
    QList<int> RetakeDealItems(const TInvRec& items, const QString& controlId);
};

// The module used until the inventory registers.
class NullInventoryServices : public InventoryServices {
public:
    bool SetRecStatus(QChar, const TInvRec&, const QString&) override { return false; }
    bool SetItemStatus(QChar, int&, const QString&, const QString&, const QString&, const QString&,
                       const QDateTime&) override {
        return true;
    }
    int DetailIdBySerial(const QString&, const QString&) override { return -1; }
};

// The registered module (never null: NullInventoryServices by default).
InventoryServices& inventoryServices();
// Registers `services` (not owned); nullptr restores the default.
void setInventoryServices(InventoryServices* services);

// The stock items a deal row holds, from its columns as stored: PlateId,
// StickerId (a sticker or a permit), UnstickerId and, on a salvage deal
// (PlateTagCode "UN") only, the salvage certificate's id in TradeTitle
// (which other deals use for the trade-in's title number).
TInvRec DealRowItems(const QString& plateId, const QString& stickerId, const QString& unstickerId,
                     const QString& plateTagCode, const QString& tradeTitle);
