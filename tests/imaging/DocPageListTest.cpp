/*
 * Checks two parts of page handling that need no service or database: the ordered page list with
 * its selection and page-number box, and the reduction of scanned and imported images. The list
 * tests use pages with one-letter names and no image, so that a whole order can be compared as one
 * short string such as "AxyBC". Selections are indexes from 0, with -1 for none, while the page
 * box works with text counted from 1. The reducer tests pick sizes and grey values just around the
 * limits.
 */
#include "services/imaging/DocImageReducer.h"
#include "services/imaging/DocPageList.h"

#include <QKeySequence>
#include <gtest/gtest.h>

namespace {

DocImagePage named(const QString& name) {
    DocImagePage p;
    p.record.FileName = name;
    return p;
}

// The selection is made last, once the pages it can point to are in the list.
DocPageList listOf(const QStringList& names, int current) {
    DocPageList list;
    for (const QString& n : names)
        list.append(named(n));
    list.select(current);
    return list;
}

QString order(const DocPageList& list) {
    QString s;
    for (const auto& p : list.pages())
        s += p.record.FileName;
    return s;
}

} // namespace

TEST(DocPageListTest, NewPagesGoWhereThePlaceSays) {
    struct Case {
        int place;
        // In this table it matters only for the unknown place 7: an ordinary batch then goes to
        // the bottom, a scanned one to the top.
        bool scan;
        const char* expected;
        // The first page of the batch ends up selected: in "ABxyC" that is x, at index 2.
        int selected;
    };
    // Pages A B C with B selected; the batch is x y.
    const Case cases[] = {
        {DocPageList::Before, false, "AxyBC", 1},  {DocPageList::After, false, "ABxyC", 2},
        {DocPageList::Replace, false, "AxyC", 1}, {DocPageList::Top, false, "xyABC", 0},
        {DocPageList::Bottom, false, "ABCxy", 3},  {7, false, "ABCxy", 3},
        {7, true, "xyABC", 0},
    };
    for (const Case& c : cases) {
        DocPageList list = listOf({"A", "B", "C"}, 1);
        list.insertBatch({named("x"), named("y")}, c.place, c.scan);
        EXPECT_EQ(order(list), QString::fromLatin1(c.expected)) << c.place << c.scan;
        EXPECT_EQ(list.current(), c.selected) << c.place;
    }
    DocPageList empty;
    empty.insertBatch({named("x"), named("y"), named("z")}, DocPageList::Bottom, false);
    EXPECT_EQ(order(empty), "xyz");
    EXPECT_EQ(empty.current(), 0);
    // With nothing selected there is no page to insert before, so an ordinary batch goes to the
    // top.
    DocPageList unselected = listOf({"A", "B"}, -1);
    unselected.insertBatch({named("x")}, DocPageList::Before, false);
    EXPECT_EQ(order(unselected), "xAB");
    // A scanned batch without a selection goes to the end instead, the reverse of what the unknown
    // place does.
    DocPageList scanned = listOf({"A", "B"}, -1);
    scanned.insertBatch({named("x")}, DocPageList::Before, true);
    EXPECT_EQ(order(scanned), "ABx");
}

TEST(DocPageListTest, MovesDoNothingAtTheEnds) {
    DocPageList list = listOf({"A", "B", "C"}, 0);
    EXPECT_FALSE(list.moveUp());
    EXPECT_TRUE(list.moveDown());
    EXPECT_EQ(order(list), "BAC");
    // The selection follows the moved page: A went from index 0 to 1 and is still the current one.
    EXPECT_EQ(list.current(), 1);
    list.select(2);
    EXPECT_FALSE(list.moveDown());
    EXPECT_EQ(order(list), "BAC");
    // Without a selection both moves report false rather than acting on some page.
    list.select(-1);
    EXPECT_FALSE(list.moveUp());
    EXPECT_FALSE(list.moveDown());
}

TEST(DocPageListTest, PageBoxAndRemoval) {
    DocPageList list = listOf({"A", "B", "C", "D"}, 0);
    // Returns the text the box should show. A number past the end is cut to the page count, so "9"
    // of 4 pages becomes "4" and selects index 3.
    EXPECT_EQ(list.enterPageNumber("9"), "4");
    EXPECT_EQ(list.current(), 3);
    EXPECT_EQ(list.enterPageNumber("2"), "2");
    EXPECT_EQ(list.current(), 1);
    // Zero and empty text stay in the box as typed and leave the selection at index 1, so a user
    // can clear the box while typing.
    EXPECT_EQ(list.enterPageNumber("0"), "0");
    EXPECT_EQ(list.enterPageNumber(""), "");
    EXPECT_EQ(list.current(), 1);
    EXPECT_EQ(list.stepPageNumber("2", -1), "1");
    // Stepping past the last page stays on it, and the selection moves there as well.
    EXPECT_EQ(list.stepPageNumber("4", +1), "4");
    EXPECT_EQ(list.current(), 3);
    EXPECT_EQ(list.removeCurrent(), "D");
    // Removing the last page moves the selection back to the new last one, from index 3 to 2.
    EXPECT_EQ(list.current(), 2);
    EXPECT_TRUE(DocPageList::acceptsKey(Qt::Key_5, false));
    EXPECT_FALSE(DocPageList::acceptsKey(Qt::Key_A, false));
    // The second argument changes which keys pass: V is accepted with it, while A is refused with
    // or without it.
    EXPECT_TRUE(DocPageList::acceptsKey(Qt::Key_V, true));
    EXPECT_FALSE(DocPageList::acceptsKey(Qt::Key_A, true));
}

TEST(DocImageReducerTest, ScannedPagesAreResampledAndCapped) {
    DocImageLimits limits; // 200 dpi, 1024 bytes, 2000 pixels
    QImage big(5100, 6600, QImage::Format_Mono);
    big.fill(1);
    // Going from 600 to 200 dpi gives 1700 x 2200. That is still over 2000 pixels high, so both
    // sides shrink by 2000/2200 and the width becomes 1545.
    const QImage reduced = DocImageReducer::ReduceScanned(big, 600, limits);
    EXPECT_EQ(reduced.height(), 2000);
    EXPECT_EQ(reduced.width(), 1545);
    EXPECT_EQ(reduced.depth(), 1);
    QImage normal(1500, 1900, QImage::Format_Mono);
    normal.fill(1);
    // Already at 200 dpi and below 2000 pixels on both sides, so the size must not change.
    EXPECT_EQ(DocImageReducer::ReduceScanned(normal, 200, limits).size(), QSize(1500, 1900));
}

TEST(DocImageReducerTest, ThresholdsDecideBlackAndWhite) {
    QImage grey(4, 1, QImage::Format_Grayscale8);
    // Values on both sides of each threshold: a pixel equal to the threshold turns white, one
    // below it black. So 149 is white at 128 but black at 150.
    const int values[] = {127, 128, 149, 150};
    for (int x = 0; x < 4; ++x)
        grey.setPixel(x, 0, qRgb(values[x], values[x], values[x]));
    const QImage at128 = DocImageReducer::ToBlackWhite(grey, 128);
    const QImage at150 = DocImageReducer::ToBlackWhite(grey, 150);
    const auto white = [](const QImage& i, int x) { return qGray(i.pixel(x, 0)) == 255; };
    EXPECT_FALSE(white(at128, 0));
    EXPECT_TRUE(white(at128, 1));
    EXPECT_TRUE(white(at128, 2));
    EXPECT_FALSE(white(at150, 2));
    EXPECT_TRUE(white(at150, 3));
}

TEST(DocImageReducerTest, ImportedPagesReducedOnlyOverTheLimits) {
    DocImageLimits limits;
    QImage colour(300, 400, QImage::Format_RGB32);
    colour.fill(QColor(200, 30, 30));
    DocImageReducer::SetDpi(colour, 100);
    // The second argument is the byte count the limit is compared with, not the size of the image
    // in memory: 500 is under 1024, 5000 is over.
    EXPECT_EQ(DocImageReducer::ReduceImported(colour, 500, 128, limits).depth(), 32); // small: unchanged
    const QImage bw = DocImageReducer::ReduceImported(colour, 5000, 128, limits);
    EXPECT_EQ(bw.depth(), 1);
    EXPECT_EQ(DocImageReducer::Dpi(bw), 200);
    // Resolution alone can trigger the reduction: 500 bytes is within the limit, but 400 dpi is
    // twice the allowed 200, so 300 x 400 is halved.
    DocImageReducer::SetDpi(colour, 400);
    EXPECT_EQ(DocImageReducer::ReduceImported(colour, 500, 150, limits).size(), QSize(150, 200));
}
