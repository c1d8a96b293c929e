#pragma once

#include <QList>
#include <QPointer>

class TValGroup;
class TValGroupItem;
class TValMasterGroup;

// The ValGroups of a master group, in order. Items are owned by the master.
class TValGroupList {
public:
    explicit TValGroupList(TValMasterGroup* master) : master_(master) {}

    TValGroupItem* Add();
    TValGroupItem* Add(TValGroup* group);
    int Count() const { return int(items_.size()); }
    QList<TValGroupItem*> items() const;

private:
    TValMasterGroup* master_;
    QList<QPointer<TValGroupItem>> items_;
};
