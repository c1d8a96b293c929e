/*
 * Builds fixed-size labels and ties an element's printed text to a callback, which is moved into
 * onPrint and runs at each printing.
 */
#include "printing/reports/PrintoutElements.h"

namespace PrintoutElements {

rpt::ReportElement* label(rpt::ReportBand* band, const QString& name, const QRectF& box, const QString& text) {
    auto* e = band->addLabel(name, box, text);
    e->autoSize = false;
    return e;
}

void printed(rpt::ReportElement* element, std::function<QString()> value) {
    element->onPrint = [value = std::move(value)](rpt::ReportElement&, QString& v) { v = value(); };
}

} // namespace PrintoutElements
