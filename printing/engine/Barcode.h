#pragma once

#include "printing/engine/PageSetup.h"

#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace rpt {

enum class BarcodeKind {
    PDF417,  // two-dimensional: the registration certificate's AAMVA symbol
    Code39,
    Code128,
};

// How a barcode element draws its symbol. Sizes are points.
struct BarcodeStyle {
    BarcodeKind kind = BarcodeKind::PDF417;
    // The narrowest bar (the X dimension). 0.010 inch lies inside the range
    // the AAMVA card standard allows for PDF417 (0.0066 to 0.015 inch) and
    // gives three dots a module on a 300 dpi printer.
    double moduleWidth = inch(0.010);
    // PDF417: error-correction level 0..8 (-1: the encoder's choice by the
    // text's length) and data columns (0: the encoder's choice). Each PDF417
    // row is three modules high.
    int eccLevel = 5;
    int columns = 0;
};

// An encoded symbol: one pixel a module, 1-bit, black the dark modules. A
// linear symbol has one row; its bars are drawn in the element's height.
struct BarcodeSymbol {
    QImage modules;
    QString error; // why the text could not be encoded (empty: encoded)

    bool ok() const { return error.isEmpty() && !modules.isNull(); }
    bool linear() const { return modules.height() == 1; }
    // The symbol's size at the style's module width; a linear symbol takes
    // `barHeight`.
    QSizeF size(double moduleWidth, double barHeight) const;
};

// Encodes `text` through zint. Safe on any thread (one encoder object a call).
BarcodeSymbol encodeBarcode(const BarcodeStyle& style, const QString& text);

// Draws the dark modules of a symbol as filled rectangles in `target`: a
// vector drawing, exact at any printer resolution and never resampled.
void paintBarcode(QPainter& painter, const QRectF& target, const QImage& modules, const QColor& color);

} // namespace rpt
