/*
 * The guard is an open descriptor: tryAcquire locks the file and keeps it in fd_, and the
 * destructor closes it, which drops the lock.
 */
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plat {

QString runtimeFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    return dir;
}

SingleInstance::SingleInstance(const QString& name) : path_(runtimeFolder() + "/" + name + ".lock") {}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool SingleInstance::tryAcquire() {
    // flock treats a second open of the file as a rival even within one process, so a repeated
    // call must stop here.
    if (fd_ >= 0)
        return true;
    // Not handed to the programs this one starts: the guard ends with it.
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    int taken;
    do {
        // A held lock fails at once with EWOULDBLOCK; only a call interrupted by a signal is
        // repeated.
        taken = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (taken != 0 && errno == EINTR);
    if (taken != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

QString SingleInstance::lockPath() const { return path_; }

} // namespace plat
