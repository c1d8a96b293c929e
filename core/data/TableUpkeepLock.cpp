#include "core/data/TableUpkeepLock.h"

#include "platform/IoError.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>
#include <chrono>
#include <sys/time.h>

const char* const TableUpkeepLock::FileName = "TABLES.LCK";
const char* const TableUpkeepLock::WaitText = "Another station is updating the tables…";

TableUpkeepLock::TableUpkeepLock(const QString& dataFolder)
    : path_(QDir(dataFolder).absoluteFilePath(QString::fromLatin1(FileName))) {
    lock_ = std::make_unique<QLockFile>(path_);
    // On this machine a dead holder makes the lock stale at once; a holder on
    // another machine renews the file's time while it lives.
    lock_->setStaleLockTime(StaleAfterMs);
}

TableUpkeepLock::~TableUpkeepLock() { release(); }

QString TableUpkeepLock::holder() const {
    qint64 pid = 0;
    QString host, app;
    if (!lock_->getLockInfo(&pid, &host, &app))
        return QString();
    return QStringLiteral("machine %1, process %2").arg(host.isEmpty() ? QStringLiteral("?") : host).arg(pid);
}

void TableUpkeepLock::acquire(const std::function<void(const QString&, const QString&)>& onWait,
                              const std::function<void()>& idle) {
    if (held_)
        return;
    bool told = false;
    for (;;) {
        if (lock_->tryLock(0))
            break;
        switch (lock_->error()) {
        case QLockFile::LockFailedError:
            break; // held by a live station (an abandoned lock is taken over by tryLock)
        case QLockFile::PermissionError:
            throw plat::IoError(QStringLiteral("The lock file %1 cannot be made: the folder cannot be written.")
                                    .arg(QDir::toNativeSeparators(path_)));
        default:
            throw plat::IoError(
                QStringLiteral("The lock file %1 cannot be made: the folder is missing or its disk is full.")
                    .arg(QDir::toNativeSeparators(path_)));
        }
        if (!told) {
            told = true;
            if (onWait)
                onWait(QString::fromUtf8(WaitText), holder());
        }
        if (idle)
            idle();
        QThread::msleep(100);
    }
    held_ = true;
    startRenewing();
}

void TableUpkeepLock::release() {
    if (!held_)
        return;
    stopRenewing();
    lock_->unlock();
    held_ = false;
}

void TableUpkeepLock::startRenewing() {
    stop_ = false;
    const QByteArray file = QFile::encodeName(path_);
    renewer_ = std::thread([this, file] {
        std::unique_lock<std::mutex> l(mutex_);
        while (!wake_.wait_for(l, std::chrono::milliseconds(RenewEveryMs), [this] { return stop_.load(); }))
            ::utimes(file.constData(), nullptr); // the file's time says the holder lives
    });
}

void TableUpkeepLock::stopRenewing() {
    {
        std::lock_guard<std::mutex> l(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (renewer_.joinable())
        renewer_.join();
}
