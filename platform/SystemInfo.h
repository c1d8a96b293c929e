#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace plat {

// The 32-bit identity of the root filesystem, standing in for the volume
// serial number of the system drive; empty when it cannot be read.
std::optional<std::uint32_t> rootVolumeSerial();

// Whether the folder lies on a local disk whose filesystem refuses a write
// it has no room for at the write itself (ext2/3/4, XFS, Btrfs, tmpfs). A
// network share, or a filesystem not known here, may tell a full disk only
// when the data is flushed to it.
bool fullDiskToldAtWrite(const QString& folder);

// The common application-data folder: $PLOVAN_COMMON_DATA when set, else the
// user's generic data folder. Empty when neither can be had.
QString commonAppDataFolder();

// The name of this station among those sharing a data root: the machine's
// host name (one program runs on a machine at a time), or $PLOVAN_STATION
// where one machine stands for several stations (tests). Letters, digits,
// ".", "-" and "_" only; "station" when there is nothing else.
QString stationName();

} // namespace plat
