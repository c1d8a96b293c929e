#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QObject>

class FieldBinder;
class FieldModel;
class QComboBox;
class QKeyEvent;

// The entry form's field key handlers on the bound widgets (the fields of
// FieldKeyBindings): upper case in the city, county, country and
// lienholder-name boxes and in the upper-case edits (typed or pasted),
// digits only in the number edits, and the combo-box
// keys (Down drops a plain box's list, Backspace and Delete clear the
// selection, of a mapped box also its value). Tab and Enter move on through
// the form itself. An editable box's edit counts as its box.
class FieldKeyFilter : public QObject {
    Q_OBJECT
public:
    FieldKeyFilter(FieldBinder& binder, FieldModel& model, QObject* parent = nullptr);

    // Watches every bound widget that carries a handler; the upper-case
    // edits take their text in capitals.
    void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FieldId fieldOf(QObject* watched) const;
    bool comboKey(FieldId id, QComboBox* combo, QKeyEvent* key);

    FieldBinder& binder_;
    FieldModel& model_;
};
