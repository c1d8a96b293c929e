// The office journey of plates in the running program, logged on as CLERK on
// the demonstration company, by clicks and keys: a purchase order of every
// plate box the order offers (kind "B") is sent to the stand-in host; the
// plates are received on the order's Receive sheet, one of them marked
// damaged; a new title registration offers each received plate class, takes
// the plate of the class typed, is sent with Alt+T and accepted; the plate
// is then transmitted in the inventory with the deal's control number and
// the damaged one never offered. Pictures of each step are kept beside the
// test program (screens/).
#include "core/config/TGlobal.h"
#include "core/forms/controls/TQELListView.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "host/workflow/transmit/TAddressDecisionForm.h"
#include "host/workflow/transmit/TCommitAbandon.h"
#include "host/workflow/transmit/TNameDecisionForm.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "inventory/windows/TInvListForm.h"
#include "inventory/windows/TfrmInventorySeriesList.h"
#include "inventory/windows/TfrmPoMain.h"
#include "inventory/windows/TfrmPoMissingDamage.h"
#include "inventory/windows/TfrmPrintPoDlg.h"
#include "platform/db/Database.h"
#include "printing/printers/TdlgPrintWithoutPrinter.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/PrinterChoiceClicks.h"
#include "printing/engine/ReportPreview.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ListRows.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include "core/forms/controls/TQELListView.h"
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;
using F = FieldId;

namespace {

// One plate box of the order and the range received of it.
struct Received {
    const char* tag;
    const char* first;
    const char* last;
    int count;
};
// Every plate box a purchase order offers, in the order the series
// dialog lists them; the multipurpose plates hold the damaged one.
const Received kBoxes[] = {{"MCB", "7M1001", "7M1005", 5},
                           {"MPVB", "5MP1001", "5MP1010", 10},
                           {"PASB", "4PA1001", "4PA1005", 5},
                           {"TRKB", "6TR1001", "6TR1005", 5}};
constexpr int kDamagedRow = 4; // 5MP1005

// The clerk of the journey: the series picked in the series dialog one after
// the other, the damaged plate marked with "D", the print dialog left, a
// title registration in the new-deal dialog, Send All, the host's answer
// committed, the state's record of the customer kept as typed, the send's
// print-outs shown on the screen and closed.
struct JourneyClerk {
    QStringList series;
    QStringList committed;
    QStringList resolved;
    QStringList others;
    printer_clicks::OptionsAnswer options;
    ProgramClerk clerk{[this](QWidget* modal, QStringList& boxes) {
        if (options(modal))
            return true;
        if (auto* pick = qobject_cast<TfrmInventorySeriesList*>(modal)) {
            if (series.isEmpty())
                return false;
            // The dialog drops its list down for the choice: the series'
            // letters typed into the open list, Return takes the series and
            // a second Return the dialog's default button.
            QComboBox* box = pick->mcbAddInventorySeries;
            if (!waitFor([box] { return box->view()->isVisible(); }, 15000)) {
                ADD_FAILURE() << "the series dialog did not drop its list down";
                return false;
            }
            typeAsClerk(box->view(), series.takeFirst());
            pressAsClerk(box->view(), Qt::Key_Return);
            if (!waitFor([box] { return !box->view()->isVisible(); }, 15000)) {
                ADD_FAILURE() << "the series list stayed open after Return";
                return false;
            }
            pressAsClerk(box, Qt::Key_Return);
            return true;
        }
        if (auto* split = qobject_cast<TfrmPoMissingDamage*>(modal)) {
            QTableWidget* grid = split->dbgMissDamage;
            const QRect cell = grid->visualRect(grid->model()->index(kDamagedRow, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            pressAsClerk(grid, Qt::Key_D);
            boxes << "damaged " + grid->item(kDamagedRow, 0)->text();
            clicks::clickButton(split->MissingDamageOkBtn);
            return true;
        }
        if (auto* print = qobject_cast<TfrmPrintPoDlg*>(modal)) {
            clicks::clickButton(print->ExitBtn);
            return true;
        }
        // No printer at this station: the send's print-outs go on the screen
        // (the question's proposal, taken with Enter), each looked at and
        // closed with Escape.
        if (auto* question = qobject_cast<TdlgPrintWithoutPrinter*>(modal)) {
            clicks::clickButton(question->btnOK);
            return true;
        }
        if (auto* preview = qobject_cast<rpt::ReportPreview*>(modal)) {
            boxes << "shown " + preview->windowTitle();
            pressAsClerk(preview, Qt::Key_Escape);
            return true;
        }
        if (ProgramClerk::NewTitleRegistration(modal) || ProgramClerk::SendAll(modal, boxes) ||
            ProgramClerk::CommitHostAnswer(modal, committed) || ProgramClerk::KeepTypedCustomer(modal, resolved))
            return true;
        const QString name = QString::fromLatin1(modal->metaObject()->className()) + ":" + modal->windowTitle();
        if (!others.contains(name))
            others << name;
        return false;
    }};
    QString said() const { return clerk.boxes.join('|') + " / " + others.join('|'); }
};

void click(QWidget* w) {
    ASSERT_TRUE(waitFor([w] { return w->isVisible() && w->isEnabled(); })) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton);
}

// Types into a line box of the order window as the clerk does: clicked,
// its text replaced key by key.
void typeInto(QLineEdit* edit, const QString& text) {
    click(edit);
    pressAsClerk(edit, Qt::Key_A, Qt::ControlModifier);
    typeAsClerk(edit, text);
}

void clickRow(QTableView* view, int row) {
    list_rows::clickIndex(view, view->model()->index(row, 0));
}

int rowOf(QTableView* view, const QString& description) {
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (view->model()->index(r, 0).data().toString() == description)
            return r;
    return -1;
}

QString itemField(const QString& serial, const char* field) {
    return db::Database::inventory()
        .scalar(QStringLiteral("select %1 from IvDetail where IvSerial = ?").arg(QLatin1String(field)), {serial})
        .toString();
}

QString seriesDescription(const QString& tag) {
    return db::Database::dbBase().scalar("select IvDescription from IvSelect where IvTagCode = ?", {tag}).toString();
}

} // namespace

TEST(PlateOrderJourneyInTheProgram, PlatesOrderedReceivedAndIssuedOnASentDeal) {
    JourneyClerk clerk;
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    // The dealer sends new deals for registration at once (one step), so an
    // accepted deal is complete: so the station's configuration says before
    // the program starts (the options keep it behind the support password).
    TGlobal().SetRegProcType_New(0);
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();
    // In the options: no receipt is printed.
    clerk.options.checks = {{"chkbxreceipt", false}};
    printer_clicks::openOptions(form);
    ASSERT_EQ(clerk.options.answered, 1);
    ASSERT_EQ(clerk.options.failed, 0);

    // ---- the order: Purchase Order in the pane, Create PO, Plates, each box.
    QTest::mouseClick(form.PaneButton("actPurchaseOrder"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return form.ChildWindow(ChildKind::PurchaseOrders) != nullptr; }));
    auto* po = qobject_cast<TfrmPoMain*>(form.ChildWindow(ChildKind::PurchaseOrders));
    ASSERT_TRUE(po);
    click(po->CreatePoBtn);
    ASSERT_TRUE(waitFor([&] { return po->PoPageControl->currentWidget() != nullptr && po->CreatePoSheet->rbType[0]->isVisible(); }));
    click(po->CreatePoSheet->rbType[0]);
    for (const Received& box : kBoxes) {
        clerk.series << box.tag;
        click(po->CreatePoSheet->CreatePoItemAddBtn);
        ASSERT_TRUE(waitFor([&] { return po->CreatePoSheet->IvDescription->text() == seriesDescription(box.tag); }))
            << box.tag << " " << clerk.said().toStdString();
        typeInto(po->CreatePoSheet->dbedOrderQty, QString::number(box.count));
        click(po->CreatePoSheet->CreatePoItemOKBtn);
    }
    entry_keys::shoot(&form, "plate-journey-order");
    click(po->CreatePoSheet->CreatePoSendToolBar);
    ASSERT_TRUE(waitFor([] {
        return db::Database::inventory().scalar("select count(*) from VuroPos").toInt() == 4;
    })) << clerk.said().toStdString();
    const QString order =
        db::Database::inventory().scalar("select max(IvDMVPoNumber) from VuroPos").toString();
    ASSERT_FALSE(order.isEmpty());
    click(po->CreatePoSheet->CreatePoExitToolBar);

    // ---- the receipt: each line's range typed; the multipurpose plates
    // split by the Missing / Damaged dialog; Transmit.
    click(po->ReceivePoBtn); // the synchronisation question answered Yes
    ASSERT_TRUE(waitFor([&] { return po->ReceivePoSheet->dbgReceiveOrderLines->isVisible() && po->isEnabled(); }));
    ASSERT_TRUE(waitFor([&] { return po->ReceivePoSheet->mcbReceivePONum->currentText() == order; }))
        << po->ReceivePoSheet->mcbReceivePONum->currentText().toStdString();
    ASSERT_TRUE(waitFor([&] { return po->ReceivePoSheet->dbgReceiveOrderLines->model()->rowCount() == 4; }));
    for (const Received& box : kBoxes) {
        const int row = rowOf(po->ReceivePoSheet->dbgReceiveOrderLines, seriesDescription(box.tag));
        ASSERT_GE(row, 0) << box.tag;
        clickRow(po->ReceivePoSheet->dbgReceiveOrderLines, row);
        ASSERT_TRUE(waitFor([&] { return po->ReceivePoSheet->dbeSeries->text() == seriesDescription(box.tag); }));
        typeInto(po->ReceivePoSheet->BegSerial, box.first);
        typeInto(po->ReceivePoSheet->EndSerial, box.last);
        typeInto(po->ReceivePoSheet->ReceiptQuantity, QString::number(box.count));
        if (QString(box.tag) == "MPVB") {
            click(po->ReceivePoSheet->MissDamBtn);
            ASSERT_TRUE(waitFor([&] { return clerk.clerk.boxes.contains("damaged 5MP1005"); })) << clerk.said().toStdString();
        } else {
            click(po->ReceivePoSheet->ReceivePoItemOkBtn);
        }
    }
    entry_keys::shoot(&form, "plate-journey-receipt");
    click(po->ReceivePoSheet->ReceivePoSendBtn);
    ASSERT_TRUE(waitFor([] {
        return db::Database::inventory().scalar("select count(*) from IvMaster where IvTagCode in ('MCB', 'MPVB', "
                                                "'TRKB') or IvSerialLow = '4PA1001'").toInt() >= 4;
    })) << clerk.said().toStdString();
    ASSERT_TRUE(waitFor([&] { return po->isEnabled(); }));
    EXPECT_EQ(itemField("5MP1005", "IvStat"), "D");
    for (const char* serial : {"7M1005", "5MP1004", "5MP1006", "4PA1005", "6TR1001"})
        EXPECT_EQ(itemField(serial, "IvStat"), "A") << serial;
    EXPECT_EQ(db::Database::inventory().scalar("select count(*) from VuroPos where IvPoNumber <> 99999999").toInt(), 0)
        << "received in full, the order's lines are settled";
    entry_keys::shoot(&form, "plate-journey-received");
    // Out of the receiving sheet and out of the window, by their Exit buttons.
    click(po->ReceivePoSheet->ReceivePoExitBtn);
    ASSERT_TRUE(waitFor([&] { return po->PoToolBar->isVisible(); }));
    click(po->ExitBtn);
    ASSERT_TRUE(waitFor([&] { return form.ChildWindow(ChildKind::PurchaseOrders) == nullptr; }));

    // ---- the deal: a new title registration typed key by key.
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.said().toStdString();
    DealSession& session = entry->session();
    FieldModel& model = session.model();
    const QString control = session.currentControl();
    entry_keys::typeKeys(entry, F::mcbOwnType, "INDIVIDUAL");
    entry_keys::typeKeys(entry, F::mcbNumOfOwners, "1");
    entry_keys::typeKeys(entry, F::edOwn1FirstMiddleCompany, "JANE");
    entry_keys::typeKeys(entry, F::edOwn1LastNameContinuation, "DOE");
    entry_keys::typeKeys(entry, F::edOwn1Street, "5 ELM ST");
    entry_keys::typeKeys(entry, F::edOwn1Zip, "21204");
    entry_keys::typeKeys(entry, F::edOwn1Soundex, "D52018473629");
    entry_keys::typeKeys(entry, F::mcbOwnershipDocType, "MANUFACTURER");
    entry_keys::typeKeys(entry, F::mcbAcquisitionType, "MARYLAND D");
    entry_keys::typeKeys(entry, F::deAcquisitionDate, plat::clock().today().toString("MMddyyyy"));
    entry_keys::typeKeys(entry, F::deDeliveryDate, plat::clock().today().toString("MMddyyyy"));
    entry_keys::typeKeys(entry, F::edVehVIN, "1HGCM82633A004352");
    entry_keys::typeKeys(entry, F::mcbVehicleType, "P");
    // Leaving the vehicle's group for its odometer, by a click into the
    // mileage (a line box, which opens nothing over the message), tells the
    // clerk of the historic registration and brings the focus back to the
    // vehicle class.
    entry_keys::click(entry, entry->binder().widget(F::edVehMileage));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return clerk.clerk.boxes.join('|').contains("eligible to be registered as a historic"); }))
        << clerk.said().toStdString();
    clicks::activate(entry->window());
    QWidget* vehicleClass = entry->binder().widget(F::mcbVehicleClass);
    ASSERT_TRUE(waitFor(
        [&] { return vehicleClass->hasFocus() || vehicleClass->isAncestorOf(QApplication::focusWidget()); }));
    entry_keys::typeKeys(entry, F::mcbVehStatus, "A");
    entry_keys::typeKeys(entry, F::edVehMileage, "12");
    entry_keys::typeKeys(entry, F::edVehTemporaryTag, "T123456");
    entry_keys::typeKeys(entry, F::deOdometerDate, plat::clock().today().toString("MMddyyyy"));
    entry_keys::typeKeys(entry, F::mcbLienNames, "N");

    // Tag/Sticker: each received plate class is offered and takes its own
    // plate (the one before given back); the multipurpose plate stays.
    entry_keys::typeKeys(entry, F::mcbPlateTagCode, "N");
    QStringList codes;
    for (const QString& item : model.items(F::mcbTagStickerNewVehicleClass))
        codes << item.section('|', 1);
    EXPECT_EQ(codes, (QStringList{"MCB", "MPVB", "PASB", "TRKB"}));
    const struct {
        const char* tag;
        const char* plate;
    } takes[] = {{"MCB", "7M1001"}, {"TRKB", "3DM1001"}, {"PASB", "2DM1001"}, {"MPVB", "5MP1001"}};
    QString before;
    for (const auto& take : takes) {
        entry_keys::typeKeys(entry, F::mcbTagStickerNewVehicleClass, take.tag);
        ASSERT_EQ(model.code(F::mcbTagStickerNewVehicleClass), take.tag);
        EXPECT_EQ(model.text(F::edTagStickerNewTagNumber), take.plate) << clerk.said().toStdString();
        EXPECT_EQ(itemField(take.plate, "IvStat"), "V") << take.plate;
        EXPECT_EQ(itemField(take.plate, "IvControlID"), control) << take.plate;
        if (!before.isEmpty()) {
            EXPECT_EQ(itemField(before, "IvStat"), "A") << before.toStdString();
        }
        before = take.plate;
    }
    const QString sticker = session.snapshot().Sticker.str();
    EXPECT_FALSE(sticker.isEmpty());
    entry_keys::shootField(entry, F::mcbTagStickerNewVehicleClass, "plate-journey-deal");

    // Alt+T: sent, the host's answer committed, accepted.
    QWidget* classBox = entry->binder().widget(F::mcbTagStickerNewVehicleClass);
    entry_keys::focus(entry, classBox);
    ASSERT_FALSE(HasFatalFailure());
    pressAsClerk(classBox, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&control] { return RunningProgram::regt(control, "TransactionStatus") == "T"; }, 30000))
        << RunningProgram::regt(control, "TransactionStatus").toStdString() << " " << clerk.said().toStdString();
    EXPECT_EQ(clerk.committed, QStringList{"5MP1001/" + sticker});
    EXPECT_EQ(RunningProgram::regt(control, "Plate"), "5MP1001");

    // The plate transmitted with the deal's number; the damaged one never offered.
    EXPECT_EQ(itemField("5MP1001", "IvStat"), "T");
    EXPECT_EQ(itemField("5MP1001", "IvControlID"), control);
    EXPECT_EQ(itemField(sticker, "IvStat"), "T");
    EXPECT_EQ(itemField("5MP1005", "IvStat"), "D");
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; }));
    // The inventory window shows the plate transmitted with its deal.
    QTest::mouseClick(form.PaneButton("actInventory"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return TInvListForm::Instance() != nullptr; }));
    TInvListForm* stock = TInvListForm::Instance();
    const int batch = list_rows::rowWithText(stock->InvMasterGrid, "5MP1001-5MP1004", 1);
    ASSERT_GE(batch, 0);
    ASSERT_TRUE(list_rows::clickRow(stock->InvMasterGrid, batch));
    ASSERT_TRUE(waitFor([&] {
        return stock->InvDetailGrid->rows()->rowCount() == 4 && stock->InvDetailGrid->rows()->text(0, 1) == "5MP1001";
    }));
    EXPECT_EQ(stock->InvDetailGrid->rows()->text(0, 0), "Transmitted");
    EXPECT_EQ(stock->InvDetailGrid->rows()->text(0, 2), control);
    entry_keys::shoot(&form, "plate-journey-inventory");
}
