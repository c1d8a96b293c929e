/*
 * Drives the inventory reconciliation from a seeded host state to finished rows. The fixture puts
 * a service object behind inventoryServices(), and reconcile() hands DealerInvReports::Reconcile
 * two callbacks, one that asks for the status lines and one that fetches the file they name into
 * folder_. Tests seed orders and items before they ask, then compare the rows, the file left on
 * disk and the message. A non-empty message is how a run that yields no list explains itself.
 */
#include "host/exchange/Vorcom32.h"
#include "inventory/windows/TInvServices.h"
#include "printing/dealerinventory/DealerInvReports.h"
#include "tests/inventory/InvStandInFixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using Line = InventoryStateRecords::OrderLine;

// The reconciliation through the stand-in host: stock received against an
// order and items the state already counts as the dealership's come back as
// the host's list, asked for and fetched through the program's own seams.
class DealerInvReconcileThroughHost : public InvStandInFixture {
protected:
    void SetUp() override {
        InvStandInFixture::SetUp();
        // inventoryServices() works through a shared pointer, so the member is registered once the
        // base is up. TearDown clears the pointer before services_ dies with the fixture, or later
        // code would call a dead object.
        setInventoryServices(&services_);
        folder_ = root_.path() + "/RegCertificates";
    }
    void TearDown() override {
        setInventoryServices(nullptr);
        InvStandInFixture::TearDown();
    }
    DealerInvReports::ReconcileResult reconcile() {
        return DealerInvReports::Reconcile(
            [](QStringList& lines, QString& stat) { return inventoryServices().QueryInventoryStatus(lines, stat); },
            [](const QString& name, const QString& path) { return VorcomGetRemoteFile(account(), name, path); },
            folder_);
    }
    // Joins each row as series|begin|end, so that one comparison checks content, order and number
    // of rows together.
    static QStringList rowsOf(const QList<ReconcileRow>& rows) {
        QStringList out;
        for (const ReconcileRow& r : rows) out << r.series + "|" + r.beginSerial + "|" + r.endSerial;
        return out;
    }
    TInvServices services_;
    QString folder_;
};

TEST_F(DealerInvReconcileThroughHost, ReceivedStockComesBackAsTheHostsList) {
    inv().execSql("insert into VuroPosWip (IvTagCode, IvDescription, IvCount) values ('PASS', 'PASSENGER', 10)");
    TInvPoComm comm;
    QString po;
    comm.SendOrder(po);
    ASSERT_FALSE(po.isEmpty());
    InventoryStateRecords::SeedShipment(store(), account(), po, "PASS", "AB100", "AB109", 10);
    comm.RefreshOpenOrders(po);
    inv().execSql("update VuroPos set IvStatus = 'A'");
    comm.SendReceipt(po);
    ASSERT_GT(inv().scalar("select count(*) from IvMaster where IvSerialLow = 'AB100'").toInt(), 0);
    // Stickers the state counts as this dealership's; one of them is used.
    InventoryStateRecords::SeedItems(store(), account(), "2027",
                                     {"000001", "000002", "000003", "000004", "000005", "000007"}, "T1");
    // The extra argument T marks 000006 as used, which splits the run: the list must hold 000001
    // to 000005 and then 000007 alone.
    InventoryStateRecords::SeedItems(store(), account(), "2027", {"000006"}, "T1", "T");

    // The status answer names the file.
    QStringList lines;
    QString stat;
    inventoryServices().QueryInventoryStatus(lines, stat);
    EXPECT_EQ(stat, "0");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(1), "FILED=INVREC000001.TXT");

    // The query above took INVREC000001, so the query inside reconcile() gets INVREC000002.
    // Another status query before this point would shift the file name checked below.
    const DealerInvReports::ReconcileResult r = reconcile();
    EXPECT_TRUE(r.message.isEmpty()) << r.message.toStdString();
    EXPECT_EQ(rowsOf(r.rows), (QStringList{"2027|000001|000005", "2027|000007|000007", "PASS|AB100|AB109"}));
    QFile f(folder_ + "/INVREC000002.TXT");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "2027, 000001, 000005\r\n2027, 000007, 000007\r\nPASS, AB100, AB109\r\n");
}

TEST_F(DealerInvReconcileThroughHost, AFailedFetchPrintsNothingEvenWithAnOlderFileThere) {
    InventoryStateRecords::SeedItems(store(), account(), "2027", {"000001"}, "T1");
    QDir().mkpath(folder_);
    QFile old(folder_ + "/INVREC000001.TXT");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("OLD, 1, 9\n");
    old.close();
    standIn_->setFault(standin_fault::RemoteFileResult, "404");
    const DealerInvReports::ReconcileResult r = reconcile();
    EXPECT_TRUE(r.rows.isEmpty());
    EXPECT_EQ(r.message, "The reconciliation file INVREC000001.TXT could not be fetched from the host (404).");
    // The leftover file is gone after the failed fetch, so its row OLD, 1, 9 cannot be taken for
    // the host's answer.
    EXPECT_FALSE(QFile::exists(old.fileName()));
    // Scripted status lines without a file line are shown as they are.
    standIn_->clearFaults();
    InventoryStateRecords::SetStatusLines(store(), account(), {"NO RECONCILIATION TODAY"});
    EXPECT_EQ(reconcile().message, "NO RECONCILIATION TODAY");
}
