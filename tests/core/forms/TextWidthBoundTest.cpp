// A text's bound summed from its characters' and neighbour pairs' measures
// is never below its width as the font engine gives it
// (QFontMetrics::horizontalAdvance), over every field of the reference data
// the program ships and its demonstration deal file, and over generated
// deals whose owner names mix kerning pairs ("AV", "To", "LT"),
// ligature-prone letters ("ffi", "fl") and accented letters, in the fonts a
// station may show a list in (plain, bold, italic, larger, serif); texts
// with characters outside the plain Latin ones get none. A column's widest
// text, which measures only the texts whose bounds may pass the widest
// measured, is the widest as measured, whatever order the texts come in and
// when the widest leave.
#include "core/forms/controls/ColumnWidthTally.h"
#include "core/forms/controls/TextWidthBound.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QStringList fieldsOf(const QString& path) {
    QStringList fields;
    const QString text = QString::fromUtf8(testing_support::readFile(path));
    for (const QString& line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        fields << trimmed;
        for (const QString& field : trimmed.split(QRegularExpression(QStringLiteral("[,|\t]"))))
            fields << field << field.trimmed() << field.trimmed().toUpper();
    }
    return fields;
}

QStringList shippedTexts() {
    QStringList texts;
    const QDir seeds(testing_support::testDataPath(QStringLiteral("../../core/data/seeds")));
    for (const QString& name : seeds.entryList({QStringLiteral("*.txt")}, QDir::Files))
        texts << fieldsOf(seeds.filePath(name));
    texts << fieldsOf(testing_support::testDataPath(QStringLiteral("../../dealer/import/DemoDeals.ADP")));
    texts.removeDuplicates();
    return texts;
}

// Owner names, control and title numbers, dates and amounts as deals hold them.
QStringList generatedTexts() {
    const QStringList parts{"AV",  "To",  "LT",   "Ty",  "WA",   "Yo",  "P.",  "F,",  "ffi", "fl",  "fi",
                            "ff",  "Th",  "É",    "Ñ",   "ü",    "ç",   "Ø",   "Ł",   "ő",   "ß",   "æ",
                            "Œ",   "Å",   "ñ",    "'",   "-",    " ",   ", ",  "&",   "Mc",  "VAN", "DE LA",
                            "O'B", "St.", "Jr",   "1",   "7",    "0",   "/",   "$",   "r.",  "y,",  "AT",
                            "VA",  "LY",  "kW",   "Ω",   "Ж",    "→",   "e\u0301", "\u00AD", "\t"};
    QStringList texts;
    QRandomGenerator random(103);
    for (int i = 0; i < 4000; ++i) {
        QString name;
        const int pieces = 1 + int(random.bounded(7));
        for (int p = 0; p < pieces; ++p) name += parts.at(int(random.bounded(parts.size())));
        texts << name << name.toUpper() << name.toLower();
        texts << QStringLiteral("B%1").arg(i * 37, 7, 10, QLatin1Char('0'))
              << QStringLiteral("%1/%2/%3").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(2000 + i % 30)
              << QStringLiteral("$%1.%2").arg(i * 13).arg(i % 100, 2, 10, QLatin1Char('0'));
    }
    texts.removeDuplicates();
    return texts;
}

QList<QFont> listFonts() {
    const QFont app = QApplication::font();
    QFont bold = app, italic = app, larger = app, serif(QStringLiteral("DejaVu Serif")),
          liberation(QStringLiteral("Liberation Sans"));
    bold.setBold(true);
    italic.setItalic(true);
    larger.setPointSizeF(app.pointSizeF() * 1.7);
    return {app, bold, italic, larger, serif, liberation};
}

TEST(TextWidthBound, IsNeverBelowTheMeasuredWidthOfShippedAndGeneratedTexts) {
    const QStringList texts = shippedTexts() + generatedTexts();
    ASSERT_GT(texts.size(), 10000);
    for (const QFont& font : listFonts()) {
        TextWidthBound bound(font);
        const QFontMetrics metrics(font);
        int bounded = 0, exact = 0;
        for (const QString& text : texts) {
            const int width = bound.width(text);
            if (width < 0) continue;
            ++bounded;
            const int measured = metrics.horizontalAdvance(text);
            ASSERT_GE(width, measured) << qPrintable(font.toString()) << " \"" << qPrintable(text) << '"';
            if (width == measured) ++exact;
        }
        // Plain capitals and digits are bounded, and most bounds are the
        // widths themselves: few texts need measuring.
        EXPECT_GT(bounded, texts.size() / 2) << qPrintable(font.toString());
        EXPECT_GT(exact, bounded * 9 / 10) << qPrintable(font.toString());
        for (const char* other : {"Ω", "→", "e\u0301", "A\tB", "x\u00ADy"})
            EXPECT_EQ(bound.width(QString::fromUtf8(other)), -1) << other;
    }
}

TEST(TextWidthBound, PairsMeasuredBeforeTheTableGrowsKeepTheirWidths) {
    // Each character with one half-way back and the one before it, in code
    // order: every text brings a new slot with pairs of older ones.
    QString latin;
    for (char16_t c = 0x20; c <= 0x17F; ++c) latin += QChar(c);
    QStringList texts;
    for (qsizetype i = 1; i < latin.size(); ++i)
        texts << QString(latin[i / 2]) + latin[i] + latin[i - 1] + latin[i / 2];
    for (const QFont& font : listFonts()) {
        TextWidthBound bound(font);
        const QFontMetrics metrics(font);
        QSet<QChar> summed;
        QList<int> first;
        // The second round, last text first, reads the pairs the first
        // measured as the table grew: the same bounds.
        for (const bool reversed : {false, true}) {
            for (qsizetype t = 0; t < texts.size(); ++t) {
                const qsizetype at = reversed ? texts.size() - 1 - t : t;
                const QString& text = texts.at(at);
                const int width = bound.width(text);
                if (!reversed) first << width;
                else ASSERT_EQ(width, first.at(at)) << qPrintable(font.toString()) << " \"" << qPrintable(text) << '"';
                if (width < 0) continue;
                for (const QChar c : text) summed.insert(c);
                ASSERT_GE(width, metrics.horizontalAdvance(text))
                    << qPrintable(font.toString()) << " \"" << qPrintable(text) << '"';
            }
        }
        // Well past the slots the table first holds, so it grew.
        EXPECT_GT(summed.size(), 150) << qPrintable(font.toString());
    }
}

TEST(ColumnWidthTally, ColumnWidestIsTheWidestShapedText) {
    const QStringList texts = generatedTexts();
    for (const QFont& font : listFonts()) {
        ColumnWidthTally tally(1);
        tally.setFont(font);
        const QFontMetrics metrics(font);
        int widest = 0;
        for (const QString& text : texts) {
            tally.add(0, text);
            widest = std::max(widest, metrics.horizontalAdvance(text));
        }
        EXPECT_EQ(tally.widest(0), widest) << qPrintable(font.toString());
    }
}

// The widest as measured after the texts came in their order, in the order
// of their widths (each one wider than all before it: each measured), and
// after the widest texts left again one by one.
TEST(ColumnWidthTally, ColumnWidestIsTheWidestMeasuredText) {
    const QStringList texts = shippedTexts() + generatedTexts();
    for (const QFont& font : listFonts()) {
        const QFontMetrics metrics(font);
        QList<std::pair<int, QString>> byWidth;
        for (const QString& text : texts)
            if (!text.isEmpty()) byWidth.append({metrics.horizontalAdvance(text), text});
        std::stable_sort(byWidth.begin(), byWidth.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        ColumnWidthTally tally(2);
        tally.setFont(font);
        for (const QString& text : texts) tally.add(0, text);
        for (const auto& [width, text] : byWidth) tally.add(1, text);
        EXPECT_EQ(tally.widest(0), byWidth.last().first) << qPrintable(font.toString());
        EXPECT_EQ(tally.widest(1), byWidth.last().first) << qPrintable(font.toString());
        EXPECT_FALSE(tally.stale());
        // The widest leave, the widest first: the next widest each time
        // (exact once the list added its texts again, where it lost track).
        for (int left = 1; left <= 40; ++left) {
            const QString gone = byWidth.takeLast().second;
            tally.remove(0, gone);
            tally.remove(1, gone);
            if (tally.stale()) {
                EXPECT_GE(tally.widest(0), byWidth.last().first);
                tally.clear();
                for (const auto& [width, text] : byWidth) {
                    tally.add(0, text);
                    tally.add(1, text);
                }
            }
            ASSERT_EQ(tally.widest(0), byWidth.last().first) << qPrintable(font.toString()) << " " << left;
            ASSERT_EQ(tally.widest(1), byWidth.last().first) << qPrintable(font.toString()) << " " << left;
        }
    }
}

} // namespace
