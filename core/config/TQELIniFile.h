#pragma once

#include "core/config/EConvertError.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <functional>
#include <memory>

// Conversions between values and the texts the program stores them as. The
// program's date format is mm/dd/yyyy; times are written "h:mm:ss AM" (with
// ".zzz" milliseconds when there are any, so a stored value reads back exactly).
namespace progfmt {

// "12/04/2021".
QString DateToStr(const QDate& date);
// "2:00:02 AM", "2:00:02.592 AM".
QString TimeToStr(const QTime& time);
// "12/04/2021 12:00:01 AM"; the time is left out at midnight.
QString DateTimeToStr(const QDateTime& dateTime);
// Reads "m/d/yyyy" (two-digit years fall in the 50-year window around the
// current year). Raises EConvertError on a text that is no date.
QDate StrToDate(const QString& text);
// Reads "h:mm[:ss[.zzz]] [AM|PM]". Raises EConvertError.
QTime StrToTime(const QString& text);
// Reads a date, a date followed by a time, or a time alone (on day zero,
// 12/30/1899). Raises EConvertError.
QDateTime StrToDateTime(const QString& text);
// An integer in decimal or "$"/"0x" hexadecimal, leading blanks allowed.
// Raises EConvertError.
int StrToInt(const QString& text);
int StrToIntDef(const QString& text, int def);
// A floating-point number with "." as the decimal point. Raises EConvertError.
double StrToFloat(const QString& text);
// The shortest text that reads back as exactly the same number.
QString FloatToStr(double value);
// A variant as text: "True"/"False" for Booleans, the program formats for
// dates and times, the shortest exact form for numbers.
QString VariantToStr(const QVariant& value);

} // namespace progfmt

// The kind argument of ReadValue and WriteValue.
enum TIniValueKind : int {
    ivInteger = 0,
    ivBoolean = 1,
    ivString = 2,
    ivFloat = 3,
    ivDouble = 4, // same as ivFloat
    ivDate = 5,
    ivTime = 6,
    ivDateTime = 7,
};

class TIniDocument;
class TRegistryStandIn;

// An INI file in the Windows profile format: "[Section]" lines followed by
// "Key=Value" lines. Sections and keys match without regard to case, keys keep
// their order, values are trimmed and lose one pair of surrounding quotes when
// read. Every write reaches the disk before it returns: the whole file is
// written to a temporary file, synced and renamed over the old one, so a crash
// never leaves a truncated file. A change made to the file by someone else is
// picked up at the next read. A file that is there but cannot be read (no
// right to read it, a read cut short while another station writes it) reads
// as it was last read, and every change to it is refused until it can be read
// again: a write over settings it never read would lose them.
class TQELIniFile {
public:
    // Mode 0: INI file only. Mode 1: INI file backed by the old registry key.
    // File name rules:
    //  1. fileName holding a "/": used unchanged;
    //  2. fileName without "/": DataRoot + program prefix + fileName, the
    //     file-name part upper-cased (PLCONFIG.INI);
    //  3. no fileName, mode 1: DataRoot + prefix + "CONFIG.INI", backed by the
    //     registry key "\Software\QEL\" + registryName (empty: the program's
    //     base name);
    //  4. no fileName, mode 0: AppDir + prefix + "WOX.INI".
    // Only rule 3 opens the registry. A file whose name differs only in case
    // is used where it exists.
    TQELIniFile(int mode, const QString& registryName, const QString& fileName);
    // Dir + prefix + "CONFIG.INI" (mode 1) or "WOX.INI" (other modes); never a
    // registry.
    static std::unique_ptr<TQELIniFile> CreateInDir(int mode, const QString& dir);
    ~TQELIniFile();
    TQELIniFile(const TQELIniFile&) = delete;
    TQELIniFile& operator=(const TQELIniFile&) = delete;

    const QString& FileName() const { return fileName_; }
    int Mode() const { return mode_; }
    // "\Software\QEL\<name>"; empty without a registry.
    const QString& RegKey() const { return regKey_; }
    bool HasRegistry() const { return registry_ != nullptr; }
    TRegistryStandIn* Registry() const { return registry_.get(); }

    // The value of Key in [Section] (empty: [APPLICATION]) read by the reader
    // of Kind, Default when missing or unreadable. A value still held in the
    // old registry key is moved into the file first (a registry text that does
    // not convert raises EConvertError and stays where it is). The result has
    // the reader's type: int, bool, QString, double, QDate, QTime, QDateTime.
    QVariant ReadValue(const QString& key, TIniValueKind kind, const QVariant& def,
                       const QString& section = QString());
    // Writes Value under [Section] (empty: [APPLICATION]) with the writer of
    // Kind; a kind beyond 7 writes nothing. Raises plat::IoError
    // ("Unable to write to <file>") when the file cannot be written, and,
    // naming the file and why, when it is there but could not be read.
    void WriteValue(const QString& key, const QVariant& value, TIniValueKind kind,
                    const QString& section = QString());
    // Mode 0: the file has [Section] Key. Mode 1: the old registry key holds a
    // value named Key, or the file has it.
    bool ValueExists(const QString& section, const QString& key);
    // Whether RegistryKey (empty: RegKey) holds a value named Key.
    bool RegistryValueExists(const QString& key, const QString& registryKey = QString());
    // Deletes the value Key of RegistryKey (empty: RegKey) from the registry
    // (result: whether that succeeded), then [APPLICATION] Key from the file.
    bool DeleteValue(const QString& key, const QString& registryKey = QString());

    // The plain INI-file operations.
    QString ReadString(const QString& section, const QString& key, const QString& def);
    void WriteString(const QString& section, const QString& key, const QString& value);
    int ReadInteger(const QString& section, const QString& key, int def);
    void WriteInteger(const QString& section, const QString& key, int value);
    bool ReadBool(const QString& section, const QString& key, bool def);
    void WriteBool(const QString& section, const QString& key, bool value);
    double ReadFloat(const QString& section, const QString& key, double def);
    void WriteFloat(const QString& section, const QString& key, double value);
    QDate ReadDate(const QString& section, const QString& key, const QDate& def);
    void WriteDate(const QString& section, const QString& key, const QDate& value);
    QTime ReadTime(const QString& section, const QString& key, const QTime& def);
    void WriteTime(const QString& section, const QString& key, const QTime& value);
    QDateTime ReadDateTime(const QString& section, const QString& key, const QDateTime& def);
    void WriteDateTime(const QString& section, const QString& key, const QDateTime& value);
    bool SectionExists(const QString& section);
    bool KeyExists(const QString& section, const QString& key);
    // Keys of a section in file order.
    QStringList ReadSection(const QString& section);
    // Section names in file order.
    QStringList ReadSections();
    // "Key=Value" lines of a section in file order.
    QStringList ReadSectionValues(const QString& section);
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

    // How long a change waits for another station that holds the file's lock
    // and renews it before it is refused (DefaultLiveHolderWaitMs unless set;
    // tests shorten it). Negative: the default again.
    static int LiveHolderWaitMs();
    static void SetLiveHolderWaitMs(int ms);
    // A station holds the lock for one read and one write: a few seconds at
    // most on a slow share.
    static constexpr int DefaultLiveHolderWaitMs = 15 * 1000;

private:
    TQELIniFile() = default;
    void setFile(const QString& path);
    TIniDocument& doc();
    void save();
    // Runs `change` on the file as it is now and stores the result when it
    // says it changed something, under the lock the stations sharing the
    // file take around their changes: another station's change made between
    // the read and the write would otherwise be lost.
    void changeShared(const std::function<bool(TIniDocument&)>& change);
    QString sectionOf(const QString& section) const;
    QVariant readKind(const QString& section, const QString& key, TIniValueKind kind, const QVariant& def);
    void writeKind(const QString& section, const QString& key, const QVariant& value, TIniValueKind kind);
    QVariant moveFromRegistry(const QString& key, TIniValueKind kind, const QString& section, bool& moved);

    QString fileName_;
    int mode_ = 0;
    QString regKey_;
    std::unique_ptr<TRegistryStandIn> registry_;
    std::unique_ptr<TIniDocument> doc_;
};

// The configuration store (DataRoot + "PLCONFIG.INI") and the program-folder
// file (AppDir + "PLWOX.INI"); empty until their accessor first runs.
extern TQELIniFile* ConfigIni;
extern TQELIniFile* AppIni;

// ConfigIni, created on first use (mode 1, old registry key of the program).
TQELIniFile* ConfigIniFile();
// AppIni, created on first use (mode 0).
TQELIniFile* AppIniFile();
// ConfigIni, created on first use in Dir without a registry; an existing one is
// returned unchanged.
TQELIniFile* ConfigIniFileAt(const QString& dir);
// Frees both stores (end of the program; tests between data roots).
void FreeIniFiles();

// Reads the program-folder settings of AppIni: the credential cache's token
// time-out and the four support addresses.
void LoadCacheValues();
QString SupportUrl();
QString ContactUrl();
QString WebhelpUrl();
QString RemoteUrl();
// Seconds after which the credential cache renews its token (1800 until read).
extern int TokenTimeoutSeconds;
// The maker's web site: the default of the four addresses and of the help site.
extern const char* const DefaultSupportSite;
