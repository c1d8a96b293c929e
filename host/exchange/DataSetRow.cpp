/*
 * Answers row requests straight from the dataset's current record, so results follow the dataset
 * as it moves; existence tests use findField, which can return null, while reads and writes use
 * fieldByName.
 */
#include "host/exchange/DataSetRow.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace host {

bool DataSetRow::hasField(const QString& name) const { return ds_.findField(name) != nullptr; }

QString DataSetRow::fieldText(const QString& name) const { return ds_.fieldByName(name).asString(); }

void DataSetRow::setFieldText(const QString& name, const QString& text) { ds_.fieldByName(name).setAsString(text); }

bool DataSetRow::isMemoField(const QString& name) const {
    const db::Field* f = ds_.findField(name);
    // A missing field counts as not a memo instead of raising an error.
    return f && f->type() == db::FieldType::Memo;
}

QStringList DataSetRow::fieldNames() const { return ds_.fieldNames(); }

} // namespace host
