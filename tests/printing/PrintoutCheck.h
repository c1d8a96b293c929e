#pragma once

// PrintoutCheck: what a print-out looks like once printed, checked by tests.
//
// It writes prepared pages to a PDF file, reads the PDF back with poppler
// (the words it finds and their boxes, in points from the page's top left)
// and renders its pages with poppler to pictures. Checking the PDF rather
// than the prepared pages means a check sees what a printer gets: fonts as
// embedded, clipping and colours as drawn. Pictures are rendered from the
// PDF's embedded fonts, so they do not depend on the fonts a machine has
// installed beyond those the print-outs resolve to (scripts/setup.sh installs
// them).
//
// Layout rules:
//   textsInsidePage  every word lies inside the page less a margin (a quarter
//                    inch unless given; half a point of tolerance);
//   noTextsOverlap   no two words' ink boxes overlap (half a point of
//                    tolerance). Poppler's boxes span the font's whole ascent
//                    and descent, more than a line of tightly set text takes;
//                    a word's ink box is its poppler box narrowed to the
//                    glyphs' height, from the metrics of the font of the
//                    prepared text it belongs to;
//   valueInBox       the words inside an element's box read as the value, and
//                    each of them lies inside that box.
//
// Value tables: matchesValueTable reads every text of a page back from the
// PDF - each character poppler reads goes to the text item whose box holds
// it (where boxes overlap, to the one whose text has the character's word)
// - and compares what each item reads with the reviewed table
// tests/data/printing/values/<name>.txt, one line "element = text" per text
// item in placing order (the second and later items of one element named
// "element#2", ...). An element the table lacks, or the page lacks, fails
// as well, so the table is the whole page. PLOVAN_UPDATE_REFERENCES=1
// rewrites the table from the prepared texts (then the PDF is checked
// against it): read every line against what the print-out should say
// before committing it.
//
// Reference pictures: matchesReference renders a page at 100 dpi in grey and
// compares it with tests/data/printing/reference/<name>.png. It fails when
// more than 0.1 % of the pixels differ by more than 64 grey levels, or the
// sizes differ, and then writes <name>-actual.png and <name>-diff.png (changed
// pixels red over the reference, faded) to the folder printout-check/ beside
// the test executable (build/tests/printout-check/).
//
// Rewriting references: run the tests with PLOVAN_UPDATE_REFERENCES=1, e.g.
//   PLOVAN_UPDATE_REFERENCES=1 QT_QPA_PLATFORM=offscreen build/tests/printing_tests
// Every compared page is then written into the source tree's reference folder
// (and the comparison passes). Look at each changed picture before you commit
// it: a reference is only as good as the review it got.
//
// Texts of the run itself (time and date of printing) differ between runs:
// name their elements in `blanked` and they are printed empty.
//
// Usage:
//   PrintoutCheck check(report, {"qrsRunTime"});
//   EXPECT_TRUE(check.layoutRules(0));
//   EXPECT_TRUE(check.valueInBox(0, "qrdPlate", "T123456"));
//   EXPECT_TRUE(check.matchesReference(0, "TempTag60dayAuto"));

#include "printing/engine/PreparedReport.h"

#include <QImage>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace Poppler {
class Document;
}

class PrintoutCheck {
public:
    // One word of a PDF page as poppler reads it; box in points.
    struct TextBox {
        QString text;
        QRectF box;
    };

    // Writes `report` to a PDF (items of the elements in `blanked` printed
    // empty) and opens it with poppler. A report that cannot be written or
    // read fails the current test and leaves the check with no pages.
    explicit PrintoutCheck(const rpt::PreparedReport& report, const QStringList& blanked = {});
    ~PrintoutCheck();

    // The report as written (blanked texts emptied).
    const rpt::PreparedReport& report() const { return report_; }
    const QString& pdfPath() const { return pdfPath_; }
    int pageCount() const;
    // The page's size in points as the PDF gives it.
    QSizeF pageSize(int page) const;
    bool landscape(int page) const;

    // The words poppler finds on a page, in reading order.
    QList<TextBox> textBoxes(int page) const;
    // The same words with their boxes narrowed to the glyphs' ink height.
    QList<TextBox> inkBoxes(int page) const;
    // The page's text, words joined by single blanks.
    QString text(int page) const;
    // The words whose centre lies inside `box` (a point of tolerance), in
    // reading order (by line, then left to right).
    QList<TextBox> wordsIn(int page, const QRectF& box) const;
    // The same words joined by single blanks.
    QString textIn(int page, const QRectF& box) const;
    // The page rendered from the PDF at `dpi`, in colour, on white.
    QImage picture(int page, double dpi = 100) const;

    ::testing::AssertionResult textsInsidePage(int page, double margin = 18) const;
    ::testing::AssertionResult noTextsOverlap(int page) const;
    // Both rules above.
    ::testing::AssertionResult layoutRules(int page) const;
    // The first item of `element` on the page holds `value` as poppler reads
    // it, each word inside the item's box.
    ::testing::AssertionResult valueInBox(int page, const QString& element, const QString& value) const;
    // Every text of the page against tests/data/printing/values/<name>.txt.
    ::testing::AssertionResult matchesValueTable(int page, const QString& name) const;
    // The page against tests/data/printing/reference/<name>.png (see above).
    ::testing::AssertionResult matchesReference(int page, const QString& name) const;

    // The folder failed comparisons write to.
    static QString outputFolder();
    // The folder of the reviewed reference pictures.
    static QString referenceFolder();
    // The folder of the reviewed value tables.
    static QString valueTableFolder();

private:
    // What a text item of a page reads: its characters as poppler placed
    // them, pieces of words in reading order joined by single blanks, and
    // the pieces that stand beyond its box's sides.
    struct ItemReading {
        QString text;
        QStringList outside;
    };
    QHash<const rpt::PreparedItem*, ItemReading> itemReadings(int page) const;

    rpt::PreparedReport report_;
    QTemporaryDir dir_;
    QString pdfPath_;
    std::unique_ptr<Poppler::Document> doc_;
};
