#pragma once

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

// The directory registry: every folder the system uses, fixed once at
// start-up. Folder fields are full paths ending in "/" unless noted.
class TQELApplication {
public:
    // Builds the registry for the running program.
    TQELApplication();
    // Builds the registry for the program file `programFile` with the common
    // application-data folder `commonAppData` (empty: none could be had).
    TQELApplication(const QString& programFile, const QString& commonAppData);

    const bool IsVistaOrLater = true; // the modern rule always applies here
    QString AppDir;
    QString DataRoot;
    QString StationCode;
    QString DataDir;
    QString DataBaseDir;
    QString TempDir;
    QString TblsDir;
    QString DbDir;
    QString CrfDir;
    QString LogsDir;
    QString AppImportDir;
    QString QelImportDir;
    QString QelExportDir;
    QString Vorcom32Dir;
    QString UpdatesDir;
    QString PolkDir;
    QString NetDir;  // no trailing "/"
    QString PrivDir; // no trailing "/"

    // The program file's name up to its first "." ("plovan").
    const QString& ProgramBaseName() const { return programBaseName_; }
    // The first two letters of the program file's name, upper-cased ("PL").
    QString ProgramPrefix() const { return programBaseName_.left(2).toUpper(); }
    // The program file's name.
    const QString& ProgramFileName() const { return programFileName_; }

    // A one-letter status kept in a list item's object slot.
    static std::intptr_t CharToObject(QChar letter) { return letter.unicode(); }
    static QChar ObjectToChar(std::intptr_t object) { return QChar(static_cast<char16_t>(object)); }

private:
    void Create(const QString& programFile, const QString& commonAppData);
    void BuildPaths();

    QString programFileName_;
    QString programBaseName_;
};

// The one registry, made first by the main window and kept for the run.
extern TQELApplication* AppPaths;

// The 8-character station code of this PC ("BAD CODE" when the volume serial
// cannot be read).
QString MakeStationCode();
// The station code of a given volume serial (empty: unreadable).
QString StationCodeOfSerial(std::optional<std::uint32_t> serial);

// Path with "/" appended when its last character is not "/" ("" gives "/"),
// whatever its length: a path is never cut (a cut path would name an
// ancestor folder, and tables would land in its database).
QString AddBackslash(const QString& path);
// Creates path and its missing parents; reports "Unable to create directory "
// + path when that fails. Returns whether the folder exists afterwards.
bool ForceDir(const QString& path);
// Makes sure the data folder exists and can be written (a small file written,
// and synced where a full disk may show only then); throws plat::IoError naming the folder and the cause
// (no permission, disk full) otherwise.
void CheckDataFolderWritable(const QString& folder);
// Deletes every file directly inside folder; subfolders stay, a file that
// cannot be deleted is skipped.
void DeleteAllFiles(const QString& folder);
// The path up to and including the last "/" before its final component.
QString ParentDir(const QString& path);
