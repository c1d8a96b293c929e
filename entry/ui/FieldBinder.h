#pragma once

#include "entry/model/ControlRegistry.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVector>

class FieldModel;
class QWidget;

// Binds the entry form's widgets to the field model by object name. Model
// changes reach the widgets with their signals blocked; only the user's own
// signals (textEdited, activated, clicked) go back into the model, so no
// change ever loops. Focus moves into a bound widget become the model's
// focus (its enter and exit events). ControlCombo is the window's own.
// A field's hint shows as its widget's tool tip while it is set; the
// widget's own tip comes back when it is cleared.
class FieldBinder : public QObject {
    Q_OBJECT
public:
    FieldBinder(FieldModel& model, QObject* parent = nullptr);

    // Binds every registered value control found under `root`.
    void bind(QWidget* root);
    // Registry and widgets one to one: the names of value controls without a
    // widget, and of widgets bound twice. Empty when they match.
    QStringList mismatches() const;
    QWidget* widget(FieldId id) const { return widgets_.value(int(id)); }
    // Copies every bound control's model state into its widget.
    void refreshAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toWidget(FieldId id);
    void stateToWidget(FieldId id);
    void hook(FieldId id, QWidget* w);
    void hintToWidget(FieldId id, QWidget* w);

    FieldModel& model_;
    QVector<QWidget*> widgets_;
    QStringList duplicates_;
    QHash<int, QString> ownTips_; // by field while its hint is shown
};
