#include "host/exchange/HostLink.h"

#include "host/exchange/HostSettings.h"
#include "host/exchange/UnavailableHostLink.h"

#include <atomic>
#include <memory>

namespace {

std::atomic<HostLink*> g_installed{nullptr};
std::unique_ptr<HostLink> g_fromSetting;
// Guards making and dropping the link from the setting. Not HostCallLock():
// the web-service stand-in looks the link up under its own lock, which a
// request takes while it holds HostCallLock(). Recursive, so making the link
// may itself ask for it.
std::recursive_mutex g_fromSettingMutex;
StandInHostLinkMaker g_standInMaker;
// The link made from the setting came from the stand-in's maker.
bool g_madeByStandIn = false;

std::unique_ptr<HostLink> makeFromSetting() {
    g_madeByStandIn = HostLinkIsStandIn() && g_standInMaker.make;
    if (!g_madeByStandIn)
        return std::make_unique<UnavailableHostLink>();
    return g_standInMaker.make();
}

} // namespace

HostLink& hostLink() {
    if (HostLink* installed = g_installed.load())
        return *installed;
    std::lock_guard lock(g_fromSettingMutex);
    if (!g_fromSetting)
        g_fromSetting = makeFromSetting();
    return *g_fromSetting;
}

void setHostLink(HostLink* link) { g_installed = link; }

void RegisterStandInHostLinkMaker(StandInHostLinkMaker maker) {
    std::lock_guard lock(g_fromSettingMutex);
    g_standInMaker = std::move(maker);
}

void resetHostLink() {
    std::lock_guard lock(g_fromSettingMutex);
    // Every answer the stand-in made here installed goes with it: a later
    // link (or a test's own stand-in) meets only the answers it installs.
    if (g_fromSetting && g_madeByStandIn && g_standInMaker.release)
        g_standInMaker.release();
    g_fromSetting.reset();
    g_madeByStandIn = false;
}

std::recursive_mutex& HostCallLock() {
    static std::recursive_mutex lock;
    return lock;
}
