#include "dealer/accounting/PostingFiles.h"

#include "dealer/accounting/TdmdAI.h"

#include <QFile>
#include <QSaveFile>

namespace PostingFiles {

QString Path(const QString& name) { return TdmdAI::WSXMLPath() + name; }

QByteArray Read(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Write(const QString& file, const QByteArray& bytes) {
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

} // namespace PostingFiles
