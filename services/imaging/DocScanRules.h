#pragma once

#include "platform/Scanner.h"
#include "services/imaging/TDocImageSetting.h"

// The choices a scan makes of what a device offers: how devices are named in
// the lists, the source, the black-and-white mode and the resolution.
class DocScanRules {
public:
    // "vendor model"; the device name in brackets only when two entries would
    // be alike.
    static QStringList EntryTexts(const QList<plat::ScannerDevice>& devices);
    // The index of the entry whose text is `name` (-1: none or empty).
    static int FindEntry(const QList<plat::ScannerDevice>& devices, const QString& name);

    static bool IsFeederSource(const QString& source);
    static bool IsDuplexSource(const QString& source);
    static bool SupportsDuplex(const plat::ScannerCaps& caps);
    static bool HasFeeder(const plat::ScannerCaps& caps);
    // 200 dpi, or the nearest offered above it (the largest when none is).
    static int Resolution(const plat::ScannerCaps& caps);

    // The batch for a scan with `settings`: duplex source when asked for and
    // offered, else a feeder, else the device's own (one page); "Lineart" or
    // "Binary", else Gray at depth 1, else 8-bit Gray (also for devices named
    // "PaperStream").
    static plat::ScanRequest PlanBatch(const QString& deviceName, const QString& entryText,
                                       const plat::ScannerCaps& caps, bool duplex);
};
