/*
 * Keeps a control and its validation item linked in both directions, and turns the control's state
 * into a status and a cached validity. CheckValid computes the status, has the group's form paint
 * it, and reports upward only when the validity flips.
 */
#include "core/forms/validation/TValControlItem.h"

#include "core/forms/validation/EntryControl.h"
#include "core/forms/validation/TValForm.h"
#include "core/forms/validation/TValGroup.h"

TValControlItem::TValControlItem(TValGroup* group) : QObject(group), group_(group) {}

TValControlItem::~TValControlItem() {
    // Another item may have taken the control since; its link must survive this destructor.
    if (control_ && control_->valItem() == this)
        control_->setValItem(nullptr);
}

void TValControlItem::setControl(EntryControl* control) {
    if (control_ == control)
        return;
    if (control_ && control_->valItem() == this)
        control_->setValItem(nullptr);
    control_ = control;
    if (control_)
        control_->setValItem(this);
}

void TValControlItem::setControl(QWidget* widget) {
    setControl(EntryControl::forWidget(widget));
}

TValStatus TValControlItem::BlankStatus(EntryControl* target) {
    QString text;
    try {
        if (!target)
            return vsInvalid;
        text = target->text();
    } catch (...) {
        return vsInvalid;
    }
    return BlankTextStatus(text);
}

TValStatus TValControlItem::BlankTextStatus(const QString& text) {
    // One other character is enough: "$0.00" is blank, "$0.05" is valid because of the 5.
    for (QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('/') && c != QLatin1Char('$') && c != QLatin1Char(',') &&
            c != QLatin1Char('.') && c != QLatin1Char('0'))
            return vsValid;
    }
    return vsInvalid;
}

bool TValControlItem::CheckValid(bool recheck, bool notifyGroup) {
    if (!recheck)
        return valid_;
    EntryControl* control = control_.data();
    TValStatus status;
    if (!Validate)
        status = vsOptional;
    else if (!control)
        status = vsValid;
    else if (!control->isControlEnabled() && !ForceCheck)
        status = vsDisabled;
    else {
        // An OnValidate handler that leaves the status alone thus reports invalid.
        status = vsInvalid;
        if (OnValidate)
            OnValidate(this, control, status);
        else
            status = BlankStatus(control);
    }
    // Painting comes before the unchanged test below, because a move from valid to optional
    // changes the colour but not the validity.
    lastStatus_ = status;
    if (control && group_)
        if (TValForm* form = group_->form())
            form->ColorValControl(status, control);
    const bool newValid = status != vsInvalid;
    if (newValid == valid_)
        return valid_;
    // Stored before the events, so handlers and the group already read the new result from
    // Valid(). As valid_ starts false, a first check that finds the control invalid fires nothing.
    valid_ = newValid;
    if (OnValChange)
        OnValChange(this, valid_);
    if (notifyGroup && group_)
        group_->ItemValidityChanged(this);
    return valid_;
}
