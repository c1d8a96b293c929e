#pragma once

#include <QString>
#include <QVariantMap>

namespace db {
class DataSet;
class RecordChanged;
}

// The row a maintenance editor shows, as it was read when the editor loaded
// it. Two stations may edit the same company, owner, lienholder or insurer:
// the save puts the row in edit and tells the table layer to refuse the post
// when any field stored now differs from what the clerk was shown, so the
// later of two saves is refused (db::RecordChanged) instead of writing over
// the other station's change.
class MaintRowSnapshot {
public:
    // Remembers every field of `row`'s current record.
    void Take(const db::DataSet& row);
    void Clear() { values_.clear(); }
    bool IsEmpty() const { return values_.isEmpty(); }
    // Puts `row` (on the record taken) in edit, the post checked against the
    // remembered values.
    void EditChecked(db::DataSet& row) const;
    // Whether `row`'s current record still holds every remembered value.
    bool Matches(const db::DataSet& row) const;

    // What the clerk is told when the save was refused.
    static QString RefusalText(const db::RecordChanged& refusal);

private:
    QVariantMap values_;
};
