/*
 * Resolves, reads and atomically replaces the exchange files: a failed read gives empty bytes, so
 * callers cannot tell it from an empty file.
 */
#include "dealer/accounting/PostingFiles.h"

#include "core/config/AtomicFile.h"
#include "dealer/accounting/TdmdAI.h"

#include <QFile>

namespace PostingFiles {

QString Path(const QString& name) { return TdmdAI::WSXMLPath() + name; }

QByteArray Read(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Write(const QString& file, const QByteArray& bytes) { return AtomicFile::Replace(file, bytes); }

} // namespace PostingFiles
