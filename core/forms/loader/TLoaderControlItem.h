#pragma once

#include "core/forms/validation/EntryControl.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class EntryControl;
class TLoader;

// OnLoad / OnSave (loader, control, field name): the handler moves the value itself.
using TLoadEvent = std::function<void(TLoader* sender, EntryControl* control, const QString& fieldName)>;
// OnSaveEx (loader, control, new value, save): supplies the value to store;
// save False skips the item.
using TLoadSaveEvent =
    std::function<void(TLoader* sender, EntryControl* control, QString& newValue, bool& save)>;

// One control/field pair of a loader.
class TLoaderControlItem : public QObject {
    Q_OBJECT
public:
    explicit TLoaderControlItem(TLoader* loader);

    EntryControl* Control() const { return control_.data(); }
    void setControl(EntryControl* control) { control_ = control; }

    QString DataField() const { return dataField_; }
    // Also names the item when it has no name yet.
    void setDataField(const QString& field);
    QString Name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    // The field's value as last loaded or saved.
    QString OriValue;
    bool Debug = false;
    TLoadEvent OnLoad;
    TLoadEvent OnSave;
    TLoadSaveEvent OnSaveEx;
    // An item with DoEvents off is skipped by Load and Save.
    bool DoEvents = true;

    // Name when it has neither control nor field, else "field <-> control"
    // ("..." for a missing part).
    QString displayName() const;

private:
    QPointer<EntryControl> control_;
    QString dataField_;
    QString name_;
};
