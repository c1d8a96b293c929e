// The program tests reach a row out of sight the way the clerk does, with
// clicks on the list's scroll bar: these cases hold that the clicks bring a
// row below or above the visible part whole into view without touching the
// selection, so the click that follows picks it, and a Shift+click extends
// the selection from the row clicked before the scrolling.
#include "core/forms/controls/TQELListView.h"
#include "tests/common/TestSupport.h"
#include "tests/support/ListRows.h"

#include <QListWidget>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// A shown list of the program's kind with `rows` rows ("ROW 000" on), a
// few rows high.
struct ShownList {
    TQELListView list;
    explicit ShownList(int rows) {
        list.rows()->setHeaderLabels({"Serial", "Status"});
        list.setHeaderSorting(false);
        for (int r = 0; r < rows; ++r)
            list.rows()->addRow({QString("ROW %1").arg(r, 3, 10, QChar('0')), "Available"});
        list.resize(300, 200);
        list.show();
        testing_support::waitForStep("the list shown with its scroll bar", [this] {
            return list.isVisible() && list.verticalScrollBar()->isVisible();
        });
    }
    int row(int r) { return list_rows::rowWithText(&list, QString("ROW %1").arg(r, 3, 10, QChar('0'))); }
    bool whollyShown(int r) { return list.viewport()->rect().contains(list.visualRect(list.model()->index(r, 0))); }
};

} // namespace

TEST(ListRows, ARowOutOfSightIsScrolledToByTheScrollBarAndClicked) {
    struct Case {
        int clickedFirst;
        int target;
        Qt::KeyboardModifiers modifiers;
        int selected; // rows selected afterwards
    } cases[] = {
        {0, 250, Qt::NoModifier, 1},      // far below
        {280, 3, Qt::NoModifier, 1},      // back up from the bottom
        {2, 120, Qt::ShiftModifier, 119}, // the selection extended over the scrolled rows
        {1, 4, Qt::NoModifier, 1},        // already in view: no scrolling
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ShownList shown(300);
        ASSERT_TRUE(shown.list.verticalScrollBar()->isVisible());
        ASSERT_TRUE(list_rows::clickRow(&shown.list, shown.row(c.clickedFirst)));
        ASSERT_EQ(shown.list.currentRow(), shown.row(c.clickedFirst));
        const bool inViewBefore = shown.whollyShown(shown.row(c.target));
        const int barBefore = shown.list.verticalScrollBar()->value();

        ASSERT_TRUE(list_rows::showRow(&shown.list, shown.list.model()->index(shown.row(c.target), 0)));
        EXPECT_TRUE(shown.whollyShown(shown.row(c.target)));
        EXPECT_EQ(shown.list.verticalScrollBar()->value() != barBefore, !inViewBefore);
        // The scrolling left the current row and the selection as they were.
        EXPECT_EQ(shown.list.currentRow(), shown.row(c.clickedFirst));
        EXPECT_EQ(shown.list.selectedRowNumbers(), QList<int>{shown.row(c.clickedFirst)});

        ASSERT_TRUE(list_rows::clickRow(&shown.list, shown.row(c.target), c.modifiers));
        EXPECT_EQ(shown.list.currentRow(), shown.row(c.target));
        EXPECT_EQ(shown.list.selectedRowNumbers().size(), c.selected);
        EXPECT_TRUE(shown.list.isRowSelected(shown.row(c.target)));
    }
}

// The same for a plain list (the status list of a dialog, say), by its index.
TEST(ListRows, AnIndexOutOfSightOfAPlainListIsScrolledToAndClicked) {
    QListWidget list;
    for (int r = 0; r < 100; ++r)
        list.addItem(QString("STATUS %1").arg(r));
    list.resize(200, 150);
    list.show();
    ASSERT_TRUE(testing_support::waitFor([&list] { return list.verticalScrollBar()->isVisible(); }));
    ASSERT_TRUE(list_rows::clickIndex(&list, list.model()->index(80, 0)));
    EXPECT_EQ(list.currentRow(), 80);
    EXPECT_GT(list.verticalScrollBar()->value(), 0);
    ASSERT_TRUE(list_rows::clickIndex(&list, list.model()->index(2, 0)));
    EXPECT_EQ(list.currentRow(), 2);
}
