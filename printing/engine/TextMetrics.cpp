#include "printing/engine/TextMetrics.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <cmath>

namespace rpt {

namespace {
constexpr double kFine = 16.0; // fine units per point

struct MetricsCache {
    QHash<QString, QFontMetricsF*> byKey;
    ~MetricsCache() { qDeleteAll(byKey); }
};

const QFontMetricsF& metricsOf(const QFont& fine) {
    static thread_local MetricsCache cache;
    const QString key = fine.key();
    auto it = cache.byKey.constFind(key);
    if (it != cache.byKey.cend())
        return **it;
    auto* m = new QFontMetricsF(fine);
    cache.byKey.insert(key, m);
    return *m;
}
} // namespace

double TextMetrics::pointSize(const QFont& font) {
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return 10;
}

QFont TextMetrics::fineFont(const QFont& font) {
    QFont f(font);
    f.setPixelSize(qMax(1, qRound(pointSize(font) * kFine)));
    return f;
}

double TextMetrics::wrappedHeight(const QFont& font, double width, const QString& text) {
    const QFont fine = fineFont(font);
    const QFontMetricsF& m = metricsOf(fine);
    if (text.isEmpty())
        return m.height() / kFine;
    const QRectF r = m.boundingRect(QRectF(0, 0, width * kFine, 1e7), Qt::TextWordWrap | Qt::AlignLeft, text);
    return r.height() / kFine;
}

double TextMetrics::textWidth(const QFont& font, const QString& text) {
    return metricsOf(fineFont(font)).horizontalAdvance(text) / kFine;
}

namespace {
QFont sized(const QFont& font, double points) {
    QFont f(font);
    f.setPointSizeF(points);
    return f;
}
} // namespace

QFont TextMetrics::smallestFont(const QFont& font) {
    const double size = pointSize(font);
    return size <= 6 ? font : sized(font, qMax(6.0, size / 2));
}

QFont TextMetrics::fittedFont(const QFont& font, const QString& text, double width) {
    if (textWidth(font, text) <= width)
        return font;
    const double smallest = pointSize(smallestFont(font));
    // Text width grows with the size: the first guess is close, the steps
    // down make sure.
    double size = std::floor(pointSize(font) * width / textWidth(font, text) * 4) / 4;
    size = qBound(smallest, size, pointSize(font));
    while (size > smallest && textWidth(sized(font, size), text) > width)
        size = qMax(smallest, size - 0.25);
    return sized(font, size);
}

void TextMetrics::draw(QPainter& painter, const QRectF& rect, int flags, const QString& text, const QFont& font,
                       bool clip) {
    if (text.isEmpty())
        return;
    painter.save();
    if (clip)
        painter.setClipRect(rect, Qt::IntersectClip);
    painter.scale(1.0 / kFine, 1.0 / kFine);
    painter.setFont(fineFont(font));
    const QRectF fine(rect.x() * kFine, rect.y() * kFine, rect.width() * kFine, rect.height() * kFine);
    painter.drawText(fine, flags | (clip ? 0 : Qt::TextDontClip), text);
    painter.restore();
}

} // namespace rpt
