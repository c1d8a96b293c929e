#include "core/config/TLogFile.h"

#include "core/config/AtomicFile.h"

#include "platform/Clock.h"
#include "platform/IoError.h"
#include "platform/PlainFile.h"
#include "platform/db/Error.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>

namespace {
constexpr char LineEnd[] = "\r\n";
const QString kDateTimeFormat = QStringLiteral("MM/dd/yyyy h:mm:ss AP");
// The longest date-and-time text of the format ("12/31/2026 12:59:59 PM").
constexpr qsizetype kDateTimeLength = 22;

QDateTime dateTimeOf(QByteArrayView text) {
    if (text.isEmpty() || text.size() > kDateTimeLength || !std::isdigit(static_cast<unsigned char>(text.front())))
        return QDateTime();
    return QDateTime::fromString(QString::fromLatin1(text), kDateTimeFormat);
}

// Where the lines stamped at or after `since` begin: the start of the
// oldest stamped line from which on every stamped line is that new (the
// size of `bytes` when the last stamped line is older).
// Where the log's header line ends (the start of its first entry); 0 when
// the log does not begin with one.
qsizetype headerLineEnd(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        return 0;
    const QByteArrayView first = QByteArrayView(bytes).first(end);
    const bool header = !TLogFile::LineTime(first).isValid() && TLogFile::HeaderTime(first).isValid();
    return header ? end + 1 : 0;
}

qsizetype startOfLinesSince(const QByteArray& bytes, const QDateTime& since) {
    qsizetype start = bytes.size();
    qsizetype end = bytes.size();
    while (end > 0) {
        const qsizetype lineStart = end >= 2 ? bytes.lastIndexOf('\n', end - 2) + 1 : 0;
        const QDateTime stamp = TLogFile::LineTime(QByteArrayView(bytes).sliced(lineStart, end - lineStart));
        if (stamp.isValid()) {
            if (stamp < since)
                break;
            start = lineStart;
        }
        end = lineStart;
    }
    return start;
}

// A lock of an open log file (flock): shared while a line is appended,
// exclusive while the log is rewritten. Where the file system keeps no
// such locks the work goes on without one.
class LogFileLock {
public:
    LogFileLock(int fd, int how) : fd_(fd) {
        while (::flock(fd_, how) != 0 && errno == EINTR) {
        }
    }
    ~LogFileLock() { ::flock(fd_, LOCK_UN); }
    LogFileLock(const LogFileLock&) = delete;
    LogFileLock& operator=(const LogFileLock&) = delete;

private:
    int fd_;
};

// Whether the open `file` is still the one at `path`: a rewrite replaces
// the file, and what is written to the old one afterwards is lost.
bool stillTheLogAt(const QFile& file, const QString& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(file.handle(), &open) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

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

QString TLogFile::DateTimeText() { return plat::clock().now().toString(kDateTimeFormat); }

QDateTime TLogFile::LineTime(QByteArrayView line) {
    const qsizetype end = line.indexOf("  ");
    return end < 0 ? QDateTime() : dateTimeOf(line.first(end));
}

QDateTime TLogFile::HeaderTime(QByteArrayView line) {
    const qsizetype dash = line.lastIndexOf(" - ");
    if (dash < 0)
        return QDateTime();
    return dateTimeOf(line.sliced(dash + 3).trimmed());
}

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
    const bool written = appendLine(line.toUtf8() + LineEnd);
    if (openedHere)
        Close();
    if (!written)
        throw plat::IoError("I/O error writing " + FullFileName());
}

bool TLogFile::appendLine(const QByteArray& bytes) {
    const QString path = FullFileName();
    // A log replaced again at each try is given up after a few.
    for (int attempt = 0; attempt < 3; ++attempt) {
        {
            const LogFileLock shared(file_->handle(), LOCK_SH);
            if (stillTheLogAt(*file_, path))
                return file_->write(bytes) == bytes.size() && file_->flush();
        }
        Close();
        Open(QStringLiteral("Log File"));
    }
    return false;
}

void (*TLogFile::WhileRewriting)(const QString& path) = nullptr;

void TLogFile::rewrite(const std::function<bool(QByteArray&)>& change) {
    const QString path = FullFileName();
    for (int attempt = 0; attempt < 3; ++attempt) {
        QFile log(path);
        QString refusal;
        if (!plat::OpenPlainFile(log, QIODevice::ReadWrite, &refusal))
            throw plat::IoError("I/O error reading " + path + ": " + refusal);
        const LogFileLock exclusive(log.handle(), LOCK_EX);
        // Another process rewrote it while this one waited: the new one is read.
        if (!stillTheLogAt(log, path))
            continue;
        QByteArray bytes = log.readAll();
        if (log.error() != QFileDevice::NoError)
            throw plat::IoError("I/O error reading " + path + ": " + log.errorString());
        if (!change(bytes))
            return;
        if (WhileRewriting)
            WhileRewriting(path);
        saveBytes(path, bytes);
        return;
    }
    throw plat::IoError("I/O error rewriting " + path + ": other processes keep replacing it");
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
    if (!side.open(QIODevice::ReadOnly))
        throw plat::IoError("I/O error reading " + side.fileName());
    QStringList pending;
    while (!side.atEnd()) {
        QByteArray l = side.readLine();
        while (l.endsWith('\n') || l.endsWith('\r'))
            l.chop(1);
        pending.prepend(QString::fromUtf8(l));
    }
    side.close();
    rewrite([&pending](QByteArray& bytes) {
        QStringList lines = pending;
        for (QByteArray l : bytes.split('\n')) {
            if (l.endsWith('\r'))
                l.chop(1);
            lines << QString::fromUtf8(l);
        }
        if (lines.size() > pending.size() && lines.last().isEmpty())
            lines.removeLast();
        bytes.clear();
        for (const QString& l : lines)
            bytes += l.toUtf8() + LineEnd;
        return true;
    });
    side.remove();
}

void TLogFile::TrimToNewest(qint64 maxBytes, const QDateTime& keepSince) {
    MergePendingLines();
    if (!QFileInfo::exists(FullFileName()))
        return;
    rewrite([maxBytes, keepSince](QByteArray& bytes) {
        if (bytes.size() <= maxBytes)
            return false;
        // The header line ("Log File - <date and time>") stays in front of
        // what is kept: the log still says what it is and since when.
        const qsizetype header = headerLineEnd(bytes);
        // The newest lines that fit beside it: from the start of the first
        // whole line within the size, so no line is cut.
        qsizetype from = bytes.size() - std::max<qint64>(maxBytes - header, 0);
        if (from > 0 && bytes[from - 1] != '\n') {
            const qsizetype lineEnd = bytes.indexOf('\n', from);
            from = lineEnd < 0 ? bytes.size() : lineEnd + 1;
        }
        if (keepSince.isValid())
            from = std::min(from, startOfLinesSince(bytes, keepSince));
        if (from <= header)
            return false;
        bytes.remove(header, from - header);
        return true;
    });
}
