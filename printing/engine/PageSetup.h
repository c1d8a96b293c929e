#pragma once

#include <QSizeF>

namespace rpt {

// Lengths of the engine are points (1/72 inch), device independent.
constexpr double inch(double v) { return v * 72.0; }
constexpr double mm(double v) { return v * 72.0 / 25.4; }

enum class PaperKind { Letter, A4, Legal, PrinterDefault, Custom };
enum class PageUnits { Inches, Millimetres, Points };
enum class PageOrientation { Portrait, Landscape };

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
    // The page length; 0 means the paper's height (in the orientation).
    double length = 0;
    // Landscape turns the paper: width and height trade places.
    PageOrientation orientation = PageOrientation::Portrait;
    // The printer slot's length adjustment (points): it moves what is laid
    // out against the page's foot (page footers, the point where a new page
    // starts) while the paper keeps its size, so a printer never rejects or
    // scales the job for an odd paper size.
    double lengthAdjustment = 0;

    bool landscape() const { return orientation == PageOrientation::Landscape; }
    // The paper: width and length in the orientation.
    double pageWidth() const;
    double pageLength() const;
    // The length the bands are laid out in: the paper's plus the adjustment.
    double layoutLength() const { return pageLength() + lengthAdjustment; }
    // The width between the left and right margins.
    double usableWidth() const { return pageWidth() - leftMargin - rightMargin; }
    // A value in the form's units, in points.
    double toPoints(double value) const;
    // The printer slot's adjustments: hundredths of the form's unit added to
    // the left margin, the top margin and the layout length.
    void adjust(int leftHundredths, int topHundredths, int lengthHundredths);
};

} // namespace rpt
