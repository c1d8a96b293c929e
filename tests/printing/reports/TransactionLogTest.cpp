#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TableDefs.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Transaction.h"
#include "tests/common/FakePrinterCatalogue.h"
#include "printing/PrintoutRegistry.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "printing/hub/TdmReport.h"
#include "printing/reports/TqrFull.h"
#include "printing/reports/TqrInquiry.h"
#include "printing/reports/TqrMissing.h"
#include "printing/reports/TqrPendDetail.h"
#include "printing/engine/ReportPreview.h"
#include "printing/engine/ReportRenderer.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <poppler-qt6.h>

using namespace rpt;
using testing_support::TempDataRoot;

namespace {

using Row = QMap<QString, QString>;

// Takes the place of the preview window: each report the hub presents is copied into shown, so a
// test can count the presentations and read the pages after the run has ended. The print target is
// ignored.
struct LogPresenter : PreviewPresenter {
    void present(const PreparedReport& r, const PrintTarget&) override { shown.push_back(r); }
    QList<PreparedReport> shown;
};

// Texts of an element over all pages.
QStringList logTextsOf(const PreparedReport& r, const QString& name) {
    // Texts are joined in page order and, within a page, in the order textsOf gives them. Position
    // i in the result is therefore page i only for an element that prints exactly once on each
    // page.
    QStringList out;
    for (const PreparedPage& p : r.pages)
        out += p.textsOf(name);
    return out;
}

int logBandCount(const PreparedReport& r, const QString& name) {
    int n = 0;
    for (const PreparedPage& p : r.pages)
        n += p.bandCount(name);
    return n;
}

// A company folder and a tables folder holding the real tables the log
// print-outs read, filled row by row by the tests; the report hub over them
// with the print-outs registered; preview pages caught.
class TransactionLog : public ::testing::Test {
protected:
    // The order matters. The old global pointers are saved before they are replaced, and the path
    // object must be in place before DataDir is read and the two databases get their folders.
    // Tables can be created only after that. The hub comes last, when paths, settings, company and
    // print-out registrations are all set.
    void SetUp() override {
        QDir().mkpath(root_.path() + "/prog");
        paths_ = std::make_unique<TQELApplication>(root_.path() + "/prog/plovan", root_.path());
        oldPaths_ = AppPaths;
        AppPaths = paths_.get();
        FreeIniFiles();
        FreePrinterSettings();
        oldSettings_ = Settings;
        Settings = &settings_;
        setPreviewPresenter(&presenter_);
        // One known printer makes the tests independent of the printers installed on the machine
        // that runs them.
        printers_->addPrinter("Office", {{"Auto", 7}});

        companyFolder_ = paths_->DataDir + "Company 1";
        tblsFolder_ = paths_->DataDir + "Tbls";
        QDir().mkpath(companyFolder_ + "/Printer");
        QDir().mkpath(tblsFolder_);
        db::Database::dbCompany().setPath(companyFolder_);
        db::Database::dbTbls().setPath(tblsFolder_);
        // The tables are built from the program's own definitions, so a column renamed there makes
        // the inserts below fail instead of passing against a stale copy. Body goes into the
        // shared tables database, the other five into the company database.
        for (int id : {TableDefs::tiRegt, TableDefs::tiRegt2, TableDefs::tiIvMaster, TableDefs::tiIvDetail,
                       TableDefs::tiInquiryArch})
            db::SchemaOps::createTable(db::Database::dbCompany(), TableDefs::Definition(id));
        db::SchemaOps::createTable(db::Database::dbTbls(), TableDefs::Definition(TableDefs::tiBody));

        // The company record spells its name in mixed case and the hub's CompanyName is in
        // capitals. The expected texts can thus tell which of the two a print-out reads:
        // qrlCompany and the inquiry title show the record, qrlDealer of the missing list shows
        // the hub.
        company_.QELCode = "QEL042";
        company_.Name1 = "Harbor Motors";
        company_.CompType = ctDealer;
        oldCompany_ = ActiveCompany;
        ActiveCompany = &company_;

        RegisterAllPrintouts();
        hub_ = std::make_unique<TdmReport>();
        hub_->CompanyName = "HARBOR MOTORS";
        hub_->CompanyDMVLicense = "D1234";
        hub_->CompanyDMVCode = "MD0042";
        // The handler writes into a member of the fixture, so the hub must not outlive the
        // fixture; TearDown destroys it first.
        hub_->OnReportError = [this](const QString& text) { errors_ << text; };
    }

    // Undoes SetUp roughly backwards. The hub with its open query goes before the databases are
    // closed, and the databases are closed before root_ is destroyed with the other members. The
    // presenter and the global pointers are reset because they point to members of this fixture
    // and would dangle once it is gone.
    void TearDown() override {
        hub_.reset();
        // SetUp registers the print-outs anew for each test, so all five kinds are taken out again
        // here. A kind added to RegisterAllPrintouts belongs in this list too.
        for (TReportKind kind : {rkFull, rkPendDetail, rkInquiry, rkMissing, rkReserved})
            TdmReport::UnregisterPrintout(kind);
        ActiveCompany = oldCompany_;
        db::Database::closeAll();
        setPreviewPresenter(nullptr);
        FreePrinterSettings();
        FreeIniFiles();
        Settings = oldSettings_;
        AppPaths = oldPaths_;
    }

    // Builds one parameterised insert from the map. Column names come from keys() and values from
    // the iterator; QMap gives both in ascending key order, so the nth name always meets the nth
    // value. Values are bound, while table and column names are spliced into the text. The row
    // must not be empty, as the statement would then have no columns.
    static void insert(db::Database& dbase, const QString& table, const Row& row) {
        QStringList marks;
        QVariantList params;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            marks << "?";
            params << it.value();
        }
        dbase.execSql(QString("insert into %1 (%2) values (%3)").arg(table, row.keys().join(", "), marks.join(", ")),
                      params);
    }
    // The row is taken by value so the default can be added without touching the caller's map. A
    // deal without a status becomes "P", pending. The test is on the key, so a status given as an
    // empty string stays empty.
    void deal(Row row) {
        if (!row.contains("TransactionStatus"))
            row["TransactionStatus"] = "P";
        insert(db::Database::dbCompany(), "Regt", row);
    }
    // Closes the previous result before giving the query new text, so a test can select more than
    // once. The word boundaries in the pattern keep the deal table apart from Regt2: there is no
    // boundary between "t" and "2", so a query over Regt2 alone leaves the mark false. The match
    // is case-sensitive.
    void select(const QString& sql) {
        hub_->Query.close();
        hub_->Query.setSql(sql);
        // As the callers do: a query over the deal table is marked so.
        hub_->QueryReadsRegt = sql.contains(QRegularExpression("\\bRegt\\b"));
    }
    // Runs a kind to the preview and returns its pages.
    PreparedReport preview(TReportKind kind) {
        // Old pages are dropped first, so the count below covers this run alone. The count is the
        // real proof of success: PrintReport also returns 0 for a run that ended in an error, as
        // the look-up failure tests expect. With nothing shown, value(0) yields a
        // default-constructed report instead of reading past the end of the list.
        presenter_.shown.clear();
        EXPECT_EQ(hub_->PrintReport(kind, 0), 0);
        EXPECT_EQ(presenter_.shown.size(), 1);
        return presenter_.shown.value(0);
    }

    // Declared first and so destroyed last: the folder outlives the members that work on files
    // inside it.
    TempDataRoot root_;
    plat::ScopedScriptedUi ui_;
    ScopedFakePrinters printers_;
    LogPresenter presenter_;
    std::unique_ptr<TQELApplication> paths_;
    TQELApplication* oldPaths_ = nullptr;
    TGlobal* oldSettings_ = nullptr;
    TGlobal settings_;
    TCompany company_{false};
    TCompany* oldCompany_ = nullptr;
    QString companyFolder_, tblsFolder_;
    std::unique_ptr<TdmReport> hub_;
    QStringList errors_;
};

// ---- TqrFull ------------------------------------------------------------------------------

TEST(FullReportRules, WordsByFirstLetter) {
    // One code is put through three unrelated rules, so a row may mix meanings: "T" is COMPLETE as
    // a status and "T/A " as a business prefix, but no survivorship. "Pxx" shows that only the
    // first letter counts. Letters a rule does not know, and an empty code, give an empty text.
    // The suffixes carry their own leading comma and the prefixes their trailing blank, so callers
    // can simply join them.
    const struct {
        QString code, status, suffix, prefix;
    } cases[] = {
        {"I", "INCOMPLETE", "", ""}, {"J", "INCOMPLETE", ",JTWROS", ""}, {"N", "INCOMPLETE", "", ""},
        {"O", "INCOMPLETE", ",OR", ""}, {"P", "PENDING", ",P C", ""}, {"R", "READY", ",ALL HER SUCCESSORS", ""},
        {"T", "COMPLETE", "", "T/A "}, {"V", "RESERVED", "", "DIV OF "}, {"W", "RESERVED", "", ""},
        {"X", "BACKOUT", ",TRUSTEE", ""}, {"Z", "CORRECTION", "", ""}, {"Y", "", "", ""}, {"", "", "", ""},
        {"A", "", ",AND", ""}, {"S", "", ",ALL HIS SUCCESSORS", ""}, {"U", "", ",TRUST", ""}, {"D", "", "", "DBA "},
        {"Pxx", "PENDING", ",P C", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TqrFull::StatusWord(c.code), c.status) << c.code.toStdString();
        EXPECT_EQ(TqrFull::SurvivorshipSuffix(c.code), c.suffix) << c.code.toStdString();
        EXPECT_EQ(TqrFull::BusinessPrefix(c.code), c.prefix) << c.code.toStdString();
    }
}

TEST(FullReportRules, PlateTagCodeRules) {
    // The code decides which date stands first. "N", "ST" and "SW" put the expiration first; "R",
    // "T" and "W" put the issue date first. A second letter is ignored after "N" and "T" but
    // decides after "S", where "SR" has no words at all. Only "R" takes the reserved plate. Codes
    // without a rule yield four empty strings, never a shorter list, so callers can index the
    // pairs.
    const struct {
        QString code, issue, cap1, date1, cap2, date2, plate;
    } cases[] = {
        {"N", "NEW ISSUE", "Expiration:", "EXP", "Issue Dt:", "ISS", "PLT"},
        {"NR", "NEW ISSUE", "Expiration:", "EXP", "Issue Dt:", "ISS", "PLT"},
        {"R", "RESERVE", "Issue Dt:", "ISS", "Expiration:", "EXP", "RSV"},
        {"T", "TRANSFER", "Issue Dt:", "ISS", "Expiration:", "EXP", "PLT"},
        {"TX", "TRANSFER", "Issue Dt:", "ISS", "Expiration:", "EXP", "PLT"},
        {"W", "RENEWAL", "Issue Dt:", "ISS", "Expiration:", "EXP", "PLT"},
        {"ST", "SUBSTITUTION", "Expiration:", "EXP", "Issue Dt:", "ISS", "PLT"},
        {"SW", "RENEWAL W/REPLACEMENT", "Expiration:", "EXP", "Issue Dt:", "ISS", "PLT"},
        {"SR", "", "", "", "", "", ""},
        {"L", "", "", "", "", "", ""},
        {" ", "", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TqrFull::IssueStatus(c.code), c.issue) << c.code.toStdString();
        EXPECT_EQ(TqrFull::DatePairs(c.code, "EXP", "ISS"), QStringList({c.cap1, c.date1, c.cap2, c.date2}))
            << c.code.toStdString();
        EXPECT_EQ(TqrFull::PlateNumber(c.code, "PLT", "RSV"), c.plate) << c.code.toStdString();
    }
    // An empty code is held as one blank, which the table above shows to be a code without any
    // words. Longer codes are cut to two characters, enough to tell "ST" from "SW".
    EXPECT_EQ(TqrFull::HeldPlateTagCode(""), " ");
    EXPECT_EQ(TqrFull::HeldPlateTagCode("SWX"), "SW");
}

TEST(FullReportRules, TitleAndLog) {
    // The log part is the last four characters of the reference and is left out when there are
    // fewer than four: "ABC" leaves a bare slash, "ABCD" prints whole, and "ABCDE" prints "BCDE".
    EXPECT_EQ(TqrFull::TitleAndLog("T123", "ABC"), "T123/");
    EXPECT_EQ(TqrFull::TitleAndLog("T123", "ABCD"), "T123/ABCD");
    EXPECT_EQ(TqrFull::TitleAndLog("T123", "ABCDE"), "T123/BCDE");
    EXPECT_EQ(TqrFull::TitleAndLog("", "ABCDE"), "NO TITLE/BCDE");
    // Empty and zero both count as no weight known.
    EXPECT_EQ(TqrFull::GrossWeightText(""), "00N/A");
    EXPECT_EQ(TqrFull::GrossWeightText("0"), "00N/A");
    EXPECT_EQ(TqrFull::GrossWeightText("5200"), "5200");
}

TEST_F(TransactionLog, FullReportBlocksAndBands) {
    insert(db::Database::dbTbls(), "Body", {{"POLKBodyCode", "4D"}, {"QELBodyCode", "SD"}, {"DMVBodyCode", "4DR"},
                                             {"VehClass", "A"}});
    // Deal C1 carries the values that need converting. Reference "12345" prints as "2345" behind
    // the title number, the nine-digit number keeps its last four digits, and 12550 cents become
    // 125.50. The fee "abc" is not a number and prints as 0.00. Body code "4D" is looked up in
    // Body and prints that row's DMV code "4DR". Survivor code "D" puts "DBA " before the second
    // owner's name.
    deal({{"Control", "C1"}, {"TransType", "TITL"}, {"TransactionStatus", "T"}, {"PlateTagCode", "TX"},
          {"Plate", "1AB234"}, {"TitleNum", "T900"}, {"QELRef", "12345"}, {"Own1LastName", "SMITH"},
          {"Own2LastName", "JONES"}, {"OwnSurvivor", "D"}, {"VehBody", "4D"}, {"OwnSupp1", "123456789"},
          {"Fee3", "abc"}, {"EFTAmount", "12550"}, {"PlateExpDate", "20251105"}, {"PlateIssueDate", "20231105"},
          {"Msg1", "NOT PRINTED"}, {"Msg2", "FIRST MESSAGE"}, {"Msg5", "FIFTH"}});
    // Deal C2 has the exact code "T" for the transfer band and two zero weights. The gross weight
    // turns into "00N/A" but the combined weight stays "0", giving "00N/A/0". It has no title, and
    // its reference is too short for the log part.
    deal({{"Control", "C2"}, {"TransType", "TITL"}, {"PlateTagCode", "T"}, {"VehEmptyWeight", "3000"},
          {"VehGrossWeight", "0"}, {"VehGrossCombWeight", "0"}, {"QELRef", "ABC"}});
    // Deal C3 is a reserve: the tag number comes from PlateReserved, while the ordinary Plate
    // value appears in the reserve band as qrdMultiUse.
    deal({{"Control", "C3"}, {"TransType", "TITL"}, {"PlateTagCode", "R"}, {"Plate", "MU77"},
          {"PlateReserved", "RES1"}, {"Msg3", "ONLY THIRD"}});
    // The ordering fixes which deal is on which page, as the checks below address pages by index:
    // page 0 is C1, page 1 is C2 and page 2 is C3.
    select("select * from Regt order by Control");
    const PreparedReport r = preview(rkFull);

    ASSERT_EQ(r.pageCount(), 3); // one block a deal
    EXPECT_EQ(logTextsOf(r, "qrsTitle"), QStringList(3, "REGISTRATION INFORMATION"));
    EXPECT_EQ(logTextsOf(r, "qrdControl"), QStringList({"C1", "C2", "C3"}));
    EXPECT_EQ(logTextsOf(r, "qrlCompany"), QStringList(3, "Harbor Motors"));
    EXPECT_EQ(logTextsOf(r, "qrlStatus"), QStringList({"COMPLETE", "PENDING", "PENDING"}));
    EXPECT_EQ(logTextsOf(r, "qrlIssueStatus"), QStringList({"TRANSFER", "TRANSFER", "RESERVE"}));
    EXPECT_EQ(logTextsOf(r, "qrlTitleLog"), QStringList({"T900/2345", "NO TITLE/", "NO TITLE/"}));
    EXPECT_EQ(logTextsOf(r, "qrlTagNo"), QStringList({"1AB234", "", "RES1"}));
    EXPECT_EQ(r.pages[0].textsOf("qrlLast1"), QStringList({"SMITH"}));
    EXPECT_EQ(r.pages[0].textsOf("qrlLast2"), QStringList({"DBA JONES"}));
    EXPECT_EQ(r.pages[0].textsOf("qrlNumber1"), QStringList({"XXXXX6789"}));
    EXPECT_EQ(r.pages[0].textsOf("qrlBodyTyp"), QStringList({"4DR"}));
    EXPECT_EQ(r.pages[1].textsOf("qrlBodyTyp"), QStringList({""}));
    EXPECT_EQ(r.pages[0].textsOf("qrlTitleFee"), QStringList({"0.00"}));
    EXPECT_EQ(r.pages[0].textsOf("qrlEFTAmount"), QStringList({"125.50"}));
    EXPECT_EQ(r.pages[0].textsOf("qrlDateCaption1"), QStringList({"Issue Dt:"}));
    EXPECT_EQ(r.pages[0].textsOf("qrlDate1"), QStringList({"11/05/2023"}));
    EXPECT_EQ(r.pages[0].textsOf("qrlDate2"), QStringList({"11/05/2025"}));
    EXPECT_EQ(r.pages[1].textsOf("qrlGVW"), QStringList({"00N/A/0"}));

    // "TX" is a transfer but only "T" prints the transfer band; "R" the reserve band.
    EXPECT_EQ(r.pages[0].bandCount("TransferBand"), 0);
    EXPECT_EQ(r.pages[1].bandCount("TransferBand"), 1);
    EXPECT_EQ(r.pages[1].textsOf("qrdEmptyWgt"), QStringList({"3000"}));
    EXPECT_EQ(logBandCount(r, "ReserveBand"), 1);
    EXPECT_EQ(r.pages[2].textsOf("qrdMultiUse"), QStringList({"MU77"}));

    // Message bands only for non-empty Msg2..Msg10; Msg1 never.
    EXPECT_EQ(r.pages[0].bandCount("MsgBand2"), 1);
    EXPECT_EQ(r.pages[0].bandCount("MsgBand5"), 1);
    EXPECT_EQ(r.pages[0].bandCount("MsgBand3"), 0);
    EXPECT_EQ(r.pages[0].textsOf("lblMessages"), QStringList({"QEL MESSAGES"}));
    EXPECT_EQ(r.pages[2].bandCount("MsgBand2"), 0);
    EXPECT_EQ(r.pages[2].textsOf("qrdMsg3"), QStringList({"ONLY THIRD"}));
    for (const PreparedPage& p : r.pages)
        EXPECT_FALSE(p.texts().contains("NOT PRINTED"));
}

TEST_F(TransactionLog, FeeInquiryOfTheFirstRowHoldsForTheRun) {
    // Whether the run is a fee inquiry is settled by the first row read. With C1 first, both pages
    // get the fee inquiry title and blank plate type, tag and sticker fields, although C2 is an
    // ordinary title deal.
    deal({{"Control", "C1"}, {"TransType", "FINQ"}, {"PlateTagCode", "N"}, {"Plate", "1AB234"},
          {"Unsticker", "U1"}, {"Lien1FirstName", "S1"}});
    deal({{"Control", "C2"}, {"TransType", "TITL"}, {"PlateTagCode", "N"}, {"Plate", "9ZZ999"}});
    db::Database::dbCompany().execSql("insert into Regt2 (Control, PlateType) values ('C2', 'PAS')");
    select("select * from Regt order by Control");
    PreparedReport r = preview(rkFull);
    EXPECT_EQ(logTextsOf(r, "qrsTitle"), QStringList(2, "Fee Inquiry Only - Estimated Fees Shown"));
    EXPECT_EQ(logTextsOf(r, "qrlTagType"), QStringList({"", ""}));
    EXPECT_EQ(logTextsOf(r, "qrlTagNo"), QStringList({"", ""}));
    EXPECT_EQ(logTextsOf(r, "qrlStickers"), QStringList({"", ""}));

    // The same two deals in reverse order: C2 now comes first, so even the fee inquiry deal C1
    // prints as a normal registration with its plate. Only C2 has a Regt2 row, hence the single
    // plate type. The sticker field always joins its two parts with a slash, so a deal with
    // neither shows "/".
    select("select * from Regt order by Control desc");
    r = preview(rkFull);
    EXPECT_EQ(logTextsOf(r, "qrsTitle"), QStringList(2, "REGISTRATION INFORMATION"));
    EXPECT_EQ(logTextsOf(r, "qrlTagType"), QStringList({"PAS", ""}));
    EXPECT_EQ(logTextsOf(r, "qrlTagNo"), QStringList({"9ZZ999", "1AB234"}));
    EXPECT_EQ(logTextsOf(r, "qrlStickers"), QStringList({"/", "U1/S1"}));
}

// ---- TqrPendDetail ------------------------------------------------------------------------

TEST(PendingReportRules, ClassStickerTagAndWeights) {
    EXPECT_EQ(TqrPendDetail::ClassOf("SR"), TqrPendDetail::RenewalClass);
    EXPECT_EQ(TqrPendDetail::ClassOf("D"), TqrPendDetail::RenewalClass);
    EXPECT_EQ(TqrPendDetail::ClassOf("N"), TqrPendDetail::TitleClass);
    EXPECT_EQ(TqrPendDetail::ClassOf(""), TqrPendDetail::TitleClass);
    // The first argument wins when both are filled. The word "unassigned" in the second counts as
    // no sticker, whatever the case of its letters.
    EXPECT_EQ(TqrPendDetail::StickerText("S100", "U200"), "S100");
    EXPECT_EQ(TqrPendDetail::StickerText("", "U200"), "U200");
    EXPECT_EQ(TqrPendDetail::StickerText("", "uNASSIGNED"), "");
    // The plate type is brought to exactly three characters, padded on the left or cut on the
    // right, which keeps the slashes of the column aligned.
    EXPECT_EQ(TqrPendDetail::ClassTagText("PA", "1AB"), " PA/1AB");
    EXPECT_EQ(TqrPendDetail::ClassTagText("PASS", "1AB"), "PAS/1AB");
    // For types "A" and "M" the gross weight is reduced to a sign against 3700: 3701 gives
    // "+3700", while 3700 itself still gives "-3700". Other types print the number itself, and
    // "AA" is such a type because the whole type is compared, not its first letter. Text that is
    // no number counts as 0. The rated weight is used only when gross is empty: with 3700 and 4036
    // given, gross decides and the result is "-3700".
    const struct {
        QString type, gross, rated, comb, text;
    } weights[] = {
        {"A", "3700", "", "5000", "-3700/5000"},     {"A", "3701", "", "5000", "+3700/5000"},
        {"M", "9000", "", "", "+3700/0"},            {"M", "x", "", "1", "-3700/1"},
        {"B", "12000", "", "26000", "12000/26000"}, {"B", "heavy", "", "lots", "0/0"},
        {"AA", "3701", "", "0", "3701/0"},
        // The GVW box left empty: the rated weight decides.
        {"A", "", "4036", "", "+3700/0"},            {"A", "", "3197", "5000", "-3700/5000"},
        {"B", "", "12000", "26000", "12000/26000"},  {"A", "3700", "4036", "", "-3700/0"},
    };
    for (const auto& w : weights)
        EXPECT_EQ(TqrPendDetail::WeightText(w.type, w.gross, w.rated, w.comb), w.text)
            << w.type.toStdString() << " " << w.gross.toStdString() << " " << w.rated.toStdString();
}

TEST_F(TransactionLog, PendingGroupsClassesSubtotalsAndSummary) {
    // Body rows reached through each of the three code columns.
    insert(db::Database::dbTbls(), "Body", {{"POLKBodyCode", "X1"}, {"QELBodyCode", "QQ"}, {"VehClass", "A"}});
    insert(db::Database::dbTbls(), "Body", {{"POLKBodyCode", "PP"}, {"QELBodyCode", "X2"}, {"VehClass", "M"}});
    insert(db::Database::dbTbls(), "Body",
           {{"POLKBodyCode", "X3"}, {"QELBodyCode", "X3"}, {"DMVBodyCode", "DD"}, {"VehClass", "B"}});
    // A host fee line whose EFT amount (position 12) is `cents`.
    auto feeLine = [](int cents) {
        // The cents must end at a fixed column. The line is padded to 69 characters and the amount
        // fills the next 7, right-aligned, so 300 stands as "    300" and the line is 76
        // characters long.
        return QString("FEE0D").leftJustified(69, ' ') + QString::number(cents).rightJustified(7, ' ');
    };
    // Deal A1 is the only renewal row: 10.00 in fees and 3.00 EFT. It comes first in its group, so
    // it sets the group caption, yet its amounts appear in no subtotal, only in the summary.
    deal({{"Control", "A1"}, {"TransType", "AAA"}, {"PlateTagCode", "SR"}, {"EFTAmount", "1000"},
          {"VehBody", "QQ"}, {"VehGrossWeight", "3701"}, {"VehGrossCombWeight", "8000"},
          {"Unsticker", "UNASSIGNED"}, {"Own1FirstName", "ANN"}, {"Own1LastName", "LEE"}, {"Msg1", feeLine(300)}});
    deal({{"Control", "A2"}, {"TransType", "AAA"}, {"PlateTagCode", "N"}, {"EFTAmount", "2000"},
          {"VehBody", "PP"}, {"VehGrossWeight", "3700"}, {"Lien1FirstName", "ST55"}, {"Msg1", feeLine(700)},
          {"Plate", "1AB234"}});
    deal({{"Control", "B1"}, {"TransType", "BBB"}, {"PlateTagCode", "N"}, {"EFTAmount", "550"},
          {"VehBody", "DD"}, {"VehGrossWeight", "3701"}, {"TransactionStatus", "R"}, {"Msg1", feeLine(50)}});
    // B2 checks that a fee that is not a number adds 0 but the row is still counted. Its status
    // "V" and the "R" of B1 show that the report takes in more than status "P"; only the completed
    // deal below stays out.
    deal({{"Control", "B2"}, {"TransType", "BBB"}, {"PlateTagCode", "W"}, {"EFTAmount", "abc"},
          {"VehType", "A"}, {"VehBody", "QQ"}, {"VehGrossWeight", "100"}, {"TransactionStatus", "V"}});
    deal({{"Control", "Z9"}, {"TransType", "AAA"}, {"TransactionStatus", "T"}}); // complete: not pending
    db::Database::dbCompany().execSql("insert into Regt2 (Control, PlateType, OldPlateType) values ('A2', 'PASS', 'PAS')");
    hub_->ReportDay = "20240105";
    // No select() is made for this kind: the print-out finds its deals without a query set in the
    // hub.
    const PreparedReport r = preview(rkPendDetail);
    ASSERT_EQ(r.pageCount(), 1);
    const PreparedPage& p = r.pages[0];

    EXPECT_EQ(p.textsOf("qrlReportFor"), QStringList({"PENDING TRANSACTION REPORT FOR 01/05/2024"}));
    EXPECT_EQ(p.textsOf("qrlControl"), QStringList({"A1", "A2", "B1", "B2"}));
    // The header caption follows the first row of a group and the footer caption the last. Group
    // AAA opens with "SR" and closes with "N", so its two captions name different classes. BBB
    // holds "N" and "W", both of the title class, so its footer counts 2.
    EXPECT_EQ(p.textsOf("qrlGroupCaption"),
              QStringList({"RENEWAL & SUBSTITUTION TRANSACTIONS", "TITLE TRANSACTIONS"}));
    // Group AAA ends on its "N" row: the footer shows the title class, whose
    // one row and fees are counted apart from the renewal row.
    EXPECT_EQ(p.textsOf("qrlSubtotalCaption"), QStringList({"TITLE SUBTOTAL", "TITLE SUBTOTAL"}));
    EXPECT_EQ(p.textsOf("qrlSubCount"), QStringList({"1", "2"}));
    EXPECT_EQ(p.textsOf("qrlSubFees"), QStringList({"20.00", "5.50"}));
    EXPECT_EQ(p.textsOf("qrlSubEft"), QStringList({"7.00", "0.50"}));
    EXPECT_EQ(p.textsOf("qrlAmtEft"), QStringList({"3.00", "7.00", "0.50", "0.00"}));
    // The summary adds both classes of every group.
    EXPECT_EQ(p.textsOf("qrlTotalCount"), QStringList({"4"}));
    // The sums show that the renewal row is not lost: fees 10.00 + 20.00 + 5.50 + 0.00 = 35.50 and
    // EFT 3.00 + 7.00 + 0.50 + 0.00 = 10.50, while the printed subtotals alone add up to 25.50 and
    // 7.50.
    EXPECT_EQ(p.textsOf("qrlTotalFees"), QStringList({"35.50"}));
    EXPECT_EQ(p.textsOf("qrlTotalEft"), QStringList({"10.50"}));
    // Weights: QEL code gives "A", Polk code "M", DMV code "B"; VehType wins.
    EXPECT_EQ(p.textsOf("qrlWeights"), QStringList({"+3700/8000", "-3700/0", "3701/0", "-3700/0"}));
    EXPECT_EQ(p.textsOf("qrlSticker"), QStringList({"", "ST55", "", ""}));
    EXPECT_EQ(p.textsOf("qrlName"), QStringList({"ANN LEE", "", "", ""}));
    // The plate type of the deal's Regt2 row, cut to three characters.
    EXPECT_EQ(p.textsOf("qrlClassTag"), QStringList({"   /", "PAS/1AB234", "   /", "   /"}));
    EXPECT_EQ(p.textsOf("qrlTranTyp"), QStringList({"SR", "T1", "T1", "T3"}));
    EXPECT_EQ(p.textsOf("qrlTotalFee"), QStringList({"10.00", "20.00", "5.50", "0.00"}));
    // Amounts stand right-aligned under their column title.
    const PreparedItem* title = p.item("lblCol1_7");
    for (const PreparedItem* amount : p.itemsNamed("qrlTotalFee")) {
        EXPECT_DOUBLE_EQ(amount->rect.right(), title->rect.right());
        EXPECT_TRUE(amount->flags & Qt::AlignRight);
        EXPECT_GT(amount->rect.top(), title->rect.top());
    }
}

TEST_F(TransactionLog, PendingGroupCarriedOverAPageRepeatsItsHeader) {
    // Thirty rows are enough to push one group on to a second page. The control numbers are
    // zero-padded so that their text order equals their numeric order. One further deal opens a
    // second group, whose caption must come without the "(continued)" mark.
    for (int i = 0; i < 30; ++i)
        deal({{"Control", QString("G%1").arg(i, 3, 10, QChar('0'))}, {"TransType", "AAA"}, {"PlateTagCode", "N"},
              {"EFTAmount", "100"}});
    deal({{"Control", "H000"}, {"TransType", "BBB"}, {"PlateTagCode", "N"}, {"EFTAmount", "100"}});
    const PreparedReport r = preview(rkPendDetail);
    ASSERT_GE(r.pageCount(), 2);
    EXPECT_EQ(r.pages[0].textsOf("qrlGroupCaption"), QStringList({"TITLE TRANSACTIONS"}));
    // Only the first caption on the page is checked, since the header of the next group may stand
    // on the same page.
    EXPECT_EQ(r.pages[1].textsOf("qrlGroupCaption").value(0), "TITLE TRANSACTIONS (continued)");
    // The repeated header sits under the page header, before the rows.
    EXPECT_EQ(r.pages[1].bands.value(0).name, "PageHeaderBand1");
    EXPECT_EQ(r.pages[1].bands.value(1).name, "GroupHeaderBand1");
    // The subtotal runs on across the page break: the repeated header must not reset it, or the
    // first count would fall short of 30.
    EXPECT_EQ(logTextsOf(r, "qrlSubCount"), QStringList({"30", "1"}));
    EXPECT_EQ(logTextsOf(r, "qrlTotalCount"), QStringList({"31"}));
    const QStringList captions = logTextsOf(r, "qrlGroupCaption");
    EXPECT_EQ(captions.last(), "TITLE TRANSACTIONS"); // a new group is never "continued"
}

TEST_F(TransactionLog, BodyLookUpFailureEndsTheRunOnceNamingTheDeal) {
    // VehBody without a VehType makes the weight class depend on the Body table, which is dropped
    // next so that the look-up fails while the row is being printed.
    deal({{"Control", "C77"}, {"TransType", "AAA"}, {"PlateTagCode", "N"}, {"VehBody", "QQ"}});
    db::Database::dbTbls().execSql("drop table Body");
    presenter_.shown.clear();
    // A run that fails midway still returns 0. What marks it as failed is that nothing is
    // presented, that the user sees one message, and that the error handler receives one text
    // naming the deal.
    EXPECT_EQ(hub_->PrintReport(rkPendDetail, 0), 0);
    EXPECT_TRUE(presenter_.shown.isEmpty());
    ASSERT_EQ(ui_->shown().size(), 1);
    EXPECT_EQ(ui_->shown()[0].text, "Exception occurred during report generation!");
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("control C77")) << errors_[0].toStdString();
}

TEST_F(TransactionLog, TwoHundredDealsBreakPagesWithHeadersAndEveryControlOnce) {
    // All 200 inserts share one transaction, which is committed before the report reads the table.
    db::Transaction tx(db::Database::dbCompany());
    // Group AAA gets 120 deals and BBB 80, and every third deal is a renewal, so both classes are
    // mixed within each group across many pages. Padding to six digits gives K000000 to K000199,
    // which is why the search in the PDF below can look for "K0". The VehType spares the Body
    // look-up.
    for (int i = 0; i < 200; ++i)
        deal({{"Control", QString("K%1").arg(i, 6, 10, QChar('0'))}, {"TransType", i < 120 ? "AAA" : "BBB"},
              {"PlateTagCode", i % 3 ? "N" : "SR"}, {"EFTAmount", "100"}, {"VehType", "A"}});
    tx.commit();
    const PreparedReport r = preview(rkPendDetail);
    ASSERT_GT(r.pageCount(), 5);
    for (int i = 0; i < r.pageCount(); ++i) {
        EXPECT_EQ(r.pages[i].bandCount("PageHeaderBand1"), 1) << i;
        EXPECT_EQ(r.pages[i].textsOf("qrsPage"), QStringList({QString::number(i + 1)}));
    }
    EXPECT_EQ(logTextsOf(r, "qrlTotalCount"), QStringList({"200"}));

    // The same pages go through the PDF writer and are read back with Poppler, which checks the
    // drawn output and not only the prepared items. A null rectangle passed to text() means the
    // whole page.
    const QString pdf = companyFolder_ + "/pending.pdf";
    ReportRenderer::writePdf(r, pdf, 150);
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(pdf));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), r.pageCount());
    QMap<QString, int> seen;
    for (int i = 0; i < doc->numPages(); ++i) {
        std::unique_ptr<Poppler::Page> page(doc->page(i));
        EXPECT_TRUE(page->text(QRectF()).contains("PENDING TRANSACTION REPORT FOR")) << i;
        for (const auto& box : page->textList())
            if (box->text().startsWith("K0"))
                ++seen[box->text()];
    }
    // This count and the loop after it belong together: 200 different controls means none was lost
    // at a page break, and a count of one for each means none was printed twice.
    EXPECT_EQ(seen.size(), 200);
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}

// ---- TqrMissing and TqrReserved ------------------------------------------------------------

TEST_F(TransactionLog, MissingStatusWordsAndSeries) {
    EXPECT_EQ(TqrMissing::StatusWord("D"), "Damaged");
    EXPECT_EQ(TqrMissing::StatusWord("M"), "Missing");
    EXPECT_EQ(TqrMissing::StatusWord("R"), "Returned");
    EXPECT_EQ(TqrMissing::StatusWord("A"), "Error");
    EXPECT_EQ(TqrMissing::StatusWord(""), "Error");

    auto& c = db::Database::dbCompany();
    // Items point to their batch through IvMasterID. Item 3 names batch 99, which does not exist,
    // and follows two items whose batch was found, so a series left over from the row before would
    // show up there. Item 4 has the unknown status "X" and belongs to the first batch, which
    // proves that the look-up goes by id and not by position.
    insert(c, "IvMaster", {{"MasterIdCode", "1"}, {"IvDescription", "FIRST BATCH"}});
    insert(c, "IvMaster", {{"MasterIdCode", "2"}, {"IvDescription", "PASSENGER PLATES"}});
    insert(c, "IvDetail", {{"DetailIdCode", "1"}, {"IvMasterID", "2"}, {"IvStat", "M"}, {"IvSerial", "1AA001"}});
    insert(c, "IvDetail", {{"DetailIdCode", "2"}, {"IvMasterID", "2"}, {"IvStat", "D"}, {"IvSerial", "1AA002"}});
    insert(c, "IvDetail", {{"DetailIdCode", "3"}, {"IvMasterID", "99"}, {"IvStat", "R"}, {"IvSerial", "9ZZ999"}});
    insert(c, "IvDetail", {{"DetailIdCode", "4"}, {"IvMasterID", "1"}, {"IvStat", "X"}, {"IvSerial", "0X0"}});
    select("select * from IvDetail order by DetailIdCode");
    const PreparedReport r = preview(rkMissing);
    ASSERT_EQ(r.pageCount(), 1);
    const PreparedPage& p = r.pages[0];
    EXPECT_EQ(p.textsOf("qrlDealer"), QStringList({"D1234    HARBOR MOTORS"}));
    EXPECT_EQ(p.textsOf("qrlStatus"), QStringList({"Missing", "Damaged", "Returned", "Error"}));
    // An id that no batch carries prints an empty series, never another batch's.
    EXPECT_EQ(p.textsOf("qrlSeries"), QStringList({"PASSENGER PLATES", "PASSENGER PLATES", "", "FIRST BATCH"}));
    EXPECT_EQ(p.textsOf("qrdSerial"), QStringList({"1AA001", "1AA002", "9ZZ999", "0X0"}));

    // A failing batch look-up ends the run with the one message, logged
    // with the item it was made for.
    c.execSql("drop table IvMaster");
    // The hub still holds the query over IvDetail, so this second run reads the same items and
    // stops at the first one, 1AA001.
    presenter_.shown.clear();
    EXPECT_EQ(hub_->PrintReport(rkMissing, 0), 0);
    EXPECT_TRUE(presenter_.shown.isEmpty());
    ASSERT_EQ(ui_->shown().size(), 1);
    EXPECT_EQ(ui_->shown()[0].text, "Exception occurred during report generation!");
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("serial 1AA001")) << errors_[0].toStdString();
}

TEST_F(TransactionLog, ReservedTitleBandOnceWithTheFirstIssueDate) {
    db::Transaction tx(db::Database::dbCompany());
    // Only the first deal has the March date. The title band prints once for the whole run, so it
    // has to show 03/01/2024 whatever the later 69 rows hold. Seventy rows are enough to need a
    // second page, where a repeated band would be noticed.
    for (int i = 0; i < 70; ++i)
        deal({{"Control", QString("V%1").arg(i, 3, 10, QChar('0'))}, {"TransactionStatus", "V"},
              {"PlateIssueDate", i == 0 ? "20240301" : "20240409"}, {"Own1LastName", "OWNER"},
              {"Own1ID", "123456789"}, {"MotorHomeChassis", "STK9"}});
    tx.commit();
    select("select * from Regt where TransactionStatus = 'V' order by Control");
    const PreparedReport r = preview(rkReserved);
    ASSERT_GE(r.pageCount(), 2);
    EXPECT_EQ(logBandCount(r, "TitleBand1"), 1);
    EXPECT_EQ(r.pages[0].textsOf("qrlIssueDate"), QStringList({"03/01/2024"}));
    EXPECT_EQ(r.pages[0].textsOf("qrlDealerCode"), QStringList({"MD0042"}));
    EXPECT_EQ(logTextsOf(r, "qrdControl").size(), 70);
    EXPECT_EQ(r.pages[0].textsOf("qrdOwn1ID").value(0), "123456789"); // unmasked
}

TEST_F(TransactionLog, SavedDailyReportsReplaceTheDaysFileAndReplayPageForPage) {
    // One deal with status "V" serves two kinds: the pending report takes reserved deals in, and
    // the reserved list selects them by status.
    deal({{"Control", "P1"}, {"TransType", "AAA"}, {"PlateTagCode", "N"}, {"TransactionStatus", "V"}});
    insert(db::Database::dbCompany(), "IvDetail", {{"DetailIdCode", "1"}, {"IvMasterID", "5"}, {"IvStat", "M"}});
    // The last part of ReportFolder is a prefix for file names, not a folder of its own:
    // ".../Printer/20240105" plus "Pending.rpt" gives the path expected below. Only the Printer
    // folder has to exist, and SetUp creates it.
    hub_->ReportFolder = companyFolder_ + "/Printer/20240105";
    const struct {
        TReportKind kind;
        QString sql, file;
    } kinds[] = {
        {rkPendDetail, "select * from Regt", "20240105Pending.rpt"},
        {rkMissing, "select * from IvDetail", "20240105Missing.rpt"},
        {rkReserved, "select * from Regt where TransactionStatus = 'V'", "20240105Reserved.rpt"},
    };
    for (const auto& k : kinds) {
        const QString path = companyFolder_ + "/Printer/" + k.file;
        // The file starts out with text that is no report. Loading it afterwards as a report of
        // exactly one page shows that saving replaced the contents and did not append to them.
        testing_support::writeFile(path, "yesterday's contents");
        select(k.sql);
        // The second argument picks the destination: 2 saves to the day's file, where the other
        // tests pass 0 for the preview.
        EXPECT_EQ(hub_->PrintReport(k.kind, 2), 0) << k.file.toStdString();
        const PreparedReport saved = PreparedReport::loadFromFile(path);
        ASSERT_EQ(saved.pageCount(), 1) << k.file.toStdString();

        presenter_.shown.clear();
        hub_->PrintSavedReport(0, path);
        ASSERT_EQ(presenter_.shown.size(), 1);
        EXPECT_EQ(presenter_.shown[0].pageCount(), saved.pageCount());
        EXPECT_EQ(presenter_.shown[0].pages[0].texts(), saved.pages[0].texts());
    }
    EXPECT_TRUE(ui_->shown().isEmpty());
}

// ---- TqrInquiry ---------------------------------------------------------------------------

TEST(InquiryReportRules, CommaSplitsTitleAndRenewal) {
    // All parts are trimmed at their outer ends only, so "LEV2,  X ,T3 " gives "X ,T3" after the
    // first comma. Without a comma, or with nothing before it, all three parts are empty: the text
    // is not split at all. With a single comma the last two rules agree.
    const struct {
        QString text, before, afterFirst, afterLast;
    } splits[] = {
        {"4200, V8 5.7L", "4200", "V8 5.7L", "V8 5.7L"},
        {"LEV2,  X ,T3 ", "LEV2", "X ,T3", "T3"},
        {"NOCOMMA", "", "", ""},
        {",LEAD", "", "", ""},
        {"", "", "", ""},
        {"A,", "A", "", ""},
    };
    for (const auto& s : splits) {
        EXPECT_EQ(TqrInquiry::BeforeFirstComma(s.text), s.before) << s.text.toStdString();
        EXPECT_EQ(TqrInquiry::AfterFirstComma(s.text), s.afterFirst) << s.text.toStdString();
        EXPECT_EQ(TqrInquiry::AfterLastComma(s.text), s.afterLast) << s.text.toStdString();
    }
    const QString tail = " Inquiry Report for Q1 - Co";
    // For "TINQ" the first filled search field names the report, in the order VIN, title, plate,
    // name; with none filled it falls back to "Title". "NINQ" and "RINQ" fix the word themselves,
    // even when a VIN is given.
    EXPECT_EQ(TqrInquiry::Title("NINQ", "V", "", "", "", "Q1", "Co"), "Name" + tail);
    EXPECT_EQ(TqrInquiry::Title("TINQ", "V", "T", "L", "N", "Q1", "Co"), "VIN" + tail);
    EXPECT_EQ(TqrInquiry::Title("TINQ", "", "T", "L", "N", "Q1", "Co"), "Title" + tail);
    EXPECT_EQ(TqrInquiry::Title("TINQ", "", "", "L", "N", "Q1", "Co"), "Plate" + tail);
    EXPECT_EQ(TqrInquiry::Title("TINQ", "", "", "", "N", "Q1", "Co"), "Name" + tail);
    EXPECT_EQ(TqrInquiry::Title("TINQ", "", "", "", "", "Q1", "Co"), "Title" + tail);
    EXPECT_EQ(TqrInquiry::Title("RINQ", "V", "", "", "", "Q1", "Co"), "Reserve" + tail);
    EXPECT_EQ(TqrInquiry::RenewalPeriod("1A"), "1 year");
    EXPECT_EQ(TqrInquiry::RenewalPeriod("2"), "2 years");
    EXPECT_EQ(TqrInquiry::RenewalPeriod("3"), "");
    // A date of birth only from a date: a customer number is no date.
    EXPECT_EQ(TqrInquiry::DateOfBirth("19760412"), "04/12/1976");
    EXPECT_EQ(TqrInquiry::DateOfBirth(" 19760412 "), "04/12/1976");
    EXPECT_EQ(TqrInquiry::DateOfBirth("J52018473629"), "");
    // Eight digits alone are not enough: month 13 makes this no date, so nothing is printed.
    EXPECT_EQ(TqrInquiry::DateOfBirth("19761304"), "");
    EXPECT_EQ(TqrInquiry::DateOfBirth(""), "");
}

TEST_F(TransactionLog, InquiryPagesByCase) {
    // An accepted inquiry searched by plate, which the cases below alter field by field. "4200, V8
    // 5.7L" supplies weight and engine, and "LEV2,X,T3" gives its first part and its last,
    // dropping the middle. The price is in cents, so 1234567 prints as $12,345.67.
    const Row base = {{"Reference", "R1"}, {"TranType", "TINQ"}, {"Status", "0"}, {"LicenseReq", "1AB234"},
                      {"DealerNum", "4200, V8 5.7L"}, {"Jurisdiction", "LEV2,X,T3"}, {"OwnLine1", "DOE JOHN"},
                      {"OwnLine6", "LINE SIX"}, {"Lien1Line1", "FIRST BANK"}, {"Lien1Line2", "1 MAIN ST"},
                      {"Lien1Line3", "TOWN"}, {"Cond1", "STOLEN CHECK"}, {"RegClassCode", "2X"},
                      {"Price", "1234567"}, {"TitleChgDate", "20230102"}, {"CurOdometer", "PASS"},
                      {"EmisDate", "E55"}};
    // Status "5" without a message suppresses the lienholder and condition bands; with Msg1 the
    // conditions come back, but the lienholders do not. Section9 entries end in "@" and print what
    // follows the "|", one to a line. A lease noted in Cond3 only adds the lessee heading and
    // leaves "LINE SIX" with the owner. In the Cond1 case that line moves to the lessee block,
    // followed by the date from Lien4Date and by OwnLine7, which is also joined to the first
    // owner's name. Beneficiary types match in small letters too.
    const struct {
        const char* what;
        Row changes;
        QMap<QString, QStringList> expected; // element -> texts; empty list: element absent
        QStringList bandsPrinted, bandsSkipped;
    } cases[] = {
        {"accepted plate inquiry",
         {},
         {{"qrsTitle", {"Plate Inquiry Report for QEL042 - Harbor Motors"}},
          {"qrlMfrWeight", {"4200"}},
          {"qrlEngine", {"V8 5.7L"}},
          {"qrlCalLev", {"LEV2"}},
          {"qrlStickerType", {"T3"}},
          {"qrlRenewalPeriod", {"2 years"}},
          {"qrlSalesPrice", {"$12,345.67"}},
          {"qrlOdometerDate", {"01/02/2023"}},
          {"qrlECertificate", {"E55"}},
          {"qrlOwner2", {"LINE SIX"}},
          {"qrlSecondHeading", {""}},
          {"qrlBeneficiary", {"NO"}},
          {"qrmLienholders", {"FIRST BANK\n1 MAIN ST\nTOWN"}}},
         {"LienholderBand", "ConditionsBand"},
         {"AFBand"}},
        {"rejected, no message",
         {{"Status", "5"}, {"DealerNum", "4200"}, {"Jurisdiction", ""}},
         {{"qrlMfrWeight", {""}}, {"qrlEngine", {""}}, {"qrlStickerType", {""}}},
         {},
         {"LienholderBand", "ConditionsBand"}},
        {"rejected with a message",
         {{"Status", "5"}, {"Msg1", "NO RECORD"}, {"Section9", "1|FIRST@2|SECOND@"}},
         {{"qrmMessages", {"FIRST\nSECOND"}}},
         {"ConditionsBand"},
         {"LienholderBand"}},
        {"lease in Cond3, beneficiary in small letters, AF",
         {{"Cond3", "VEHICLE LEASED"}, {"OwnType1", "tod"}, {"ReasonCode", "AF"}, {"LsrNameType", "2"},
          {"LsrCode", "150000"}, {"VINReq", "1HG"}},
         {{"qrsTitle", {"VIN Inquiry Report for QEL042 - Harbor Motors"}},
          {"qrlSecondHeading", {"Lessee Information"}},
          {"qrlOwner2", {"LINE SIX"}},
          {"qrlSecond1", {""}},
          {"qrlBeneficiary", {"YES"}},
          {"qrlAFStops", {"2"}},
          {"qrlAFAmount", {"$1,500.00"}}},
         {"AFBand"},
         {}},
        {"leased in Cond1 and a co-owner",
         {{"Cond1", "LEASED"}, {"OwnLine7", "ROE JANE"}, {"Lien4Date", "20220304"}},
         {{"qrlOwner1", {"DOE JOHN/ROE JANE"}},
          {"qrlOwner2", {""}},
          {"qrlSecondHeading", {"Lessee Information"}},
          {"qrlSecond1", {"LINE SIX"}},
          {"qrlSecond2", {"03/04/2022"}},
          {"qrlSecond3", {"ROE JANE"}}},
         {},
         {}},
        {"name inquiry",
         {{"TranType", "NINQ"}},
         {{"qrsTitle", {"Name Inquiry Report for QEL042 - Harbor Motors"}}},
         {},
         {"LienholderBand", "ConditionsBand"}},
        {"reserve inquiry",
         {{"TranType", "RINQ"}, {"RegClassCode", "1"}},
         {{"qrsTitle", {"Reserve Inquiry Report for QEL042 - Harbor Motors"}}, {"qrlRenewalPeriod", {"1 year"}}},
         {"ConditionsBand"},
         {"LienholderBand"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is emptied for each case, so the query reads a single inquiry and the counts
        // below are not mixed with those of earlier cases.
        db::Database::dbCompany().execSql("delete from InquiryArch");
        Row row = base;
        // The changes are laid over a copy of the base row: a field already there is replaced, a
        // new one is added, and the base stays as it was for the next case.
        for (auto it = c.changes.cbegin(); it != c.changes.cend(); ++it)
            row[it.key()] = it.value();
        insert(db::Database::dbCompany(), "InquiryArch", row);
        select("select * from InquiryArch");
        const PreparedReport r = preview(rkInquiry);
        // Guards the access to page 0 below. A failure here ends the whole test, so later cases
        // would not run; the trace names the case that stopped it.
        ASSERT_GE(r.pageCount(), 1);
        // The page header repeats on every page of the inquiry; the rest prints once.
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(it.key().startsWith("qrs") ? r.pages[0].textsOf(it.key()) : logTextsOf(r, it.key()), it.value())
                << it.key().toStdString();
        for (const QString& b : c.bandsPrinted)
            EXPECT_EQ(logBandCount(r, b), 1) << b.toStdString();
        for (const QString& b : c.bandsSkipped)
            EXPECT_EQ(logBandCount(r, b), 0) << b.toStdString();
        // Captions are compared letter for letter, so a label changed in the print-out has to be
        // changed here as well.
        EXPECT_EQ(logTextsOf(r, "lblECertificate"), QStringList({"E Certificate Nummber:"}));
        EXPECT_EQ(logTextsOf(r, "lblOdometerDate"), QStringList({"OdometerDate:"}));
    }
}

} // namespace
