#pragma once

// Makes the nightly run the main window's daily runner and registers
// Reports > Bundle and the reference updates.
void InstallDailyProcessing();
