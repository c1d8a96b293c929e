#include "services/web/WebServices.h"

#include "core/config/TQELApplication.h"
#include "services/web/WebServiceStandIn.h"

#include <QDir>
#include <atomic>
#include <memory>
#include <mutex>

namespace {

std::atomic<WebServices*> g_installed{nullptr};

} // namespace

WebServiceStandIn& DefaultWebServiceStandIn() {
    static WebServiceStandIn instance;
    return instance;
}

WebServices& webServices() {
    if (WebServices* installed = g_installed.load())
        return *installed;
    return DefaultWebServiceStandIn();
}

void setWebServices(WebServices* services) { g_installed.store(services); }

QString WebServiceResultDir() {
    QString root = AppPaths ? AppPaths->DataRoot : QString();
    if (root.isEmpty())
        root = QDir::tempPath();
    // The trailing slash lets WebServiceResultFile append a bare file name.
    const QString dir = AddBackslash(root) + QStringLiteral("WEBSVC/");
    QDir().mkpath(dir);
    return dir;
}

QString WebServiceResultFile(const QString& name) { return WebServiceResultDir() + name; }
