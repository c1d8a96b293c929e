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

// The name of this station among those sharing a data root: the machine's
// host name (one program runs on a machine at a time), or $PLOVAN_STATION
// where one machine stands for several stations (tests). Letters, digits,
// ".", "-" and "_" only; "station" when there is nothing else.
QString stationName();

} // namespace plat
