#include "printing/engine/ReportBand.h"

#include "printing/engine/ReportForm.h"

namespace rpt {

ReportBand::ReportBand(ReportForm* form, BandKind kind, QString name, double height)
    : height(height), form_(form), kind_(kind), name_(std::move(name)) {}

ReportElement* ReportBand::add(ElementKind kind, const QString& name, const QRectF& geometry) {
    elements_.push_back(std::make_unique<ReportElement>(this, kind, name, geometry));
    ReportElement* e = elements_.back().get();
    if (form_)
        e->font = form_->baseFont;
    return e;
}

ReportElement* ReportBand::addLabel(const QString& name, const QRectF& geometry, const QString& caption) {
    auto* e = add(ElementKind::Label, name, geometry);
    e->caption = caption;
    return e;
}

ReportElement* ReportBand::addDBText(const QString& name, const QRectF& geometry, const QString& field) {
    auto* e = add(ElementKind::DBText, name, geometry);
    e->field = field;
    return e;
}

ReportElement* ReportBand::addSysData(const QString& name, const QRectF& geometry, SysDataKind what,
                                      const QString& fixedText) {
    auto* e = add(ElementKind::SysData, name, geometry);
    e->sysData = what;
    e->caption = fixedText;
    return e;
}

ReportElement* ReportBand::addShape(const QString& name, const QRectF& geometry, ShapeKind shape, double penWidth) {
    auto* e = add(ElementKind::Shape, name, geometry);
    e->shape = shape;
    e->penWidth = penWidth;
    return e;
}

ReportElement* ReportBand::addFill(const QString& name, const QRectF& geometry, const QColor& color) {
    auto* e = add(ElementKind::Shape, name, geometry);
    e->shape = ShapeKind::Rectangle;
    e->fill = color;
    e->outline = false;
    return e;
}

ReportElement* ReportBand::addImage(const QString& name, const QRectF& geometry, const QImage& image) {
    auto* e = add(ElementKind::Image, name, geometry);
    e->image = image;
    return e;
}

ReportElement* ReportBand::addBarcode(const QString& name, const QRectF& geometry, const BarcodeStyle& style,
                                     const QString& text) {
    auto* e = add(ElementKind::Barcode, name, geometry);
    e->barcode = style;
    e->caption = text;
    return e;
}

ReportElement* ReportBand::addMemo(const QString& name, const QRectF& geometry, const QString& textOrEmpty,
                                   const QString& field) {
    auto* e = add(ElementKind::Memo, name, geometry);
    e->caption = textOrEmpty;
    e->field = field;
    return e;
}

ReportElement* ReportBand::element(const QString& name) const {
    for (const auto& e : elements_)
        if (e->name() == name)
            return e.get();
    return nullptr;
}

} // namespace rpt
