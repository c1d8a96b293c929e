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
