/*
 * Drives a list view, a tool button and an aligning panel with clicks, key presses and hand-sent
 * events, then reads the outcome back through their accessors. Several list tests share a helper
 * that fills four rows, shows the view and gives it the focus, so typed letters reach it and open
 * the search box. A header click picks the column that box searches, and with header sorting on it
 * also reorders the rows. One test swaps in a model of its own, and two more check how column
 * kinds decide comparison and sort order.
 */
#include "core/forms/controls/TQELListView.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "core/forms/controls/TqelPanel.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A shown list of people with a name and a city column.
struct List {
    TQELListView view;
    List() {
        view.rows()->setHeaderLabels({"Name", "City"});
        // With header sorting off, clickHeader only changes the search column; the rows stay as
        // added, so fixed numbers such as clickRow(3) for BROWN stay true.
        view.setHeaderSorting(false);
        // The texts overlap on purpose: "SMI" is in Smith and ASMITH in the name column, but in
        // the city column only in SMITHSBURG, the row of BROWN.
        for (auto [name, city] : {std::pair{"JONES", "TOWSON"}, std::pair{"Smith", "BALTIMORE"},
                                  std::pair{"ASMITH", "ELKTON"}, std::pair{"BROWN", "SMITHSBURG"}})
            view.rows()->addRow({name, city});
        view.resize(400, 300);
        view.show();
        view.activateWindow();
        // EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor; if activation fails the test is marked failed but runs on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
        view.setFocus();
    }
    QStringList selected() const {
        QStringList names;
        for (int r : view.selectedRowNumbers())
            names << view.rows()->text(r, 0);
        return names;
    }
    // Without a current row the number is negative, which names no row, so an empty string stands
    // for it.
    QString current() const { return view.currentRow() < 0 ? QString() : view.rows()->text(view.currentRow(), 0); }
    void clickHeader(int column) {
        QHeaderView* h = view.header();
        // Header and list are scroll areas, so the mouse events must go to the viewport. The
        // section position is already in viewport coordinates; five pixels more puts the click
        // inside the section.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
    }
    void clickRow(int row) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model()->index(row, 0)).center());
    }
};

// The deals of a list with a model of its own, as the registration list
// holds them.
class DealModel : public QAbstractTableModel {
public:
    QList<QStringList> deals{{"A0000001", "JONES, MARY"}, {"A0000002", "TOYOTA LEASE TRUST"},
                             {"A0000003", "SMITH, JOHN"}};
    int rowCount(const QModelIndex& = {}) const override { return int(deals.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 2; }
    QVariant data(const QModelIndex& i, int role) const override {
        // Only the display text is served; other roles get an invalid QVariant, which Qt takes as
        // nothing set.
        return role == Qt::DisplayRole ? QVariant(deals[i.row()][i.column()]) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return section == 0 ? QStringLiteral("Control") : QStringLiteral("Name");
    }
};

} // namespace

TEST(ListView, Defaults) {
    TQELListView view;
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(view.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_NE(view.rows(), nullptr);
}

// Letters typed in the list open the box; Enter in it selects the first row
// containing the text in the search column, in any case, alone, and makes
// it the current row.
TEST(ListView, TypeAheadSelectsTheFirstMatchInTheSearchColumn) {
    List l;
    // Makes BROWN current and selected first, so the search has an old selection to replace.
    l.clickRow(3);
    ASSERT_EQ(l.current(), "BROWN");
    // The letter goes to the view, which opens the box and passes it on as the first character;
    // the later keys are sent to the box itself.
    QTest::keyClick(&l.view, Qt::Key_S);
    ASSERT_TRUE(l.view.isSearching());
    QLineEdit* box = l.view.searchBox();
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->text(), "S");
    QTest::keyClicks(box, "mi");
    EXPECT_EQ(box->text(), "SMI"); // upper case only
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(l.view.isSearching());
    EXPECT_TRUE(l.view.hasFocus());
    EXPECT_EQ(box->text(), "");
    // Smith is row 1 and ASMITH row 2. Both contain "SMI", so the upper one wins and the other
    // stays unselected.
    EXPECT_EQ(l.selected(), QStringList{"Smith"}); // earlier selection cleared, any case
    EXPECT_EQ(l.current(), "Smith");

    // After a click on the city header the city column is searched.
    EXPECT_EQ(l.view.searchColumn(), 0);
    l.clickHeader(1);
    EXPECT_EQ(l.view.searchColumn(), 1);
    QTest::keyClick(&l.view, Qt::Key_S);
    // "SMITH" is now looked up among the cities and found in SMITHSBURG, row 3. The keypad Enter
    // must start the search just as Return does.
    QTest::keyClicks(l.view.searchBox(), "mith");
    QTest::keyClick(l.view.searchBox(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(l.selected(), QStringList{"BROWN"});
    EXPECT_EQ(l.current(), "BROWN");
    // Nothing found: nothing selected.
    QTest::keyClick(&l.view, Qt::Key_N);
    // No name contains "NOWHERE"; the selection of BROWN left by the search before must go as
    // well.
    QTest::keyClicks(l.view.searchBox(), "OWHERE");
    QTest::keyClick(l.view.searchBox(), Qt::Key_Return);
    EXPECT_TRUE(l.selected().isEmpty());
}

// A letter never jumps to a row by its first letters: only the box searches.
TEST(ListView, ALetterOpensTheBoxAndMovesNoRow) {
    List l;
    l.clickRow(0);
    // BROWN begins with B, so the keyboard search built into Qt's item views would have moved the
    // current row from 0 to 3.
    QTest::keyClick(&l.view, Qt::Key_B);
    EXPECT_TRUE(l.view.isSearching());
    EXPECT_EQ(l.current(), "JONES");
    EXPECT_EQ(l.selected(), QStringList{"JONES"});
}

TEST(ListView, EscapeAndLeavingCloseTheBox) {
    List l;
    QTest::keyClick(&l.view, Qt::Key_J);
    ASSERT_TRUE(l.view.isSearching());
    // Escape drops the text without searching: JONES contains the J, yet nothing gets selected.
    QTest::keyClick(l.view.searchBox(), Qt::Key_Escape);
    EXPECT_FALSE(l.view.isSearching());
    EXPECT_TRUE(l.selected().isEmpty());

    QTest::keyClick(&l.view, Qt::Key_J, Qt::ControlModifier); // with Ctrl: no box
    EXPECT_FALSE(l.view.isSearching());

    QTest::keyClick(&l.view, Qt::Key_J);
    ASSERT_TRUE(l.view.isSearching());
    // Taking the focus back closes the box and empties it, so the next search does not start with
    // the old J.
    l.view.setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(l.view.isSearching());
    EXPECT_EQ(l.view.searchBox()->text(), "");
}

// Before any click the search column is the one with a picture on its
// caption, else the one the sort arrow stands on, else the first.
TEST(ListView, SearchColumnFollowsTheSortImage) {
    TQELListView view;
    view.rows()->setHeaderLabels({"A", "B", "C"});
    view.setHeaderSorting(false);
    EXPECT_EQ(view.searchColumn(), 0);
    view.header()->setSortIndicatorShown(true);
    view.header()->setSortIndicator(2, Qt::AscendingOrder);
    EXPECT_EQ(view.searchColumn(), 2);
    QPixmap arrow(8, 8);
    arrow.fill(Qt::black);
    // The sort arrow still stands on column 2 here, so the answer 1 shows that the picture takes
    // precedence over it.
    view.rows()->setHeaderIcon(1, QIcon(arrow));
    EXPECT_EQ(view.searchColumn(), 1);
}

// The same search over a model the list does not own: the found deal is the
// current and only selected row.
TEST(ListView, SearchesAModelOfItsOwn) {
    // Declared before the view, so it is destroyed after it; the view does not own this model.
    DealModel deals;
    TQELListView view;
    view.setModel(&deals);
    view.setHeaderSorting(false);
    // The row store belongs to the built-in model only. With a foreign model rows() is null, so
    // the checks below use row numbers instead of row texts.
    EXPECT_EQ(view.rows(), nullptr);
    view.resize(400, 200);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QHeaderView* h = view.header();
    // Picks the name column. In the first column, which holds the control numbers, "LEASE" would
    // match nothing.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, h->height() / 2));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_L);
    QTest::keyClicks(view.searchBox(), "ease"); // where the focus went
    EXPECT_EQ(view.searchBox()->text(), "LEASE");
    QTest::keyClick(view.searchBox(), Qt::Key_Return);
    EXPECT_EQ(view.currentRow(), 1);
    EXPECT_EQ(view.selectedRowNumbers(), QList<int>{1});
}

TEST(ListView, NextItemAndSelection) {
    List l;
    EXPECT_EQ(l.view.GetNextItem(-1, TQELListView::sdAll, TQELListView::isSelected), -1);
    l.view.SelectAll();
    EXPECT_EQ(l.selected().size(), 4);
    const int first = l.view.GetNextItem(-1, TQELListView::sdAll, TQELListView::isSelected);
    EXPECT_EQ(first, 0);
    // The start row itself is not counted: below row 0 comes 1, and above row 2 comes 1 too,
    // although all four rows are selected.
    EXPECT_EQ(l.view.GetNextItem(first, TQELListView::sdBelow, TQELListView::isSelected), 1);
    EXPECT_EQ(l.view.GetNextItem(2, TQELListView::sdAbove, TQELListView::isSelected), 1);
    EXPECT_EQ(l.view.GetNextItem(first, TQELListView::sdAll, TQELListView::isCut), -1);
    l.view.ClearSelection();
    EXPECT_TRUE(l.selected().isEmpty());

    TQELListView one;
    one.rows()->setHeaderLabels({"Name"});
    one.rows()->addRow({"only"});
    // From -1 the direction matters: sdBelow finds nothing even though row 0 exists, while sdAll
    // returns it. isNone asks for no particular state.
    EXPECT_EQ(one.GetNextItem(-1, TQELListView::sdBelow, TQELListView::isNone), -1);
    EXPECT_EQ(one.GetNextItem(-1, TQELListView::sdAll, TQELListView::isNone), 0);
}

TEST(ToolButton, GradientByState) {
    TQELToolBtn btn;
    TQELToolBtn::ColorScheme c;
    btn.setColors(c);
    EXPECT_EQ(btn.gradientColors(), qMakePair(c.ButtonColorFrom, c.ButtonColorTo));
    // The button is never shown, so the enter event, and the leave event further down, are sent by
    // hand.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&btn, &enter);
    EXPECT_EQ(btn.gradientColors(), qMakePair(c.ButtonHotColorFrom, c.ButtonHotColorTo));
    EXPECT_TRUE(btn.usesHotTrackFont());
    // The pointer is still inside, so being down outranks the hot state; the selected colours
    // appear swapped, To before From.
    btn.setDown(true);
    EXPECT_EQ(btn.gradientColors(), qMakePair(c.ButtonSelectedColorTo, c.ButtonSelectedColorFrom));
    EXPECT_FALSE(btn.usesHotTrackFont());
    btn.setDown(false);
    // Disabled outranks the hot state as well, since no leave event has been sent yet.
    btn.setEnabled(false);
    EXPECT_EQ(btn.gradientColors(), qMakePair(c.ButtonColorTo, c.ButtonColorFrom)); // reversed
    EXPECT_FALSE(btn.usesHotTrackFont());
    btn.setEnabled(true);
    // Ends the hot state, so that the checked colours are read without it. Checked uses the
    // selected pair in its plain order, unlike down.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&btn, &leave);
    btn.setCheckable(true);
    btn.setChecked(true);
    EXPECT_EQ(btn.gradientColors(), qMakePair(c.ButtonSelectedColorFrom, c.ButtonSelectedColorTo));
    btn.resize(60, 40);
    btn.setText("Save");
    QImage img(btn.size(), QImage::Format_ARGB32);
    btn.render(&img); // painting runs without a screen
}

TEST(Panel, AlignsChildrenAndPassesClicks) {
    TqelPanel panel;
    // Without a frame the children can share the full 100 by 50 pixels.
    panel.setFrameStyle(QFrame::NoFrame);
    auto* top = new QWidget(&panel);
    top->resize(10, 5);
    auto* left = new QWidget(&panel);
    left->resize(7, 10);
    auto* client = new QLineEdit(&panel);
    TqelPanel::setChildAlign(top, TqelPanel::alTop);
    TqelPanel::setChildAlign(left, TqelPanel::alLeft);
    TqelPanel::setChildAlign(client, TqelPanel::alClient);
    panel.resize(100, 50);
    // The top child keeps its height of 5 and gets the full width. The left one keeps its width of
    // 7 and gets the remaining 50 - 5 = 45 in height, and the client fills the rest, 100 - 7 = 93
    // by 45.
    panel.AlignControls();
    EXPECT_EQ(top->geometry(), QRect(0, 0, 100, 5));
    EXPECT_EQ(left->geometry(), QRect(0, 5, 7, 45));
    EXPECT_EQ(client->geometry(), QRect(7, 5, 93, 45));

    panel.setCaption("Totals");
    // Loaded pads the caption with one blank on each side.
    panel.Loaded();
    EXPECT_EQ(panel.caption(), " Totals ");
    panel.setQelFocusControl(client);
    panel.show();
    panel.activateWindow();
    // hasFocus is true only in the active window, so the panel must be active before the click
    // hands the focus to the edit.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    panel.click();
    EXPECT_TRUE(client->hasFocus());
}

TEST(ListView, ColumnKindsCompareDatesAndNumbersByValue) {
    using K = TQELListRows::ColumnKind;
    struct Case {
        K kind;
        const char* a;
        const char* b;
        bool less;
    };
    // Many pairs come out differently as plain text: "12/31/2025" would follow "01/02/2026", and
    // "10" would precede "9". The year 26 must read as 2026, or 03/01/26 would be the earlier
    // date. Parentheses mean a negative amount, so ($12.00) is below zero, and a blank sorts
    // before a date or a number.
    const Case cases[] = {
        {K::Date, "12/31/2025", "01/02/2026", true},   {K::Date, "01/02/2026", "12/31/2025", false},
        {K::Date, "03/01/26", "02/28/2026", false},    {K::Date, "", "01/01/1990", true},
        {K::Date, "03/01/2026 9:05 AM", "03/01/2026 1:00 PM", true},
        {K::Number, "9", "10", true},                  {K::Number, "$1,200.00", "$950.00", false},
        {K::Number, "($12.00)", "$0.00", true},        {K::Number, "-3", "-12", false},
        {K::Number, "", "0", true},                    {K::Text, "smith", "JONES", false},
        {K::Text, "10", "9", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TQELListRows::lessThan(c.kind, c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(ListView, HeaderSortUsesTheKindAndCanBeSwitchedOff) {
    TQELListView view;
    TQELListRows& rows = *view.rows();
    rows.setHeaderLabels({"Control", "Date", "Amount"});
    rows.setColumnKind(1, TQELListRows::ColumnKind::Date);
    rows.setColumnKind(2, TQELListRows::ColumnKind::Number);
    rows.addRow({"C1", "12/31/2025", "$950.00"});
    rows.addRow({"C2", "01/02/2026", "$1,200.00"});
    rows.addRow({"C3", "06/15/2025", "$15.00"});
    const auto order = [&rows] {
        QStringList ids;
        for (int i = 0; i < rows.rowCount(); ++i)
            ids << rows.text(i, 0);
        return ids;
    };
    view.resize(400, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto clickHeader = [&view](int column) {
        QHeaderView* h = view.header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
    };
    // The row clicked stays current and selected through the sorts.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(rows.index(0, 0)).center());
    // By value June 2025 comes before December 2025 and January 2026, giving C3, C1, C2. Compared
    // as text it would be C2, C3, C1.
    clickHeader(1);
    EXPECT_EQ(order(), (QStringList{"C3", "C1", "C2"}));
    // 15, 950 and 1200 give the same order again; as text "$1,200.00" would come first and put C2
    // on top.
    clickHeader(2);
    EXPECT_EQ(order(), (QStringList{"C3", "C1", "C2"}));
    view.sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(order(), (QStringList{"C2", "C1", "C3"}));
    // C1 was clicked as row 0 and is row 1 after the last sort: the current row follows the
    // record, not the position.
    EXPECT_EQ(rows.text(view.currentRow(), 0), "C1");
    EXPECT_EQ(view.selectedRowNumbers(), QList<int>{view.currentRow()});

    view.setHeaderSorting(false);
    // C0 would move to the top if the click on the first header still sorted; it stays last, where
    // it was added.
    rows.addRow({"C0", "01/01/2020", "$1.00"});
    clickHeader(0);
    EXPECT_EQ(order(), (QStringList{"C2", "C1", "C3", "C0"}));
    EXPECT_EQ(view.lastClickedColumn(), 0); // the click still picks the search column
}
