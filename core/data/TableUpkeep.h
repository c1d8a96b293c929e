#pragma once

#include "platform/SteppedWork.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The table work of a start-up on a shared data root: seed files installed,
// every database checked, shared and company tables created, seeded and
// upgraded, migrations run, the reference rows and codes the program ships
// brought into a data root set up before (ShippedReferenceRows). All of it happens under the data root's table
// lock, so a second station starting at the same moment waits (and is told
// so) instead of building the same tables at once.
struct TableUpkeepRun {
    bool force = false;          // visit every table, not only missing or updated ones
    QString seedFolder;          // the program's seed files (empty: none installed)
    // The data root completed a start before: an empty database file there is
    // a lost database, not one being made.
    bool rootSetUpBefore = false;
    std::function<void()> beforeCompanyTables; // e.g. the demonstration company's set-up
    // Databases of the data root kept by other layers (the host stand-in's
    // folder), checked with the root's own.
    QStringList moreDatabaseFolders;
    // Called once when another station holds the lock (text, holder), and
    // once the wait has ended; the wait itself is TableUpkeepLock's.
    std::function<void(const QString& text, const QString& holder)> onWait;
    std::function<void()> onWaitEnd;
};

// Runs the table work for AppPaths' data root. Every database of the root
// is checked first, before anything (the demonstration set-up included)
// creates or completes tables in it: a damaged one is moved aside and the
// clerk told (see DatabaseCheck); one that cannot be moved aside ends the
// run with plat::IoError. Returns the messages shown about damaged files.
QStringList RunTableUpkeep(const TableUpkeepRun& run);

// RunTableUpkeep as steps (plat::SteppedWork), for a run beside the clerk's
// work: the wait for another station's table work, the waits for the checks
// started ahead and the walks of the deal list mirrors run off the window
// thread, the rest on it in steps of their own; the lock is held from its
// step to the mirrors' proofs taken. (RunTableUpkeep waits for another
// station as a StationLock does on the window thread: the windows paint,
// the clerk's input is held.)
std::vector<plat::SteppedWork::Step> TableUpkeepSteps(const TableUpkeepRun& run);

// Starts the checks RunTableUpkeep makes of the data root's databases (and
// of `moreDatabaseFolders`) ahead, side by side on threads of their own, so
// that they run while the start goes on (DatabaseCheck::CheckAhead).
void CheckDatabasesAhead(const QStringList& moreDatabaseFolders = {});

// The folders of AppPaths' data root that hold a database: TBLS, DATA,
// DATA/BASE and every company folder, each with its ARK folder (the archive
// copies of tables re-created by a migration), where they exist.
QStringList DataRootDatabaseFolders();

// Checks one folder's database; a damaged file is moved aside and the message
// shown. Throws plat::IoError when a damaged file cannot be moved aside.
// Returns the message shown, or empty.
QString CheckDatabaseOf(const QString& folder, bool emptyIsDamaged = true);
