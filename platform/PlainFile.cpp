#include "platform/PlainFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

QString KindOfEntry(mode_t mode) {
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

} // namespace plat
