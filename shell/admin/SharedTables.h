#pragma once

// The tables the company's windows keep open (look-ups, inventory, orders,
// accounting): closed around work that rebuilds or replaces the files under
// them, and opened again after it.
void CloseSharedTables();
// Throws what opening a table throws; the caller says so to the clerk.
void OpenSharedTables();
