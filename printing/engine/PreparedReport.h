#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

namespace rpt {

// One drawn thing of a prepared page, in points from the page's top left.
struct PreparedItem {
    // Barcode: `image` holds the symbol's modules (1-bit, one pixel a
    // module) drawn as rectangles filling `rect`; `text` is the encoded text.
    enum Type : quint8 { Text = 1, Line = 2, Rect = 3, Image = 4, Barcode = 5 };

    Type type = Text;
    QString name;  // the element it came from
    QRectF rect;   // Line: from rect.topLeft() to rect.bottomRight()
    // Text
    QString text;
    QFont font;
    int flags = 0; // Qt::Alignment and Qt::TextWordWrap
    bool clip = false;
    QColor color = Qt::black;
    // Line and Rect
    double penWidth = 1;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QColor fill;   // invalid: no fill
    bool outline = true;
    // Image
    QImage image;
    bool keepAspect = false;
};

// Where a band occurrence was placed (kept for checks; not drawn).
struct PlacedBand {
    QString name;
    double top = 0;
    double height = 0;
};

class PreparedPage {
public:
    QSizeF size; // points
    QVector<PreparedItem> items;
    QVector<PlacedBand> bands;

    // Items of an element, in the order they were placed.
    QList<const PreparedItem*> itemsNamed(const QString& name) const;
    // The first item of an element; nullptr when absent.
    const PreparedItem* item(const QString& name) const;
    // Texts of an element on this page.
    QStringList textsOf(const QString& name) const;
    // Every text of the page, in placing order.
    QStringList texts() const;
    // Number of occurrences of a band.
    int bandCount(const QString& name) const;
};

// The prepared pages of one run: what the preview shows, the printer prints
// and a saved report holds.
class PreparedReport {
public:
    QString title;
    QVector<PreparedPage> pages;
    // What the run could not print and went on without (a barcode whose text
    // cannot be encoded); not saved.
    QStringList warnings;

    int pageCount() const { return static_cast<int>(pages.size()); }
    bool isEmpty() const { return pages.isEmpty(); }

    // A saved report: our own versioned format, images embedded. The file is
    // replaced as a whole (written beside it and renamed). Failures raise
    // ReportError.
    void saveToFile(const QString& path) const;
    static PreparedReport loadFromFile(const QString& path);
    QByteArray serialize() const;
    static PreparedReport deserialize(const QByteArray& bytes);
};

} // namespace rpt
