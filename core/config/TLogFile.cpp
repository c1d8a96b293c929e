#include "core/config/TLogFile.h"

#include "core/config/AtomicFile.h"

#include "platform/Clock.h"
#include "platform/IoError.h"
#include "platform/PlainFile.h"
#include "platform/db/Error.h"

#include <QFileInfo>
#include <QStringList>

namespace {
constexpr char LineEnd[] = "\r\n";

QChar levelTag(TLogLevel level) {
    switch (level) {
    case TLogLevel::A: return 'A';
    case TLogLevel::I: return 'I';
    case TLogLevel::Error: return 'E';
    case TLogLevel::Progress: break;
    }
    return ' ';
}

void saveBytes(const QString& path, const QByteArray& bytes) {
    if (!AtomicFile::Replace(path, bytes))
        throw plat::IoError("I/O error writing " + path);
}
} // namespace

TLogFile::TLogFile(const QString& root, const QString& fileName, const QString& caption)
    : LogFileCaption(caption), LogFileName(fileName) {
    SetLogFileRoot(root);
}

TLogFile::~TLogFile() { Close(); }

void TLogFile::SetLogFileRoot(const QString& root) {
    root_ = root;
    if (!root_.isEmpty() && !root_.endsWith('/'))
        root_ += '/';
}

QString TLogFile::FullFileName() const {
    if (LogFileName.isEmpty())
        throw db::Abort("No LogFileName");
    QString name = LogFileName;
    if (QFileInfo(name).suffix().isEmpty())
        name += ".LOG";
    if (name.contains('/'))
        return name;
    return root_ + name;
}

QString TLogFile::DateTimeText() { return plat::clock().now().toString("MM/dd/yyyy h:mm:ss AP"); }

void TLogFile::Open(const QString& caption) {
    const QString path = FullFileName();
    auto file = std::make_unique<QFile>(path);
    const bool isNew = !file->exists();
    QString refusal;
    if (!plat::OpenPlainFile(*file, QIODevice::WriteOnly | QIODevice::Append, &refusal))
        throw plat::IoError("I/O error opening " + path + ": " + refusal);
    if (isNew) {
        const QString header = (caption.isEmpty() ? QStringLiteral("Log File") : caption) + " - " + DateTimeText();
        file->write(header.toUtf8() + LineEnd);
        file->flush();
    }
    file_ = std::move(file);
}

void TLogFile::WriteEntry(const QString& text, TLogLevel level, bool timeStamp, bool verboseOnly) {
    if (verboseOnly && !Verbosity)
        return;
    if (level == TLogLevel::Error && firstError_.isEmpty())
        firstError_ = text;
    const bool openedHere = !IsOpen();
    if (openedHere)
        Open(QStringLiteral("Log File"));
    QString line = QString(levelTag(level)) + ' ' + AppVersion.left(7) + ' ' + text;
    line = timeStamp ? DateTimeText() + "  " + line : QStringLiteral("\t\t\t") + line;
    const QByteArray bytes = line.toUtf8() + LineEnd;
    const bool written = file_->write(bytes) == bytes.size() && file_->flush();
    if (openedHere)
        Close();
    if (!written)
        throw plat::IoError("I/O error writing " + FullFileName());
}

void TLogFile::Close() {
    if (file_) {
        file_->close();
        file_.reset();
    }
}

void TLogFile::Clear(bool writeHeader, const QString& caption) {
    Close();
    QFile::remove(FullFileName());
    if (writeHeader) {
        Open(caption);
        Close();
    }
}

void TLogFile::MergePendingLines() {
    const QString path = FullFileName();
    QFile side(path + "~");
    if (!side.exists())
        return;
    QStringList lines;
    QFile log(path);
    if (log.open(QIODevice::ReadOnly)) {
        for (QByteArray l : log.readAll().split('\n')) {
            if (l.endsWith('\r'))
                l.chop(1);
            lines << QString::fromUtf8(l);
        }
        log.close();
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    if (!side.open(QIODevice::ReadOnly))
        throw plat::IoError("I/O error reading " + side.fileName());
    while (!side.atEnd()) {
        QByteArray l = side.readLine();
        while (l.endsWith('\n') || l.endsWith('\r'))
            l.chop(1);
        lines.prepend(QString::fromUtf8(l));
    }
    side.close();
    QByteArray out;
    for (const QString& l : lines)
        out += l.toUtf8() + LineEnd;
    saveBytes(path, out);
    side.remove();
}

void TLogFile::TrimToFraction(double fraction) {
    MergePendingLines();
    const QString path = FullFileName();
    QFile log(path);
    if (!log.exists())
        return;
    if (!log.open(QIODevice::ReadOnly))
        throw plat::IoError("I/O error reading " + path);
    QByteArray bytes = log.readAll();
    log.close();
    qsizetype cut = static_cast<qsizetype>(bytes.size() * fraction);
    if (cut < 0 || cut >= bytes.size())
        return;
    while (cut < bytes.size() && bytes[cut] != '\r' && bytes[cut] != '\n')
        ++cut;
    bytes.truncate(cut);
    saveBytes(path, bytes);
}
