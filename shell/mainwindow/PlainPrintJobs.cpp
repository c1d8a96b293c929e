/*
 * Lays out lines of text or one picture as letter pages in points and hands them to the report
 * hub. TextLinePages measures the font, has TextLinePieces break each line to the measured column
 * count, and sets the pieces down row by row; ScreenPicturePage puts one image on one page. Both
 * only build the report. The two Print functions pass it to printOnReportsSlot, which needs
 * dmReport to exist.
 */
#include "shell/mainwindow/PlainPrintJobs.h"

#include "printing/engine/ReportFonts.h"
#include "printing/engine/TextMetrics.h"
#include "printing/hub/TdmReport.h"
#include "printing/printers/ReportError.h"
#include "shell/mainwindow/MainCommandRules.h"

#include <cmath>

namespace {

// A letter page in points.
const QSizeF kLetter(612, 792);
constexpr double kMargin = 36; // half an inch

// The pages go out on the reports slot, as the hub's reports do.
void printOnReportsSlot(const rpt::PreparedReport& pages) {
    if (!dmReport)
        throw rpt::ReportError(QStringLiteral("The print-outs are not set up yet."));
    dmReport->PrintPages(pages, 0, 1);
}

// `line` with its tabs set to blanks up to the next of every eighth column,
// as a text viewer shows them.
QString withoutTabs(const QString& line) {
    QString out;
    for (const QChar c : line) {
        // The blanks are counted from what is already in `out`, so earlier tabs count at their
        // widened size: after 3 characters a tab adds 5 blanks, at column 8 a full 8.
        if (c != QLatin1Char('\t'))
            out += c;
        else
            out += QString(8 - out.size() % 8, QLatin1Char(' '));
    }
    return out;
}

} // namespace

QStringList TextLinePieces(const QString& text, int columns) {
    const QString line = withoutTabs(text);
    // At least 1, since with a width of 0 the loop below would never move on.
    const qsizetype width = qMax(1, columns);
    const auto blank = [&line](qsizetype at) { return line.at(at) == QLatin1Char(' '); };
    QStringList pieces;
    qsizetype at = 0;
    while (at < line.size()) {
        if (line.size() - at <= width) {
            pieces << line.mid(at);
            break;
        }
        // The last blank that ends a piece of words within the width.
        qsizetype cut = at + width;
        // `cut` starts one past the width, because the blank at the break is not printed. "ab cde
        // fgh" in 6 columns cuts at 6 ("ab cde", "fgh"); in 5 columns it goes back to 2 and gives
        // "ab", "cde", "fgh".
        while (cut > at && !(blank(cut) && !blank(cut - 1)))
            --cut;
        if (cut == at)
            cut = at + width; // one word wider than the page
        pieces << line.mid(at, cut - at);
        at = cut;
        // Only blanks at a break are skipped, so the line's own indentation stays, and blanks that
        // end the line leave no empty piece.
        while (at < line.size() && blank(at))
            ++at;
    }
    if (pieces.isEmpty())
        pieces << QString();
    return pieces;
}

rpt::PreparedReport TextLinePages(const QStringList& lines, const QString& title) {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    font = rpt::ReportFonts::resolved(font); // its metric twin on this system
    const double width = kLetter.width() - 2 * kMargin;
    const double height = kLetter.height() - 2 * kMargin;
    const double lineHeight = rpt::TextMetrics::wrappedHeight(font, width, QStringLiteral("M"));
    // A fixed-pitch font: so many characters fit a line.
    const int columns =
        qMax(1, int(std::floor(width / qMax(0.1, rpt::TextMetrics::textWidth(font, QStringLiteral("M"))))));
    // The margins leave 540 by 720 points; a line height of 12, for example, would give 60 rows.
    const int rows = qMax(1, int(std::floor(height / lineHeight)));

    rpt::PreparedReport report;
    report.title = title;
    const auto newPage = [&] {
        rpt::PreparedPage page;
        page.size = kLetter;
        report.pages << page;
    };
    // Made before the loop, so that pages.last() is valid and an empty list still gives one blank
    // page.
    newPage();
    int row = 0;
    for (const QString& line : lines) {
        for (const QString& piece : TextLinePieces(line, columns)) {
            // The page turns only when another piece needs room, so lines that just fill a page
            // add no blank one.
            if (row == rows) {
                newPage();
                row = 0;
            }
            // An empty line takes its row but needs no item.
            if (piece.isEmpty()) {
                ++row;
                continue;
            }
            rpt::PreparedItem item;
            item.type = rpt::PreparedItem::Text;
            item.name = QStringLiteral("Line");
            item.rect = QRectF(kMargin, kMargin + row * lineHeight, width, lineHeight);
            item.text = piece;
            item.font = font;
            item.flags = Qt::AlignLeft | Qt::AlignTop;
            report.pages.last().items << item;
            ++row;
        }
    }
    return report;
}

void PrintTextLines(const QStringList& lines, const QString& title) { printOnReportsSlot(TextLinePages(lines, title)); }

rpt::PreparedReport ScreenPicturePage(const QImage& picture) {
    rpt::PreparedPage page;
    page.size = kLetter;
    const QRect target = ScreenPrintRect(picture.size(), kLetter.toSize());
    // With an empty target the report still has its one page, without a picture.
    if (!target.isEmpty()) {
        rpt::PreparedItem item;
        item.type = rpt::PreparedItem::Image;
        item.name = QStringLiteral("Screen");
        item.rect = target;
        item.image = picture;
        page.items << item;
    }
    rpt::PreparedReport report;
    report.title = QStringLiteral("Screen Print");
    report.pages << page;
    return report;
}

void PrintScreenPicture(const QImage& picture) { printOnReportsSlot(ScreenPicturePage(picture)); }
