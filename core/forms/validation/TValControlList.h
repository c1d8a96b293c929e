#pragma once

#include <QList>
#include <QPointer>

class EntryControl;
class QWidget;
class TValControlItem;
class TValGroup;

// The Controls of a validation group, in order. Items are owned by the group.
class TValControlList {
public:
    explicit TValControlList(TValGroup* group) : group_(group) {}

    // A new item at the end (optionally validating `control`).
    TValControlItem* Add();
    TValControlItem* Add(EntryControl* control);
    TValControlItem* Add(QWidget* control);
    int Count() const { return int(items_.size()); }
    // The item at `index`; nullptr when out of range.
    TValControlItem* GetItem(int index) const;
    TValControlItem* operator[](int index) const { return GetItem(index); }
    // Removes and frees the item.
    void Delete(int index);
    TValGroup* group() const { return group_; }
    QList<TValControlItem*> items() const;

private:
    TValGroup* group_;
    QList<QPointer<TValControlItem>> items_;
};
