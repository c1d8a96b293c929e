#pragma once

#include "printing/engine/PreparedReport.h"

#include <QImage>
#include <QPageLayout>
#include <QString>

class QPainter;

namespace rpt {

struct PrintTarget;

// Draws prepared pages: on any painter, to a PDF file, to images, and to a
// printer through the printer catalogue.
class ReportRenderer {
public:
    // Draws a page on a painter whose coordinates are points (the caller
    // scales the device to 72 units an inch).
    static void paintPage(QPainter& painter, const PreparedPage& page);
    // A page as an image at `dpi`, on white.
    static QImage renderPage(const PreparedPage& page, double dpi = 96);
    // Writes every page to a PDF file (replacing it). Raises ReportError.
    static void writePdf(const PreparedReport& report, const QString& path, int resolution = 600);
    // Writes page `index` as a PNG file. Raises ReportError.
    static void writePng(const PreparedReport& report, int index, const QString& path, double dpi = 96);
    // Prints the pages on the target's printer, bin, copies, collation and
    // scaling (the pages go to the printer as one PDF job; it is landscape
    // when the first page is wider than long). Raises ReportError on failure.
    static void print(const PreparedReport& report, const PrintTarget& target);
    // The paper and orientation of a page (a page wider than long is the
    // paper turned), without margins.
    static QPageLayout pageLayoutOf(const PreparedPage& page);
};

} // namespace rpt
