// Column widths of the list windows: every column at least as wide as its
// caption and its widest cell in the list's font, the room left over shared
// by the columns' percentages (or given to the last column), refitted when
// rows come and when the list is resized.
#include "core/forms/controls/ColumnFit.h"
#include "tests/common/TestSupport.h"

#include <QFont>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testing_support::settle;

namespace {

using testing_support::waitFor;

// The width a text needs in a view's font, without any margin.
int textWidth(const QAbstractItemView& view, const QString& text) {
    return view.fontMetrics().horizontalAdvance(text);
}

// The widest text of a column, caption included.
int widestText(QTreeWidget& view, int column) {
    int widest = textWidth(view, view.headerItem()->text(column));
    for (int r = 0; r < view.topLevelItemCount(); ++r)
        widest = std::max(widest, textWidth(view, view.topLevelItem(r)->text(column)));
    return widest;
}

// Every column shows its caption and every cell whole.
bool uncut(QTreeWidget& view) {
    for (int c = 0; c < view.columnCount(); ++c)
        if (view.columnWidth(c) <= widestText(view, c)) return false;
    return true;
}

void expectUncut(QTreeWidget& view) {
    for (int c = 0; c < view.columnCount(); ++c)
        EXPECT_GT(view.columnWidth(c), widestText(view, c))
            << "column " << c << " in a " << view.font().pointSize() << " point font";
}

} // namespace

// The arithmetic alone: needs, shares and room in pixels.
TEST(ColumnFit, WidthsTable) {
    const struct {
        const char* what;
        QList<int> needed, shares;
        int room;
        QList<int> widths;
    } cases[] = {
        {"no room left: each its need", {100, 200}, {50, 50}, 250, {100, 200}},
        {"no shares: the last column takes the rest", {100, 50}, {}, 400, {100, 300}},
        {"no shares, hidden last column: the last shown one", {100, 50, 0}, {}, 400, {100, 300, 0}},
        {"shares above the needs", {50, 50}, {60, 40}, 500, {300, 200}},
        {"one need above its share: the others give way", {300, 20, 20}, {40, 30, 30}, 400, {300, 50, 50}},
        {"shares under 100 leave room unused", {40, 40}, {43, 43}, 200, {86, 86}},
        {"one share of 100 stretches that column", {50, 60, 70}, {100}, 400, {270, 60, 70}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColumnFit::Widths(c.needed, c.shares, c.room), c.widths) << c.what;
}

TEST(ColumnFit, ListColumnsFitTheirTextInAnyFont) {
    for (int pointSize : {8, 11, 16}) {
        QTreeWidget view;
        QFont font = view.font();
        font.setPointSize(pointSize);
        view.setFont(font);
        view.setHeaderLabels({"Description", "Batch", "Avl", "Asn", "Usn"});
        view.resize(380, 200);
        ColumnFit::Keep(&view, {39, 30, 10, 10, 10});
        view.show();
        new QTreeWidgetItem(&view, QStringList{"STICKER 2027 MONTH DECALS", "1AA0001-1AA0500", "500", "0", "0"});
        EXPECT_TRUE(waitFor([&] { return uncut(view); }));
        expectUncut(view);
        // A longer row later widens its column at the next turn of the loop.
        new QTreeWidgetItem(&view, QStringList{"X", "1AA0000001-1AA0009999", "12345", "1", "2"});
        EXPECT_TRUE(waitFor([&] { return uncut(view); }));
        expectUncut(view);
    }
}

TEST(ColumnFit, WideListSharesItsRoomByPercent) {
    QTreeWidget view;
    view.setHeaderLabels({"Status", "Serial"});
    new QTreeWidgetItem(&view, QStringList{"Available", "0000101"});
    ColumnFit::Keep(&view, {43, 43});
    view.resize(900, 300);
    view.show();
    const int room = view.viewport()->width();
    ASSERT_TRUE(waitFor([&] { return view.columnWidth(0) == room * 43 / 100; }));
    EXPECT_EQ(view.columnWidth(1), room * 43 / 100);
    // Narrower than the content: the columns keep their need and the list
    // scrolls sideways.
    view.resize(60, 300);
    ASSERT_TRUE(waitFor([&] { return view.viewport()->width() < 60; }));
    ASSERT_TRUE(settle()); // the refit the resize posted
    expectUncut(view);
}

TEST(ColumnFit, TableColumnsAndTheWindowAroundThem) {
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({"Inv Type", "Begin Serial", "Condition"});
    QWidget window;
    auto* view = new QTableView(&window);
    (new QVBoxLayout(&window))->addWidget(view);
    view->setModel(&model);
    ColumnFit::Keep(view);
    window.resize(120, 200);
    for (int r = 0; r < 3; ++r)
        model.appendRow({new QStandardItem("2027"), new QStandardItem("0000101"),
                         new QStandardItem("Not in OnHand status")});
    ColumnFit::Of(view)->Refit();
    EXPECT_GT(view->columnWidth(2), textWidth(*view, "Not in OnHand status"));
    EXPECT_GT(view->columnWidth(1), textWidth(*view, "Begin Serial"));
    // The dialog opens wide enough for every column.
    ColumnFit::WidenWindow(view);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto total = [&] { return view->columnWidth(0) + view->columnWidth(1) + view->columnWidth(2); };
    EXPECT_TRUE(waitFor([&] { return view->viewport()->width() >= total(); }))
        << view->viewport()->width() << " < " << total();
    EXPECT_GT(view->columnWidth(2), textWidth(*view, "Not in OnHand status"));
}
