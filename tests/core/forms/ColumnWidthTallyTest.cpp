// The widest text of each column, kept as rows come and go: after any run of
// additions and removals (texts repeated, the same text in two columns, the
// widest text removed, a font change and the texts added again) it equals
// the widest text the rows hold, measured afresh.
#include "core/forms/controls/ColumnWidthTally.h"

#include <QApplication>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

int widestOf(const QList<QString>& texts, const QFont& font) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& t : texts)
        widest = std::max(widest, t.isEmpty() ? 0 : metrics.horizontalAdvance(t));
    return widest;
}

TEST(ColumnWidthTally, EqualsTheWidestTextTheRowsHoldAfterEveryChange) {
    const QStringList words{"", "1", "W", "WWWW", "iiii", "Pending", "Incomplete", "12/31/2024", "MMMMMMMM",
                            "$1,234.56", "A0000001", "SMITH, JOHN Q", "lllllllllllll", "No Title"};
    QFont font = QApplication::font();
    QFont bigger = font;
    bigger.setPointSizeF(font.pointSizeF() + 7);
    ColumnWidthTally tally(2);
    tally.setFont(font); // true unless it is the default font
    EXPECT_FALSE(tally.setFont(font));
    QList<QString> held[2];
    QRandomGenerator random(7);
    for (int step = 0; step < 3000; ++step) {
        const int column = int(random.bounded(2));
        if (held[column].isEmpty() || random.bounded(3) != 0) {
            const QString text = words.at(int(random.bounded(words.size())));
            tally.add(column, text);
            held[column] << text;
        } else {
            const QString text = held[column].takeAt(int(random.bounded(held[column].size())));
            tally.remove(column, text);
        }
        if (step == 1500) {
            // The list's font changed: the tally empties and the list adds its texts again.
            font = bigger;
            ASSERT_TRUE(tally.setFont(font));
            EXPECT_EQ(tally.widest(0), 0);
            for (int c = 0; c < 2; ++c)
                for (const QString& text : held[c]) tally.add(c, text);
        }
        if (random.bounded(4) == 0 || step == 1500) {
            ASSERT_EQ(tally.widest(column), widestOf(held[column], font)) << "step " << step;
        }
    }
    for (int column = 0; column < 2; ++column)
        EXPECT_EQ(tally.widest(column), widestOf(held[column], font));
    tally.clear();
    EXPECT_EQ(tally.widest(0), 0);
    tally.add(1, u"WWWW");
    EXPECT_EQ(tally.widest(1), widestOf({"WWWW"}, font));
}

} // namespace
