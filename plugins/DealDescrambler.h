#pragma once

#include <QByteArray>
#include <QString>

// The descrambler of dealer deal files: an XOR with a key chosen by the file's
// extension. The same scheme serves the plug-ins and the program's XML import.
//
// ".REY": the first 12 bytes are a head that stays as it is; the key is each
//         head byte plus kReyOffset (mod 256); the XOR starts after the head.
// ".ADP": the fixed 17-byte key kAdpKey, from byte 0 (only when `fixedAdpKey`;
//         otherwise an ".ADP" file takes the file-name key).
// other:  the file's name without folder (extension included), ASCII
//         upper-cased when `keyUpper`, then reversed; from byte 0.
//
// The constants are this system's own: files scrambled by other systems with
// other constants do not come out readable.
namespace DealDescrambler {

inline constexpr int kReyHeadSize = 12;
inline constexpr unsigned char kReyOffset = 0x5B;
inline constexpr unsigned char kAdpKey[17] = {0x3A, 0xC5, 0x71, 0x0E, 0x9D, 0x42, 0xB8, 0x27, 0x6F,
                                              0xE1, 0x14, 0x8C, 0x53, 0xDA, 0x09, 0xA6, 0x7B};

// The key and the first byte the XOR applies to, for `data` of the deal file
// `fileName` (a path or a bare name).
QByteArray keyFor(const QByteArray& data, const QString& fileName, bool keyUpper, bool fixedAdpKey,
                  qsizetype* start);

// Descrambles (or scrambles: the XOR is its own inverse) `data` in place.
void apply(QByteArray& data, const QString& fileName, bool keyUpper = true, bool fixedAdpKey = true);

} // namespace DealDescrambler
