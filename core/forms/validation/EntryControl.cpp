/*
 * Finds or creates the EntryControl that stands for a widget, and holds the link from a control to
 * its validation item.
 */
#include "core/forms/validation/EntryControl.h"

#include "core/forms/validation/TValControlItem.h"
#include "core/forms/validation/WidgetControl.h"

#include <QWidget>

EntryControl::EntryControl(QObject* parent) : QObject(parent) {}

EntryControl::~EntryControl() = default;

EntryControl* EntryControl::of(QObject* object) {
    if (!object)
        return nullptr;
    if (auto* ec = qobject_cast<EntryControl*>(object))
        return ec;
    // Searching direct children only keeps a container from answering with the abstraction of a
    // field nested inside it.
    return object->findChild<EntryControl*>(QString(), Qt::FindDirectChildrenOnly);
}

EntryControl* EntryControl::forWidget(QWidget* widget) {
    if (!widget)
        return nullptr;
    if (EntryControl* ec = of(widget))
        return ec;
    return new WidgetControl(widget);
}

EntryControl* EntryControl::owning(QWidget* widget, const QWidget* stopAt) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        // Tested before the stopAt check, so stopAt itself can still supply the result.
        if (EntryControl* ec = of(w))
            return ec;
        if (w == stopAt)
            break;
    }
    return nullptr;
}

TValControlItem* EntryControl::valItem() const {
    // The cast relies on setValItem being the only writer of item_.
    return static_cast<TValControlItem*>(item_.data());
}

void EntryControl::setValItem(TValControlItem* item) {
    item_ = item;
}
