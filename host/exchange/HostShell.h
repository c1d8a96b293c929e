#pragma once

#include <QString>

// What the host exchange reads of the program around it. The main window's
// own services (the message panel, the unattended flag) are reached through
// MainWindowServices of the core.

// The host code (QELCode) of the active company; empty without one.
QString ActiveCompanyHostCode();
