#include "platform/CiPath.h"

#include <QDir>
#include <QFileInfo>

namespace plat {

QString ciPath(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith('/');
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    bool resolving = true;
    for (int i = 0; i < parts.size(); ++i) {
        QString part = parts[i];
        if (resolving) {
            const QString folder = current.isEmpty() ? QStringLiteral(".") : current;
            const QString exact = (current.isEmpty() || current.endsWith('/') ? current : current + '/') + part;
            if (!QFileInfo::exists(exact)) {
                const QStringList entries =
                    QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
                bool found = false;
                for (const QString& e : entries) {
                    if (e.compare(part, Qt::CaseInsensitive) == 0) {
                        part = e;
                        found = true;
                        break;
                    }
                }
                if (!found)
                    resolving = false;
            }
        }
        if (!current.isEmpty() && !current.endsWith('/'))
            current += '/';
        current += part;
    }
    if (path.endsWith('/') && !current.endsWith('/'))
        current += '/';
    return current;
}

} // namespace plat
