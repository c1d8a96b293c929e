#include "platform/SystemInfo.h"

#include <QStandardPaths>
#include <QSysInfo>

#include <sys/statvfs.h>

namespace plat {

std::optional<std::uint32_t> rootVolumeSerial() {
    struct statvfs info {};
    if (::statvfs("/", &info) != 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(info.f_fsid & 0xFFFFFFFFu);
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
    name.removeIf([](QChar c) { return !(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'_'; });
    return name.isEmpty() ? QStringLiteral("station") : name.left(64);
}

} // namespace plat
