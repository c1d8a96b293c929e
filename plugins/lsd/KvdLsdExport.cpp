// Kvd_LSD: converts LSD deal files into the company's staging table.

#include "plugins/KvdLsdPlugin.h"
#include "plugins/ProcessFileFrame.h"

extern "C" __attribute__((visibility("default"))) unsigned char
ProcessFile(const unsigned char* importFile, const unsigned char* dataDefFile, const unsigned char* tableName) {
    const bool ok = RunProcessFile(importFile, dataDefFile, tableName,
                                   [](TQelImport& importer, ImportTable& table, const QString& deal,
                                      const QString& definition) {
                                       KvdLsdPlugin plugin;
                                       plugin.Run(importer, table, deal, definition);
                                   });
    return ok ? 1 : 0;
}
