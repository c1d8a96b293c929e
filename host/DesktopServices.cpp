#include "host/DesktopServices.h"

#include <QDesktopServices>
#include <QUrl>

bool DesktopServices::openLocalFile(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

namespace {
DesktopServices& desktopDefaults() {
    static DesktopServices services;
    return services;
}
DesktopServices* registeredDesktop = nullptr;
} // namespace

DesktopServices& desktopServices() {
    return registeredDesktop ? *registeredDesktop : desktopDefaults();
}
void setDesktopServices(DesktopServices* services) {
    registeredDesktop = services;
}
