/*
 * Tests the rules behind purchase orders without opening the main order window: filling and
 * checking the working rows, maintaining stock levels, listing and printing filed orders, and
 * colouring blank number fields. The tests put rows straight into the inventory database, run a
 * model or the print dialog over them, and compare return values and what is left in the tables.
 * Questions to the user are answered from a queue that must be filled before the call that asks.
 * Calls to the main window and the report services end up in recorders owned by the fixture, which
 * TearDown unhooks again.
 */
#include "core/MainWindowServices.h"
#include "host/ReportServices.h"
#include "host/exchange/HostLink.h"
#include "host/exchange/HostSession.h"
#include "host/exchange/HostSettings.h"
#include "host/standin/HostStandIn.h"
#include "host/standin/InventoryStateRecords.h"
#include "inventory/orders/PoCreateModel.h"
#include "inventory/orders/PoLevelsModel.h"
#include "inventory/orders/PoViewModel.h"
#include "inventory/orders/TInvPoComm.h"
#include "inventory/windows/TfrmInventorySeriesList.h"
#include "inventory/windows/TfrmPoMain.h"
#include "inventory/windows/TfrmPrintPoDlg.h"
#include "tests/common/RecordingMainWindow.h"
#include "tests/inventory/InvFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <stdexcept>

using Line = InventoryStateRecords::OrderLine;

namespace {

// Records what the order window and the print dialog ask of the print-outs.
struct RecordingReports : NullReportServices {
    // The query text is kept but not run. The answer comes from a count of VuroPos lines for the
    // bound PoNumber, so a caller that binds the wrong number sees an empty report here.
    bool OpenReportQuery(const QString& sql, const QVariantMap& params) override {
        sqls << sql;
        bound << params;
        rows = db::Database::inventory()
                   .scalar("select count(*) from VuroPos where IvPoNumber = ?", {params.value("PoNumber")})
                   .toInt();
        return rows > 0;
    }
    void CloseReportQuery() override { ++closed; }
    // Uses the row count left by the last OpenReportQuery, so a query has to be opened before each
    // print. Kind 19, output 0 and two lines are recorded as "19/0/2". Without rows the call is
    // still recorded, but 2 is returned instead of 0.
    int PrintReport(std::uint8_t kind, Output output) override {
        printed << QString("%1/%2/%3").arg(kind).arg(output).arg(rows);
        return rows > 0 ? 0 : 2;
    }
    QStringList sqls;
    QList<QVariantMap> bound;
    QStringList printed;
    int rows = 0;
    int closed = 0;
};

} // namespace

// The inventory fixture with plate series of type "B", the recording main
// window told about the order indicator, and the report services recorded.
class PurchaseOrderTest : public InvFixture {
protected:
    // The base class goes first because the insert needs its database to exist. PAS2 is the series
    // that later shows up as the one addable item of type "B" and as the last addable levels
    // series.
    void prepareDataRoot() override {
        InvFixture::prepareDataRoot();
        db::Database::atPath(AppPaths->DataDir)
            .execSql("insert into IvSelect (IvSelectIdCode, IvTagType, IvTagCode, IvDescription, IvCounty, "
                     "IvbeginTemplate, IvEndTemplate) values (9, 'BP', 'PAS2', 'PASSENGER BLUE', '03', 'aa999', '')");
    }
    void SetUp() override {
        InvFixture::SetUp();
        SetMainWindow(&main_);
        InvHooks().showOrderNeeded = [this](bool needed) { main_.ShowOrderNeeded(needed); };
        setReportServices(&reports_);
        // TypeLetter gives an empty letter for -1, so each test starts with no order type chosen,
        // whatever an earlier test stored.
        Settings->SetPOInventoryType(-1);
    }
    // The report services and the main window are registered as plain pointers to members of this
    // fixture. They are taken back before those members are destroyed.
    void TearDown() override {
        setReportServices(nullptr);
        SetMainWindow(nullptr);
        InvFixture::TearDown();
    }
    // The description is a fixed 'L', so a test can tell whether a text came from the levels row
    // or from the series itself.
    void levels(const QString& tag, int min, int max, int pack) {
        inv().execSql("insert into VuroInvPos (IvTagCode, IvDescription, IvMinLevel, IvMaxLevel, IvStandardPack) "
                      "values (?, 'L', ?, ?, ?)",
                      {tag, min, max, pack});
    }
    void wip(const QString& tag, int count, const QString& desc = "DESC") {
        inv().execSql("insert into VuroPosWip (IvTagCode, IvDescription, IvCount) values (?, ?, ?)",
                      {tag, desc, count});
    }
    // Reads through a new model on each call, so the result shows the stored rows and not the
    // state of the model under test. Rows keep the order the model returns, which means the
    // comparisons pin that order too.
    QStringList wipTags() {
        QStringList out;
        for (const PoWipRow& r : PoCreateModel(*dm_).Rows()) out << QString("%1:%2").arg(r.tagCode).arg(r.count);
        return out;
    }
    // Leaves out the one resource-table message, so that exact comparisons and counts cover just
    // the texts a test is about.
    QStringList shownTexts() {
        QStringList out;
        for (const auto& m : ui_->shown())
            if (m.text != "String resource table not initialized.") out << m.text;
        return out;
    }

    RecordingMainWindow main_;
    RecordingReports reports_;
};

// ---- Create rules ---------------------------------------------------------------------------

TEST_F(PurchaseOrderTest, WorkRowsAreFilledAndThePackRuleNamesThePack) {
    levels("2027", 10, 50, 25);
    // Five on hand is below the minimum of 10, so an order is suggested. The 25 expected below
    // agrees with 50 - 5 = 45 cut down to whole packs of 25.
    batch(2, "000001", 5);
    PoCreateModel m(*dm_);
    EXPECT_EQ(m.Open(), 1);
    const PoWipRow r = m.Row("2027");
    // The text is the series' own description, not the 'L' of the levels row.
    EXPECT_EQ(r.description, "STICKER 2027");
    EXPECT_EQ(r.onHand, 5);
    EXPECT_EQ(r.onOrder, 0);
    EXPECT_EQ(r.minLevel, 10);
    EXPECT_EQ(r.maxLevel, 50);
    EXPECT_EQ(r.count, 25);
    EXPECT_TRUE(main_.calls.contains("ShowOrderNeeded 1"));

    using T = PoCreateModel::ExitTarget;
    const QString packError = "Order quantity must be a multiple of the standard package quantity of 25";
    const QString maxWarning = "Order quantity exceeds the maximum level of 50";
    // The target is where the focus goes when the quantity is left. 30 is no multiple of 25 and is
    // refused, except on the way to deleting the item. 75 is three whole packs but above 50, which
    // brings a warning on the way to OK and nothing elsewhere.
    const struct {
        int count;
        T target;
        QString error, warning;
    } cases[] = {
        {30, T::Other, packError, ""},    {30, T::OkButton, packError, ""}, {30, T::DeleteItem, "", ""},
        {75, T::OkButton, "", maxWarning}, {75, T::Other, "", ""},         {25, T::OkButton, "", ""},
    };
    for (const auto& c : cases) {
        const PoCreateModel::QtyCheck check = m.CheckQuantity("2027", c.count, c.target);
        EXPECT_EQ(check.error, c.error) << c.count;
        EXPECT_EQ(check.warning, c.warning) << c.count;
    }
    // A series without levels is never checked; a maximum of 1 is never enforced.
    EXPECT_TRUE(m.CheckQuantity("PASS", 7, T::OkButton).error.isEmpty());
    // Added only now, because the check before it needs PASS to have no levels row.
    levels("PASS", 0, 1, 1);
    EXPECT_TRUE(m.CheckQuantity("PASS", 7, T::OkButton).warning.isEmpty());
}

TEST_F(PurchaseOrderTest, OpeningDropsZeroRowsAndNewAddsOnlySuggestedSeriesOnce) {
    levels("2027", 10, 50, 25);
    wip("TRUCK", 0, "TRUCK");
    wip("VRP", 4, "PERMIT");
    PoCreateModel m(*dm_);
    // TRUCK goes because its count is 0 and VRP stays with its 4. The 1 returned is the added 2027
    // row, which gets the full 50 since nothing is on hand and 50 is two whole packs.
    EXPECT_EQ(m.Open(), 1);
    EXPECT_EQ(wipTags(), (QStringList{"VRP:4", "2027:50"}));
    EXPECT_EQ(m.AddSuggested(), 0);
    EXPECT_TRUE(m.CanSend());
    m.SetCount("VRP", 0);
    m.SetCount("2027", 0);
    // Rows with a count of 0 are not enough to send. They stay in the table until DeleteZeroRows
    // removes them, which is why HasRows is checked after that call.
    EXPECT_FALSE(m.CanSend());
    m.DeleteZeroRows();
    EXPECT_FALSE(m.HasRows());
}

TEST_F(PurchaseOrderTest, ViewAllAddsEveryBatchedTagCode) {
    batch(1, "ab100", 3);
    batch(2, "000001", 2);
    batch(2, "000010", 2);
    PoCreateModel m(*dm_);
    // Three batches of two series give two rows, each with a count of 0 for the user to fill in.
    EXPECT_EQ(m.AddAllBatched(), 2);
    EXPECT_EQ(wipTags(), (QStringList{"PASS:0", "2027:0"}));
}

TEST_F(PurchaseOrderTest, AddItemListsTheTypesSeriesWithoutARow) {
    PoCreateModel m(*dm_);
    EXPECT_EQ(PoCreateModel::TypeLetter(0), "B");
    EXPECT_EQ(PoCreateModel::TypeLetter(1), "Y");
    EXPECT_EQ(PoCreateModel::TypeLetter(2), "V");
    EXPECT_EQ(PoCreateModel::TypeLetter(-1), "");
    const auto tags = [](const QList<PoSeries>& l) {
        QStringList out;
        for (const PoSeries& s : l) out << s.tagCode;
        return out;
    };
    EXPECT_EQ(tags(m.AddableSeries("B")), QStringList{"PAS2"});
    EXPECT_EQ(tags(m.AddableSeries("V")), (QStringList{"VRP", "VRPIV"}));
    EXPECT_TRUE(m.AddSeries({"VRP", "PERMIT"}));
    EXPECT_FALSE(m.AddSeries({"VRP", "PERMIT"})); // never twice
    // VRP is no longer offered because the row just added already covers it.
    EXPECT_EQ(tags(m.AddableSeries("V")), QStringList{"VRPIV"});
    // The part before the bar is the visible line and the part after it repeats the tag code. The
    // gap is compared exactly: five blanks after VRP, two after VRPIV.
    EXPECT_EQ(TfrmInventorySeriesList::ItemText({"VRP", "PERMIT"}), "VRP     PERMIT|VRP");
    EXPECT_EQ(TfrmInventorySeriesList::ItemText({"VRPIV", "PERMIT LIEN"}), "VRPIV  PERMIT LIEN|VRPIV");
}

TEST_F(PurchaseOrderTest, ChangingTheTypeAsksBeforeTheRowsGo) {
    PoCreateModel m(*dm_);
    Settings->SetPOInventoryType(1);
    wip("2027", 5);
    // The answer is queued before ChangeType because the question comes up inside that call.
    // Cancel has to leave both the stored type and the rows as they were.
    ui_->queueAnswer(plat::BtnCancel);
    EXPECT_FALSE(m.ChangeType(0));
    EXPECT_EQ(m.StoredType(), 1);
    EXPECT_TRUE(m.HasRows());
    ui_->queueAnswer(plat::BtnOk);
    EXPECT_TRUE(m.ChangeType(0));
    EXPECT_EQ(m.StoredType(), 0);
    EXPECT_FALSE(m.HasRows());
    EXPECT_EQ(shownTexts(), QStringList(2, PoCreateModel::TypeChangeText));
    // Without rows nothing is asked.
    EXPECT_TRUE(m.ChangeType(2));
    // Still two texts, one from the Cancel round and one from the OK round, so the change to type
    // 2 asked nothing.
    EXPECT_EQ(shownTexts().size(), 2);
}

TEST_F(PurchaseOrderTest, AThrowingConversationLeavesTheWindowEnabledAndTheRows) {
    PoCreateModel m(*dm_);
    wip("2027", 5);
    wip("PASS", 0);
    QList<bool> enabled;
    // The first callback stands for the talk with the host, the second is told to disable and
    // enable the window. The exception must reach the caller, but only after the window has been
    // enabled again.
    EXPECT_THROW(m.Send([](QString&) { throw std::runtime_error("link lost"); },
                        [&](bool on) { enabled << on; }),
                 std::runtime_error);
    EXPECT_EQ(enabled, (QList<bool>{false, true}));
    // The row with a count is kept for another try. PASS:0 is gone although the conversation
    // failed, so dropping zero rows does not depend on its outcome.
    EXPECT_EQ(wipTags(), QStringList{"2027:5"});
    // Nothing to send: no conversation at all.
    m.DeleteAll();
    enabled.clear();
    bool sent = false;
    EXPECT_EQ(m.Send([&](QString&) { sent = true; }, [&](bool on) { enabled << on; }), "");
    EXPECT_FALSE(sent);
    EXPECT_TRUE(enabled.isEmpty());
}

// ---- Levels rules ----------------------------------------------------------------------------

TEST_F(PurchaseOrderTest, LevelChecksAndCleanUp) {
    using F = PoLevelsModel::Focus;
    // MinimumExit takes the minimum by reference and turns a blank into "0". With 20 over 10 it
    // complains and sends the focus to the maximum, unless the user is heading for Delete. 5 over
    // 0 counts as a maximum not yet entered: no message, but the focus still goes there. 5 over 1
    // is an ordinary error.
    const struct {
        QString min, max;
        bool towardsDelete;
        QString message;
        F focus;
        QString minAfter;
    } minCases[] = {
        {"20", "10", false, PoLevelsModel::MinText, F::Maximum, "20"},
        {"20", "10", true, "", F::None, "20"},
        {"5", "0", false, "", F::Maximum, "5"},
        {"", "10", false, "", F::None, "0"},
        {"5", "1", false, PoLevelsModel::MinText, F::Maximum, "5"},
        {"0", "0", false, "", F::None, "0"},
    };
    for (const auto& c : minCases) {
        QString min = c.min;
        const PoLevelsModel::Check check = PoLevelsModel::MinimumExit(min, c.max, c.towardsDelete);
        EXPECT_EQ(check.message, c.message) << c.min.toStdString() << "/" << c.max.toStdString();
        EXPECT_EQ(check.focus, c.focus) << c.min.toStdString() << "/" << c.max.toStdString();
        EXPECT_EQ(min, c.minAfter);
    }
    QString max = "";
    // The blank maximum is first rewritten to "0", which is then below the minimum of 5 and
    // refused.
    EXPECT_EQ(PoLevelsModel::MaximumExit("5", max, false).message, PoLevelsModel::MaxText);
    EXPECT_EQ(max, "0");
    max = "3";
    EXPECT_EQ(PoLevelsModel::MaximumExit("5", max, true).focus, F::None);
    max = "9";
    EXPECT_TRUE(PoLevelsModel::MaximumExit("5", max, false).message.isEmpty());

    levels("2027", 0, 0, 1);
    levels("PASS", 5, 3, 1);
    levels("VRP", 5, 10, 1);
    levels("SALV", -1, 0, 1);
    PoLevelsModel m(*dm_);
    // Three of the four rows go: 2027 with 0/0, PASS because its maximum 3 is below its minimum 5,
    // and SALV with its minimum of -1. VRP with 5/10 is sound and stays.
    EXPECT_EQ(m.CleanUp(), 3);
    ASSERT_EQ(m.Rows().size(), 1);
    EXPECT_EQ(m.Rows()[0].tagCode, "VRP");
    // Series with a begin template and no row; a new row is 0/0/1.
    QStringList addable;
    for (const PoSeries& s : m.AddableSeries()) addable << s.tagCode;
    EXPECT_EQ(addable, (QStringList{"PASS", "2027", "VR1A", "VRPIV", "SALV", "RANGE", "PAS2"}));
    EXPECT_TRUE(m.AddSeries({"2027", "STICKER 2027"}));
    EXPECT_EQ(m.Rows()[1].standardPack, 1);
    // Emptied so that the exact comparison sees the call made by Save and nothing from the steps
    // before. DeleteRow then adds the second call.
    main_.calls.clear();
    m.Save("2027", 10, 50, 25);
    EXPECT_EQ(main_.calls, QStringList{"ShowOrderNeeded 1"});
    m.DeleteRow("2027");
    EXPECT_EQ(main_.calls.size(), 2);
}

// ---- View and print selection -----------------------------------------------------------------

TEST_F(PurchaseOrderTest, ViewListsOrdersByStateNumberAndPrintsBoundToTheNumber) {
    // VuroPos holds one row per order line, so order 10000002 has two rows here and must still be
    // listed once.
    inv().execSql("insert into VuroPos (IvPoNumber, IvPoOrderDate, IvTagCode, IvDescription, IvCount, IvDMVPoNumber) "
                  "values (10000002, '20260301', '2027', 'S', 25, 900), (10000001, '20260215', 'PASS', 'P', 10, 901), "
                  "(10000002, '20260301', 'VRP', 'V', 5, 900)");
    const QList<PoOrder> orders = PoViewModel::Orders();
    ASSERT_EQ(orders.size(), 2);
    // The state's number is shown and the own order number follows the bar. 900 comes before 901
    // although its own number is the higher one.
    EXPECT_EQ(PoViewModel::ItemText(orders[0]), "900|10000002");
    EXPECT_EQ(PoViewModel::ItemText(orders[1]), "901|10000001");
    // The date is stored as year, month and day digits and shown as month/day/year. An unknown
    // number gives an empty text, not an error.
    EXPECT_EQ(PoViewModel::OrderDate("10000002"), "03/01/2026");
    EXPECT_EQ(PoViewModel::OrderDate("12345"), "");

    EXPECT_TRUE(PoViewModel::PrintOrder("10000002", 0));
    ASSERT_EQ(reports_.bound.size(), 1);
    EXPECT_EQ(reports_.bound[0].value("PoNumber").toLongLong(), 10000002);
    // The number may reach the query only as a bound value, never as part of the SQL text.
    EXPECT_FALSE(reports_.sqls[0].contains("10000002"));
    EXPECT_EQ(reports_.printed, QStringList{"19/0/2"});
    EXPECT_EQ(reports_.closed, 1);
    // An order without lines prints nothing; a number that is no number neither.
    EXPECT_FALSE(PoViewModel::PrintOrder("10000009", 1));
    EXPECT_FALSE(PoViewModel::PrintOrder("1 or 1=1", 1));
    EXPECT_EQ(reports_.printed.size(), 1);

    QString asked;
    // The host conversation is passed in as a callback that fills the text by reference, so the
    // sentence can be checked without a host.
    EXPECT_EQ(PoViewModel::StatusText("900", [&](const QString& n, QString& t) {
                  asked = n;
                  t = "OPEN";
              }),
              "Status of order number 900 is OPEN");
    EXPECT_EQ(asked, "900");
}

TEST_F(PurchaseOrderTest, PrintDialogShowsTheStateNumberAndPrintsEachCopyAsItsOwnRun) {
    inv().execSql("insert into VuroPos (IvPoNumber, IvPoOrderDate, IvTagCode, IvDescription, IvCount, IvDMVPoNumber) "
                  "values (10000002, '20260301', '2027', 'S', 25, 900)");
    // The dialog is given the own order number and looks up the state's number, so the line has to
    // be in the table before it is built.
    TfrmPrintPoDlg dialog("10000002");
    EXPECT_EQ(dialog.PONumberCreated->text(), "900");
    EXPECT_EQ(dialog.CopiesBox->minimum(), 1);
    EXPECT_EQ(dialog.CopiesBox->maximum(), 5);
    EXPECT_EQ(dialog.CopiesBox->value(), 1);
    dialog.CopiesBox->setValue(3);
    EXPECT_EQ(dialog.PrintBtnClick(), 3);
    dialog.DisplayBtnClick();
    // Three copies open three queries and print three times with output 1. Display adds a fourth
    // run with output 0, and so four sets of bound values are recorded.
    EXPECT_EQ(reports_.printed, (QStringList{"19/1/1", "19/1/1", "19/1/1", "19/0/1"}));
    EXPECT_EQ(reports_.bound.size(), 4);
    // The order's lines all gone: nothing printed.
    inv().execSql("delete from VuroPos");
    // The copies box still says 3. The return value counts what was printed, and the lines are
    // queried anew on each click, so their removal is noticed.
    EXPECT_EQ(dialog.PrintBtnClick(), 0);
    EXPECT_EQ(reports_.printed.size(), 4);
}

// The blank-field colouring of the order quantity and the three level fields.
TEST(PoFieldColouring, BlankTextsAreInvalidOthersValid) {
    // In these cases a text made up of zeros, blanks and the signs . , $ counts as blank. One
    // other character is enough to make it valid, be it the 1 in "10" or a lone minus.
    struct Case {
        const char* text;
        TValStatus status;
    } cases[] = {{"", vsInvalid},    {"0", vsInvalid},  {"000", vsInvalid}, {" 0 ", vsInvalid},
                 {"0.0", vsInvalid}, {"$0,0", vsInvalid}, {"25", vsValid},  {"10", vsValid},
                 {"1", vsValid},     {"-", vsValid}};
    for (const Case& c : cases) {
        EXPECT_EQ(PoCreateModel::QuantityStatus(c.text), c.status) << c.text;
        EXPECT_EQ(PoLevelsModel::LevelStatus(c.text), c.status) << c.text;
    }
}
