#include "host/InventoryServices.h"

#include "platform/Clock.h"

bool InventoryServices::AfterInventoryCutoff(const QString& dateText) {
    const QDateTime cutoff(InventoryCutoffDate(), QTime(0, 0));
    const QString text = dateText.trimmed();
    if (text.isEmpty()) return plat::clock().now() > cutoff;
    const QDate date = QDate::fromString(text.left(8), "yyyyMMdd");
    if (!date.isValid()) return false; // an unreadable date counts as day zero
    return QDateTime(date, QTime(0, 0)) > cutoff;
}

bool InventoryServices::ReserveNextOfSeries(int seriesId, QString& serial, int& detailId) {
    TInvInfo info;
    info.InUse = true;
    info.SeriesId = seriesId;
    if (!ReserveInfo(info, false)) return false;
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
        int id = slot->DetailId;
        // SetItemStatus answers true when the item does not exist.
        if (!SetItemStatus(QChar(u'A'), id, QString(), QString(), QString(), controlId, plat::clock().now()))
            ++released;
    }
    return released;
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
    registeredInventory = services;
}
