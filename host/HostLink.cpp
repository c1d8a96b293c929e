#include "host/HostLink.h"

#include "host/HostSettings.h"
#include "host/HostStandIn.h"
#include "host/InquiryStateRecords.h"
#include "host/InventoryStateRecords.h"
#include "host/StandInDealAnswers.h"
#include "host/StandInRecoveryAnswers.h"
#include "host/UnavailableHostLink.h"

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

std::unique_ptr<HostLink> makeFromSetting() {
    if (!HostLinkIsStandIn())
        return std::make_unique<UnavailableHostLink>();
    // The stand-in answers inquiries and inventory messages from its state records.
    InquiryStateRecords::Install();
    InventoryStateRecords::Install();
    // ... and deals as the state does.
    StandInDealAnswers::Install();
    StandInRecoveryAnswers::Install();
    return std::make_unique<HostStandIn>(HostStandInFolder());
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

void resetHostLink() {
    std::lock_guard lock(g_fromSettingMutex);
    // Every answer the stand-in made here installed goes with it: a later
    // link (or a test's own stand-in) meets only the answers it installs.
    if (dynamic_cast<HostStandIn*>(g_fromSetting.get())) {
        InquiryStateRecords::Uninstall();
        InventoryStateRecords::Uninstall();
        StandInDealAnswers::Uninstall();
        StandInRecoveryAnswers::Uninstall();
    }
    g_fromSetting.reset();
}

std::recursive_mutex& HostCallLock() {
    static std::recursive_mutex lock;
    return lock;
}
