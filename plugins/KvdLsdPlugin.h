#pragma once

#include <QChar>
#include <QString>

class ImportTable;
class TQelImport;

// The LSD deal-file plug-in: the definition file's PROFILE line (which also
// sets both delimiters) and the two record handlers. It keeps nothing between
// records.
class KvdLsdPlugin {
public:
    // The common steps' plug-in part: configuration and Execute.
    void Run(TQelImport& importer, ImportTable& table, const QString& importFile, const QString& dataDefFile);

    // Reads the definition file's first line and sets the importer up. Raises
    // an error when the line cannot be read, and when a PROFILE line's
    // delimiter tokens are too short to hold a delimiter (the refusal is also
    // logged in ImpError.log).
    void ConfigureImport(TQelImport& importer, ImportTable& table, const QString& importFile,
                         const QString& dataDefFile);

    void FieldValueHook(ImportTable& table, QString& value, QString& fieldName, QChar dataType);
    void BeforePostHook(ImportTable& table, bool& cancel);
    // The customer becomes the lessee (with the co-owner as the second
    // lessee), the first lienholder the owner.
    static void LeaseRewrite(ImportTable& table);

    // 070421, 07/04/21, 07042021 and 7/4/2021 -> 20210704; a two-digit year
    // falls in the hundred years that begin 90 years before `currentYear`. A
    // text that is no date stays (with the slashes step one put in).
    static QString NormalizeLsdDate(const QString& value, int currentYear);
    // The year of the clock, for NormalizeLsdDate.
    static int CurrentYear();
};
