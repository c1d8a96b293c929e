#include "core/data/TableUpkeep.h"

#include "core/data/DatabaseCheck.h"
#include "core/data/TDataMigration.h"
#include "core/data/TGenTable.h"
#include "core/config/TQELApplication.h"
#include "core/data/TableUpkeepLock.h"
#include "platform/IoError.h"
#include "platform/UiServices.h"

#include <QFileInfo>

QString CheckDatabaseOf(const QString& folder, bool emptyIsDamaged) {
    if (!QFileInfo(folder).isDir())
        return QString();
    const DatabaseCheck::Result r = DatabaseCheck::CheckFolder(folder, emptyIsDamaged);
    if (!r.damaged)
        return QString();
    const QString text = DatabaseCheck::Message(r);
    LogTableError(text);
    if (r.movedTo.isEmpty())
        throw plat::IoError(text);
    plat::ui().showMessage(text, plat::MsgIcon::Warning);
    return text;
}

QStringList RunTableUpkeep(const TableUpkeepRun& run) {
    TableUpkeepLock lock(AppPaths->DataDir);
    bool waited = false;
    lock.acquire(
        [&](const QString& text, const QString& holder) {
            waited = true;
            if (run.onWait)
                run.onWait(text, holder);
        },
        run.idle);
    TableUpkeepLockGuard hold(lock);
    if (waited && run.onWaitEnd)
        run.onWaitEnd();

    QStringList told;
    const auto check = [&told, &run](const QString& folder) {
        const QString text = CheckDatabaseOf(folder, run.rootSetUpBefore);
        if (!text.isEmpty())
            told << text;
    };
    if (!run.seedFolder.isEmpty())
        TGenTable::InstallSeedFiles(run.seedFolder);
    check(AppPaths->TblsDir);
    check(AppPaths->DataDir);
    check(AppPaths->DataBaseDir);
    TGenTable::CreateSharedTables(run.force);
    if (run.beforeCompanyTables)
        run.beforeCompanyTables();
    for (const int id : TGenTable::CompanyIds())
        check(TGenTable::CompanyFolder(id));
    TGenTable::CreateCompanyTables(run.force);
    UpgradeTables();
    return told;
}
