#pragma once

#include "core/forms/loader/DataSetRow.h"
#include "platform/db/Table.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

// The current row of a table as a window showed it. Stations share the data
// root, so between the load and the save another station may write the same
// row: the window writes only the fields its user changed (those whose value
// differs from the value shown), and each of them only while its stored value
// is still the one this station knows. A write that changes a field's value
// makes the post check the field's stored value (db::DataSet::expectStored);
// when another station changed it meanwhile, the post is refused with the
// table layer's RecordChanged and nothing is written. Another station's
// writes to fields the user left alone stay.
//
// Two values are kept per field: the one shown (what the window's controls
// started from; a field counts as changed when the window's value differs
// from it) and the one known to be stored. Both are taken by rememberShown()
// when the window has loaded the row and follow the window's own posts. This
// process's other writes to the row (the host's reply, another cursor) only
// update the known value (db::RowWriteListener): the window's controls still
// show what they showed, and those writes never count as another station's.
class ShownDataSetRow : public DataSetRow, private db::RowWriteListener {
public:
    explicit ShownDataSetRow(db::DataSet& dataSet);
    ~ShownDataSetRow() override;
    ShownDataSetRow(const ShownDataSetRow&) = delete;
    ShownDataSetRow& operator=(const ShownDataSetRow&) = delete;

    struct Values {
        QHash<QString, QString> shown;  // lower-case field name -> text shown
        QHash<QString, QVariant> known; // lower-case field name -> value known stored
        qint64 rowId = -1;
    };

    // The current row's values become the values shown and known; an empty
    // or closed dataset shows every field empty.
    void rememberShown();
    // The field's text as shown ("" when none was).
    QString shownText(const QString& fieldName) const;
    // For a window that rolls a save back: what to put back.
    const Values& values() const { return values_; }
    void restoreValues(const Values& values) { values_ = values; }

    // Writes the field (editing the row first) when the text changes its
    // value; the post then checks the field's stored value against the value
    // known.
    void setFieldText(const QString& fieldName, const QString& text) override;
    void edit() override;
    void post() override;

private:
    void rowWritten(const db::RowWrite& write) override;

    Values values_;
    QSet<QString> written_; // fields written since the edit began
};
