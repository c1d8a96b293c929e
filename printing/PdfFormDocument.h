#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPDF;

// One form field of a PDF template.
struct PdfFormField {
    enum class Kind { Text, CheckBox, Radio, Choice, PushButton, Other };
    QString name;        // fully qualified ("owner.name" for nested fields)
    Kind kind = Kind::Other;
    QString value;       // text or choice value; check box: its state name ("Yes", "Off")
    bool checked = false;
    QStringList options; // choice fields: the offered values
};

// The state-form PDF layer: opens a PDF template, lists and fills its form
// fields, flattens them into the page content, stamps text where a template
// has no field, joins documents page by page and writes the result.
//
// Over qpdf. Failures of the library (damaged file, unknown field, a value
// the field cannot take) raise rpt::ReportError naming the file and field.
// A document is a plain object for one thread. Pages appended from another
// document keep that document's data alive until this one is gone.
class PdfFormDocument {
public:
    PdfFormDocument();
    ~PdfFormDocument();
    PdfFormDocument(PdfFormDocument&&) noexcept;
    PdfFormDocument& operator=(PdfFormDocument&&) noexcept;
    PdfFormDocument(const PdfFormDocument&) = delete;
    PdfFormDocument& operator=(const PdfFormDocument&) = delete;

    // Opens a PDF file (read into memory; the file is not held open).
    static PdfFormDocument open(const QString& path);
    // A document from bytes; `name` is used in messages.
    static PdfFormDocument fromBytes(const QByteArray& bytes, const QString& name);

    const QString& fileName() const { return name_; }
    int pageCount() const;
    // The page size in points (the page's media box).
    QSizeF pageSize(int pageIndex) const;

    // Form fields that take a value, in the document's order.
    QList<PdfFormField> fields() const;
    bool hasField(const QString& name) const;
    // Sets a text (or choice) field's value. Raises for an unknown field or
    // one of another kind.
    void setText(const QString& name, const QString& value);
    // Checks or clears a check box (its own "on" state name is used).
    void setChecked(const QString& name, bool checked);
    // Writes the appearances of the filled fields and makes them part of the
    // page content; the document has no form fields afterwards.
    void flatten();
    // Writes `text` on a page in Helvetica, its baseline's left end at (x, y)
    // points from the page's top left (the report engine's coordinates).
    void stampText(int pageIndex, double x, double y, const QString& text, double fontSize = 10);
    // Appends every page of `other` (and its fields) after the last page.
    void appendPages(const PdfFormDocument& other);

    // The document as PDF bytes.
    QByteArray toBytes() const;
    // Writes the document to `path` through a temporary file beside it that
    // replaces the target only when complete.
    void save(const QString& path) const;

private:
    QPDF& pdf() const;
    [[noreturn]] void fail(const QString& what, const std::exception& e) const;

    std::shared_ptr<QPDF> pdf_;
    std::vector<std::shared_ptr<QPDF>> sources_; // copies of the documents pages were taken from
    QString name_;
};
