// Receiving and Reports > Inventory in the running program: the main window
// on the demonstration company with the stand-in host, a batch of stickers
// held by two stations, a shipment received against an order in the Purchase
// Orders window with one item marked missing and one damaged, then the Master
// report and the host's reconciliation list previewed as a clerk does it.
// Pictures of the Receive sheet, the Missing / Damaged dialog, the reports
// dialog and both previews are kept beside the test program (screens/).
#include "core/MainWindowServices.h"
#include "core/config/TQELApplication.h"
#include "host/exchange/HostLink.h"
#include "host/standin/HostStandIn.h"
#include "host/standin/InventoryStateRecords.h"
#include "inventory/TInvDM.h"
#include "inventory/PoReceiveModel.h"
#include "inventory/TfrmPoMain.h"
#include "inventory/TfrmPoMissingDamage.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "printing/printers/TdlgPrintWithoutPrinter.h"
#include "printing/dealerinventory/TfrmDealerInvRpt.h"
#include "printing/engine/ReportPreview.h"
#include "shell/mainwindow/TLoginForm.h"
#include "shell/mainwindow/TMainForm.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/mainwindow/WidgetUi.h"
#include "tests/common/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString picture(const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder + QString("%1-%2.png").arg(name, QGuiApplication::platformName());
}

using testing_support::waitFor;

// The clerk: logs on, takes the welcome, answers boxes with their default
// button; in the Inventory Reporting dialog previews Master, then
// Reconciliation, keeping a picture of each preview, then leaves.
class ReportsClerk : public QObject {
public:
    ReportsClerk() {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] { act(); });
        timer_.start();
    }
    QStringList boxes;
    QStringList pictures;
    int phase = 0;

private:
    // Clicks from the event loop, so the clerk keeps acting while the click
    // opens a modal preview.
    static void later(QAbstractButton* b) { QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection); }

    void act() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            QAbstractButton* button = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
            // Yes to refreshing the open orders from the host.
            if (box->text().startsWith("Do you want to Synchronize") && box->button(QMessageBox::Yes))
                button = box->button(QMessageBox::Yes);
            if (button) button->click();
            else box->accept();
        } else if (auto* logon = qobject_cast<TLoginForm*>(modal)) {
            logon->edtUserId->clear();
            QTest::keyClicks(logon->edtUserId, "CLERK");
            QTest::keyClicks(logon->edtPassword, "DEMO123");
            logon->LogonBtn->click();
        } else if (auto* options = qobject_cast<TfOptions*>(modal)) {
            options->btnOK->setFocus();
            QTest::keyClick(options->btnOK, Qt::Key_Return);
        } else if (auto* question = qobject_cast<TdlgPrintWithoutPrinter*>(modal)) {
            // No printer: the print-outs go where the question proposes.
            question->btnOK->setFocus();
            QTest::keyClick(question->btnOK, Qt::Key_Return);
        } else if (auto* preview = qobject_cast<rpt::ReportPreview*>(modal)) {
            if (!previewShown_) {
                previewShown_ = true; // one round so the page is laid out
                return;
            }
            previewShown_ = false;
            const QString name = phase == 1 ? "inventory-report-master-preview" : "inventory-report-reconcile-preview";
            if (preview->grab().save(picture(name))) pictures << name;
            preview->reject();
        } else if (auto* marks = qobject_cast<TfrmPoMissingDamage*>(modal)) {
            // 000210 missing and 000220 damaged, typed on their rows.
            if (!settled(marks)) return;
            for (auto [row, key] : {std::pair{9, Qt::Key_M}, std::pair{19, Qt::Key_D}}) {
                marks->dbgMissDamage->setCurrentCell(row, 1);
                marks->dbgMissDamage->setFocus();
                QTest::keyClick(marks->dbgMissDamage, key);
            }
            if (marks->grab().save(picture("inventory-receive-missing-damaged"))) pictures << "inventory-receive-missing-damaged";
            marks->MissingDamageOkBtn->click();
        } else if (auto* d = qobject_cast<TfrmDealerInvRpt*>(modal)) {
            if (phase == 0) {
                if (d->grab().save(picture("inventory-reports-dialog"))) pictures << "inventory-reports-dialog";
                d->SetType(TfrmDealerInvRpt::Master);
                phase = 1;
                later(d->RptDisplayBtn);
            } else if (phase == 1) {
                d->SetType(TfrmDealerInvRpt::Reconciliation);
                phase = 2;
                later(d->RptDisplayBtn);
            } else if (phase == 2) {
                phase = 3;
                later(d->RptExitBtn);
            }
        }
    }
    // One round of events before a picture, so the window is laid out.
    bool settled(QWidget* w) {
        if (seen_ == w) return true;
        seen_ = w;
        return false;
    }
    QTimer timer_;
    bool previewShown_ = false;
    QWidget* seen_ = nullptr;
};

} // namespace

TEST(InventoryReportsScreen, ReceiveThenPreviewMasterAndReconciliation) {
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
    auto form = std::make_unique<TMainForm>(options);
    form->showMaximized();
    ASSERT_TRUE(waitFor([&] { return form->StartupSteps().contains("show: order needed"); }));

    // Stock: fifty stickers, 21-30 held by a second station.
    db::Database& inv = db::Database::inventory();
    if (inv.scalar("select count(*) from Stations").toInt() == 0)
        inv.execSql("insert into Stations (IvStationIdCode, Name) values (1, 'FRONT COUNTER')");
    inv.execSql("insert into Stations (IvStationIdCode, Name) values (7, 'BACK OFFICE')");
    const QVariant series = db::Database::dbBase().scalar(
        "select IvSelectIdCode from IvSelect where IvbeginTemplate = '######' order by IvSelectIdCode limit 1");
    ASSERT_TRUE(series.isValid());
    ASSERT_NE(InvDM, nullptr);
    const int batch = InvDM->AddSeriesBatch(series.toInt(), "000101", "000150", 50);
    inv.execSql("update IvDetail set StationID = 7 where IvMasterID = ? and IvSerial between '000121' and '000130'",
                {batch});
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
                                     {InventoryStateRecords::OrderLine{tag, 50, 0}}, QDate::currentDate(), "500001");
    InventoryStateRecords::SeedShipment(host.store(), "DEMO0001", "10000001", tag, "000201", "000250", 50);
    QAction* orders = form->Command("actPurchaseOrder");
    ASSERT_NE(orders, nullptr);
    orders->trigger();
    ASSERT_TRUE(waitFor([&] { return form->ChildWindow(ChildKind::PurchaseOrders) != nullptr; }, 3000));
    auto* po = qobject_cast<TfrmPoMain*>(form->ChildWindow(ChildKind::PurchaseOrders));
    ASSERT_NE(po, nullptr);
    po->ReceivePoBtnClick();
    const int order = po->mcbReceivePONum->findData("10000001");
    ASSERT_GE(order, 0) << clerk.boxes.join("\n").toStdString();
    po->mcbReceivePONum->setCurrentIndex(order);
    po->cbReceivePoNumberChange();
    EXPECT_EQ(po->BegSerial->text(), "000201");
    EXPECT_EQ(po->EndSerial->text(), "000250");
    po->ReceiptQuantity->setFocus();
    po->ReceiptQuantity->selectAll();
    QTest::keyClicks(po->ReceiptQuantity, "50");
    // One item came missing and one damaged: marked through the receiving
    // window's own button (always there).
    ASSERT_TRUE(po->MissDamBtn->isVisible());
    ASSERT_TRUE(po->MissDamBtn->isEnabled());
    ASSERT_EQ(po->ReceiptQuantity->text(), "50");
    po->MissDamBtn->click();
    EXPECT_TRUE(clerk.pictures.contains("inventory-receive-missing-damaged")) << clerk.boxes.join('|').toStdString();
    QStringList lines;
    for (const PoReceiveLine& l : PoReceiveModel::Lines("10000001"))
        lines << QString("%1-%2 %3 %4").arg(l.serialLow, l.serialHigh).arg(l.receiptCount).arg(l.status);
    EXPECT_EQ(lines, (QStringList{"000201-000209 9 ", "000210-000210 1 M", "000211-000219 9 ",
                                  "000220-000220 1 D", "000221-000250 30 "}));
    QTest::qWait(50);
    po->ReceivePoSendBtnClick();
    QTest::qWait(50);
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
    po->ReceivePoExitBtnClick();
    po->close();
    ASSERT_TRUE(waitFor([&] { return form->ChildWindow(ChildKind::PurchaseOrders) == nullptr; }, 3000));

    QAction* reports = form->Command("actInventoryReports");
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(reports->shortcut(), QKeySequence("Ctrl+Alt+Y"));
    reports->trigger();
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

    form->close();
    form.reset();
    InventoryStateRecords::Uninstall();
    plat::setUi(nullptr);
    db::Database::closeAll();
    AppPaths = nullptr;
}
