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
// The row is put in edit state by the first field written, and posted only
// when it was: a save that writes nothing leaves the row (and a detail row
// an edit would start) untouched.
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
    // The field's value as this station knows it stored, as text.
    QString knownText(const QString& fieldName) const;
    // The current row's stored values become the values known, the values
    // shown stay: the user's changes (what differs from the values shown)
    // are written over what is stored now, when the user chose to keep them
    // over another station's (a restore of the data).
    void knowStored();
    // For a window that rolls a save back: what to put back.
    const Values& values() const { return values_; }
    void restoreValues(const Values& values) { values_ = values; }

    // Writes the field (editing the row first) when the text changes its
    // value; the post then checks the field's stored value against the value
    // known.
    void setFieldText(const QString& fieldName, const QString& text) override;
    // Once the row is written: its post also refuses when another station
    // changed this field meanwhile, though this station does not write it
    // (fields that only make sense together).
    void expectUnchanged(const QString& fieldName);
    // Begins a save; the row goes into edit state with its first write.
    void edit() override;
    // Posts when the row was written (or is in edit state otherwise).
    void post() override;

private:
    void rowWritten(const db::RowWrite& write) override;

    void expectPending();

    Values values_;
    QSet<QString> written_;   // fields written since the edit began
    QSet<QString> unchanged_; // fields expectUnchanged() named for this save
};
