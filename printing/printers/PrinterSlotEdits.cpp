/*
 * Holds edits to printer slots until they are committed. A slot is read on first use into two
 * equal copies, stored and edited; the setters touch only the edited one, and commit() writes the
 * fields in which the two differ. An empty path selects the program's own settings throughout.
 */
#include "printing/printers/PrinterSlotEdits.h"

#include "printing/printers/PrintWithoutPrinter.h"
#include "printing/printers/PrinterCatalogue.h"
#include "printing/printers/TWOXPrinterSetting.h"

#include <memory>

PrinterSlotEdits::PrinterSlotEdits(QString iniPath) : iniPath_(std::move(iniPath)) {}

PrinterSlotEdits::Entry& PrinterSlotEdits::entry(int slot) {
    auto it = slots_.find(slot);
    if (it != slots_.end())
        return it->second;
    const TWOXPrinterSetting s = iniPath_.isEmpty() ? TWOXPrinterSetting(slot) : TWOXPrinterSetting(slot, iniPath_);
    Values v;
    v.printer = s.PrinterName();
    // An empty name counts as installed, so a slot that names no printer is not shown as missing
    // one.
    v.printerInstalled = v.printer.isEmpty() || printerCatalogue().indexOf(v.printer) >= 0;
    v.paperBin = s.PaperIndex();
    // Other slots keep the defaults in both copies, and setAdjustments() ignores them, so these
    // fields never differ there.
    if (HasAdjustments(slot)) {
        v.paperLength = s.PaperLength();
        v.topMargin = s.TopMargin();
        v.leftMargin = s.LeftMargin();
    }
    // 2 stands for PDF files and 1 for the screen; commit() turns 0 back into no answer.
    if (const auto answer = PrintWithoutPrinter::StoredAnswer(slot, iniPath_))
        v.withoutPrinter = *answer == PrintWithoutPrinter::Output::PdfFile ? 2 : 1;
    return slots_.emplace(slot, Entry{v, v}).first->second;
}

const PrinterSlotEdits::Values& PrinterSlotEdits::values(int slot) { return entry(slot).edited; }

void PrinterSlotEdits::setPrinter(int slot, const QString& printer) {
    Values& v = entry(slot).edited;
    v.printer = printer;
    v.printerInstalled = printer.isEmpty() || printerCatalogue().indexOf(printer) >= 0;
}

void PrinterSlotEdits::setWithoutPrinter(int slot, int answer) { entry(slot).edited.withoutPrinter = answer; }

void PrinterSlotEdits::setPaperBin(int slot, int bin) { entry(slot).edited.paperBin = bin; }

void PrinterSlotEdits::setAdjustments(int slot, int paperLength, int topMargin, int leftMargin) {
    if (!HasAdjustments(slot))
        return;
    Values& v = entry(slot).edited;
    v.paperLength = paperLength;
    v.topMargin = topMargin;
    v.leftMargin = leftMargin;
}

// Looks the slot up without loading it, since a slot never used has no edits. A bin changed from 7
// to 2 and back to 7 counts as unchanged. printerInstalled is left out because it follows from the
// printer's name.
bool PrinterSlotEdits::changed(int slot) const {
    const auto it = slots_.find(slot);
    if (it == slots_.end())
        return false;
    const Values& a = it->second.stored;
    const Values& b = it->second.edited;
    return a.printer != b.printer || a.paperBin != b.paperBin || a.paperLength != b.paperLength ||
           a.topMargin != b.topMargin || a.leftMargin != b.leftMargin || a.withoutPrinter != b.withoutPrinter;
}

void PrinterSlotEdits::commit() {
    for (auto& [slot, e] : slots_) {
        if (!changed(slot))
            continue;
        TWOXPrinterSetting s = iniPath_.isEmpty() ? TWOXPrinterSetting(slot) : TWOXPrinterSetting(slot, iniPath_);
        const Values& a = e.stored;
        const Values& b = e.edited;
        // Each field is compared on its own, so changing the bin alone calls no other setter.
        if (a.printer != b.printer)
            s.SetPrinterName(b.printer);
        if (a.paperBin != b.paperBin)
            s.SetPaperIndex(b.paperBin);
        if (a.paperLength != b.paperLength)
            s.SetPaperLength(b.paperLength);
        if (a.topMargin != b.topMargin)
            s.SetTopMargin(b.topMargin);
        if (a.leftMargin != b.leftMargin)
            s.SetLeftMargin(b.leftMargin);
        if (a.withoutPrinter != b.withoutPrinter)
            PrintWithoutPrinter::StoreAnswer(slot,
                                             b.withoutPrinter == 0   ? std::nullopt
                                             : b.withoutPrinter == 2 ? std::optional(PrintWithoutPrinter::Output::PdfFile)
                                                                     : std::optional(PrintWithoutPrinter::Output::Screen),
                                             iniPath_);
        // Makes the written values the new baseline, so a second commit() writes nothing. If a
        // write above throws, this is not reached and the slot still counts as changed.
        e.stored = e.edited;
    }
}
