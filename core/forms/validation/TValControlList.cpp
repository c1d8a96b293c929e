/*
 * Keeps a validation group's items in order, creating each with the group as its QObject parent
 * and linking it to a control on request.
 */
#include "core/forms/validation/TValControlList.h"

#include "core/forms/validation/TValControlItem.h"

TValControlItem* TValControlList::Add() {
    auto* item = new TValControlItem(group_);
    items_.append(item);
    return item;
}

TValControlItem* TValControlList::Add(EntryControl* control) {
    TValControlItem* item = Add();
    item->setControl(control);
    return item;
}

TValControlItem* TValControlList::Add(QWidget* control) {
    TValControlItem* item = Add();
    item->setControl(control);
    return item;
}

TValControlItem* TValControlList::GetItem(int index) const {
    if (index < 0 || index >= items_.size())
        return nullptr;
    // Null also for an item deleted elsewhere, whose slot stays in the list.
    return items_.at(index).data();
}

void TValControlList::Delete(int index) {
    if (index < 0 || index >= items_.size())
        return;
    // The entry leaves the list before the item's destructor runs, and later items move down one
    // index.
    delete items_.takeAt(index).data();
}

QList<TValControlItem*> TValControlList::items() const {
    QList<TValControlItem*> list;
    for (const auto& p : items_)
        if (p)
            list.append(p.data());
    return list;
}
