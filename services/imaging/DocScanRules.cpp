/*
 * Turns what a scanner reports into a concrete scan request. Devices get display texts that also
 * serve to find them again, PlanBatch picks source, mode, depth and resolution from the
 * capabilities, and ChoiceOf and ApplyChoice carry that plan into a settings dialog and back. The
 * functions work from their arguments alone and share no state.
 */
#include "services/imaging/DocScanRules.h"

#include <algorithm>

QStringList DocScanRules::EntryTexts(const QList<plat::ScannerDevice>& devices) {
    QStringList plain;
    // The plain texts are gathered first because the second loop needs the whole list to see
    // duplicates. Two devices that both read "V M", named a and b, become "V M (a)" and "V M (b)".
    for (const plat::ScannerDevice& d : devices)
        plain << (d.vendor + QLatin1Char(' ') + d.model).trimmed();
    QStringList texts;
    for (int i = 0; i < devices.size(); ++i)
        texts << (plain.count(plain[i]) > 1 ? plain[i] + QStringLiteral(" (") + devices[i].name + QLatin1Char(')')
                                            : plain[i]);
    return texts;
}

int DocScanRules::FindEntry(const QList<plat::ScannerDevice>& devices, const QString& name) {
    // The comparison is with the full entry text, brackets included, so a name matches only while
    // the device list yields the same text.
    return name.isEmpty() ? -1 : int(EntryTexts(devices).indexOf(name));
}

bool DocScanRules::IsDuplexSource(const QString& source) { return source.contains(QLatin1String("Duplex"), Qt::CaseInsensitive); }

bool DocScanRules::IsFeederSource(const QString& source) {
    return IsDuplexSource(source) || source.contains(QLatin1String("ADF"), Qt::CaseInsensitive) ||
           source.contains(QLatin1String("Feeder"), Qt::CaseInsensitive);
}

bool DocScanRules::SupportsDuplex(const plat::ScannerCaps& caps) {
    return std::any_of(caps.sources.begin(), caps.sources.end(), IsDuplexSource);
}

int DocScanRules::Resolution(const plat::ScannerCaps& caps) {
    if (caps.resolutions.isEmpty())
        return 200;
    // A range holds its lowest and highest value: 50 to 600 gives 200, 300 to 600 gives 300, 50 to
    // 150 gives 150.
    if (caps.resolutionIsRange && caps.resolutions.size() >= 2)
        return qBound(caps.resolutions[0], 200, caps.resolutions[1]);
    // The list need not arrive in order: 600, 100, 300 yields 300, while 150, 75 falls through to
    // 150.
    QList<int> sorted = caps.resolutions;
    std::sort(sorted.begin(), sorted.end());
    for (int r : sorted)
        if (r >= 200)
            return r;
    return sorted.last();
}

plat::ScanRequest DocScanRules::PlanBatch(const QString& deviceName, const QString& entryText,
                                          const plat::ScannerCaps& caps, bool duplex) {
    plat::ScanRequest r;
    r.device = deviceName;
    const auto pick = [&](auto pred) {
        for (const QString& s : caps.sources)
            if (pred(s))
                return s;
        return QString();
    };
    if (duplex)
        r.source = pick(IsDuplexSource);
    // Duplex sources also count as feeders, hence the exclusion. If the device has just a duplex
    // feeder, the last pick takes it even for a one-sided scan. With no feeder at all the source
    // stays empty and feeder becomes false.
    if (r.source.isEmpty())
        r.source = pick([](const QString& s) { return IsFeederSource(s) && !IsDuplexSource(s); });
    if (r.source.isEmpty())
        r.source = pick(IsDuplexSource);
    r.feeder = IsFeederSource(r.source);
    const bool paperStream = entryText.contains(QLatin1String("PaperStream"), Qt::CaseInsensitive);
    const QString lineart = caps.modes.contains(QLatin1String("Lineart")) ? QStringLiteral("Lineart")
                            : caps.modes.contains(QLatin1String("Binary")) ? QStringLiteral("Binary")
                                                                           : QString();
    const QString gray = caps.modes.contains(QLatin1String("Gray")) ? QStringLiteral("Gray") : QString();
    // Gray at depth 1 also gives black and white, but is used only if the device lists that depth.
    if (!paperStream && !lineart.isEmpty()) {
        r.mode = lineart;
    } else if (!paperStream && !gray.isEmpty() && caps.depths.contains(1)) {
        r.mode = gray;
        r.depth = 1;
    } else {
        r.mode = gray;
        r.depth = caps.depths.contains(8) ? 8 : 0;
    }
    r.resolution = Resolution(caps);
    return r;
}

DocScanRules::ScanChoice DocScanRules::ChoiceOf(const plat::ScanRequest& planned, const plat::ScannerCaps& caps) {
    ScanChoice c;
    c.source = planned.source;
    c.mode = planned.mode;
    c.resolution = planned.resolution;
    c.brightness = caps.brightness;
    c.contrast = caps.contrast;
    c.threshold = caps.threshold;
    return c;
}

plat::ScanRequest DocScanRules::ApplyChoice(const plat::ScanRequest& planned, const plat::ScannerCaps& caps,
                                            const ScanChoice& choice) {
    plat::ScanRequest r = planned;
    r.source = choice.source;
    r.feeder = IsFeederSource(choice.source);
    // The planned depth belongs to the planned mode, so it is dropped when the mode changes.
    if (choice.mode != planned.mode) {
        r.mode = choice.mode;
        r.depth = 0;
    }
    if (choice.resolution > 0)
        r.resolution = choice.resolution;
    r.setBrightness = caps.hasBrightness;
    r.brightness = qBound(caps.brightnessMin, choice.brightness, caps.brightnessMax);
    r.setContrast = caps.hasContrast;
    r.contrast = qBound(caps.contrastMin, choice.contrast, caps.contrastMax);
    r.setThreshold = caps.hasThreshold;
    r.threshold = qBound(caps.thresholdMin, choice.threshold, caps.thresholdMax);
    return r;
}
