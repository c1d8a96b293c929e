/*
 * Appends log lines to one file, by default named after the program and placed in its folder; Add
 * opens the file afresh for each line and throws IoError when opening or writing fails.
 */
#include "core/config/TAutoLog.h"

#include "core/config/TLogFile.h"
#include "platform/IoError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

TAutoLog::TAutoLog() {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    LogFileName = program.completeBaseName() + ".LOG";
    LogFilePath = program.absolutePath();
}

QString TAutoLog::FullFileName() const {
    return (LogFilePath.endsWith('/') ? LogFilePath : LogFilePath + '/') + LogFileName;
}

void TAutoLog::Add(const QString& text) {
    QFile file(FullFileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw plat::IoError("I/O error opening " + file.fileName());
    const QString line = TimeStamp ? QString("%1 %2").arg(TLogFile::DateTimeText(), text) : text;
    const QByteArray bytes = line.toUtf8() + "\r\n";
    // A partial write counts as a failure, as does the -1 of an error.
    if (file.write(bytes) != bytes.size())
        throw plat::IoError("I/O error writing " + file.fileName());
}
