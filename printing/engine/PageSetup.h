#pragma once

#include <QSizeF>

namespace rpt {

// Lengths of the engine are points (1/72 inch), device independent.
constexpr double inch(double v) { return v * 72.0; }
constexpr double mm(double v) { return v * 72.0 / 25.4; }

enum class PaperKind { Letter, A4, Legal, PrinterDefault, Custom };
enum class PageUnits { Inches, Millimetres, Points };

// Paper, margins and length of a report form. Margins and length are points;
// `units` is the form's measuring unit, in which the run-time adjustments of a
// printer slot are given.
class PageSetup {
public:
    PaperKind paper = PaperKind::Letter;
    QSizeF customSize;  // points, for PaperKind::Custom
    PageUnits units = PageUnits::Inches;
    double leftMargin = inch(0.5);
    double topMargin = inch(0.5);
    double rightMargin = inch(0.5);
    double bottomMargin = inch(0.5);
    // The page length; 0 means the paper's height.
    double length = 0;

    double pageWidth() const;
    double pageLength() const;
    // The width between the left and right margins.
    double usableWidth() const { return pageWidth() - leftMargin - rightMargin; }
    // A value in the form's units, in points.
    double toPoints(double value) const;
    // The printer slot's adjustments: hundredths of the form's unit added to
    // the left margin, the top margin and the page length.
    void adjust(int leftHundredths, int topHundredths, int lengthHundredths);
};

} // namespace rpt
