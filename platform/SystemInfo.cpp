/*
 * Asks the system, the environment and Qt about the machine the program runs on. The two
 * filesystem queries turn a failed call into an empty or false result instead of an error, and the
 * two text queries let an environment variable win over what the system reports.
 */
#include "platform/SystemInfo.h"

#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>

namespace plat {

std::optional<std::uint32_t> rootVolumeSerial() {
    struct statvfs info {};
    if (::statvfs("/", &info) != 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(info.f_fsid & 0xFFFFFFFFu);
}

bool fullDiskToldAtWrite(const QString& folder) {
    struct statfs info {};
    if (::statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    // Each reserves the blocks of a write as it is made.
    switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC: // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        return true;
    default:
        return false;
    }
}

QString commonAppDataFolder() {
    const QString fromEnv = qEnvironmentVariable("PLOVAN_COMMON_DATA");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString stationName() {
    QString name = qEnvironmentVariable("PLOVAN_STATION");
    if (name.isEmpty())
        name = QSysInfo::machineHostName();
    // Letters outside ASCII go too: "Büro 2" becomes "Bro2". The environment's value passes the
    // same filter, so it can end up empty as well.
    name.removeIf([](QChar c) { return !(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'_'; });
    return name.isEmpty() ? QStringLiteral("station") : name.left(64);
}

} // namespace plat
