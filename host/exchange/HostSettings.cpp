/*
 * Reads and writes the host exchange's settings by key through the configuration store, without
 * caching any. Readers fall back to defaults while the program's folders and store are not yet set
 * up, and to a temporary TGlobal while no global settings object exists.
 */
#include "host/exchange/HostSettings.h"

#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/config/TStringLibrary.h"

#include <QDir>

namespace {

// Before the folders are known there is no store: the defaults hold.
QString readText(const char* key, const QString& def) {
    // Either pointer is enough to go to the store; only when both are null does the default
    // answer.
    if (!AppPaths && !ConfigIni)
        return def;
    return ConfigIniFile()->ReadValue(QLatin1String(key), ivString, def).toString();
}

void writeText(const char* key, const QString& value) {
    ConfigIniFile()->WriteValue(QLatin1String(key), value, ivString);
}

} // namespace

QString HostLinkKind() { return readText("HostLink", QStringLiteral("StandIn")).trimmed(); }
void SetHostLinkKind(const QString& kind) { writeText("HostLink", kind); }
bool HostLinkIsStandIn() { return HostLinkKind().compare(QLatin1String("None"), Qt::CaseInsensitive) != 0; }

QString HostStandInFolder() {
    const QString def = AppPaths ? AddBackslash(AppPaths->Vorcom32Dir) + "StandIn"
                                 : QDir::tempPath() + "/plovan-host-standin";
    const QString folder = readText("HostStandInFolder", def).trimmed();
    // A stored value that is blank after trimming would name no folder, so it counts as unset.
    return folder.isEmpty() ? def : folder;
}
void SetHostStandInFolder(const QString& folder) { writeText("HostStandInFolder", folder); }

QString HostAppCredential() { return Settings ? Settings->HostApplicationCode() : TGlobal().HostApplicationCode(); }
void SetHostAppCredential(const QString& value) {
    Settings ? Settings->SetHostApplicationCode(value) : TGlobal().SetHostApplicationCode(value);
}

QString HostUserID() {
    if (Settings)
        return Settings->UserID();
    // The station's own user, as the settings read it, once there is a store.
    return !AppPaths && !ConfigIni ? QString() : TGlobal().UserID();
}
