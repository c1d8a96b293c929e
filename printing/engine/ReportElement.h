#pragma once

#include "printing/engine/Barcode.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>

namespace rpt {

class ReportBand;

enum class ElementKind {
    Label,   // fixed caption, or computed by its print handler
    DBText,  // a column of the current row, as stored
    SysData, // run date/time, page number, report title
    Shape,   // lines, boxes and fills
    Image,
    Memo,    // several lines, wrapped in its width; may stretch its band
    Barcode, // the caption or column text as a barcode symbol
};

enum class SysDataKind { Date, Time, DateTime, PageNumber, ReportTitle };
enum class ShapeKind { HorLine, VertLine, Rectangle };

// A printable component of a band. Geometry is in points relative to the
// band's top and the page's left margin.
class ReportElement {
public:
    ReportElement(ReportBand* band, ElementKind kind, QString name, const QRectF& geometry);

    ElementKind kind() const { return kind_; }
    const QString& name() const { return name_; }
    ReportBand* band() const { return band_; }

    QRectF geometry;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    // One line of text too wide for its box is set smaller to fit, down to
    // half its size (TextMetrics::fittedFont). Beyond that, auto-sized text
    // is drawn in full beyond its box; otherwise it is clipped to the box.
    bool autoSize = true;
    bool wordWrap = false;
    // Per-row visibility: a disabled element prints nothing (its handler does
    // not run) until it is enabled again.
    bool enabled = true;
    QColor color = Qt::black;

    // Label and memo text; memo lines are joined with "\n".
    QString caption;
    // DBText and bound memo: the column read from the form's data.
    QString field;
    // SysData: what is printed, after `caption` as a fixed text ("PAGE  ").
    SysDataKind sysData = SysDataKind::Date;
    // Shape
    ShapeKind shape = ShapeKind::Rectangle;
    double penWidth = 1;
    // Lines and outlines: solid unless set (Qt::DashLine for a dashed rule).
    Qt::PenStyle penStyle = Qt::SolidLine;
    QColor fill;          // invalid: none
    bool outline = true;  // rectangle drawn with its border
    // Image
    QImage image;
    bool keepAspect = true;
    // Barcode: the symbol's kind and module sizes. The symbol is placed at the
    // element's top left in its true size (module width times modules); a
    // linear symbol's bars take the element's height.
    BarcodeStyle barcode;
    // Memo: the band grows to show every line.
    bool autoStretch = false;

    // Per printing of a text or barcode element: the value (caption or stored column
    // text) may be replaced by the text to print.
    std::function<void(ReportElement&, QString&)> onPrint;

    bool isText() const { return kind_ == ElementKind::Label || kind_ == ElementKind::DBText ||
                                 kind_ == ElementKind::SysData || kind_ == ElementKind::Memo; }

private:
    ReportBand* band_;
    ElementKind kind_;
    QString name_;
};

} // namespace rpt
