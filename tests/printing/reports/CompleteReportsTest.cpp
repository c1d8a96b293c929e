// The complete transaction reports (kinds 4 and 5), the tag return report
// (kind 8) and the tag return receipt (kind 9) run through the report hub over
// deals of the shared fixture: headings, groups, subtotals and totals by
// element name in the prepared pages, the value rules as tables, the saved
// reports and their replay.

#include "tests/printing/DealFixture.h"
#include "tests/printing/PrintoutCheck.h"
#include "core/data/TFeeBreakdown.h"
#include "platform/Clock.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/reports/TqrComplete.h"
#include "printing/reports/TqrCompleteSalvage.h"
#include "printing/reports/TqrTagReturn.h"
#include "printing/dealdocuments/TqrTagReturnReceipt.h"
#include "printing/printers/ReportError.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rpt;
using dealfixture::DealBuilder;

namespace {

// The texts come in page order and then in item order, so a position in the list is the nth
// printing of that element in the whole report, across page breaks.
QStringList textsOf(const PreparedReport& r, const QString& name) {
    QStringList out;
    for (const PreparedPage& p : r.pages)
        out += p.textsOf(name);
    return out;
}

int bandCount(const PreparedReport& r, const QString& name) {
    int n = 0;
    for (const PreparedPage& p : r.pages)
        n += p.bandCount(name);
    return n;
}

// A fee line whose EFT amount (columns 70 to 76) is `amount12` cents.
QString feeLine(int amount12) {
    // "0000D" and 64 blanks fill columns 1 to 69, so the amount starts at column 70.
    QString line = QStringLiteral("0000D") + QString(64, QLatin1Char(' '));
    // The amount is padded with zeros to seven digits: 1000 becomes "0001000". More than seven
    // digits would run past column 76.
    return line + QStringLiteral("%1").arg(amount12, 7, 10, QLatin1Char('0'));
}

// The texts of a page but the run's time of day.
QStringList stableTexts(const PreparedPage& page) {
    // Leaves out the run time because a saved report and a direct preview are prepared in separate
    // runs. Other kinds of item, such as pictures, are not compared.
    QStringList out;
    for (const PreparedItem& item : page.items)
        if (item.type == PreparedItem::Text && item.name != "qrsRunTime") out << item.text;
    return out;
}

// Asks the platform clock and not the system, so deals made under the fixture's fixed clock are
// dated 20261214.
QString today() {
    return plat::clock().today().toString("yyyyMMdd");
}

// A completed deal of today.
DealBuilder done(const QString& control, const QString& plateTagCode, const QString& transType) {
    // The builder is returned without being inserted, so a test can add or override values, the
    // day included, before it calls insert().
    DealBuilder d(control);
    d.plateTagCode(plateTagCode)
        .set("TransType", transType)
        .set("TransactionStatus", "T")
        .set("Own2Character", today());
    return d;
}

// A tag return deal.
DealBuilder tagReturn(const QString& control, const QString& transType) {
    // Plate code "CP" is what the tag return tests select by. RegFee is in cents, so 1250 prints
    // as 12.50. LeaseMailZIP carries the reason code and LeaseNames says which plates came back,
    // as the receipt test shows.
    DealBuilder d = done(control, "CP", transType);
    d.set("InsType", "Y")
        .set("LeaseNames", "A")
        .set("LeaseChg1", "N")
        .set("LeaseChg2", "U")
        .set("InsEffDate", "20261210")
        .set("LeaseMailZIP", "20")
        .set("InsAgentNo", "R000777")
        .set("RequestCode", "0042")
        .set("RegFee", "1250");
    return d;
}

// Runs the reports over the shared deal fixture on a fixed day, so that dates in deals and
// headings do not depend on when the tests run.
class CompleteReports : public DealFixture {
protected:
    // The day of the run: after the report days the tests name.
    plat::ScopedFixedClock clock_{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};

    // Takes back the printouts of the kinds used here before the base fixture closes down.
    // rkPendDetail is among them because one test previews it.
    void TearDown() override {
        for (TReportKind kind : {rkComplete, rkCompleteSalvage, rkTagReturn, rkTagReturnReceipt, rkPendDetail})
            TdmReport::UnregisterPrintout(kind);
        DealFixture::TearDown();
    }
};

} // namespace

// ---- value rules ---------------------------------------------------------------------------

TEST(CompleteReportRules, HeadingDecision) {
    // The middle code is the group already under way, empty at the start. With "REGT", plate code
    // "T" after "N" stays under the title heading already printed, whereas "X" after "SR" opens a
    // group of its own.
    struct Case {
        const char* transType;
        const char* groupCode;
        const char* plateTagCode;
        bool prints;
    } cases[] = {
        {"RENC", "N", "SR", true}, // renewals always
        {"REGT", "", "N", true},   // the first title group
        {"REGT", "N", "T", false}, // a later title group
        {"REGT", "SR", "X", true}, // temporary tags
        {"FINQ", "", "N", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TqrComplete::HeadingPrints(c.transType, c.groupCode, c.plateTagCode), c.prints)
            << c.transType << "/" << c.groupCode << "/" << c.plateTagCode;
    // The last argument marks a heading repeated on a further page. The kind decides between
    // renewal and other, and within the other kind code "X" selects the temporary tag wording.
    EXPECT_EQ(TqrComplete::HeadingText(TqrComplete::RenewalKind, "SR", false),
              "RENEWAL & SUBSTITUTION TRANSACTIONS");
    EXPECT_EQ(TqrComplete::HeadingText(TqrComplete::OtherKind, "X", true),
              "TEMP TAG TRANSACTIONS (continued)");
    EXPECT_EQ(TqrComplete::HeadingText(TqrComplete::OtherKind, "N", false), "TITLE TRANSACTIONS");
    EXPECT_EQ(TqrComplete::SubtotalCaption(TqrComplete::OtherKind, "X"), "TEMP TAG SUBTOTAL");
}

TEST(CompleteReportRules, ClassTagWeightsAndTotals) {
    // The class always takes three places before the slash: "PA" gets a leading blank and "MULTI"
    // is cut to "MUL".
    EXPECT_EQ(TqrComplete::ClassTagText("PA", "2AB1234"), " PA/2AB1234");
    EXPECT_EQ(TqrComplete::ClassTagText("TRK", "1"), "TRK/1");
    EXPECT_EQ(TqrComplete::ClassTagText("MULTI", "1"), "MUL/1");
    namespace rv = ReportValueRules;
    // 3700 is the last weight of the lower class, so 3700 prints "-3700" and 3701 prints "+3700".
    EXPECT_EQ(rv::WeightClassText("A", "3701", ""), "+3700");
    EXPECT_EQ(rv::WeightClassText("M", "3700", ""), "-3700");
    EXPECT_EQ(rv::WeightClassText("", "5200", ""), "5200");
    // The fourth argument makes an empty vehicle type print a weight class instead of the bare
    // number. A weight that is not a number then falls into the lower class, while type "T" prints
    // "0".
    EXPECT_EQ(rv::WeightClassText("", "5200", "", true), "+3700");
    EXPECT_EQ(rv::WeightClassText("", "x", "", true), "-3700");
    EXPECT_EQ(rv::WeightClassText("T", "x", "", true), "0");
    // The salvage report's empty class reads the rated weight too.
    EXPECT_EQ(rv::WeightClassText("", "", "4036", true), "+3700");
    EXPECT_EQ(rv::CheckedTotal(2147483647LL, "fee total"), 2147483647LL);
    // One cent above the largest 32-bit value throws, as does one below the smallest. The total is
    // held in 64 bits, so the excess can be seen before it wraps.
    EXPECT_THROW(rv::CheckedTotal(2147483648LL, "fee total"), ReportError);
    EXPECT_THROW(rv::CheckedTotal(-2147483649LL, "fee total"), ReportError);
    // Totals are in cents. The minus sign must stay although the whole part is 0.
    EXPECT_EQ(rv::TotalText(-5), "-0.05");
    // Confirms that the helper writes the amount where the parser looks for it; other tests rely
    // on that.
    EXPECT_EQ(ParseFeeBreakdown(feeLine(100000)).Amount12, 100000);
}

TEST(TagReturnRules, ValueRules) {
    // A full date of eight digits becomes month/year. Anything shorter is printed as stored.
    EXPECT_EQ(TqrTagReturn::ExpiryText("20261231"), "12/26");
    EXPECT_EQ(TqrTagReturn::ExpiryText("202612"), "202612");
    EXPECT_EQ(TqrTagReturn::YesNo("Y"), "YES");
    EXPECT_EQ(TqrTagReturn::YesNo("N"), "NO");
    // Codes without a wording are passed through, so an odd value remains visible on paper.
    EXPECT_EQ(TqrTagReturn::YesNo("?"), "?");
    EXPECT_EQ(TqrTagReturn::NewUsed("N"), "NEW");
    EXPECT_EQ(TqrTagReturn::NewUsed("U"), "USED");
    EXPECT_EQ(TqrTagReturn::ReturnDateText("20261210"), "12/10/26");
    EXPECT_EQ(TqrTagReturn::ReturnDateText(""), "");
    // The ZIP code is cut to its first five digits.
    EXPECT_EQ(TqrTagReturn::CityLine("BALTIMORE", "MD", "212011234"), "BALTIMORE MD 21201");
    EXPECT_EQ(TqrTagReturnReceipt::ReasonText("20"), "ERT Returned");
    EXPECT_EQ(TqrTagReturnReceipt::ReasonText("21"), "ERT Returned Missing");
    // A reason code without a text prints as the code itself.
    EXPECT_EQ(TqrTagReturnReceipt::ReasonText("07"), "07");
    EXPECT_EQ(TqrTagReturnReceipt::TagsReturnedText("A"), "FRONT");
    EXPECT_EQ(TqrTagReturnReceipt::TagsReturnedText("B"), "BACK");
    EXPECT_EQ(TqrTagReturnReceipt::TagsReturnedText("C"), "BOTH");
    EXPECT_EQ(TqrTagReturnReceipt::ReturnDateText("20261210"), "12-10-2026");
    // The receipt keeps the dashes and leaves blanks for the missing month and day, unlike the
    // report's function of the same name, which gives nothing for an empty date.
    EXPECT_EQ(TqrTagReturnReceipt::ReturnDateText("2026"), "  -  -2026");
}

TEST(TagReturnRules, AddressLinesByOwnerType) {
    // Co-owner and lessee are filled in for every case, so a case that must not print them proves
    // that the owner type, and not an empty value, keeps them out.
    TqrTagReturnReceipt::AddressValues base;
    base.ownerName = "JOHN Q SMITH";
    base.coOwnerName = "MARY SMITH";
    base.address = "100 MAIN ST";
    base.city = "ANNAPOLIS";
    base.state = "MD";
    base.zip = "21401";
    base.leaseName = "ANN LEE";
    const QString city = "ANNAPOLIS MD 21401";
    // A case changes a few values of the base address and names the four lines it expects. Unused
    // lines are empty and come last, so the address has no gaps.
    struct Case {
        const char* name;
        std::function<void(TqrTagReturnReceipt::AddressValues&)> set;
        std::array<QString, 4> lines;
    } cases[] = {
        {"company", [](auto& v) { v.ownerType = "C"; }, {"JOHN Q SMITH", "100 MAIN ST", city, ""}},
        {"company, second name",
         [](auto& v) {
             v.ownerType = "C";
             v.own2LastName = "FLEET DIV";
         },
         {"JOHN Q SMITH", "FLEET DIV", "100 MAIN ST", city}},
        {"two owners",
         [](auto& v) {
             // The flag decides, not the name: the "one owner" case below has the same co-owner
             // name and does not print it.
             v.ownerType = "I";
             v.twoOwners = true;
         },
         {"JOHN Q SMITH", "MARY SMITH", "100 MAIN ST", city}},
        {"one owner", [](auto& v) { v.ownerType = "I"; }, {"JOHN Q SMITH", "100 MAIN ST", city, ""}},
        {"lease with address",
         [](auto& v) {
             // With a lease address of its own, the lessee's street and city replace the owner's;
             // without one the owner's address is kept.
             v.ownerType = "L";
             v.leaseAddress = "9 LEASE RD";
             v.leaseCity = "DOVER";
             v.leaseState = "DE";
             v.leaseZip = "19901";
         },
         {"JOHN Q SMITH", "C/O ANN LEE", "9 LEASE RD", "DOVER DE 19901"}},
        {"lease without address",
         [](auto& v) { v.ownerType = "L"; },
         {"JOHN Q SMITH", "C/O ANN LEE", "100 MAIN ST", city}},
        {"lease of two lessees: the care-of line names the first",
         [](auto& v) {
             // "#" separates the lessees, and the text before it goes on the care-of line.
             v.ownerType = "L";
             v.leaseName = "ANN LEE#BOB LEE";
         },
         {"JOHN Q SMITH", "C/O ANN LEE", "100 MAIN ST", city}},
        {"other", [](auto& v) { v.ownerType = "G"; }, {"JOHN Q SMITH", "", "", ""}},
    };
    for (const Case& c : cases) {
        // Each case starts from a copy of the base, so its changes do not reach the next one.
        TqrTagReturnReceipt::AddressValues v = base;
        c.set(v);
        EXPECT_EQ(TqrTagReturnReceipt::AddressLines(v), c.lines) << c.name;
    }
}

// ---- TqrComplete ---------------------------------------------------------------------------

TEST_F(CompleteReports, DealerHeadingsFootersAndTotals) {
    // The report day differs from the run's day, the 14th, so the heading checked at the end can
    // come only from this value.
    hub_->ReportDay = "20261210";
    // N (title, first group), SR (renewal), T (title, no heading), X (temp tag).
    done("00000001", "N", "REGT").set("EFTAmount", "183900").set("Msg1", feeLine(100000)).insert();
    done("00000002", "SR", "RENC").set("EFTAmount", "5000").insert();
    // This deal matters twice: it has no group of its own in the expected captions, and its
    // unknown body with an empty vehicle type makes the weight column print 5200.
    done("00000003", "T", "REGT")
        .set("EFTAmount", "7000")
        .set("VehType", "")
        .set("VehBody", "ZZZ")
        .set("VehGrossWeight", "5200")
        .insert();
    done("00000004", "X", "REGT").set("EFTAmount", "2500").insert();
    selectDeals();
    // A heading or subtotal prints when the group changes from row to row, so the rows must arrive
    // sorted by plate code: N, SR, T, X.
    hub_->Query.setSql(QStringList{"select * from Regt", "order by PlateTagCode, TransType, Control"});

    const PreparedReport r = preview(rkComplete);
    ASSERT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
    EXPECT_EQ(
        textsOf(r, "qrlGroupCaption"),
        QStringList({"TITLE TRANSACTIONS", "RENEWAL & SUBSTITUTION TRANSACTIONS", "TEMP TAG TRANSACTIONS"}));
    EXPECT_EQ(textsOf(r, "qrlSubCaption"),
              QStringList({"TITLE SUBTOTAL", "RENEWAL/SUBS SUBTOTAL", "TEMP TAG SUBTOTAL"}));
    EXPECT_EQ(textsOf(r, "qrlSubCount"), QStringList({"1", "1", "1"}));
    // The EFT column prints the breakdown's amount; the subtotal adds EFTAmount.
    EXPECT_EQ(textsOf(r, "qrlAmtEft").value(0), "1000.00");
    // For the first deal the two fee columns differ on purpose: 1000.00 comes from its fee line
    // and 1839.00 from EFTAmount.
    EXPECT_EQ(textsOf(r, "qrlTotalFee").value(0), "1839.00");
    EXPECT_EQ(textsOf(r, "qrlSubEft"), QStringList({"1839.00", "50.00", "25.00"}));
    // The T row reaches only the report totals.
    EXPECT_EQ(textsOf(r, "qrlTotalCount"), QStringList({"4"}));
    // 1839.00 + 50.00 + 70.00 + 25.00 = 1984.00. The three subtotals add up to 1914.00, and the
    // missing 70.00 is the T row.
    EXPECT_EQ(textsOf(r, "qrlTotalFees"), QStringList({"1984.00"}));
    EXPECT_EQ(textsOf(r, "qrlTotalCaption"), QStringList({"TOTAL DEPOSIT"}));
    // Empty vehicle type without a body row: the weight as a number.
    EXPECT_EQ(textsOf(r, "qrlWeights").value(2), "5200/0");
    EXPECT_EQ(textsOf(r, "qrlClassTag").value(0), " PA/2AB1234");
    EXPECT_EQ(textsOf(r, "qrlReportFor").value(0), "COMPLETE TRANSACTION REPORT FOR 12/10/2026");
    EXPECT_EQ(textsOf(r, "lblReporting").value(0), "DEALERSHIP REPORTING");
}

// A passenger car of class "A" whose GVW box was left empty, its rated
// weight 4036 pounds: every report that prints the weight class prints
// "+3700", read back from the printed page, as the salvage certificate does;
// with a GVW of "3700" (its class chosen), "-3700" whatever the rated weight.
TEST_F(CompleteReports, AnEmptyGvwPrintsTheClassOfTheRatedWeightOnEveryReport) {
    // Ties a report to the filter that selects its deal, the element that shows the weight, and
    // the text expected when the GVW is empty.
    struct Printout {
        TReportKind kind;
        const char *where, *box, *printed;
    };
    const Printout printouts[] = {
        {rkComplete, "PlateTagCode = 'N' AND TransactionStatus = 'T'", "qrlWeights", "+3700/0"},
        {rkPendDetail, "TransactionStatus = 'P'", "qrlWeights", "+3700/0"},
        {rkTagReturn, "PlateTagCode = 'CP'", "qrlGVW", "+3700"}};
    // Built without done(), which would mark the deal as completed; the pending report selects
    // status "P".
    DealBuilder pending("00000003");
    pending.plateTagCode("N").set("TransType", "PEND").set("TransactionStatus", "P");
    for (const char* gross : {"", "3700"}) {
        SCOPED_TRACE(std::string("GVW \"") + gross + "\"");
        // The second round inserts the same control numbers again, so both tables are emptied
        // first.
        db::Database::dbCompany().execSql("delete from Regt");
        db::Database::dbCompany().execSql("delete from Regt2");
        // The loop variable is a copy, so "pending" stays unchanged for the second round.
        for (DealBuilder deal : {done("00000001", "N", "REGT"), tagReturn("00000002", "REGT"), pending})
            deal.set("VehType", "A").set("VehGrossWeight", gross).set("VehGVW", "4036").insert();
        for (const Printout& p : printouts) {
            SCOPED_TRACE(p.box);
            selectDeals(p.where);
            const PrintoutCheck check(preview(p.kind));
            ASSERT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
            ASSERT_GE(check.pageCount(), 1);
            // The prepared page tells where the weight stands, and the text is then read from the
            // printed page at that place. The test thus covers the drawing and not just the value.
            const rpt::PreparedItem* weight = check.report().pages[0].item(p.box);
            ASSERT_NE(weight, nullptr);
            // A GVW of 3700 belongs to the lower class, so the expected text differs just in its
            // sign: "+3700/0" becomes "-3700/0".
            const QString expected = *gross ? QString(p.printed).replace('+', '-') : QString(p.printed);
            EXPECT_EQ(check.textIn(0, weight->rect), expected);
        }
    }
}

TEST_F(CompleteReports, GroupCarriedOntoTheNextPageIsMarkedContinued) {
    // Twenty deals of one group do not fit on a page. The control number is padded to eight
    // digits, so 7 becomes "00000007".
    for (int i = 1; i <= 20; ++i)
        done(QString("%1").arg(i, 8, 10, QChar('0')), "N", "REGT").insert();
    selectDeals();
    const PreparedReport r = preview(rkComplete);
    ASSERT_GE(r.pageCount(), 2);
    EXPECT_EQ(r.pages[0].textsOf("qrlGroupCaption"), QStringList({"TITLE TRANSACTIONS"}));
    EXPECT_EQ(r.pages[1].textsOf("qrlGroupCaption"), QStringList({"TITLE TRANSACTIONS (continued)"}));
    // The subtotal prints once, for the whole group, and not at the foot of each page it runs
    // over.
    EXPECT_EQ(textsOf(r, "qrlSubCount"), QStringList({"20"}));
    EXPECT_EQ(textsOf(r, "qrlControl").size(), 20);
}

TEST_F(CompleteReports, TotalsAtTheThirtyTwoBitLimit) {
    // Fees summing to 2^31 - 1 cents fit; one cent more ends the run.
    for (int i = 1; i <= 21; ++i)
        done(QString("%1").arg(i, 8, 10, QChar('0')), "N", "REGT").set("EFTAmount", "99999999").insert();
    // 21 x 99999999 = 2099999979, and 47483668 more makes 2147483647, the largest 32-bit value.
    done("00000022", "N", "REGT").set("EFTAmount", "47483668").insert();
    selectDeals();
    const PreparedReport r = preview(rkComplete);
    ASSERT_TRUE(errors_.isEmpty());
    EXPECT_EQ(textsOf(r, "qrlTotalFees"), QStringList({"21474836.47"}));

    done("00000023", "N", "REGT").set("EFTAmount", "1").insert();
    selectDeals();
    // The first report's preview is dropped, so an empty list below proves that the failed run
    // showed nothing.
    previews_.shown.clear();
    // The call returns 0 for the failed run too. The failure shows in errors_ and in the missing
    // preview.
    EXPECT_EQ(hub_->PrintReport(rkComplete, 0), 0);
    EXPECT_TRUE(previews_.shown.isEmpty());
    ASSERT_EQ(errors_.size(), 1);
    // All deals are in one group, so its subtotal passes the limit and is the sum that the message
    // names.
    EXPECT_TRUE(errors_[0].contains("fee subtotal")) << errors_[0].toStdString();
}

TEST_F(CompleteReports, PrintedTotalFeesAddUpToTheDepositInThePdf) {
    hub_->ReportDay = "20261210";
    // Mixes deals that have a subtotal with a T row that has none, since the deposit must cover
    // them all.
    const char* codes[] = {"N", "SR", "T", "X", "N", "SR"};
    for (int i = 0; i < 6; ++i)
        done(QString("%1").arg(i + 1, 8, 10, QChar('0')), codes[i],
             codes[i] == QString("SR") ? "RENC" : "REGT")
            .set("EFTAmount", QString::number(10001 * (i + 1) + 7))
            .insert();
    selectDeals();
    hub_->Query.setSql(QStringList{"select * from Regt", "order by PlateTagCode, TransType, Control"});
    const PrintoutCheck check(preview(rkComplete));
    ASSERT_EQ(check.pageCount(), 1);
    qint64 sum = 0;
    int read = 0;
    // The fees are read back from the printed page at each item's place, so a text that was cut
    // off or not drawn would break the sum.
    for (const PreparedItem* item : check.report().pages[0].itemsNamed("qrlTotalFee")) {
        const QString text = check.textIn(0, item->rect);
        ASSERT_FALSE(text.isEmpty());
        // Rounded to whole cents, because a decimal such as 100.08 times 100 need not be exact in
        // a double.
        sum += qRound64(text.toDouble() * 100);
        ++read;
    }
    // Guards the sum: a missing row could otherwise go unnoticed if the deposit lacked it too.
    EXPECT_EQ(read, 6);
    const PreparedItem* deposit = check.report().pages[0].item("qrlTotalFees");
    ASSERT_NE(deposit, nullptr);
    EXPECT_EQ(qRound64(check.textIn(0, deposit->rect).toDouble() * 100), sum);
    // Deal n has 10001 x n + 7 cents. For n from 1 to 6 that is 10001 x 21 + 6 x 7 = 210063 cents,
    // or 2100.63.
    EXPECT_EQ(sum, 10001 * 21 + 42);
}

// Page 1 of each form as printed: the layout rules and the reviewed
// reference (the time and date of the run printed empty); the tag return
// report is landscape; the receipt's right copy carries the left copy's
// words at the same heights, half a page to the right.
TEST_F(CompleteReports, PrintedPagesThroughPrintoutCheck) {
    // A day fixed in the test itself, set on the deals as well, so the printed dates match the
    // stored reference pages.
    const QString day = "20250110";
    hub_->ReportDay = day;
    done("00000001", "N", "REGT").set("Own2Character", day).set("Msg1", feeLine(183900)).insert();
    done("00000002", "SR", "RENC").set("Own2Character", day).insert();
    done("00000003", "LR", "REGT").set("Own2Character", day).individual("Z", "", "ZED").insert();
    tagReturn("00000004", "REGT").set("Own2Character", day).coOwner("MARY", "", "SMITH").insert();
    tagReturn("00000005", "RENC").set("Own2Character", day).set("RegFee", "18750").insert();
    const std::pair<TReportKind, const char*> kinds[] = {{rkComplete, "Complete"},
                                                         {rkCompleteSalvage, "CompleteSalvage"},
                                                         {rkTagReturn, "TagReturn"},
                                                         {rkTagReturnReceipt, "TagReturnReceipt"}};
    for (const auto& [kind, reference] : kinds) {
        SCOPED_TRACE(reference);
        // The company type has to fit the report before the deals are selected and the form is
        // prepared.
        setCompanyType(kind == rkCompleteSalvage ? dealfixture::Salvage : dealfixture::Dealer);
        selectDeals(kind == rkTagReturn || kind == rkTagReturnReceipt ? "PlateTagCode = 'CP'"
                                                                      : "PlateTagCode <> 'CP'");
        // The two elements named here are printed empty, as they would differ from the reference
        // at another run time.
        const PrintoutCheck check(preview(kind), {"qrsRunDate", "qrsRunTime"});
        ASSERT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
        ASSERT_GE(check.pageCount(), 1);
        for (int page = 0; page < check.pageCount(); ++page)
            EXPECT_TRUE(check.layoutRules(page)) << "page " << page + 1;
        // The reference covers the first page, while the layout rules above are checked on each
        // page.
        EXPECT_TRUE(check.matchesReference(0, reference));
        EXPECT_EQ(check.landscape(0), kind == rkTagReturn);
        if (kind != rkTagReturnReceipt) continue;

        const QSizeF size = check.pageSize(0);
        const QList<PrintoutCheck::TextBox> words = check.textBoxes(0);
        int paired = 0;
        for (const auto& left : words) {
            // A word belongs to the half in which its centre lies; right-hand words serve as
            // partners and are not looked up themselves.
            if (left.box.center().x() >= size.width() / 2) continue;
            bool found = false;
            // A partner has the same text, sits half a page width further right and has the same
            // top, each within 0.5.
            for (const auto& right : words)
                found = found || (right.text == left.text &&
                                  qAbs(right.box.left() - left.box.left() - size.width() / 2) < 0.5 &&
                                  qAbs(right.box.top() - left.box.top()) < 0.5);
            EXPECT_TRUE(found) << left.text.toStdString();
            paired += found;
        }
        int rightWords = 0;
        for (const auto& w : words)
            rightWords += w.box.center().x() >= size.width() / 2;
        // Equal counts rule out extra words on the right, which the search from the left would
        // miss.
        EXPECT_EQ(paired, rightWords);
        // Two empty halves would also match, so a minimum number of words is required.
        EXPECT_GT(paired, 40);
    }
}

// ---- TqrCompleteSalvage --------------------------------------------------------------------

TEST_F(CompleteReports, SalvageGroupsByOwnerAndSectionSummary) {
    // Deals 2 and 3 have different first names and share the last name BAKER, which is what the
    // rows are grouped by.
    setCompanyType(dealfixture::Salvage);
    done("00000001", "N", "REGT").individual("A", "", "ADAMS").set("Msg1", feeLine(1000)).insert();
    done("00000002", "N", "REGT").individual("B", "", "BAKER").set("Msg1", feeLine(2000)).insert();
    done("00000003", "N", "REGT")
        .individual("C", "", "BAKER")
        .set("VehType", "")
        .set("VehBody", "ZZZ")
        .set("VehGrossWeight", "5200")
        .insert();
    selectDeals();
    const PreparedReport r = preview(rkCompleteSalvage);
    ASSERT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
    EXPECT_EQ(textsOf(r, "qrlGroupName"), QStringList({"ADAMS", "BAKER"}));
    EXPECT_EQ(textsOf(r, "qrlSubCaption"), QStringList({"SALVAGE SUBTOTAL", "SALVAGE SUBTOTAL"}));
    EXPECT_EQ(textsOf(r, "qrlSubCount"), QStringList({"1", "2"}));
    // The salvage report adds the printed (breakdown) amount.
    EXPECT_EQ(textsOf(r, "qrlSubEft"), QStringList({"10.00", "20.00"}));
    EXPECT_EQ(textsOf(r, "qrlSectionCaption"), QStringList({"SALVAGE SUBTOTAL"}));
    // The section summary covers both owner groups: 1 + 2 = 3 deals.
    EXPECT_EQ(textsOf(r, "qrlSectionCount"), QStringList({"3"}));
    EXPECT_EQ(textsOf(r, "qrlTotalCount"), QStringList({"3"}));
    EXPECT_EQ(textsOf(r, "qrlTotalEft"), QStringList({"30.00"}));
    // The same vehicle values print "5200/0" on the dealer's report. Here an empty type is given a
    // class, and 5200 lies above 3700.
    EXPECT_EQ(textsOf(r, "qrlWeights").value(2), "+3700/0");
    EXPECT_EQ(textsOf(r, "lblReporting").value(0), "SALVAGE REPORTING");
    EXPECT_EQ(textsOf(r, "qrlSectionHeading").value(0), "SALVAGE TRANSACTIONS");
    EXPECT_EQ(r.pageCount(), 1);
}

TEST_F(CompleteReports, SalvageTitleSectionOnANewPage) {
    setCompanyType(dealfixture::Salvage);
    // Plate code "N" goes to the salvage section and "LR" to the title section, and each section
    // starts its own page with its own column headings.
    done("00000001", "N", "REGT").individual("A", "", "ADAMS").insert();
    done("00000002", "LR", "REGT").individual("Z", "", "ZED").insert();
    done("00000003", "LR", "REGT").individual("Y", "", "YORK").regt2("TRK").insert();
    selectDeals();
    const PreparedReport r = preview(rkCompleteSalvage);
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(r.pages[0].textsOf("qrlSectionHeading"), QStringList({"SALVAGE TRANSACTIONS"}));
    EXPECT_EQ(r.pages[0].textsOf("lblCol1_5"), QStringList({"SALVG FEE"}));
    EXPECT_EQ(r.pages[0].textsOf("qrlSectionCaption"), QStringList({"SALVAGE SUBTOTAL"}));
    EXPECT_EQ(r.pages[1].textsOf("qrlSectionHeading"), QStringList({"TITLE TRANSACTIONS"}));
    EXPECT_EQ(r.pages[1].textsOf("lblCol1_5"), QStringList({"TITLE FEE"}));
    // Rows are sorted by owner within the section, so YORK's deal 3 comes before ZED's deal 2.
    EXPECT_EQ(r.pages[1].textsOf("qrlControl"), QStringList({"00000003", "00000002"}));
    // The plate type follows each row the form moves to.
    EXPECT_EQ(r.pages[1].textsOf("qrlClassTag"), QStringList({"TRK/2AB1234", " PA/2AB1234"}));
    // There is one subtotal for each owner, and its caption comes from the section.
    EXPECT_EQ(r.pages[1].textsOf("qrlSubCaption"), QStringList({"TITLE SUBTOTAL", "TITLE SUBTOTAL"}));
    EXPECT_EQ(r.pages[1].textsOf("qrlSectionCaption"), QStringList({"TITLE SUBTOTAL"}));
    EXPECT_EQ(r.pages[1].textsOf("qrlSectionCount"), QStringList({"2"}));
    // The report total runs across both sections: one salvage and two title deals.
    EXPECT_EQ(textsOf(r, "qrlTotalCount"), QStringList({"3"}));
}

TEST_F(CompleteReports, SalvageOnlyTitleDealsAndEarlierDaysLeftOut) {
    setCompanyType(dealfixture::Salvage);
    // The report day is 20261213. The first deal, dated the 14th, is kept, and the second, from
    // 2020, lies before that day and is left out.
    hub_->ReportDay = clock_->today().addDays(-1).toString("yyyyMMdd");
    done("00000001", "LR", "REGT").individual("Z", "", "ZED").insert();
    done("00000002", "LR", "REGT").individual("Y", "", "YORK").set("Own2Character", "20200101").insert();
    selectDeals();
    const PreparedReport r = preview(rkCompleteSalvage);
    // With no salvage deals there is no empty salvage page; the report starts with the title
    // section.
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(textsOf(r, "qrlSectionHeading"), QStringList({"TITLE TRANSACTIONS"}));
    EXPECT_EQ(textsOf(r, "qrlControl"), QStringList({"00000001"}));
    EXPECT_EQ(textsOf(r, "qrlSectionCaption"), QStringList({"TITLE SUBTOTAL"}));
    EXPECT_EQ(textsOf(r, "qrlTotalCount"), QStringList({"1"}));
}

TEST_F(CompleteReports, SalvageFormWithoutRowsPrintsZeros) {
    setCompanyType(dealfixture::Salvage);
    // The form is built directly and no deals are selected, so it has no rows to walk through.
    TqrCompleteSalvage form(*hub_);
    const PreparedReport r = form.prepare();
    ASSERT_EQ(r.pageCount(), 1);
    // Footer and summary still print once without any detail band, and their counts and sums have
    // to be 0 and not blank.
    EXPECT_EQ(bandCount(r, "GroupFooterBand1"), 1);
    EXPECT_EQ(bandCount(r, "SectionSummaryBand"), 1);
    EXPECT_EQ(bandCount(r, "DetailBand1"), 0);
    EXPECT_EQ(textsOf(r, "qrlSubCount"), QStringList({"0"}));
    EXPECT_EQ(textsOf(r, "qrlSectionFees"), QStringList({"0.00"}));
    EXPECT_EQ(textsOf(r, "qrlTotalCaption"), QStringList({"TOTAL DEPOSIT"}));
    EXPECT_EQ(textsOf(r, "qrlTotalEft"), QStringList({"0.00"}));
}

// ---- tag return report and receipt ------------------------------------------------------

TEST_F(CompleteReports, TagReturnGroupsWithTheirOwnSums) {
    tagReturn("00000001", "REGT").set("PlateExpDate", "20261231").insert();
    tagReturn("00000002", "REGT").set("RegFee", "2000").set("PlateExpDate", "202612").insert();
    // An empty fee counts as 0.00: the deal stays in the report and its group, and the error log
    // gets an entry.
    tagReturn("00000003", "RENC").set("RegFee", "").insert();
    tagReturn("00000004", "RENC").set("RegFee", "700").insert();
    selectDeals("PlateTagCode = 'CP'");
    // The order by TransType keeps the rows of a group together, which the group sums depend on.
    hub_->Query.setSql(
        QStringList{"select * from Regt where PlateTagCode = 'CP'", "order by TransType, Control"});
    const PreparedReport r = preview(rkTagReturn);
    ASSERT_GE(r.pageCount(), 1);
    EXPECT_TRUE(r.pages[0].size.width() > r.pages[0].size.height());
    EXPECT_EQ(textsOf(r, "qrlGroupCaption").value(0), "TAG RETURN TRANSACTIONS");
    // "REGT" sorts before "RENC".
    EXPECT_EQ(textsOf(r, "qrlSubtotalCaption"), QStringList({"TAG RETURN TOTAL", "RENEWAL/SUBS SUBTOTAL"}));
    EXPECT_EQ(textsOf(r, "qrlSubCount"), QStringList({"2", "2"}));
    // Sums start again with each group: 12.50 + 20.00 = 32.50, then 0.00 + 7.00 = 7.00.
    EXPECT_EQ(textsOf(r, "qrlSubRegFees"), QStringList({"32.50", "7.00"}));
    EXPECT_EQ(textsOf(r, "qrlRegFee"), QStringList({"12.50", "20.00", "0.00", "7.00"}));
    EXPECT_EQ(textsOf(r, "qrlExpDate").mid(0, 2), QStringList({"12/26", "202612"}));
    EXPECT_EQ(textsOf(r, "qrlRegCard").value(0), "YES");
    EXPECT_EQ(textsOf(r, "qrlTags").value(0), "NEW");
    EXPECT_EQ(textsOf(r, "qrlStickers").value(0), "USED");
    EXPECT_EQ(textsOf(r, "qrlRtnDate").value(0), "12/10/26");
    EXPECT_EQ(textsOf(r, "qrlBody").value(0), "4D");
    // The owner number is masked, and its last four digits remain readable.
    EXPECT_EQ(textsOf(r, "qrlOwner1").value(0), "XXXXXXXXX6789");
    // The blank fee is logged with its deal; the report goes on.
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("00000003"));
}

TEST_F(CompleteReports, ReceiptCopiesSideBySide) {
    // Three receipts with different fees, reasons and plates, so that a value carried over from
    // the receipt before would be noticed.
    tagReturn("00000001", "REGT").insert();
    tagReturn("00000002", "REGT")
        .set("RegFee", "18750")
        .set("LeaseMailZIP", "21")
        .set("PlateEmissionCode", "Y")
        .insert();
    tagReturn("00000003", "REGT").set("RegFee", "").set("LeaseMailZIP", "07").set("LeaseNames", "C").insert();
    selectDeals("PlateTagCode = 'CP'");
    const PreparedReport r = preview(rkTagReturnReceipt);
    ASSERT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
    // The receipt separates dollars and cents with a colon: 18750 cents print as "187:50". An
    // empty fee prints "00:00" and, unlike on the tag return report, is not logged as an error.
    EXPECT_EQ(textsOf(r, "qrlRegFeeL"), QStringList({"12:50", "187:50", "00:00"}));
    EXPECT_EQ(textsOf(r, "qrlRegFeeR"), textsOf(r, "qrlRegFeeL"));
    EXPECT_EQ(textsOf(r, "qrlReasonL"), QStringList({"ERT Returned", "ERT Returned Missing", "07"}));
    // The word appears on the one receipt whose deal has PlateEmissionCode "Y".
    EXPECT_EQ(textsOf(r, "qrlTemporaryL"), QStringList({"", "TEMPORARY", ""}));
    EXPECT_EQ(textsOf(r, "qrlTagsL"), QStringList({"FRONT", "FRONT", "BOTH"}));
    EXPECT_EQ(textsOf(r, "qrlLocationL").value(0), "QE0042");
    EXPECT_EQ(textsOf(r, "qrlRtnDateL").value(0), "12-10-2026");
    EXPECT_EQ(textsOf(r, "qrlAddress1L").value(0), "JOHN Q SMITH");
    EXPECT_EQ(textsOf(r, "qrlAddress3L").value(0), "ANNAPOLIS MD 21401");
    // Every value of the left copy stands half a page to the left of the same
    // value of the right copy, at the same height.
    int compared = 0;
    for (const PreparedPage& p : r.pages)
        for (const PreparedItem& item : p.items) {
            // Names of the left copy start with "qrl" and end in "L"; the partner has the same
            // name ending in "R".
            if (item.type != PreparedItem::Text || !item.name.endsWith('L') || !item.name.startsWith("qrl"))
                continue;
            const PreparedItem* right = nullptr;
            // A page may hold several receipts with the same element names, so the height is
            // compared as well. The 1 is added on both sides because qFuzzyCompare is of no use
            // for values near zero.
            for (const PreparedItem& other : p.items)
                if (other.name == item.name.chopped(1) + 'R' &&
                    qFuzzyCompare(other.rect.top() + 1, item.rect.top() + 1))
                    right = &other;
            ASSERT_NE(right, nullptr) << item.name.toStdString();
            EXPECT_EQ(right->text, item.text);
            EXPECT_DOUBLE_EQ(right->rect.left() - item.rect.left(), TqrTagReturnReceipt::CopyOffset);
            ++compared;
        }
    // Makes sure the loops really compared items and did not pass for lack of matching names.
    EXPECT_GT(compared, 60);
    // The receipt form's picture is stretched over each receipt.
    const PreparedItem* picture = r.pages[0].item("imgReceipt");
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->image.isNull());
    // Stretching must ignore the picture's own proportions, or the lines of the form would not
    // meet the printed values.
    EXPECT_FALSE(picture->keepAspect);
}

TEST_F(CompleteReports, SavedReportsGoToThePrinterFolderAndReplayPageForPage) {
    done("00000001", "N", "REGT").insert();
    tagReturn("00000002", "REGT").insert();
    QTemporaryDir dir;
    // Creates the Printer folder alone. The dated folder below it is not made here, so the saving
    // run has to provide what it needs.
    QDir().mkpath(dir.path() + "/Printer");
    hub_->ReportFolder = dir.path() + "/Printer/20261210";
    for (TReportKind kind : {rkComplete, rkCompleteSalvage, rkTagReturn, rkTagReturnReceipt}) {
        setCompanyType(kind == rkCompleteSalvage ? dealfixture::Salvage : dealfixture::Dealer);
        selectDeals(kind == rkTagReturn || kind == rkTagReturnReceipt ? "PlateTagCode = 'CP'"
                                                                      : "PlateTagCode <> 'CP'");
        // Run with 2 as its second argument, the report is written to a file, which the next lines
        // look for.
        ASSERT_EQ(hub_->PrintReport(kind, 2), 0);
        // Folder and save name are joined with nothing in between, so the save name must bring
        // whatever separates the two.
        const QString file = hub_->ReportFolder + TdmReport::SaveNameOf(kind);
        ASSERT_TRUE(QFile::exists(file)) << int(kind);
        ASSERT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
        // The deals are selected anew, so the direct preview starts from the same rows as the
        // saving run did.
        selectDeals(kind == rkTagReturn || kind == rkTagReturnReceipt ? "PlateTagCode = 'CP'"
                                                                      : "PlateTagCode <> 'CP'");
        const PreparedReport direct = preview(kind);
        // Drops the direct preview, so the single entry expected below is the replayed report.
        previews_.shown.clear();
        hub_->PrintSavedReport(0, file);
        ASSERT_EQ(previews_.shown.size(), 1);
        EXPECT_EQ(previews_.shown[0].pageCount(), direct.pageCount()) << int(kind);
        // The number of pages is compared for the whole report and the texts for the first page,
        // without the run time.
        EXPECT_EQ(stableTexts(previews_.shown[0].pages[0]), stableTexts(direct.pages[0])) << int(kind);
    }
}
