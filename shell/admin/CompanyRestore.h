#pragma once

#include "shell/admin/CompanyArchive.h"

#include <QString>

// Brings a company archive (shell/admin/CompanyArchive.h) back into the data root.
// Nothing is replaced until the whole archive has been checked:
// 1. every entry name must fit the company-archive layout (a "../" entry, an
//    absolute path, a file of another folder refuse the whole archive);
// 2. every entry is extracted into a new folder beside the data folder and
//    must come out whole (a truncated or damaged archive is refused);
// 3. every database in it must pass SQLite's quick check.
// Only then are the live files replaced: each database's contents in one
// write transaction of its own file (the company's first, then the shared
// DATA folder's), so the other stations keep working on the same files and
// see the restored rows at their next read, never a half-written company;
// then the other files, each renamed into place. Files of the folders that
// the archive does not hold stay as they are.
class CompanyRestore {
public:
    // Restores `archive` into the data folder `dataFolder` (the folder the
    // archive's "DATA/" entries stand for).
    static CompanyArchive::Result Restore(const QString& archive, const QString& dataFolder,
                                          const CompanyArchive::Events& events = {});
};
