#pragma once

class MainWindowServices;

// The inventory's part of the start-up: its data module (InvDM) and services,
// the hooks the main window and the core call into it (order needed, station
// codes, tables around the daily run) and its reopening on a company load.
// The shell calls it once while the main window is made.
void RegisterInventory(MainWindowServices& mainWindow);
