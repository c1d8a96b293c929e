#pragma once

#include "core/forms/loader/LoaderRow.h"
#include "core/forms/loader/TLoaderControlItem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QWidget;

namespace db {
class DataSet;
}

enum TLoaderState { lsIdle, lsLoading, lsLoaded, lsSaving, lsSaved };

// Moves the current row of a dataset into a form's controls (Load, in their
// display form) and back (Save, in their storage form), writing a field only
// when its value differs from what was loaded, then posting. Forms switch
// their validation off in the before events and on in the after events.
class TLoader : public QObject {
    Q_OBJECT
public:
    using NotifyEvent = std::function<void(TLoader* sender)>;

    explicit TLoader(QObject* owner = nullptr);
    ~TLoader() override;

    // The row to work on (not owned).
    void setRow(LoaderRow* row);
    // Works on the current row of a dataset (not owned).
    void setDataSet(db::DataSet* dataSet);
    LoaderRow* row() const { return row_; }

    // The item list, in order.
    TLoaderControlItem* Add(EntryControl* control, const QString& dataField);
    TLoaderControlItem* Add(QWidget* control, const QString& dataField);
    QList<TLoaderControlItem*> LoaderControls() const;
    int Count() const { return int(items_.size()); }

    TLoaderState State() const { return state_; }
    int Tag = 0;

    NotifyEvent OnBeforeLoad;
    NotifyEvent OnAfterLoad;
    NotifyEvent OnBeforeSave;
    NotifyEvent OnAfterSave;

    // Copies the current row into the controls.
    void Load();
    // Shows one item's field again as the row holds it (its OnLoad event
    // when it has one), without the loader's own events.
    void LoadItem(TLoaderControlItem* item);
    // Copies the changed controls into the row and posts it.
    void Save();

private:
    LoaderRow& requireRow() const;
    void debugShow(const TLoaderControlItem* item, const QString& value) const;

    LoaderRow* row_ = nullptr;
    std::unique_ptr<LoaderRow> ownedRow_;
    QList<QPointer<TLoaderControlItem>> items_;
    TLoaderState state_ = lsIdle;
};
