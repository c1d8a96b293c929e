#pragma once

#include <QString>

#include <optional>

// The printer-slot file as one station sees it. The stations sharing a data
// root share the file, but what it holds belongs to each station: its
// printers, their bins and adjustments, its answers for slots without a
// printer and its "PDF file" folder. A station writes them to sections of
// its own, named after the station's settings section ("Station <name>
// PrinterSetting1", "Station <name> WithoutPrinter", ...); a key it has not
// written reads the shared section's, the file every station shared before,
// which is each station's starting point. A value written empty is the
// station's own all the same (no answer, no printer named). Every read and
// write opens the file afresh.
class StationPrinterFile {
public:
    // `iniPath` empty: the program's printer-slot file (nothing is read or
    // written while there is none).
    explicit StationPrinterFile(const QString& iniPath = QString());

    // The station's own section of `section`.
    static QString OwnSection(const QString& section);

    // The station's value of the key, else the shared one; nothing when
    // neither is there.
    std::optional<QString> Value(const QString& section, const QString& key) const;
    // Writes the station's own value.
    void SetValue(const QString& section, const QString& key, const QString& value);

    const QString& IniPath() const { return iniPath_; }

private:
    QString iniPath_;
};
