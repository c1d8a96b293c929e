// Every print-out kind over full deals (every column of the deal filled with
// its own plausible value, dealfixture::FullDeal): each text of each page is
// read back from the PDF inside its element's box and compared with the
// kind's reviewed value table (tests/data/printing/values/<name>.txt, see
// PrintoutCheck.h), and every page keeps the layout rules. A print-out that
// prints a wrong column, a value in another format or a value cut inside
// its box fails its table; the reference pictures of the other tests show
// the layout only.
//
// The day's reports are built the way daily processing builds them (the
// daily set over a day of full deals in their states, saved and loaded
// back); the deal documents are previewed over one full deal each.
#include "tests/printing/DealFixture.h"
#include "tests/printing/PrintoutCheck.h"

#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "printing/engine/PreparedReport.h"

#include <QDir>
#include <QFile>
#include <functional>

using namespace rpt;
using dealfixture::DealBuilder;
using dealfixture::FullDeal;

namespace {

const QString kDay = "20261214";
const QDateTime kNow(QDate(2026, 12, 15), QTime(8, 45, 12));

class PrintoutValues : public DealFixture {
protected:
    void SetUp() override {
        DealFixture::SetUp();
        Settings->SetStationType(2);
        Settings->SetMVAFraudHotline("1-800-555-0142");
        Settings->SetMVACustomerAgentPhone("410-555-0100");
        Settings->SetMVATtyPhone("1-800-555-0199");
        ActiveCompany->DMVLicense = "D4711";
        hub_->LoadCompanyHeader();
        QFile colors(AppPaths->TblsDir + "VehColor.txt");
        ASSERT_TRUE(colors.open(QIODevice::WriteOnly | QIODevice::Truncate));
        colors.write("BLACK|BLK\nRED|RED\nSILVER|SIL\n");
        db::Table make(AppPaths->TblsDir, "Make");
        make.open();
        make.append();
        make["FullName"].setAsString("HONDA");
        make["DMVMakeCode"].setAsString("HONDA");
        make.post();
    }
    void TearDown() override {
        for (TReportKind kind : {rkWrapup, rkRecovery, rkSoundex, rkVoid, rkTempTag, rkSummary})
            TdmReport::UnregisterPrintout(kind);
        DealFixture::TearDown();
    }

    // Every page against its table (page 1 <table>, page 2 <table>-page2,
    // ...) and the layout rules.
    static void expectValues(const PreparedReport& report, const QString& table) {
        SCOPED_TRACE(table.toStdString());
        const PrintoutCheck check(report);
        ASSERT_GE(check.pageCount(), 1);
        for (int page = 0; page < check.pageCount(); ++page) {
            EXPECT_TRUE(check.matchesValueTable(page, page == 0 ? table : table + QString("-page%1").arg(page + 1)));
            EXPECT_TRUE(check.layoutRules(page)) << "page " << page + 1;
        }
    }

    QString printerFolder() const { return ActiveCompany->Folder + "/Printer/"; }
    PreparedReport saved(const QString& name) const {
        return PreparedReport::loadFromFile(printerFolder() + kDay + name);
    }

    plat::ScopedFixedClock clock_{kNow};
};

// The day: a completed title deal with an owner change, a deal of a
// temporary tag issued, a tag return, a voided deal, a deal the host
// answered, a missing plate (the reserved deals' report is the other
// stations', below).
TEST_F(PrintoutValues, TheDaysReports) {
    FullDeal("00000001").insert();
    FullDeal("00000002").set("PlateEmissionCode", "Y").set("Plate", "T2604417").set("OwnChg1", "N").insert();
    FullDeal("00000003")
        .plateTagCode("CP")
        .set("OwnChg1", "N")
        .set("LeaseMailZip", "21")
        .set("VehType", "")
        .insert();
    FullDeal("00000004").set("TransactionStatus", "X").set("OwnChg1", "N").insert();
    FullDeal("00000005").set("TransactionStatus", "V").set("OwnChg1", "N").insert();
    {
        db::Table comm(QString::fromLatin1(db::Database::CompanyAlias), "RegtComm");
        comm.open();
        comm.append();
        comm["Control"].setAsString("00000001");
        comm["Own2Character"].setAsString(kDay);
        comm["TransStat"].setAsString("0");
        comm["TransType"].setAsString("REGT");
        comm["PlateTagCode"].setAsString("N");
        comm["Plate"].setAsString("2DX4817");
        comm["Own1LastName"].setAsString("WORTHINGTON-FITZGERALD");
        comm["Msg1"].setAsString("TRANSACTION ACCEPTED - TITLE MD26104857");
        comm.post();
    }
    db::Database::dbCompany().execSql("insert into IvMaster (MasterIdCode, IvDescription) values (1, ?)",
                                      {QStringLiteral("PASSENGER PLATES 2DA-2DZ")});
    db::Database::dbCompany().execSql(
        "insert into IvDetail (DetailIdCode, IvMasterID, IvSerial, IvStat, IvRcvdDate) values (1, 1, ?, 'M', ?)",
        {QStringLiteral("2DX4818"), QDate(2026, 12, 14)});

    hub_->DailyReports(2, kDay);
    ASSERT_TRUE(errors_.filter("failed", Qt::CaseInsensitive).isEmpty()) << errors_.join("\n").toStdString();
    const std::pair<const char*, const char*> files[] = {
        {"Complete.rpt", "Complete"},         {"MVAReceipt.rpt", "MVAReceipt"},
        {"TagReturn.rpt", "TagReturn"},       {"TagReturnReceipt.rpt", "TagReturnReceipt"},
        {"Soundex.rpt", "Soundex"},           {"Recover.rpt", "Recovery"},
        {"Missing.rpt", "Missing"},
        {"Void.rpt", "Void"},                 {"TempTag.rpt", "TempTag"},
        {"Summary.rpt", "Summary"},           {"Wrapup.rpt", "Wrapup"},
    };
    for (const auto& [file, table] : files) {
        ASSERT_TRUE(QFile::exists(printerFolder() + kDay + file)) << file;
        expectValues(saved(file), table);
    }
}

// The salvage company's day: its complete report, its VR-28 and VR-18.
TEST_F(PrintoutValues, TheSalvageCompanysForms) {
    setCompanyType(dealfixture::Salvage);
    FullDeal("00000001").set("PlateTagCode", "LG").insert();
    hub_->DailyReports(2, kDay);
    expectValues(saved("Complete.rpt"), "CompleteSalvage");
    selectDeals();
    expectValues(preview(rkVR28Salvage), "VR28Salvage");
    selectDeals();
    expectValues(preview(rkVR18Salvage), "VR18Salvage");
}

// The documents of one deal, each over the full deal in the state the
// document is printed for.
TEST_F(PrintoutValues, TheDealDocuments) {
    struct Case {
        TReportKind kind;
        const char* table;
        DealBuilder deal;
        std::function<void()> before = [] {};
    };
    const Case cases[] = {
        {rkFull, "Full", FullDeal("00000001")},
        {rkRegCert, "RegCert2011", FullDeal("00000001")},
        {rkRegCert, "RegCert", FullDeal("00000001"), [] { Settings->SetLaserRegCert(false); }},
        {rkTitle, "Title", FullDeal("00000001")},
        {rkPendDetail, "Pending", FullDeal("00000001").set("TransactionStatus", "P")},
        {rkReserved, "Reserved", FullDeal("00000001").set("TransactionStatus", "V")},
        {rkPullTicket, "PullTicket", FullDeal("00000001")},
        {rkRenewal, "RenewalFront", FullDeal("00000001").plateTagCode("SR").set("TransType", "RENC"),
         [this] { hub_->RenewalSides = 0; }},
        {rkRenewal, "RenewalBack", FullDeal("00000001").plateTagCode("SR").set("TransType", "RENC"),
         [this] { hub_->RenewalSides = 1; }},
        {rkVR9, "VR9", FullDeal("00000001").plateTagCode("SS")},
        {rkVR18, "VR18", FullDeal("00000001").plateTagCode("LR")},
        {rkVR3, "VR3", FullDeal("00000001").plateTagCode("LR")},
        {rk60dayTempTagAuto, "TempTag60dayAutoValues", FullDeal("00000001").plateTagCode("X")},
        {rk60dayTempTagMC, "TempTag60dayMCValues", FullDeal("00000001").plateTagCode("X")},
        {rkInTransitAuto, "InTransitAutoValues", FullDeal("00000001").plateTagCode("XI")},
        {rkInTransitMC, "InTransitMCValues", FullDeal("00000001").plateTagCode("XI")},
        {rkTempRegistration, "TempRegistrationValues", FullDeal("00000001").plateTagCode("SI")},
        {rkSalvageCertificate, "SalvageCertificate", FullDeal("00000001").plateTagCode("UN")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Settings->SetLaserRegCert(true);
        c.before();
        expectValues(previewDeal(c.kind, c.deal), c.table);
    }
}

// The answer to a title inquiry, every field of the archive row filled.
TEST_F(PrintoutValues, TheInquiryReport) {
    const QList<QPair<QString, QString>> row = {
        {"Reference", "00000001"},
        {"Request", "RQ000417"},
        {"TranType", "TINQ"},
        {"Status", "0"},
        {"UserId", "CLERK"},
        {"LicenseReq", "2DX4817"},
        {"DealerNum", "3212, 1.5L I4 DOHC"},
        {"VIN", "1HGCY1F34RA004352"},
        {"MakeBody", "HOND/4D/ACCORD"},
        {"EmisCert", "N"},
        {"Color", "BLK/RED"},
        {"CurrentFee", "PRIVATE"},
        {"Tax", "A,PAS"},
        {"Weight", "3850"},
        {"ModelYear", "2026"},
        {"Odometer", "000012"},
        {"Power", "G"},
        {"TitleChgDate", "20261214"},
        {"Jurisdiction", "LEV3,CALVERT,STD"},
        {"EmisStatus", "HOV0042"},
        {"Price", "3249900"},
        {"CurOdometer", "PASS"},
        {"EmisDate", "EC260417"},
        {"VehInsCode", "20261205"},
        {"TitleDate", "20261208"},
        {"LicenseDate", "20261210"},
        {"Lien3Date", "20261201"},
        {"Lien3Amt", "2"},
        {"Title", "MD26104857"},
        {"License", "2DX4817"},
        {"DealerReq", "PAS"},
        {"DecalYearNum", "2028 7731204"},
        {"Lien4Status", "D"},
        {"ExpDate", "20281231"},
        {"RegClassCode", "2A"},
        {"InsCode", "25178"},
        {"InsName", "PROGRESSIVE AMERICAN INSURANCE"},
        {"InsPolicy", "MD-4471-220-0039"},
        {"OwnLine1", "CHRISTOPHER W WORTHINGTON-FITZGERALD"},
        {"OwnLine2", "12345 OLD NATIONAL PIKE APT 2B"},
        {"OwnLine3", "CHESAPEAKE BEACH, MD 20732"},
        {"OwnLine4", "CALVERT"},
        {"OwnLine6", "ALEXANDRA J MONTGOMERY-SINCLAIR"},
        {"OwnLine7", "8716 BAYSIDE ROAD"},
        {"OwnLine8", "NORTH BEACH, MD 20714"},
        {"OwnDL1", "19760412"},
        {"Lien4Date", "19790530"},
        {"OwnType1", "TOD"},
        {"Lien1Line1", "CHESAPEAKE BAY FEDERAL EMPLOYEES CREDIT UNION"},
        {"Lien1Line2", "1 BANK PLAZA FLOOR 12"},
        {"Lien1Line3", "BALTIMORE, MD 21201"},
        {"Lien2Line1", "ABERDEEN PROVING GROUND FEDERAL CREDIT UNION"},
        {"Lien2Line2", "1 FINANCE WAY"},
        {"Lien2Line3", "ABERDEEN, MD 21001"},
        {"Cond1", "LIEN RECORDED"},
        {"Cond2", "EMISSIONS DUE 12/2028"},
        {"Msg1", "RECORD FOUND - TITLE MD26104857"},
        {"Section9", "1|INSURANCE ACTIVE@2|NO FLAGS@"},
        {"ReasonCode", "AF"},
        {"LsrNameType", "2"},
        {"LsrCode", "15000"},
    };
    QStringList columns, marks;
    QVariantList values;
    for (const auto& [column, value] : row) {
        columns << column;
        marks << "?";
        values << value;
    }
    db::Database::dbCompany().execSql(
        QString("insert into InquiryArch (%1) values (%2)").arg(columns.join(", "), marks.join(", ")), values);
    hub_->Query.close();
    hub_->Query.setSql("select * from InquiryArch");
    hub_->QueryReadsRegt = false;
    expectValues(preview(rkInquiry), "Inquiry");
}

} // namespace
