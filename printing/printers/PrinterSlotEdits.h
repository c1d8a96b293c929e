#pragma once

#include <QString>
#include <map>

// The printer-slot dialog's pending changes. A slot's values are read from
// the slot file when the slot is first shown; the dialog edits them here and
// nothing reaches the file until commit(), which writes only the keys that
// were changed. So looking at a slot never rewrites it (a missing
// `PrinterName`, which means "the current printer", stays missing), and a
// slot whose printer is not installed on this PC keeps that printer unless
// the user picks another.
class PrinterSlotEdits {
public:
    struct Values {
        QString printer;        // as stored (or the current printer when no key)
        bool printerInstalled = true;
        int paperBin = 0;
        int paperLength = 0;
        int topMargin = 0;
        int leftMargin = 0;
        // The station's answer for print-outs of the slot while it has no
        // printer (PrintWithoutPrinter): 0 none kept (asked at the next
        // print-out), 1 the screen, 2 a PDF file.
        int withoutPrinter = 0;
    };

    // `iniPath` empty: the program's slot file.
    explicit PrinterSlotEdits(QString iniPath = QString());

    // The slot's values: the edited ones, else as stored.
    const Values& values(int slot);
    void setPrinter(int slot, const QString& printer);
    void setPaperBin(int slot, int bin);
    void setWithoutPrinter(int slot, int answer);
    // Ignored for slots without adjustments.
    void setAdjustments(int slot, int paperLength, int topMargin, int leftMargin);
    bool changed(int slot) const;

    // Writes the changed keys of every slot; afterwards nothing is pending.
    void commit();

    static bool HasAdjustments(int slot) { return slot == 2 || slot == 3 || slot == 5 || slot == 6; }

private:
    struct Entry {
        Values stored;
        Values edited;
    };
    Entry& entry(int slot);

    QString iniPath_;
    std::map<int, Entry> slots_;
};
