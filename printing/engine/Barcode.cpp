#include "printing/engine/Barcode.h"

#include "platform/OnDemandLibrary.h"
#include "printing/engine/ZintLibrary.h"

#include <QPainter>
#include <QVector>

#include <memory>

namespace rpt {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { zint().ZBarcode_Delete(s); }
};

int symbologyOf(BarcodeKind kind) {
    switch (kind) {
    case BarcodeKind::Code39:
        return BARCODE_CODE39;
    case BarcodeKind::Code128:
        return BARCODE_CODE128;
    case BarcodeKind::PDF417:
    default:
        return BARCODE_PDF417;
    }
}

bool dark(const QImage& modules, int x, int y) { return qGray(modules.pixel(x, y)) < 128; }

} // namespace

QSizeF BarcodeSymbol::size(double moduleWidth, double barHeight) const {
    if (modules.isNull())
        return {};
    return {modules.width() * moduleWidth, linear() ? barHeight : modules.height() * moduleWidth};
}

BarcodeSymbol encodeBarcode(const BarcodeStyle& style, const QString& text) {
    BarcodeSymbol out;
    if (text.isEmpty()) {
        out.error = QStringLiteral("No text to encode");
        return out;
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol;
    try {
        symbol.reset(zint().ZBarcode_Create());
    } catch (const plat::LibraryMissing& e) {
        out.error = QString::fromStdString(e.what());
        return out;
    }
    if (!symbol) {
        out.error = QStringLiteral("The barcode encoder is out of memory");
        return out;
    }
    zint_symbol* s = symbol.get();
    s->symbology = symbologyOf(style.kind);
    s->input_mode = DATA_MODE;
    s->scale = 0.5f; // one bitmap pixel a module
    s->whitespace_width = 0;
    s->whitespace_height = 0;
    s->border_width = 0;
    s->show_hrt = 0;
    if (style.kind == BarcodeKind::PDF417) {
        s->option_1 = qBound(-1, style.eccLevel, 8);
        s->option_2 = qMax(0, style.columns);
    } else {
        s->height = 1; // one row; drawn in the element's height
    }
    const QByteArray data = text.toLatin1();
    const int rc = zint().ZBarcode_Encode_and_Buffer(s, reinterpret_cast<const unsigned char*>(data.constData()),
                                              static_cast<int>(data.size()), 0);
    if (rc >= ZINT_ERROR || !s->bitmap || s->bitmap_width <= 0 || s->bitmap_height <= 0) {
        out.error = QString::fromLatin1(s->errtxt).trimmed();
        if (out.error.isEmpty())
            out.error = QStringLiteral("The barcode encoder failed (%1)").arg(rc);
        return out;
    }
    const int rows = style.kind == BarcodeKind::PDF417 ? s->bitmap_height : 1;
    QImage modules(s->bitmap_width, rows, QImage::Format_Mono);
    modules.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < rows; ++y) {
        const unsigned char* line = s->bitmap + static_cast<std::size_t>(y) * s->bitmap_width * 3;
        for (int x = 0; x < s->bitmap_width; ++x)
            modules.setPixel(x, y, line[3 * x] < 128 ? 1 : 0);
    }
    out.modules = std::move(modules);
    return out;
}

void paintBarcode(QPainter& painter, const QRectF& target, const QImage& modules, const QColor& color) {
    if (modules.isNull() || target.isEmpty())
        return;
    const double mx = target.width() / modules.width();
    const double my = target.height() / modules.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Rows repeat (a PDF417 row is three modules high): equal rows are drawn
    // as one taller run.
    QVector<QPair<int, int>> runs, previous;
    int runTop = 0;
    auto flush = [&](int bottom) {
        for (const auto& [x0, x1] : previous)
            painter.drawRect(QRectF(target.left() + x0 * mx, target.top() + runTop * my, (x1 - x0) * mx,
                                    (bottom - runTop) * my));
    };
    for (int y = 0; y < modules.height(); ++y) {
        runs.clear();
        for (int x = 0; x < modules.width();) {
            if (!dark(modules, x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < modules.width() && dark(modules, x, y))
                ++x;
            runs.push_back({start, x});
        }
        if (y == 0 || runs != previous) {
            if (y > 0)
                flush(y);
            previous = runs;
            runTop = y;
        }
    }
    flush(modules.height());
    painter.restore();
}

} // namespace rpt
