#pragma once

#include <QString>
#include <memory>

// One printer slot of this station: printer name, paper bin and the position
// adjustments of pre-printed stock, kept in the printer-slot file of the data
// root (program prefix + "Printer.INI", section "PrinterSetting<n>"), each
// station's in sections of its own (StationPrinterFile: a key the station has
// not set reads the shared section's). Every getter and setter opens the
// file, reads or writes one key and closes it, so a write is on disk at once
// and a change made outside is seen at the next read.
//
// Slots: 1 reports, 2 registration card, 3 title application, 4 laser
// registration certificate, 5 temporary tag, 6 salvage certificate.
class TWOXPrinterSetting {
public:
    // The slot file of the running program (AppPaths' data root).
    explicit TWOXPrinterSetting(int slot);
    // A slot of a given file (tests, other stations' files).
    TWOXPrinterSetting(int slot, QString iniPath);

    // DataRoot + program prefix + "Printer.INI".
    static QString DefaultIniPath();

    void SetSlot(int slot);
    int Slot() const { return slot_; }
    // The shared section; the station writes to its own of it.
    const QString& Section() const { return section_; }
    const QString& IniPath() const { return iniPath_; }

    // The slot's printer; the system's current printer when the key is missing.
    QString PrinterName() const;
    int PaperIndex() const;
    int PaperLength() const;
    int TopMargin() const;
    int LeftMargin() const;
    // The position of the slot's printer in the system's printer list; -1 when
    // it is not installed. A missing key gives the current printer's position
    // (-1 on a PC without printers) without a message; only a name stored
    // empty shows "Printer was not defined.  Selecting default pritner."
    // and gives the current printer's.
    int PrinterIndex() const;

    void SetPrinterName(const QString& value);
    void SetPaperIndex(int value);
    void SetPaperLength(int value);
    void SetTopMargin(int value);
    void SetLeftMargin(int value);

private:
    int readInt(const QString& key) const;
    void writeString(const QString& key, const QString& value);

    QString iniPath_;
    QString section_;
    int slot_ = 0;
};

// The shared slot object, switched to `slot` (created on first use). A later
// call with another slot switches it for every holder.
TWOXPrinterSetting* GetPrinterSetting(int slot);
// Frees the shared slot object (end of the program; tests between data roots).
void FreePrinterSettings();
// The name of the system's current printer.
QString DefaultPrinterName();
