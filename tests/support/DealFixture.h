#pragma once

#include "core/config/TQELIniFile.h"
#include "core/config/TStringLibrary.h"
#include "core/shown/ShownDeal.h"
#include "host/exchange/HostLink.h"
#include "host/exchange/HostSession.h"
#include "host/exchange/HostSettings.h"
#include "host/exchange/HostShell.h"
#include "host/exchange/TCacheValues.h"
#include "host/standin/HostStandIn.h"
#include "host/workflow/transmit/TransmitDecisions.h"
#include "platform/Clock.h"
#include "tests/common/HostSeamFakes.h"
#include "tests/common/RegFixture.h"
#include "tests/support/HostTestRows.h"

#include <QDateTime>

// The company tables and registration data module of RegFixture, a logged-on
// stand-in host, and recording fakes on every seam of the reply handling.
// Regt and RegtComm are open.
class DealFixture : public RegFixture {
protected:
    void SetUp() override {
        // Goes first because the steps below write under root_ and open tables of module_, both of
        // which come from RegFixture.
        RegFixture::SetUp();
        // The program's version text, as the shipped string library gives it.
        testing_support::writeFile(root_.path() + "/WOXSR.txt", "[STRINGTABLE]\r\n19005=PLOVAN 5.12a\r\n");
        lib_ = TStringLibrary::load(root_.path() + "/WOXSR.txt");
        oldLib_ = StringLib;
        // StringLib is a global that now points into lib_, so the previous pointer is kept for
        // TearDown to put back.
        StringLib = lib_.get();
        ConfigIniFile()->WriteValue("UserID", "CLERK1", ivString);
        Settings->SetUserID("CLERK1");
        SetHostAppCredential("PLOVANMD");
        standIn_ = std::make_unique<HostStandIn>(root_.path() + "/standin");
        link_ = std::make_unique<ScopedHostLink>(*standIn_);
        FreeCacheValues();
        InDailyProcessing = false;
        HostClose();
        standIn_->addUser("CMF1", "CLERK1", "PW1", "Jane Clerk");
        // A failed assertion returns from SetUp here, before the fakes are installed; GoogleTest
        // then skips the test body but still runs TearDown.
        ASSERT_TRUE(standIn_->PreAuthenticate("CMF1", "CLERK1", "PW1", "PLOVANMD", "KEY", "", "", ""));
        // The hooks receive plain addresses of fixture members, so TearDown has to clear them
        // before the fixture is destroyed.
        setTransmitDecisions(&decisions_);
        setReportServices(&reports_);
        setInventoryServices(&inventory_);
        setEntryFormServices(&entryForm_);
        setDesktopServices(&desktop_);
        ShownDeal::Table(*module_).open();
        module_->RegCommTbl.open();
    }

    void TearDown() override {
        HostClose();
        reports_.query.close();
        setTransmitDecisions(nullptr);
        setReportServices(nullptr);
        setInventoryServices(nullptr);
        setEntryFormServices(nullptr);
        setDesktopServices(nullptr);
        FreeCacheValues();
        link_.reset();
        standIn_.reset();
        RegFixture::TearDown();
        StringLib = oldLib_;
    }

    db::Table& deals() { return ShownDeal::Table(*module_); }
    db::Table& replies() { return module_->RegCommTbl; }

    // Appends a deal to Regt and leaves it current.
    void addRegt(const QList<std::pair<QString, QString>>& values) {
        addDeal(ShownDeal::Table(*module_), values);
    }
    void addReply(const QList<std::pair<QString, QString>>& values) { addDeal(module_->RegCommTbl, values); }
    QString dealValue(const QString& control, const QString& field) {
        // A missing control is recorded as a failure without ending the test.
        EXPECT_TRUE(deals().locate("Control", control)) << control.toStdString();
        return deals()[field].asString();
    }
    QString replyValue(const QString& control, const QString& field) {
        // The code under test may have closed the table, so it is reopened when needed.
        if (!replies().active()) replies().open();
        EXPECT_TRUE(replies().locate("Control", control)) << control.toStdString();
        return replies()[field].asString();
    }

    // A deal the host has recorded for the company, with its answer as the
    // host would send it back.
    void hostHas(const QString& control, const QString& state, const QList<std::pair<QString, QString>>& fields) {
        host::MemoryRow row = host_testing::rowForKind(hmkTransaction);
        row.setFieldText("Control", control);
        row.setFieldText("StateCode", "MD01");
        row.setFieldText("CompanyCode", "QEL00001");
        // Applied after the defaults, so a caller's pair wins: passing StateCode with "VA"
        // replaces "MD01".
        for (const auto& f : fields)
            row.setFieldText(f.first, f.second);
        HostDealRecord d;
        d.account = "QEL00001";
        d.control = control;
        d.state = state;
        d.transType = "REGT";
        TParse().Build(row, d.lastAnswer, hmkTransaction);
        d.date = plat::clock().now().toUTC();
        standIn_->store().putDeal(d);
    }

    std::unique_ptr<TStringLibrary> lib_;
    StringModule oldLib_ = nullptr;
    std::unique_ptr<HostStandIn> standIn_;
    std::unique_ptr<ScopedHostLink> link_;
    ScriptedTransmitDecisions decisions_;
    // Declared before reports_, which takes its address: members are destroyed in reverse order,
    // so the list outlives its user.
    QStringList events_;
    RecordingReportServices reports_{&events_};
    RecordingInventoryServices inventory_;
    RecordingEntryFormServices entryForm_;
    RecordingDesktopServices desktop_;
};
