#pragma once

#include <QString>

// The daily archive of one company folder: a ZIP of its database (a
// consistent copy taken through SQLite, so another station may write
// meanwhile) and its other files, without the Backup and Repair folders.
// The archive is written under a temporary name and renamed when complete,
// so a cut-off run never leaves a half archive under the final name.
class CompanyArchive {
public:
    // Writes `archive` from `companyFolder`; false with `error` set on failure.
    static bool Write(const QString& companyFolder, const QString& archive, QString& error);
    // Test seam: called with the complete temporary file before the rename.
    static void (*BeforeRename)(const QString& partFile);
};
