// Estimate Fees in the running program: a 60-day tag deal opened from the
// registration list on the demonstration company, completed by the clerk's
// typing, the clerk asks for an estimate as a new issue, the host's fees are
// shown ("Fee Estimation", amounts in dollars and cents) and closed, and the
// deal is a 60-day tag again with the clerk's values, the host's answer in
// its message lines and the window back. Pictures of the dialog, the fees
// and the window are kept beside the test program (screens/).
#include "core/MainWindowServices.h"
#include "core/data/TCompany.h"
#include "core/forms/TCurrencyEdit.h"
#include "core/forms/TMapComboBox.h"
#include "core/forms/TValControlItem.h"
#include "core/forms/TValControlList.h"
#include "core/forms/TValGroup.h"
#include "core/forms/TValMasterGroup.h"
#include "entry/model/EntryValidation.h"
#include "entry/ui/FieldBinder.h"
#include "entry/model/DealSession.h"
#include "entry/model/RegEntryController.h"
#include "entry/ui/FeeEstimateAction.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/TCommitAbandon.h"
#include "host/workflow/TTempTagFrm.h"
#include "host/workflow/TfrmReglist.h"
#include "platform/db/Database.h"
#include "tests/shell/ProgramClerk.h"
#include "tests/shell/RunningProgram.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A 60-day tag deal as the temporary-tag loader keeps it: no gross weight
// edit and no temporary tag number of the vehicle page.
void addFeeDeal(const QString& control) {
    RunningProgram::addDeal({
        {"Control", control},       {"StateCode", "MD01"},     {"TransactionStatus", "I"}, {"TransType", "PEND"},
        {"PlateTagCode", "X"},      {"RegMonths", "24"},       {"VehEmptyWeight", "3200"}, {"VehGrossWeight", "3700"},
        {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},  {"VehMake", "TOYT"},        {"VehType", "P"},
        {"Lease2Character", "BLK"}, {"Own1Type", "I"},         {"OwnNames", "1"},          {"Own1LastName", "BELL"},
        {"Own1FirstName", "JANE"},  {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},    {"OwnState", "MD"},
        {"OwnZIP", "21204"},        {"LienNames", "N"},        {"Cost", "2450000"},        {"TradeAmount", "300000"},
        {"LocalTax", "5000"},       {"Own1ID", "19800101"},     {"OwnSupp1", "B400"},      {"Own1TimeState", "MD"},
        {"LienA2MiddleName", "20260501"}, {"VehModel", "CAMRY"}, {"VehGVW", "4500"},
        {"VehOdom", "12"},          {"LeaseMailState", "MD"},  {"ExtraTax", "PRIVATE"},
        {"VehBody", "4D"},          {"VehFuel", "G"},           {"OwnExempt", "P"},        {"VehicleClass", "A"},
        {"VehOdomStatus", "A"},     {"VehicleStatus", "N"}});
}

QString feeScreens() {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder;
}

// The clerk picks the item with `code` in `box`.
void choose(TMapComboBox* box, const QString& code) {
    box->SelectCode(code);
    emit box->changed();
}

// The fields that keep a deal from being complete (for a failure's message).
QString invalidFields(DealSession& session) {
    QStringList names;
    for (const QString& group : EntryValGroups::groupNames()) {
        TValGroup* g = session.groups().group(group);
        if (!g || g->Valid())
            continue;
        for (int i = 0; i < FieldCount; ++i) {
            TValControlItem* item = session.groups().item(FieldId(i));
            bool member = false;
            for (int k = 0; k < g->Controls().Count(); ++k)
                member = member || g->Controls()[k] == item;
            if (item && member && !item->Valid())
                names << group + ":" + ControlRegistry::nameOf(FieldId(i)) + "[" + session.model().storage(FieldId(i))
                             + "]";
        }
    }
    return names.join(' ');
}

// The clerk types `text` into a field of the window, on its page.
void feeTypeInto(RegEntryWindow* entry, FieldId id, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(entry->binder().widget(id));
    ASSERT_TRUE(edit) << ControlRegistry::nameOf(id).toStdString();
    QWidget* sheet = entry->sheet(ControlRegistry::def(id).page);
    ASSERT_TRUE(sheet);
    entry->RegEntryPageControl->setCurrentWidget(sheet->parentWidget()->parentWidget());
    QTest::qWait(20);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

} // namespace

TEST(FeeEstimateInTheProgram, TempTagDealIsEstimatedAsNewIssueAndStaysATempTag) {
    int dialogs = 0;
    int fees = 0;
    bool okEnabled = false;
    QMap<QString, QString> shownFees;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (auto* d = dynamic_cast<TTempTagFrm*>(modal)) {
            if (dialogs++ > 0)
                return false;
            // A new issue for 24 months with the plate and sticker the dealer holds.
            choose(d->mcbPlateTagCode, "N");
            choose(d->mcbRegistrationPeriod, "24");
            d->mcbTagStickerNewVehicleClass->setCurrentIndex(0);
            emit d->mcbTagStickerNewVehicleClass->changed();
            choose(d->mcbVehGVW, "3700");
            d->edtPlate->setText("1AB0001");
            d->edtSticker->setText("S0000001");
            d->ceCost->SetCents(2500000);
            d->RecheckControl(d->ceCost);
            QTest::qWait(50);
            d->grab().save(feeScreens() + "fee-estimate-dialog.png");
            okEnabled = d->btnOk->isEnabled();
            boxes << d->windowTitle();
            (okEnabled ? d->btnOk : d->btnCancel)->click();
            return true;
        }
        if (auto* c = dynamic_cast<TCommitAbandon*>(modal)) {
            if (fees++ > 0)
                return false;
            QTest::qWait(100);
            c->grab().save(feeScreens() + "fee-estimate-fees.png");
            boxes << c->windowTitle();
            for (auto it = c->fees.begin(); it != c->fees.end(); ++it)
                if (it.value()->isVisible())
                    shownFees.insert(it.key(), it.value()->text().trimmed());
            c->reject();
            return true;
        }
        return false;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const auto regt = RunningProgram::regt;

    addFeeDeal("X0000001");
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    list->RefreshList();
    list->SelectControls({"X0000001"});
    ASSERT_EQ(list->SelectedCount(), 1) << clerk.boxes.join('|').toStdString();
    list->actOpenExecute();
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() == 1; }));
    RegEntryWindow* entry = RegEntryWindow::Instance();
    ASSERT_EQ(entry->session().currentControl(), "X0000001");

    // The clerk completes the deal by typing: the combined weight and the
    // tag being transferred; each field is checked again as it changes.
    feeTypeInto(entry, FieldId::edTempTagtransferSticker, "S0000009");
    feeTypeInto(entry, FieldId::edVINforTempTagTransfer, "2T1BURHE0JC054321");
    entry->RegEntryPageControl->setCurrentIndex(0);
    QTest::qWait(50);

    FeeEstimateAction* action = FeeEstimateAction::of(entry);
    ASSERT_TRUE(action);
    auto* button = entry->SheetToolBar->findChild<QToolButton*>("btnEstimatedFees");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "Estimate Fees");
    ASSERT_TRUE(waitFor([&] { return button->isEnabled(); }, 5000))
        << "status " << entry->session().snapshot().TransactionStatus.str().toStdString() << " invalid: "
        << invalidFields(entry->session()).toStdString();

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return fees == 1 || (dialogs == 1 && !okEnabled); }));
    EXPECT_TRUE(okEnabled) << "the dialog's OK stayed disabled";
    ASSERT_TRUE(waitFor([&] { return entry->SheetToolBar->isEnabled() && !entry->controller().hostBusy(); }));
    QTest::qWait(100);
    program.form().grab().save(feeScreens() + "fee-estimate-result.png");

    EXPECT_EQ(clerk.boxes.filter("Fee Estimation").size(), 2) << clerk.boxes.join('|').toStdString();
    // The demonstration schedule for a new issue of 24 months up to 3700 lb:
    // title 100.00, registration 135.00, lien 20.00, in all 255.00; the
    // estimate's local tax of 1200.00.
    EXPECT_EQ(shownFees.value("edTitleFee"), "100.00");
    EXPECT_EQ(shownFees.value("edReg"), "135.00");
    EXPECT_EQ(shownFees.value("edLien"), "20.00");
    EXPECT_EQ(shownFees.value("edTotalFee"), "255.00");
    EXPECT_EQ(shownFees.value("edExciseTax"), "1200.00");
    // Still a 60-day tag, not sent, with the clerk's values and the host's
    // answer in its message lines.
    EXPECT_EQ(regt("X0000001", "PlateTagCode"), "X");
    EXPECT_EQ(regt("X0000001", "TransType"), "PEND");
    EXPECT_EQ(regt("X0000001", "TransactionStatus"), "N"); // complete, unsent
    EXPECT_EQ(regt("X0000001", "Own1TimeState"), "MD");
    EXPECT_EQ(regt("X0000001", "Cost"), "2500000");
    // A 60-day tag carries no excise tax: the page's estimate is 0.
    EXPECT_EQ(regt("X0000001", "LocalTax"), "0");
    EXPECT_EQ(regt("X0000001", "Plate"), "1AB0001");
    EXPECT_EQ(regt("X0000001", "LienA1MiddleName"), "");
    EXPECT_EQ(regt("X0000001", "Msg1").mid(4, 1), "D") << regt("X0000001", "Msg1").toStdString();
    // The clerk reads the host's line below the pages; the data line stays hidden.
    auto* messages = entry->findChild<QListWidget*>("MessagesListBox");
    ASSERT_TRUE(messages);
    ASSERT_EQ(messages->count(), 1);
    EXPECT_EQ(messages->item(0)->text().trimmed(), "PRELIMINARY ACCEPTED - TOTAL CUSTOMER FEES 255.00");
    EXPECT_FALSE(program.host().store().deal(ActiveCompany->QELCode, "X0000001").has_value());
    EXPECT_EQ(entry->session().snapshot().PlateTagCode.str(), "X");
    EXPECT_TRUE(entry->RegEntryToolBar->isEnabled());
    EXPECT_EQ(button->isEnabled(), entry->session().model().enabled(FieldId::btnEstimatedFees));

    entry->close();
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; }));
}
