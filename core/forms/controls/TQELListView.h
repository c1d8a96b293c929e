#pragma once

#include <QHash>
#include <QTreeWidget>

class QLineEdit;

// The report-style list of the list windows: whole-row selection of several
// rows, read-only captions, header sorting by the column's kind (text, number
// or date; a list window may switch header sorting off), and a type-ahead
// search box: a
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
    // How a column's texts compare when the list is sorted by it.
    enum class ColumnKind {
        Text,   // case-insensitive text
        Number, // amounts and counts: "$1,234.50", "(12.00)" negative, "-3"
        Date,   // "mm/dd/yyyy" or "mm/dd/yy", optionally followed by a time
    };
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

    // Sorting. Rows take part in sorting by kind when they are TQELListItem
    // rows (AddRow makes them); other rows compare as text.
    void setColumnKind(int column, ColumnKind kind);
    ColumnKind columnKind(int column) const;
    // Header clicks sort (on by default); off keeps the rows in their order.
    void setHeaderSorting(bool on);
    bool headerSorting() const { return isSortingEnabled(); }
    // Appends a row of cell texts.
    QTreeWidgetItem* AddRow(const QStringList& cells);
    // True when `a` sorts before `b` in a column of `kind` (cells that are
    // not a number or date sort first, then by text).
    static bool lessThan(ColumnKind kind, const QString& a, const QString& b);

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

    QHash<int, ColumnKind> kinds_;
    QLineEdit* searchBox_ = nullptr;
    int lastClicked_ = -1;
};

// A row of a TQELListView that sorts by its list's column kinds.
class TQELListItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override;
};
