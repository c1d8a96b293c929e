/*
 * Locates the scanner INI below a data root and reads it into a plain settings object, which keeps
 * its defaults when the section or the scanner name is absent.
 */
#include "services/imaging/TDocImageSetting.h"

#include "core/config/TQELIniFile.h"
#include "platform/CiPath.h"

QString TDocImageSetting::IniPath(const QString& baseDir) {
    return plat::ciPath((baseDir.endsWith(u'/') ? baseDir : baseDir + u'/') + QStringLiteral("DOCIMAGESCAN.INI"));
}

TDocImageSetting TDocImageSetting::Load(const QString& baseDir) {
    TDocImageSetting s;
    TQELIniFile ini(0, QString(), IniPath(baseDir));
    const QString section = QStringLiteral("SCANNER");
    if (!ini.SectionExists(section))
        return s;
    const QString name = ini.ReadString(section, QStringLiteral("NAME"), QString());
    if (name.isEmpty())
        return s;
    const auto flag = [&](const char* key) {
        // Text that is not a number counts as off: "1" and "-1" give true, "0" and "yes" give
        // false.
        bool ok = false;
        const int v = ini.ReadString(section, QLatin1String(key), QStringLiteral("0")).trimmed().toInt(&ok);
        return ok && v != 0;
    };
    s.Name = name;
    s.DuplexScan = flag("DUPLEXSCAN");
    s.ShowScannerDialog = flag("SHOWSCANNERDIALOG");
    bool ok = false;
    const int place = ini.ReadString(section, QStringLiteral("INSERTIMAGEPLACE"), QStringLiteral("4")).trimmed().toInt(&ok);
    // Just text that is no number falls back to 4; a number is kept as it stands.
    s.InsertImagePlace = ok ? place : 4;
    return s;
}
