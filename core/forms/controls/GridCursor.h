#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractItemView;
namespace db {
class DataSetModel;
}

// A grid beside the boxes of its current row (an editor of a list of
// elements or lines): the highlighted row is always the row the boxes show,
// the one Delete and every other button act on, so the clerk never acts on
// one row while looking at another.
// - Whatever moves the table's cursor moves the highlight with it: a row
//   appended by Add (shown as the grid's last row while it is being added,
//   and highlighted there), a post that sorts the row into its place, a
//   delete, a re-read. A reset of the grid's rows highlights the cursor's
//   row again instead of leaving none, which the grid would otherwise fill
//   with its first row on the next focus.
// - A row the clerk highlights (a click, the arrow keys) is handed to
//   `moved`, which moves the cursor and shows that row in the boxes; the
//   highlight then shows where the cursor went (a move the editor refused
//   leaves it on the row still in the boxes). Highlights set here are no
//   moves of the clerk's.
// The grid's model shows the DataSetModel's rows one for one (the model
// itself or an identity proxy over it). GUI thread only.
class GridCursor : public QObject {
    Q_OBJECT
public:
    GridCursor(QAbstractItemView* grid, db::DataSetModel* rows, std::function<void(int row)> moved);

    // The row of the table's cursor in the grid: the row being added or
    // edited, else the current row; -1 when there is none.
    int CursorRow() const;
    // Highlights the cursor's row (none when there is none).
    void Show();

private:
    void clerkMoved(int row);

    QPointer<QAbstractItemView> grid_;
    QPointer<db::DataSetModel> rows_;
    std::function<void(int row)> moved_;
    bool showing_ = false;
};
