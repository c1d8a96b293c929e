#pragma once

#include "core/data/TRegRecord.h"
#include "host/exchange/HostLink.h"
#include "host/exchange/HostSession.h"
#include "host/exchange/HostSettings.h"
#include "host/exchange/HostShell.h"
#include "host/exchange/TCacheValues.h"
#include "host/exchange/TParse.h"
#include "host/standin/HostStandIn.h"
#include "host/standin/InquiryStateRecords.h"
#include "tests/common/RecordingMainWindow.h"
#include "tests/common/RegFixture.h"
#include "tests/support/HostFixture.h"
#include "tests/support/HostTestRows.h"

#include <QFile>
#include <initializer_list>
#include <utility>

// A title the state records hold: MARY K JONES, FORD/4D/TAURUS, two admin flags.
inline constexpr const char* kKnownTitle = "MD16002471";

// A company with its tables and registration data module (RegFixture), the
// stand-in host in its own folder answering inquiries from the state records
// of tests/data/host/inquiry_state.json, and the clerk of the settings.
// Tests call logOn() before anything that opens a host session.
class InquiryFixture : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        ConfigIniFile()->WriteValue("UserID", "CLERK1", ivString);
        SetHostAppCredential("PLOVANMD");
        standIn_ = std::make_unique<HostStandIn>(root_.path() + "/standin");
        link_ = std::make_unique<ScopedHostLink>(*standIn_);
        FreeCacheValues();
        InDailyProcessing = false;
        HostClose();
        // The insurer table of DATA/BASE, which the transfer reads names from.
        createAll(AppPaths->DataBaseDir, {TableDefs::Definition(TableDefs::tiInsco)});
        db::Table insco(AppPaths->DataBaseDir, "Insco");
        insco.open();
        insco.append();
        insco["Code"].setAsString("25178");
        insco["Name"].setAsString("STATE FARM MUTUAL AUTO INS CO");
        insco.post();
        insco.close();
        InquiryStateRecords::Install();
        InquiryStateRecords::Load(standIn_->store(), testing_support::readFile(testing_support::testDataPath(
                                                         "host/inquiry_state.json")));
    }

    void TearDown() override {
        HostClose();
        InquiryStateRecords::Uninstall();
        FreeCacheValues();
        link_.reset();
        standIn_.reset();
        RegFixture::TearDown();
    }

    void logOn() {
        standIn_->addUser("CMF1", "CLERK1", "PW1", "Jane Clerk");
        ASSERT_TRUE(standIn_->PreAuthenticate("CMF1", "CLERK1", "PW1", "PLOVANMD", "KEY", "", "", ""));
    }

    HostStandIn& standIn() { return *standIn_; }

    // Requests of kind 1 or 2 the stand-in received with reason `reason`.
    int inquiriesSent(const QString& reason = QString()) {
        int n = 0;
        for (const StandInRequest& r : standIn_->requests()) {
            if (r.kind != 1 && r.kind != 2) continue;
            host::MemoryRow row = host_testing::rowForKind(quint8(r.kind));
            TParse::ParseMessage(row, r.request, quint8(r.kind));
            if (reason.isEmpty() || row.value("ReasonCode") == reason) ++n;
        }
        return n;
    }

    using Values = std::initializer_list<std::pair<const char*, QString>>;

    // A new row of an inquiry table (as the inquiry window makes them).
    static void addInquiry(db::Table& table, const QString& reference, const QString& requestor,
                           Values values) {
        if (!table.active()) table.open();
        TRegRecord::NewInquiry(table, reference, requestor);
        table.edit();
        for (const auto& [field, value] : values)
            table[field].setAsString(value);
        table.post();
    }

    // A field of the row of `table` with `reference` ("<none>" without a row).
    static QString inquiryValue(db::Table& table, const QString& reference, const char* field) {
        if (!table.active()) table.open();
        table.refresh();
        return table.locate("Reference", reference) ? table[field].asString() : QStringLiteral("<none>");
    }

    // A field of the deal `control` ("<none>" without a deal).
    static QString dealValue(const QString& control, const char* field) {
        db::Table regt(db::Database::CompanyAlias, "Regt");
        regt.open();
        return regt.locate("Control", control) ? regt[field].asString() : QStringLiteral("<none>");
    }
    static QString regt2Value(const QString& control, const char* field) {
        db::Table regt2(db::Database::CompanyAlias, "Regt2");
        regt2.open();
        return regt2.locate("Control", control) ? regt2[field].asString() : QStringLiteral("<none>");
    }

    RecordingMainWindow shell_;
    std::unique_ptr<HostStandIn> standIn_;
    std::unique_ptr<ScopedHostLink> link_;
};
