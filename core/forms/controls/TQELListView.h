#pragma once

#include "core/forms/controls/TQELListRows.h"

#include <QList>
#include <QPointer>
#include <QTreeView>

class QLineEdit;

// The report-style list of every list window (the registration and inquiry
// lists, the inventory window's batches and items, the maintenance view,
// the imported XML deals): whole-row selection of several rows, read-only
// cells, over any model. A list that its window fills row by row holds its
// own rows (rows()); a list with a model of its own (the registration list's
// deals) is given it with setModel.
//
// Type-ahead search, the one search of every list: a letter typed in the
// list opens an upper-case box over the search column (the column last
// clicked; before any click the last column showing a picture or the sort
// arrow, else the first). Enter in the box selects the first row, in the
// order shown, whose cell in that column contains the text, whatever its
// case, and makes it the current row: the row the window's buttons, keys
// and double click act on. Escape or leaving the box closes it; nothing
// else searches (Qt's own jump to a row by its first letters is off).
//
// Events (see ControlEvents.h): selectedRowsChanged and currentRowChanged
// are the old OnChange and OnSelectItem and fire for program changes too.
class TQELListView : public QTreeView {
    Q_OBJECT
public:
    using ColumnKind = TQELListRows::ColumnKind;
    // GetNextItem states.
    enum ItemState { isNone = 0, isCut = 1, isDropHilited = 2, isFocused = 4, isSelected = 8 };
    // GetNextItem directions.
    enum SearchDirection { sdLeft = 0, sdRight = 1, sdAbove = 2, sdBelow = 3, sdAll = 4 };

    // A list holding its own rows.
    explicit TQELListView(QWidget* parent = nullptr);

    // The list's own rows; nullptr once another model was set.
    TQELListRows* rows() const;
    void setModel(QAbstractItemModel* model) override;

    // Clears the selection, then selects the first row whose search-column
    // cell, upper-cased, contains `text` and makes it the current row
    // (brought into view). Nothing is selected when no row matches.
    virtual void FindText(const QString& text);
    void SelectAll() { selectAll(); }
    void ClearSelection() { clearSelection(); }
    // The next row from `start` (from the top when -1) in `direction` that
    // has all the `states`; -1 when none, or for above/below on a list of at
    // most one row.
    int GetNextItem(int start, int direction, int states) const;

    // The current row (-1 without one).
    int currentRow() const;
    // The selected rows, in the order shown.
    QList<int> selectedRowNumbers() const;
    bool isRowSelected(int row) const;
    // The row made current and selected alone (the program's own choice of
    // a row, as after a reload).
    void setCurrentRow(int row);

    // Header clicks sort the rows by the column (on by default); off keeps
    // the rows in their order (clicks still choose the search column).
    void setHeaderSorting(bool on);
    bool headerSorting() const { return isSortingEnabled(); }

    // The column searched by the type-ahead box; -1 without columns.
    int searchColumn() const;
    // The column last clicked (-1 before any click).
    int lastClickedColumn() const { return lastClicked_; }
    QLineEdit* searchBox() const { return searchBox_; }
    bool isSearching() const;

signals:
    void columnClicked(int column);
    void selectedRowsChanged();
    void currentRowChanged(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Letters open the search box: no jump to a row by its first letters.
    void keyboardSearch(const QString&) override {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void openSearch(const QString& letter);
    void closeSearch(bool focusList);
    bool rowHasStates(int row, int states) const;

    QPointer<TQELListRows> rows_;
    QLineEdit* searchBox_ = nullptr;
    int lastClicked_ = -1;
};
