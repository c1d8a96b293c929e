#pragma once

#include "tests/common/ListClicks.h"

#include <QAbstractItemView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

// The rows of the program's lists reached as the clerk reaches them: a row
// out of sight is brought into view by clicks on the list's own scroll bar,
// a page at a time above or below its handle (nothing is scrolled in code,
// and the selection stays as it was, so a Shift+click afterwards still
// extends it from the row clicked before); then it is clicked where it shows.
namespace list_rows {

// The row of `list` whose cell in `column` reads `text`; nullptr when none.
inline QTreeWidgetItem* rowWithText(QTreeWidget* list, const QString& text, int column = 0) {
    const QList<QTreeWidgetItem*> found = list->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, column);
    return found.isEmpty() ? nullptr : found.first();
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

// `row` of `list` (its whole width) brought into view and clicked where it
// shows (with `modifiers`); false when it could not be brought into view.
inline bool clickRow(QTreeWidget* list, QTreeWidgetItem* row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (!row) {
        ADD_FAILURE() << "no such row in " << list->objectName().toStdString();
        return false;
    }
    if (!showRow(list, list->indexFromItem(row)))
        return false;
    clicks::activate(list);
    const QRect shown = list->visualItemRect(row).intersected(list->viewport()->rect());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, shown.center());
    return true;
}

} // namespace list_rows
