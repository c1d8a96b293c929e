#pragma once

// While a statement of the table layer waits for another station's lock on a
// database file (longer than db::Database::BusyWaitShownAfterMs), the clerk
// sees the busy cursor (plat::ui().setBusy); it goes when the wait ends. Only
// waits on the GUI thread show it: a worker's wait leaves the screen alone.
// The main window installs this first thing at start-up and uninstalls it
// when it goes.
void InstallDatabaseBusyCursor();
void UninstallDatabaseBusyCursor();
