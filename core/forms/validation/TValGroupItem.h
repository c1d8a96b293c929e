#pragma once

#include "core/forms/validation/TValGroup.h"
#include "core/forms/validation/ValTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>

class TValGroup;
class TValMasterGroup;

// One group inside a master group.
class TValGroupItem : public QObject {
    Q_OBJECT
public:
    explicit TValGroupItem(TValMasterGroup* master);
    ~TValGroupItem() override;

    TValGroup* ValControlGroup() const { return group_.data(); }
    // Links the group to this item's master group (the group taken before
    // loses its link); an item without a name takes the group's name.
    void setValControlGroup(TValGroup* group);

    // Sets the group's Enabled flag only.
    void setEnabled(bool enabled);

    QString Name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    // Kept for forms that set them; they play no part in the roll-up.
    bool Validate = true;
    TValidateEvent OnValidate;

    TValMasterGroup* masterGroup() const { return master_; }

private:
    TValMasterGroup* master_;
    QPointer<TValGroup> group_;
    QString name_;
};
