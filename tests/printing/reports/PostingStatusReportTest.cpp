// The posting activity report: the rows of the chosen dates previewed on the
// printer of slot 1, their debit total, and nothing shown without rows.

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
    }
};

TEST_F(PostingStatusReport, TotalOfTheChosenDates)
{
    ASSERT_TRUE(PreviewPostingStatus(*hub_, {"12/10/2026", "12/11/2026"}));
    ASSERT_EQ(previews_.shown.size(), 1);
    const PrintoutCheck check(previews_.shown[0], {"qrsRunDate", "qrsRunTime"});
    ASSERT_EQ(check.pageCount(), 1);
    EXPECT_TRUE(check.valueInBox(0, "qrlDebitTotal", "19.75"));
    EXPECT_TRUE(check.valueInBox(0, "qrsTitle", "DEALER POSTING ACTIVITY REPORTING"));
    EXPECT_TRUE(check.layoutRules(0));
    EXPECT_TRUE(check.matchesValueTable(0, "PostingStatus"));
    EXPECT_EQ(previews_.shown[0].pages[0].textsOf("qrdReference"), (QStringList{"JE1", "JE2"}));
}

TEST_F(PostingStatusReport, NoRowsShowsNothing)
{
    EXPECT_FALSE(PreviewPostingStatus(*hub_, {"01/01/2020"}));
    EXPECT_FALSE(PreviewPostingStatus(*hub_, {}));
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
