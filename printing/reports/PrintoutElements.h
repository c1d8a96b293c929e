#pragma once

#include "printing/engine/ReportBand.h"

#include <QRectF>
#include <QString>
#include <functional>

// Small builders the print-out forms share when they lay out their bands.
namespace PrintoutElements {

// A label of fixed size (it keeps the box it is given, whatever its text).
rpt::ReportElement* label(rpt::ReportBand* band, const QString& name, const QRectF& box,
                          const QString& text = QString());

// The element prints what `value` gives at the moment it is printed.
void printed(rpt::ReportElement* element, std::function<QString()> value);

} // namespace PrintoutElements
