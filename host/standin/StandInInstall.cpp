#include "host/standin/StandInInstall.h"

#include "host/exchange/HostLink.h"
#include "host/exchange/HostSettings.h"
#include "host/standin/HostStandIn.h"
#include "host/standin/InquiryStateRecords.h"
#include "host/standin/InventoryStateRecords.h"
#include "host/standin/StandInDealAnswers.h"
#include "host/standin/StandInRecoveryAnswers.h"

void InstallHostStandIn() {
    RegisterStandInHostLinkMaker({
        [] {
            // The stand-in answers inquiries and inventory messages from its state records.
            InquiryStateRecords::Install();
            InventoryStateRecords::Install();
            // ... and deals as the state does.
            StandInDealAnswers::Install();
            StandInRecoveryAnswers::Install();
            // Spelled as the base pointer because the lambda's return type is deduced from this
            // expression.
            return std::unique_ptr<HostLink>(std::make_unique<HostStandIn>(HostStandInFolder()));
        },
        [] {
            // Each Install above needs its counterpart here.
            InquiryStateRecords::Uninstall();
            InventoryStateRecords::Uninstall();
            StandInDealAnswers::Uninstall();
            StandInRecoveryAnswers::Uninstall();
        },
    });
}
