#pragma once

#include "core/forms/validation/TValGroupList.h"
#include "core/forms/validation/ValTypes.h"

#include <QObject>

class TValGroup;

// A group of groups: valid when every enabled group is valid. A form uses the
// first master group it owns (TValForm::MasterGroup).
class TValMasterGroup : public QObject {
    Q_OBJECT
public:
    explicit TValMasterGroup(QObject* owner = nullptr);
    ~TValMasterGroup() override;

    TValGroupList& ValGroups() { return groups_; }
    const TValGroupList& ValGroups() const { return groups_; }

    bool Valid() const { return valid_; }
    // Validates every enabled group (all of them); fires OnValChange.
    bool Validate();

    TValChgEvent OnValChange;
    TGroupValEvent OnGroupValidateAction;

    // A group's validity changed: roll up from the groups' cached values.
    void GroupValidityChanged(TValGroup* group);

private:
    TValGroupList groups_;
    bool valid_ = false;
};
