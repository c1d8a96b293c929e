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

namespace {
NullInventoryServices& nullServices() {
    static NullInventoryServices services;
    return services;
}
InventoryServices* registered = nullptr;
} // namespace

InventoryServices& inventoryServices() {
    return registered ? *registered : nullServices();
}
void setInventoryServices(InventoryServices* services) {
    registered = services;
}
