#pragma once

#include "host/exchange/HostLink.h"
#include "host/exchange/HostSession.h"
#include "host/exchange/HostSettings.h"
#include "host/standin/HostStandIn.h"
#include "host/standin/InventoryStateRecords.h"
#include "inventory/orders/TInvPoComm.h"
#include "tests/inventory/StockFixture.h"

// The stock fixture with the stand-in host answering inventory messages from
// its state-side model and the clerk logged on there; this station's
// terminal id is T1 (the first station).
class InvStandInFixture : public StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        ConfigIniFile()->WriteValue("UserID", "CLERK1", ivString);
        SetHostAppCredential("PLOVANMD");
        standIn_ = std::make_unique<HostStandIn>(root_.path() + "/standin");
        link_ = std::make_unique<ScopedHostLink>(*standIn_);
        HostClose();
        InventoryStateRecords::Install();
        standIn_->addUser("CMF1", "CLERK1", "PW1", "Jane Clerk");
        ASSERT_TRUE(standIn_->PreAuthenticate("CMF1", "CLERK1", "PW1", "PLOVANMD", "KEY", "", "", ""));
        PoCommWindow() = PoCommHooks();
        PoCommWindow().addMessages = [this](const QStringList& l) { messages_ << l; };
    }
    void TearDown() override {
        HostClose();
        PoCommWindow() = PoCommHooks();
        InventoryStateRecords::Uninstall();
        link_.reset();
        standIn_.reset();
        StockFixture::TearDown();
    }
    HostStore& store() { return standIn_->store(); }
    static QString account() { return "QEL00001"; }
    // The boxes shown, without the test program's missing-texts notice.
    QStringList shown() {
        QStringList out;
        for (const auto& m : ui_->shown())
            if (m.text != "String resource table not initialized.") out << m.text;
        return out;
    }

    std::unique_ptr<HostStandIn> standIn_;
    std::unique_ptr<ScopedHostLink> link_;
    QStringList messages_;
};
