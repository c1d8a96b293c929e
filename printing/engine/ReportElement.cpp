#include "printing/engine/ReportElement.h"

namespace rpt {

ReportElement::ReportElement(ReportBand* band, ElementKind kind, QString name, const QRectF& geometry)
    : geometry(geometry), band_(band), kind_(kind), name_(std::move(name)) {
    if (kind == ElementKind::Memo) {
        wordWrap = true;
        autoSize = false;
    }
}

} // namespace rpt
