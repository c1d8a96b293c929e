#pragma once

#include "platform/db/DataSet.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVector>
#include <functional>

namespace db {

// One grid column of a DataSetModel.
struct ModelColumn {
    QString field;        // field name
    QString heading;      // empty = the field's display label
    int width = -1;       // characters; -1 = the field's display width
    bool readOnly = false;
    bool yesNo = false;   // show a Logical (or "Y"/"N" text) field as "Yes"/"No"
    // A computed column: its value for record `recNo` (from 1) of the
    // dataset, read-only. `field` may then be empty (the heading names it).
    std::function<QVariant(DataSet& ds, int recNo)> value = {};
};

// A table or query in a grid (QAbstractTableModel). Row r is the dataset's
// record r+1 in its order; the model follows the cursor (currentRow tracks the
// dataset's current row, and setCurrentRow moves the cursor). Editing a cell
// puts the row in edit state, writes the field and posts at once (a db::Error
// is reported through lastError() and setData returns false; db::Abort from a
// handler also returns false). insertRows appends a record (state Insert; the
// caller fills and posts it; while it is being inserted it shows as an extra
// last row, which a grid can edit); removeRows deletes records through the
// cursor.
//
// Row-level posting (setPostPerRow): an edited cell only goes into the row's
// edit buffer; the row is posted when the cursor moves to another row
// (setCurrentRow, an edit in another row) or on submitRow(), so the before-
// post checks see the whole row once instead of every half-typed cell. A
// refused post keeps the row in edit (currentRow stays on it) and emits
// rowPostFailed.
//
// Roles: DisplayRole/EditRole give the field text (Yes/No for yesNo columns),
// TextAlignmentRole right-aligns numbers, UserRole the raw value.
// SizeHintRole in the header gives the column's width in characters * 8 pixels.
class DataSetModel : public QAbstractTableModel, public DataSetObserver {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet* dataSet, QObject* parent = nullptr);
    ~DataSetModel() override;

    DataSet* dataSet() const { return ds_; }
    void setDataSet(DataSet* dataSet);

    // Empty = every visible field of the dataset, with its display label and width.
    void setColumns(const QList<ModelColumn>& columns);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    int currentRow() const;   // -1 when inactive or empty
    void setCurrentRow(int row);
    QString lastError() const { return lastError_; }
    void setPostPerRow(bool on) { postPerRow_ = on; }
    bool postPerRow() const { return postPerRow_; }
    // Posts a pending edit of the current row; false when the post was refused
    // (the row stays in edit). True when nothing was pending.
    bool submitRow();
    // The row being edited (-1 when none).
    int editingRow() const;
    // True while the rows change under the views (a reset, the row being
    // inserted shown or dropped): a view's current row moved meanwhile was
    // moved by the change, not by its user.
    bool changingRows() const { return changingRows_; }
    // Field of a model column (nullptr when inactive or unknown).
    Field* fieldOf(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    void dataSetChanged(DataSet& ds, DataSetChange change, int fieldIndex) override;

signals:
    void currentRowChanged(int row);
    // A row-level post was refused; `message` is empty when a handler
    // already told the user (db::Abort).
    void rowPostFailed(int row, const QString& message);

private:
    QList<ModelColumn> effectiveColumns() const;
    QString textOf(const ModelColumn& col, const Field& f, const QVariant& v) const;

    DataSet* ds_ = nullptr;
    QList<ModelColumn> columns_;
    QList<ModelColumn> effective_;
    bool readOnly_ = false;
    bool postPerRow_ = false;
    bool insertShown_ = false; // the record being inserted shows as a last row
    bool changingRows_ = false;
    int rows_ = 0;
    int current_ = -1;
    QString lastError_;
};

} // namespace db
