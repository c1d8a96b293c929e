/*
 * Holds small helpers for files and text. Writes go through QSaveFile, which replaces the target
 * only at commit, so a failed write leaves the old file as it was.
 */
#include "services/web/StandInFiles.h"

#include "platform/PlainFile.h"

#include <QFile>
#include <QSaveFile>

namespace standin_files {

bool WriteLines(const QString& path, const QStringList& lines) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    for (const QString& line : lines)
        file.write((line + QLatin1Char('\n')).toUtf8());
    // QSaveFile remembers a failed write and then refuses to commit, so the writes above need no
    // check of their own.
    return file.commit();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

bool ReadBounded(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& error) {
    QFile file(path);
    if (!plat::OpenPlainFile(file, QIODevice::ReadOnly, &error))
        return false;
    // One byte past what the file held at the look, so a file grown past the
    // bound since is caught as well.
    bytes = file.read(qMin(file.size(), maxBytes) + 1);
    // The larger count decides: with a bound of 100, a file grown from 90 to 500 bytes gives at
    // most 91 bytes read, but its size now refuses it.
    const qint64 size = qMax(file.size(), qint64(bytes.size()));
    if (size > maxBytes) {
        error = QStringLiteral("it holds %1 bytes, more than the %2 bytes allowed").arg(size).arg(maxBytes);
        bytes.clear();
        return false;
    }
    return true;
}

bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

QStringList CommaItems(const QString& text) {
    QStringList items = text.split(QLatin1Char(','));
    // "a,,b, ," becomes "a", "", "b": inner empty items keep their place.
    while (!items.isEmpty() && items.last().trimmed().isEmpty())
        items.removeLast();
    for (QString& item : items)
        item = item.trimmed();
    return items;
}

} // namespace standin_files
