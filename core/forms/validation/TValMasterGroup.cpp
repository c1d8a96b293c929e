/*
 * Rolls the validity of several groups up into one flag, either by validating the groups again or,
 * when a group reports a change, by reading their cached flags.
 */
#include "core/forms/validation/TValMasterGroup.h"

#include "core/forms/validation/TValGroup.h"
#include "core/forms/validation/TValGroupItem.h"

TValMasterGroup::TValMasterGroup(QObject* owner) : QObject(owner), groups_(this) {}

TValMasterGroup::~TValMasterGroup() = default;

bool TValMasterGroup::Validate() {
    valid_ = true;
    for (TValGroupItem* item : groups_.items()) {
        TValGroup* g = item->ValControlGroup();
        if (g && g->Enabled() && !g->Validate())
            valid_ = false;
    }
    if (OnValChange)
        OnValChange(this, valid_);
    return valid_;
}

void TValMasterGroup::GroupValidityChanged(TValGroup* group) {
    if (!group || group->Valid() == valid_)
        return;
    const bool before = valid_;
    bool result = valid_;
    for (TValGroupItem* item : groups_.items()) {
        TValGroup* g = item->ValControlGroup();
        // Items without a group and disabled groups are passed over; when nothing else is left,
        // the flag keeps its old value.
        if (!g || !g->Enabled())
            continue;
        result = g->Valid();
        if (!result)
            break;
    }
    if (result && OnGroupValidateAction)
        OnGroupValidateAction(this, result);
    valid_ = result;
    if (valid_ != before && OnValChange)
        OnValChange(this, valid_);
}
