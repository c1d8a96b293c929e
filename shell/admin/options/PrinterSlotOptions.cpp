/*
 * Merges two places that may hold a printer slot's values. Load prefers an old key that exists
 * over the slot object, and Store writes to the slot object and then deletes the old keys, so that
 * the next Load takes the slot's own values. Both get the key names from OldKey, which keeps
 * reading and deleting in step.
 */
#include "shell/admin/options/PrinterSlotOptions.h"

#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "printing/printers/TWOXPrinterSetting.h"

namespace PrinterSlotOptions {
namespace {
// Indexed by the slot number itself, so entry 0 is a filler for slots that count from 1.
const char* const kPrefix[7] = {"", "ReportPrinter", "RegCertPrinter", "GraphicsPrinter", "LaserRegCertPrinter",
                                "TempTagPrinter", "RegSalvCertPrinter"};
const char* const kSuffix[4] = {"Name", "AdjTop", "AdjLeft", "AdjHeight"};
const QString kApp = QStringLiteral("APPLICATION");
} // namespace

bool HasAdjustments(int slot) { return slot == 2 || slot == 3 || slot == 5 || slot == 6; }

// An empty result means there is no such key, and Store skips it. Slot 2 with which 1 gives
// "RegCertPrinterAdjTop"; slot 1 with which 1 gives an empty string.
QString OldKey(int slot, int which) {
    if (slot < 1 || slot > 6 || which < 0 || which > 3) return {};
    if (which > 0 && !HasAdjustments(slot)) return {};
    return QLatin1String(kPrefix[slot]) + QLatin1String(kSuffix[which]);
}

Values Load(int slot) {
    TWOXPrinterSetting* s = GetPrinterSetting(slot);
    TQELIniFile* ini = ConfigIniFile();
    Values v;
    const QString printerKey = OldKey(slot, 0);
    // The key's presence decides, not its content: a key that exists with an empty name still
    // hides the slot's printer name.
    v.printer = ini->KeyExists(kApp, printerKey) ? ini->ReadString(kApp, printerKey, QString()) : s->PrinterName();
    v.paperBin = s->PaperIndex();
    if (HasAdjustments(slot)) {
        const auto adj = [&](int which, int slotValue) {
            const QString key = OldKey(slot, which);
            return ini->KeyExists(kApp, key) ? ini->ReadInteger(kApp, key, 0) : slotValue;
        };
        v.top = adj(1, s->TopMargin());
        v.left = adj(2, s->LeftMargin());
        v.height = adj(3, s->PaperLength());
    }
    return v;
}

void Store(int slot, const Values& v) {
    TWOXPrinterSetting* s = GetPrinterSetting(slot);
    // No printer chosen (none installed, none stored): the slot keeps what
    // it holds rather than turning into an explicitly undefined printer.
    if (!v.printer.isEmpty())
        s->SetPrinterName(v.printer);
    s->SetPaperIndex(v.paperBin);
    if (HasAdjustments(slot)) {
        s->SetTopMargin(v.top);
        s->SetLeftMargin(v.left);
        s->SetPaperLength(v.height);
    }
    TQELIniFile* ini = ConfigIniFile();
    // Deleted last, so an exception from a setter above leaves the old values in place for the
    // next Load.
    for (int which = 0; which < 4; ++which) {
        const QString key = OldKey(slot, which);
        if (!key.isEmpty()) ini->DeleteValue(key);
    }
}

void LogLoadError(int slot, const QString& message) {
    if (!AppPaths) return;
    try {
        TLogFile log(AppPaths->LogsDir, QStringLiteral("Error.log"));
        log.WriteEntry(QStringLiteral("Options: printer slot %1 not loaded: %2").arg(slot).arg(message),
                       TLogLevel::Error);
    } catch (...) {
        // the error log itself cannot be written: nothing more to do
    }
}

} // namespace PrinterSlotOptions
