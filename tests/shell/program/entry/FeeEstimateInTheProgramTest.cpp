// Estimate Fees in the running program: a 60-day tag deal opened from the
// registration list on the demonstration company, completed by the clerk's
// typing, the clerk asks for an estimate as a new issue, the host's fees are
// shown ("Fee Estimation", amounts in dollars) and closed with the view's
// Close button, and the deal is stored exactly as before the estimate, its
// temporary tag, expiration, transfer VIN and sticker included, but for the
// host's answer in its message lines; the window is back. Pictures of the
// dialog, the fees and the window are kept beside the test program (screens/).
#include "core/MainWindowServices.h"
#include "core/data/TCompany.h"
#include "core/forms/controls/TCurrencyEdit.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/forms/validation/TValControlItem.h"
#include "core/forms/validation/TValControlList.h"
#include "core/forms/validation/TValGroup.h"
#include "core/forms/validation/TValMasterGroup.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/fields/EntryValidation.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FeeEstimateAction.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/exchange/HostRow.h"
#include "host/exchange/TParse.h"
#include "host/standin/HostStandIn.h"
#include "host/standin/StandInRecorder.h"
#include "host/workflow/dialogs/TTempTagFrm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "host/workflow/transmit/TCommitAbandon.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/ListClicks.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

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

// The clerk's pick in a list box of the dialog: a click opens its list, the
// first letters of the item are typed into the open list and Return takes it.
void feePick(QComboBox* box, const QString& letters) {
    clicks::activate(box); // as the window manager makes the window clicked into
    ASSERT_TRUE(box->isVisible() && box->isEnabled()) << box->objectName().toStdString();
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    ASSERT_TRUE(waitFor([box] { return box->view()->isVisible(); })) << box->objectName().toStdString();
    typeAsClerk(box->view(), letters);
    pressAsClerk(box->view(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([box] { return !box->view()->isVisible(); })) << box->objectName().toStdString();
}

// The clerk's typing into a line box of the dialog: clicked (unless the
// dialog opened with its keyboard there), its text selected (a money box
// selects it on entry, a plain one with Ctrl+A) and replaced key by key; left
// with Tab unless the clerk goes on with a click elsewhere (a Tab onto a list
// box drops its list down).
void feeType(QLineEdit* edit, const QString& text, bool leaveWithTab = true) {
    clicks::activate(edit);
    ASSERT_TRUE(edit->isVisible() && edit->isEnabled()) << edit->objectName().toStdString();
    // A click into the box that already has the keyboard puts the caret
    // where it lands and takes the money box's selection away.
    if (!edit->hasFocus())
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    ASSERT_TRUE(waitFor([edit] { return edit->hasFocus(); })) << edit->objectName().toStdString();
    if (qobject_cast<TCurrencyEdit*>(edit))
        ASSERT_TRUE(waitFor([edit] { return edit->hasSelectedText(); })) << edit->objectName().toStdString();
    else
        pressAsClerk(edit, Qt::Key_A, Qt::ControlModifier);
    typeAsClerk(edit, text);
    if (!leaveWithTab)
        return;
    pressAsClerk(edit, Qt::Key_Tab);
    ASSERT_TRUE(waitFor([edit] { return !edit->hasFocus(); })) << edit->objectName().toStdString();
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

// The deal's stored Regt fields, "name=value"; the host's message lines
// only `withMessages`.
QStringList feeStoredRow(const QString& control, bool withMessages) {
    db::Query q(QString::fromLatin1(db::Database::CompanyAlias));
    q.addSql(QStringLiteral("select * from Regt where Control = :c"));
    q.setParam(QStringLiteral("c"), control);
    q.open();
    QStringList row;
    if (!q.isEmpty())
        for (const QString& name : q.fieldNames())
            if (withMessages || !QRegularExpression("^Msg([1-9]|10)$").match(name).hasMatch())
                row << name + u'=' + q[name].asString();
    q.close();
    return row;
}

} // namespace

TEST(FeeEstimateInTheProgram, TempTagDealIsEstimatedAsNewIssueAndStaysAsItWas) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    int dialogs = 0;
    int fees = 0;
    bool okEnabled = false;
    bool typedOk = false;
    QString typedPrice;
    bool closeShown = false;
    QMap<QString, QString> shownFees;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (auto* d = dynamic_cast<TTempTagFrm*>(modal)) {
            if (dialogs++ > 0)
                return false;
            // A new issue for 24 months with the plate and sticker the
            // dealer holds, a price of $25,000.00, all typed by the clerk.
            // The price is left by the click on the next box.
            feeType(d->ceCost, "25000", false);
            feePick(d->mcbPlateTagCode, "NEW");
            feePick(d->mcbRegistrationPeriod, "2");
            feePick(d->mcbTagStickerNewVehicleClass,
                    d->mcbTagStickerNewVehicleClass->itemText(0).section(u'|', 0, 0).section(u' ', 0, 0));
            feePick(d->mcbVehGVW, "-");
            feeType(d->edtPlate, "1AB0001");
            feeType(d->edtSticker, "S0000001");
            typedOk = !testing::Test::HasFatalFailure();
            typedPrice = QString::number(d->ceCost->Value(), 'f', 2);
            d->grab().save(feeScreens() + "fee-estimate-dialog.png");
            okEnabled = d->btnOk->isEnabled();
            boxes << d->windowTitle();
            QTest::mouseClick(okEnabled ? d->btnOk : d->btnCancel, Qt::LeftButton);
            return true;
        }
        if (auto* c = dynamic_cast<TCommitAbandon*>(modal)) {
            if (fees++ > 0)
                return false;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(c)) << "the fees view never showed on the screen";
            c->grab().save(feeScreens() + "fee-estimate-fees.png");
            boxes << c->windowTitle();
            for (auto it = c->fees.begin(); it != c->fees.end(); ++it)
                if (it.value()->isVisible())
                    shownFees.insert(it.key(), it.value()->text().trimmed());
            closeShown = c->btnClose->isVisible() && c->btnClose->isEnabled();
            // The clerk closes the view with its button.
            if (closeShown)
                QTest::mouseClick(c->btnClose, Qt::LeftButton);
            else
                pressAsClerk(c, Qt::Key_Escape);
            return true;
        }
        return false;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const auto regt = RunningProgram::regt;

    addFeeDeal("X0000001");
    RegEntryWindow* entry = entry_keys::openDeals(program, {"X0000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(entry->session().currentControl(), "X0000001");

    // The clerk completes the deal by typing the tag being transferred and
    // keeps it: the deal as stored before the estimate.
    entry_keys::typeKeys(entry, FieldId::edTempTagtransferSticker, "S0000009");
    entry_keys::typeKeys(entry, FieldId::edVINforTempTagTransfer, "2T1BURHE0JC054321");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    const QStringList before = feeStoredRow("X0000001", false);
    EXPECT_EQ(regt("X0000001", "Plate"), "");
    EXPECT_EQ(regt("X0000001", "Lien2FirstName"), "2T1BURHE0JC054321");

    entry = entry_keys::openDeals(program, {"X0000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    entry_keys::showPage(entry, EntryPage::Owner);
    auto* button = entry->SheetToolBar->findChild<QToolButton*>("btnEstimatedFees");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "Estimate Fees");
    ASSERT_TRUE(waitFor([&] { return button->isEnabled(); }))
        << "status " << entry->session().snapshot().TransactionStatus.str().toStdString() << " invalid: "
        << invalidFields(entry->session()).toStdString();

    entry_keys::click(entry, button);
    ASSERT_TRUE(waitFor([&] { return fees == 1 || (dialogs == 1 && !okEnabled); }))
        << clerk.boxes.join('|').toStdString() << " price " << typedPrice.toStdString();
    EXPECT_TRUE(okEnabled) << "the dialog's OK stayed disabled";
    EXPECT_TRUE(typedOk) << "the dialog's boxes took the clerk's keys";
    EXPECT_EQ(typedPrice, "25000.00");
    ASSERT_TRUE(waitFor([&] { return entry->SheetToolBar->isEnabled() && !entry->controller().hostBusy(); }));
    program.form().grab().save(feeScreens() + "fee-estimate-result.png");
    // The status bar names what happened: an estimate, not a Transmit.
    EXPECT_EQ(program.form().statusBar()->currentMessage(),
              "Fee estimate of X0000001 received: the host's fees are in the deal's messages.");

    EXPECT_EQ(clerk.boxes.filter("Fee Estimation").size(), 2) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(closeShown) << "the fee view has a Close button";
    // The demonstration schedule for a new issue of 24 months up to 3700 lb:
    // title 100.00, registration 135.00, no lien fee (the deal has no lien),
    // in all 235.00; the estimate's local tax of 1200.00; money shown as
    // money.
    EXPECT_EQ(shownFees.value("edTitleFee"), "$100.00");
    EXPECT_EQ(shownFees.value("edReg"), "$135.00");
    EXPECT_EQ(shownFees.value("edLien"), "$0.00");
    EXPECT_EQ(shownFees.value("edTotalFee"), "$235.00");
    EXPECT_EQ(shownFees.value("edExciseTax"), "$1200.00");
    // The clerk reads the host's line below the pages; the data line stays hidden.
    auto* messages = entry->findChild<QListWidget*>("MessagesListBox");
    ASSERT_TRUE(messages);
    ASSERT_EQ(messages->count(), 1);
    EXPECT_EQ(messages->item(0)->text().trimmed(), "PRELIMINARY ACCEPTED - TOTAL CUSTOMER FEES 235.00");
    EXPECT_FALSE(program.host().store().deal(ActiveCompany->QELCode, "X0000001").has_value());
    EXPECT_EQ(entry->session().snapshot().PlateTagCode.str(), "X");
    EXPECT_TRUE(entry->RegEntryToolBar->isEnabled());
    EXPECT_EQ(button->isEnabled(), entry->session().model().enabled(FieldId::btnEstimatedFees));

    // Stored as before: the estimate's plate, sticker, price and expiration
    // are not the deal's; only the host's answer is new.
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    const QStringList after = feeStoredRow("X0000001", false);
    EXPECT_EQ(after, before);
    for (int i = 0; i < qMin(before.size(), after.size()); ++i)
        EXPECT_EQ(after[i], before[i]);
    EXPECT_EQ(regt("X0000001", "Plate"), "");
    EXPECT_EQ(regt("X0000001", "Lien1FirstName"), "S0000009"); // its own transfer sticker
    EXPECT_EQ(regt("X0000001", "Cost"), "2450000");
    EXPECT_EQ(regt("X0000001", "Lien2FirstName"), "2T1BURHE0JC054321");
    EXPECT_EQ(regt("X0000001", "PlateTagCode"), "X");
    EXPECT_EQ(regt("X0000001", "TransType"), "PEND");
    EXPECT_EQ(regt("X0000001", "Own1TimeState"), "MD");
    EXPECT_EQ(regt("X0000001", "LienA1MiddleName"), "");
    EXPECT_EQ(regt("X0000001", "Msg1").mid(4, 1), "D") << regt("X0000001", "Msg1").toStdString();
}

// The estimate of a renewal transfer from a passenger plate to a
// multipurpose one: the clerk picks both classes in the dialog by typing
// their codes and a blank (the code as the list shows it, padded; "A" alone
// goes on to "ABY" from the first item), the items show PASSENGER and
// MULTIPURPOSE, and the request the
// host gets carries the plate classes by their codes, the previous class
// whole in its four characters (TradePlateType "A", not "PASS").
TEST(FeeEstimateInTheProgram, ARenewalTransferEstimateCarriesThePlateClassCodes) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    QString previousShown, newShown;
    bool asked = false;
    bool okEnabled = false;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (auto* d = dynamic_cast<TTempTagFrm*>(modal)) {
            if (asked)
                return false;
            asked = true;
            const QDate ahead = plat::clock().today().addMonths(5);
            feeType(d->ceCost, "25000", false);
            feePick(d->mcbPlateTagCode, "REN");
            feePick(d->mcbRegistrationPeriod, "1");
            feeType(d->deTagStickerCurrentExpirationDate, QDate(ahead.year(), ahead.month(), 12).toString("MMddyyyy"));
            feePick(d->mcbTagStickerPreviousVehicleClass, "A ");
            feePick(d->mcbTagStickerNewVehicleClass, "M ");
            feePick(d->mcbVehGVW, "-");
            feeType(d->edtPlate, "1AB0001");
            feeType(d->edtSticker, "S0000001");
            feeType(d->edtVINOriginal, "2T1BURHE0JC054321");
            previousShown = d->mcbTagStickerPreviousVehicleClass->closedText();
            newShown = d->mcbTagStickerNewVehicleClass->closedText();
            d->grab().save(feeScreens() + "fee-estimate-renewal-transfer.png");
            okEnabled = d->btnOk->isEnabled();
            boxes << d->windowTitle();
            QTest::mouseClick(okEnabled ? d->btnOk : d->btnCancel, Qt::LeftButton);
            return true;
        }
        if (auto* c = dynamic_cast<TCommitAbandon*>(modal)) {
            QTest::mouseClick(c->btnClose, Qt::LeftButton);
            return true;
        }
        return false;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    addFeeDeal("X0000002");
    RegEntryWindow* entry = entry_keys::openDeals(program, {"X0000002"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    entry_keys::typeKeys(entry, FieldId::edTempTagtransferSticker, "S0000009");
    entry_keys::typeKeys(entry, FieldId::edVINforTempTagTransfer, "2T1BURHE0JC054321");
    auto* button = entry->SheetToolBar->findChild<QToolButton*>("btnEstimatedFees");
    ASSERT_TRUE(button);
    ASSERT_TRUE(waitFor([&] { return button->isEnabled(); })) << invalidFields(entry->session()).toStdString();
    const int sentBefore = int(program.host().requests().size());
    entry_keys::click(entry, button);
    ASSERT_TRUE(waitFor([&] { return asked && !QApplication::activeModalWidget() && !entry->controller().hostBusy(); }))
        << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(okEnabled) << "the dialog's OK stayed disabled";
    EXPECT_TRUE(previousShown.endsWith(" PASSENGER")) << previousShown.toStdString();
    EXPECT_TRUE(newShown.endsWith(" MULTIPURPOSE")) << newShown.toStdString();

    const QList<StandInRequest> requests = program.host().requests();
    ASSERT_GT(requests.size(), sentBefore) << clerk.boxes.join('|').toStdString();
    const StandInRequest& estimate = requests.last();
    EXPECT_EQ(estimate.control.trimmed(), "X0000002");
    host::MemoryRow sent = StandInRecorder::RowForKind(estimate.kind);
    TParse::ParseMessage(sent, estimate.request, quint8(estimate.kind));
    EXPECT_EQ(sent.fieldText("PlateTagCode"), "W");
    EXPECT_EQ(sent.fieldText("TradePlateType"), "A") << estimate.request.toStdString();
    ASSERT_TRUE(entry_keys::exitDeal(entry));
}
