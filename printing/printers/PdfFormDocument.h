#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

class PdfFormEngine;

// One form field of a PDF template.
struct PdfFormField {
    enum class Kind { Text, CheckBox, Radio, Choice, PushButton, Other };
    QString name;        // fully qualified ("owner.name" for nested fields)
    Kind kind = Kind::Other;
    QString value;       // text or choice value; check box: its state name ("Yes", "Off")
    bool checked = false;
    QStringList options; // choice fields: the offered values
};

// A form field to create on a template. Rectangles are in points from the
// page's bottom left (x, y the lower left corner).
struct PdfNewField {
    enum class Kind { Text, CheckBox, CircleBox, RadioGroup };
    struct Button {
        QString state; // the button's "on" state name
        int pageIndex = 0;
        QRectF rect;
    };
    Kind kind = Kind::Text;
    QString name;
    int pageIndex = 0;
    QRectF rect;
    double fontSize = 0;  // text size in points; 0: fitted to the box
    double fallbackSize = 10; // used when fitting finds no size
    QList<Button> buttons; // radio groups
};

// Where a form field of a PDF sits: its widgets with their page, rectangle
// (points from the page's bottom left) and "on" state name (check boxes and
// radio buttons; empty for others), and its text size (0: automatic).
struct PdfFieldLayout {
    struct Widget {
        QString state;
        int pageIndex = -1; // -1: on no page
        QRectF rect;
    };
    PdfFormField::Kind kind = PdfFormField::Kind::Other;
    QString name; // fully qualified
    double fontSize = 0;
    QList<Widget> widgets;
};

// The state-form PDF layer: opens a PDF template, lists and fills its form
// fields, flattens them into the page content, stamps text where a template
// has no field, joins documents page by page and writes the result.
//
// Over qpdf, in a plug-in library loaded at the first document opened
// (PdfFormEngine.h). Failures of the library (damaged file, unknown field, a
// value the field cannot take) raise rpt::ReportError naming the file and
// field; so does a plug-in that cannot be loaded.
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

    // Every form field (push buttons and signatures too) with its widgets,
    // in the document's order.
    QList<PdfFieldLayout> fieldLayouts() const;
    // Removes the form: the interactive form dictionary and every widget
    // annotation of the pages. The page content stays as it is.
    void removeFields();

    // Form fields that take a value, in the document's order.
    QList<PdfFormField> fields() const;
    // Sets a text (or choice) field's value. Raises for an unknown field or
    // one of another kind.
    void setText(const QString& name, const QString& value);
    // Checks or clears a check box (its own "on" state name is used).
    void setChecked(const QString& name, bool checked);
    // Creates form fields with their widgets and appearance streams, and sets
    // the form's NeedAppearances off so viewers and printers use the
    // appearances written here: text in Helvetica (WinAnsi), check marks in
    // ZapfDingbats ("4" a check, "l" a filled circle).
    void createFields(const QList<PdfNewField>& fields);
    // Sets a text field and writes its appearance: one line, left aligned,
    // clipped to the box; a field of size 0 takes the largest size up to
    // 12 pt fitting the box. Characters without a WinAnsi code print "?".
    void fillText(const QString& name, const QString& value);
    // A radio group's or check box's state names other than "Off".
    QStringList onStates(const QString& name) const;
    // Selects a radio group's button by state name.
    void setRadio(const QString& name, const QString& state);
    // The characters of `text` Helvetica in WinAnsi cannot show.
    static QString unprintable(const QString& text);

    // Writes the appearances of the filled fields and makes them part of the
    // page content; the document has no form fields afterwards.
    void flatten();
    // Writes `text` on a page in Helvetica, its baseline's left end at (x, y)
    // points from the page's top left (the report engine's coordinates).
    void stampText(int pageIndex, double x, double y, const QString& text, double fontSize = 10);
    // Appends every page of `other` (and its fields) after the last page.
    void appendPages(const PdfFormDocument& other);
    // Sets the title a viewer shows for the document (its information
    // dictionary's).
    void setTitle(const QString& title);

    // The document as PDF bytes.
    QByteArray toBytes() const;
    // Writes the document to `path` through a temporary file beside it that
    // replaces the target only when complete.
    void save(const QString& path) const;

private:
    PdfFormEngine& engine() const;

    std::unique_ptr<PdfFormEngine> engine_;
    QString name_;
};
