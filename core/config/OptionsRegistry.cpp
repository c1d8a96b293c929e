#include "core/config/OptionsRegistry.h"

#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"

#include <QFileInfo>

OptionsEntries& OptionsRegistry() {
    static OptionsEntries entries;
    return entries;
}

namespace {
QString stateFormIni() { return AppPaths ? AppPaths->DataRoot + QStringLiteral("DMVFormsCfg.Ini") : QString(); }

bool readOption(const char* key) {
    const QString file = stateFormIni();
    if (file.isEmpty() || !QFileInfo::exists(file)) return false;
    TQELIniFile ini(0, QString(), file);
    return ini.ReadBool(QStringLiteral("Options"), QLatin1String(key), false);
}

void writeOption(const char* key, bool value) {
    const QString file = stateFormIni();
    if (file.isEmpty()) return;
    TQELIniFile ini(0, QString(), file);
    ini.WriteBool(QStringLiteral("Options"), QLatin1String(key), value);
}
} // namespace

bool StateFormPrintOnCompletion() {
    const auto& e = OptionsRegistry();
    return e.printOnCompletion ? e.printOnCompletion() : readOption("PrintOnCompletion");
}

void SetStateFormPrintOnCompletion(bool value) {
    const auto& e = OptionsRegistry();
    if (e.setPrintOnCompletion)
        e.setPrintOnCompletion(value);
    else
        writeOption("PrintOnCompletion", value);
}

bool StateFormShowConfigOnPrint() {
    const auto& e = OptionsRegistry();
    return e.showConfigOnPrint ? e.showConfigOnPrint() : readOption("ShowConfigOnPrint");
}

void SetStateFormShowConfigOnPrint(bool value) {
    const auto& e = OptionsRegistry();
    if (e.setShowConfigOnPrint)
        e.setShowConfigOnPrint(value);
    else
        writeOption("ShowConfigOnPrint", value);
}

