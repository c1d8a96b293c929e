#pragma once

#include <QString>

// What the host exchange needs of the main window. The host layer sits below
// the main window, so the main window registers itself here at start-up
// (setHostShell) and unregisters when it goes; without a registration the
// host code runs as if no window were there (nothing shown, not unattended).
class HostShell {
public:
    virtual ~HostShell() = default;
    // Shows or hides the main window's "CLICK FOR MESSAGES" panel.
    virtual void setMessagePanelVisible(bool visible) = 0;
    // True while the daily processing runs unattended: errors are logged
    // instead of shown.
    virtual bool unattended() const = 0;
};

// The registered shell, or nullptr.
HostShell* hostShell();
// Registers `shell` (not owned); nullptr removes it.
void setHostShell(HostShell* shell);

// True while the registered shell runs unattended.
bool HostUnattended();
// The host code (QELCode) of the active company; empty without one.
QString ActiveCompanyHostCode();
