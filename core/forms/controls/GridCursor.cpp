#include "core/forms/controls/GridCursor.h"

#include "platform/db/DataSetModel.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <utility>

GridCursor::GridCursor(QAbstractItemView* grid, db::DataSetModel* rows, std::function<void(int row)> moved)
    : QObject(grid), grid_(grid), rows_(rows), moved_(std::move(moved)) {
    // The table's changes reach the grid's model first (its rows are reset,
    // inserted or removed before these run), so the highlight lands on rows
    // the grid already has.
    const auto show = [this] { Show(); };
    connect(rows, &QAbstractItemModel::modelReset, this, show);
    connect(rows, &QAbstractItemModel::rowsInserted, this, show);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, show);
    connect(rows, &QAbstractItemModel::layoutChanged, this, show);
    connect(rows, &db::DataSetModel::currentRowChanged, this, show);
    // The grid moves its current row by itself when rows go or all are
    // reset under it: that is no move of the clerk's.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (!showing_ && rows_ && !rows_->changingRows() && now.isValid() && now.row() != CursorRow())
                    clerkMoved(now.row());
            });
}

int GridCursor::CursorRow() const {
    if (!rows_)
        return -1;
    const int editing = rows_->editingRow();
    return editing >= 0 ? editing : rows_->currentRow();
}

void GridCursor::Show() {
    if (!grid_ || !grid_->model() || !grid_->selectionModel())
        return;
    QItemSelectionModel* selection = grid_->selectionModel();
    const int row = CursorRow();
    const QModelIndex current = selection->currentIndex();
    showing_ = true;
    if (row < 0 || row >= grid_->model()->rowCount()) {
        if (current.isValid() || selection->hasSelection())
            selection->clear();
    } else if (current.row() != row || !selection->isRowSelected(row)) {
        // Through the grid, so the row is selected as the grid selects (the
        // whole row) and scrolled into sight.
        grid_->setCurrentIndex(grid_->model()->index(row, current.isValid() ? current.column() : 0));
    }
    showing_ = false;
}

void GridCursor::clerkMoved(int row) {
    if (moved_)
        moved_(row);
    Show();
}
