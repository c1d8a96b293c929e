/*
 * Checks how new registrations, renewals and inquiries get their first values, and how values are
 * carried from one deal to the next. The fixture stores a template with two defaults, makes it the
 * current one and opens the deal table, so each test starts with the template in force and the
 * clock standing still. New records are created through TRegRecord and then located by Control to
 * read what was stored. ApplyDefaults and ApplyRepeatData work on a deal already on the cursor and
 * need it in edit state first.
 */
#include "tests/common/RegFixture.h"

#include "core/data/TRegRecord.h"
#include "core/shown/ShownDeal.h"
#include "platform/Clock.h"

namespace {
// Gives the deals a known date: DMVDate is expected as 20260520.
const QDateTime RecordNoon(QDate(2026, 5, 20), QTime(12, 0));
}

class RegRecordTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        auto& company = db::Database::dbCompany();
        // The template and its defaults are written by SQL before the lookup tables are opened
        // below, so those tables open on the finished rows.
        company.execSql("insert into DefTemplate (Id, Description) values (1, 'DEFAULT TEMPLATE')");
        company.execSql("insert into [Default] (TemplateId, TableName, FieldName, DefaultValue) "
                        "values (1, 'REGT.DB', 'VehOdomStatus', 'E')");
        company.execSql("insert into [Default] (TemplateId, TableName, FieldName, DefaultValue) "
                        "values (1, 'REGT.DB', 'OwnState', 'MD')");
        module_->OpenLookupTables();
        // Puts the template cursor on the template inserted above, making it the current one.
        module_->DefTemplateTbl.first();
        ShownDeal::Table(*module_).open();
    }
    // As a member it is constructed before SetUp runs, so the time is already fixed while the
    // fixture prepares its data.
    plat::ScopedFixedClock clock_{RecordNoon};
};

TEST_F(RegRecordTest, NewRegistrationTakesFixedValuesThenTheTemplate) {
    for (const auto& [procType, status, transType] :
         {std::tuple{1, "I", "PEND"}, std::tuple{2, "J", "REGT"}}) {
        Settings->SetRegProcType_New(procType);
        const QString control = QString("N%1").arg(procType);
        TRegRecord::NewRegistration(ShownDeal::Table(*module_), control, false);
        auto& t = ShownDeal::Table(*module_);
        ASSERT_TRUE(t.locate("Control", control));
        EXPECT_EQ(t["TransactionStatus"].asString(), status);
        EXPECT_EQ(t["TransType"].asString(), transType);
        EXPECT_EQ(t["DMVDate"].asString(), "20260520");
        EXPECT_EQ(t["StateCode"].asString(), "MD01");
        EXPECT_EQ(t["Dealer"].asString(), "LIC1");
        EXPECT_EQ(t["CompanyCode"].asString(), "QEL00001");
        EXPECT_EQ(t["OwnA1MiddleName"].asString(), "First Motors Inc");
        EXPECT_EQ(t["QelLevel"].asString(), "3");
        EXPECT_EQ(t["VehOdomStatus"].asString(), "E"); // the template overrides the fixed "A"
        EXPECT_EQ(t["OwnState"].asString(), "MD");
        // A new registration also writes its detail row, exactly one for each Control.
        EXPECT_EQ(db::Database::dbCompany().scalar("select count(*) from Regt2 where Control = ?", {control}).toInt(), 1);
    }
}

TEST_F(RegRecordTest, SalvageDealsAndDealsWithoutDefaults) {
    company_->Load(2);
    auto& company = db::Database::dbCompany();
    // The deal table must still be open after the change of company, as NewRegistration is handed
    // that same table.
    ASSERT_TRUE(ShownDeal::Table(*module_).active());
    TRegRecord::NewRegistration(ShownDeal::Table(*module_), "S1", true);
    ASSERT_TRUE(ShownDeal::Table(*module_).locate("Control", "S1"));
    EXPECT_EQ(ShownDeal::Table(*module_)["VehicleStatus"].asString(), "U");
    EXPECT_EQ(ShownDeal::Table(*module_)["LienNames"].asString(), "N");
    // The fixed value A stands here, where the first test's template turns it into E.
    EXPECT_EQ(ShownDeal::Table(*module_)["VehOdomStatus"].asString(), "A");
    EXPECT_EQ(company.scalar("select count(*) from Regt2").toInt(), 1);
}

TEST_F(RegRecordTest, RenewalAndInquiry) {
    Settings->SetUserID("CLERK1");
    TRegRecord::NewRenewal(ShownDeal::Table(*module_), "R1");
    ASSERT_TRUE(ShownDeal::Table(*module_).locate("Control", "R1"));
    EXPECT_EQ(ShownDeal::Table(*module_)["TransType"].asString(), "RENC");
    EXPECT_EQ(ShownDeal::Table(*module_)["TransactionStatus"].asString(), "J");
    // Unlike a registration, a renewal creates no detail row.
    EXPECT_EQ(db::Database::dbCompany().scalar("select count(*) from Regt2").toInt(), 0);

    module_->InqTbl.open();
    TRegRecord::NewInquiry(module_->InqTbl, "REF1", "R1");
    EXPECT_EQ(module_->InqTbl["TranType"].asString(), "TINQ");
    EXPECT_EQ(module_->InqTbl["StateCode"].asString(), "MD02");
    EXPECT_EQ(module_->InqTbl["UserId"].asString(), "CLERK1");
    // "First Motors Inc" has 16 characters and the stored text 15, so the final c is lost without
    // an error.
    EXPECT_EQ(module_->InqTbl["QELRef"].asString(), "First Motors In"); // cut to the field width
    EXPECT_EQ(module_->InqTbl["QEL1"].asString(), "MANM");
}

TEST_F(RegRecordTest, ApplyDefaultsNeedsEditStateAndKeepsValuesWithoutOverwrite) {
    addDeal(ShownDeal::Table(*module_), {{"Control", "C1"}, {"VehOdomStatus", "X"}});
    // The deal is in Browse state after addDeal, and defaults are refused until edit() is called.
    EXPECT_THROW(ApplyDefaults(ShownDeal::Table(*module_), true, true), db::Error);
    ShownDeal::Table(*module_).edit();
    // The last argument turns overwriting off: VehOdomStatus keeps its X, while the empty OwnState
    // is filled with MD.
    ApplyDefaults(ShownDeal::Table(*module_), true, false);
    EXPECT_EQ(ShownDeal::Table(*module_)["VehOdomStatus"].asString(), "X");
    EXPECT_EQ(ShownDeal::Table(*module_)["OwnState"].asString(), "MD");
    ShownDeal::Table(*module_).cancel();
}

TEST_F(RegRecordTest, RepeatData) {
    auto& company = db::Database::dbCompany();
    // RegRepeats lists the fields to carry over, each with a category. SaveRepeatData fills in
    // their values from a deal, and ApplyRepeatData later takes the categories to use.
    for (const auto& [field, category] : {std::pair{"OwnCity", 1}, std::pair{"VehVIN", 3}, std::pair{"VehMake", 3},
                                          std::pair{"OwnExempt", 4}, std::pair{"VehColor", 5}})
        company.execSql("insert into RegRepeats (TableName, FieldName, FieldCategory) values ('REGT.DB', ?, ?)",
                        {field, category});
    auto& deal = ShownDeal::Table(*module_);
    addDeal(deal, {{"Control", "C1"}, {"VehVIN", "12345678901234567"}, {"VehMake", "FORD"}, {"OwnCity", "  "}});
    SaveRepeatData(deal);
    EXPECT_EQ(company.scalar("select RepeatValue from RegRepeats where FieldName = 'VehVIN'").toString(),
              "12345678?01??????");
    // C1 was added without an OwnExempt value, yet N is what gets saved for it.
    EXPECT_EQ(company.scalar("select RepeatValue from RegRepeats where FieldName = 'OwnExempt'").toString(), "N");

    addDeal(deal, {{"Control", "C2"}, {"OwnCity", "KEEP"}, {"VehColor", "RED"}});
    EXPECT_THROW(ApplyRepeatData(deal, {1, 2, 3}), db::Error);
    deal.edit();
    // Category 1 holds just OwnCity, which was blank on C1, and category 2 has no field at all, so
    // there is nothing to repeat. The deal stays in edit state for the next call.
    EXPECT_THROW(ApplyRepeatData(deal, {1, 2}), ENoRepeatData);
    ApplyRepeatData(deal, {1, 2, 3, 4, 5});
    // The blank city of C1 does not replace KEEP, whereas the VehColor below, also without a value
    // on C1, does clear RED.
    EXPECT_EQ(deal["OwnCity"].asString(), "KEEP");
    EXPECT_EQ(deal["VehVIN"].asString(), "12345678?01??????");
    EXPECT_EQ(deal["OwnExempt"].asString(), "N");
    EXPECT_EQ(deal["VehColor"].asString(), ""); // an empty repeat value empties the field
    deal.cancel();
}
