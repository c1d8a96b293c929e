#include "platform/SystemInfo.h"

#include <QStandardPaths>
#include <QSysInfo>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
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

QString localHostName() { return QSysInfo::machineHostName(); }

QString localIpAddress() {
    ifaddrs* interfaces = nullptr;
    QString found;
    if (::getifaddrs(&interfaces) == 0) {
        for (const ifaddrs* i = interfaces; i && found.isEmpty(); i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
                continue;
            const in_addr address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr;
            if ((ntohl(address.s_addr) >> 24) != 127)
                found = QString::fromLatin1(::inet_ntoa(address));
        }
        ::freeifaddrs(interfaces);
    }
    return found.isEmpty() ? QStringLiteral("127.0.0.1") : found;
}

} // namespace plat
