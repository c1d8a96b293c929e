#include "printing/engine/PreparedReport.h"

#include "printing/printers/ReportError.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QSaveFile>

namespace rpt {

namespace {
constexpr quint32 kMagic = 0x504C5250; // "PLRP"
// Version 2 adds the pen style of lines and outlines; version 1 files still load.
constexpr quint16 kVersion = 2;
constexpr auto kStreamVersion = QDataStream::Qt_6_0;
} // namespace

QList<const PreparedItem*> PreparedPage::itemsNamed(const QString& name) const {
    QList<const PreparedItem*> out;
    for (const auto& it : items)
        if (it.name == name)
            out.push_back(&it);
    return out;
}

const PreparedItem* PreparedPage::item(const QString& name) const {
    for (const auto& it : items)
        if (it.name == name)
            return &it;
    return nullptr;
}

QStringList PreparedPage::textsOf(const QString& name) const {
    QStringList out;
    for (const auto& it : items)
        if (it.name == name && it.type == PreparedItem::Text)
            out.push_back(it.text);
    return out;
}

QStringList PreparedPage::texts() const {
    QStringList out;
    for (const auto& it : items)
        if (it.type == PreparedItem::Text)
            out.push_back(it.text);
    return out;
}

int PreparedPage::bandCount(const QString& name) const {
    int n = 0;
    for (const auto& b : bands)
        if (b.name == name)
            ++n;
    return n;
}

QByteArray PreparedReport::serialize() const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << kMagic << kVersion << title << qint32(pages.size());
    for (const auto& page : pages) {
        out << page.size << qint32(page.items.size());
        for (const auto& it : page.items) {
            out << quint8(it.type) << it.name << it.rect;
            switch (it.type) {
            case PreparedItem::Text:
                out << it.text << it.font << qint32(it.flags) << it.clip << it.color;
                break;
            case PreparedItem::Line:
            case PreparedItem::Rect:
                out << it.penWidth << it.color << it.fill << it.outline << qint32(it.penStyle);
                break;
            case PreparedItem::Image: {
                QByteArray png;
                QBuffer buf(&png);
                buf.open(QIODevice::WriteOnly);
                if (!it.image.isNull())
                    it.image.save(&buf, "PNG");
                out << png << it.keepAspect;
                break;
            }
            case PreparedItem::Barcode: {
                QByteArray png;
                QBuffer buf(&png);
                buf.open(QIODevice::WriteOnly);
                if (!it.image.isNull())
                    it.image.save(&buf, "PNG");
                out << png << it.text << it.color;
                break;
            }
            }
        }
        out << qint32(page.bands.size());
        for (const auto& b : page.bands)
            out << b.name << b.top << b.height;
    }
    return bytes;
}

PreparedReport PreparedReport::deserialize(const QByteArray& bytes) {
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    if (magic != kMagic)
        throw ReportError(QStringLiteral("Not a saved report"));
    if (version < 1 || version > kVersion)
        throw ReportError(QStringLiteral("Saved report version %1 is not supported").arg(version));
    PreparedReport r;
    qint32 pageCount = 0;
    in >> r.title >> pageCount;
    if (pageCount < 0 || pageCount > 1000000)
        throw ReportError(QStringLiteral("Saved report is damaged"));
    for (qint32 p = 0; p < pageCount && in.status() == QDataStream::Ok; ++p) {
        PreparedPage page;
        qint32 itemCount = 0;
        in >> page.size >> itemCount;
        if (itemCount < 0 || itemCount > 10000000)
            throw ReportError(QStringLiteral("Saved report is damaged"));
        page.items.reserve(itemCount);
        for (qint32 i = 0; i < itemCount && in.status() == QDataStream::Ok; ++i) {
            PreparedItem it;
            quint8 type = 0;
            in >> type >> it.name >> it.rect;
            it.type = static_cast<PreparedItem::Type>(type);
            switch (type) {
            case PreparedItem::Text: {
                qint32 flags = 0;
                in >> it.text >> it.font >> flags >> it.clip >> it.color;
                it.flags = flags;
                break;
            }
            case PreparedItem::Line:
            case PreparedItem::Rect:
                in >> it.penWidth >> it.color >> it.fill >> it.outline;
                if (version >= 2) {
                    // Files of version 1 drew every line solid.
                    qint32 style = Qt::SolidLine;
                    in >> style;
                    if (style < Qt::NoPen || style > Qt::DashDotDotLine)
                        throw ReportError(QStringLiteral("Saved report is damaged"));
                    it.penStyle = static_cast<Qt::PenStyle>(style);
                }
                break;
            case PreparedItem::Image: {
                QByteArray png;
                in >> png >> it.keepAspect;
                if (!png.isEmpty())
                    it.image.loadFromData(png, "PNG");
                break;
            }
            case PreparedItem::Barcode: {
                QByteArray png;
                in >> png >> it.text >> it.color;
                if (!png.isEmpty() && it.image.loadFromData(png, "PNG"))
                    it.image = it.image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
                break;
            }
            default:
                throw ReportError(QStringLiteral("Saved report is damaged"));
            }
            page.items.push_back(std::move(it));
        }
        qint32 bandCount = 0;
        in >> bandCount;
        if (bandCount < 0 || bandCount > 10000000)
            throw ReportError(QStringLiteral("Saved report is damaged"));
        for (qint32 i = 0; i < bandCount && in.status() == QDataStream::Ok; ++i) {
            PlacedBand b;
            in >> b.name >> b.top >> b.height;
            page.bands.push_back(b);
        }
        r.pages.push_back(std::move(page));
    }
    if (in.status() != QDataStream::Ok)
        throw ReportError(QStringLiteral("Saved report is damaged"));
    return r;
}

void PreparedReport::saveToFile(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = serialize();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw ReportError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

PreparedReport PreparedReport::loadFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return deserialize(file.readAll());
}

} // namespace rpt
