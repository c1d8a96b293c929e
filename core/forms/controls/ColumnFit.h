#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractItemView;
class QHeaderView;
class QTimer;

// Column widths of the list windows and grids: every column at least as wide
// as its caption and its widest cell in the font the list uses, so a serial
// range, a control number or a description is never cut whatever font the
// station has; the room a wider list leaves over goes to the columns by
// their share (percentages of the list's width, as a window lays its list
// out), or to the last column when the list gives none. A list narrower than
// its content scrolls sideways instead of cutting a column.
//
// Keep() ties a fitter to a list view or table view (a QTreeWidget, a
// QTableWidget, any view with a horizontal header): it refits after the rows
// or captions change and after the list is resized, once per turn of the
// event loop however many rows were added. Refit() fits at once (a window
// that measures its lists right after filling them). GUI thread only.
class ColumnFit : public QObject {
    Q_OBJECT
public:
    // Keeps `view`'s columns fitted from now on; `shares` are the columns'
    // percentages of the list's width (empty: the last column takes the
    // room left over). The fitter lives as long as the view; a second call
    // for the same view replaces the shares.
    static ColumnFit* Keep(QAbstractItemView* view, const QList<int>& shares = {});
    // The fitter kept for `view`; nullptr when none.
    static ColumnFit* Of(const QAbstractItemView* view);

    // Fits the columns now.
    void Refit();

    // Widens the window the view stands in (a dialog, before it is shown) so
    // that every column shows whole beside a vertical scroll bar, as far as
    // the screen allows.
    static void WidenWindow(QAbstractItemView* view);

    // The width a column needs: its caption or its widest cell, whichever is
    // wider, with the view's margins (hidden columns need nothing).
    static int NeededWidth(QAbstractItemView* view, int column);
    // The widths of `needed` columns in a list `room` pixels wide: each at
    // least its need; what is left goes by `shares` (or to the last column).
    static QList<int> Widths(const QList<int>& needed, const QList<int>& shares, int room);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ColumnFit(QAbstractItemView* view, const QList<int>& shares);
    void scheduleRefit();
    QHeaderView* header() const;

    QPointer<QAbstractItemView> view_;
    // The view and its viewport as the filter compares them: while the view
    // is destroyed its children still send events, and the view may then no
    // longer be asked anything.
    QObject* watchedView_ = nullptr;
    QObject* watchedViewport_ = nullptr;
    QList<int> shares_;
    QTimer* pending_ = nullptr;
    bool fitting_ = false;
};
