// The host layer's report services over the report hub: the shared query with
// bound values, registration at start-up, and the state-form defaults until
// the state-form printing installs its handlers.
#include "printing/hub/HubReportServices.h"

#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "host/ReportServices.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "printing/hub/TdmReport.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class HubReportServicesTest : public ::testing::Test {
protected:
    // AppPaths is a plain pointer to paths_, so it is set before DataDir is used, and the company
    // database gets its folder before the first create table. The hub is made last, over a
    // database that is ready.
    void SetUp() override {
        paths_ = std::make_unique<TQELApplication>(root_.path() + "/prog/plovan", root_.path());
        AppPaths = paths_.get();
        FreeIniFiles();
        const QString folder = paths_->DataDir + "Company 1";
        QDir().mkpath(folder);
        db::Database::dbCompany().setPath(folder);
        db::Database::dbCompany().execSql("create table RegtComm (Control text, TransStat text)");
        db::Database::dbCompany().execSql("insert into RegtComm values ('A1', '0R'), ('A2', '1R')");
        // RegtComm rows are deals: the hub reads their plate types from Regt2.
        db::Database::dbCompany().execSql("create table Regt2 (Control text, PlateType text, OldPlateType text)");
        db::Database::dbCompany().execSql("insert into Regt2 values ('A1', 'PAS', '')");
        hub_ = std::make_unique<TdmReport>();
    }
    // The services were installed over *hub_, so they go before the hub does. AppPaths is cleared
    // while paths_ still exists, so the global does not point at a destroyed object afterwards.
    void TearDown() override {
        RemoveHubReportServices();
        hub_.reset();
        db::Database::closeAll();
        FreeIniFiles();
        AppPaths = nullptr;
    }
    testing_support::TempDataRoot root_;
    plat::ScopedScriptedUi ui_;
    std::unique_ptr<TQELApplication> paths_;
    std::unique_ptr<TdmReport> hub_;
};

TEST_F(HubReportServicesTest, SharedQueryWithBoundValues) {
    HubReportServices& services = InstallHubReportServices(*hub_);
    EXPECT_EQ(&reportServices(), &services);
    // A value with a quote is bound, never pasted into the text.
    EXPECT_FALSE(
        services.OpenReportQuery("select * from RegtComm where Control = :c", {{"c", "A1' OR '1'='1"}}));
    // Only A1 has TransStat 0R. Its PlateType PAS stands in Regt2, not in RegtComm, so the value
    // checked below shows that OpenReportQuery also fills the hub's Regt2 values.
    EXPECT_TRUE(services.OpenReportQuery("select * from RegtComm where TransStat = :s", {{"s", "0R"}}));
    EXPECT_EQ(hub_->Query.recordCount(), 1);
    EXPECT_EQ(hub_->Query["Control"].asString(), "A1");
    EXPECT_EQ(hub_->PlateType, "PAS");
    services.CloseReportQuery();
    EXPECT_FALSE(hub_->Query.active());
    EXPECT_TRUE(hub_->Query.sql().isEmpty());
    // TearDown removes the services a second time, so removal has to be repeatable. Afterwards
    // reportServices() still returns an object, which callers can use without a null test.
    RemoveHubReportServices();
    EXPECT_NE(dynamic_cast<NullReportServices*>(&reportServices()), nullptr);
}

TEST_F(HubReportServicesTest, StateFormDefaultsUntilInstalled) {
    HubReportServices& services = InstallHubReportServices(*hub_);
    EXPECT_FALSE(services.PrintOnCompletion()); // no DMVFormsCfg.Ini
    // The file appears after the first call and the second call sees it, so an answer of false
    // must not be kept from one call to the next.
    testing_support::writeFile(AppPaths->DataRoot + "DMVFormsCfg.Ini",
                               "[Options]\r\nPrintOnCompletion=1\r\n");
    EXPECT_TRUE(services.PrintOnCompletion());
    services.PrintForms("Company.db", "RegtComm.db", 1, "A1");
    ASSERT_EQ(ui_->texts().size(), 1);
    EXPECT_EQ(
        ui_->texts()[0],
        "State forms are not installed in this program; the state forms of control A1 were not printed.");

    QStringList printed;
    services.setStateForms(
        [] { return false; },
        [&](const QString& company, const QString& reg, int remaining, const QString& control) {
            printed << QString("%1 %2 %3 %4").arg(company, reg).arg(remaining).arg(control);
        });
    // The ini file still says 1, so false can come only from the installed handler: once handlers
    // are set they replace the file's answer, and PrintForms passes its four arguments on
    // unchanged.
    EXPECT_FALSE(services.PrintOnCompletion());
    services.PrintForms("Company.db", "RegtComm.db", 1, "A1");
    EXPECT_EQ(printed, QStringList{"Company.db RegtComm.db 1 A1"});
}

} // namespace
