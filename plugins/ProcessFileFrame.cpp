/*
 * Runs a plug-in's steps on a fresh importer and table and turns an escaping exception into a
 * false result, so none reaches the caller.
 */
#include "plugins/ProcessFileFrame.h"

#include "plugins/DbImportTable.h"
#include "plugins/TQelImport.h"

#include <QFile>

QString ReadShortString(const unsigned char* s) {
    if (!s)
        return {};
    // The first byte is the length, so no terminating zero is needed.
    return QFile::decodeName(QByteArray(reinterpret_cast<const char*>(s + 1), s[0]));
}

bool RunProcessFile(const unsigned char* importFile, const unsigned char* dataDefFile,
                    const unsigned char* tableName, const PluginSteps& steps,
                    const TableFactory& tableFactory) noexcept {
    try {
        const QString importPath = ReadShortString(importFile);
        const QString defPath = ReadShortString(dataDefFile);
        const QString tablePath = ReadShortString(tableName);
        TQelImport importer;
        // Declared after the importer, so the table is destroyed first.
        std::unique_ptr<ImportTable> table =
            tableFactory ? tableFactory(tablePath) : std::make_unique<DbImportTable>(tablePath);
        try {
            steps(importer, *table, importPath, defPath);
        } catch (...) {
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}
