/*
 * Copies field texts between a row and the controls paired with its fields. Load and Save both
 * take the row from requireRow and walk the list that Add built. Load stores each field's text in
 * OriValue and then fills the controls; Save compares against OriValue to decide what to write,
 * posts the row and refreshes OriValue. A row must therefore be set before either runs, at the
 * latest by the before event, and Load has to precede Save for the comparison to mean anything.
 */
#include "core/forms/loader/TLoader.h"

#include "core/forms/loader/DataSetRow.h"
#include "core/forms/validation/EntryControl.h"
#include "platform/UiServices.h"
#include "platform/db/Error.h"

#include <QFile>

TLoader::TLoader(QObject* owner) : QObject(owner) {}

TLoader::~TLoader() = default;

void TLoader::setRow(LoaderRow* row) {
    ownedRow_.reset();
    row_ = row;
}

void TLoader::setDataSet(db::DataSet* dataSet) {
    // A null dataset leaves no row, so the next Load or Save throws ErrorCode::Closed.
    ownedRow_.reset(dataSet ? new DataSetRow(*dataSet) : nullptr);
    row_ = ownedRow_.get();
}

TLoaderControlItem* TLoader::Add(EntryControl* control, const QString& dataField) {
    auto* item = new TLoaderControlItem(this);
    item->setControl(control);
    item->setDataField(dataField);
    items_.append(item);
    return item;
}

TLoaderControlItem* TLoader::Add(QWidget* control, const QString& dataField) {
    return Add(EntryControl::forWidget(control), dataField);
}

QList<TLoaderControlItem*> TLoader::LoaderControls() const {
    QList<TLoaderControlItem*> list;
    // A deleted item leaves a null QPointer in its slot; it is skipped here, though Count() still
    // includes it.
    for (const auto& p : items_)
        if (p)
            list.append(p.data());
    return list;
}

LoaderRow& TLoader::requireRow() const {
    if (!row_)
        throw db::Error(QStringLiteral("Loader has no dataset."), db::ErrorCode::Closed);
    return *row_;
}

namespace {
// True while a debugger is attached to the program.
bool underDebugger() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // For "TracerPid:\t0", mid(10) drops the ten-character label and trimming leaves "0", meaning
    // no tracer.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed() != "0";
    return false;
}
} // namespace

void TLoader::debugShow(const TLoaderControlItem* item, const QString& value) const {
    if (!item->Debug || !underDebugger())
        return;
    const QString control = item->Control() ? item->Control()->controlName() : QString();
    plat::ui().showMessage(QStringLiteral("Field:") + item->DataField() + QStringLiteral(" Value:") + value +
                           QStringLiteral(" to:") + control);
}

void TLoader::Load() {
    state_ = lsLoading;
    if (OnBeforeLoad)
        OnBeforeLoad(this);
    LoaderRow& row = requireRow();
    const QList<TLoaderControlItem*> items = LoaderControls();
    // Reading all fields before filling any control means that a failing read leaves the controls
    // untouched. Items with DoEvents off get their OriValue too.
    for (TLoaderControlItem* item : items)
        item->OriValue = row.fieldText(item->DataField());
    for (TLoaderControlItem* item : items)
        LoadItem(item);
    if (OnAfterLoad)
        OnAfterLoad(this);
    state_ = lsLoaded;
}

void TLoader::LoadItem(TLoaderControlItem* item) {
    if (!item->DoEvents)
        return;
    if (item->OnLoad) {
        item->OnLoad(this, item->Control(), item->DataField());
        return;
    }
    const QString value = requireRow().fieldText(item->DataField());
    debugShow(item, value);
    if (EntryControl* control = item->Control())
        control->setDisplayValue(value);
}

void TLoader::Save() {
    state_ = lsSaving;
    if (OnBeforeSave)
        OnBeforeSave(this);
    LoaderRow& row = requireRow();
    if (!row.isEditing())
        row.edit();
    const QList<TLoaderControlItem*> items = LoaderControls();
    for (TLoaderControlItem* item : items) {
        row.fieldText(item->DataField()); // a missing field fails here
        if (!item->DoEvents)
            continue;
        if (item->OnSave) {
            item->OnSave(this, item->Control(), item->DataField());
            continue;
        }
        // An OnSaveEx handler that changes neither argument stores an empty text, unless OriValue
        // is empty as well.
        bool save = true;
        QString newValue;
        if (item->OnSaveEx)
            item->OnSaveEx(this, item->Control(), newValue, save);
        else if (EntryControl* control = item->Control())
            newValue = control->storageValue();
        else
            save = false;
        if (save && newValue != item->OriValue) {
            debugShow(item, newValue);
            row.setFieldText(item->DataField(), newValue);
        }
    }
    // Posts even when no field differed.
    row.post();
    if (OnAfterSave)
        OnAfterSave(this);
    // The next Save must compare with what was posted. After loading "A" and saving "B", going
    // back to "A" would otherwise look unchanged and not be written.
    for (TLoaderControlItem* item : items)
        item->OriValue = row.fieldText(item->DataField());
    state_ = lsSaved;
}
