/*
 * Tracks one row from load to save, listening to this process's row writes for as long as the
 * object lives. A save runs edit(), then setFieldText() and expectUnchanged(), then post(), after
 * a rememberShown() that supplies the values compared.
 */
#include "core/forms/loader/ShownDataSetRow.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"

ShownDataSetRow::ShownDataSetRow(db::DataSet& dataSet) : DataSetRow(dataSet) { db::addRowWriteListener(this); }

ShownDataSetRow::~ShownDataSetRow() { db::removeRowWriteListener(this); }

void ShownDataSetRow::rememberShown() {
    // Cleared first, so a closed or empty dataset leaves the row id at -1 and rowWritten() ignores
    // every report.
    values_ = Values{};
    written_.clear();
    if (!ds_.active())
        return;
    const bool row = !ds_.isEmpty();
    if (row)
        values_.rowId = ds_.bookmark().value;
    for (int i = 0; i < ds_.fieldCount(); ++i) {
        const db::Field& f = ds_.field(i);
        const QString key = f.name().toLower();
        values_.shown.insert(key, row ? f.asString() : QString());
        values_.known.insert(key, row ? f.value() : QVariant());
    }
}

void ShownDataSetRow::knowStored() {
    if (!ds_.active())
        return;
    const bool row = !ds_.isEmpty();
    values_.rowId = row ? ds_.bookmark().value : -1;
    for (int i = 0; i < ds_.fieldCount(); ++i) {
        const db::Field& f = ds_.field(i);
        values_.known.insert(f.name().toLower(), row ? f.value() : QVariant());
    }
}

QString ShownDataSetRow::shownText(const QString& fieldName) const {
    return values_.shown.value(fieldName.toLower());
}

QString ShownDataSetRow::knownText(const QString& fieldName) const {
    return values_.known.value(fieldName.toLower()).toString();
}

void ShownDataSetRow::setFieldText(const QString& fieldName, const QString& text) {
    db::Field& f = ds_.fieldByName(fieldName);
    // Compared with the dataset's present text, not the text shown; an equal text neither starts
    // an edit nor marks the field written.
    if (f.asString() == text)
        return;
    if (!isEditing()) {
        // The base class's edit() is named because the override only clears the sets and does not
        // touch the dataset.
        DataSetRow::edit();
        expectPending();
    }
    const QString key = fieldName.toLower();
    ds_.expectStored(fieldName, values_.known.value(key));
    f.setAsString(text);
    written_.insert(key);
}

void ShownDataSetRow::expectUnchanged(const QString& fieldName) {
    unchanged_.insert(fieldName.toLower());
    // Before the first write the name just waits in unchanged_, and setFieldText() hands it over
    // when it starts the edit.
    if (isEditing())
        expectPending();
}

void ShownDataSetRow::expectPending() {
    for (const QString& key : std::as_const(unchanged_))
        ds_.expectStored(key, values_.known.value(key));
}

void ShownDataSetRow::edit() {
    written_.clear();
    unchanged_.clear();
}

void ShownDataSetRow::post() {
    unchanged_.clear();
    if (!isEditing())
        return;
    DataSetRow::post();
    // Only the fields written are read back; the others keep their old known values, so another
    // station's change to them is still noticed later.
    for (const QString& key : std::as_const(written_)) {
        const db::Field& f = ds_.fieldByName(key);
        values_.shown.insert(key, f.asString());
        values_.known.insert(key, f.value());
    }
    written_.clear();
}

void ShownDataSetRow::rowWritten(const db::RowWrite& write) {
    // The test for a negative id keeps a report with id -1 from matching when no row is
    // remembered. The file is compared too, since another database may hold the same table name
    // and row id.
    if (write.rowId != values_.rowId || values_.rowId < 0 || !ds_.active()
        || write.table.compare(ds_.displayName(), Qt::CaseInsensitive) != 0
        || write.file != ds_.database().filePath())
        return;
    for (auto it = write.values.cbegin(); it != write.values.cend(); ++it)
        values_.known.insert(it.key(), it.value());
}
