#pragma once

#include <QString>

// The six printer slots as the options dialog edits them. A slot's values
// come from the slot file (printing/printers/TWOXPrinterSetting.h), except where an
// old key of the configuration store ([APPLICATION], e.g. ReportPrinterName)
// still holds a value: that value is shown until OK moves it into the slot
// and deletes the old key.
namespace PrinterSlotOptions {

struct Values {
    QString printer;
    int paperBin = -1;
    int top = 0, left = 0, height = 0;
};

// Slots 2, 3, 5 and 6 have adjustment spins.
bool HasAdjustments(int slot);
// The old key names of a slot: printer, top, left, height (the last three
// empty for slots without adjustments).
QString OldKey(int slot, int which);
// Reads a slot; raises on a slot file that cannot be read.
Values Load(int slot);
// Writes a slot and deletes its old keys; an empty printer name leaves the
// slot's printer as stored.
void Store(int slot, const Values& values);
// Writes a failed slot load to Error.log.
void LogLoadError(int slot, const QString& message);

} // namespace PrinterSlotOptions
