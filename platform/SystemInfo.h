#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace plat {

// The 32-bit identity of the root filesystem, standing in for the volume
// serial number of the system drive; empty when it cannot be read.
std::optional<std::uint32_t> rootVolumeSerial();

// The common application-data folder: $PLOVAN_COMMON_DATA when set, else the
// user's generic data folder. Empty when neither can be had.
QString commonAppDataFolder();

// The host name and first non-loopback IPv4 address of this machine.
QString localHostName();
QString localIpAddress();

} // namespace plat
