// Kvd_TST: a deal-import plug-in for tests. Its results are scripted by the
// deal files: a file whose first line is "FAIL" is not converted (False);
// any other file stages one row per line of "Field=Value;Field=Value" pairs.
// Load, unload and every call's arguments are appended to the file named by
// the environment variable KVD_TST_LOG.

#include "platform/db/Table.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace {

QString shortString(const unsigned char* s) {
    return QString::fromLatin1(reinterpret_cast<const char*>(s + 1), s[0]);
}

void record(const QString& line) {
    const QByteArray path = qgetenv("KVD_TST_LOG");
    if (path.isEmpty())
        return;
    QFile log(QString::fromLocal8Bit(path));
    if (log.open(QIODevice::Append))
        log.write((line + QLatin1Char('\n')).toLatin1());
}

__attribute__((constructor)) void loaded() { record(QStringLiteral("load")); }
__attribute__((destructor)) void unloaded() { record(QStringLiteral("unload")); }

} // namespace

extern "C" __attribute__((visibility("default"))) unsigned char
ProcessFile(const unsigned char* importFile, const unsigned char* dataDefFile, const unsigned char* tableName) {
    const QString deal = shortString(importFile);
    record(QStringLiteral("ProcessFile|%1|%2|%3").arg(deal, shortString(dataDefFile), shortString(tableName)));
    QFile file(deal);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty() && lines.first().trimmed() == QLatin1String("FAIL"))
        return 0;
    try {
        db::Table staging(QString(), shortString(tableName));
        staging.open();
        for (const QString& line : lines) {
            staging.append();
            for (const QString& pair : line.trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const qsizetype eq = pair.indexOf(QLatin1Char('='));
                staging[pair.left(eq)].setAsString(pair.mid(eq + 1));
            }
            staging.post();
        }
    } catch (...) {
        return 0;
    }
    return 1;
}
