#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <stdexcept>

// Builds a sample state form from a JSON sheet: the page picture (".pdx", a
// PDF without form fields) and the field descriptors (".flds"). Sites replace
// the samples by the state's own files; the samples let a fresh installation
// print and show every road of the state-form printing.
//
// Sheet: {"name", "title", "pages", "captions": [{page, x, y, size, text,
// bold}], "boxes": [{page, left, top, width, height}], "fields": [{name, kind
// (text, button, check, radio), page, left, top, width, height, size,
// "buttons": [{name, page, left, top, width, height}]}]}. Coordinates are
// points from the bottom left of a letter page, y upwards; a rectangle runs
// from (left, top - height) to (left + width, top).
namespace formkit {

class SheetError : public std::runtime_error {
public:
    explicit SheetError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

struct Rect {
    int page = 1;
    double left = 0, top = 0, width = 0, height = 0;
};

struct Field {
    QString name;
    int kind = 1; // 1 text, 2 push button, 3 check box, 4 radio-button group
    Rect rect;
    double textSize = 0;
    QList<std::pair<QString, Rect>> buttons; // radio buttons: state name, place
};

struct Sheet {
    QString name;
    QString title;
    int pages = 1;
    QJsonObject json;
    QList<Field> fields;
};

// Reads and checks a sheet; raises SheetError naming the fault (a field name
// longer than 32 characters or outside Windows-1252, an unknown kind, a page
// outside the sheet).
Sheet ParseSheet(const QByteArray& json);
// The ".flds" bytes of the sheet's fields.
QByteArray FieldDescriptors(const Sheet& sheet);
// Writes the page picture to `path`: captions, boxes, a light outline per
// field and "SAMPLE - NOT A STATE FORM" across every page. Raises SheetError
// when the file cannot be written.
void WritePicture(const Sheet& sheet, const QString& path);

} // namespace formkit
