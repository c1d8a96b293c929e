#pragma once

#include <QString>

// Opens a local file with the desktop's program for its type (a registration
// card the host sent, shown to the clerk). An interface so tests record what
// would be opened; the default opens through the desktop (QDesktopServices)
// and is used until another implementation is registered.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    // Opens the local file at the absolute path `path`; false when the desktop
    // could not open it.
    virtual bool openLocalFile(const QString& path);
};

// The registered service (never null).
DesktopServices& desktopServices();
// Registers `services` (not owned); nullptr restores the default.
void setDesktopServices(DesktopServices* services);
