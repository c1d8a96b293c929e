/*
 * Creates the items as children of the master group and keeps guarded pointers to them, so items()
 * leaves out those deleted elsewhere and keeps the order of adding.
 */
#include "core/forms/validation/TValGroupList.h"

#include "core/forms/validation/TValGroupItem.h"

TValGroupItem* TValGroupList::Add() {
    auto* item = new TValGroupItem(master_);
    items_.append(item);
    return item;
}

TValGroupItem* TValGroupList::Add(TValGroup* group) {
    TValGroupItem* item = Add();
    item->setValControlGroup(group);
    return item;
}

QList<TValGroupItem*> TValGroupList::items() const {
    QList<TValGroupItem*> list;
    for (const auto& p : items_)
        if (p)
            list.append(p.data());
    return list;
}
