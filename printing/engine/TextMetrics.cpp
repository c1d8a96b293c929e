#include "printing/engine/TextMetrics.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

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
