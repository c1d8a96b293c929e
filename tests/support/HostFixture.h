#pragma once

#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "host/exchange/HostLink.h"
#include "host/exchange/HostSession.h"
#include "host/exchange/HostSettings.h"
#include "host/exchange/HostShell.h"
#include "host/exchange/TCacheValues.h"
#include "host/standin/HostStandIn.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "tests/common/RecordingMainWindow.h"
#include "tests/common/TestSupport.h"
#include "tests/support/HostTestRows.h"

#include <gtest/gtest.h>
#include <memory>


// A temporary data root with the settings store, a stand-in host in its own
// folder installed as the host library, and a registered main window.
class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        paths_ = std::make_unique<TQELApplication>("/opt/prog/plovan", root_.path());
        AppPaths = paths_.get();
        FreeIniFiles();
        ConfigIniFile()->WriteValue("UserID", "CLERK1", ivString);
        SetHostAppCredential("PLOVANMD");
        standIn_ = std::make_unique<HostStandIn>(root_.path() + "/standin");
        link_ = std::make_unique<ScopedHostLink>(*standIn_);
        FreeCacheValues();
        InDailyProcessing = false;
        HostClose();
    }

    void TearDown() override {
        HostClose();
        FreeCacheValues();
        InDailyProcessing = false;
        link_.reset();
        standIn_.reset();
        db::Database::closeAll();
        FreeIniFiles();
        AppPaths = nullptr;
    }

    HostStandIn& standIn() { return *standIn_; }

    // Sets up the clerk of the settings and authenticates it, as the log-on does.
    void logOn(const QString& password = QStringLiteral("PW1")) {
        standIn_->addUser("CMF1", "CLERK1", password, "Jane Clerk");
        ASSERT_TRUE(standIn_->PreAuthenticate("CMF1", "CLERK1", password, "PLOVANMD", "KEY", "", "", ""));
    }

    testing_support::TempDataRoot root_;
    plat::ScopedScriptedUi ui_;
    RecordingMainWindow shell_;
    std::unique_ptr<TQELApplication> paths_;
    std::unique_ptr<HostStandIn> standIn_;
    std::unique_ptr<ScopedHostLink> link_;
};
