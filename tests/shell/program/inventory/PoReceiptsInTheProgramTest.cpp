// Receipts in the running program, logged on as CLERK on the demonstration
// company, by clicks and keys on the Purchase Order window with the host
// stand-in: a receipt of two lines the clerk's order does not hold is
// refused in one box that names the order by the number the clerk knows and
// both lines; goods received without an order (99999999) are accepted and
// show in the inventory as available. Pictures are kept beside the test
// program (screens/).
#include "core/forms/controls/TQELListView.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "inventory/windows/TInvListForm.h"
#include "inventory/windows/TfrmInventorySeriesList.h"
#include "inventory/windows/TfrmPoMain.h"
#include "inventory/windows/TfrmPrintPoDlg.h"
#include "platform/db/Database.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include "core/forms/controls/TQELListView.h"
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

namespace {

// The clerk of the receipts: each series dialog answered with the next
// series of `series` typed into its list and taken with Return, the
// order's print dialog left, and a
// picture of the screen taken of each message box before it is answered.
struct ReceiptClerk {
    QStringList series;
    QStringList boxPictures; // the picture files, one a box
    ProgramClerk clerk{[this](QWidget* modal, QStringList&) {
        // The order's print dialog left with its Exit.
        if (auto* print = qobject_cast<TfrmPrintPoDlg*>(modal)) {
            QTest::mouseClick(print->ExitBtn, Qt::LeftButton);
            return true;
        }
        auto* pick = qobject_cast<TfrmInventorySeriesList*>(modal);
        if (!pick || series.isEmpty())
            return false;
        // The dialog drops its list down for the choice as it shows (from a
        // zero-time timer); a list not open once that has run (the dialog
        // shown before the display made it the active window, say) the
        // clerk opens with Alt+Down in its box, where the dialog puts him.
        QComboBox* box = pick->mcbAddInventorySeries;
        testing_support::runQueuedWork();
        if (!box->view()->isVisible())
            pressAsClerk(box, Qt::Key_Down, Qt::AltModifier);
        if (!testing_support::waitForStep("the series dialog's list open",
                                          [box] { return box->view()->isVisible(); },
                                          [] { return testing_support::windowSystemSeen(); }, 5000))
            return true;
        const QString tag = series.takeFirst();
        typeAsClerk(box->view(), tag);
        pressAsClerk(box->view(), Qt::Key_Return);
        if (!testing_support::waitForStep(
                "the series list closed on Return", [box] { return !box->view()->isVisible(); }, 5000))
            return true;
        // Return on the list's box takes the dialog's default button, OK.
        pressAsClerk(box, Qt::Key_Return);
        return true;
    }};
    ReceiptClerk() {
        clerk.beforeBox = [this](QMessageBox* box) {
            if (pictureOfBoxes.isEmpty())
                return;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box)) << "the box never showed on the screen";
            ASSERT_TRUE(QTest::qWaitForWindowActive(box)) << "the box never became the active window";
            QPixmap screen;
            if (QScreen* s = box->screen(); s && QGuiApplication::platformName() == QLatin1String("xcb"))
                screen = s->grabWindow(0);
            if (screen.isNull())
                screen = box->grab();
            const QString file = entry_keys::screenFile(QStringLiteral("%1-%2").arg(pictureOfBoxes).arg(boxPictures.size() + 1));
            screen.save(file);
            boxPictures << file;
        };
    }
    // When set, each message box is pictured (the whole screen where there
    // is one) as <name>-<n>-<platform>.png in the screens folder.
    QString pictureOfBoxes;
};

void receiptsClick(QWidget* w) {
    ASSERT_TRUE(waitFor([w] { return w->isVisible() && w->isEnabled(); })) << w->objectName().toStdString();
    // The window clicked into becomes the active one, as the window manager makes it.
    if (!clicks::activate(w))
        return;
    QTest::mouseClick(w, Qt::LeftButton);
}

// A line box of the order window typed into as the clerk does: clicked,
// its text selected with Ctrl+A and replaced key by key.
void receiptsType(QLineEdit* edit, const QString& text) {
    receiptsClick(edit);
    ASSERT_TRUE(waitFor([edit] { return edit->hasFocus(); })) << edit->objectName().toStdString();
    pressAsClerk(edit, Qt::Key_A, Qt::ControlModifier);
    typeAsClerk(edit, text);
}

// A line of the receipt added with "Add Item": the series picked in its
// dialog, the range and count typed, the line taken with OK.
void receiptsAddLine(TfrmPoMain* po, ReceiptClerk& clerk, const QString& tag, const QString& first,
                     const QString& last, int count) {
    const int lines = po->ReceivePoSheet->dbgReceiveOrderLines->model()->rowCount();
    clerk.series << tag;
    receiptsClick(po->ReceivePoSheet->ReceivePoItemAddBtn);
    ASSERT_TRUE(waitFor([&] { return po->ReceivePoSheet->dbgReceiveOrderLines->model()->rowCount() == lines + 1; }))
        << tag.toStdString() << " " << clerk.clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return po->ReceivePoSheet->BegSerial->isEnabled(); })) << tag.toStdString();
    receiptsType(po->ReceivePoSheet->BegSerial, first);
    receiptsType(po->ReceivePoSheet->EndSerial, last);
    receiptsType(po->ReceivePoSheet->ReceiptQuantity, QString::number(count));
    receiptsClick(po->ReceivePoSheet->ReceivePoItemOkBtn);
    ASSERT_TRUE(waitFor([&] {
        return db::Database::inventory()
                   .scalar("select IvReceiptCount from VuroPos where IvTagCode = ? and IvSerialLow = ?", {tag, first})
                   .toInt() == count;
    })) << tag.toStdString() << " " << clerk.clerk.boxes.join('|').toStdString();
}

// The order picked in the Receive sheet's order box: the list opened with a
// click, the number typed into it and taken with Return.
void receiptsPickOrder(TfrmPoMain* po, const QString& order) {
    QComboBox* box = po->ReceivePoSheet->mcbReceivePONum;
    receiptsClick(box);
    ASSERT_TRUE(waitFor([box] { return box->view()->isVisible(); }));
    typeAsClerk(box->view(), order);
    pressAsClerk(box->view(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([box, order] { return !box->view()->isVisible() && box->currentText() == order; }))
        << box->currentText().toStdString();
}

} // namespace

TEST(PoReceiptsInTheProgram, RefusedLinesAreToldInOneBoxAndAReceiptWithoutAnOrderIsStocked) {
    ReceiptClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();

    // ---- the clerk's order: Purchase Order in the pane, Create PO, Plates,
    // five passenger plates, sent.
    QTest::mouseClick(form.PaneButton("actPurchaseOrder"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return form.ChildWindow(ChildKind::PurchaseOrders) != nullptr; }));
    auto* po = qobject_cast<TfrmPoMain*>(form.ChildWindow(ChildKind::PurchaseOrders));
    ASSERT_TRUE(po);
    receiptsClick(po->CreatePoBtn);
    ASSERT_TRUE(waitFor([&] { return po->CreatePoSheet->rbType[0]->isVisible(); }));
    receiptsClick(po->CreatePoSheet->rbType[0]);
    clerk.series << "PASB";
    receiptsClick(po->CreatePoSheet->CreatePoItemAddBtn);
    ASSERT_TRUE(waitFor([&] { return !po->CreatePoSheet->IvDescription->text().isEmpty(); })) << clerk.clerk.boxes.join('|').toStdString();
    receiptsType(po->CreatePoSheet->dbedOrderQty, "5");
    receiptsClick(po->CreatePoSheet->CreatePoItemOKBtn);
    receiptsClick(po->CreatePoSheet->CreatePoSendToolBar);
    ASSERT_TRUE(waitFor([] { return db::Database::inventory().scalar("select count(*) from VuroPos").toInt() == 1; }))
        << clerk.clerk.boxes.join('|').toStdString();
    const QString order = db::Database::inventory().scalar("select max(IvDMVPoNumber) from VuroPos").toString();
    const QString internal = db::Database::inventory().scalar("select max(IvPoNumber) from VuroPos").toString();
    EXPECT_EQ(order, "500001");
    ASSERT_FALSE(internal.isEmpty());
    ASSERT_NE(internal, order);
    receiptsClick(po->CreatePoSheet->CreatePoExitToolBar);

    // ---- the receipt of the order: two lines it does not hold (trucks and
    // motorcycles), Transmit: one box for both.
    receiptsClick(po->ReceivePoBtn); // the synchronisation question answered Yes
    ASSERT_TRUE(waitFor([&] { return po->ReceivePoSheet->dbgReceiveOrderLines->isVisible() && po->isEnabled(); }));
    ASSERT_TRUE(waitFor([&] { return po->ReceivePoSheet->mcbReceivePONum->currentText() == order; }))
        << po->ReceivePoSheet->mcbReceivePONum->currentText().toStdString();
    receiptsAddLine(po, clerk, "TRKB", "6TR1001", "6TR1003", 3);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    receiptsAddLine(po, clerk, "MCB", "7M1001", "7M1002", 2);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const int batches = db::Database::inventory().scalar("select count(*) from IvMaster").toInt();
    clerk.clerk.boxes.clear();
    clerk.pictureOfBoxes = QStringLiteral("receipt-refused");
    receiptsClick(po->ReceivePoSheet->ReceivePoSendBtn);
    ASSERT_TRUE(waitFor([&] { return !clerk.clerk.boxes.isEmpty() && po->isEnabled(); }, 30000));
    ASSERT_FALSE(testing::Test::HasFatalFailure()); // the box showed, active, and was pictured
    // Anything more the transmit tells comes before the window is enabled again.
    QCoreApplication::processEvents();
    ASSERT_EQ(clerk.clerk.boxes.size(), 1) << clerk.clerk.boxes.join("\n---\n").toStdString();
    const QString told = clerk.clerk.boxes.first();
    EXPECT_TRUE(told.contains("order " + order)) << told.toStdString();
    for (const char* line : {"6TR1001-6TR1003", "7M1001-7M1002", "NO LINE TRKB ON ORDER 500001",
                             "NO LINE MCB ON ORDER 500001"})
        EXPECT_TRUE(told.contains(QLatin1String(line))) << line << " in " << told.toStdString();
    EXPECT_FALSE(told.contains(internal)) << told.toStdString();
    EXPECT_EQ(clerk.boxPictures.size(), 1);
    clerk.pictureOfBoxes.clear();
    EXPECT_EQ(db::Database::inventory().scalar("select count(*) from IvMaster").toInt(), batches);
    // The refused lines keep what was typed, to be corrected.
    EXPECT_EQ(db::Database::inventory()
                  .scalar("select count(*) from VuroPos where IvReceiptCount > 0 and IvTagCode in ('TRKB', 'MCB')")
                  .toInt(),
              2);

    // ---- goods received without an order: 99999999 picked by keys, five
    // passenger plates, Transmit: accepted, nothing to tell.
    receiptsPickOrder(po, "99999999");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    receiptsAddLine(po, clerk, "PASB", "4PA2001", "4PA2005", 5);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    clerk.clerk.boxes.clear();
    receiptsClick(po->ReceivePoSheet->ReceivePoSendBtn);
    // The host's answer: a batch, or a box telling the refusal.
    ASSERT_TRUE(waitFor([&] {
        return !clerk.clerk.boxes.isEmpty()
               || db::Database::inventory().scalar("select count(*) from IvMaster where IvSerialLow = '4PA2001'").toInt() == 1;
    }, 30000));
    ASSERT_TRUE(waitFor([&] { return po->isEnabled(); }));
    ASSERT_EQ(db::Database::inventory().scalar("select count(*) from IvMaster where IvSerialLow = '4PA2001'").toInt(), 1)
        << clerk.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(clerk.clerk.boxes, QStringList()) << clerk.clerk.boxes.join('|').toStdString();
    for (const char* serial : {"4PA2001", "4PA2003", "4PA2005"})
        EXPECT_EQ(db::Database::inventory().scalar("select IvStat from IvDetail where IvSerial = ?", {serial}).toString(),
                  "A")
            << serial;
    entry_keys::shoot(&form, "receipt-without-an-order");
    receiptsClick(po->ReceivePoSheet->ReceivePoExitBtn);

    // ---- the inventory: the batch shown with its five plates available.
    QTest::mouseClick(form.PaneButton("actInventory"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return TInvListForm::Instance() != nullptr && TInvListForm::Instance()->isVisible(); }));
    TInvListForm* stock = TInvListForm::Instance();
    const TQELListRows& listedBatches = *stock->InvMasterGrid->rows();
    int batch = -1;
    ASSERT_TRUE(waitFor([&] { return (batch = listedBatches.findRow("4PA2001-4PA2005", 1)) >= 0; }));
    EXPECT_EQ(listedBatches.text(batch, 2).trimmed(), "5") << "available";
    const QRect batchRect = stock->InvMasterGrid->visualRect(listedBatches.index(batch, 0));
    ASSERT_TRUE(stock->InvMasterGrid->viewport()->rect().contains(batchRect.center()));
    QTest::mouseClick(stock->InvMasterGrid->viewport(), Qt::LeftButton, {}, batchRect.center());
    const TQELListRows& items = *stock->InvDetailGrid->rows();
    ASSERT_TRUE(waitFor([&] { return items.rowCount() == 5 && items.text(0, 1) == "4PA2001"; }));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(items.text(i, 0), "Available") << i;
    entry_keys::shoot(&form, "receipt-without-an-order-in-stock");
}
