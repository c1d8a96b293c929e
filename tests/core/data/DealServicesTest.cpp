#include "tests/common/RegFixture.h"

#include "core/data/TRegRecord.h"
#include "platform/Clock.h"

namespace {
const QDateTime Noon(QDate(2026, 5, 20), QTime(12, 0));
}

class DealServicesTest : public RegFixture {
protected:
    plat::ScopedFixedClock clock_{Noon};

    QString regt2(const QString& control, const QString& field) {
        return db::Database::dbCompany()
            .scalar("select " + field + " from Regt2 where Control = ?", {control})
            .toString();
    }
};

TEST_F(DealServicesTest, CorrectionBeginSnapshotRestore) {
    auto& deal = module_->RegTbl;
    addDeal(deal, {{"Control", "C1"}, {"TransType", "RENC"}, {"TransactionStatus", "P"}, {"OwnCheck", "X"}});
    addDeal(deal, {{"Control", "C2"}, {"TransType", "REGT"}, {"TransactionStatus", "P"}});
    ASSERT_TRUE(deal.locate("Control", "C1"));
    module_->BeginCorrection();
    EXPECT_EQ(deal["TransType"].asString(), "PNDS");
    EXPECT_EQ(deal["TransactionStatus"].asString(), "Y");
    EXPECT_EQ(deal["OwnCheck"].asString(), "");
    EXPECT_EQ(module_->CorrectionField("TransType"), "RENC");

    deal["Own1LastName"].setAsString("CHANGED");
    module_->RestoreFromCorrection();
    ASSERT_TRUE(deal.locate("Control", "C1"));
    EXPECT_EQ(deal["TransType"].asString(), "RENC");
    EXPECT_EQ(deal["Own1LastName"].asString(), "");
    EXPECT_EQ(module_->CorrectionField("Control"), "");

    module_->SnapshotForCorrection({"C1", "NOPE", "C2"});
    auto& company = db::Database::dbCompany();
    EXPECT_EQ(company.scalar("select count(*) from RegtCorr").toInt(), 2);
    EXPECT_EQ(company.scalar("select TransactionStatus from RegtCorr where Control = 'C2'").toString(), "Z");
    EXPECT_EQ(company.scalar("select TransType from RegtCorr where Control = 'C1'").toString(), "PNDR");
    EXPECT_EQ(deal["TransactionStatus"].asString(), "P");
    module_->EmptyCorrection();
    EXPECT_EQ(company.scalar("select count(*) from RegtCorr").toInt(), 0);
}

TEST_F(DealServicesTest, DocumentListPackAndUnpack) {
    auto& deal = module_->RegTbl;
    addDeal(deal, {{"Control", "C1"}, {"TransactionStatus", "I"}});
    deal.edit();
    module_->Regt2Tbl.post();
    deal.post();
    module_->DocumentListOfDeal("C1", deal, module_->Regt2Tbl);
    EXPECT_EQ(deal["Section9"].asString(), "");

    module_->PendingSection9Extras = "EXTRA|1@";
    deal.edit();
    deal["TransactionStatus"].setAsString("P");
    deal["ExtraTax"].setAsString("LOANER");
    deal["Section9"].setAsString("OLDA|12 OLD RD@");
    auto& detail = module_->Regt2Tbl;
    detail["TradeTitle1"].setAsString(" T1 ");
    detail["CertFile"].setAsString("card.pdf");
    detail["CSId"].setAsString("ID9");
    detail["CSLName"].setAsString("DOE");
    detail["LoanerIdType"].setAsString("DL");
    detail["LoanerId"].setAsString("L77");
    detail.post();
    deal.post();
    Settings->LienUpdate = true;
    module_->DocumentListOfDeal("C1", deal, detail);
    EXPECT_FALSE(Settings->LienUpdate);
    EXPECT_EQ(deal["Section9"].asString(),
              "TRTL1|T1@REGCARD|card.pdf@COSGN|ID9||||DOE|||@FWFWS|N@EXTRA|1@OLDA|12 OLD RD@LNRIDTYP|DL@LNRID|L77@");
    EXPECT_TRUE(module_->PendingSection9Extras.isEmpty());

    deal.edit();
    deal["Section9"].setAsString("REGCARD|card2.pdf@TempTag|temp.pdf@plttyp|PAS@COSGN|A|B|C@LIENUPDT|YES");
    module_->Regt2Tbl.post();
    deal.post();
    module_->DocumentSectionsOfDeal("C1", deal, module_->Regt2Tbl);
    EXPECT_EQ(regt2("C1", "CertFile"), "temp.pdf");
    EXPECT_EQ(regt2("C1", "PlateType"), "PAS");
    EXPECT_EQ(regt2("C1", "TradeTitle1"), "");
    EXPECT_EQ(regt2("C1", "CSIdType"), "B");
    EXPECT_EQ(regt2("C1", "CSLName"), "");
    EXPECT_TRUE(Settings->LienUpdate);
}

TEST_F(DealServicesTest, TemporaryTagBecomesANewDeal) {
    auto& deal = module_->RegTbl;
    addDeal(deal, {{"Control", "TT1"}, {"PlateTagCode", "X"}, {"TransactionStatus", "T"}, {"TradeCond", "S"},
                   {"Section9", "REGCARD|x@"}, {"Msg1", "HOST"}, {"Own1Type", "L"}, {"LeaseName", "LESSEE"},
                   {"LeaseAddress", "1 ROAD"}, {"Lease1Character", "Z"}, {"PlateType", "PAS"}});
    addDeal(deal, {{"Control", "NOTTT"}, {"PlateTagCode", "N"}});
    QString control = "MISSING";
    EXPECT_FALSE(module_->ChangeTempTagControl(control, "Regt", 4));
    EXPECT_EQ(ui_->texts(), QStringList({"Record not found."}));
    control = "NOTTT";
    EXPECT_FALSE(module_->ChangeTempTagControl(control, "Regt", 4));

    control = "TT1";
    Hooks().changeControlNumber = [](const QString& oldCode, const QString& newCode, QString& c) {
        EXPECT_EQ(oldCode, "X");
        EXPECT_EQ(newCode, "SR");
        c = "NEW00001";
        return true;
    };
    ASSERT_TRUE(module_->ChangeTempTagControl(control, "Regt", 4));
    EXPECT_EQ(control, "NEW00001");
    ASSERT_TRUE(deal.locate("Control", "NEW00001"));
    EXPECT_EQ(deal["PlateTagCode"].asString(), "SR");
    EXPECT_EQ(deal["TransactionStatus"].asString(), "J");
    EXPECT_EQ(deal["TransType"].asString(), "RENC");
    EXPECT_EQ(deal["Section9"].asString(), "");
    EXPECT_EQ(deal["Msg1"].asString(), "");
    EXPECT_EQ(deal["LeaseChg1"].asString(), "X");
    EXPECT_EQ(deal["PlateIssueDate"].asString(), "20260520");
    EXPECT_EQ(deal["PlateType"].asString(), "");
    EXPECT_EQ(deal["LienNames"].asString(), "P");
    EXPECT_EQ(deal["OwnNames"].asString(), "1");
    EXPECT_EQ(deal["Lease1Character"].asString(), "");

    Hooks().changeControlNumber = [](const QString&, const QString&, QString&) { return false; };
    control = "TT1";
    EXPECT_FALSE(module_->ChangeTempTagControl(control, "Regt", 1));
    EXPECT_EQ(control, "TT1");
    EXPECT_EQ(deal.recordCount(), 3);
}

TEST_F(DealServicesTest, RemindersOncePerDay) {
    auto& deal = module_->RegTbl;
    addDeal(deal, {{"Control", "OLD"}, {"TransactionStatus", "P"}, {"DMVDate", "20260401"}});
    addDeal(deal, {{"Control", "NEW"}, {"TransactionStatus", "P"}, {"DMVDate", "20260515"}});
    module_->PendingDealsReminder();
    EXPECT_EQ(ui_->texts(), QStringList({"You have 1 deals pending over 30 days."}));
    addDeal(deal, {{"Control", "OLD2"}, {"TransactionStatus", "P"}, {"DMVDate", "20260402"}});
    module_->PendingDealsReminder();
    EXPECT_EQ(ui_->texts().size(), 1);

    Settings->SetUnSubImgDealsCnt("QEL00001", 4);
    module_->UnsubmittedDocumentsReminder();
    module_->UnsubmittedDocumentsReminder();
    EXPECT_EQ(ui_->texts().value(1), "You need to submit documents for 4 deals.");
    EXPECT_EQ(ui_->texts().size(), 2);

    ui_->clear();
    company_->Load(2);
    module_->PendingDealsReminder();
    EXPECT_TRUE(ui_->texts().isEmpty());
}

TEST_F(DealServicesTest, TitleServiceIsRemindedAfterTenDays) {
    db::Database::atPath(AppPaths->DataDir).execSql("update Company set CompType = 'L' where CompanyId = 1");
    company_->Load(1);
    addDeal(module_->RegTbl, {{"Control", "A"}, {"TransactionStatus", "P"}, {"DMVDate", "20260505"}});
    module_->PendingDealsReminder();
    EXPECT_EQ(ui_->texts(), QStringList({"You have 1 deals pending over 10 days."}));
}

TEST_F(DealServicesTest, DocumentBundleMarksDealsWithFiles) {
    addDeal(module_->RegTbl, {{"Control", "B1"}, {"Section9", "REGCARD|c.pdf@"}, {"RepPlateType", "ABCDY"}});
    addDeal(module_->RegTbl, {{"Control", "B2"}});
    QStringList asked;
    Hooks().queryDocumentBundle = [&](const QString& control) {
        asked << control;
        return CoreHooks::Bundle{"BND-" + control, control == "B1" ? "3" : "x"};
    };
    module_->RequestDocumentBundle("B1");
    module_->RequestDocumentBundle("B2");
    EXPECT_EQ(asked, QStringList({"B1", "B2"}));
    auto& company = db::Database::dbCompany();
    EXPECT_EQ(company.scalar("select VehWeightOverride from Regt where Control = 'B1'").toString(), "2");
    EXPECT_EQ(company.scalar("select VehWeightOverride from Regt where Control = 'B2'").toString(), "");
    EXPECT_EQ(regt2("B1", "BundleID"), "BND-B1");
    EXPECT_EQ(regt2("B1", "CertFile"), "c.pdf");

    // In the daily processing a deal already flagged is not asked for.
    Hooks().inDailyProcessing = [] { return true; };
    asked.clear();
    module_->RequestDocumentBundle("B1");
    EXPECT_TRUE(asked.isEmpty());
}
