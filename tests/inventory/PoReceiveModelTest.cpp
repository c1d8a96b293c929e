#include "core/forms/validation/ValTypes.h"
#include "host/exchange/HostRow.h"
#include "host/exchange/InvList.h"
#include "inventory/orders/PoMissingDamageModel.h"
#include "inventory/orders/PoReceiveModel.h"
#include "inventory/orders/TInvPoComm.h"
#include "tests/inventory/InvFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>
#include <csignal>
#include <stdexcept>

using M = PoReceiveModel;

// The rules of the Receive sheet and the Missing / Damaged split over the
// inventory fixture, with a seven-digit series "DEC" added.
class PoReceiveModelTest : public InvFixture {
protected:
    void SetUp() override {
        InvFixture::SetUp();
        db::Database::dbBase().execSql(
            "insert into IvSelect (IvSelectIdCode, IvTagType, IvTagCode, IvDescription, IvCounty, "
            "IvbeginTemplate, IvEndTemplate) values (9, 'Y', 'DEC', 'DECAL', '03', '9999999', '9999999')");
    }
    qint64 line(const QVariantMap& f) {
        QStringList names;
        QVariantList values;
        for (auto it = f.begin(); it != f.end(); ++it) {
            names << it.key();
            values << it.value();
        }
        inv().execSql("insert into VuroPos (" + names.join(", ") + ") values (" +
                          QStringList(QList<QString>(names.size(), "?")).join(", ") + ")",
                      values);
        return inv().scalar("select last_insert_rowid()").toLongLong();
    }
    qint64 decal(const QString& po, int count, const QVariantMap& more = {}) {
        QVariantMap f{{"IvPoNumber", po.toLongLong()}, {"IvPoOrderDate", "20260301"}, {"IvTagCode", "DEC"},
                      {"IvDescription", "DECAL"}, {"IvCount", count}, {"IvDMVPoNumber", 555}};
        for (auto it = more.begin(); it != more.end(); ++it) f.insert(it.key(), it.value());
        return line(f);
    }
    int count(const QString& sql, const QVariantList& p = {}) { return inv().scalar(sql, p).toInt(); }
};

TEST_F(PoReceiveModelTest, NoOrderIsAlwaysListedAndItsDateIsToday) {
    QList<PoOrder> orders = M::Orders();
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].poNumber, "99999999");
    EXPECT_EQ(orders[0].dmvPoNumber, "99999999");
    decal("1001", 10);
    orders = M::Orders();
    ASSERT_EQ(orders.size(), 2);
    EXPECT_EQ(orders.last().poNumber, "99999999");
    EXPECT_EQ(M::OrderDateText("99999999", QDate(2026, 3, 10)), "03/10/2026");
    EXPECT_EQ(M::OrderDateText("1001", QDate(2026, 3, 10)), "03/01/2026");
    EXPECT_EQ(M::StoredDate("03/10/2026"), "20260310");
    const qint64 id = M::AddLine("99999999", "03/10/2026", PoSeries{"DEC", "DECAL"});
    const PoReceiveLine l = M::Line(id);
    EXPECT_EQ(l.orderDate, "20260310");
    EXPECT_EQ(l.tagCode, "DEC");
    EXPECT_FALSE(l.forceClose);
}

TEST_F(PoReceiveModelTest, SyncOfferCases) {
    QStringList asked;
    const auto yes = [&asked](const QString& q) { asked << q; return true; };
    const auto no = [&asked](const QString& q) { asked << q; return false; };
    // No line outside 99999999: offered.
    decal("99999999", 0, {{"IvReceiptCount", 3}});
    EXPECT_TRUE(M::OfferSync(false, yes));
    EXPECT_EQ(asked, QStringList{M::SyncText});
    asked.clear();
    EXPECT_FALSE(M::OfferSync(false, no));
    // All stations: the first question is not asked.
    asked.clear();
    EXPECT_TRUE(M::OfferSync(true, no));
    EXPECT_TRUE(asked.isEmpty());
    // An outstanding line with both serials: nothing offered.
    const qint64 id = decal("1001", 10, {{"IvSerialLow", "0000101"}, {"IvSerialHigh", "0000110"}});
    asked.clear();
    EXPECT_FALSE(M::OfferSync(false, yes));
    EXPECT_TRUE(asked.isEmpty());
    // A line without its last serial: offered; unsent receipts warn, No stops.
    inv().execSql("update VuroPos set IvSerialHigh = null, IvReceiptCount = 2, IvLineModFlag = 1 where rowid = ?",
                  {id});
    asked.clear();
    int answers = 0;
    EXPECT_FALSE(M::OfferSync(false, [&](const QString& q) { asked << q; return ++answers == 1; }));
    EXPECT_EQ(asked, (QStringList{M::SyncText, M::SyncWarningText}));
}

TEST_F(PoReceiveModelTest, SynchronizeAndAllStationsEnableTheWindowOnEveryPath) {
    QList<bool> states;
    const auto enable = [&states](bool on) { states << on; };
    EXPECT_THROW(M::Synchronize([](const QString&) { throw std::runtime_error("link down"); }, enable),
                 std::runtime_error);
    EXPECT_EQ(states, (QList<bool>{false, true}));
    states.clear();
    bool during = false;
    M::AllStations(
        [&] {
            during = TInvPoComm::AllStations;
            throw std::runtime_error("host gone");
        },
        enable);
    EXPECT_TRUE(during);
    EXPECT_FALSE(TInvPoComm::AllStations);
    EXPECT_EQ(states, (QList<bool>{false, true}));
}

TEST_F(PoReceiveModelTest, LineCheckInOrderWithTextsAndFocus) {
    const qint64 own = decal("1001", 100);
    decal("1001", 50, {{"IvSerialLow", "0000301"}, {"IvSerialHigh", "0000350"}});
    batch(9, "0000501", 10); // 0000501..0000510 in stock
    const PoReceiveLine l = M::Line(own);
    using T = M::Target;
    using F = M::Focus;
    const struct {
        const char *beg, *end, *qty;
        T target;
        bool passed;
        QString message;
        F focus;
    } cases[] = {
        {"", "", "0", T::Other, true, "", F::None},
        {"0000101", "0000200", "100", T::Other, true, "", F::None},
        {"000010", "0000200", "100", T::Other, false, M::BegFormatText, F::BegSerial},
        {"0000101", "00002X0", "100", T::Other, false, M::EndFormatText, F::EndSerial},
        {"0000101", "0000199", "100", T::Other, false,
         "The ending serial number should be 0000200 using a batch count of 100.", F::EndSerial},
        {"0000101", "0000200", "1x", T::Other, false, M::NumericText, F::ReceiptQuantity},
        {"0000101", "0000200", "1x", T::ClosePoLine, true, "", F::None},
        {"0000101", "0000200", "1x", T::DeleteItem, true, "", F::None},
        {"0000101", "0000200", "1x", T::EndSerial, true, "", F::None},
        {"0000101", "0000101", "0", T::Other, false, M::AtLeastOneText, F::ReceiptQuantity},
        {"0000101", "0000101", "-3", T::Other, false, M::AtLeastOneText, F::ReceiptQuantity},
        {"0000491", "0000501", "11", T::Other, false, M::DuplicateText, F::BegSerial}, // touches at one serial
        {"0000341", "0000360", "20", T::Other, false, M::DuplicateText, F::BegSerial}, // another line
        {"9999999", "9999999", "2", T::Other, false, "", F::EndSerial},                // past the last serial
    };
    for (const auto& c : cases) {
        const M::Check r = M::CheckLine(l, c.beg, c.end, c.qty, c.target);
        EXPECT_EQ(r.passed, c.passed) << c.beg << " " << c.end << " " << c.qty;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(r.message, c.message) << c.beg;
        } else if (!c.passed) {
            EXPECT_FALSE(r.message.isEmpty());
        }
        EXPECT_EQ(r.focus, c.focus) << c.beg << " " << c.end << " " << c.qty;
    }
    // A series without a template passes whatever is typed.
    PoReceiveLine truck = l;
    truck.description = "TRUCK";
    EXPECT_TRUE(M::CheckLine(truck, "x", "y", "z", T::Other).passed);
}

TEST_F(PoReceiveModelTest, LineControlsAndMarking) {
    const qint64 id = decal("1001", 10);
    PoReceiveLine l = M::Line(id);
    M::Controls c = M::ControlsFor("1001", &l);
    EXPECT_TRUE(c.serials);
    EXPECT_EQ(c.beginTemplate, "9999999");
    EXPECT_TRUE(c.closeLine);
    EXPECT_FALSE(c.deleteItem);
    EXPECT_FALSE(c.transmit);
    M::SaveLine(id, "0000101", "0000104", 4, true);
    l = M::Line(id);
    EXPECT_TRUE(l.forceClose);
    EXPECT_TRUE(l.lineModFlag);
    EXPECT_TRUE(M::ControlsFor("1001", &l).transmit);
    // Received in full: the line cannot be closed, so the box is cleared.
    M::SaveLine(id, "0000101", "0000110", 10, true);
    EXPECT_FALSE(M::Line(id).forceClose);
    M::SaveLine(id, "", "", 0, false);
    EXPECT_FALSE(M::Line(id).lineModFlag);
    const qint64 free = M::AddLine("99999999", "03/10/2026", PoSeries{"DEC", "DECAL"});
    l = M::Line(free);
    c = M::ControlsFor("99999999", &l);
    EXPECT_TRUE(c.deleteItem);
    EXPECT_FALSE(c.closeLine);
    EXPECT_EQ(M::DeleteIdleLines("99999999"), 1);
}

TEST_F(PoReceiveModelTest, SettlementKeepsOutstandingLinesOnly) {
    // Own order of 100: received 40, then 30.
    const qint64 own = decal("1001", 100, {{"IvReceiptCount", 40}});
    M::UpdatePosTables(own);
    PoReceiveLine l = M::Line(own);
    EXPECT_EQ(l.count, 60);
    EXPECT_EQ(l.prevReceiptCount, 40);
    EXPECT_EQ(l.receiptCount, 0);
    EXPECT_TRUE(l.serialLow.isEmpty());
    inv().execSql("update VuroPos set IvReceiptCount = 30, IvSerialLow = '0000141', IvStatus = 'D' where rowid = ?",
                  {own});
    M::UpdatePosTables(own);
    l = M::Line(own);
    EXPECT_EQ(l.count, 30);
    EXPECT_EQ(l.prevReceiptCount, 70);
    EXPECT_TRUE(l.status.isEmpty());
    // A refreshed line 60 outstanding (40 earlier) received 60: gone.
    const qint64 refreshed = decal("1002", 60, {{"IvPrevReceiptCount", 40}, {"IvReceiptCount", 60}});
    M::UpdatePosTables(refreshed);
    EXPECT_EQ(M::Line(refreshed).rowId, 0);
    // Closed by force: gone whatever is outstanding.
    const qint64 forced = decal("1003", 60, {{"IvReceiptCount", 5}, {"IvForceClose", 1}});
    M::UpdatePosTables(forced);
    EXPECT_EQ(M::Line(forced).rowId, 0);
    // Without an order: gone.
    const qint64 free = line({{"IvPoNumber", 99999999}, {"IvTagCode", "DEC"}, {"IvReceiptCount", 5}});
    M::UpdatePosTables(free);
    EXPECT_EQ(M::Line(free).rowId, 0);
    EXPECT_EQ(count("select count(*) from VuroPos"), 1);
}

TEST_F(PoReceiveModelTest, FieldColouringIsTheBlankTest) {
    EXPECT_EQ(M::FieldStatus(""), vsInvalid);
    EXPECT_EQ(M::FieldStatus("0"), vsInvalid);
    EXPECT_EQ(M::FieldStatus("0000101"), vsValid);
}

// ---- Missing / Damaged ------------------------------------------------------------------

TEST_F(PoReceiveModelTest, TenStickersWithTwoDamagedBecomeThreeLines) {
    const qint64 id = decal("1001", 100,
                            {{"IvSerialLow", "0000001"}, {"IvSerialHigh", "0000010"}, {"IvReceiptCount", 10},
                             {"IvForceClose", 1}});
    PoMissingDamageModel m(id, false);
    ASSERT_TRUE(m.Open());
    ASSERT_EQ(m.Items().size(), 10);
    EXPECT_EQ(m.Items()[9].serial, "0000010");
    EXPECT_EQ(m.Items()[0].status, "Available");
    EXPECT_TRUE(m.Key(3, 'd'));
    EXPECT_TRUE(m.Key(4, 'D'));
    EXPECT_EQ(m.Ok(), 3);
    db::Stmt st = inv().connection().prepare(
        "select IvSerialLow, IvSerialHigh, IvReceiptCount, coalesce(IvStatus, ''), IvCount, IvForceClose, "
        "IvLineModFlag, IvDMVPoNumber from VuroPos order by rowid");
    QStringList rows;
    while (st.step())
        rows << QStringList{st.text(0), st.text(1), st.text(2), st.text(3), st.text(4), st.text(5), st.text(6),
                            st.text(7)}
                    .join(",");
    EXPECT_EQ(rows, (QStringList{"0000001,0000003,3,,3,0,1,555", "0000004,0000005,2,D,2,0,1,555",
                                 "0000006,0000010,5,,95,1,1,555"}));
}

TEST_F(PoReceiveModelTest, MissingDamagedKeysPickListAndCancel) {
    const qint64 id = decal("1001", 5,
                            {{"IvSerialLow", "0000001"}, {"IvSerialHigh", "0000003"}, {"IvReceiptCount", 3},
                             {"IvStatus", "M"}});
    for (bool central : {false, true}) {
        PoMissingDamageModel m(id, central);
        ASSERT_TRUE(m.Open());
        EXPECT_EQ(m.Items()[0].status, "Missing");
        EXPECT_EQ(m.PickList(), (QStringList{"Damaged", "Missing", central ? "Unassigned" : "Available"}));
        EXPECT_EQ(m.Key(0, 'U'), central);
        EXPECT_EQ(m.Key(1, 'a'), !central);
        EXPECT_FALSE(m.Key(2, 'x'));
        EXPECT_FALSE(m.Key(3, 'D')); // no row past the last
        EXPECT_FALSE(m.SetStatus(2, "Returned"));
        m.Cancel();
        for (const auto& it : m.Items())
            EXPECT_EQ(it.status, "Missing");
        EXPECT_EQ(m.Ok(), 1);
        EXPECT_EQ(count("select count(*) from VuroPos"), 1);
        EXPECT_EQ(inv().scalar("select IvStatus from VuroPos").toString(), "M");
    }
    // A line without serials is not opened.
    const qint64 bare = decal("1002", 5);
    PoMissingDamageModel none(bare, false);
    EXPECT_FALSE(none.Open());
}

// ---- two stations -------------------------------------------------------------------------------

namespace {
const char* kReceiveChild = "PLOVAN_PORECEIVE_CHILD";

// One station's receipts on its line of the shared order: ten receipts of ten
// items, each saved on the line, made a batch as an accepted receipt does and
// settled. Prints each batch id.
void ReceiveTenTimesTen(TInvDM& dm, qint64 rowId, const QString& tag, const QString& prefix, int width, int first) {
    for (int i = 0; i < 10; ++i) {
        const QString low = prefix + QString::number(first + 10 * i).rightJustified(width - prefix.size(), '0');
        const QString high = prefix + QString::number(first + 10 * i + 9).rightJustified(width - prefix.size(), '0');
        M::SaveLine(rowId, low, high, 10, false);
        const PoReceiveLine l = M::Line(rowId);
        const int id = dm.AddBatch(l.serialLow, l.serialHigh, l.receiptCount, tag, l.status);
        M::UpdatePosTables(rowId);
        printf("B %d\n", id);
        fflush(stdout);
    }
}
} // namespace

// The second station (started only by the test below): its folders, its
// line and series come in the environment.
TEST(PoReceiveSecondStation, ReceivesItsLine) {
    const QStringList a = QString::fromLocal8Bit(qgetenv(kReceiveChild)).split('|');
    if (a.size() != 6) GTEST_SKIP() << "started only as the second station";
    db::Database::inventory().setPath(a[0]);
    db::Database::dbBase().setPath(a[1]);
    TInvDM dm;
    ReceiveTenTimesTen(dm, a[2].toLongLong(), a[3], a[4], a[5].toInt(), 100);
    db::Database::closeAll();
}

// Two stations receive against the same order at the same time, each on its
// own line in ten partial receipts: every item arrives once, each line's
// outstanding count goes down by exactly its receipts until the line goes,
// and the order's third line is left as it was.
TEST_F(PoReceiveModelTest, TwoStationsReceiveOneOrderWithoutLossOrDoubles) {
    const QVariantMap order{{"IvPoNumber", 40000001}, {"IvPoOrderDate", "20260301"}, {"IvDMVPoNumber", 555}};
    auto orderLine = [&](const char* tag, const char* desc, int n) {
        QVariantMap f = order;
        f.insert("IvTagCode", tag);
        f.insert("IvDescription", desc);
        f.insert("IvCount", n);
        return line(f);
    };
    const qint64 plates = orderLine("PASS", "PASSENGER", 100);
    const qint64 stickers = orderLine("2027", "STICKER 2027", 100);
    const qint64 decals = orderLine("DEC", "DECAL", 50);

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kReceiveChild, QStringList{inv().path(), db::Database::dbBase().path(), QString::number(stickers),
                                          "2027", "", "6"}
                                  .join('|'));
    second.setProcessEnvironment(env);
    second.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PoReceiveSecondStation.ReceivesItsLine"});
    ASSERT_TRUE(second.waitForStarted());
    ReceiveTenTimesTen(*dm_, plates, "PASS", "AA", 5, 100);
    ASSERT_TRUE(second.waitForFinished(120000));
    const QByteArray out = second.readAllStandardOutput();
    EXPECT_EQ(second.exitCode(), 0) << out.right(600).constData() << second.readAllStandardError().constData();
    EXPECT_EQ(out.count("B "), 10) << out.constData();

    EXPECT_EQ(count("select count(*) from IvMaster where IvTagCode = 'PASS'"), 10);
    EXPECT_EQ(count("select count(*) from IvMaster where IvTagCode = '2027'"), 10);
    EXPECT_EQ(count("select count(*) from IvDetail"), 200);
    EXPECT_EQ(count("select count(distinct IvMasterID || '|' || IvSerial) from IvDetail"), 200);
    EXPECT_EQ(count("select count(*) from IvDetail d join IvMaster m on m.MasterIdCode = d.IvMasterID "
                    "where m.IvTagCode = '2027' and d.IvSerial between '000100' and '000199'"),
              100);
    // Both received lines are settled away; the untouched one stays as it was.
    EXPECT_EQ(count("select count(*) from VuroPos where rowid in (?, ?)", {plates, stickers}), 0);
    const PoReceiveLine d = M::Line(decals);
    EXPECT_EQ(d.count, 50);
    EXPECT_EQ(d.prevReceiptCount, 0);
    const auto before = allCounters();
    EXPECT_FALSE(dm_->Resync());
    EXPECT_EQ(allCounters(), before);
}

// ---- one receipt reply, applied once ---------------------------------------------------------------

namespace {
const char* kReplyChild = "PLOVAN_RECEIPT_REPLY_CHILD";

// The host's acceptance of the receipt of order 40000001's PASS line from AA100.
host::MemoryRow AcceptedReceipt() {
    host::MemoryRow reply({"TransStat", "PO1Status", "INVUList"}, {"INVUList"});
    reply.setFieldText("TransStat", "0");
    reply.setFieldText("PO1Status", "0");
    reply.setFieldText("INVUList", invlist::Header("0", "40000001") +
                                       invlist::MakeItem({"", "PASS", "10", "", "", "AA100", "AA109", "T1", "A"}));
    return reply;
}

// Settles the line as the purchase-order window's hook does.
void SettleWithTheModel() {
    PoCommWindow() = PoCommHooks();
    PoCommWindow().updatePosTables = [](qint64 rowId) { PoReceiveModel::UpdatePosTables(rowId); };
}
} // namespace

// The line of a receipt: 10 received of `count` outstanding.
class ReceiptReplyTest : public PoReceiveModelTest {
protected:
    void SetUp() override {
        PoReceiveModelTest::SetUp();
        SettleWithTheModel();
    }
    void TearDown() override {
        PoCommWindow() = PoCommHooks();
        PoReceiveModelTest::TearDown();
    }
    qint64 receivedLine(int count) {
        return line({{"IvPoNumber", 40000001}, {"IvPoOrderDate", "20260301"}, {"IvTagCode", "PASS"},
                     {"IvDescription", "PASSENGER"}, {"IvCount", count}, {"IvReceiptCount", 10},
                     {"IvSerialLow", "AA100"}, {"IvSerialHigh", "AA109"}, {"IvStatus", "A"}});
    }
    int batches() { return count("select count(*) from IvMaster where IvSerialLow = 'AA100'"); }
    // Runs the other station (the test below) in its mode; returns it finished.
    void runOther(QProcess& p, const QString& mode) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kReplyChild, QStringList{inv().path(), db::Database::dbBase().path(), mode}.join('|'));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ReceiptReplyOtherStation.Applies"});
    }
};

// The other station (started only by the tests below): applies the accepted
// reply; in mode "slow" it pauses before settling its line; in mode "kill" it
// is killed after the batch was made and its line
// settled, before anything was committed.
TEST(ReceiptReplyOtherStation, Applies) {
    const QStringList a = QString::fromLocal8Bit(qgetenv(kReplyChild)).split('|');
    if (a.size() != 3) GTEST_SKIP() << "started only as the other station";
    db::Database::inventory().setPath(a[0]);
    db::Database::dbBase().setPath(a[1]);
    TInvDM dm;
    SettleWithTheModel();
    if (a[2] == "kill")
        PoCommWindow().updatePosTables = [](qint64 rowId) {
            PoReceiveModel::UpdatePosTables(rowId);
            std::raise(SIGKILL);
        };
    // Tells the test it is between the batch and the settlement, then takes
    // its time there so that the test's own application runs meanwhile.
    if (a[2] == "slow")
        PoCommWindow().updatePosTables = [](qint64 rowId) {
            printf("SETTLING\n");
            fflush(stdout);
            QThread::msleep(1000);
            PoReceiveModel::UpdatePosTables(rowId);
        };
    TInvPoComm comm;
    comm.applyReceipt(AcceptedReceipt());
    PoCommWindow() = PoCommHooks();
    db::Database::closeAll();
}

// A reply applied again (a resend after the answer was already applied) adds
// nothing: the whole receipt and the partly received order alike.
TEST_F(ReceiptReplyTest, RepeatedReplyAddsOneBatchOnly) {
    const struct {
        int count;
        int linesLeft;
    } cases[] = {{10, 0}, {100, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        inv().execSql("delete from VuroPos");
        inv().execSql("delete from IvDetail");
        inv().execSql("delete from IvMaster");
        const qint64 rowId = receivedLine(c.count);
        TInvPoComm comm;
        comm.applyReceipt(AcceptedReceipt());
        comm.applyReceipt(AcceptedReceipt());
        EXPECT_EQ(batches(), 1);
        EXPECT_EQ(count("select count(*) from IvDetail"), 10);
        EXPECT_EQ(count("select count(*) from VuroPos"), c.linesLeft);
        if (c.linesLeft) {
            const PoReceiveLine l = M::Line(rowId);
            EXPECT_EQ(l.count, 90);
            EXPECT_EQ(l.prevReceiptCount, 10);
            EXPECT_EQ(l.receiptCount, 0);
        }
    }
}

// A station killed between making the batch and settling its line leaves
// neither: the line keeps its receipt, and applying the reply again makes the
// one batch.
TEST_F(ReceiptReplyTest, KilledApplicationLeavesNeitherAndTheRepeatMakesOneBatch) {
    const qint64 rowId = receivedLine(100);
    QProcess other;
    runOther(other, "kill");
    ASSERT_TRUE(other.waitForFinished(120000));
    ASSERT_EQ(other.exitStatus(), QProcess::CrashExit) << other.readAllStandardOutput().right(600).constData();
    EXPECT_EQ(batches(), 0);
    EXPECT_EQ(count("select count(*) from IvDetail"), 0);
    EXPECT_EQ(M::Line(rowId).receiptCount, 10);
    EXPECT_EQ(M::Line(rowId).count, 100);

    TInvPoComm comm;
    comm.applyReceipt(AcceptedReceipt());
    EXPECT_EQ(batches(), 1);
    EXPECT_EQ(M::Line(rowId).receiptCount, 0);
    EXPECT_EQ(M::Line(rowId).count, 90);
}

// Two stations applying the same reply at the same time make one batch: this
// one applies it while the other has made its batch and not yet settled the
// line.
TEST_F(ReceiptReplyTest, TwoStationsApplyingOneReplyMakeOneBatch) {
    const qint64 rowId = receivedLine(100);
    QProcess other;
    runOther(other, "slow");
    ASSERT_TRUE(other.waitForStarted());
    QByteArray said;
    while (!said.contains("SETTLING") && other.waitForReadyRead(60000))
        said += other.readAllStandardOutput();
    ASSERT_TRUE(said.contains("SETTLING")) << said.right(600).constData();
    TInvPoComm comm;
    comm.applyReceipt(AcceptedReceipt());
    ASSERT_TRUE(other.waitForFinished(120000));
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardOutput().right(600).constData();
    EXPECT_EQ(batches(), 1);
    EXPECT_EQ(count("select count(*) from IvDetail"), 10);
    EXPECT_EQ(M::Line(rowId).count, 90);
    EXPECT_EQ(M::Line(rowId).prevReceiptCount, 10);
}
