#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QString>

class QWidget;

// The widget of an entry control that no page layout places by hand: the
// kind the control registry gives it (edit, date, money, list boxes, check
// box, label, button, grid), named as the control.
class EntryControlWidgets {
public:
    // `caption`: the caption the model gives the control now (check boxes,
    // labels and buttons show it, else the caption table's). A button comes
    // disabled: its page gives it its command. nullptr for a kind that has
    // no widget of its own.
    static QWidget* Make(const ControlDef& def, const QString& caption, QWidget* parent);
};
