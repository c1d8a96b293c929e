// The print-out checks themselves: each rule fails on a page made to break it
// and passes on tightly set text that does not, and a page unlike its
// reference fails with the actual and difference pictures written.
#include "tests/printing/PrintoutCheck.h"

#include "printing/engine/PageSetup.h"
#include "printing/engine/ReportFonts.h"

#include <QFile>

using namespace rpt;

namespace {

PreparedItem text(const QString& name, const QRectF& rect, const QString& value,
                  const QString& family = "Arial", int size = 12) {
    PreparedItem item;
    item.type = PreparedItem::Text;
    item.name = name;
    item.rect = rect;
    item.text = value;
    item.font = ReportFonts::resolved(QFont(family, size));
    item.flags = Qt::AlignLeft | Qt::AlignTop;
    return item;
}

PreparedReport pageOf(const QVector<PreparedItem>& items, QSizeF size = QSizeF(inch(8.5), inch(11))) {
    PreparedReport r;
    PreparedPage page;
    page.size = size;
    page.items = items;
    r.pages << page;
    return r;
}

TEST(PrintoutCheck, TightlySetLinesPassTheRules) {
    QVector<PreparedItem> items;
    // Courier lines 11 points apart: poppler's boxes of them overlap, their ink does not.
    for (int i = 0; i < 5; ++i)
        items << text(QStringLiteral("line%1").arg(i), QRectF(72, 72 + 11 * i, 300, 11),
                      QStringLiteral("JOHN Q SMITH %1 gjpqy").arg(i), "Courier New", 10);
    items << text("big", QRectF(72, 160, 400, 46), "T123456", "Arial", 48);
    items << text("under", QRectF(72, 206, 400, 20), "Exp: 01/31/2027", "Arial", 14);
    const PrintoutCheck check(pageOf(items));
    ASSERT_EQ(check.pageCount(), 1);
    EXPECT_TRUE(check.layoutRules(0));
    EXPECT_TRUE(check.valueInBox(0, "line2", "JOHN Q SMITH 2 gjpqy"));
    EXPECT_TRUE(check.valueInBox(0, "big", "T123456"));
    EXPECT_FALSE(check.landscape(0));
}

TEST(PrintoutCheck, EachRuleFailsOnAPageThatBreaksIt) {
    const PrintoutCheck overlapping(
        pageOf({text("a", QRectF(72, 72, 200, 20), "OVERLAP"), text("b", QRectF(80, 76, 200, 20), "HERE")}));
    EXPECT_FALSE(overlapping.noTextsOverlap(0));
    EXPECT_TRUE(overlapping.textsInsidePage(0));

    const PrintoutCheck marginal(pageOf({text("a", QRectF(9, 72, 200, 20), "EDGE")}));
    EXPECT_FALSE(marginal.textsInsidePage(0));
    EXPECT_TRUE(marginal.textsInsidePage(0, 4));

    // A value wider than its box, and a value in the wrong box.
    const PrintoutCheck boxes(pageOf({text("narrow", QRectF(72, 72, 30, 20), "WIDER THAN ITS BOX"),
                                      text("name", QRectF(72, 120, 200, 20), "SMITH, JOHN")}));
    EXPECT_FALSE(boxes.valueInBox(0, "narrow", "WIDER THAN ITS BOX"));
    EXPECT_FALSE(boxes.valueInBox(0, "name", "JONES, MARY"));
    EXPECT_FALSE(boxes.valueInBox(0, "missing", "X"));
    EXPECT_TRUE(boxes.valueInBox(0, "name", "SMITH, JOHN"));

    // Blanked elements print empty.
    const PrintoutCheck blanked(pageOf({text("qrsRunTime", QRectF(72, 72, 200, 20), "10:00:00 AM"),
                                        text("kept", QRectF(72, 120, 200, 20), "KEPT")}),
                                {"qrsRunTime"});
    EXPECT_EQ(blanked.text(0), "KEPT");
    EXPECT_TRUE(blanked.landscape(0) == false);
}

TEST(PrintoutCheck, PageUnlikeItsReferenceFailsAndLeavesPictures) {
    // Compares with a reference of another page; never rewrites it.
    const QByteArray update = qgetenv("PLOVAN_UPDATE_REFERENCES");
    qunsetenv("PLOVAN_UPDATE_REFERENCES");
    const PrintoutCheck check(
        pageOf({text("a", QRectF(72, 72, 400, 60), "NOT THE CARD", "Arial", 40)}, QSizeF(mm(210), mm(297))));
    const QString actual = PrintoutCheck::outputFolder() + "TempRegistration-actual.png";
    const QString diff = PrintoutCheck::outputFolder() + "TempRegistration-diff.png";
    QFile::remove(actual);
    QFile::remove(diff);
    const auto result = check.matchesReference(0, "TempRegistration");
    EXPECT_FALSE(result);
    EXPECT_TRUE(QString::fromStdString(result.message()).contains("grey levels")) << result.message();
    EXPECT_TRUE(QFile::exists(actual));
    EXPECT_TRUE(QFile::exists(diff));
    EXPECT_FALSE(check.matchesReference(0, "NoSuchReference"));
    if (!update.isEmpty()) qputenv("PLOVAN_UPDATE_REFERENCES", update);
}

} // namespace
