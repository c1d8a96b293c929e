/*
 * Folds the validity of a list of controls into one flag and passes changes of it up to a master
 * group. Validate() re-checks the items themselves, while ItemValidityChanged() reads only the
 * results they already hold. Both store the flag before they fire OnValChange.
 */
#include "core/forms/validation/TValGroup.h"

#include "core/forms/validation/TValControlItem.h"
#include "core/forms/validation/TValForm.h"
#include "core/forms/validation/TValMasterGroup.h"

TValGroup::TValGroup(QObject* owner) : QObject(owner), controls_(this) {}

TValGroup::~TValGroup() = default;

void TValGroup::setForm(TValForm* form) {
    form_ = form;
}

TValForm* TValGroup::form() const {
    if (auto* f = qobject_cast<TValForm*>(form_.data()))
        return f;
    for (QObject* o = parent(); o; o = o->parent())
        if (auto* f = qobject_cast<TValForm*>(o))
            return f;
    return nullptr;
}

bool TValGroup::Validate() {
    valid_ = true;
    if (enabled_) {
        for (TValControlItem* item : controls_.items())
            if (!item->CheckValid(true, false))
                valid_ = false;
        if (OnValChange)
            OnValChange(this, valid_);
    }
    return valid_;
}

void TValGroup::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    if (enabled) {
        enabled_ = true;
        Validate();
        if (master_)
            master_->GroupValidityChanged(this);
    } else {
        enabled_ = false;
        valid_ = true;
    }
    if (OnSetEnabled)
        OnSetEnabled(this, enabled_);
}

void TValGroup::ItemValidityChanged(TValControlItem* item) {
    // An item that agrees with the group's flag cannot change it: a further invalid item leaves an
    // invalid group invalid.
    if (!enabled_ || !item || item->Valid() == valid_)
        return;
    const bool before = valid_;
    bool result = valid_;
    for (TValControlItem* it : controls_.items()) {
        result = it->Valid();
        if (!result)
            break;
    }
    // The handler gets the result by reference and can still veto it, so it runs before the flag
    // is stored and compared.
    if (result && OnGroupValidateAction)
        OnGroupValidateAction(this, result);
    valid_ = result;
    if (valid_ != before) {
        if (OnValChange)
            OnValChange(this, valid_);
        if (master_)
            master_->GroupValidityChanged(this);
    }
}
