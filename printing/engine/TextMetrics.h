#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace rpt {

// Text is measured and drawn at a fixed fine scale in point space, so layout
// does not depend on the screen's or the printer's resolution.
class TextMetrics {
public:
    // The font's size in points (pixel-sized fonts count one pixel a point).
    static double pointSize(const QFont& font);
    // The height, in points, of text wrapped into `width` points.
    static double wrappedHeight(const QFont& font, double width, const QString& text);
    // The width, in points, of one line of text.
    static double textWidth(const QFont& font, const QString& text);
    // A value wider than its box is set smaller rather than cut: never below
    // half its size nor below 6 points (a font of 6 points or less is kept).
    static QFont smallestFont(const QFont& font);
    // `font` made smaller in quarter points until one line of `text` fits
    // `width` points, down to smallestFont; `font` itself when it fits.
    static QFont fittedFont(const QFont& font, const QString& text, double width);
    // Draws text into rect (points) on a painter whose coordinates are points.
    static void draw(QPainter& painter, const QRectF& rect, int flags, const QString& text, const QFont& font,
                     bool clip);

private:
    static QFont fineFont(const QFont& font);
};

} // namespace rpt
