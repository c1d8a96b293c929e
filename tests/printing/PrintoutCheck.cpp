/*
 * Prints a prepared report to a PDF in a temporary folder and checks what poppler reads back from
 * it. The constructor does the writing and loading. After that the methods compare report_, which
 * says what was placed and where, with doc_, which says what came out. Words from textBoxes feed
 * the layout rules and the single-element check, itemReadings hands a page's words back to the
 * items that printed them for the value table, and picture feeds the pixel comparison. Page
 * numbers count from 0 in the calls and from 1 in the failure messages.
 */
#include "tests/printing/PrintoutCheck.h"

#include "printing/printers/ReportError.h"
#include "printing/engine/ReportFonts.h"
#include "printing/engine/ReportRenderer.h"
#include "printing/engine/TextMetrics.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QSet>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <iostream>
#include <poppler-qt6.h>

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

namespace {

// A pixel differs when its grey levels are further apart than this; a page
// differs when more than this share of its pixels do.
constexpr int kGreyTolerance = 64;
// A share of all the page's pixels, blank paper included, so the number of pixels that may differ
// grows with the page and not with the amount of print on it.
constexpr double kPixelShare = 0.001;

QString describe(const QRectF& r) {
    return QStringLiteral("(%1,%2 %3x%4)")
        .arg(r.left(), 0, 'f', 1)
        .arg(r.top(), 0, 'f', 1)
        .arg(r.width(), 0, 'f', 1)
        .arg(r.height(), 0, 'f', 1);
}

} // namespace

// Failures are added to the running test instead of being thrown, and they leave doc_ null, which
// pageCount reports as 0 pages.
PrintoutCheck::PrintoutCheck(const rpt::PreparedReport& report, const QStringList& blanked)
    : report_(report) {
    // Blanking has to come before writePdf so that report_ and the PDF agree. The item itself
    // stays, with its name and box, so the "element#2" numbering of a value table does not shift.
    // Each text item with a listed name is emptied, not just the first, and the caller's report is
    // untouched because report_ is a copy.
    for (rpt::PreparedPage& page : report_.pages)
        for (rpt::PreparedItem& item : page.items)
            if (item.type == rpt::PreparedItem::Text && blanked.contains(item.name)) item.text.clear();
    // The PDF lives as long as this object: dir_ deletes its folder when it is destroyed. doc_ is
    // declared after dir_, so the document is closed before its file goes away.
    pdfPath_ = dir_.filePath(QStringLiteral("printout.pdf"));
    try {
        rpt::ReportRenderer::writePdf(report_, pdfPath_);
    } catch (const rpt::ReportError& e) {
        ADD_FAILURE() << "the report cannot be written: " << e.what();
        return;
    }
    doc_ = Poppler::Document::load(pdfPath_);
    // A locked document is one that wants a password; it is dropped like an unreadable one, so
    // that pageCount gives 0.
    if (!doc_ || doc_->isLocked()) {
        ADD_FAILURE() << "poppler cannot read " << pdfPath_.toStdString();
        doc_.reset();
        return;
    }
    // These hints shape the edge pixels that picture returns. Changing them changes what is
    // compared with the stored reference pictures.
    doc_->setRenderHint(Poppler::Document::Antialiasing, true);
    doc_->setRenderHint(Poppler::Document::TextAntialiasing, true);
}

// Defined here because the header only declares Poppler::Document, and the unique_ptr needs the
// complete type to delete it.
PrintoutCheck::~PrintoutCheck() = default;

// Counts the pages of the PDF, not of report_. Its 0 for a missing document is what makes the
// range checks built on it turn away any page number.
int PrintoutCheck::pageCount() const {
    return doc_ ? doc_->numPages() : 0;
}

QSizeF PrintoutCheck::pageSize(int page) const {
    if (page < 0 || page >= pageCount()) return {};
    const std::unique_ptr<Poppler::Page> p = doc_->page(page);
    return p ? p->pageSizeF() : QSizeF();
}

// A page that does not exist has an empty size and so counts as not landscape; a square page does
// too.
bool PrintoutCheck::landscape(int page) const {
    const QSizeF s = pageSize(page);
    return s.width() > s.height();
}

// Texts and boxes are copied out, so the list stays valid after the poppler page is released. A
// missing page gives an empty list, the same as a page without words.
QList<PrintoutCheck::TextBox> PrintoutCheck::textBoxes(int page) const {
    QList<TextBox> out;
    if (page < 0 || page >= pageCount()) return out;
    const std::unique_ptr<Poppler::Page> p = doc_->page(page);
    if (!p) return out;
    for (const std::unique_ptr<Poppler::TextBox>& word : p->textList())
        out.push_back({word->text(), word->boundingBox()});
    return out;
}

QString PrintoutCheck::text(int page) const {
    QStringList words;
    for (const TextBox& b : textBoxes(page))
        words << b.text;
    return words.join(QLatin1Char(' '));
}

// A word belongs to the box by its centre alone, so one that sticks out at a side is still listed;
// valueInBox relies on this to report it. With a box from 100 to 200 points, a centre at 200.8 is
// in and one at 201.5 is out.
QList<PrintoutCheck::TextBox> PrintoutCheck::wordsIn(int page, const QRectF& box) const {
    const QRectF area = box.adjusted(-1, -1, 1, 1);
    QList<TextBox> inside;
    for (const TextBox& b : textBoxes(page))
        if (area.contains(b.box.center())) inside << b;
    // Reading order: by line (centres within half a line), then left to right.
    std::stable_sort(inside.begin(), inside.end(), [](const TextBox& a, const TextBox& b) {
        // Half the lower of the two heights decides what one line is. For words 10 and 8 points
        // high the limit is 4: centres 3 points apart are on one line and sort by their left edge,
        // centres 5 apart sort by height on the page.
        const double half = std::min(a.box.height(), b.box.height()) / 2;
        if (std::abs(a.box.center().y() - b.box.center().y()) > half)
            return a.box.center().y() < b.box.center().y();
        return a.box.left() < b.box.left();
    });
    return inside;
}

QString PrintoutCheck::textIn(int page, const QRectF& box) const {
    QStringList words;
    for (const TextBox& b : wordsIn(page, box))
        words << b.text;
    return words.join(QLatin1Char(' '));
}

// Points become pixels at dpi / 72, so a page 612 points wide is 850 pixels wide at 100 dpi.
QImage PrintoutCheck::picture(int page, double dpi) const {
    if (page < 0 || page >= pageCount()) return {};
    const std::unique_ptr<Poppler::Page> p = doc_->page(page);
    if (!p) return {};
    QImage image = p->renderToImage(dpi, dpi);
    // Poppler leaves unpainted parts transparent in some formats: on white.
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    return out;
}

// Measures poppler's full word boxes, not the ink boxes. With the default margin on a page of 612
// by 792 points, words must lie between 17.5 and 594.5 across and between 17.5 and 774.5 down. A
// page without words passes.
AssertionResult PrintoutCheck::textsInsidePage(int page, double margin) const {
    if (page < 0 || page >= pageCount()) return AssertionFailure() << "no page " << page + 1;
    const QRectF inside = QRectF(QPointF(0, 0), pageSize(page)).adjusted(margin, margin, -margin, -margin);
    // Half a point of tolerance: a text placed at the margin reads back a
    // hair outside it.
    const QRectF allowed = inside.adjusted(-0.5, -0.5, 0.5, 0.5);
    QStringList outside;
    for (const TextBox& b : textBoxes(page))
        if (!allowed.contains(b.box)) outside << QStringLiteral("\"%1\" %2").arg(b.text, describe(b.box));
    if (outside.isEmpty()) return AssertionSuccess();
    return AssertionFailure() << "page " << page + 1 << ": words outside the page less " << margin
                              << " points " << describe(inside).toStdString() << ": "
                              << outside.join(QStringLiteral(", ")).toStdString();
}

// Starts from poppler's boxes and replaces only those whose prepared item is found. A word that
// matches no item, such as one poppler joined from two items, keeps its full box and is therefore
// judged more strictly by noTextsOverlap.
QList<PrintoutCheck::TextBox> PrintoutCheck::inkBoxes(int page) const {
    QList<TextBox> out = textBoxes(page);
    if (page < 0 || page >= report_.pageCount()) return out;
    const rpt::PreparedPage& prepared = report_.pages[page];
    for (TextBox& word : out) {
        const rpt::PreparedItem* from = nullptr;
        // The first item in placing order that has the word's centre in its box and the word in
        // its text supplies the font.
        for (const rpt::PreparedItem& item : prepared.items)
            if (item.type == rpt::PreparedItem::Text &&
                item.rect.adjusted(-1, -1, 1, 1).contains(word.box.center()) &&
                item.text.contains(word.text)) {
                from = &item;
                break;
            }
        // Qt gives a point size of -1 for a font sized in pixels; such a word keeps its poppler
        // box.
        if (!from || from->font.pointSizeF() <= 0) continue;
        // Metrics at a large size, scaled to the item's: poppler's box spans
        // ascent and descent, the ink the glyphs' tight box on the baseline.
        QFont font = rpt::ReportFonts::resolved(from->font);
        font.setPixelSize(1000);
        const QFontMetricsF metrics(font);
        const double full = metrics.ascent() + metrics.descent();
        if (full <= 0) continue;
        // The baseline divides poppler's box in the ratio of ascent to descent. With ascent 900,
        // descent 300 and a box 12 points high starting at 100, it lies at 100 + 12 * 900 / 1200 =
        // 109 and the scale is 0.01. Ink reaching from 700 above the baseline down to it then
        // covers 102 to 109, 7 points instead of 12.
        const double baseline = word.box.top() + word.box.height() * metrics.ascent() / full;
        const double scale = word.box.height() / full;
        const QRectF ink = metrics.tightBoundingRect(word.text);
        // tightBoundingRect measures from the baseline with negative values upwards, so adding
        // ink.top() moves up the page. Left edge and width stay poppler's.
        word.box =
            QRectF(word.box.left(), baseline + ink.top() * scale, word.box.width(), ink.height() * scale);
    }
    return out;
}

// Compares each pair of words once, so the work grows with the square of the word count.
AssertionResult PrintoutCheck::noTextsOverlap(int page) const {
    if (page < 0 || page >= pageCount()) return AssertionFailure() << "no page " << page + 1;
    const QList<TextBox> boxes = inkBoxes(page);
    QStringList overlaps;
    for (int i = 0; i < boxes.size(); ++i) {
        // Only one box of the pair is shrunk, which makes the tolerance half a point in total. If
        // this word ends at 100.0, a neighbour starting at 99.7 passes and one starting at 99.4
        // overlaps, provided they also share some height. The message shows the boxes unshrunk.
        const QRectF a = boxes[i].box.adjusted(0.5, 0.5, -0.5, -0.5);
        for (int j = i + 1; j < boxes.size(); ++j)
            if (a.intersects(boxes[j].box))
                overlaps << QStringLiteral("\"%1\" %2 / \"%3\" %4")
                                .arg(boxes[i].text, describe(boxes[i].box), boxes[j].text,
                                     describe(boxes[j].box));
    }
    if (overlaps.isEmpty()) return AssertionSuccess();
    return AssertionFailure() << "page " << page + 1
                              << ": overlapping words: " << overlaps.join(QStringLiteral("; ")).toStdString();
}

// Overlaps are looked for only once every word is inside the page, so a failure names one broken
// rule at a time.
AssertionResult PrintoutCheck::layoutRules(int page) const {
    AssertionResult inside = textsInsidePage(page);
    if (!inside) return inside;
    return noTextsOverlap(page);
}

// The prepared item supplies only the box; the text comes from the PDF. Words of a neighbouring
// item whose centres fall into this box are therefore read as part of the value and make the
// comparison fail.
AssertionResult PrintoutCheck::valueInBox(int page, const QString& element, const QString& value) const {
    if (page < 0 || page >= report_.pageCount()) return AssertionFailure() << "no page " << page + 1;
    const rpt::PreparedItem* item = report_.pages[page].item(element);
    if (!item) return AssertionFailure() << "no element " << element.toStdString() << " on page " << page + 1;
    const QString found = textIn(page, item->rect);
    // textIn joins words with single blanks, so the expected value is reduced the same way: "A  B
    // " is compared as "A B". An empty value demands that no word stands in the box.
    if (found != value.simplified())
        return AssertionFailure() << element.toStdString() << " " << describe(item->rect).toStdString()
                                  << " reads \"" << found.toStdString() << "\", expected \""
                                  << value.simplified().toStdString() << "\"";
    const QRectF area = item->rect.adjusted(-1, -1, 1, 1);
    // Only the left and right sides are compared here. Poppler's boxes include the font's full
    // ascent and descent, so their height says little about where the glyphs end.
    for (const TextBox& b : textBoxes(page))
        if (area.contains(b.box.center()) && !(b.box.left() >= area.left() && b.box.right() <= area.right()))
            return AssertionFailure() << element.toStdString() << ": \"" << b.text.toStdString() << "\" "
                                      << describe(b.box).toStdString() << " leaves its box "
                                      << describe(item->rect).toStdString();
    return AssertionSuccess();
}

// Works in two passes: it first gives each word, or each character of it, to one item, then sorts
// every item's pieces and joins them. The keys point into report_'s items, so they match pointers
// taken from the same page and hold while report_ is unchanged. An item for which nothing was read
// has no entry.
QHash<const rpt::PreparedItem*, PrintoutCheck::ItemReading> PrintoutCheck::itemReadings(int page) const {
    struct Piece {
        QString text;
        QRectF box;
    };
    QHash<const rpt::PreparedItem*, QList<Piece>> pieces;
    const rpt::PreparedPage& prepared = report_.pages[page];
    const std::unique_ptr<Poppler::Page> p = doc_->page(page);
    if (!p) return {};
    const auto area = [](const rpt::PreparedItem* item) { return item->rect.width() * item->rect.height(); };
    // Where a word would start in an item holding it: the best of the
    // item's occurrences of the word, by the item's alignment and font.
    const auto startError = [](const rpt::PreparedItem* item, const QString& word, double left) {
        // Measures how far the word's printed left edge is from where the item would have put it.
        // For "12 AB 12" set from 100, with "12 AB " 40 points wide, the two places for "12" are
        // 100 and 140; a word printed at 139 gives an error of 1. The huge start value means not
        // found.
        double best = 1e9;
        const double full = rpt::TextMetrics::textWidth(item->font, item->text);
        double x0 = item->rect.left();
        // Treats the text as one line. For wrapped text the estimate can be far off, but it only
        // ranks items against each other, and a single candidate still wins.
        if (item->flags & Qt::AlignRight) x0 = item->rect.right() - full;
        else if (item->flags & Qt::AlignHCenter) x0 = item->rect.center().x() - full / 2;
        // Going on from k + 1 instead of past the word also finds occurrences that overlap.
        for (int k = item->text.indexOf(word); k >= 0; k = item->text.indexOf(word, k + 1))
            best = std::min(best, std::abs(x0 + rpt::TextMetrics::textWidth(item->font, item->text.left(k)) - left));
        return best;
    };
    for (const std::unique_ptr<Poppler::TextBox>& word : p->textList()) {
        const QString text = word->text();
        // A whole word in the box of items that hold it goes to the one it
        // stands in as that item would place it.
        const rpt::PreparedItem* wordOwner = nullptr;
        double error = 1e9;
        for (const rpt::PreparedItem& item : prepared.items)
            if (item.type == rpt::PreparedItem::Text && item.text.contains(text) &&
                item.rect.adjusted(-1, -1, 1, 1).contains(word->boundingBox().center())) {
                const double e = startError(&item, text, word->boundingBox().left());
                // Strictly smaller, so of two items that fit equally well the one placed first
                // gets the word.
                if (e < error) wordOwner = &item, error = e;
            }
        if (wordOwner) {
            pieces[wordOwner].append({text, word->boundingBox()});
            continue;
        }
        // Else character by character (a word poppler joined across items);
        // consecutive characters that go to one item stay one piece.
        const rpt::PreparedItem* current = nullptr;
        // current starts empty for each word, so characters of different words never merge into
        // one piece.
        for (int i = 0; i < text.size(); ++i) {
            const QRectF box = word->charBoundingBox(i);
            QList<const rpt::PreparedItem*> candidates;
            for (const rpt::PreparedItem& item : prepared.items)
                if (item.type == rpt::PreparedItem::Text && item.rect.adjusted(-1, -1, 1, 1).contains(box.center()))
                    candidates << &item;
            // Where boxes overlap: the item whose text has the word, else
            // the character; the smallest box among equals.
            const rpt::PreparedItem* owner = nullptr;
            // Chooses among the candidates that fit, keeping the smallest box and, for equal
            // areas, the one placed first.
            const auto pick = [&](const std::function<bool(const rpt::PreparedItem*)>& fits) {
                for (const rpt::PreparedItem* c : candidates)
                    if (fits(c) && (!owner || area(c) < area(owner))) owner = c;
            };
            // Each round runs only if the one before found nobody: items holding the whole word,
            // then items holding this character, then any item around it. For "AB12" joined from
            // "AB" and "12" the first round finds none, and where the two boxes overlap the second
            // sends "A" to "AB" and "1" to "12".
            pick([&](const rpt::PreparedItem* c) { return c->text.contains(text); });
            if (!owner) pick([&](const rpt::PreparedItem* c) { return c->text.contains(text.at(i)); });
            if (!owner) pick([](const rpt::PreparedItem*) { return true; });
            // A character in no item's box goes into no reading. It also ends the run, so the
            // characters after it start a new piece and are set off by a blank.
            if (!owner) {
                current = nullptr;
                continue;
            }
            // Looked up afresh for each character, because inserting into the hash can move its
            // lists and leave an older reference dangling.
            QList<Piece>& list = pieces[owner];
            // The previous character of this word went to the same item, so the item's last piece
            // is the one to extend, and its box grows to cover the new character.
            if (owner == current) {
                list.last().text += text.at(i);
                list.last().box |= box;
            } else {
                list.append({QString(text.at(i)), box});
            }
            current = owner;
        }
    }
    QHash<const rpt::PreparedItem*, ItemReading> out;
    for (auto it = pieces.begin(); it != pieces.end(); ++it) {
        QList<Piece>& list = it.value();
        // The same line rule as in wordsIn. It is needed because the pieces arrive in poppler's
        // order, which need not be the reading order within one item.
        std::stable_sort(list.begin(), list.end(), [](const Piece& a, const Piece& b) {
            const double half = std::min(a.box.height(), b.box.height()) / 2;
            if (std::abs(a.box.center().y() - b.box.center().y()) > half) return a.box.center().y() < b.box.center().y();
            return a.box.left() < b.box.left();
        });
        ItemReading& reading = out[it.key()];
        QStringList words;
        const QRectF area = it.key()->rect.adjusted(-1, -1, 1, 1);
        for (const Piece& piece : list) {
            words << piece.text;
            // Poppler's boxes of large single letters span a whole em; the
            // piece ends where its glyphs' advance in the item's font ends.
            const double right = piece.box.left() + rpt::TextMetrics::textWidth(it.key()->font, piece.text);
            // The left edge is poppler's, the right edge comes from the font's width, and top and
            // bottom are not compared.
            if (piece.box.left() < area.left() || right > area.right())
                reading.outside << QStringLiteral("\"%1\" %2").arg(piece.text, describe(piece.box));
        }
        reading.text = words.join(QLatin1Char(' '));
    }
    return out;
}

// Compares in both directions: table lines against the page, then page items against the table.
// Faults are collected so that one run lists them all; only a missing page, a file that cannot be
// opened or a malformed line ends the check early.
AssertionResult PrintoutCheck::matchesValueTable(int page, const QString& name) const {
    if (page < 0 || page >= report_.pageCount()) return AssertionFailure() << "no page " << page + 1;
    // The page's text items under their table keys, in placing order.
    QList<QPair<QString, const rpt::PreparedItem*>> items;
    QHash<QString, int> seen;
    for (const rpt::PreparedItem& item : report_.pages[page].items) {
        if (item.type != rpt::PreparedItem::Text) continue;
        // The count starts at 0, so the first item of a name keeps the plain name and the second
        // becomes "name#2". Placing another item of that name earlier on the page renumbers those
        // after it.
        const int n = ++seen[item.name];
        items.append({n == 1 ? item.name : QStringLiteral("%1#%2").arg(item.name).arg(n), &item});
    }
    const QString path = valueTableFolder() + name + QStringLiteral(".txt");
    // Unlike matchesReference, this goes on to the comparison after writing. The block's end
    // matters: the stream flushes and the file closes there, before the same path is opened for
    // reading.
    if (qEnvironmentVariableIntValue("PLOVAN_UPDATE_REFERENCES") == 1) {
        QDir().mkpath(valueTableFolder());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return AssertionFailure() << "cannot write " << path.toStdString();
        QTextStream stream(&out);
        stream << "# " << name << ": every text of page " << page + 1
               << " as printed, element = text (reviewed against the print-out's rules)\n";
        // An empty text is written as "key =" without a trailing blank and is read back below as
        // an empty value.
        for (const auto& [key, item] : items)
            stream << key << " =" << (item->text.simplified().isEmpty() ? QString() : QStringLiteral(" ") + item->text.simplified())
                   << "\n";
        std::cout << "[ values    ] wrote " << path.toStdString() << " (read it before committing)\n";
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return AssertionFailure() << "no value table " << path.toStdString()
                                  << " (run with PLOVAN_UPDATE_REFERENCES=1 to write it, then review it)";
    QList<QPair<QString, QString>> table;
    for (const QString& line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        // Splits at the first " =", so "note = A = B" gives the key "note" and the value "A = B".
        // A line with nothing before the sign is refused.
        const int eq = line.indexOf(QStringLiteral(" ="));
        if (eq <= 0) return AssertionFailure() << path.toStdString() << ": no \" =\" in \"" << line.toStdString() << "\"";
        table.append({line.left(eq), line.mid(eq + 2).trimmed()});
    }
    QStringList faults;
    QSet<QString> inTable;
    const QHash<const rpt::PreparedItem*, ItemReading> readings = itemReadings(page);
    for (const auto& [key, value] : table) {
        inTable.insert(key);
        const rpt::PreparedItem* item = nullptr;
        for (const auto& [k, i] : items)
            if (k == key) item = i;
        if (!item) {
            faults << QStringLiteral("%1: not on the page (expected \"%2\")").arg(key, value);
            continue;
        }
        // An item poppler read nothing for yields a default, empty reading, which matches an empty
        // value in the table.
        const ItemReading reading = readings.value(item);
        if (reading.text != value.simplified())
            faults << QStringLiteral("%1 %2 reads \"%3\", expected \"%4\"")
                          .arg(key, describe(item->rect), reading.text, value.simplified());
        if (!reading.outside.isEmpty())
            faults << QStringLiteral("%1 %2: %3 leaves its box")
                          .arg(key, describe(item->rect), reading.outside.join(QStringLiteral(", ")));
    }
    // Catches texts the table does not know yet, such as an element newly added to the print-out.
    for (const auto& [key, item] : items)
        if (!inTable.contains(key))
            faults << QStringLiteral("%1 = %2: not in the table").arg(key, item->text.simplified());
    if (faults.isEmpty()) return AssertionSuccess();
    return AssertionFailure() << name.toStdString() << " page " << page + 1 << " against " << path.toStdString()
                              << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
}

// Creates the folder on each call and needs the application object for its path. The trailing
// slash matters, as callers append the file name directly.
QString PrintoutCheck::outputFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/printout-check/");
    QDir().mkpath(folder);
    return folder;
}

QString PrintoutCheck::valueTableFolder() {
    return testing_support::testDataPath(QStringLiteral("printing/values/"));
}

QString PrintoutCheck::referenceFolder() {
    return testing_support::testDataPath(QStringLiteral("printing/reference/"));
}

AssertionResult PrintoutCheck::matchesReference(int page, const QString& name) const {
    if (page < 0 || page >= pageCount()) return AssertionFailure() << "no page " << page + 1;
    // Comparing in grey means that a change of colour with the same brightness goes unnoticed. The
    // resolution is part of the references: another value changes the picture size, and every
    // stored picture would fail the size check.
    const QImage actual = picture(page, 100).convertToFormat(QImage::Format_Grayscale8);
    const QString referencePath = referenceFolder() + name + QStringLiteral(".png");
    if (qEnvironmentVariableIntValue("PLOVAN_UPDATE_REFERENCES") == 1) {
        QDir().mkpath(referenceFolder());
        if (!actual.save(referencePath, "PNG"))
            return AssertionFailure() << "cannot write " << referencePath.toStdString();
        std::cout << "[ reference ] wrote " << referencePath.toStdString()
                  << " (look at it before committing)\n";
        // Nothing is compared in this mode; the new picture is the page itself.
        return AssertionSuccess();
    }
    const QString actualPath = outputFolder() + name + QStringLiteral("-actual.png");
    const QString diffPath = outputFolder() + name + QStringLiteral("-diff.png");
    const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_Grayscale8);
    // A file that is missing or is no readable picture loads as a null image. The page is saved so
    // that it can be looked at before it becomes the reference.
    if (reference.isNull()) {
        actual.save(actualPath, "PNG");
        return AssertionFailure() << "no reference " << referencePath.toStdString()
                                  << " (run with PLOVAN_UPDATE_REFERENCES=1 to write it; the page is in "
                                  << actualPath.toStdString() << ")";
    }
    // Must come before the pixel loop, which walks both pictures with the same x and y. No
    // difference picture is written in this case.
    if (reference.size() != actual.size()) {
        actual.save(actualPath, "PNG");
        return AssertionFailure() << name.toStdString() << ": the page is " << actual.width() << "x"
                                  << actual.height() << " pixels, the reference " << reference.width() << "x"
                                  << reference.height() << " (page in " << actualPath.toStdString() << ")";
    }
    QImage diff(actual.size(), QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const uchar* a = actual.constScanLine(y);
        const uchar* r = reference.constScanLine(y);
        auto* d = reinterpret_cast<QRgb*>(diff.scanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            // A difference of exactly 64 still counts as equal; 65 is the first that differs.
            const bool differs = std::abs(int(a[x]) - int(r[x])) > kGreyTolerance;
            differing += differs;
            // Squeezes the reference's greys into 192 to 255, so black becomes 192 and white stays
            // 255, and the red pixels stand out.
            const int faded = 192 + r[x] / 4;
            d[x] = differs ? qRgb(255, 0, 0) : qRgb(faded, faded, faded);
        }
    }
    const qint64 total = qint64(actual.width()) * actual.height();
    // For 850 by 1100 pixels the total is 935,000, so about 935 may differ. A pass writes no
    // pictures.
    if (differing <= total * kPixelShare) return AssertionSuccess();
    actual.save(actualPath, "PNG");
    diff.save(diffPath, "PNG");
    return AssertionFailure() << name.toStdString() << ": " << differing << " of " << total
                              << " pixels differ by more than " << kGreyTolerance << " grey levels (at most "
                              << qint64(total * kPixelShare) << " may); see " << actualPath.toStdString()
                              << " and " << diffPath.toStdString()
                              << "; if the change is intended, rewrite the reference with "
                                 "PLOVAN_UPDATE_REFERENCES=1 and look at it";
}
