/*
 * Converts page images to and from their Base64 text files and decides which names may become part
 * of a path. Writing goes from image to PNG bytes in memory to wrapped text; reading strips the
 * white space and reverses the steps, with a null image standing for any failure.
 */
#include "services/imaging/DocPageCodec.h"

#include "core/config/AtomicFile.h"

#include <QBuffer>
#include <QFile>

QByteArray DocPageCodec::EncodePng(const QByteArray& png) {
    const QByteArray b64 = png.toBase64();
    QByteArray out;
    // Room for the text plus CR LF per line: 100 characters make lines of 76 and 24, so 100 + 2 +
    // 2 = 104 bytes.
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        out += b64.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

QByteArray DocPageCodec::Encode(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return EncodePng(png);
}

QImage DocPageCodec::Decode(const QByteArray& fileBytes) {
    QByteArray clean;
    clean.reserve(fileBytes.size());
    // The strict decoding below stops at any character outside the alphabet, including the line
    // breaks EncodePng adds, so white space has to go first.
    for (char c : fileBytes)
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '\f' && c != '\v')
            clean += c;
    const auto decoded = QByteArray::fromBase64Encoding(clean, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    QImage image;
    image.loadFromData(*decoded, "PNG");
    return image;
}

QImage DocPageCodec::ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Decode(file.readAll());
}

bool DocPageCodec::WriteFile(const QString& path, const QImage& image, QString* error) {
    return AtomicFile::Replace(path, Encode(image), error);
}

bool DocPageCodec::IsBareName(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(u'/') || name.contains(u'\\') ||
        name.contains(QLatin1String("..")))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

bool DocPageCodec::IsPlainControl(const QString& control) {
    if (control.isEmpty())
        return false;
    // isLetterOrNumber also accepts letters of other scripts; the 0x80 limit narrows it to ASCII.
    for (QChar c : control)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && c != u'_')
            return false;
    return true;
}

// Names in `takenUpper` must already be upper-cased. The added millisecond carries over, so a
// taken name ending in 59999 is followed by one in the next minute.
QString DocPageCodec::NewPageName(const QDateTime& now, const QSet<QString>& takenUpper) {
    QDateTime at = now;
    for (;;) {
        const QString name = QStringLiteral("IMG_") + at.toString(QStringLiteral("MMddyyyyhhmmsszzz")) +
                             QStringLiteral(".PNG");
        if (!takenUpper.contains(name.toUpper()))
            return name;
        at = at.addMSecs(1);
    }
}
