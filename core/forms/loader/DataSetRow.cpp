/*
 * Forwards each call to the dataset, whose cursor decides which record is meant: once the cursor
 * moves, the same object reads and writes another row.
 */
#include "core/forms/loader/DataSetRow.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

QString DataSetRow::fieldText(const QString& fieldName) const {
    return ds_.fieldByName(fieldName).asString();
}

void DataSetRow::setFieldText(const QString& fieldName, const QString& text) {
    ds_.fieldByName(fieldName).setAsString(text);
}

bool DataSetRow::isEditing() const {
    return ds_.state() == db::DataSetState::Edit || ds_.state() == db::DataSetState::Insert;
}

void DataSetRow::edit() {
    ds_.edit();
}

void DataSetRow::post() {
    ds_.post();
}
