// Receiving and Reports > Inventory in the running program: the main window
// on the demonstration company with the stand-in host, a batch of stickers
// held by two stations, a shipment received against an order in the Purchase
// Orders window with one item marked missing and one damaged, then the Master
// report and the host's reconciliation list previewed as a clerk does it.
// Pictures of the Receive sheet, the Missing / Damaged dialog, the reports
// dialog and both previews are kept beside the test program (screens/).
#include "core/MainWindowServices.h"
#include "core/config/TQELApplication.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "host/exchange/HostLink.h"
#include "host/standin/HostStandIn.h"
#include "host/standin/InventoryStateRecords.h"
#include "inventory/stock/TInvDM.h"
#include "inventory/orders/PoReceiveModel.h"
#include "inventory/windows/TfrmPoMain.h"
#include "inventory/windows/TfrmPoMissingDamage.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "printing/printers/TdlgPrintWithoutPrinter.h"
#include "printing/dealerinventory/TfrmDealerInvRpt.h"
#include "printing/engine/ReportPreview.h"
#include "shell/mainwindow/TLoginForm.h"
#include "shell/mainwindow/TMainForm.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/mainwindow/WidgetUi.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/ListClicks.h"
#include "tests/common/TestSupport.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/CommandKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

namespace {

QString picture(const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder + QString("%1-%2.png").arg(name, QGuiApplication::platformName());
}

using testing_support::waitFor;

// The shared clerk, who says Yes to refreshing the open orders from the
// host, marks the missing and damaged items of a receipt, and in the
// Inventory Reporting dialog previews Master, then Reconciliation, keeping a
// picture of each preview, then leaves.
class ReportsClerk : public ProgramClerk {
public:
    ReportsClerk() : ProgramClerk([this](QWidget* modal, QStringList&) { return answer(modal); }) {
        answerYes = "Do you want to Synchronize";
    }
    QStringList pictures;
    int phase = 0;

private:
    // Clicks from the event loop, so the clerk keeps acting while the click
    // opens a modal preview.
    static void later(QAbstractButton* b) {
        QTimer::singleShot(0, b, [b] { QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center()); });
    }
    // A cell of a grid brought into view by the grid's scroll bar and
    // clicked where the clerk sees it.
    static void clickCell(QTableWidget* grid, int row, int column) {
        clicks::clickIndex(grid, grid->model()->index(row, column));
    }

    bool answer(QWidget* modal) {
        if (auto* preview = qobject_cast<rpt::ReportPreview*>(modal)) {
            if (!settled(preview)) return true;
            const QString name = phase == 1 ? "inventory-report-master-preview" : "inventory-report-reconcile-preview";
            if (preview->grab().save(picture(name))) pictures << name;
            pressAsClerk(preview, Qt::Key_Escape);
            return true;
        }
        if (auto* marks = qobject_cast<TfrmPoMissingDamage*>(modal)) {
            // 000210 missing and 000220 damaged, typed on their rows.
            if (!settled(marks) || marks->property("answered").toBool()) return true;
            marks->setProperty("answered", true);
            for (auto [row, key] : {std::pair{9, Qt::Key_M}, std::pair{19, Qt::Key_D}}) {
                clickCell(marks->dbgMissDamage, row, 1);
                pressAsClerk(marks->dbgMissDamage, key);
            }
            if (marks->grab().save(picture("inventory-receive-missing-damaged"))) pictures << "inventory-receive-missing-damaged";
            later(marks->MissingDamageOkBtn);
            return true;
        }
        if (auto* d = qobject_cast<TfrmDealerInvRpt*>(modal)) {
            if (phase == 0) {
                if (d->grab().save(picture("inventory-reports-dialog"))) pictures << "inventory-reports-dialog";
                clicks::clickButton(d->ReportType[TfrmDealerInvRpt::Master]);
                phase = 1;
                later(d->RptDisplayBtn);
            } else if (phase == 1) {
                clicks::clickButton(d->ReportType[TfrmDealerInvRpt::Reconciliation]);
                phase = 2;
                later(d->RptDisplayBtn);
            } else if (phase == 2) {
                phase = 3;
                later(d->RptExitBtn);
            }
            return true;
        }
        return false;
    }
    // One round of events before a picture, so the window is laid out.
    bool settled(QWidget* w) {
        if (seen_ == w) return true;
        seen_ = w;
        return false;
    }
    QPointer<QWidget> seen_;
};

} // namespace

TEST(InventoryReportsScreen, ReceiveThenPreviewMasterAndReconciliation) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    testing_support::TempDataRoot root;
    auto paths = std::make_unique<TQELApplication>(testing_support::programDir() + "/plovan", root.path());
    AppPaths = paths.get();
    HostStandIn host(root.path() + "/host");
    ScopedHostLink link(host);
    InventoryStateRecords::Install();
    WidgetUi screen;
    plat::setUi(&screen);
    ReportsClerk clerk;

    TMainForm::Options options;
    options.demoCompany = true;
    std::unique_ptr<TMainForm> form;
    const auto startProgram = [&] {
        form = std::make_unique<TMainForm>(options);
        form->showMaximized();
        return testing_support::waitForStep("the program past its start-up", [&] {
            return form->StartupSteps().contains("show: order needed");
        });
    };
    // The first start makes the demonstration company; the program is left
    // for the stock's fixture rows.
    ASSERT_TRUE(startProgram());
    form->close();
    form.reset();

    // Stock: fifty stickers, 21-30 held by a second station. Fixture data,
    // written with the program's own inventory module while the program is
    // not running (the test is about receiving and the reports).
    db::Database& inv = db::Database::inventory();
    if (inv.scalar("select count(*) from Stations").toInt() == 0)
        inv.execSql("insert into Stations (IvStationIdCode, Name) values (1, 'FRONT COUNTER')");
    inv.execSql("insert into Stations (IvStationIdCode, Name) values (7, 'BACK OFFICE')");
    const QVariant series = db::Database::dbBase().scalar(
        "select IvSelectIdCode from IvSelect where IvbeginTemplate = '######' order by IvSelectIdCode limit 1");
    ASSERT_TRUE(series.isValid());
    {
        TInvDM stock;
        const int batch = stock.AddSeriesBatch(series.toInt(), "000101", "000150", 50);
        inv.execSql("update IvDetail set StationID = 7 where IvMasterID = ? and IvSerial between '000121' and "
                    "'000130'",
                    {batch});
    }
    ASSERT_TRUE(startProgram());
    ASSERT_NE(InvDM, nullptr);
    const QString tag =
        db::Database::dbBase().scalar("select IvTagCode from IvSelect where IvSelectIdCode = ?", {series}).toString();
    // The state counts 000101-000150 as the dealership's, less one it saw used.
    QStringList serials;
    for (int n = 101; n <= 150; ++n)
        if (n != 140) serials << QString("%1").arg(n, 6, 10, QChar('0'));
    InventoryStateRecords::SeedItems(host.store(), "DEMO0001", tag, serials, "T1");

    // A shipment of fifty stickers on an order the state has for this
    // station, received through the Purchase Orders window.
    const QString terminal = InvDM->TerminalId();
    ASSERT_FALSE(terminal.isEmpty());
    InventoryStateRecords::SeedOrder(host.store(), "DEMO0001", "10000001", terminal,
                                     {InventoryStateRecords::OrderLine{tag, 50, 0, {}, {}, 0}}, plat::clock().today(), "500001");
    InventoryStateRecords::SeedShipment(host.store(), "DEMO0001", "10000001", tag, "000201", "000250", 50);
    QAction* orders = form->Command("actPurchaseOrder");
    ASSERT_NE(orders, nullptr);
    clicks::activate(form.get());
    EXPECT_EQ(orders->shortcut(), QKeySequence("Ctrl+Alt+H"));
    QTest::keyClick(form->windowHandle(), Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return form->ChildWindow(ChildKind::PurchaseOrders) != nullptr; }));
    auto* po = qobject_cast<TfrmPoMain*>(form->ChildWindow(ChildKind::PurchaseOrders));
    ASSERT_NE(po, nullptr);
    QTest::mouseClick(po->ReceivePoBtn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return po->ReceivePoSheet->mcbReceivePONum->isVisible() && po->ReceivePoSheet->mcbReceivePONum->findData("10000001") >= 0; }))
        << clerk.boxes.join("\n").toStdString();
    // The order picked with the arrow keys.
    const int order = po->ReceivePoSheet->mcbReceivePONum->findData("10000001");
    clicks::clickInto(po->ReceivePoSheet->mcbReceivePONum);
    for (int key = 0; key < po->ReceivePoSheet->mcbReceivePONum->count() && po->ReceivePoSheet->mcbReceivePONum->currentIndex() != order; ++key)
        pressAsClerk(po->ReceivePoSheet->mcbReceivePONum, po->ReceivePoSheet->mcbReceivePONum->currentIndex() < order ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(po->ReceivePoSheet->mcbReceivePONum->currentIndex(), order);
    EXPECT_EQ(po->ReceivePoSheet->BegSerial->text(), "000201");
    EXPECT_EQ(po->ReceivePoSheet->EndSerial->text(), "000250");
    QTest::mouseClick(po->ReceivePoSheet->ReceiptQuantity, Qt::LeftButton);
    pressAsClerk(po->ReceivePoSheet->ReceiptQuantity, Qt::Key_A, Qt::ControlModifier);
    typeAsClerk(po->ReceivePoSheet->ReceiptQuantity, "50");
    // One item came missing and one damaged: marked through the receiving
    // window's own button (always there).
    ASSERT_TRUE(po->ReceivePoSheet->MissDamBtn->isVisible());
    ASSERT_TRUE(po->ReceivePoSheet->MissDamBtn->isEnabled());
    ASSERT_EQ(po->ReceivePoSheet->ReceiptQuantity->text(), "50");
    QTest::mouseClick(po->ReceivePoSheet->MissDamBtn, Qt::LeftButton);
    EXPECT_TRUE(clerk.pictures.contains("inventory-receive-missing-damaged")) << clerk.boxes.join('|').toStdString();
    QStringList lines;
    for (const PoReceiveLine& l : PoReceiveModel::Lines("10000001"))
        lines << QString("%1-%2 %3 %4").arg(l.serialLow, l.serialHigh).arg(l.receiptCount).arg(l.status);
    EXPECT_EQ(lines, (QStringList{"000201-000209 9 ", "000210-000210 1 M", "000211-000219 9 ",
                                  "000220-000220 1 D", "000221-000250 30 "}));
    QTest::mouseClick(po->ReceivePoSheet->ReceivePoSendBtn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return po->PoMessagesListBox->count() > 0; })) << clerk.boxes.join('|').toStdString();
    if (po->grab().save(picture("inventory-receive-sheet"))) clerk.pictures.prepend("inventory-receive-sheet");
    // The message list says what the host took.
    ASSERT_GT(po->PoMessagesListBox->count(), 0);
    EXPECT_EQ(po->PoMessagesListBox->item(0)->text(),
              "Receipt of purchase order 500001 sent to the Qel Host: 5 lines accepted.");
    EXPECT_EQ(po->MessagesPanel->title(), "MESSAGES");
    EXPECT_EQ(inv.scalar("select count(*) from IvMaster where IvSerialLow = '000201'").toInt(), 1);
    EXPECT_EQ(inv.scalar("select group_concat(IvStat, '') from (select IvStat from IvDetail where IvSerial in "
                         "('000209', '000210', '000211', '000220', '000221') order by IvSerial)")
                  .toString(),
              "AMADA");
    EXPECT_EQ(InventoryStateRecords::Order(host.store(), "DEMO0001", "10000001")->first().received, 50);
    EXPECT_EQ(InventoryStateRecords::ItemStatus(host.store(), "DEMO0001", tag, "000210"), "M");
    EXPECT_EQ(InventoryStateRecords::ItemStatus(host.store(), "DEMO0001", tag, "000220"), "D");
    QTest::mouseClick(po->ReceivePoSheet->ReceivePoExitBtn, Qt::LeftButton);
    QTest::mouseClick(po->ExitBtn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return form->ChildWindow(ChildKind::PurchaseOrders) == nullptr; }));

    QAction* reports = form->Command("actInventoryReports");
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(reports->shortcut(), QKeySequence("Ctrl+Alt+Y"));
    clicks::activate(form.get());
    QTest::keyClick(form->windowHandle(), Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return clerk.phase == 3 && !QApplication::activeModalWidget(); }, 30000));
    EXPECT_EQ(clerk.pictures, (QStringList{"inventory-receive-sheet", "inventory-receive-missing-damaged",
                                           "inventory-reports-dialog", "inventory-report-master-preview",
                                           "inventory-report-reconcile-preview"}))
        << clerk.boxes.join("\n").toStdString();
    // The log-on notice and the printer choice may be shown; nothing about the reports.
    for (const QString& b : clerk.boxes) {
        EXPECT_FALSE(b.contains("reconciliation", Qt::CaseInsensitive)) << b.toStdString();
        EXPECT_FALSE(b.contains("No data to display")) << b.toStdString();
    }
    // The host was asked and served the file it named.
    bool asked = false;
    for (const StandInRequest& r : host.requests()) asked = asked || r.transType == "INVS";
    EXPECT_TRUE(asked);
    // The list holds the received shipment beside the stock the state counted.
    QFile list(QDir(AppPaths->DataRoot).filePath("RegCertificates/INVREC000001.TXT"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QByteArray text = list.readAll();
    EXPECT_TRUE(text.contains(", 000101, 000139\r\n")) << text.constData();
    EXPECT_TRUE(text.contains(", 000141, 000150\r\n")) << text.constData();
    // The shipment less the missing and the damaged item.
    EXPECT_TRUE(text.contains(", 000201, 000209\r\n")) << text.constData();
    EXPECT_TRUE(text.contains(", 000211, 000219\r\n")) << text.constData();
    EXPECT_TRUE(text.contains(", 000221, 000250\r\n")) << text.constData();
    EXPECT_FALSE(text.contains("000210")) << text.constData();
    EXPECT_FALSE(text.contains("000220")) << text.constData();

    EXPECT_TRUE(exitProgram(*form));
    form.reset();
    InventoryStateRecords::Uninstall();
    plat::setUi(nullptr);
    db::Database::closeAll();
    AppPaths = nullptr;
}
