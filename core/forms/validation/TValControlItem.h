#pragma once

#include "core/forms/validation/EntryControl.h"
#include "core/forms/validation/ValTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class TValGroup;

// One validated control of a group. The control refers back to its item
// (EntryControl::valItem), which is how TValForm::RecheckControl and the Tab
// logic find it.
class TValControlItem : public QObject {
    Q_OBJECT
public:
    explicit TValControlItem(TValGroup* group);
    ~TValControlItem() override;

    EntryControl* Control() const { return control_.data(); }
    // Takes the control (clearing the previous control's link to this item).
    void setControl(EntryControl* control);
    // Same for a widget (its control abstraction is made on first use).
    void setControl(QWidget* widget);

    bool ForceCheck = false;
    bool Required = false;
    bool Validate = true;
    TValTabEvent ValTabEvent = vteNone;
    TValidateEvent OnValidate;
    TValChgEvent OnValChange;
    TValTabNotifyEvent OnValTab;

    QString Name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    // The cached result of the last check (False at creation).
    bool Valid() const { return valid_; }
    TValGroup* group() const { return group_; }

    // Checks the control. Without recheck answers the cached validity. With
    // recheck computes the status, paints the control through the group's
    // form, and, when the validity changed, stores it, fires OnValChange and
    // (with notifyGroup) lets the group roll up.
    bool CheckValid(bool recheck, bool notifyGroup);
    // The status the last recheck computed.
    TValStatus lastStatus() const { return lastStatus_; }

    // The default test: invalid when the control's text is empty after every
    // blank, "/", "$", ",", "." and "0" has been removed, or when reading the
    // text fails; valid otherwise.
    static TValStatus BlankStatus(EntryControl* target);
    // The same test on a text already read.
    static TValStatus BlankTextStatus(const QString& text);

private:
    TValGroup* group_;
    QPointer<EntryControl> control_;
    QString name_;
    bool valid_ = false;
    TValStatus lastStatus_ = vsInvalid;
};
