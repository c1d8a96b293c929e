/*
 * Decides whether a date falls under the current inventory rules, and reserves, gives back and
 * retakes the stock items of a deal. Whatever is given back ends in ReleaseDealItems: the other
 * give-back methods first work out a list of ids, then release them one by one. Which items a deal
 * may touch is decided from the stock's own view, HoldOf and ItemsReservedFor, and not from the
 * deal row alone. Callers reach the active module through inventoryServices, which falls back to a
 * null module while none is registered.
 */
#include "host/InventoryServices.h"

#include "platform/Clock.h"

bool InventoryServices::AfterInventoryCutoff(const QString& dateText) {
    const QDateTime cutoff(InventoryCutoffDate(), QTime(0, 0));
    const QString text = dateText.trimmed();
    if (text.isEmpty()) return plat::clock().now() > cutoff;
    // Only the first eight characters count, so a time after the date is ignored. The comparison
    // is strict at midnight: "20160925" equals the cut-off and gives false, "20160926" gives true.
    const QDate date = QDate::fromString(text.left(8), "yyyyMMdd");
    if (!date.isValid()) return false; // an unreadable date counts as day zero
    return QDateTime(date, QTime(0, 0)) > cutoff;
}

bool InventoryServices::ReserveNextOfSeries(int seriesId, QString& serial, int& detailId,
                                            const QString& controlId) {
    TInvInfo info;
    info.InUse = true;
    info.SeriesId = seriesId;
    if (!ReserveInfo(info, false, controlId)) return false;
    serial = info.Serial;
    detailId = info.DetailId;
    return true;
}

TInvRec DealItemsOf(int plateId, int stickerId, int unstickerId, int otherId) {
    TInvRec rec;
    rec.PlateItem.DetailId = plateId;
    rec.StickerItem.DetailId = stickerId;
    rec.UnstickerItem.DetailId = unstickerId;
    rec.OtherItem.DetailId = otherId;
    return rec;
}

int InventoryServices::ReleaseDealItems(const TInvRec& items, const QString& controlId) {
    int released = 0;
    for (const TInvInfo* slot : {&items.PlateItem, &items.StickerItem, &items.UnstickerItem, &items.OtherItem}) {
        if (slot->DetailId <= 0) continue;
        // SetItemStatus takes the id by reference and may replace it, so it gets a copy and the
        // caller's record stays unchanged.
        int id = slot->DetailId;
        // SetItemStatus answers true when the item does not exist.
        if (!SetItemStatus(QChar(u'A'), id, QString(), QString(), QString(), controlId, plat::clock().now()))
            ++released;
    }
    return released;
}

namespace {

// Collects the positive ids in slot order, each once, so an item named in two slots is not
// released or reserved twice.
QList<int> idsOf(const TInvRec& items) {
    QList<int> ids;
    for (const TInvInfo* slot : {&items.PlateItem, &items.StickerItem, &items.UnstickerItem, &items.OtherItem})
        if (slot->DetailId > 0 && !ids.contains(slot->DetailId)) ids << slot->DetailId;
    return ids;
}

// The ids given back one by one through the deal give-back (each as the
// fourth item of a record of its own).
int releaseIds(InventoryServices& stock, const QList<int>& ids, const QString& controlId) {
    int released = 0;
    for (int id : ids)
        released += stock.ReleaseDealItems(DealItemsOf(0, 0, 0, id), controlId);
    return released;
}

// Control numbers match regardless of case and outer blanks: " ab12" and "AB12 " are the same
// deal.
bool sameDeal(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

int InventoryServices::GiveBackHeldItems(const TInvRec& items, const QString& controlId) {
    QList<int> held;
    for (int id : idsOf(items)) {
        // The hold is read afresh for each id, because the row may be out of date. An item with
        // any status but "V", or held for another deal, is skipped and not counted.
        const ItemHold hold = HoldOf(id);
        if (hold.exists && hold.status == QLatin1String("V") &&
            (hold.controlId.trimmed().isEmpty() || sameDeal(hold.controlId, controlId)))
            held << id;
    }
    return releaseIds(*this, held, controlId);
}

int InventoryServices::GiveBackOrphans(const QString& controlId, const TInvRec& kept) {
    // A blank control number names no deal, so no orphans can be told from it.
    if (controlId.trimmed().isEmpty()) return 0;
    const QList<int> keep = idsOf(kept);
    QList<int> orphans;
    for (int id : ItemsReservedFor(controlId))
        if (!keep.contains(id)) orphans << id;
    return releaseIds(*this, orphans, controlId);
}

int InventoryServices::GiveBackDeal(const TInvRec& rowItems, const QString& controlId) {
    // The two calls may run in either order. An item one of them has made available is no longer
    // reserved when the other looks, so it is counted once. The empty record means no id is kept.
    return GiveBackHeldItems(rowItems, controlId) + GiveBackOrphans(controlId, TInvRec());
}

QList<int> InventoryServices::RetakeDealItems(const TInvRec& items, const QString& controlId) {
    QList<int> lost;
    for (int id : idsOf(items)) {
        const ItemHold hold = HoldOf(id);
        // An id without a stock item is neither retaken nor reported as lost.
        if (!hold.exists) continue;
        if (hold.status == QLatin1String("A")) {
            TInvInfo info;
            info.InUse = true;
            info.DetailId = id;
            // True selects this very item by its DetailId instead of the next one of a series. If
            // the reservation is refused, the deal cannot keep the item.
            if (!ReserveInfo(info, true, controlId)) lost << id;
        } else if (QStringList{"V", "P", "T"}.contains(hold.status) && !hold.controlId.trimmed().isEmpty() &&
                   !sameDeal(hold.controlId, controlId)) {
            lost << id;
        }
    }
    return lost;
}

namespace {
NullInventoryServices& nullInventory() {
    static NullInventoryServices services;
    return services;
}
InventoryServices* registeredInventory = nullptr;
} // namespace

InventoryServices& inventoryServices() {
    return registeredInventory ? *registeredInventory : nullInventory();
}
void setInventoryServices(InventoryServices* services) {
    // Only the pointer is stored, so the module must outlive its registration or be replaced with
    // nullptr first.
    registeredInventory = services;
}

TInvRec DealRowItems(const QString& plateId, const QString& stickerId, const QString& unstickerId,
                     const QString& plateTagCode, const QString& tradeTitle) {
    // Text that is not a number becomes 0, which the give-back treats as no item: "12", "" and
    // "abc" give 12, 0 and 0.
    return DealItemsOf(plateId.trimmed().toInt(), stickerId.trimmed().toInt(), unstickerId.trimmed().toInt(),
                       plateTagCode.trimmed() == QLatin1String("UN") ? tradeTitle.trimmed().toInt() : 0);
}
