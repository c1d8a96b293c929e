#pragma once

#include "printing/engine/ReportElement.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace rpt {

class ReportForm;

enum class BandKind { Title, PageHeader, PageFooter, ColumnHeader, Detail, Child, GroupHeader, GroupFooter, Summary };

// A band of a report form: printed by the engine at its moment, with its
// elements. Heights are points.
class ReportBand {
public:
    ReportBand(ReportForm* form, BandKind kind, QString name, double height);
    ReportBand(const ReportBand&) = delete;
    ReportBand& operator=(const ReportBand&) = delete;

    BandKind kind() const { return kind_; }
    const QString& name() const { return name_; }
    ReportForm* form() const { return form_; }

    double height;
    // Start a new page before this band (not when the page has no body yet).
    bool forceNewPage = false;
    // A band that can be switched off as a whole at design time.
    bool enabled = true;

    // Group header: the expression whose change starts a new group; either a
    // column name or a function over the current row.
    QString groupField;
    std::function<QString()> groupExpression;
    ReportBand* groupFooter = nullptr; // the linked footer, if any
    // Group header: printed again at the top of a page that continues its
    // group (after the page header and column header). While it is printed
    // so, `reprinting` is true.
    bool reprintOnNewPage = false;
    bool reprinting = false;

    // Child band printed right after this band (each decides for itself).
    ReportBand* child = nullptr;
    ReportBand* parent = nullptr;

    // Per occurrence: printBand false suppresses the band and its elements; a
    // suppressed band takes no space.
    std::function<void(ReportBand&, bool& printBand)> beforePrint;
    std::function<void(ReportBand&, bool printed)> afterPrint;

    // Elements
    ReportElement* addLabel(const QString& name, const QRectF& geometry, const QString& caption);
    ReportElement* addDBText(const QString& name, const QRectF& geometry, const QString& field);
    ReportElement* addSysData(const QString& name, const QRectF& geometry, SysDataKind what,
                              const QString& fixedText = QString());
    ReportElement* addShape(const QString& name, const QRectF& geometry, ShapeKind shape, double penWidth = 1);
    ReportElement* addFill(const QString& name, const QRectF& geometry, const QColor& color);
    ReportElement* addImage(const QString& name, const QRectF& geometry, const QImage& image);
    // A barcode of a fixed text, or of `field` when the element's field is set.
    ReportElement* addBarcode(const QString& name, const QRectF& geometry, const BarcodeStyle& style,
                              const QString& text = QString());
    ReportElement* addMemo(const QString& name, const QRectF& geometry, const QString& textOrEmpty,
                           const QString& field = QString());

    ReportElement* element(const QString& name) const;
    const std::vector<std::unique_ptr<ReportElement>>& elements() const { return elements_; }

    // The current group value (group headers, while a run is going).
    QString currentGroupValue;

private:
    ReportElement* add(ElementKind kind, const QString& name, const QRectF& geometry);

    ReportForm* form_;
    BandKind kind_;
    QString name_;
    std::vector<std::unique_ptr<ReportElement>> elements_;
};

} // namespace rpt
