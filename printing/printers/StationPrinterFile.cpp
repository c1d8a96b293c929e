/*
 * Looks a key up in the station's own section first and in the shared one second, while writes go
 * to the own section alone and leave the shared values as they are.
 */
#include "printing/printers/StationPrinterFile.h"

#include "core/config/TGlobal.h"
#include "core/config/TQELIniFile.h"
#include "printing/printers/TWOXPrinterSetting.h"

StationPrinterFile::StationPrinterFile(const QString& iniPath)
    : iniPath_(iniPath.isEmpty() ? TWOXPrinterSetting::DefaultIniPath() : iniPath) {}

QString StationPrinterFile::OwnSection(const QString& section) {
    return TGlobal::StationSection() + QLatin1Char(' ') + section;
}

std::optional<QString> StationPrinterFile::Value(const QString& section, const QString& key) const {
    if (iniPath_.isEmpty())
        return std::nullopt;
    TQELIniFile ini(0, QString(), iniPath_);
    // The key's presence decides, not its text: an own key stored empty ends the search and
    // returns an empty string rather than nullopt.
    for (const QString& from : {OwnSection(section), section})
        if (ini.KeyExists(from, key))
            return ini.ReadString(from, key, QString());
    return std::nullopt;
}

void StationPrinterFile::SetValue(const QString& section, const QString& key, const QString& value) {
    if (!iniPath_.isEmpty())
        TQELIniFile(0, QString(), iniPath_).WriteString(OwnSection(section), key, value);
}
