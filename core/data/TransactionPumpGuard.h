#pragma once

// Events that run on the window thread while its database connection holds
// a transaction open (a pump, a wait through plat::runOffThread, a dialog's
// exec, the main loop) could write into that transaction or find it half
// done, and a lock held over them keeps the other stations waiting. With
// this guard installed (the program's debug build, and every test program)
// such a run stops the program at once, naming the pump and the database.
// Installs plat::setPumpGuard; needs the application object.
void InstallTransactionPumpGuard();
