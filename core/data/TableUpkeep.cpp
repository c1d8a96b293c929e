#include "core/data/TableUpkeep.h"

#include "core/data/DatabaseCheck.h"
#include "core/data/DealListMirror.h"
#include "core/data/ShippedReferenceRows.h"
#include "core/data/TDataMigration.h"
#include "core/data/TGenTable.h"
#include "core/config/TQELApplication.h"
#include "core/data/TableUpkeepLock.h"
#include "platform/IoError.h"
#include "platform/UiServices.h"

#include <QDir>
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

QStringList DataRootDatabaseFolders() {
    QStringList folders{AppPaths->TblsDir, AppPaths->DataDir, AppPaths->DataBaseDir};
    // The company folders on disk, whatever the company table holds (it may
    // be the damaged file).
    const QDir data(AppPaths->DataDir);
    for (const QString& name : data.entryList({QStringLiteral("Company *")}, QDir::Dirs | QDir::NoDotAndDotDot))
        folders << AppPaths->DataDir + name + u'/';
    QStringList withArchives;
    for (const QString& folder : std::as_const(folders)) {
        withArchives << folder;
        if (QFileInfo(folder + QStringLiteral("ARK")).isDir())
            withArchives << folder + QStringLiteral("ARK/");
    }
    return withArchives;
}

void CheckDatabasesAhead(const QStringList& moreDatabaseFolders) {
    DatabaseCheck::CheckAhead(DataRootDatabaseFolders() + moreDatabaseFolders);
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
    for (const QString& folder : DataRootDatabaseFolders() + run.moreDatabaseFolders)
        check(folder);
    TGenTable::CreateSharedTables(run.force);
    if (run.beforeCompanyTables)
        run.beforeCompanyTables();
    TGenTable::CreateCompanyTables(run.force);
    UpgradeTables();
    if (!run.seedFolder.isEmpty())
        ShippedReferenceRows::Mend(run.seedFolder);
    // Last: a table re-created above has lost the mirror's triggers.
    for (int companyId : TGenTable::CompanyIds())
        EstablishDealListMirror(TGenTable::CompanyFolder(companyId));
    return told;
}
