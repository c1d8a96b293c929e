#pragma once

#include "shell/daily/TArchiveExceed.h"
#include "shell/daily/TQELBaseUpdater.h"

#include <QStringList>

// Downloads the ZIP archives the descriptor "ZIPUpdates.ini" names and puts
// their files in place of the same-named reference files of TBLS. A seed file
// reloads its table through the table passes' update path.
class TQELZipCodeUpdater : public TQELBaseUpdater {
public:
    explicit TQELZipCodeUpdater(const QString& appDir);
    void Run() override;

    TArchiveExceed Archive;
    QString WorkFolder;
    QStringList ExtractedFiles;
    QStringList TargetFiles;

    // Test seam: called inside the reload's transaction, before its commit.
    static void (*BeforeCommit)();
};
