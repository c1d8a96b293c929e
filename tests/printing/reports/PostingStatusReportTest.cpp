// The posting activity report: the rows of the chosen dates previewed on the
// printer of slot 1, the debit total of the rows booked on the dealer system
// with the others apart, and nothing shown without rows.

#include "tests/printing/DealFixture.h"
#include "tests/printing/PrintoutCheck.h"
#include "printing/reports/TqrPostingStatus.h"

namespace {

class PostingStatusReport : public DealFixture {
protected:
    void SetUp() override
    {
        DealFixture::SetUp();
        auto row = [](const char* date, const char* ref, const char* debit, const char* status) {
            db::Database::dbCompany().execSql(
                "insert into AIPostStatus (VoucherSeqDate, VoucherDate, Reference, SourceCo, DebitAmount, "
                "TransactionDate, Status, ErrorMessage) values (?, ?, ?, '01', ?, '12/14/2026', ?, '')",
                {QString(date).mid(6, 4) + QString(date).mid(0, 2) + QString(date).mid(3, 2), date, ref, debit,
                 status});
        };
        row("12/10/2026", "JE1", "12.50", "Posted to WIP");
        row("12/11/2026", "JE2", "7.25", "Posted to G/L");
        row("12/12/2026", "JE3", "100.00", "Posted to WIP");
        row("12/13/2026", "JE4", "40.00", "Failed - Journal Entry Detail");
        row("12/15/2026", "", "2.00", "Invalid Group or IP Address");
    }
};

// The rows booked as the program reads them are its business (the
// accounting interface's rule); here a row is booked when its status says
// "Posted to".
bool postedToSomething(const std::function<QString(const QString&)>& field)
{
    return field("Status").startsWith("Posted to");
}

TEST_F(PostingStatusReport, TotalOfTheChosenDates)
{
    ASSERT_TRUE(PreviewPostingStatus(*hub_, {"12/10/2026", "12/11/2026"}, postedToSomething));
    ASSERT_EQ(previews_.shown.size(), 1);
    const PrintoutCheck check(previews_.shown[0], {"qrsRunDate", "qrsRunTime"});
    ASSERT_EQ(check.pageCount(), 1);
    EXPECT_TRUE(check.valueInBox(0, "qrlDebitTotal", "19.75"));
    EXPECT_TRUE(check.valueInBox(0, "qrsTitle", "DEALER POSTING ACTIVITY REPORTING"));
    EXPECT_TRUE(check.layoutRules(0));
    EXPECT_TRUE(check.matchesValueTable(0, "PostingStatus"));
    EXPECT_EQ(previews_.shown[0].pages[0].textsOf("qrdReference"), (QStringList{"JE1", "JE2"}));
}

// Rows not booked keep their lines but stay out of the total: their count
// and amount stand apart below it.
TEST_F(PostingStatusReport, RowsNotBookedAreShownApartFromTheTotal)
{
    ASSERT_TRUE(PreviewPostingStatus(*hub_, {"12/10/2026", "12/13/2026", "12/11/2026", "12/15/2026"},
                                     postedToSomething));
    ASSERT_EQ(previews_.shown.size(), 1);
    const PrintoutCheck check(previews_.shown[0], {"qrsRunDate", "qrsRunTime"});
    EXPECT_TRUE(check.valueInBox(0, "qrlDebitTotal", "19.75"));
    EXPECT_TRUE(check.valueInBox(0, "qrlNotBooked", "2 DAYS NOT BOOKED ON THE DMS:"));
    EXPECT_TRUE(check.valueInBox(0, "qrlNotBookedTotal", "42.00"));
    EXPECT_EQ(previews_.shown[0].pages[0].textsOf("qrdDebitAmount"), (QStringList{"12.50", "7.25", "40.00", "2.00"}));
    EXPECT_TRUE(check.layoutRules(0));
    // The slot the preview prints on is named.
    EXPECT_EQ(previews_.targets.value(0).slot, 1);
}

// A day's message is printed whole under its status, however long: the note
// of an entry the cut attempt may have left open on the DMS (what to do
// about it at its end) and the dealer system's own message after it, past
// 500 characters, each word once and in order, inside the page and clear of
// the next row.
TEST_F(PostingStatusReport, TheWholeErrorMessageIsPrintedWrappedUnderItsStatus)
{
    const QString note =
        "A journal entry of 12/09/2026 may be open on the DMS from the attempt of 12/09/2026 at 00:04:36: that "
        "attempt sent the Journal Entry Header and no answer is recorded, so the DMS never named the entry and it "
        "cannot be removed from here. Look for it on the DMS and remove it there.";
    const QString reply = "Account 2000 is closed for posting in company 02. Account 4100 needs a control number for "
                          "every line of the entry. Account 6010 is not open for the accounting date "
                          "12/09/2026; post the day again once the DMS accepts all three accounts.";
    db::Database::dbCompany().execSql(
        "insert into AIPostStatus (VoucherSeqDate, VoucherDate, Reference, SourceCo, DebitAmount, TransactionDate, "
        "Status, ErrorMessage) values ('20261209', '12/09/2026', 'JE9', '01', '5.00', '12/14/2026', "
        "'Posted to WIP with Error(s)', ?)",
        {note + "\r\r" + reply});
    ASSERT_GT((note + reply).size(), 500);
    ASSERT_TRUE(PreviewPostingStatus(*hub_, {"12/09/2026", "12/10/2026"}, postedToSomething));
    ASSERT_EQ(previews_.shown.size(), 1);
    const PrintoutCheck check(previews_.shown[0], {"qrsRunDate", "qrsRunTime"});
    ASSERT_EQ(check.pageCount(), 1);
    EXPECT_TRUE(check.valueInBox(0, "qrmErrorMessage", note + " " + reply));
    EXPECT_TRUE(check.layoutRules(0));
    // The next day's row stands below the whole message.
    const auto messages = previews_.shown[0].pages[0].itemsNamed("qrmErrorMessage");
    const auto references = previews_.shown[0].pages[0].itemsNamed("qrdReference");
    ASSERT_EQ(messages.size(), 2);
    ASSERT_EQ(references.size(), 2);
    EXPECT_GE(messages[0]->rect.height(), 8 * 12);
    EXPECT_GE(references[1]->rect.top(), messages[0]->rect.bottom());
}

TEST_F(PostingStatusReport, NoRowsShowsNothing)
{
    EXPECT_FALSE(PreviewPostingStatus(*hub_, {"01/01/2020"}, postedToSomething));
    EXPECT_FALSE(PreviewPostingStatus(*hub_, {}, postedToSomething));
    EXPECT_TRUE(previews_.shown.isEmpty());
}

TEST(PostingStatusAmounts, CentsOfAmount)
{
    EXPECT_EQ(TqrPostingStatus::CentsOfAmount("12.50"), 1250);
    EXPECT_EQ(TqrPostingStatus::CentsOfAmount("1234567890.99"), 123456789099LL);
    EXPECT_EQ(TqrPostingStatus::CentsOfAmount("12"), 0);
    EXPECT_EQ(TqrPostingStatus::CentsOfAmount(""), 0);
}

} // namespace
