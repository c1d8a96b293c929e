#pragma once

#include "shell/daily/TQELBaseUpdater.h"

// Downloads the fixed-width reference files the descriptor "QelFiles_j.ini"
// names and loads each into its table. One type's backup, emptying, load and
// private merge form one transaction; its stamps are written after the commit,
// so a failed or cut-off load leaves the table as it was and is retried.
class TQelDataUpdater : public TQELBaseUpdater {
public:
    explicit TQelDataUpdater(const QString& appDir);
    void Run() override;

    // Test seam: called inside the type's transaction after its table was loaded.
    static void (*AfterLoad)(const QString& type);
};
