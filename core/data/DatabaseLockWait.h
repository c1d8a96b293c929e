#pragma once

#include <QString>

// How the program waits for another station's lock on a database file
// (db::Database's busy waiter and busy-wait observer):
// - every wait of the window thread leaves it (a transaction there takes
//   the whole lock at its BEGIN and waits there, see db::Transaction)
//   through the one waiting rule (plat::waitOffThread): the windows go on
//   painting, the clerk's keys and clicks are held until the statement has
//   gone through or failed;
// - a wait longer than db::Database::BusyWaitShownAfterMs shows the busy
//   cursor and, in the status line, who holds the lock and that what the
//   clerk types is held ("Waiting for the database: station FRONT (process
//   4711) holds a lock on ..."); both go when the wait ends. Only the
//   window thread's waits are shown: a worker's leaves the screen alone.
// The station's own name (plat::stationName) is what the other stations
// see while they wait for it. The main window installs this first thing at
// start-up and uninstalls it when it goes.
void InstallDatabaseLockWait();
void UninstallDatabaseLockWait();

// The status line of a wait: who holds the lock on which file.
QString DatabaseLockWaitText(const QString& holder, const QString& file);
