// A text's width summed from its characters' and neighbour pairs' measures
// is exactly its shaped width (QFontMetrics::horizontalAdvance), over every
// field of the reference data the program ships and its demonstration deal
// file, and over generated deals whose owner names mix kerning pairs ("AV",
// "To", "LT"), ligature-prone letters ("ffi", "fl") and accented letters,
// in the fonts a station may show a list in (plain, bold, italic, larger,
// serif). Texts with characters outside the plain Latin ones, or that the
// font shapes beyond pairs, are left to shaping (-1), and a column's widest
// text stays the widest as shaped. Texts over every plain Latin character
// give more slots than the pair table first holds: pairs measured before it
// grows are read back after.
#include "core/forms/controls/ColumnWidthTally.h"
#include "core/forms/controls/PairwiseTextWidth.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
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

TEST(PairwiseTextWidth, EqualsTheShapedWidthOfShippedAndGeneratedTexts) {
    const QStringList texts = shippedTexts() + generatedTexts();
    ASSERT_GT(texts.size(), 10000);
    for (const QFont& font : listFonts()) {
        PairwiseTextWidth pairwise(font);
        const QFontMetrics metrics(font);
        int summed = 0, left = 0;
        for (const QString& text : texts) {
            const int width = pairwise.width(text);
            if (width < 0) {
                ++left;
                continue;
            }
            ++summed;
            ASSERT_EQ(width, metrics.horizontalAdvance(text))
                << qPrintable(font.toString()) << " \"" << qPrintable(text) << '"';
        }
        // Plain capitals and digits are shaped pairwise in these fonts: the
        // comparison above covered most texts.
        EXPECT_GT(summed, left) << qPrintable(font.toString());
        for (const char* other : {"Ω", "→", "e\u0301", "A\tB", "x\u00ADy"})
            EXPECT_EQ(pairwise.width(QString::fromUtf8(other)), -1) << other;
    }
}

TEST(PairwiseTextWidth, PairsMeasuredBeforeTheTableGrowsKeepTheirWidths) {
    // Each character with one half-way back and the one before it, in code
    // order: every text brings a new slot with pairs of older ones.
    QString latin;
    for (char16_t c = 0x20; c <= 0x17F; ++c) latin += QChar(c);
    QStringList texts;
    for (qsizetype i = 1; i < latin.size(); ++i)
        texts << QString(latin[i / 2]) + latin[i] + latin[i - 1] + latin[i / 2];
    for (const QFont& font : listFonts()) {
        PairwiseTextWidth pairwise(font);
        const QFontMetrics metrics(font);
        QSet<QChar> summed;
        // The second round, last text first, reads the pairs the first
        // measured as the table grew.
        for (const bool reversed : {false, true}) {
            for (qsizetype t = 0; t < texts.size(); ++t) {
                const QString& text = texts.at(reversed ? texts.size() - 1 - t : t);
                const int width = pairwise.width(text);
                if (width < 0) continue;
                for (const QChar c : text) summed.insert(c);
                ASSERT_EQ(width, metrics.horizontalAdvance(text))
                    << qPrintable(font.toString()) << " \"" << qPrintable(text) << '"';
            }
        }
        // Well past the slots the table first holds, so it grew.
        EXPECT_GT(summed.size(), 150) << qPrintable(font.toString());
    }
}

TEST(PairwiseTextWidth, ColumnWidestIsTheWidestShapedText) {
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

} // namespace
