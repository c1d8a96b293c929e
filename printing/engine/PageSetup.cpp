#include "printing/engine/PageSetup.h"

namespace rpt {

namespace {
QSizeF paperSize(PaperKind kind, const QSizeF& custom) {
    switch (kind) {
    case PaperKind::A4:
        return {mm(210), mm(297)};
    case PaperKind::Legal:
        return {inch(8.5), inch(14)};
    case PaperKind::Custom:
        if (custom.isValid() && !custom.isEmpty())
            return custom;
        [[fallthrough]];
    case PaperKind::Letter:
    case PaperKind::PrinterDefault: // prepared pages are device independent: Letter
    default:
        return {inch(8.5), inch(11)};
    }
}
} // namespace

namespace {
QSizeF orientedPaper(const PageSetup& p) {
    const QSizeF s = paperSize(p.paper, p.customSize);
    return p.landscape() ? s.transposed() : s;
}
} // namespace

double PageSetup::pageWidth() const { return orientedPaper(*this).width(); }

double PageSetup::pageLength() const { return length > 0 ? length : orientedPaper(*this).height(); }

double PageSetup::toPoints(double value) const {
    switch (units) {
    case PageUnits::Inches:
        return inch(value);
    case PageUnits::Millimetres:
        return mm(value);
    case PageUnits::Points:
    default:
        return value;
    }
}

void PageSetup::adjust(int leftHundredths, int topHundredths, int lengthHundredths) {
    leftMargin += toPoints(leftHundredths / 100.0);
    topMargin += toPoints(topHundredths / 100.0);
    lengthAdjustment += toPoints(lengthHundredths / 100.0);
}

} // namespace rpt
