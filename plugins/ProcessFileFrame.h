#pragma once

#include <QString>
#include <functional>
#include <memory>

class ImportTable;
class TQelImport;

// The plug-ins' export, called by the program once per deal file. Each argument
// points at a length-prefixed string owned by the caller: one length byte
// (0-255) followed by that many bytes of the path. The result is 1 (True) or
// 0 (False).
using ProcessFileProc = unsigned char (*)(const unsigned char* importFile, const unsigned char* dataDefFile,
                                          const unsigned char* tableName);

// The text of a length-prefixed string (empty for a null pointer).
QString ReadShortString(const unsigned char* s);

// The plug-in's own steps inside the protected block: preparation,
// configuration and Execute.
using PluginSteps = std::function<void(TQelImport& importer, ImportTable& table, const QString& importFile,
                                       const QString& dataDefFile)>;
// The table of the run, made from the staging table's full path.
using TableFactory = std::function<std::unique_ptr<ImportTable>(const QString& tablePath)>;

// The common steps of ProcessFile: copy the three arguments, make a new
// importer and a table on `tableName`, run `steps`; True unless an error
// escaped them. Importer and table are freed before returning. Nothing
// escapes this function.
bool RunProcessFile(const unsigned char* importFile, const unsigned char* dataDefFile,
                    const unsigned char* tableName, const PluginSteps& steps,
                    const TableFactory& tableFactory = {}) noexcept;
