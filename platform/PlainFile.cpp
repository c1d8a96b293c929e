/*
 * Opens and reads files through POSIX descriptors, and checks the entry's type with fstat on the
 * descriptor already open, so what was checked is what gets used even if the path is replaced
 * meanwhile. OpenPlainFile passes its descriptor on to the caller's QFile, while ReadWholeFile
 * closes its own before it returns the contents. ScopedReadFailure enters failures in a table
 * guarded by one mutex, and ReadWholeFile looks there before it touches the disk.
 */
#include "platform/PlainFile.h"

#include <QHash>
#include <QMutex>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

QString KindOfEntry(mode_t mode) {
    // The mask drops the permission bits: 0040755 becomes 0040000, a folder. A regular file would
    // land in the default too, so callers test S_ISREG first.
    switch (mode & S_IFMT) {
    case S_IFDIR: return QStringLiteral("a folder");
    case S_IFIFO: return QStringLiteral("a named pipe");
    case S_IFLNK: return QStringLiteral("a link");
    case S_IFSOCK: return QStringLiteral("a socket");
    case S_IFCHR:
    case S_IFBLK: return QStringLiteral("a device");
    default: return QStringLiteral("no plain file");
    }
}

namespace {

QString notPlainText(mode_t mode) { return QStringLiteral("it is %1, not a plain file").arg(KindOfEntry(mode)); }

int openFlags(QIODevice::OpenMode mode) {
    // O_NOFOLLOW makes a link at the end of the path fail the open, and O_NONBLOCK makes a
    // write-only open of a pipe without a reader fail instead of hang.
    int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    if ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite)
        flags |= O_RDWR | O_CREAT;
    else if (mode & (QIODevice::WriteOnly | QIODevice::Append))
        flags |= O_WRONLY | O_CREAT;
    else
        flags |= O_RDONLY;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    return flags;
}

// Why `native` could not be opened: what lies there when it is no plain
// file (a link, a folder, a named pipe nobody reads), else the system's text.
QString openFailureText(const QByteArray& native, int openErrno) {
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return notPlainText(st.st_mode);
    return QString::fromLocal8Bit(std::strerror(openErrno));
}

} // namespace

bool OpenPlainFile(QFile& file, QIODevice::OpenMode mode, QString* error) {
    const QByteArray native = QFile::encodeName(file.fileName());
    const int fd = ::open(native.constData(), openFlags(mode), 0666);
    if (fd < 0) {
        if (error)
            *error = openFailureText(native, errno);
        return false;
    }
    struct stat st {};
    QString refusal;
    if (::fstat(fd, &st) != 0)
        refusal = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(st.st_mode))
        refusal = notPlainText(st.st_mode);
    if (!refusal.isEmpty()) {
        ::close(fd);
        if (error)
            *error = refusal;
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Emptied here and not by O_TRUNC in the open, so nothing is cut before the entry has proved
    // to be a regular file.
    if (mode & QIODevice::Truncate)
        (void)!::ftruncate(fd, 0);
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

namespace {

QMutex readFailuresLock;
// Callers hold readFailuresLock for as long as they use the table or an iterator into it.
QHash<QString, QString>& readFailures() {
    static QHash<QString, QString> failures;
    return failures;
}

QString systemText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

} // namespace

WholeFile ReadWholeFile(const QString& path) {
    WholeFile file;
    {
        const QMutexLocker lock(&readFailuresLock);
        const auto failure = readFailures().constFind(path);
        if (failure != readFailures().constEnd()) {
            file.result = WholeFile::Unreadable;
            file.error = failure.value();
            return file;
        }
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // The result stays Missing, its default; ENOTDIR means that a part of the path is not a
        // folder.
        if (errno == ENOENT || errno == ENOTDIR)
            return file;
        file.result = WholeFile::Unreadable;
        file.error = systemText(errno);
        return file;
    }
    // Unreadable until the whole file is in: each failure below only has to set the text.
    file.result = WholeFile::Unreadable;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        file.error = systemText(errno);
    } else if (!S_ISREG(st.st_mode)) {
        file.error = notPlainText(st.st_mode);
    } else {
        QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
        qsizetype got = 0;
        for (;;) {
            // Keeps the read from asking for 0 bytes, whose answer of 0 would pass for the end. A
            // 10-byte file fills its buffer, grows it to 4106, then reads 0 and stops.
            if (got == bytes.size())
                bytes.resize(got + 4096); // a file grown since its size was taken
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                file.error = systemText(errno);
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        // Ending early is a failure, ending late is not: 60 bytes of 100 are refused, 120 of 100
        // are kept.
        if (file.error.isEmpty() && got < st.st_size)
            file.error = QStringLiteral("only %1 of its %2 bytes could be read").arg(got).arg(qint64(st.st_size));
        if (file.error.isEmpty()) {
            bytes.resize(got);
            file.result = WholeFile::Read;
            file.bytes = std::move(bytes);
        }
    }
    ::close(fd);
    return file;
}

// The table matches the path as spelled, so ReadWholeFile must be given the same string.
ScopedReadFailure::ScopedReadFailure(const QString& path, const QString& error) : path_(path) {
    const QMutexLocker lock(&readFailuresLock);
    readFailures().insert(path_, error);
}

ScopedReadFailure::~ScopedReadFailure() {
    const QMutexLocker lock(&readFailuresLock);
    readFailures().remove(path_);
}

} // namespace plat
