#include "host/HostLink.h"

#include "host/HostSettings.h"
#include "host/HostStandIn.h"
#include "host/InquiryStateRecords.h"
#include "host/InventoryStateRecords.h"
#include "host/StandInDealAnswers.h"
#include "host/UnavailableHostLink.h"

#include <memory>

namespace {

HostLink* g_installed = nullptr;
std::unique_ptr<HostLink> g_fromSetting;

std::unique_ptr<HostLink> makeFromSetting() {
    if (HostLinkKind().compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
        return std::make_unique<UnavailableHostLink>();
    // The stand-in answers inquiries and inventory messages from its state records.
    InquiryStateRecords::Install();
    InventoryStateRecords::Install();
    // ... and deals as the state does.
    StandInDealAnswers::Install();
    return std::make_unique<HostStandIn>(HostStandInFolder());
}

} // namespace

HostLink& hostLink() {
    if (g_installed)
        return *g_installed;
    if (!g_fromSetting)
        g_fromSetting = makeFromSetting();
    return *g_fromSetting;
}

void setHostLink(HostLink* link) { g_installed = link; }

void resetHostLink() {
    // The deal answers belong to the stand-in made here.
    if (dynamic_cast<HostStandIn*>(g_fromSetting.get())) StandInDealAnswers::Uninstall();
    g_fromSetting.reset();
}
