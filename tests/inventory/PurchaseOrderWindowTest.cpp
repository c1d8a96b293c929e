#include "core/MainWindowServices.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "host/exchange/HostLink.h"
#include "host/exchange/HostSession.h"
#include "host/exchange/HostSettings.h"
#include "host/standin/HostStandIn.h"
#include "host/standin/InventoryStateRecords.h"
#include "inventory/orders/PoCreateModel.h"
#include "inventory/orders/TInvPoComm.h"
#include "inventory/windows/TfrmPoMain.h"
#include "inventory/windows/TfrmPoMissingDamage.h"
#include "inventory/windows/TfrmPrintPoDlg.h"
#include "tests/common/RecordingMainWindow.h"
#include "tests/common/TestSupport.h"
#include "tests/inventory/InvFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

// The purchase-order window over the inventory fixture, with the stand-in
// host answering the order messages and the recording main window.
class PoWindowTest : public InvFixture {
protected:
    void SetUp() override {
        InvFixture::SetUp();
        ConfigIniFile()->WriteValue("UserID", "CLERK1", ivString);
        SetHostAppCredential("PLOVANMD");
        standIn_ = std::make_unique<HostStandIn>(root_.path() + "/standin");
        link_ = std::make_unique<ScopedHostLink>(*standIn_);
        HostClose();
        InventoryStateRecords::Install();
        standIn_->addUser("CMF1", "CLERK1", "PW1", "Jane Clerk");
        // A failed assertion here ends SetUp, and GoogleTest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(standIn_->PreAuthenticate("CMF1", "CLERK1", "PW1", "PLOVANMD", "KEY", "", "", ""));
        inv().execSql("insert into Stations (IvStationIdCode, Name, IvSecurityCode, IvTerminalId) "
                      "values (1, 'FRONT', 'S1', 'T1')");
        SetMainWindow(&main_);
        InvHooks().showOrderNeeded = [this](bool needed) { main_.ShowOrderNeeded(needed); };
        // Starts from empty hooks, so that none set by an earlier test is still in place when a
        // window opens.
        PoCommWindow() = PoCommHooks();
        InstallPurchaseOrderWindow();
        Settings->SetPOInventoryType(-1);
    }
    void TearDown() override {
        // The window goes first, while the hooks, the main window and the link it may use still
        // exist. link_ was built on *standIn_ and therefore has to be released before it.
        window_.reset();
        UninstallPurchaseOrderWindow();
        PoCommWindow() = PoCommHooks();
        SetMainWindow(nullptr);
        HostClose();
        InventoryStateRecords::Uninstall();
        link_.reset();
        standIn_.reset();
        InvFixture::TearDown();
    }

    TfrmPoMain& open() {
        // The window is made through the registered child class, as the program would do it, and
        // the cast relies on that class creating a TfrmPoMain. The new window is built before
        // reset destroys the previous one, after which references from an earlier open() are no
        // longer valid.
        window_.reset(static_cast<TfrmPoMain*>(ChildWindowClassOf(ChildKind::PurchaseOrders)->create(nullptr)));
        // window_ owns the object. If Qt also deleted it on close, the unique_ptr would delete it
        // a second time.
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
        // Records the order number instead of showing the dialog, so that a send in a test does
        // not stop for user input.
        window_->ShowPrintDialog = [this](const QString& po) { printDialogs_ << po; };
        window_->show();
        QApplication::setActiveWindow(window_.get());
        // A widget gets the keyboard focus only in the active window, and the focus tests depend
        // on that.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        return *window_;
    }
    void levels(const QString& tag, int min, int max, int pack) {
        inv().execSql("insert into VuroInvPos (IvTagCode, IvDescription, IvMinLevel, IvMaxLevel, IvStandardPack) "
                      "values (?, 'L', ?, ?, ?)",
                      {tag, min, max, pack});
    }
    QStringList shownTexts() {
        QStringList out;
        // ui_ keeps collecting until it is cleared, so this returns the messages of all steps
        // since then.
        for (const auto& m : ui_->shown())
            if (m.text != "String resource table not initialized.") out << m.text;
        return out;
    }
    // Returns the first value of the query as a number. The tests also use it to read a single
    // column, not just for count(*).
    int count(const QString& sql) { return inv().scalar(sql).toInt(); }
    // Keeps a picture of the window for a look after the run.
    void keep(QWidget& w, const QString& name) {
        // The folder lies beside the test program and a picture of the same name is replaced on
        // the next run. The result of saving is not checked, so a picture that cannot be written
        // does not fail a test.
        const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("po-window");
        QDir().mkpath(folder);
        w.grab().save(folder + "/" + name + ".png");
    }

    HostStore& store() { return standIn_->store(); }
    std::unique_ptr<HostStandIn> standIn_;
    // Declared after standIn_, so that it is destroyed first even without the explicit resets.
    std::unique_ptr<ScopedHostLink> link_;
    RecordingMainWindow main_;
    std::unique_ptr<TfrmPoMain> window_;
    // Own order numbers for which the window wanted to open the print dialog, in order of the
    // requests.
    QStringList printDialogs_;
};

TEST_F(PoWindowTest, RemoteStationsOpenWithTheMainButtonsDisabled) {
    for (int type : {0, 1, 2, 3, 4}) {
        // Set before the window opens, with a new window for each type. Types 0 and 2 count as
        // main stations and 1, 3 and 4 as remote ones.
        Settings->SetStationType(type);
        TfrmPoMain& w = open();
        const bool remote = type != 0 && type != 2;
        EXPECT_EQ(w.Remote(), remote) << type;
        EXPECT_EQ(w.CreatePoBtn->isEnabled(), !remote) << type;
        EXPECT_EQ(w.MaintainLevelsBtn->isEnabled(), !remote) << type;
        EXPECT_FALSE(w.ViewPoBtn->isEnabled()) << type; // no order lines yet
        EXPECT_TRUE(w.ReceivePoBtn->isVisible());
        EXPECT_EQ(w.ReceivePoBtn->isEnabled(), !remote) << type;
        EXPECT_EQ(w.windowTitle(), "Purchase Order");
    }
}

TEST_F(PoWindowTest, StartNewOpensCreateAndSendFilesTheOrderAndOpensThePrintDialog) {
    // Nothing is on hand, so all three series are below their minimum and each gets a working row.
    levels("2027", 10, 50, 25);
    levels("VRP", 5, 20, 1);
    levels("PASS", 2, 6, 1);
    TfrmPoMain& w = open();
    // Goes through the registered class and not the button, which also covers the way in from
    // outside the window.
    ChildWindowClassOf(ChildKind::PurchaseOrders)->startNew(&w);
    EXPECT_EQ(w.PoPageControl->currentWidget(), w.CreatePoSheet);
    EXPECT_EQ(w.windowTitle(), "Create Purchase Order");
    EXPECT_FALSE(w.PoToolBar->isVisible());
    EXPECT_TRUE(main_.calls.contains("RefreshWindowState"));
    EXPECT_EQ(shownTexts(), QStringList{PoCreateModel::NewDoneText});
    EXPECT_EQ(count("select count(*) from VuroPosWip"), 3);
    EXPECT_TRUE(w.CreatePoSheet->CreatePoSendToolBar->isEnabled());
    keep(w, "create-sheet");

    main_.calls.clear();
    w.CreatePoSheet->CreatePoSendToolBarClick();
    ASSERT_EQ(printDialogs_.size(), 1);
    // The callback delivers the own order number. It is used below to find the lines in VuroPos
    // and the entry on the View sheet.
    const QString po = printDialogs_[0];
    // The three working rows have become three order lines under one number, with none left
    // behind.
    EXPECT_EQ(count("select count(*) from VuroPosWip"), 0);
    EXPECT_EQ(inv().scalar("select count(*) from VuroPos where IvPoNumber = ?", {po.toLongLong()}).toInt(), 3);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_TRUE(w.ViewPoBtn->isEnabled()); // told by the data module's lines hook
    // Nothing has been received yet, but the need for an order is withdrawn, so quantities on
    // order count towards the levels.
    EXPECT_TRUE(main_.calls.contains("ShowOrderNeeded 0"));

    {
        // The recorded request is now followed up with the real dialog. Its own scope destroys it
        // before the main window is used further. Reading any one line is enough, since the three
        // share the state's number.
        TfrmPrintPoDlg dialog(po, &w);
        EXPECT_EQ(dialog.PONumberCreated->text(),
                  inv().scalar("select IvDMVPoNumber from VuroPos limit 1").toString());
        dialog.show();
        keep(dialog, "print-dialog");
    }

    // View lists it by the state's number, with its date, and asks its status.
    w.CreatePoSheet->CreatePoExitToolBarClick();
    w.ViewPoBtnClick();
    EXPECT_EQ(w.windowTitle(), "View Purchase Order");
    ASSERT_EQ(w.ViewPoSheet->mcbViewPoNumber->count(), 1);
    const QString dmvPo = inv().scalar("select IvDMVPoNumber from VuroPos limit 1").toString();
    EXPECT_EQ(w.ViewPoSheet->mcbViewPoNumber->currentText(), dmvPo);
    // The text shown is the state's number while the item data is the own number, so lookups in
    // VuroPos must use the data.
    EXPECT_EQ(w.ViewPoSheet->mcbViewPoNumber->currentData().toString(), po);
    // The order was filed during this test, so a literal date works only because the run uses a
    // fixed date and not the real clock.
    EXPECT_EQ(w.ViewPoSheet->edViewOrderDate->text(), "03/10/2026");
    EXPECT_TRUE(w.ViewPoSheet->ViewPoPrintBtn->isEnabled());
    EXPECT_EQ(w.ViewPoSheet->dbgViewOrderLines->model()->rowCount(), 3);
    keep(w, "view-sheet");
    ui_->clear();
    w.ViewPoSheet->btnOrderStatusClick();
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts()[0].startsWith("Status of order number " + dmvPo + " is ")) << shownTexts()[0].toStdString();

    // Closing tells the main window.
    main_.calls.clear();
    // The window object survives the close because open() switched off deletion on close, and
    // TearDown destroys it later.
    w.close();
    EXPECT_TRUE(main_.calls.contains("ChildFormClosed 6"));
}

TEST_F(PoWindowTest, FortyFiveSeriesGoOutAsThreeOrders) {
    // The tag codes run from T00 to T44, padded to two digits so that each is distinct and of
    // equal length. 45 lines in three orders fits a limit of 15 to 22 lines an order.
    for (int i = 0; i < 45; ++i)
        inv().execSql("insert into VuroPosWip (IvTagCode, IvDescription, IvCount) values (?, ?, 10)",
                      {QString("T%1").arg(i, 2, 10, QChar('0')), QString("SERIES %1").arg(i)});
    TfrmPoMain& w = open();
    w.CreatePoBtnClick();
    w.CreatePoSheet->CreatePoSendToolBarClick();
    EXPECT_EQ(count("select count(distinct IvPoNumber) from VuroPos"), 3);
    EXPECT_EQ(count("select count(*) from VuroPosWip"), 0);
    // The print dialog is asked for once for the whole send, not once for each of the three
    // orders.
    EXPECT_EQ(printDialogs_.size(), 1);
}

TEST_F(PoWindowTest, APackRefusalListsTheMessagesAndKeepsTheRows) {
    levels("2027", 10, 50, 1);
    // The two sides disagree on purpose: the local levels say packs of 1, the host says 25. The
    // local check therefore lets 30 through and the refusal has to come from the host.
    InventoryStateRecords::SetStandardPack(store(), "QEL00001", "2027", 25);
    TfrmPoMain& w = open();
    w.CreatePoBtnClick();
    ASSERT_EQ(count("select IvCount from VuroPosWip where IvTagCode = '2027'"), 50);
    // The row still holds 50 here. Two whole packs would be accepted, so the refusal also shows
    // that Send takes over the text in the quantity field first.
    w.CreatePoSheet->dbedOrderQty->setText("30");
    w.CreatePoSheet->CreatePoSendToolBarClick();
    EXPECT_TRUE(printDialogs_.isEmpty());
    ASSERT_EQ(w.PoMessagesListBox->count(), 1);
    EXPECT_EQ(w.PoMessagesListBox->item(0)->text(), "ORDER REFUSED: QUANTITY NOT IN STANDARD PACKS");
    // The refusal carries the host's pack size back into the local levels, so the next check on
    // this side already knows 25.
    EXPECT_EQ(count("select IvStandardPack from VuroInvPos where IvTagCode = '2027'"), 25);
    EXPECT_EQ(count("select count(*) from VuroPosWip"), 1);
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(PoWindowTest, AThrownConversationLeavesTheWindowEnabled) {
    inv().execSql("insert into VuroPosWip (IvTagCode, IvDescription, IvCount) values ('2027', 'S', 5)");
    TfrmPoMain& w = open();
    w.CreatePoBtnClick();
    bool disabledDuring = false;
    // Replaces the whole conversation. It notes whether the window was disabled while the
    // conversation ran and then fails, with the working row still expected afterwards.
    w.SendOrder = [&](QString&) {
        disabledDuring = !w.isEnabled();
        throw std::runtime_error("conversation broke");
    };
    EXPECT_THROW(w.CreatePoSheet->CreatePoSendToolBarClick(), std::runtime_error);
    EXPECT_TRUE(disabledDuring);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(count("select count(*) from VuroPosWip"), 1);
}

TEST_F(PoWindowTest, QuantityExitChecksFollowTheFocusTarget) {
    levels("2027", 10, 50, 25);
    TfrmPoMain& w = open();
    w.CreatePoBtnClick();
    ui_->clear();
    const QString packError = "Order quantity must be a multiple of the standard package quantity of 25";
    // Towards Delete Item: no pack error.
    w.CreatePoSheet->dbedOrderQty->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.CreatePoSheet->dbedOrderQty->hasFocus(); }, 2000)) << "w.CreatePoSheet->dbedOrderQty->hasFocus()";
    w.CreatePoSheet->dbedOrderQty->setText("30");
    w.CreatePoSheet->CreatePoItemDeleteBtn->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.CreatePoSheet->CreatePoItemDeleteBtn->hasFocus(); }, 2000)) << "w.CreatePoSheet->CreatePoItemDeleteBtn->hasFocus()";
    EXPECT_TRUE(shownTexts().isEmpty());
    // Towards OK: the error, the focus back on the quantity, nothing written.
    w.CreatePoSheet->dbedOrderQty->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.CreatePoSheet->dbedOrderQty->hasFocus(); }, 2000)) << "w.CreatePoSheet->dbedOrderQty->hasFocus()";
    // The OK button is aimed at, but the wait is for the quantity field, since the failed check
    // sends the focus back there.
    w.CreatePoSheet->CreatePoItemOKBtn->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.CreatePoSheet->dbedOrderQty->hasFocus(); }, 2000)) << "w.CreatePoSheet->dbedOrderQty->hasFocus()";
    EXPECT_EQ(shownTexts(), QStringList{packError});
    // Still the suggested 50: the 30 was not stored on the way to Delete Item and not on the way
    // to OK.
    EXPECT_EQ(count("select IvCount from VuroPosWip"), 50);
    // 75 towards OK: the maximum warning, and the quantity kept.
    ui_->clear();
    // The focus is already in the field after the refusal. 75 is three whole packs of 25, so only
    // the maximum of 50 is in question, and that warns without blocking.
    w.CreatePoSheet->dbedOrderQty->setText("75");
    w.CreatePoSheet->CreatePoItemOKBtn->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.CreatePoSheet->CreatePoItemOKBtn->hasFocus(); }, 2000)) << "w.CreatePoSheet->CreatePoItemOKBtn->hasFocus()";
    EXPECT_EQ(shownTexts(), QStringList{"Order quantity exceeds the maximum level of 50"});
    EXPECT_EQ(count("select IvCount from VuroPosWip"), 75);
    // Enter moves on and is swallowed.
    w.CreatePoSheet->dbedOrderQty->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.CreatePoSheet->dbedOrderQty->hasFocus(); }, 2000)) << "w.CreatePoSheet->dbedOrderQty->hasFocus()";
    QTest::keyClick(w.CreatePoSheet->dbedOrderQty, Qt::Key_Return);
    // Checks only that the focus has left the field and does not say which control gets it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.CreatePoSheet->dbedOrderQty->hasFocus(); }, 2000)) << "!w.CreatePoSheet->dbedOrderQty->hasFocus()";
}

TEST_F(PoWindowTest, AddItemNeedsATypeAndTheTypeChangeClearsTheOrder) {
    TfrmPoMain& w = open();
    w.CreatePoBtnClick();
    ui_->clear();
    w.CreatePoSheet->CreatePoItemAddBtnClick();
    EXPECT_EQ(shownTexts(), QStringList{PoCreateModel::SelectTypeText});
    QList<PoSeries> offered;
    // Takes the place of the selection dialog, keeps what was offered and picks the first.
    // value(0) gives an empty series when the list is empty, where an index would fail.
    w.PickSeries = [&](const QList<PoSeries>& s) {
        offered = s;
        return s.value(0);
    };
    // Checking the button starts the type change. No rows exist yet, so no question is asked and
    // no answer needs to be queued.
    w.CreatePoSheet->rbType[1]->setChecked(true); // Stickers
    EXPECT_EQ(Settings->POInventoryType(), 1);
    w.CreatePoSheet->CreatePoItemAddBtnClick();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].tagCode, "2027");
    EXPECT_EQ(count("select count(*) from VuroPosWip where IvTagCode = '2027'"), 1);
    EXPECT_EQ(w.CreatePoSheet->IvDescription->text(), "STICKER 2027");
    // Cancel keeps the type and the row; OK removes the rows.
    ui_->clear();
    ui_->queueAnswer(plat::BtnCancel);
    w.CreatePoSheet->rbType[2]->setChecked(true);
    EXPECT_EQ(Settings->POInventoryType(), 1);
    // After Cancel the window has to set the old button again by itself, because the click had
    // already moved the mark to type 2.
    EXPECT_TRUE(w.CreatePoSheet->rbType[1]->isChecked());
    EXPECT_EQ(count("select count(*) from VuroPosWip"), 1);
    ui_->queueAnswer(plat::BtnOk);
    w.CreatePoSheet->rbType[0]->setChecked(true);
    EXPECT_EQ(Settings->POInventoryType(), 0);
    EXPECT_EQ(count("select count(*) from VuroPosWip"), 0);
}

TEST_F(PoWindowTest, MaintainLevelsChecksCleansUpAndTellsTheMainWindow) {
    levels("2027", 0, 0, 1);  // removed on entering
    levels("VRP", 5, 20, 1);
    TfrmPoMain& w = open();
    w.MaintainLevelsBtnClick();
    EXPECT_EQ(w.windowTitle(), "Maintain Levels");
    EXPECT_EQ(count("select count(*) from VuroInvPos"), 1);
    EXPECT_EQ(w.MaintainLevelsSheet->dbedMaintainMinLevel->text(), "5");
    // Blank level fields are painted as such; a typed value clears it.
    const QColor filled = w.MaintainLevelsSheet->dbedMaintainMinLevel->palette().color(QPalette::Base);
    w.MaintainLevelsSheet->dbedStandardPack->setText("0");
    EXPECT_EQ(w.MaintainLevelsSheet->dbedStandardPack->palette().color(QPalette::Base), w.ColorInvalid);
    EXPECT_EQ(filled, w.ColorValid);
    w.MaintainLevelsSheet->dbedStandardPack->setText("1");
    EXPECT_EQ(w.MaintainLevelsSheet->dbedStandardPack->palette().color(QPalette::Base), w.ColorValid);
    ui_->clear();
    w.MaintainLevelsSheet->dbedMaintainMinLevel->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.MaintainLevelsSheet->dbedMaintainMinLevel->hasFocus(); }, 2000)) << "w.MaintainLevelsSheet->dbedMaintainMinLevel->hasFocus()";
    w.MaintainLevelsSheet->dbedMaintainMinLevel->setText("30");
    // The focus is meant for the pack field, but 30 is above the maximum of 20. The message
    // appears and the focus goes to the maximum, the field that can put it right.
    w.MaintainLevelsSheet->dbedStandardPack->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.MaintainLevelsSheet->dbedMaintainMaxLevel->hasFocus(); }, 2000)) << "w.MaintainLevelsSheet->dbedMaintainMaxLevel->hasFocus()";
    EXPECT_EQ(shownTexts(), QStringList{PoLevelsModel::MinText});
    // With 40 the pair 30/40 is in order and OK can store it. VRP has nothing on hand, so the main
    // window is told that an order is needed.
    w.MaintainLevelsSheet->dbedMaintainMaxLevel->setText("40");
    main_.calls.clear();
    w.MaintainLevelsSheet->MaintainLevelOkBtnClick();
    EXPECT_EQ(count("select IvMinLevel from VuroInvPos where IvTagCode = 'VRP'"), 30);
    EXPECT_TRUE(main_.calls.contains("ShowOrderNeeded 1"));
    // Index 1 because PASS comes first among the series without a levels row. The callback must be
    // set before Add is clicked.
    w.PickSeries = [](const QList<PoSeries>& s) { return s.value(1); }; // 2027
    w.MaintainLevelsSheet->MaintainLevelAddBtnClick();
    EXPECT_EQ(count("select IvStandardPack from VuroInvPos where IvTagCode = '2027'"), 1);
    EXPECT_TRUE(w.MaintainLevelsSheet->dbedMaintainMinLevel->hasFocus());
    keep(w, "levels-sheet");
    w.MaintainLevelsSheet->MaintainLevelsExitButtonClick();
    // The new 2027 row was left at 0/0 with a pack of 1, which the clean-up on leaving treats as
    // empty. VRP remains.
    EXPECT_EQ(count("select count(*) from VuroInvPos"), 1); // the empty new row cleaned up
    EXPECT_TRUE(w.PoToolBar->isVisible());
}

// ---- Receive sheet --------------------------------------------------------------------------

TEST_F(PoWindowTest, ReceiveAgainstTheStandInMakesABatchAndSettlesTheLine) {
    inv().execSql("insert into VuroPosWip (IvTagCode, IvDescription, IvCount) values ('PASS', 'PASSENGER', 10)");
    QString po;
    // The order is sent without the window, so that an outstanding line exists before it opens. po
    // is filled by reference and needed for the shipment.
    PoComm().SendOrder(po);
    ASSERT_FALSE(po.isEmpty());
    // Gives the order its serials on the host side only. AB100 to AB109 are ten numbers, the
    // quantity ordered, and the local line learns of them when it synchronises.
    InventoryStateRecords::SeedShipment(store(), "QEL00001", po, "PASS", "AB100", "AB109", 10);
    TfrmPoMain& w = open();
    EXPECT_TRUE(w.ReceivePoBtn->isEnabled());
    ui_->clear();
    ui_->queueAnswer(plat::BtnYes); // synchronise
    w.ReceivePoBtnClick();
    EXPECT_EQ(w.PoPageControl->currentWidget(), w.ReceivePoSheet);
    EXPECT_EQ(w.windowTitle(), "Receive Purchase Order");
    EXPECT_EQ(shownTexts(), QStringList{PoReceiveModel::SyncText});
    EXPECT_TRUE(w.isEnabled());
    // The list holds the order just sent and, after it, the entry 99999999.
    ASSERT_EQ(w.ReceivePoSheet->mcbReceivePONum->count(), 2);
    EXPECT_EQ(w.ReceivePoSheet->mcbReceivePONum->itemData(1).toString(), "99999999");
    w.ReceivePoSheet->mcbReceivePONum->setCurrentIndex(w.ReceivePoSheet->mcbReceivePONum->findData(po));
    // Called directly, so that the test does not depend on which signal of the combo box leads to
    // the handler.
    w.ReceivePoSheet->cbReceivePoNumberChange();
    EXPECT_EQ(w.ReceivePoSheet->edReceiveOrderDate->text(), "03/10/2026");
    EXPECT_EQ(w.ReceivePoSheet->dbeSeries->text(), "PASSENGER");
    EXPECT_EQ(w.ReceivePoSheet->BegSerial->text(), "AB100");
    EXPECT_EQ(w.ReceivePoSheet->EndSerial->text(), "AB109");
    EXPECT_EQ(w.ReceivePoSheet->BegSerialFormat->text(), "aa999");
    EXPECT_TRUE(w.ReceivePoSheet->BegSerial->isEnabled());
    // A wrong ending serial is refused with the expected one named.
    ui_->clear();
    // Ten items starting at AB100 end at AB109, since the first serial counts too. AB108 would be
    // nine.
    w.ReceivePoSheet->EndSerial->setText("AB108");
    w.ReceivePoSheet->ReceiptQuantity->setText("10");
    w.ReceivePoSheet->ReceivePoItemOkBtnClick();
    EXPECT_EQ(shownTexts(), QStringList{"The ending serial number should be AB109 using a batch count of 10."});
    EXPECT_EQ(w.ReceivePoSheet->BegSerial->palette().color(QPalette::Base), w.ColorValid);
    w.ReceivePoSheet->EndSerial->setText("AB109");
    keep(w, "receive-sheet");
    // The corrected item was not confirmed with OK again, so Send has to take over the fields on
    // the sheet by itself.
    w.ReceivePoSheet->ReceivePoSendBtnClick();
    EXPECT_TRUE(w.isEnabled());
    // The batch is found by its beginning serial. The assertion after it stops the test if no
    // batch was made, before its counters are read.
    const int b = inv().scalar("select MasterIdCode from IvMaster where IvSerialLow = 'AB100'").toInt();
    ASSERT_GT(b, 0);
    EXPECT_EQ(counters(b), (std::array<int, 4>{10, 0, 0, 10}));
    // Received in full: the line is settled away, only 99999999 is offered.
    EXPECT_EQ(count("select count(*) from VuroPos"), 0);
    EXPECT_EQ(w.ReceivePoSheet->mcbReceivePONum->count(), 1);
    // Resync must find nothing to correct: the counters written by the receipt already agree with
    // what it works out.
    const auto before = allCounters();
    EXPECT_FALSE(dm_->Resync());
    EXPECT_EQ(allCounters(), before);
    w.ReceivePoSheet->ReceivePoExitBtnClick();
    EXPECT_TRUE(w.PoToolBar->isVisible());
}

TEST_F(PoWindowTest, ARefusedReceiptKeepsItsLinesAndShowsTheMessages) {
    inv().execSql("insert into VuroPos (IvPoNumber, IvPoOrderDate, IvTagCode, IvDescription, IvCount, "
                  "IvSerialLow, IvSerialHigh, IvDMVPoNumber) values (40000077, '20260301', 'PASS', 'PASSENGER', "
                  "10, 'CD100', 'CD109', 77)");
    TfrmPoMain& w = open();
    w.ReceivePoBtnClick(); // nothing to synchronise: every outstanding line has its serials
    w.ReceivePoSheet->mcbReceivePONum->setCurrentIndex(w.ReceivePoSheet->mcbReceivePONum->findData("40000077"));
    w.ReceivePoSheet->cbReceivePoNumberChange();
    w.ReceivePoSheet->ReceiptQuantity->setText("10");
    w.ReceivePoSheet->ReceivePoItemOkBtnClick();
    EXPECT_TRUE(w.ReceivePoSheet->ReceivePoSendBtn->isEnabled());
    // Plays a host that refuses the receipt. It only posts a message and leaves the tables alone,
    // as the checks below expect.
    w.SendReceipt = [](const QString&) {
        PoCommWindow().addMessages({"40000077 error encounted from host, VuroPos file not updated."});
    };
    w.ReceivePoSheet->ReceivePoSendBtnClick();
    EXPECT_TRUE(w.isEnabled());
    // The entered receipt count stays on the line, so the receipt can be sent again without typing
    // it in anew. No batch may have been made in the meantime.
    EXPECT_EQ(count("select IvReceiptCount from VuroPos where IvPoNumber = 40000077"), 10);
    ASSERT_EQ(w.PoMessagesListBox->count(), 1);
    EXPECT_EQ(w.MessagesPanel->title(), "MESSAGES");
    EXPECT_EQ(count("select count(*) from IvMaster"), 0);
}

TEST_F(PoWindowTest, MissingDamagedDialogSplitsTheLine) {
    inv().execSql("insert into VuroPos (IvPoNumber, IvPoOrderDate, IvTagCode, IvDescription, IvCount, "
                  "IvSerialLow, IvSerialHigh, IvReceiptCount, IvDMVPoNumber) values (40000078, '20260301', "
                  "'2027', 'STICKER 2027', 10, '000001', '000010', 10, 78)");
    const qint64 id = inv().scalar("select rowid from VuroPos").toLongLong();
    TfrmPoMissingDamage dialog(id, false);
    // Stops here if the line could not be opened, since the table is used right after.
    ASSERT_TRUE(dialog.Opened());
    dialog.show();
    // One row for each serial from 000001 to 000010.
    ASSERT_EQ(dialog.dbgMissDamage->rowCount(), 10);
    dialog.dbgMissDamage->setFocus();
    // Rows count from 0, so rows 3 and 4 are the fourth and fifth serials. They are marked one at
    // a time with the D key.
    dialog.dbgMissDamage->setCurrentCell(3, 1);
    QTest::keyClick(dialog.dbgMissDamage, Qt::Key_D);
    dialog.dbgMissDamage->setCurrentCell(4, 1);
    QTest::keyClick(dialog.dbgMissDamage, Qt::Key_D);
    QTest::keyClick(dialog.dbgMissDamage, Qt::Key_U); // not on this station
    EXPECT_EQ(dialog.dbgMissDamage->item(4, 1)->text(), "Damaged");
    keep(dialog, "missing-damaged");
    dialog.MissingDamageOkBtnClick();
    // The ten serials become three lines: three before the damaged ones, the two damaged and the
    // five after. Neighbouring serials with the same mark share one line, which is why the damaged
    // line has a count of 2.
    EXPECT_EQ(count("select count(*) from VuroPos where IvPoNumber = 40000078"), 3);
    EXPECT_EQ(count("select IvReceiptCount from VuroPos where IvStatus = 'D'"), 2);
}
