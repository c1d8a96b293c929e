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
    // 200 dpi, or the nearest offered above it (the largest when none is).
    static int Resolution(const plat::ScannerCaps& caps);

    // The batch for a scan with `settings`: duplex source when asked for and
    // offered, else a feeder, else the device's own (one page); "Lineart" or
    // "Binary", else Gray at depth 1, else 8-bit Gray (also for devices named
    // "PaperStream").
    static plat::ScanRequest PlanBatch(const QString& deviceName, const QString& entryText,
                                       const plat::ScannerCaps& caps, bool duplex);

    // What the clerk may change in the scanner settings dialog before a scan.
    struct ScanChoice {
        QString source, mode;
        int resolution = 0;
        int brightness = 0, contrast = 0, threshold = 0;
    };
    // The dialog's starting values: the planned batch and the device's own
    // brightness, contrast and threshold.
    static ScanChoice ChoiceOf(const plat::ScanRequest& planned, const plat::ScannerCaps& caps);
    // The batch with the clerk's choice: a feeder source scans until the
    // feeder is empty; another mode than the planned one scans at the
    // device's own depth; brightness, contrast and threshold are set only
    // where the device offers them.
    static plat::ScanRequest ApplyChoice(const plat::ScanRequest& planned, const plat::ScannerCaps& caps,
                                         const ScanChoice& choice);
};
