#include "core/forms/controls/TQELListView.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "core/forms/controls/TqelPanel.h"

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
        view.setColumnCount(2);
        view.setHeaderLabels({"Name", "City"});
        view.setSortingEnabled(false);
        for (auto [name, city] : {std::pair{"JONES", "TOWSON"}, std::pair{"Smith", "BALTIMORE"},
                                  std::pair{"ASMITH", "ELKTON"}, std::pair{"BROWN", "SMITHSBURG"}})
            new QTreeWidgetItem(&view, QStringList{name, city});
        view.resize(400, 300);
        view.show();
        view.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
        view.setFocus();
    }
    QStringList selected() const {
        QStringList names;
        for (int i = 0; i < view.topLevelItemCount(); ++i)
            if (view.topLevelItem(i)->isSelected())
                names << view.topLevelItem(i)->text(0);
        return names;
    }
};

} // namespace

TEST(ListView, Defaults) {
    TQELListView view;
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(view.cursor().shape(), Qt::PointingHandCursor);
}

TEST(ListView, TypeAheadSelectsTheFirstMatchInTheSearchColumn) {
    List l;
    l.view.topLevelItem(3)->setSelected(true);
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
    EXPECT_EQ(l.selected(), QStringList{"Smith"}); // earlier selection cleared, any case

    // After a click on the city header the city column is searched.
    EXPECT_EQ(l.view.searchColumn(), 0);
    emit l.view.header()->sectionClicked(1);
    EXPECT_EQ(l.view.searchColumn(), 1);
    l.view.FindText("SMITH");
    EXPECT_EQ(l.selected(), QStringList{"BROWN"});
    l.view.FindText("NOWHERE");
    EXPECT_TRUE(l.selected().isEmpty());
}

TEST(ListView, EscapeAndLeavingCloseTheBox) {
    List l;
    QTest::keyClick(&l.view, Qt::Key_J);
    ASSERT_TRUE(l.view.isSearching());
    QTest::keyClick(l.view.searchBox(), Qt::Key_Escape);
    EXPECT_FALSE(l.view.isSearching());
    EXPECT_TRUE(l.selected().isEmpty());

    QTest::keyClick(&l.view, Qt::Key_J, Qt::ControlModifier); // with Ctrl: no box
    EXPECT_FALSE(l.view.isSearching());

    QTest::keyClick(&l.view, Qt::Key_J);
    ASSERT_TRUE(l.view.isSearching());
    l.view.setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(l.view.isSearching());
    EXPECT_EQ(l.view.searchBox()->text(), "");
}

TEST(ListView, SearchColumnFollowsTheSortImage) {
    TQELListView view;
    EXPECT_EQ(view.searchColumn(), 0); // one default column
    view.setColumnCount(3);
    QPixmap arrow(8, 8);
    arrow.fill(Qt::black);
    view.headerItem()->setIcon(1, QIcon(arrow));
    EXPECT_EQ(view.searchColumn(), 1);
}

TEST(ListView, NextItemAndSelection) {
    List l;
    EXPECT_EQ(l.view.GetNextItem(nullptr, TQELListView::sdAll, TQELListView::isSelected), nullptr);
    l.view.SelectAll();
    EXPECT_EQ(l.selected().size(), 4);
    QTreeWidgetItem* first = l.view.GetNextItem(nullptr, TQELListView::sdAll, TQELListView::isSelected);
    EXPECT_EQ(first, l.view.topLevelItem(0));
    EXPECT_EQ(l.view.GetNextItem(first, TQELListView::sdBelow, TQELListView::isSelected), l.view.topLevelItem(1));
    EXPECT_EQ(l.view.GetNextItem(first, TQELListView::sdAll, TQELListView::isCut), nullptr);
    l.view.ClearSelection();
    EXPECT_TRUE(l.selected().isEmpty());

    TQELListView one;
    new QTreeWidgetItem(&one, QStringList{"only"});
    EXPECT_EQ(one.GetNextItem(nullptr, TQELListView::sdBelow, TQELListView::isNone), nullptr);
    EXPECT_EQ(one.GetNextItem(nullptr, TQELListView::sdAll, TQELListView::isNone), one.topLevelItem(0));
}

TEST(ToolButton, GradientByState) {
    TQELToolBtn btn;
    TQELToolBtn::ColorScheme c;
    btn.setColors(c);
    EXPECT_EQ(btn.gradientColors(), qMakePair(c.ButtonColorFrom, c.ButtonColorTo));
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&btn, &enter);
    EXPECT_EQ(btn.gradientColors(), qMakePair(c.ButtonHotColorFrom, c.ButtonHotColorTo));
    EXPECT_TRUE(btn.usesHotTrackFont());
    btn.setDown(true);
    EXPECT_EQ(btn.gradientColors(), qMakePair(c.ButtonSelectedColorTo, c.ButtonSelectedColorFrom));
    EXPECT_FALSE(btn.usesHotTrackFont());
    btn.setDown(false);
    btn.setEnabled(false);
    EXPECT_EQ(btn.gradientColors(), qMakePair(c.ButtonColorTo, c.ButtonColorFrom)); // reversed
    EXPECT_FALSE(btn.usesHotTrackFont());
    btn.setEnabled(true);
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
    panel.AlignControls();
    EXPECT_EQ(top->geometry(), QRect(0, 0, 100, 5));
    EXPECT_EQ(left->geometry(), QRect(0, 5, 7, 45));
    EXPECT_EQ(client->geometry(), QRect(7, 5, 93, 45));

    panel.setCaption("Totals");
    panel.Loaded();
    EXPECT_EQ(panel.caption(), " Totals ");
    panel.setQelFocusControl(client);
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    panel.click();
    EXPECT_TRUE(client->hasFocus());
}

TEST(ListView, ColumnKindsCompareDatesAndNumbersByValue) {
    using K = TQELListView::ColumnKind;
    struct Case {
        K kind;
        const char* a;
        const char* b;
        bool less;
    };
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
        EXPECT_EQ(TQELListView::lessThan(c.kind, c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(ListView, HeaderSortUsesTheKindAndCanBeSwitchedOff) {
    TQELListView view;
    view.setColumnCount(3);
    view.setHeaderLabels({"Control", "Date", "Amount"});
    view.setColumnKind(1, TQELListView::ColumnKind::Date);
    view.setColumnKind(2, TQELListView::ColumnKind::Number);
    view.AddRow({"C1", "12/31/2025", "$950.00"});
    view.AddRow({"C2", "01/02/2026", "$1,200.00"});
    view.AddRow({"C3", "06/15/2025", "$15.00"});
    const auto order = [&view] {
        QStringList ids;
        for (int i = 0; i < view.topLevelItemCount(); ++i)
            ids << view.topLevelItem(i)->text(0);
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
    clickHeader(1);
    EXPECT_EQ(order(), (QStringList{"C3", "C1", "C2"}));
    clickHeader(2);
    EXPECT_EQ(order(), (QStringList{"C3", "C1", "C2"}));
    view.sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(order(), (QStringList{"C2", "C1", "C3"}));

    view.setHeaderSorting(false);
    view.AddRow({"C0", "01/01/2020", "$1.00"});
    clickHeader(0);
    EXPECT_EQ(order(), (QStringList{"C2", "C1", "C3", "C0"}));
    EXPECT_EQ(view.lastClickedColumn(), 0); // the click still picks the search column
}
