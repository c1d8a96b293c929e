#pragma once

// Events that run on the window thread while its database connection holds
// a transaction open (a pump, a wait through plat::runOffThread, a dialog's
// exec, the main loop, a queued call run by QCoreApplication::
// sendPostedEvents) could write into that transaction or find it half
// done, and a lock held over them keeps the other stations waiting. And a
// wait for another station's lock that stays on the window thread past
// db::LockWait's hand-over time (inside a transaction on another database,
// beside a read still stepping) holds the windows and the clerk's keys. With
// this guard installed (the program's debug build, and every test program)
// either stops the program at once, naming the pump or the statement, the
// database and where the transaction began.
// Installs plat::setPumpGuard and db::Database::setStayingWaitGuard; needs
// the application object.
void InstallTransactionPumpGuard();
