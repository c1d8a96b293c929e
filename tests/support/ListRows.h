#pragma once

#include "tests/common/ListClicks.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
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

// The groove of `bar` above (or left of) its handle, or below (right of) it.
inline QRect pageArea(QScrollBar* bar, bool forward) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                        forward ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage, bar);
}

// The row at `index` brought whole into the visible part of `list` by
// clicks on the list's vertical scroll bar; false (and a failure naming the
// row) when the clicks could not bring it there.
inline bool showRow(QAbstractItemView* list, const QModelIndex& index) {
    QScrollBar* bar = list->verticalScrollBar();
    const auto place = [list, &index] {
        const QRect row = list->visualRect(index);
        const int height = list->viewport()->height();
        return row.top() < 0 ? -1 : (row.bottom() >= height ? 1 : 0);
    };
    // Each click moves the handle a page; the bound only ends a click that
    // the bar does not answer.
    for (int click = 0; click <= bar->maximum() - bar->minimum() + 1 && place() != 0; ++click) {
        if (!bar->isVisible())
            break;
        const QRect groove = pageArea(bar, place() > 0);
        if (groove.isEmpty())
            break;
        clicks::activate(bar);
        const int before = bar->value();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, groove.center());
        if (bar->value() == before)
            break;
    }
    if (place() == 0 && list->visualRect(index).isValid())
        return true;
    ADD_FAILURE() << "the scroll bar did not bring the row \"" << index.data().toString().toStdString()
                  << "\" into view";
    return false;
}

// The row at `index` of `list` brought into view and clicked where it shows
// (with `modifiers`); false when it could not be brought into view.
inline bool clickIndex(QAbstractItemView* list, const QModelIndex& index,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (!showRow(list, index))
        return false;
    clicks::activate(list);
    const QRect shown = list->visualRect(index).intersected(list->viewport()->rect());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, shown.center());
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
