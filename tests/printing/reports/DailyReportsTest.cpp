// The daily report set (TdmReport::DailyReports) on seeded data roots at a
// fixed clock: what a night's build writes per station and company type, the
// daily-set flags the wrap-up page reads, the fee-class pass, the period, the
// refused days, and the replay order; the six reports only the set builds
// (void, temporary tag, summary, wrap-up, recovery list, customer-ID notice)
// with their edge cases; every saved file through PrintoutCheck.

#include "tests/printing/DealFixture.h"
#include "tests/printing/PrintoutCheck.h"
#include "core/config/TStringLibrary.h"
#include "platform/Clock.h"
#include "platform/db/Query.h"
#include "printing/hub/DailyReportSet.h"
#include "printing/reports/TqrRecovery.h"
#include "printing/reports/TqrSoundex.h"
#include "printing/reports/TqrSummary.h"
#include "printing/reports/TqrTempTag.h"
#include "printing/reports/TqrVoid.h"
#include "printing/reports/TqrWrapup.h"
#include "printing/printers/ReportError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

using namespace rpt;
using dealfixture::DealBuilder;

namespace {

// The day passed to each build, and the prefix of the saved file names. The clock below stands two
// days later, so tests can place rows inside the period (the 10th to the 12th) or just outside it
// (the 9th and the 13th).
const QString kDay = "20250110";
const QDateTime kNow(QDate(2025, 1, 12), QTime(9, 30));

// The order matters: written() walks this list, so expected lists in the tests follow this order
// and not the order of building or replay. A new report file has to be added here, or written()
// will not see it.
const QStringList kAllFiles = {"Complete.rpt",  "MVAReceipt.rpt", "TagReturn.rpt", "TagReturnReceipt.rpt",
                               "Soundex.rpt",   "Recover.rpt",    "Missing.rpt",   "Reserved.rpt",
                               "Void.rpt",      "TempTag.rpt",    "Summary.rpt",   "Wrapup.rpt",
                               "Pending.rpt"};

// A deal of the report day in the given state.
DealBuilder deal(const QString& control, const QString& status, const QString& plateTagCode,
                 const QString& own2Character = kDay) {
    // The builder is returned before insertion, so a test can still override fields and must call
    // insert() itself. The three dates start out equal; tests that need them apart set them again.
    // EmissionsDoc differs per deal through the last four digits, for example "00000001" gives
    // "C0001".
    DealBuilder d(control);
    d.plateTagCode(plateTagCode)
        .set("TransactionStatus", status)
        .set("TransStat", "0A")
        .set("Own2Character", own2Character)
        .set("DMVDate", own2Character)
        .set("EFTDate", own2Character)
        .set("EmissionsDoc", "C" + control.right(4));
    return d;
}

// Makes two readings of a page comparable when they cut the text into different boxes or visit
// them in a different order. Duplicates are kept, so a word printed twice must also be read twice.
QStringList sortedWords(const QStringList& texts) {
    QStringList words;
    for (const QString& t : texts)
        words += t.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    words.sort();
    return words;
}

// Gathers the texts of one named item over all pages, in page order. Blank texts stay in the list,
// so position n still belongs to row n when several reports' columns are compared.
QStringList dailyTextsOf(const PreparedReport& r, const QString& name) {
    QStringList out;
    for (const PreparedPage& p : r.pages)
        out += p.textsOf(name);
    return out;
}

// Fixture for building a set into the active company's folder and reading the files back. A test
// seeds deals, calls hub_->DailyReports, then checks three kinds of result: the files, the
// Generated flags on the hub and the lines collected in errors_.
class DailyReports : public DealFixture {
protected:
    void SetUp() override {
        DealFixture::SetUp();
        // Station type 0 is the starting point. Tests for other stations change it before they
        // build, since the type decides which reports are made.
        Settings->SetStationType(0);
        hub_->LoadCompanyHeader();
    }
    void TearDown() override {
        // Registrations are made through the class and not through hub_, so a form swapped in by
        // one test, such as the void form that throws, would otherwise still be in place for the
        // next one.
        for (TReportKind kind : {rkWrapup, rkRecovery, rkSoundex, rkVoid, rkTempTag, rkSummary})
            TdmReport::UnregisterPrintout(kind);
        DealFixture::TearDown();
    }

    QString printerFolder() const { return ActiveCompany->Folder + "/Printer/"; }
    // The day comes straight before the name with no separator, for example
    // "/Printer/20250110Void.rpt" below the company folder.
    QString file(const QString& name, const QString& day = kDay) const { return printerFolder() + day + name; }
    // Returns bare names without the day, in the order of kAllFiles. A missing folder gives an
    // empty list, since no file in it exists.
    QStringList written(const QString& day = kDay) const {
        QStringList out;
        for (const QString& name : kAllFiles)
            if (QFile::exists(file(name, day))) out << name;
        return out;
    }
    PreparedReport saved(const QString& name) const { return PreparedReport::loadFromFile(file(name)); }

    // One inventory row received on the report day, which gives Missing.rpt something to list.
    // Tests that do not call this expect no Missing.rpt at station type 0.
    void inventoryException() {
        db::Database::dbCompany().execSql(
            "insert into IvDetail (DetailIdCode, IvMasterID, IvSerial, IvStat, IvRcvdDate) values (1, 1, '1AA001', "
            "'M', ?)",
            {QDate(2025, 1, 10)});
    }
    // A deal in status "V" gives Reserved.rpt its content at the stations that build that report.
    void reserved() { deal("00000090", "V", "N").insert(); }
    // Adds a row to RegtComm, the table behind the recovery list. It needs no matching deal in
    // Regt: the recovery test expects control 00000002 on the list although no such deal was
    // inserted.
    void hostRow(const QString& control, const QString& own2Character) {
        db::Table comm(QString::fromLatin1(db::Database::CompanyAlias), "RegtComm");
        comm.open();
        comm.append();
        comm["Control"].setAsString(control);
        comm["Own2Character"].setAsString(own2Character);
        comm.post();
    }
    // A full day: a completed title deal, a tag return, a voided temporary
    // tag, a temporary tag issued, an owner change.
    void fullDay() {
        deal("00000001", "T", "N").insert();
        deal("00000002", "T", "CP").set("TransType", "REGT").insert();
        // NotaryDate has to equal the report day for the void report to print an amount; the
        // full-day test expects "$187.00" for this row.
        deal("00000003", "X", "X").set("NotaryDate", kDay).insert();
        deal("00000004", "T", "N").set("PlateEmissionCode", "Y").set("Plate", "T123456").insert();
        // The owner change mark is what puts this deal, alone among the five, on the customer-ID
        // notices.
        deal("00000005", "T", "W").set("OwnChg1", "A").insert();
        inventoryException();
    }
    // Reads the stored fee class back from the table rather than from a report, so a test can tell
    // whether the build wrote it. A deal that was left out reads as an empty string.
    QString warrantyOf(const QString& control) {
        return db::Database::dbCompany()
            .scalar("select Warranty from Regt where Control = ?", {control})
            .toString();
    }

    // As a member it is set before SetUp runs and is released after TearDown, so the seeding, the
    // build and the checks of one test all see the same moment.
    plat::ScopedFixedClock clock_{kNow};
};

} // namespace

// ---- rules ------------------------------------------------------------------------------------

TEST(DailyReportRules, ReportDaysAndReplayOrder) {
    // The last of these is a real leap day, so the check has to know the calendar and not just
    // count eight digits.
    for (const char* day : {"20240105", "20250110", "20240229"})
        EXPECT_TRUE(DailyReportSet::IsReportDay(day)) << day;
    // Covers too short, too long, a letter among the digits, empty, path parts and a date that
    // does not exist (30 February). The day becomes part of a file name, so a text with path parts
    // must not get through.
    for (const char* day : {"2024013", "../x", "20240230", "2024010a", "", "202401051", "../../20240105"})
        EXPECT_FALSE(DailyReportSet::IsReportDay(day)) << day;

    // Replay has its own order, unlike that of kAllFiles: the recovery list opens the bundle and
    // the wrap-up closes it. Reserved.rpt has no place in it.
    const QStringList full = {"Recover.rpt", "Complete.rpt", "TempTag.rpt", "Missing.rpt", "Void.rpt",
                              "MVAReceipt.rpt", "TagReturn.rpt", "TagReturnReceipt.rpt", "Soundex.rpt",
                              "Summary.rpt", "Pending.rpt", "Wrapup.rpt"};
    // Station types 0 and 2 share one order. With both switches off, the temporary tag list and
    // the receipt drop out and the rest keep their places.
    for (int station : {0, 2}) {
        EXPECT_EQ(DailyReportSet::ReplayOrder(station, true, true), full);
        QStringList without = full;
        without.removeAll("TempTag.rpt");
        without.removeAll("MVAReceipt.rpt");
        EXPECT_EQ(DailyReportSet::ReplayOrder(station, false, false), without);
    }
    for (int station : {1, 3})
        EXPECT_EQ(DailyReportSet::ReplayOrder(station, true, true), QStringList({"Reserved.rpt", "Missing.rpt"}));
}

TEST(DailyReportRules, ValueRules) {
    // Only code "X" is spelled out here; "N" comes back unchanged.
    EXPECT_EQ(TqrVoid::TransactionTypeText("X"), "60 Day Temp Tag");
    EXPECT_EQ(TqrVoid::TransactionTypeText("N"), "N");
    // The amount is stored in cents as text, so "123456" prints as $1,234.56. It appears when the
    // code is "X" and the two dates are equal; the next two lines break one condition each and get
    // a blank.
    EXPECT_EQ(TqrVoid::AmountText("X", "20250110", "20250110", "123456"), "$1,234.56");
    EXPECT_EQ(TqrVoid::AmountText("X", "20250109", "20250110", "123456"), "");
    EXPECT_EQ(TqrVoid::AmountText("N", "20250110", "20250110", "123456"), "");

    // With no first or middle name the last name stands alone, without a comma; this is how a
    // business is printed.
    EXPECT_EQ(TqrTempTag::OwnerText("", "", "ACME HAULING"), "ACME HAULING");
    EXPECT_EQ(TqrTempTag::OwnerText("JOHN", "Q", "SMITH"), "SMITH, JOHN Q");
    EXPECT_EQ(TqrTempTag::OwnerText("JOHN", "", "SMITH"), "SMITH, JOHN");
    // The finished text is cut at 23 characters: "WORTHINGTONSHIRE" takes 16, the comma and space
    // 2, which leaves 5 for "BARTH". The middle initial is lost with the rest.
    EXPECT_EQ(TqrTempTag::OwnerText("BARTHOLOMEW", "Q", "WORTHINGTONSHIRE"), "WORTHINGTONSHIRE, BARTH");
    EXPECT_EQ(TqrTempTag::OwnerText("", "", "CHESAPEAKE BAY AUTO LEASING CORP"), "CHESAPEAKE BAY AUTO LEA");
    EXPECT_EQ(TqrTempTag::OwnerText("BARTHOLOMEW", "Q", "WORTHINGTONSHIRE").size(), 23);

    // The class is the first two characters of the stored text; anything shorter falls into "ZZ".
    EXPECT_EQ(TqrSummary::FeeClassOf("A3X"), "A3");
    EXPECT_EQ(TqrSummary::FeeClassOf("B"), "ZZ");
    EXPECT_EQ(TqrSummary::FeeClassOf(""), "ZZ");
    // The title classes tested run from A1 to A5. A6 lies just past the end, and a lone "A" does
    // not count.
    for (const char* c : {"A1", "A3", "A5"}) EXPECT_TRUE(TqrSummary::IsTitleClass(c)) << c;
    for (const char* c : {"A6", "B1", "ZZ", "A"}) EXPECT_FALSE(TqrSummary::IsTitleClass(c)) << c;

    // The last four characters stay readable and each one before them becomes an X, so the length
    // is kept.
    EXPECT_EQ(TGlobal::MaskCustomerId("123456"), "XX3456");
    {
        // This test has no fixture and so no fixed clock of its own. The end of the printed range
        // is today's date, which would otherwise change with each run.
        plat::ScopedFixedClock clock(kNow);
        EXPECT_EQ(TqrRecovery::DatesText("20250602"), "Dates: 06/02/2025 to 01/12/2025");
    }
}

TEST(DailyReportRules, NoticeAddressLines) {
    using Row = QHash<QString, QString>;
    // The second owner and the lease name are filled in for every case, so the owner type and the
    // name count must decide whether they are printed. The business case, for instance, must show
    // neither.
    const Row base = {{"OwnAddress1", "100 MAIN ST"}, {"OwnCity", "ANNAPOLIS"}, {"OwnState", "MD"},
                      {"OwnZIP", "21401"}, {"Own2FirstName", "MARY"}, {"Own2LastName", "SMITH"},
                      {"LeaseName", "CHESAPEAKE LEASING"}};
    struct Case {
        const char* what;
        Row changes;
        QStringList lines;
    } cases[] = {
        {"business", {{"Own1Type", "C"}}, {"100 MAIN ST", "ANNAPOLIS MD 21401", ""}},
        {"one individual", {{"Own1Type", "I"}, {"OwnNames", "1"}}, {"100 MAIN ST", "ANNAPOLIS MD 21401", ""}},
        {"two individuals, no middle name",
         {{"Own1Type", "I"}, {"OwnNames", "2"}},
         {"MARY SMITH", "100 MAIN ST", "ANNAPOLIS MD 21401"}},
        {"two individuals with middle name",
         {{"Own1Type", "I"}, {"OwnNames", "2"}, {"Own2MiddleName", "ANN"}},
         {"MARY ANN SMITH", "100 MAIN ST", "ANNAPOLIS MD 21401"}},
        {"lease with address",
         {{"Own1Type", "L"}, {"LeaseAddress", "1 HARBOR WAY"}, {"LeaseCity", "WILMINGTON"}, {"LeaseState", "DE"},
          {"LeaseZIP", "19801"}},
         {"C/O CHESAPEAKE LEASING", "1 HARBOR WAY", "WILMINGTON DE 19801"}},
        {"lease without address",
         {{"Own1Type", "L"}},
         {"C/O CHESAPEAKE LEASING", "100 MAIN ST", "ANNAPOLIS MD 21401"}},
        {"lease of two lessees: the one care-of line names the first",
         {{"Own1Type", "L"}, {"LeaseNames", "2"}, {"LeaseName", "ANN B LESSEE#BOB LESSEE"}},
         {"C/O ANN B LESSEE", "100 MAIN ST", "ANNAPOLIS MD 21401"}},
        {"government", {{"Own1Type", "G"}}, {"", "", ""}},
        {"no type", {}, {"", "", ""}},
    };
    // Each case overlays its changes on a fresh copy of the base row. A field absent from both
    // reads as an empty string through value(), as with Own1Type in the last case.
    for (const Case& c : cases) {
        Row row = base;
        for (auto it = c.changes.cbegin(); it != c.changes.cend(); ++it) row[it.key()] = it.value();
        EXPECT_EQ(TqrSoundex::AddressLines([&row](const QString& n) { return row.value(n); }), c.lines) << c.what;
    }
}

TEST(DailyReportRules, NoticeProgramLineFromTheTextLibrary) {
    const StringModule before = StringLib;
    const auto library = TStringLibrary::load(testing_support::programDir() + "/WOXSR.txt");
    // This stops the test before the global is replaced, so a library that fails to load leaves
    // StringLib as it was.
    ASSERT_TRUE(library);
    StringLib = library.get();
    EXPECT_EQ(TqrSoundex::ProgramLine(false), library->text(TqrSoundex::DealerProgramTextId));
    EXPECT_EQ(TqrSoundex::ProgramLine(true), library->text(TqrSoundex::SalvageProgramTextId));
    // Guards against both lines coming back empty or from the same entry, which the two checks
    // above would not notice.
    EXPECT_NE(TqrSoundex::ProgramLine(false), TqrSoundex::ProgramLine(true));
    // The library belongs to this test and is destroyed on return, so the global must be put back
    // first or it would point at freed memory.
    StringLib = before;
}

// ---- the set ------------------------------------------------------------------------------------

TEST_F(DailyReports, FullStationBuildsEveryReportOfTheDay) {
    fullDay();
    // The folder must be absent beforehand, or the check further down for the logged line about
    // the missing folder would prove nothing.
    ASSERT_FALSE(QDir(printerFolder()).exists());
    // Output mode 2 builds and saves the set. The replay test uses mode 0 for previews and mode 1
    // for print jobs on the files already saved.
    hub_->DailyReports(2, kDay);

    EXPECT_EQ(written(), QStringList({"Complete.rpt", "MVAReceipt.rpt", "TagReturn.rpt", "TagReturnReceipt.rpt",
                                      "Soundex.rpt", "Missing.rpt", "Void.rpt", "TempTag.rpt", "Summary.rpt",
                                      "Wrapup.rpt"}));
    EXPECT_TRUE(hub_->CompleteGenerated && hub_->ReceiptGenerated && hub_->TagReturnGenerated &&
                hub_->TagReturnReceiptGenerated && hub_->SoundexGenerated && hub_->MissingGenerated &&
                hub_->VoidGenerated && hub_->TempTagGenerated);
    // The hub's shared query must be closed again once the set is done.
    EXPECT_FALSE(hub_->Query.active());
    // The missing folder was made, and that was logged.
    EXPECT_EQ(errors_.filter("Printer folder was missing").size(), 1) << errors_.join("\n").toStdString();
    EXPECT_EQ(dailyTextsOf(saved("Wrapup.rpt"), "qrlStatus1"), QStringList{"Generated"});
    // The heading carries the clock's date, the 12th, and not the report day, the 10th, that
    // appears in the file name.
    EXPECT_EQ(dailyTextsOf(saved("Wrapup.rpt"), "qrlSummaryFor"), QStringList{"BUNDLE REPORT SUMMARY FOR 01/12/2025"});
    EXPECT_EQ(dailyTextsOf(saved("Void.rpt"), "qrlAmount"), QStringList{"$187.00"});
    EXPECT_EQ(dailyTextsOf(saved("TempTag.rpt"), "qrlPlate"), QStringList{"T123456"});
    EXPECT_EQ(dailyTextsOf(saved("Soundex.rpt"), "qrlControl"), QStringList{"00000005"});
}

TEST_F(DailyReports, FeeClassesAreWrittenBeforeTheSummary) {
    deal("00000001", "T", "W").set("Warranty", "B1X").insert(); // T3 -> A3, keeps X
    deal("00000002", "T", "N").insert();                         // T1 -> A1
    deal("00000003", "T", "SR").insert();                        // B1
    deal("00000004", "T", "SI").insert();                        // ZZ
    deal("00000005", "X", "X").insert();                         // voided temporary tag: TD -> B1
    deal("00000006", "T", "N").set("TransStat", "0R").insert();  // rejected, unmarked: left out
    deal("00000007", "T", "N", "20250109").insert();             // before the period
    hub_->DailyReports(2, kDay);
    // The class replaces the first two characters and keeps what follows: "B1X" becomes "A3X". The
    // last two deals lie outside the pass and keep an empty field.
    EXPECT_EQ(warrantyOf("00000001"), "A3X");
    EXPECT_EQ(warrantyOf("00000002"), "A1");
    EXPECT_EQ(warrantyOf("00000003"), "B1");
    EXPECT_EQ(warrantyOf("00000004"), "ZZ");
    EXPECT_EQ(warrantyOf("00000005"), "B1");
    EXPECT_EQ(warrantyOf("00000006"), "");
    EXPECT_EQ(warrantyOf("00000007"), "");
    // Rows come by fee class and then by control: A1, A3, the two B1 deals, ZZ. Deal 00000001 was
    // seeded as B1X, so its place in second position shows that the summary read the newly written
    // class.
    EXPECT_EQ(dailyTextsOf(saved("Summary.rpt"), "qrlControl"),
              QStringList({"00000002", "00000001", "00000003", "00000005", "00000004"}));
}

TEST_F(DailyReports, CentralStationAddsTheRecoveryList) {
    Settings->SetStationType(2);
    deal("00000001", "T", "N").insert();
    hostRow("00000001", kDay);
    hostRow("00000002", "20250112");
    hostRow("00000003", "20250109");
    hub_->DailyReports(2, kDay);
    EXPECT_TRUE(written().contains("Recover.rpt"));
    // Both ends of the period count: the report day and the clock's day are listed, the 9th is
    // not.
    EXPECT_EQ(dailyTextsOf(saved("Recover.rpt"), "qrlControl"), QStringList({"00000001", "00000002"}));
    EXPECT_EQ(dailyTextsOf(saved("Recover.rpt"), "qrlDates"), QStringList{"Dates: 01/10/2025 to 01/12/2025"});
}

TEST_F(DailyReports, OtherStationsKeepOnlyMissingAndReserved) {
    Settings->SetStationType(1);
    fullDay();
    reserved();
    // Set beforehand to a value that this build would not produce, so the check at the end can
    // tell an untouched flag from one that was reset.
    hub_->CompleteGenerated = true;
    hub_->DailyReports(2, kDay);
    EXPECT_EQ(written(), QStringList({"Missing.rpt", "Reserved.rpt"}));
    EXPECT_TRUE(hub_->CompleteGenerated); // flags are left as they were
}

TEST_F(DailyReports, SalvageCompanyBuildsItsCompleteReport) {
    // Comes after the fixture has loaded the company header, so the build itself has to pick up
    // the new type for the headings of all three reports checked here.
    setCompanyType(dealfixture::Salvage);
    deal("00000001", "T", "N").insert();
    hub_->DailyReports(2, kDay);
    ASSERT_TRUE(written().contains("Complete.rpt"));
    EXPECT_TRUE(saved("Complete.rpt").pages[0].texts().contains("SALVAGE REPORTING"));
    EXPECT_EQ(dailyTextsOf(saved("Wrapup.rpt"), "qrlReporting"), QStringList{"SALVAGE REPORTING"});
    EXPECT_EQ(dailyTextsOf(saved("Summary.rpt"), "qrlReporting"), QStringList{"SALVAGE REPORTING"});
}

TEST_F(DailyReports, TagReturnsOnlyWriteNoCompleteReport) {
    deal("00000001", "T", "CP").set("TransType", "REGT").insert();
    hub_->DailyReports(2, kDay);
    // The summary and the wrap-up are still written, because a tag return is a completed
    // transaction of the day even though it does not belong on the complete report.
    EXPECT_EQ(written(), QStringList({"TagReturn.rpt", "TagReturnReceipt.rpt", "Summary.rpt", "Wrapup.rpt"}));
    EXPECT_FALSE(hub_->CompleteGenerated);
    EXPECT_FALSE(hub_->ReceiptGenerated);
    const PreparedReport wrapup = saved("Wrapup.rpt");
    // The wrap-up words an absent report in two ways, "No Transactions" and "No Occurrences",
    // depending on the line.
    EXPECT_EQ(dailyTextsOf(wrapup, "qrlStatus1"), QStringList{"No Transactions"});
    EXPECT_EQ(dailyTextsOf(wrapup, "qrlStatus2"), QStringList{"Generated"});
    EXPECT_EQ(dailyTextsOf(wrapup, "qrlStatus3"), QStringList{"No Occurrences"});
}

TEST_F(DailyReports, DayWithoutCompletedDealsWritesNoDepositFiles) {
    deal("00000001", "T", "N", "20250105").insert(); // completed on an earlier day
    deal("00000002", "X", "N").insert();             // voided, no temporary tag
    hub_->DailyReports(2, kDay);
    // Without a completed deal in the period even the summary and the wrap-up are left out. The
    // void report does not depend on that, and lists a voided deal that had no temporary tag.
    EXPECT_EQ(written(), QStringList({"Void.rpt"}));
    EXPECT_TRUE(hub_->VoidGenerated);
    EXPECT_FALSE(hub_->CompleteGenerated); // set only for a written file
    EXPECT_FALSE(hub_->ReceiptGenerated);
}

TEST_F(DailyReports, DealTransmittedTodayBelongsToAnEarlierDaysSet) {
    deal("00000001", "T", "N", "20250112").insert();
    deal("00000002", "T", "N", "20250113").insert(); // a clock ahead of this station's
    hub_->DailyReports(2, kDay);
    // The period ends with the clock's day, inclusive: the 12th is in, and the 13th stays out
    // until the clock reaches it.
    EXPECT_EQ(dailyTextsOf(saved("Summary.rpt"), "qrlControl"), QStringList{"00000001"});
}

TEST_F(DailyReports, RebuildReplacesTheFiles) {
    deal("00000001", "T", "N").insert();
    hub_->DailyReports(2, kDay);
    EXPECT_EQ(dailyTextsOf(saved("Summary.rpt"), "qrlControl"), QStringList{"00000001"});
    deal("00000002", "T", "N").insert();
    hub_->DailyReports(2, kDay);
    EXPECT_EQ(dailyTextsOf(saved("Summary.rpt"), "qrlControl"), QStringList({"00000001", "00000002"}));
    // Compares everything in the folder with the known names, so a second build that left an extra
    // or temporary file behind would show up here.
    EXPECT_EQ(QDir(printerFolder()).entryList(QDir::Files).size(), written().size());
}

TEST_F(DailyReports, PrinterFolderIsFoundWhateverItsCase) {
    // Made before the build under another spelling. On a file system that tells case apart, a
    // plain lookup of "Printer" would miss it and create a second folder.
    QDir().mkpath(ActiveCompany->Folder + "/PRINTER");
    deal("00000001", "T", "N").insert();
    hub_->DailyReports(2, kDay);
    EXPECT_TRUE(QFile::exists(ActiveCompany->Folder + "/PRINTER/" + kDay + "Complete.rpt"));
    int printerFolders = 0;
    for (const QString& name : QDir(ActiveCompany->Folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        printerFolders += name.toLower() == "printer";
    EXPECT_EQ(printerFolders, 1);
    // The line about a missing folder must not be logged either, since the folder was found.
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
}

TEST_F(DailyReports, FailingReportIsLoggedAndTheNextIsBuilt) {
    plat::ScriptedUi ui;
    // Catches the message box that the failed report raises, so its text can be compared below.
    // The pointer has to be cleared before the local object goes out of scope.
    plat::setUi(&ui);
    // Swaps the registered void form for one that throws as printing starts. TearDown removes the
    // registration again.
    TdmReport::RegisterPrintout(rkVoid, [](TdmReport& hub) {
        auto form = std::make_unique<TqrVoid>(hub);
        form->beforePrint = [](ReportForm&, bool&) { throw ReportError("the void report cannot be made"); };
        return form;
    });
    fullDay();
    hub_->DailyReports(2, kDay);
    plat::setUi(nullptr);
    EXPECT_FALSE(written().contains("Void.rpt"));
    EXPECT_TRUE(written().contains("TempTag.rpt"));
    EXPECT_TRUE(written().contains("Wrapup.rpt"));
    EXPECT_FALSE(hub_->VoidGenerated);
    EXPECT_TRUE(errors_.contains("the void report cannot be made")) << errors_.join("\n").toStdString();
    EXPECT_EQ(ui.texts(), QStringList{"Exception occurred during report generation!"}) << ui.texts().join("\n").toStdString();
    // fullDay does hold a voided deal, so this text follows from the flag that the failed report
    // left unset and not from the table.
    EXPECT_EQ(dailyTextsOf(saved("Wrapup.rpt"), "qrlStatus4"), QStringList{"No Transactions"});
}

TEST_F(DailyReports, DaysThatAreNoDatesAreRefused) {
    fullDay();
    for (const char* day : {"2024013", "../x"}) {
        errors_.clear();
        // The build is refused with one log line. The replay of the same day, called after the
        // count has been checked, must not show anything either; the last line of the test covers
        // that.
        hub_->DailyReports(2, day);
        ASSERT_EQ(errors_.size(), 1) << day;
        EXPECT_TRUE(errors_[0].contains("is not a day")) << errors_[0].toStdString();
        hub_->DailyReports(0, day);
    }
    EXPECT_FALSE(QDir(printerFolder()).exists());
    // Joined to the printer folder, a day of "../x" would put files one level up, in the company
    // folder, so that place is searched as well.
    EXPECT_TRUE(QDir(ActiveCompany->Folder).entryList(QDir::Files).filter(".rpt").isEmpty());
    EXPECT_TRUE(previews_.shown.isEmpty());
}

// ---- replay -----------------------------------------------------------------------------------

TEST_F(DailyReports, ReplayPlaysTheSavedFilesInOrder) {
    Settings->SetStationType(2);
    fullDay();
    reserved();
    hostRow("00000001", kDay);
    hub_->DailyReports(2, kDay);
    // A second station type's files in the same folder, and one file gone.
    QFile::copy(file("Missing.rpt"), file("Reserved.rpt"));
    // A file that is gone is skipped in the replay, so the notices are absent from the expected
    // order below.
    ASSERT_TRUE(QFile::remove(file("Soundex.rpt")));

    // Replays the day and translates what came out back into file names. Previews are matched by
    // the texts of their first page, print jobs by their title; anything that matches no saved
    // file is named "?".
    auto played = [this](TReportOutput mode) {
        QStringList names;
        // Previews pile up over the calls in this test, so only those added after this point
        // belong to the current replay. Print jobs are cleared instead.
        const int before = previews_.shown.size();
        printers_->clearJobs();
        hub_->DailyReports(mode, kDay);
        QList<QStringList> texts;
        if (mode == 0)
            for (int i = before; i < previews_.shown.size(); ++i) texts << previews_.shown[i].pages[0].texts();
        else
            for (const auto& job : printers_->jobs()) texts << QStringList{job.job.title};
        for (const QStringList& t : texts) {
            QString found = "?";
            // The first match in the order of kAllFiles wins, so two files with the same pages are
            // both reported under the earlier name.
            for (const QString& name : kAllFiles) {
                if (!QFile::exists(file(name))) continue;
                const PreparedReport r = saved(name);
                if ((mode == 0 && r.pages[0].texts() == t) || (mode == 1 && QStringList{r.title} == t &&
                                                                !r.title.isEmpty())) {
                    found = name;
                    break;
                }
            }
            names << found;
        }
        return names;
    };
    const QStringList all = {"Recover.rpt", "Complete.rpt", "TempTag.rpt", "Missing.rpt", "Void.rpt",
                             "MVAReceipt.rpt", "TagReturn.rpt", "TagReturnReceipt.rpt", "Summary.rpt",
                             "Wrapup.rpt"};
    // These settings act on the replay and not on the files: the same saved set gives ten reports
    // with both on and eight with both off.
    Settings->SetPrintBundle30DayMetalTag(true);
    Settings->SetPrintBundleMVAReceipt(true);
    EXPECT_EQ(played(0), all);
    Settings->SetPrintBundle30DayMetalTag(false);
    Settings->SetPrintBundleMVAReceipt(false);
    QStringList without = all;
    without.removeAll("TempTag.rpt");
    without.removeAll("MVAReceipt.rpt");
    EXPECT_EQ(played(0), without);
    // For print jobs the number is checked and not the names, since a report with an empty title
    // cannot be traced back to its file.
    EXPECT_EQ(played(1).size(), without.size());

    Settings->SetStationType(1);
    // The replay order here is Reserved.rpt and then Missing.rpt. Both carry the same texts, and
    // the lookup meets Missing.rpt first.
    EXPECT_EQ(played(0), QStringList({"Missing.rpt", "Missing.rpt"})); // Reserved.rpt holds Missing's pages
    EXPECT_EQ(previews_.shown.last().pages[0].texts(), saved("Missing.rpt").pages[0].texts());
}

// ---- the six reports ------------------------------------------------------------------------------

TEST_F(DailyReports, VoidAmountOnlyForTemporaryTagsVoidedThatDay) {
    deal("00000001", "X", "X").set("NotaryDate", kDay).set("RegFee", "123456").insert();
    deal("00000002", "X", "X").set("NotaryDate", "20250109").insert();
    deal("00000003", "X", "N").set("NotaryDate", kDay).individual("", "", "ACME").insert();
    hub_->DailyReports(2, kDay);
    const PreparedReport r = saved("Void.rpt");
    // One entry per row, blanks included. The second row was voided on another day; the third has
    // the right day but is no temporary tag.
    EXPECT_EQ(dailyTextsOf(r, "qrlAmount"), QStringList({"$1,234.56", "", ""}));
    EXPECT_EQ(dailyTextsOf(r, "qrlTransactionType"), QStringList({"60 Day Temp Tag", "60 Day Temp Tag", "N"}));
    EXPECT_EQ(dailyTextsOf(r, "qrlOwner"), QStringList({"JOHN Q SMITH", "JOHN Q SMITH", "ACME"}));
    // The heading shows the clock's date, while the closing date below is the report day.
    EXPECT_EQ(dailyTextsOf(r, "qrlReportFor"), QStringList{"VOIDED REPORT FOR 01/12/2025"});
    EXPECT_EQ(dailyTextsOf(r, "qrlFinalDate"), QStringList{"01/10/2025"});
}

TEST_F(DailyReports, SummaryGroupsSubtotalsAndTheTitleBlockLine) {
    // EFT date 1: two transaction dates; EFT date 2 on its own page.
    auto row = [](const QString& control, const QString& code, const QString& day, const QString& eft) {
        DealBuilder d = deal(control, "T", code, day);
        d.set("EFTDate", eft).set("DMVDate", eft);
        return d;
    };
    row("00000001", "N", kDay, "20250111").insert();       // A1
    row("00000002", "W", kDay, "20250111").insert();       // A3
    row("00000003", "SR", kDay, "20250111").insert();      // B1
    row("00000004", "SI", kDay, "20250111").insert();      // ZZ
    row("00000005", "N", "20250111", "20250111").insert(); // second transaction date
    row("00000006", "N", "20250111", "20250112").insert(); // second EFT date
    hub_->DailyReports(2, kDay);
    const PreparedReport r = saved("Summary.rpt");
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(r.pages[0].textsOf("qrlControl"),
              QStringList({"00000001", "00000002", "00000003", "00000004", "00000005"}));
    EXPECT_EQ(r.pages[1].textsOf("qrlControl"), QStringList{"00000006"});

    // Each row: excise 150000 + 0 (no trade-in date), fees 35900, owed 185900.
    EXPECT_EQ(r.pages[0].textsOf("qrlCaptionTrans"),
              QStringList({"SUB TOTALS FOR TRANSACTION DATE 01/10/2025", "SUB TOTALS FOR TRANSACTION DATE 01/11/2025"}));
    EXPECT_EQ(r.pages[0].textsOf("qrlCountTrans"), QStringList({"4", "1"}));
    // Each deal owes 1859.00, so the four deals of the 10th make 7436.00 and the single one of the
    // 11th 1859.00. The EFT subtotal of 9295.00 is the sum of all five, and the fees are 5 times
    // 359.00.
    EXPECT_EQ(r.pages[0].textsOf("qrlMvaAmountTrans"), QStringList({"7436.00", "1859.00"}));
    EXPECT_EQ(r.pages[0].textsOf("qrlCaptionEft"), QStringList{"SUB TOTALS FOR EFT DATE 01/11/2025"});
    EXPECT_EQ(r.pages[0].textsOf("qrlCountEft"), QStringList{"5"});
    EXPECT_EQ(r.pages[0].textsOf("qrlMvaAmountEft"), QStringList{"9295.00"});
    EXPECT_EQ(r.pages[0].textsOf("qrlFeesEft"), QStringList{"1795.00"});
    // The report totals cover one EFT date and start again on the next page: 5 on the first, 1 on
    // the second, and not 6.
    EXPECT_EQ(r.pages[0].textsOf("qrlCountReport"), QStringList{"5"});
    EXPECT_EQ(r.pages[1].textsOf("qrlCountReport"), QStringList{"1"});
    EXPECT_EQ(r.pages[1].textsOf("qrlMvaAmountReport"), QStringList{"1859.00"});
    EXPECT_EQ(r.pages[1].textsOf("qrlFinalDate"), QStringList{"01/12/2025"});

    // The dashed line stands above the B1 row only.
    const QList<const PreparedItem*> dashes = r.pages[0].itemsNamed("shpTitleBlockEnd");
    ASSERT_EQ(dashes.size(), 1);
    EXPECT_EQ(dashes[0]->penStyle, Qt::DashLine);
    const PreparedItem* b1 = nullptr;
    for (const PreparedItem* it : r.pages[0].itemsNamed("qrlControl"))
        if (it->text == "00000003") b1 = it;
    ASSERT_TRUE(b1);
    // The rule is placed 4 points above the first row past the title classes; the tolerance allows
    // for rounding of positions.
    EXPECT_NEAR(dashes[0]->rect.top(), b1->rect.top() - 4, 1.5);
    // The second page holds a single A1 row, so there is no end of the title block to mark.
    EXPECT_TRUE(r.pages[1].itemsNamed("shpTitleBlockEnd").isEmpty());
}

TEST_F(DailyReports, SummaryCountBeyondThirtyTwoBitsStopsTheReport) {
    // Three deals are needed: two of these fees add up to 1,999,999,998, which still fits a signed
    // 32-bit number with its limit of 2,147,483,647, while three make 2,999,999,997.
    for (const char* control : {"00000001", "00000002", "00000003"})
        deal(control, "T", "N").set("Fee2", "999999999").insert();
    plat::ScriptedUi ui;
    plat::setUi(&ui);
    hub_->DailyReports(2, kDay);
    plat::setUi(nullptr);
    EXPECT_FALSE(written().contains("Summary.rpt"));
    // The summary fails alone; the reports after it are still built.
    EXPECT_TRUE(written().contains("Wrapup.rpt"));
    EXPECT_TRUE(errors_.filter("too large").size() >= 1) << errors_.join("\n").toStdString();
}

TEST_F(DailyReports, NoticesOnePageEachWithMaskedIds) {
    deal("00000001", "T", "N").set("OwnChg1", "A").set("OwnSupp1", "123456").business("ACME HAULING").insert();
    deal("00000002", "T", "N").set("OwnChg1", "A").coOwner("MARY", "", "SMITH").insert();
    deal("00000003", "T", "N").set("OwnChg1", "A").lease("CHESAPEAKE LEASING").insert();
    hub_->DailyReports(2, kDay);
    const PreparedReport r = saved("Soundex.rpt");
    ASSERT_EQ(r.pageCount(), 3);
    EXPECT_EQ(r.pages[0].textsOf("qrlCustomerId"), QStringList{"XX3456"});
    EXPECT_EQ(r.pages[0].textsOf("qrlAddress1"), QStringList{"100 MAIN ST"});
    // The mask keeps the full length, here nine X's and the last four digits.
    EXPECT_EQ(r.pages[1].textsOf("qrlCustomerId"), QStringList{"XXXXXXXXX6789"});
    EXPECT_EQ(r.pages[1].textsOf("qrlAddress1"), QStringList{"MARY SMITH"});
    EXPECT_EQ(r.pages[2].textsOf("qrlAddress1"), QStringList{"C/O CHESAPEAKE LEASING"});
    // The lease is given by name only, so the lines below the care-of line fall back to the
    // owner's own address.
    EXPECT_EQ(r.pages[2].textsOf("qrlAddress3"), QStringList{"ANNAPOLIS MD 21401"});
    EXPECT_EQ(r.pages[2].textsOf("qrlIssuedOn"), QStringList{"01/15/2025"});
    EXPECT_EQ(r.pages[0].textsOf("qrlHeading3"), QStringList{TqrSoundex::ProgramLine(false)});
}

// Every saved file as the replay loads it: poppler reads the words the pages
// hold, the layout rules hold, page 1 of each of the six forms matches its
// reviewed reference, void and summary are landscape, and the summary's
// picture shows a dashed rule above the B1 row only.
TEST_F(DailyReports, SavedFilesThroughPrintoutCheck) {
    // Station type 2 adds the recovery list, so that all six forms with a reference picture are
    // among the files.
    Settings->SetStationType(2);
    fullDay();
    deal("00000006", "T", "SR").insert();
    // A long name tries the width of the columns against the layout rules.
    deal("00000007", "T", "SI").set("Own1LastName", "WORTHINGTONSHIRE").set("Own1FirstName", "BARTHOLOMEW").insert();
    hostRow("00000001", kDay);
    hub_->DailyReports(2, kDay);
    const QHash<QString, QString> references = {{"Void.rpt", "DailyVoid"},       {"TempTag.rpt", "DailyTempTag"},
                                                {"Summary.rpt", "DailySummary"}, {"Wrapup.rpt", "DailyWrapup"},
                                                {"Recover.rpt", "DailyRecovery"}, {"Soundex.rpt", "DailySoundex"}};
    for (const QString& name : written()) {
        SCOPED_TRACE(name.toStdString());
        const PrintoutCheck check(saved(name));
        ASSERT_GE(check.pageCount(), 1);
        for (int page = 0; page < check.pageCount(); ++page) {
            QStringList poppler;
            for (const auto& w : check.textBoxes(page)) poppler << w.text;
            // Compares what an independent reader finds in the finished page with the texts the
            // saved report holds, so lost, doubled or garbled words show up. Word order is left
            // aside.
            EXPECT_EQ(sortedWords(poppler), sortedWords(check.report().pages[page].texts())) << "page " << page + 1;
            EXPECT_TRUE(check.layoutRules(page)) << "page " << page + 1;
        }
        if (references.contains(name)) {
            // Page index 0: only the first page is held against its reference, however many pages
            // follow.
            EXPECT_TRUE(check.matchesReference(0, references[name]));
        }
        if (name == "Void.rpt" || name == "Summary.rpt") {
            EXPECT_TRUE(check.landscape(0));
        }
        if (name == "TempTag.rpt" || name == "Wrapup.rpt" || name == "Soundex.rpt") {
            EXPECT_FALSE(check.landscape(0));
        }
        if (name != "Summary.rpt") continue;

        // Dark pixel runs along the rule rows between detail lines: one
        // dashed rule (many short runs) above B1, nothing above the others.
        const QImage picture = check.picture(0, 100).convertToFormat(QImage::Format_Grayscale8);
        const PreparedPage& page = check.report().pages[0];
        // Counts the changes from light to dark along a pixel row. A solid rule gives one run, a
        // dashed one many, and blank paper none.
        auto runsAt = [&picture](double pointsY, double fromX, double toX) {
            int best = 0;
            const int y0 = int(pointsY * 100 / 72);
            // Looks at five pixel rows and keeps the highest count, since rounding can move a thin
            // rule by a pixel or two. A height of 144 points, for example, scans rows 198 to 202.
            for (int y = y0 - 2; y <= y0 + 2; ++y) {
                int runs = 0;
                bool dark = false;
                for (int x = int(fromX * 100 / 72); x < int(toX * 100 / 72); ++x) {
                    const bool d = qGray(picture.pixel(x, y)) < 128;
                    if (d && !dark) ++runs;
                    dark = d;
                }
                best = std::max(best, runs);
            }
            return best;
        };
        int dashed = 0;
        for (const PreparedItem* control : page.itemsNamed("qrlControl")) {
            const int runs = runsAt(control->rect.top() - 4, 36, 36 + 720);
            if (control->text == "00000006") {
                EXPECT_GT(runs, 20) << "dashes above the B1 row";
                ++dashed;
            } else if (control != page.itemsNamed("qrlControl").first()) {
                EXPECT_EQ(runs, 0) << control->text.toStdString();
            }
        }
        // Makes sure the B1 row was found at all; without it the loop could pass without having
        // tested the dashes.
        EXPECT_EQ(dashed, 1);
    }
}
