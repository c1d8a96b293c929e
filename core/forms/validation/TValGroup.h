#pragma once

#include "core/forms/validation/TValControlList.h"
#include "core/forms/validation/TValMasterGroup.h"
#include "core/forms/validation/ValTypes.h"

#include <QObject>
#include <QPointer>

class TValForm;
class TValMasterGroup;

// A group of validated controls (a page or a section of a form). Its
// validity is True when every item is valid; a disabled group counts as
// valid. Controls re-checked one by one roll up into the group and from there
// into its master group without re-checking the others.
class TValGroup : public QObject {
    Q_OBJECT
public:
    explicit TValGroup(QObject* owner = nullptr);
    ~TValGroup() override;

    TValControlList& Controls() { return controls_; }
    const TValControlList& Controls() const { return controls_; }

    bool Enabled() const { return enabled_; }
    // Enabling re-validates the group and tells the master group; disabling
    // makes the group valid (the master is not told). Then OnSetEnabled.
    void SetEnabled(bool enabled);
    // Sets the flag only, without validation or events.
    void setEnabledFlag(bool enabled) { enabled_ = enabled; }

    bool Valid() const { return valid_; }
    // Re-checks every item (all of them); fires OnValChange when the group is
    // enabled. The master group is not told. True for a disabled group.
    bool Validate();

    TGroupValEvent OnGroupValidateAction;
    TValChgEvent OnSetEnabled;
    TValChgEvent OnValChange;

    TValMasterGroup* masterGroup() const { return master_.data(); }
    void setMasterGroup(TValMasterGroup* master) { master_ = master; }
    // The validating form that paints the group's controls: the one set
    // below, else the form that owns the group (nullptr when none).
    TValForm* form() const;
    // A form that shows groups it does not own (they belong to a model of
    // its fields) paints their controls by its colours.
    void setForm(TValForm* form);

    // An item's validity changed: roll up from the cached item values.
    void ItemValidityChanged(TValControlItem* item);

private:
    TValControlList controls_;
    bool enabled_ = true;
    bool valid_ = false;
    QPointer<TValMasterGroup> master_;
    QPointer<QObject> form_;
};
