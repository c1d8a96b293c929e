#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <functional>

namespace rpt {
class ReportBand;
class ReportElement;
} // namespace rpt

// One box of a state form: the element that prints into it, where it lies on
// the paper (points from the page's top left) and the caption a sample
// picture writes beside it.
struct FormBox {
    QString name;
    QRectF rect;
    QString caption;
    // A check box of the form: the value is an "X" centred in it.
    bool checkBox = false;
};

// Where each value of a state form goes: the one table the form places its
// elements from, the sample picture is drawn from and the layout tests read.
class FormBoxMap {
public:
    FormBoxMap(QString formName, QSizeF pageSize, QVector<FormBox> boxes);

    const QString& formName() const { return formName_; }
    QSizeF pageSize() const { return pageSize_; }
    const QVector<FormBox>& boxes() const { return boxes_; }
    // The box of an element; nullptr when the map has none.
    const FormBox* box(const QString& name) const;
    // Its rectangle; raises std::logic_error for a name the map lacks (a form
    // that places an element the map does not hold is a programming error).
    QRectF rect(const QString& name) const;

    // Adds a value element in the box `name` to `band`: the text `value`
    // gives for the current row, set smaller when it is too wide for the box
    // and cut to the characters that fit it at the smallest size, so it never
    // runs into the next one (and clipped there as well). Check boxes
    // centre their mark; a wrapped value runs over several lines of its box
    // and is clipped at its foot. The band's top must be the page's top.
    rpt::ReportElement* addValue(rpt::ReportBand* band, const QString& name, const QFont& font,
                                 std::function<QString()> value, bool wrap = false) const;
    // A fixed text in the box `name`.
    rpt::ReportElement* addText(rpt::ReportBand* band, const QString& name, const QFont& font,
                                const QString& text, bool wrap = false) const;

    // The longest start of `text` whose width in `font` fits `width` points.
    static QString FitToWidth(const QString& text, const QFont& font, double width);

private:
    QString formName_;
    QSizeF pageSize_;
    QVector<FormBox> boxes_;
};

// A box in inches, for the maps' tables.
FormBox inchBox(const char* name, double x, double y, double w, double h, const char* caption = "",
                bool checkBox = false);
FormBox checkBox(const char* name, double x, double y, const char* caption = "");
