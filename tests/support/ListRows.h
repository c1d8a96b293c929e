#pragma once

#include "tests/common/ListClicks.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QTest>
#include <gtest/gtest.h>

// The rows of the program's lists reached as the clerk reaches them: a row
// out of sight is brought into view by clicks on the list's own scroll bar,
// a page at a time above or below its handle (nothing is scrolled in code,
// and the selection stays as it was, so a Shift+click afterwards still
// extends it from the row clicked before); then it is clicked where it shows.
namespace list_rows {

// The text a cell of `list` shows.
inline QString cellText(const QAbstractItemView* list, int row, int column) {
    return list->model()->index(row, column).data(Qt::DisplayRole).toString();
}

// The first row of `list` whose cell in `column` reads `text`; -1 when none.
inline int rowWithText(const QAbstractItemView* list, const QString& text, int column = 0) {
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (cellText(list, r, column) == text)
            return r;
    return -1;
}

// The scroll-bar mechanics are shared with the clerk's clicks
// (tests/common/ListClicks.h).
using clicks::pageArea;
using clicks::showRow;

// The row at `index` of `list` brought into view and clicked where it shows
// (with `modifiers`); false when it could not be brought into view.
inline bool clickIndex(QAbstractItemView* list, const QModelIndex& index,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (!showRow(list, index))
        return false;
    clicks::clickIndex(list, index, modifiers);
    return true;
}

// Where row `row` of `list` shows (its first cell).
inline QRect rowRect(const QAbstractItemView* list, int row) {
    return list->visualRect(list->model()->index(row, 0));
}

// Row `row` of `list` brought into view and clicked where it shows (with
// `modifiers`); false when there is no such row or it could not be brought
// into view.
inline bool clickRow(QAbstractItemView* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (row < 0 || row >= list->model()->rowCount()) {
        ADD_FAILURE() << "no row " << row << " in " << list->objectName().toStdString();
        return false;
    }
    const QModelIndex index = list->model()->index(row, 0);
    if (!showRow(list, index))
        return false;
    clicks::activate(list);
    const QRect shown = list->visualRect(index).intersected(list->viewport()->rect());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, shown.center());
    return true;
}

} // namespace list_rows
