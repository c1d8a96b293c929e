#include "services/web/StandInFiles.h"

#include <QSaveFile>

namespace standin_files {

bool WriteLines(const QString& path, const QStringList& lines) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    for (const QString& line : lines)
        file.write((line + QLatin1Char('\n')).toUtf8());
    return file.commit();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

QStringList CommaItems(const QString& text) {
    QStringList items = text.split(QLatin1Char(','));
    while (!items.isEmpty() && items.last().trimmed().isEmpty())
        items.removeLast();
    for (QString& item : items)
        item = item.trimmed();
    return items;
}

} // namespace standin_files
