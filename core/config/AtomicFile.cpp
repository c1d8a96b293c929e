#include "core/config/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString why(const char* step, const QString& path, int err) {
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(step), path, QString::fromLocal8Bit(std::strerror(err)));
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

void syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

AtomicFile::AtomicFile(const QString& path) : path_(path) {
    // A link is followed: the file it points to is replaced, the link stays.
    const QFileInfo info(path);
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        path_ = info.canonicalFilePath();
}

AtomicFile::~AtomicFile() {
    if (!tempName_.isEmpty())
        ::unlink(tempName_.constData());
}

bool AtomicFile::Write(const QByteArray& bytes) {
    error_.clear();
    if (!tempName_.isEmpty()) {
        ::unlink(tempName_.constData());
        tempName_.clear();
    }
    // A file this process may not write is left alone, although the folder
    // would let a rename replace it.
    const QByteArray target = QFile::encodeName(path_);
    if (::access(target.constData(), F_OK) == 0 && ::access(target.constData(), W_OK) != 0) {
        error_ = why("Cannot write", path_, errno);
        return false;
    }
    QByteArray name = target + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error_ = why("Cannot create a temporary file for", path_, errno);
        return false;
    }
    tempName_ = name;
    // mkostemp makes the file private; give it the target's permissions, or
    // those a newly created file gets.
    struct stat st {};
    mode_t mode;
    if (::stat(target.constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        error_ = why("Cannot write", path_, errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error_ = why("Cannot write", path_, errno);
        return false;
    }
    return true;
}

bool AtomicFile::Commit() {
    if (tempName_.isEmpty()) {
        if (error_.isEmpty())
            error_ = QStringLiteral("Nothing was written for ") + path_;
        return false;
    }
    const QByteArray target = QFile::encodeName(path_);
    if (::rename(tempName_.constData(), target.constData()) != 0) {
        error_ = why("Cannot replace", path_, errno);
        return false; // the destructor removes the temporary file
    }
    tempName_.clear();
    syncFolder(QFile::encodeName(QFileInfo(path_).absolutePath()));
    return true;
}

bool AtomicFile::Replace(const QString& path, const QByteArray& bytes, QString* error) {
    AtomicFile file(path);
    const bool ok = file.Write(bytes) && file.Commit();
    if (!ok && error)
        *error = file.Error();
    return ok;
}
