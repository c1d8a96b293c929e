#pragma once

#include <QTreeWidget>

class QLineEdit;

// The report-style list of the list windows: whole-row selection of several
// rows, read-only captions, text sorting, and a type-ahead search box: a
// letter typed in the list opens an upper-case box over the search column
// (the column last clicked; before any click the last column showing an
// image, else the first); Enter selects the first row whose cell in that
// column contains the text, Escape or leaving the box closes it.
//
// Events (see ControlEvents.h): itemSelectionChanged / currentItemChanged
// are the old OnChange and OnSelectItem and fire for program changes too.
class TQELListView : public QTreeWidget {
    Q_OBJECT
public:
    // GetNextItem states.
    enum ItemState { isNone = 0, isCut = 1, isDropHilited = 2, isFocused = 4, isSelected = 8 };
    // GetNextItem directions.
    enum SearchDirection { sdLeft = 0, sdRight = 1, sdAbove = 2, sdBelow = 3, sdAll = 4 };

    explicit TQELListView(QWidget* parent = nullptr);

    // Clears the selection, then selects the first row whose search-column
    // cell, upper-cased, contains `text`. The view is not scrolled.
    virtual void FindText(const QString& text);
    void SelectAll() { selectAll(); }
    void ClearSelection() { clearSelection(); }
    // The next row from `start` (from the top when null) in `direction` that
    // has all the `states`; null when none, or for above/below on a list of
    // at most one row.
    QTreeWidgetItem* GetNextItem(QTreeWidgetItem* start, int direction, int states) const;

    // The column searched by the type-ahead box; -1 without columns.
    int searchColumn() const;
    // The column last clicked (-1 before any click).
    int lastClickedColumn() const { return lastClicked_; }
    QLineEdit* searchBox() const { return searchBox_; }
    bool isSearching() const;

signals:
    void columnClicked(int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openSearch(const QString& letter);
    void closeSearch(bool focusList);
    bool itemHasStates(QTreeWidgetItem* item, int states) const;

    QLineEdit* searchBox_ = nullptr;
    int lastClicked_ = -1;
};
