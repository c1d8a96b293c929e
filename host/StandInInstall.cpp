#include "host/StandInInstall.h"

#include "host/HostLink.h"
#include "host/HostSettings.h"
#include "host/HostStandIn.h"
#include "host/InquiryStateRecords.h"
#include "host/InventoryStateRecords.h"
#include "host/StandInDealAnswers.h"
#include "host/StandInRecoveryAnswers.h"

void InstallHostStandIn() {
    RegisterStandInHostLinkMaker({
        [] {
            // The stand-in answers inquiries and inventory messages from its state records.
            InquiryStateRecords::Install();
            InventoryStateRecords::Install();
            // ... and deals as the state does.
            StandInDealAnswers::Install();
            StandInRecoveryAnswers::Install();
            return std::unique_ptr<HostLink>(std::make_unique<HostStandIn>(HostStandInFolder()));
        },
        [] {
            InquiryStateRecords::Uninstall();
            InventoryStateRecords::Uninstall();
            StandInDealAnswers::Uninstall();
            StandInRecoveryAnswers::Uninstall();
        },
    });
}
