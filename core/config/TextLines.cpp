/*
 * Converts between file bytes and lines while carrying the file's form along. Decode works out
 * encoding, byte-order mark and line ends and reports them in a TextForm; passing that same form
 * to Encode or Write keeps the file in its style. The Read overloads and Write only add file
 * access around these two.
 */
#include "core/config/TextLines.h"

#include "core/config/AtomicFile.h"

#include <QFile>
#include <QStringDecoder>

namespace {
constexpr char Bom[] = "\xEF\xBB\xBF";

bool fitsLatin1(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}
} // namespace

QStringList TextLines::Decode(const QByteArray& raw, TextForm* form) {
    TextForm tf;
    QByteArray bytes = raw;
    tf.bom = bytes.startsWith(Bom);
    if (tf.bom)
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        // Not UTF-8: the bytes are Latin-1, a leading "ï»¿" included.
        text = QString::fromLatin1(raw);
        tf.encoding = TextForm::Encoding::Latin1;
        tf.bom = false;
        bytes = raw;
    }
    // One CR LF anywhere is enough, so a file with mixed line ends is written back with CR LF
    // throughout.
    tf.crlf = bytes.contains("\r\n") || !bytes.contains('\n');
    if (form)
        *form = tf;
    QStringList lines = text.split('\n');
    // "a\nb\n" splits into "a", "b" and an empty piece, which is dropped here. Only one is
    // removed, so real blank lines at the end survive.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

QByteArray TextLines::Encode(const QStringList& lines, const TextForm& form) {
    QString text;
    const QLatin1String end(form.crlf ? "\r\n" : "\n");
    for (const QString& l : lines) {
        text += l;
        text += end;
    }
    // One character above 0xFF sends the whole text to UTF-8, without a byte-order mark if
    // form.bom is false, as Decode sets it for Latin-1.
    if (form.encoding == TextForm::Encoding::Latin1 && fitsLatin1(text))
        return text.toLatin1();
    QByteArray out = form.bom ? QByteArray(Bom) : QByteArray();
    return out + text.toUtf8();
}

bool TextLines::Read(const QString& path, QStringList& lines, TextForm* form) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    lines = Decode(f.readAll(), form);
    return true;
}

QStringList TextLines::Read(const QString& path) {
    QStringList lines;
    Read(path, lines);
    return lines;
}

bool TextLines::Write(const QString& path, const QStringList& lines, const TextForm& form, QString* error) {
    return AtomicFile::Replace(path, Encode(lines, form), error);
}
