/*
 * Presents a DataSet's records as rows of a Qt table and turns view edits back into cursor moves,
 * field writes and posts. Changes go to the dataset first; its notifications arrive in
 * dataSetChanged(), which brings the cached row count, current row and insert flag up to date and
 * tells the views. rowCount() answers from those caches, so the row count and insert flag may
 * change only between matching begin and end calls. Rows count from 0 and record numbers from 1,
 * hence the +1 and -1 throughout. Dataset errors met while editing end as a false result and a
 * text in lastError().
 */
#include "platform/db/DataSetModel.h"

#include <QScopedValueRollback>
#include <QSize>

namespace db {

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent) : QAbstractTableModel(parent)
{
    setDataSet(dataSet);
}

DataSetModel::~DataSetModel()
{
    // A dataset that goes first has already cleared ds_ through the Destroyed notification, so no
    // call is made on a dead object.
    if (ds_)
        ds_->removeObserver(this);
}

// Swaps the observed dataset inside one reset and refills the caches from the new one. Null is
// accepted and leaves the model without rows. currentRowChanged is not emitted here, so a caller
// that follows the cursor reads currentRow() afterwards.
void DataSetModel::setDataSet(DataSet* dataSet)
{
    // The rollback object restores the previous value on every way out, so a nested change leaves
    // the flag set for the outer one.
    const QScopedValueRollback<bool> changing(changingRows_, true);
    beginResetModel();
    if (ds_)
        ds_->removeObserver(this);
    ds_ = dataSet;
    if (ds_)
        ds_->addObserver(this);
    effective_ = effectiveColumns();
    rows_ = ds_ && ds_->active() ? ds_->recordCount() : 0;
    insertShown_ = ds_ && ds_->active() && ds_->state() == DataSetState::Insert;
    current_ = ds_ && ds_->active() && rows_ > 0 ? ds_->recNo() - 1 : -1;
    endResetModel();
}

void DataSetModel::setColumns(const QList<ModelColumn>& columns)
{
    const QScopedValueRollback<bool> changing(changingRows_, true);
    beginResetModel();
    columns_ = columns;
    effective_ = effectiveColumns();
    endResetModel();
}

void DataSetModel::setReadOnly(bool readOnly) { readOnly_ = readOnly; }

// Columns given by setColumns() win and are returned even while the dataset is closed, so the
// headers stay. The default list needs an active dataset and is empty otherwise.
QList<ModelColumn> DataSetModel::effectiveColumns() const
{
    if (!columns_.isEmpty())
        return columns_;
    QList<ModelColumn> out;
    if (!ds_ || !ds_->active())
        return out;
    for (Field* f : ds_->fields()) {
        // Skipping hidden fields means a model column number is not a field index: with the second
        // of three fields hidden, the third one is column 1.
        if (!f->visible())
            continue;
        ModelColumn c;
        c.field = f->name();
        out << c;
    }
    return out;
}

Field* DataSetModel::fieldOf(int column) const
{
    if (!ds_ || !ds_->active() || column < 0 || column >= effective_.size())
        return nullptr;
    // The field is looked up by name on each call, so the model holds no Field pointer that a
    // close or reopen could leave stale.
    return ds_->findField(effective_[column].field);
}

int DataSetModel::currentRow() const { return current_; }

int DataSetModel::editingRow() const
{
    if (!ds_ || !ds_->active())
        return -1;
    // The record being inserted sits just past the stored ones, at row rows_. Until the
    // StateChanged notification has made that row visible there is no row to name, hence -1.
    if (ds_->state() == DataSetState::Insert)
        return insertShown_ ? rows_ : -1;
    if (ds_->state() == DataSetState::Edit)
        return ds_->recNo() - 1;
    return -1;
}

bool DataSetModel::submitRow()
{
    if (!ds_ || !ds_->active())
        return true;
    if (ds_->state() != DataSetState::Edit && ds_->state() != DataSetState::Insert)
        return true;
    // Taken before post() and cancel(), since either may end the edit and editingRow() would then
    // no longer name the row the signal is about.
    const int row = editingRow();
    lastError_.clear();
    try {
        ds_->post();
    } catch (const RecordChanged& e) {
        // Another station's row was re-read; the edit cannot be kept.
        lastError_ = e.message();
        try {
            ds_->cancel();
        } catch (...) {
        }
        emit rowPostFailed(row, lastError_);
        return false;
    } catch (const Error& e) {
        // Unlike the case above, nothing is cancelled: the typed values stay in the edit buffer
        // for the user to correct and post again.
        lastError_ = e.message();
        emit rowPostFailed(row, lastError_);
        return false;
    } catch (const Abort&) {
        emit rowPostFailed(row, QString());
        return false;
    }
    return true;
}

void DataSetModel::setCurrentRow(int row)
{
    // The bound is rows_, not rowCount(), so the extra row of a record being inserted is refused;
    // it has no record number to move to.
    if (!ds_ || !ds_->active() || row < 0 || row >= rows_)
        return;
    if (postPerRow_ && editingRow() >= 0) {
        // Staying on the row being edited must not post it. Any other target posts first, and a
        // refusal leaves the cursor where it is.
        if (row == editingRow())
            return;
        if (!submitRow())
            return;
    }
    if (row == current_ && ds_->state() == DataSetState::Browse)
        return;
    try {
        ds_->setRecNo(row + 1);
    } catch (const Error& e) {
        lastError_ = e.message();
    } catch (const Abort&) {
    }
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_ + (insertShown_ ? 1 : 0);
}

int DataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(effective_.size()); }

QString DataSetModel::textOf(const ModelColumn& col, const Field& f, const QVariant& v) const
{
    if (!v.isValid() || v.isNull())
        return QString();
    // Text other than the listed spellings falls through and is shown as it is stored, so an
    // unexpected value such as "X" stays visible instead of turning into "No".
    if (col.yesNo) {
        if (f.type() == FieldType::Logical)
            return v.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
        const QString s = v.toString().trimmed().toUpper();
        if (s == QLatin1String("Y") || s == QLatin1String("T") || s == QLatin1String("TRUE"))
            return QStringLiteral("Yes");
        if (s == QLatin1String("N") || s == QLatin1String("F") || s == QLatin1String("FALSE"))
            return QStringLiteral("No");
    }
    // A declaration inside a function names a member of the enclosing namespace, so this must
    // match the definition of db::fieldText exactly or the program fails to link.
    extern QString fieldText(FieldType type, const QVariant& v);
    return fieldText(f.type(), v);
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    // Computed columns are handled before fieldOf(), because their field name may be empty and the
    // lookup would then turn them away.
    if (index.column() >= 0 && index.column() < effective_.size() && effective_[index.column()].value) {
        if (!ds_ || !ds_->active() || index.row() < 0 || index.row() >= rows_)
            return QVariant(); // (the record being inserted has no computed values yet)
        if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::UserRole)
            return QVariant();
        try {
            const QVariant v = effective_[index.column()].value(*ds_, index.row() + 1);
            return role == Qt::UserRole ? v : QVariant(v.toString());
        } catch (...) {
            return QVariant();
        }
    }
    Field* f = fieldOf(index.column());
    // With rows_ = 3 and an insert in progress, rows 0 to 2 are records 1 to 3 and row 3 is the
    // new record.
    const bool insertRow = insertShown_ && index.row() == rows_;
    if (!f || index.row() < 0 || (index.row() >= rows_ && !insertRow))
        return QVariant();
    const ModelColumn& col = effective_[index.column()];
    if (role == Qt::TextAlignmentRole) {
        switch (f->type()) {
        case FieldType::Integer:
        case FieldType::Short:
        case FieldType::AutoInc:
        case FieldType::Money:
        case FieldType::Number: return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        default: return QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
        }
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::UserRole)
        return QVariant();
    QVariant v;
    try {
        // The new record has no number for valueAt() to use, so its value comes from the field
        // itself, which reads the current buffer.
        v = insertRow ? f->value() : ds_->valueAt(index.row() + 1, f->index());
    } catch (...) {
        return QVariant();
    }
    if (role == Qt::UserRole)
        return v;
    return textOf(col, *f, v);
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    Field* f = fieldOf(index.column());
    if (!f)
        return false;
    lastError_.clear();
    // An edit pending in another row must be posted before the cursor leaves it. If that post is
    // refused, this cell is not written either.
    if (postPerRow_ && editingRow() >= 0 && editingRow() != index.row() && !submitRow())
        return false;
    try {
        if (ds_->state() == DataSetState::Browse || ds_->recNo() != index.row() + 1) {
            // No move is made in Insert state: with rows_ = 3 the new record is row 3, and record
            // 4 does not exist yet.
            if (ds_->state() != DataSetState::Insert && !ds_->setRecNo(index.row() + 1))
                return false;
        }
        QVariant v = value;
        // Only the first letter counts: " true" becomes "TRUE" and means yes, while any other
        // non-empty text means no. Empty text clears a Logical field and is passed on unchanged
        // for other types. Values that are not strings skip this step.
        if (effective_[index.column()].yesNo && v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toUpper();
            const bool yes = s.startsWith('Y') || s.startsWith('T');
            if (f->type() == FieldType::Logical)
                v = s.isEmpty() ? QVariant() : QVariant(yes);
            else if (!s.isEmpty())
                v = QVariant(yes ? QStringLiteral("Y") : QStringLiteral("N"));
        }
        ds_->edit();
        f->setValue(v);
        if (!postPerRow_)
            ds_->post();
    } catch (const Error& e) {
        lastError_ = e.message();
        // Row-level posting keeps the rest of the row being typed.
        try {
            // In cell-by-cell mode the failed edit is dropped so the row does not stay in edit.
            // cancel() may throw as well, and that must not escape into the calling view.
            if (!postPerRow_)
                ds_->cancel();
        } catch (...) {
        }
        return false;
    } catch (const Abort&) {
        try {
            if (!postPerRow_)
                ds_->cancel();
        } catch (...) {
        }
        return false;
    }
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= effective_.size())
        return QVariant();
    const ModelColumn& col = effective_[section];
    // A computed column never looks up a field, so its heading falls back to col.field and its
    // width to 10 characters, which gives 80 pixels.
    Field* f = col.value ? nullptr : fieldOf(section);
    if (role == Qt::DisplayRole)
        return !col.heading.isEmpty() ? col.heading : (f ? f->displayLabel() : col.field);
    if (role == Qt::SizeHintRole) {
        const int chars = col.width >= 0 ? col.width : (f ? f->displayWidth() : 10);
        return QSize(chars * 8, 20);
    }
    return QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Field* f = fieldOf(index.column());
    // A non-null field proves that ds_ is set and active and that the column is in range, so
    // testing f first guards the other accesses.
    if (f && !readOnly_ && !effective_[index.column()].readOnly && !f->readOnly() && ds_->canModify()
        && f->type() != FieldType::AutoInc)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DataSetModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count != 1 || !ds_ || !ds_->active() || readOnly_)
        return false;
    (void)row;
    lastError_.clear();
    try {
        // The requested position is ignored because the dataset appends. No beginInsertRows()
        // belongs here: dataSetChanged() announces the extra row, and doing it twice would corrupt
        // the views' row counts.
        ds_->append();
    } catch (const Error& e) {
        lastError_ = e.message();
        return false;
    } catch (const Abort&) {
        return false;
    }
    return true;
}

bool DataSetModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || !ds_ || !ds_->active() || readOnly_ || row < 0 || count < 1 || row + count > rows_)
        return false;
    lastError_.clear();
    try {
        for (int i = 0; i < count; ++i) {
            // The same record number is used on each pass because the following records move up
            // after a delete: row 2 with count 3 deletes record 3 three times. Records deleted
            // before a failing pass are not put back here.
            if (!ds_->setRecNo(row + 1))
                return false;
            ds_->deleteRecord();
        }
    } catch (const Error& e) {
        lastError_ = e.message();
        return false;
    } catch (const Abort&) {
        return false;
    }
    return true;
}

void DataSetModel::dataSetChanged(DataSet& ds, DataSetChange change, int fieldIndex)
{
    switch (change) {
    case DataSetChange::Destroyed: {
        const QScopedValueRollback<bool> changing(changingRows_, true);
        beginResetModel();
        // The dataset is going away, so it is neither queried nor asked to remove the observer.
        // columns_ is kept, and a later setDataSet() shows the same columns again.
        ds_ = nullptr;
        insertShown_ = false;
        effective_.clear();
        rows_ = 0;
        current_ = -1;
        endResetModel();
        return;
    }
    case DataSetChange::Opened:
    case DataSetChange::Closed:
    case DataSetChange::RowsChanged: {
        const QScopedValueRollback<bool> changing(changingRows_, true);
        beginResetModel();
        effective_ = effectiveColumns();
        rows_ = ds.active() ? ds.recordCount() : 0;
        insertShown_ = ds.active() && ds.state() == DataSetState::Insert;
        endResetModel();
        // The block ends before the next case runs, so changingRows_ is restored by the time
        // currentRowChanged is emitted.
        [[fallthrough]];
    }
    case DataSetChange::Scrolled: {
        // During an insert no stored record is current, so current_ becomes -1 while editingRow()
        // gives the new row.
        const int cur = ds.active() && ds.state() != DataSetState::Insert ? ds.recNo() - 1 : -1;
        if (cur != current_) {
            current_ = cur;
            emit currentRowChanged(current_);
        }
        return;
    }
    case DataSetChange::RecordPosted:
    case DataSetChange::FieldChanged: {
        if (insertShown_ && ds.state() == DataSetState::Insert) {
            // max() keeps the last column at 0 or above when there are no columns.
            emit dataChanged(index(rows_, 0), index(rows_, std::max(0, int(effective_.size()) - 1)));
            return;
        }
        if (current_ >= 0 && current_ < rows_) {
            if (fieldIndex >= 0) {
                // fieldIndex is the field's own index, so it is compared through fieldOf(). A
                // field shown in two columns refreshes both, and a hidden one refreshes none.
                for (int c = 0; c < effective_.size(); ++c)
                    if (Field* f = fieldOf(c); f && f->index() == fieldIndex)
                        emit dataChanged(index(current_, c), index(current_, c));
            } else {
                emit dataChanged(index(current_, 0), index(current_, std::max(0, int(effective_.size()) - 1)));
            }
        }
        return;
    }
    case DataSetChange::StateChanged: {
        const bool want = ds.active() && ds.state() == DataSetState::Insert;
        // Changes between Browse and Edit add no row. Returning here also covers a reset that has
        // already set the flag, which would otherwise add the row twice.
        if (want == insertShown_)
            return;
        const QScopedValueRollback<bool> changing(changingRows_, true);
        if (want) {
            beginInsertRows(QModelIndex(), rows_, rows_);
            // rowCount() depends on this flag, so it has to flip between begin and end: with rows_
            // = 3 the count goes from 3 to 4 exactly there.
            insertShown_ = true;
            endInsertRows();
        } else {
            beginRemoveRows(QModelIndex(), rows_, rows_);
            insertShown_ = false;
            endRemoveRows();
        }
        return;
    }
    }
}

} // namespace db
