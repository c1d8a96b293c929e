#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;

namespace Poppler {
class Document;
}

namespace folvex {

// One PDF document of the viewer: pages, bookmarks, links, text search and
// form fields, with the edits made to the fields kept until it is saved or
// printed. No widgets: the viewer window binds it.
class TPdfDocument {
public:
    struct OutlineEntry {
        QString title;
        int pageIndex = -1; // 0-based; -1 when the entry leads to no page here
        QList<OutlineEntry> children;
    };

    enum class LinkKind { External, Page };
    struct LinkArea {
        QRectF area; // normalised to the page (0..1)
        LinkKind kind = LinkKind::External;
        QString target;     // the address of an external link
        int pageIndex = -1; // the page of a page link
    };

    struct FindHit {
        int pageIndex = -1;
        QRectF area; // normalised to the page (0..1)
    };

    enum class FieldKind { Text, CheckBox, RadioButton, Choice, Other };
    struct FieldInfo {
        int id = 0;
        QString name;
        FieldKind kind = FieldKind::Other;
        QRectF area; // normalised to the page (0..1)
        bool readOnly = false;
        bool multiline = false;
        QString text;
        bool checked = false;
        QStringList choices;
        int currentChoice = -1;
    };

    TPdfDocument();
    ~TPdfDocument();
    TPdfDocument(const TPdfDocument&) = delete;
    TPdfDocument& operator=(const TPdfDocument&) = delete;

    // Loads a file or bytes, replacing the current document. On failure the
    // document is empty and `error` says why.
    bool load(const QString& fileName, QString* error);
    bool loadFromData(const QByteArray& bytes, QString* error);
    void clear();

    bool isLoaded() const { return doc_ != nullptr; }
    int pageCount() const;
    // The page size in points (1/72 inch).
    QSizeF pageSize(int pageIndex) const;
    QImage renderPage(int pageIndex, double dpi) const;

    QList<OutlineEntry> outline() const;
    QList<LinkArea> links(int pageIndex) const;
    // Every place `text` occurs, ignoring case, in page order.
    QList<FindHit> find(const QString& text) const;

    QList<FieldInfo> fields(int pageIndex) const;
    bool setFieldText(int pageIndex, int fieldId, const QString& text);
    bool setFieldChecked(int pageIndex, int fieldId, bool checked);
    bool setFieldChoice(int pageIndex, int fieldId, int choice);
    // True once a form field was edited since loading or saving.
    bool modified() const { return modified_; }

    // The document as PDF with the form-field edits.
    QByteArray saveToBytes(QString* error) const;
    // Saves the document with its edits under `fileName`, replacing it in one
    // step (also the file the document was loaded from).
    bool saveAs(const QString& fileName, QString* error);
    // Prints every page with the form-field edits: the document is saved to
    // memory, read back as a second document and that one is printed.
    bool print(QPrinter& printer, QString* error) const;

private:
    bool adopt(std::unique_ptr<Poppler::Document> doc, QString* error);

    std::unique_ptr<Poppler::Document> doc_;
    bool modified_ = false;
    bool textEditsRefused_ = false; // the form could not be inspected: text and choices stay as they are
};

} // namespace folvex
