/*
 * Puts the table work of a start-up into one ordered list of steps over a shared UpkeepRun, which
 * carries the lock, the messages and the mirror proofs from step to step. TableUpkeepSteps hands
 * the list out to be run beside other work, while RunTableUpkeep plays it through at once, so both
 * keep the same order. The folder checks come before table creation, and a damaged file that
 * cannot be moved aside throws out of its step.
 */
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

#include <memory>
#include <optional>
#include <utility>

QString CheckDatabaseOf(const QString& folder, bool emptyIsDamaged) {
    if (!QFileInfo(folder).isDir())
        return QString();
    const DatabaseCheck::Result r = DatabaseCheck::CheckFolder(folder, emptyIsDamaged);
    if (!r.damaged)
        return QString();
    const QString text = DatabaseCheck::Message(r);
    LogTableError(text);
    // An empty movedTo means the damaged file still lies in place; throwing keeps later steps from
    // building tables in it.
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
    // entryList gives bare names, so the path is rebuilt with a closing slash, which the ARK test
    // below relies on: "Company 1" becomes ".../Company 1/", then ".../Company 1/ARK/".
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

namespace {

// What the steps of one run share: the lock held from the first to the
// last, the messages shown, the mirrors' proofs made off the window thread.
struct UpkeepRun {
    explicit UpkeepRun(TableUpkeepRun r) : run(std::move(r)), lock(AppPaths->DataDir) {}
    TableUpkeepRun run;
    TableUpkeepLock lock;
    bool waited = false; // another station held the lock
    QStringList told;
    std::function<void()> checksEnd;
    std::vector<DealListMirrorProof> proofs;
};

void TakeLockIfFree(UpkeepRun& u) {
    u.waited = !u.lock.tryAcquire([&](const QString& text, const QString& holder) {
        if (u.run.onWait)
            u.run.onWait(text, holder);
    });
}

void WaitForLock(UpkeepRun& u) {
    if (u.waited)
        u.lock.waitForIt();
}

// waited stays true after the wait is over, so onWaitEnd is called just for runs that met a held
// lock.
void BeginUnderLock(UpkeepRun& u) {
    if (u.waited && u.run.onWaitEnd)
        u.run.onWaitEnd();
    if (!u.run.seedFolder.isEmpty())
        TGenTable::InstallSeedFiles(u.run.seedFolder);
    u.checksEnd = DatabaseCheck::AheadChecksEnd();
}

// Lists the folders afresh instead of reusing the list of the checks ahead. On a root never set up
// before, an empty database file passes as one being made.
void CheckFolders(UpkeepRun& u) {
    for (const QString& folder : DataRootDatabaseFolders() + u.run.moreDatabaseFolders) {
        const QString text = CheckDatabaseOf(folder, u.run.rootSetUpBefore);
        if (!text.isEmpty())
            u.told << text;
    }
}

void FindMirrorsToProve(UpkeepRun& u) {
    for (int companyId : TGenTable::CompanyIds())
        if (std::optional<DealListMirrorProof> proof = DealListMirrorProof::For(TGenTable::CompanyFolder(companyId)))
            u.proofs.push_back(*proof);
}

void TakeMirrorProofs(UpkeepRun& u) {
    for (const DealListMirrorProof& proof : u.proofs)
        proof.Take();
    // Released by hand because the steps share ownership of the run, so its lock member lives as
    // long as the caller keeps the list.
    u.lock.release();
}

// The steps of one run, in their order.
std::vector<plat::SteppedWork::Step> UpkeepSteps(const std::shared_ptr<UpkeepRun>& u) {
    // Each step captures the shared_ptr by value, which keeps the run alive after UpkeepSteps
    // returns.
    const auto here = [u](void (*step)(UpkeepRun&)) { return plat::SteppedWork::Step{[u, step] { step(*u); }}; };
    std::vector<plat::SteppedWork::Step> steps{
        here(&TakeLockIfFree),
        // Another station's table work is waited for beside the clerk.
        {[u] { WaitForLock(*u); }, true},
        here(&BeginUnderLock),
        {[u] { u->checksEnd(); }, true},
        here(&CheckFolders),
        {[u] { TGenTable::CreateSharedTables(u->run.force); }},
    };
    // An empty std::function must not become a step, since calling it throws
    // std::bad_function_call.
    if (u->run.beforeCompanyTables)
        steps.push_back({u->run.beforeCompanyTables});
    steps.push_back({[u] { TGenTable::CreateCompanyTables(u->run.force); }});
    steps.push_back({&UpgradeTables});
    if (!u->run.seedFolder.isEmpty())
        steps.push_back({[u] { ShippedReferenceRows::Mend(u->run.seedFolder); }});
    // Last: a table re-created above has lost the mirror's triggers.
    steps.push_back(here(&FindMirrorsToProve));
    // Works on the proofs in place, off the window thread; they are gathered before and taken
    // after in steps on it.
    steps.push_back({[u] {
                         for (DealListMirrorProof& proof : u->proofs)
                             proof.Make();
                     },
                     true});
    steps.push_back(here(&TakeMirrorProofs));
    return steps;
}

} // namespace

std::vector<plat::SteppedWork::Step> TableUpkeepSteps(const TableUpkeepRun& run) {
    return UpkeepSteps(std::make_shared<UpkeepRun>(run));
}

// Calls each step's work directly and ignores its off-thread mark, so the waits and mirror walks
// also block the calling thread. If a step throws, the remaining ones are skipped and no messages
// are returned.
QStringList RunTableUpkeep(const TableUpkeepRun& run) {
    const auto u = std::make_shared<UpkeepRun>(run);
    for (const plat::SteppedWork::Step& step : UpkeepSteps(u))
        step.work();
    return u->told;
}
