#pragma once

#include <QChar>
#include <QString>

class ImportTable;
class TQelImport;

// The ADP deal-file plug-in: the pre-conversion of header-and-deal-data files,
// the definition file's PROFILE line and the two record handlers. One object
// holds the library's state (the trade flags and the owners' name suffixes,
// emptied at every new record).
class KvdAdpPlugin {
public:
    // Flags of the columns of data type "2" (A), "1" (B) and "3" (C): the
    // value's first character; only "A" and "C" count.
    QChar FlagA, FlagB, FlagC;
    QString Own1Suffix, Own2Suffix;

    // The common steps' plug-in part: preparation, configuration and Execute.
    void Run(TQelImport& importer, ImportTable& table, const QString& importFile, const QString& dataDefFile);

    // Reads the deal file's first line; a header-and-deal-data file is
    // rewritten as plain comma lines. Raises an error when the file cannot be
    // read or rewritten.
    static void PrepareDealFile(const QString& importFile);
    // Rewrites `path` (through a temporary file and a rename): each "DEAL DATA:"
    // line becomes one line with the value of the last "HEADER:" line above it
    // in front. Raises an error when the file cannot be read or written.
    static void ConvertDealFile(const QString& path);

    // Reads the definition file's first line (raises an error when it cannot)
    // and sets the importer up for this plug-in.
    void ConfigureImport(TQelImport& importer, ImportTable& table, const QString& importFile,
                         const QString& dataDefFile);

    void ResetRecordState();
    void FieldValueHook(ImportTable& table, QString& value, QString& fieldName, QChar dataType);
    void BeforePostHook(ImportTable& table, bool& cancel);

    // "12 Main St, Towson, md 21204": sets OwnDwellAddr1, OwnDwellCity,
    // OwnDwellState and OwnDwellZIP of the current row; `value` becomes the street
    // when there is one.
    static void SplitDwellAddress(ImportTable& table, QString& value);
    // Data type "A": the decimal text of the value's integer value ("0" when it
    // is not an integer).
    static QString IntegerText(const QString& value);
    // Data type "D": mm/dd/yyyy to yyyymmdd by character positions.
    static QString DateText(const QString& value);
};

// The plug-in library's one state, kept while the library is loaded.
KvdAdpPlugin& AdpPluginState();
