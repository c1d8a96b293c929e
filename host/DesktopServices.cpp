#include "host/DesktopServices.h"

#include <QDesktopServices>
#include <QUrl>

bool DesktopServices::openLocalFile(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

namespace {
DesktopServices& defaults() {
    static DesktopServices services;
    return services;
}
DesktopServices* registered = nullptr;
} // namespace

DesktopServices& desktopServices() {
    return registered ? *registered : defaults();
}
void setDesktopServices(DesktopServices* services) {
    registered = services;
}
