#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// The state-form print configuration's model: printers and their bins, the
// deal types and forms of the two shipped lists, and per deal type one choice
// per form (whether it prints, where, how many copies, whether straight to
// the printer). Configurations belong to deal types and choices to forms by
// position, never by code or name.

// A list owning its items, with the operations every model list offers.
// An index outside the list raises std::out_of_range.
template <typename T>
class TModelList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    T& Items(int index) {
        check(index);
        return *items_[static_cast<std::size_t>(index)];
    }
    const T& Items(int index) const {
        check(index);
        return *items_[static_cast<std::size_t>(index)];
    }
    T& Add(T item = T()) {
        items_.push_back(std::make_unique<T>(std::move(item)));
        return *items_.back();
    }
    void Clear() { items_.clear(); }

private:
    void check(int index) const {
        if (index < 0 || index >= Count())
            throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    }
    std::vector<std::unique_ptr<T>> items_;
};

// One installed printer. Only the name is filled: the spooler's share,
// server, driver and port are not read (a device address can carry a
// password).
struct TPrinterDef {
    QString PrinterName;
    QString ShareName;
    QString ServerName;
    QString DriverName;
    QString PortName;
};

// Installed printers in the order the system lists them.
class TPrinterSet : public TModelList<TPrinterDef> {};

// One paper bin: its name as the printer lists it and its number.
struct TBinDef {
    QString Name;
    int Number = 0;
};

// Bins of one printer in the printer's order.
class TBinList : public TModelList<TBinDef> {
public:
    // The first bin's name; empty for an empty list.
    QString FirstName() const { return Count() ? Items(0).Name : QString(); }
};

struct TDealType {
    QString Code;        // at most 2 characters
    QString Description; // at most 30 characters
    void Assign(const TDealType& other) { *this = other; }
};

struct TReportItem {
    QString FormName; // base name of the form's files
    QString Title;    // shown to the user
};

// The two shipped lists ("DealTypes.csv", "Forms.csv") share one layout: a
// header line of column names, then one item a line from its first two
// comma-separated fields. Empty lines, ",," and lines beginning with "//" are
// skipped; double quotes are dropped. The text is UTF-8 when valid, else
// Windows-1252. A line of one field gives an empty second value.
struct TListFileLines {
    QDateTime FileTime;
    QStringList Columns;
    std::vector<std::pair<QString, QString>> Items;
};
// Reads a list file; false when it does not exist or cannot be read.
bool ReadListFile(const QString& path, TListFileLines& out);

class TDealTypeList : public TModelList<TDealType> {
public:
    QDateTime FileTime;
    QStringList Columns;
    // Reads the file (the list is emptied first); false when it is missing.
    bool LoadFromFile(const QString& path);
    // What a list of deal types shows for each, in list order: its
    // description, with its code added where another deal type has the same
    // description ("Title Only (LD)", "Title Only (L)"), the code alone where
    // it has none; so each deal type can be told from the others.
    QStringList Captions() const;
};

class TReportList : public TModelList<TReportItem> {
public:
    QDateTime FileTime;
    QStringList Columns;
    bool LoadFromFile(const QString& path);
};

// The choice for one form.
struct TChoiceItem {
    int Index = 0; // position of the form in "Forms.csv", from 0
    bool Print = false;
    QString Title;
    QString FormName;
    QString PrinterName;
    QString PaperBin; // the bin's name
    int Copies = 1;   // 1 to 10
    bool Direct = true;

    void Assign(const TChoiceItem& other) { *this = other; }
    // The choice of a new form k: not printed, one copy, direct, no printer.
    static TChoiceItem ForForm(int index, const TReportItem& form);
};

class TChoiceList : public TModelList<TChoiceItem> {
public:
    // Empties this list and adds a copy of every choice of the other.
    void Assign(const TChoiceList& other);
};

// One deal type's configuration.
struct TConfig {
    TDealType DealType;
    TChoiceList Choices;
};

// Copies allowed for a choice.
inline constexpr int kMinCopies = 1;
inline constexpr int kMaxCopies = 10;

// A name as "Configs.csv" can hold it: the format has no quoting, so a comma
// or a double quote becomes a blank. Names are compared after this.
QString ConfigFieldText(const QString& text);

// All configurations, in deal type order: "Configs.csv".
class TConfigSet : public TModelList<TConfig> {
public:
    // Receives a note on a line that was mended while loading ("<file>(<line>):
    // <what>").
    using NoteSink = std::function<void(const QString&)>;

    // Empties the set and reads the file. An empty printer or bin field takes
    // the defaults. A choice's Index is its position: a differing or
    // non-integer value is replaced; Copies that is no integer becomes 1,
    // others are held to 1..10. Each mend is reported to `notes`. A file that
    // ends early gives the configurations read so far. Raises plat::IoError
    // when the file exists but cannot be read.
    void LoadFromFile(const QString& path, const QString& defaultPrinter, const QString& defaultBin,
                      const NoteSink& notes = {});
    // Writes the file (CRLF, UTF-8) through a temporary file renamed over the
    // old one. Raises plat::IoError when it cannot be written.
    void SaveToFile(const QString& path) const;
    // The file's bytes as SaveToFile writes them.
    QByteArray ToBytes() const;
};
