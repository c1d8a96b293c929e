/*
 * Copies one record into a map of field name to value and later holds the row against that copy,
 * either by handing each value over as an expectation for the next post or by comparing on the
 * spot. An empty copy expects nothing and matches any row, so Take has to come first.
 */
#include "shell/admin/maintenance/MaintRowSnapshot.h"

#include "platform/db/DataSet.h"
#include "platform/db/Error.h"

void MaintRowSnapshot::Take(const db::DataSet& row) {
    // A field left from an earlier record would otherwise be expected of this one too.
    values_.clear();
    for (const QString& name : row.fieldNames())
        values_.insert(name, row.value(name));
}

void MaintRowSnapshot::EditChecked(db::DataSet& row) const {
    row.edit();
    for (auto it = values_.cbegin(); it != values_.cend(); ++it)
        row.expectStored(it.key(), it.value());
}

bool MaintRowSnapshot::Matches(const db::DataSet& row) const {
    for (auto it = values_.cbegin(); it != values_.cend(); ++it)
        if (row.value(it.key()) != it.value())
            return false;
    return true;
}

QString MaintRowSnapshot::RefusalText(const db::RecordChanged& refusal) {
    return refusal.deleted()
               ? QStringLiteral("This record was deleted at another station; your changes were not saved.")
               : QStringLiteral("This record was changed at another station; your changes were not saved. "
                                "It is shown as it is now: make your changes again where they still apply.");
}
