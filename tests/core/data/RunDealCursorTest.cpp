// A run's own deal cursor: it stands where the run put it whatever the
// windows' cursor does meanwhile, writes its deal and only that deal, and
// keeps the rules of the deal tables (the detail row follows and is written
// with the deal, a deleted deal takes its detail row and its admin-flags deal).
#include "core/data/RunDealCursor.h"
#include "core/shown/ShownDeal.h"
#include "tests/common/RegFixture.h"

#include "platform/db/Database.h"

namespace {

using RunDealCursorTest = RegFixture;

QString stored(const QString& table, const QString& control, const QString& field) {
    return db::Database::dbCompany()
        .scalar(QStringLiteral("select %1 from %2 where Control = ?").arg(field, table), {control})
        .toString();
}

} // namespace

TEST_F(RunDealCursorTest, WritesTheDealItFoundWhereverTheWindowsCursorMoves) {
    for (const char* control : {"A1", "A2", "A3"})
        addDeal(ShownDeal::Table(*module_),
                {{"Control", control}, {"Own1LastName", QString("OWNER %1").arg(control)}});
    RunDealCursor run;
    ASSERT_TRUE(run.Find("A2"));
    // The windows move their cursor, as a question's events may.
    ASSERT_TRUE(ShownDeal::Table(*module_).locate("Control", "A1"));
    run.Deal().edit();
    run.Deal()["Msg1"].setAsString("ANSWER OF A2");
    run.Deal().post();
    ASSERT_TRUE(ShownDeal::Table(*module_).locate("Control", "A3"));
    EXPECT_TRUE(run.Found("A2"));
    EXPECT_FALSE(run.Found("A3"));
    EXPECT_EQ(stored("Regt", "A2", "Msg1"), "ANSWER OF A2");
    EXPECT_EQ(stored("Regt", "A1", "Msg1"), "");
    EXPECT_EQ(stored("Regt", "A3", "Msg1"), "");
    // What the run wrote, the windows read when they next stand on it.
    ASSERT_TRUE(ShownDeal::Table(*module_).locate("Control", "A2"));
    EXPECT_EQ(ShownDeal::Table(*module_)["Msg1"].asString(), "ANSWER OF A2");

    // A number the company does not hold leaves the cursor where it was.
    EXPECT_FALSE(run.Find("NOSUCH"));
    EXPECT_FALSE(run.Find(QString()));
    EXPECT_TRUE(run.Found("A2"));
    EXPECT_TRUE(RunDealCursor("A3").Found("A3"));
    EXPECT_FALSE(RunDealCursor("NOSUCH").Found("NOSUCH"));
}

TEST_F(RunDealCursorTest, TheDetailRowFollowsAndIsWrittenWithTheDeal) {
    addDeal(ShownDeal::Table(*module_), {{"Control", "D1"}});
    addDeal(ShownDeal::Table(*module_), {{"Control", "D2"}});
    RunDealCursor run("D1");
    ASSERT_TRUE(run.Found("D1"));
    run.Deal().edit();
    EXPECT_EQ(run.Detail().state(), db::DataSetState::Insert) << "an edit of a deal without a detail row starts one";
    run.Detail()["TradeTitle1"].setAsString("T-1");
    run.Deal()["Msg1"].setAsString("M");
    run.Deal().post();
    EXPECT_EQ(run.Detail().state(), db::DataSetState::Browse);
    EXPECT_EQ(stored("Regt2", "D1", "TradeTitle1"), "T-1");
    ASSERT_TRUE(run.Find("D2"));
    EXPECT_TRUE(run.Detail().isEmpty()) << "D2 has no detail row";
    ASSERT_TRUE(run.Find("D1"));
    EXPECT_EQ(run.Detail()["TradeTitle1"].asString(), "T-1");

    // A cancelled edit writes neither row.
    run.Deal().edit();
    run.Detail()["TradeTitle1"].setAsString("T-2");
    run.Deal()["Msg1"].setAsString("N");
    run.Deal().cancel();
    EXPECT_EQ(run.Detail().state(), db::DataSetState::Browse);
    EXPECT_EQ(stored("Regt2", "D1", "TradeTitle1"), "T-1");
    EXPECT_EQ(stored("Regt", "D1", "Msg1"), "M");
}

TEST_F(RunDealCursorTest, ADeletedDealTakesItsDetailRowAndItsAdminFlagsDeal) {
    addDeal(ShownDeal::Table(*module_), {{"Control", "AF1"}, {"TransactionStatus", "N"}});
    addDeal(ShownDeal::Table(*module_), {{"Control", "D1"}, {"Lease1Character", "AF1"}});
    addDeal(ShownDeal::Table(*module_), {{"Control", "KEEP"}});
    RunDealCursor run("D1");
    run.Deal().edit();
    run.Deal().post();
    ASSERT_EQ(db::Database::dbCompany().scalar("select count(*) from Regt2 where Control = 'D1'").toInt(), 1);
    ASSERT_TRUE(ShownDeal::Table(*module_).locate("Control", "KEEP"));
    ASSERT_TRUE(run.Find("D1"));
    run.Deal().deleteRecord();
    EXPECT_EQ(db::Database::dbCompany().scalar("select group_concat(Control) from Regt").toString(), "KEEP");
    EXPECT_EQ(db::Database::dbCompany().scalar("select count(*) from Regt2").toInt(), 0);

    // The host has had the admin-flags deal: nothing goes.
    addDeal(ShownDeal::Table(*module_), {{"Control", "AF2"}, {"TransactionStatus", "P"}});
    addDeal(ShownDeal::Table(*module_), {{"Control", "D2"}, {"Lease1Character", "AF2"}});
    ASSERT_TRUE(run.Find("D2"));
    EXPECT_THROW(run.Deal().deleteRecord(), db::Abort);
    EXPECT_EQ(ui_->texts().last(), "Associated Admin Flags record cannot be deleted.");
    EXPECT_EQ(stored("Regt", "D2", "Control"), "D2");
    EXPECT_EQ(stored("Regt", "AF2", "Control"), "AF2");
}
