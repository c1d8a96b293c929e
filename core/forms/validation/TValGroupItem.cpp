/*
 * Ties one group to one master group and keeps the group's back pointer in step with that link.
 */
#include "core/forms/validation/TValGroupItem.h"

#include "core/forms/validation/TValGroup.h"
#include "core/forms/validation/TValMasterGroup.h"

TValGroupItem::TValGroupItem(TValMasterGroup* master) : QObject(master), master_(master) {}

TValGroupItem::~TValGroupItem() {
    // The group may have been linked to another master since; only a back pointer to this one is
    // cleared.
    if (group_ && group_->masterGroup() == master_)
        group_->setMasterGroup(nullptr);
}

void TValGroupItem::setValControlGroup(TValGroup* group) {
    if (group_ == group)
        return;
    if (group_ && group_->masterGroup() == master_)
        group_->setMasterGroup(nullptr);
    group_ = group;
    if (group_) {
        group_->setMasterGroup(master_);
        if (name_.isEmpty())
            name_ = group_->objectName();
    }
}

void TValGroupItem::setEnabled(bool enabled) {
    if (group_)
        group_->setEnabledFlag(enabled);
}
