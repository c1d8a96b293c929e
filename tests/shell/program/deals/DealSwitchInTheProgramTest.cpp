// What belongs to one deal stays with it, in the running program on the
// demonstration company, driven only by the clerk's keys and clicks: a
// Correction begun on a 60-day tag ends when another deal is shown, so
// neither Correction nor Transmit acts on the next deal by it; the
// registration list hands the entry form only the deals marked when the
// clerk acts, whatever another window did meanwhile; a 60-day deal's
// transfer tag is kept and shown again, and asks for its type; the host's
// accepted Stolen report shows as the tag's current status and ends
// Correction and reprints; a reissue on its last allowed day moves the
// expiry on the row and on the printed tag, and a reissue the host refuses
// leaves the tag as it was issued. Pictures are kept beside the test
// program (screens/).
#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "entry/model/actions/EntryActions.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/fields/EntryValidation.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "inventory/windows/TInvListForm.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "printing/engine/ReportPreview.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/FakePrinterCatalogue.h"
#include "tests/common/ListClicks.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/StatusLineWatch.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

using testing_support::pressAsClerk;
using F = FieldId;

namespace {

// A title-and-registration deal of a new car, owner and vehicle filled in,
// not yet complete.
void switchAddTitleDeal(const QString& control) {
    RunningProgram::addDeal({{"Control", control},
                             {"TransactionStatus", "I"},
                             {"TransType", "REGT"},
                             {"PlateTagCode", "N"},
                             {"VehVIN", "1HGCM82633A004352"},
                             {"VehYear", QString::number(plat::clock().today().year())},
                             {"VehType", "A"},
                             {"VehMake", "HOND"},
                             {"VehicleStatus", "N"},
                             {"VehRecallInd", "Y"},
                             {"VehBody", "4D"},
                             {"Own1Type", "I"},
                             {"OwnNames", "1"},
                             {"Own1FirstName", "ANNA"},
                             {"Own1LastName", "BELL"},
                             {"OwnAddress1", "5 ELM ST"},
                             {"OwnCity", "TOWSON"},
                             {"OwnState", "MD"},
                             {"OwnZIP", "21204"},
                             {"OwnCounty", "BALTIMORE COUNTY"},
                             {"Own1ID", "19800101"},
                             {"LienNames", "N"},
                             {"Cost", "2450000"},
                             {"Lien1Chg", "N"}});
}

// A 60-day deal as the stand-in takes it; `more` replaces or adds fields.
void switchAddSixtyDayDeal(const QString& control, const QList<std::pair<QString, QString>>& more) {
    QList<std::pair<QString, QString>> values{{"Control", control},
                                              {"StateCode", "MD01"},
                                              {"TransactionStatus", "N"},
                                              {"TransType", "REGT"},
                                              {"PlateTagCode", "X"},
                                              {"RegMonths", "24"},
                                              {"VehEmptyWeight", "3200"},
                                              {"VehVIN", "2T1BURHE0JC012345"},
                                              {"VehYear", "2018"},
                                              {"VehMake", "TOYT"},
                                              {"VehType", "P"},
                                              {"Lease2Character", "BLK"},
                                              {"Own1Type", "I"},
                                              {"Own1LastName", "BELL"},
                                              {"Own1FirstName", "JANE"},
                                              {"OwnAddress1", "5 ELM ST"},
                                              {"OwnCity", "TOWSON"},
                                              {"OwnState", "MD"},
                                              {"OwnZIP", "21204"},
                                              {"LienNames", "N"},
                                              {"Own1TimeState", "MD"},
                                              {"LeaseMailState", "MD"},
                                              {"PlateExpDate", fixture_dates::storedSixtyDayExpiry()},
                                              {"OwnNames", "1"},
                                              {"OwnSupp1", "B400"},
                                              {"Own1ID", "19800101"},
                                              {"VehModel", "CAMRY"},
                                              {"ExtraTax", "PRIVATE"},
                                              {"VehBody", "4D"},
                                              {"VehFuel", "G"},
                                              {"OwnExempt", "P"},
                                              {"VehicleClass", "A"},
                                              {"VehOdom", "12"},
                                              {"VehOdomStatus", "A"},
                                              {"VehicleStatus", "N"},
                                              {"LienA2MiddleName", "20260501"},
                                              {"VehGVW", "4500"}};
    RunningProgram::addDeal(RunningProgram::dealWith(values, more));
}

// A complete title deal whose last send got no answer: ready to send.
void switchAddReadyDeal(const QString& control, const QString& last) {
    RunningProgram::addDeal({{"Control", control},
                             {"StateCode", "MD01"},
                             {"TransactionStatus", "V"},
                             {"TransType", "REGT"},
                             {"PlateTagCode", "N"},
                             {"RegMonths", "24"},
                             {"VehEmptyWeight", "3200"},
                             {"VehVIN", "2T1BURHE0JC012345"},
                             {"VehYear", "2018"},
                             {"VehMake", "TOYT"},
                             {"VehType", "P"},
                             {"Lease2Character", "BLK"},
                             {"Own1Type", "I"},
                             {"OwnNames", "1"},
                             {"Own1LastName", last},
                             {"Own1FirstName", "JANE"},
                             {"OwnAddress1", "5 ELM ST"},
                             {"OwnCity", "TOWSON"},
                             {"OwnState", "MD"},
                             {"OwnZIP", "21204"},
                             {"LienNames", "N"},
                             {"NotaryDate", "20261101"}});
}

int switchCorrectionRows() {
    return db::Database::dbCompany().scalar(QStringLiteral("select count(*) from RegtCorr")).toInt();
}

// The deals the stand-in was asked about, in order.
QStringList switchRequestedDeals(RunningProgram& program) {
    QStringList controls;
    for (const StandInRequest& r : program.host().requests())
        controls << r.control.trimmed();
    return controls;
}

// The deal shown after Page Up or Page Down.
void switchStep(RegEntryWindow* entry, int key, const QString& control) {
    entry_keys::press(entry, key);
    ASSERT_TRUE(waitFor([&] { return entry->session().currentControl() == control; }))
        << control.toStdString();
    QCoreApplication::processEvents();
}

// The boxes the shown deal still needs.
QString switchMissing(RegEntryWindow* entry) {
    QStringList names;
    for (FieldId id : entry->session().groups().invalidFields())
        names << ControlRegistry::nameOf(id);
    return names.join(' ');
}

// The fields whose stored values differ between two whole rows.
QString switchDifferences(const QStringList& before, const QStringList& after) {
    QStringList out;
    for (int i = 0; i < qMin(before.size(), after.size()); ++i)
        if (before[i] != after[i]) out << before[i] + " -> " + after[i].section(u'=', 1);
    return out.join("; ");
}

} // namespace

// Correction pressed on a complete 60-day tag, then Page Up to a title deal
// never sent: the button is up and off there, no deal counts as ready, and
// Alt+C stores nothing (no correction status, no kept row). Pressed again,
// then Page Down to an incomplete 60-day deal without a VIN: Alt+T finds
// nothing ready and the host hears of no deal. Every deal is stored as
// before, field by field.
TEST(DealSwitchInTheProgram, CorrectionOfOneDealEndsWhenAnotherIsShown) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    switchAddTitleDeal("A0000001");
    switchAddSixtyDayDeal("B0000001", {{"TransactionStatus", "T"},
                                       {"TransStat", "0R"},
                                       {"Plate", "T0104411"},
                                       {"OwnA2Suffix", "T0104411"}});
    switchAddSixtyDayDeal("C0000001", {{"TransactionStatus", "I"}, {"VehVIN", ""}});
    const QStringList deals{"A0000001", "B0000001", "C0000001"};
    // Both rows of every deal as stored before it was first shown.
    const auto rows = [](const QString& control) {
        return RunningProgram::regtRow(control) + RunningProgram::regt2Row(control);
    };
    QHash<QString, QStringList> before;
    for (const QString& control : deals)
        before.insert(control, rows(control));
    // Each shown and left without a key: stored as before.
    RegEntryWindow* entry = entry_keys::openDeals(program, deals);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    switchStep(entry, Qt::Key_PageDown, "B0000001");
    switchStep(entry, Qt::Key_PageDown, "C0000001");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    for (const QString& control : deals)
        EXPECT_EQ(rows(control), before.value(control))
            << control.toStdString() << ": " << switchDifferences(before.value(control), rows(control)).toStdString();

    entry = entry_keys::openDeals(program, deals);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    DealSession& session = entry->session();
    QToolButton* correction = entry->actionList().CorrectionBtn;
    ASSERT_EQ(session.currentControl(), "A0000001");
    EXPECT_FALSE(correction->isEnabled());

    switchStep(entry, Qt::Key_PageDown, "B0000001");
    ASSERT_TRUE(correction->isEnabled());
    entry_keys::press(entry, Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return correction->isChecked(); }));
    EXPECT_EQ(session.model().code(F::mcb60dayNewStatus), "8");
    EXPECT_EQ(entry->ReadyToGoLabel->text(), "1 ready to transmit") << "the tag's correction may be sent";

    switchStep(entry, Qt::Key_PageUp, "A0000001");
    EXPECT_FALSE(correction->isChecked());
    EXPECT_FALSE(correction->isEnabled());
    EXPECT_EQ(entry->ReadyToGoLabel->text(), "0 ready to transmit");
    entry_keys::shoot(entry->window(), "switch-correction-ends-on-another-deal");
    entry_keys::press(entry, Qt::Key_C, Qt::AltModifier);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(correction->isChecked());
    EXPECT_FALSE(entry->controller().inCorrection());
    EXPECT_EQ(switchCorrectionRows(), 0);
    EXPECT_EQ(RunningProgram::regt("A0000001", "TransactionStatus"), "I");

    // Pressed again on the tag, then the incomplete 60-day deal shown and sent.
    switchStep(entry, Qt::Key_PageDown, "B0000001");
    EXPECT_FALSE(correction->isChecked()) << "shown again, the tag starts without the correction";
    entry_keys::press(entry, Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return correction->isChecked(); }));
    switchStep(entry, Qt::Key_PageDown, "C0000001");
    EXPECT_FALSE(correction->isChecked());
    EXPECT_FALSE(correction->isEnabled());
    program.host().clearRequests();
    clerk.boxes.clear();
    entry_keys::press(entry, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&clerk] { return !clerk.boxes.isEmpty(); }, 10000));
    EXPECT_EQ(clerk.boxes, QStringList{"No registrations are ready to send"});
    EXPECT_TRUE(switchRequestedDeals(program).isEmpty())
        << switchRequestedDeals(program).join(' ').toStdString();

    ASSERT_TRUE(entry_keys::exitDeal(entry));
    for (const QString& control : deals)
        EXPECT_EQ(rows(control), before.value(control))
            << control.toStdString() << ": " << switchDifferences(before.value(control), rows(control)).toStdString();
    EXPECT_EQ(switchCorrectionRows(), 0);
}

// E0000002 clicked in the list, the Inventory window opened from the pane
// and closed, then only E0000003 clicked and Alt+T: the entry form holds
// E0000003 alone and only it goes to the host; E0000002 is stored as before.
TEST(DealSwitchInTheProgram, TheListHandsOverOnlyTheDealsMarkedWhenTheClerkActs) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk(
        [](QWidget* modal, QStringList& boxes) { return list_keys::answerTransmitDialogs(modal, boxes); });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    switchAddReadyDeal("E0000001", "ABEL");
    switchAddReadyDeal("E0000002", "BAKER");
    switchAddReadyDeal("E0000003", "CLARK");
    const QStringList before2 = RunningProgram::regtRow("E0000002");
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(clicks::selectByClicks(list, {"E0000002"}));

    TMainForm& form = program.form();
    QToolButton* pane = form.PaneButton("actInventory");
    ASSERT_TRUE(pane);
    ASSERT_TRUE(waitFor([pane] { return pane->isVisible() && pane->isEnabled(); }));
    QTest::mouseClick(pane, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return form.ChildWindow(ChildKind::InventoryList) != nullptr; }))
        << clerk.boxes.join('|').toStdString();
    auto* inventory = qobject_cast<TInvListForm*>(form.ChildWindow(ChildKind::InventoryList));
    ASSERT_TRUE(inventory);
    ASSERT_TRUE(waitFor([&] { return inventory->ExitBtn->isVisible() && inventory->ExitBtn->isEnabled(); }));
    QTest::mouseClick(inventory->ExitBtn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return form.ChildWindow(ChildKind::InventoryList) == nullptr; }));
    ASSERT_TRUE(waitFor([list] { return list->IsActiveForm(); }));

    ASSERT_TRUE(clicks::clickRow(list, "E0000003"));
    EXPECT_EQ(clicks::selectedDeals(list), QStringList{"E0000003"});
    program.host().clearRequests();
    QStatusBar* status = form.statusBar();
    const StatusLineWatch statusLine(status);
    clicks::press(list, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&statusLine] { return statusLine.shownStartingWith("Transmit:"); }, 60000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(status->currentMessage(), "Transmit: 1 sent, 0 refused, 0 failed");
    QStringList sent = switchRequestedDeals(program);
    sent.removeDuplicates();
    EXPECT_EQ(sent, QStringList{"E0000003"});
    EXPECT_EQ(RunningProgram::regt("E0000003", "TransactionStatus"), "T");
    EXPECT_EQ(RunningProgram::regtRow("E0000002"), before2)
        << switchDifferences(before2, RunningProgram::regtRow("E0000002")).toStdString();
    if (QPointer<RegEntryWindow> entry = RegEntryWindow::Instance()) {
        clicks::press(entry, Qt::Key_X, Qt::AltModifier);
        EXPECT_TRUE(waitFor([&entry] { return entry.isNull(); }));
    }
}

// A 60-day deal: transfer tag 2DX4817 typed and asked about with the ".I."
// button (the state's record fills the plate's sticker and VIN), then Exit.
// Without the tag's type the deal is not ready. The number, sticker and VIN
// are stored and shown again when the deal is opened; the type chosen from
// its list makes the deal ready and is stored too.
TEST(DealSwitchInTheProgram, ATransferTagIsKeptAndAsksForItsType) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk([](QWidget* modal, QStringList&) {
        auto* preview = qobject_cast<rpt::ReportPreview*>(modal);
        if (!preview) return false;
        pressAsClerk(preview, Qt::Key_Escape);
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    switchAddSixtyDayDeal("X0000001", {});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"X0000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    DealSession& session = entry->session();
    FieldModel& m = session.model();
    ASSERT_EQ(entry->ReadyToGoLabel->text(), "1 ready to transmit")
        << "ready before the transfer tag; missing " << switchMissing(entry).toStdString();

    entry_keys::typeKeys(entry, F::edTagNumberForTempTag, "2DX4817");
    auto* inquiry = entry->findChild<QPushButton*>("btnTempTagNumberInq");
    ASSERT_TRUE(inquiry);
    entry_keys::focus(entry, inquiry);
    entry_keys::press(entry, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return !m.text(F::edVINforTempTagTransfer).isEmpty(); }, 10000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(m.text(F::edVINforTempTagTransfer), "1FAHP2E86GG100247");
    EXPECT_EQ(m.text(F::edTempTagtransferSticker), "2027 4418203");
    EXPECT_TRUE(waitFor([&] { return entry->ReadyToGoLabel->text() == "0 ready to transmit"; }))
        << entry->ReadyToGoLabel->text().toStdString();
    EXPECT_TRUE(session.groups().invalidFields().contains(F::mcbTempTagTransferTagType));
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt("X0000001", "RepPlate"), "2DX4817");
    EXPECT_EQ(RunningProgram::regt("X0000001", "Plate"), "") << "the deal's own tag is the host's to issue";
    EXPECT_EQ(RunningProgram::regt("X0000001", "Lien1FirstName"), "2027 4418203");
    EXPECT_EQ(RunningProgram::regt("X0000001", "Lien2FirstName"), "1FAHP2E86GG100247");
    EXPECT_TRUE(QStringLiteral("IJ").contains(RunningProgram::regt("X0000001", "TransactionStatus")))
        << RunningProgram::regt("X0000001", "TransactionStatus").toStdString();

    entry = entry_keys::openDeals(program, {"X0000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& shown = entry->session().model();
    EXPECT_EQ(shown.text(F::edTagNumberForTempTag), "2DX4817");
    EXPECT_EQ(shown.text(F::edTempTagtransferSticker), "2027 4418203");
    EXPECT_EQ(shown.text(F::edVINforTempTagTransfer), "1FAHP2E86GG100247");
    EXPECT_EQ(entry->ReadyToGoLabel->text(), "0 ready to transmit");
    entry_keys::shootField(entry, F::edTagNumberForTempTag, "switch-transfer-tag-reopened");

    // Its type, picked by its class code, the list showing it beside its name.
    entry_keys::typeKeys(entry, F::mcbTempTagTransferTagType, "A");
    const QString type = shown.code(F::mcbTempTagTransferTagType);
    EXPECT_FALSE(type.isEmpty());
    EXPECT_TRUE(waitFor([&] { return entry->ReadyToGoLabel->text() == "1 ready to transmit"; }))
        << entry->ReadyToGoLabel->text().toStdString();
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(db::Database::dbCompany()
                  .scalar("select PlateType from Regt2 where Control = ?", {QString("X0000001")})
                  .toString(),
              type);
    EXPECT_EQ(RunningProgram::regt("X0000001", "RepPlate"), "2DX4817");
    entry = entry_keys::openDeals(program, {"X0000001"});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->session().model().code(F::mcbTempTagTransferTagType), type);
    EXPECT_EQ(entry->session().model().text(F::edTagNumberForTempTag), "2DX4817");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
}

namespace {

// The text of a PDF the printers received.
QString switchPdfText(const QByteArray& pdf) {
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::loadFromData(pdf));
    if (!doc) return {};
    QString text;
    for (int p = 0; p < doc->numPages(); ++p)
        text += std::unique_ptr<Poppler::Page>(doc->page(p))->text(QRectF()).simplified() + "\n";
    return text;
}

// The temporary tags printed so far (the tag form names itself VR-007).
QStringList switchPrintedTags(RunningProgram& program) {
    QStringList tags;
    for (const FakePrinterCatalogue::Recorded& job : program.printers().jobs())
        if (const QString text = switchPdfText(job.pdf); text.contains("(VR-007)")) tags << text;
    return tags;
}

// A complete 60-day tag the stand-in accepted: sent from the list by the
// clerk's keys, then opened from the list to be corrected (the clerk's No
// to the convert-or-correct question) and put into correction by Alt+C.
RegEntryWindow* switchCorrectSentTag(RunningProgram& program, ProgramClerk& clerk, const QString& control) {
    const QString summary = list_keys::transmitByKeys(program, {control});
    EXPECT_EQ(summary, "Transmit: 1 sent, 0 refused, 0 failed") << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt(control, "TransactionStatus"), "T");
    RegEntryWindow* entry = entry_keys::openDeals(program, {control});
    if (!entry) return nullptr;
    QToolButton* correction = entry->actionList().CorrectionBtn;
    EXPECT_TRUE(correction->isEnabled());
    entry_keys::press(entry, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(waitFor([&] { return correction->isChecked(); }));
    return entry;
}

} // namespace

// A sent 60-day tag reported stolen: Correction, New Status "Stolen" (the
// reason "Other" comes with it), the police report typed, Alt+T. The host
// accepts; the deal's current status is Stolen, shown so when it is opened
// again, and neither Correction nor Reprint Temp Tag is offered any more
// (Alt+C and Alt+G do nothing, nothing is printed).
TEST(DealSwitchInTheProgram, AnAcceptedStolenReportShowsAndEndsCorrectionAndReprints) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk(
        [](QWidget* modal, QStringList& boxes) { return list_keys::answerTransmitDialogs(modal, boxes); });
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    switchAddSixtyDayDeal("S0000001", {});
    RegEntryWindow* entry = switchCorrectSentTag(program, clerk, "S0000001");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();

    entry_keys::typeKeys(entry, F::mcb60dayNewStatus, "S");
    EXPECT_EQ(m.code(F::mcb60dayNewStatus), "5");
    EXPECT_EQ(m.code(F::mcb60dayReasonCode), "4") << "Other";
    entry_keys::typeKeys(entry, F::ed60dayPoliceReportNumber, "PR4471");
    entry_keys::typeKeys(entry, F::ed60dayPoliceJurisdiction, "BCPD");
    EXPECT_EQ(switchMissing(entry), "");
    program.printers().clearJobs();
    EXPECT_EQ(entry_keys::transmitByAltT(program, entry), "Transmit: 1 sent, 0 refused, 0 failed")
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt("S0000001", "EmisOdom"), "5");
    EXPECT_EQ(RunningProgram::regt("S0000001", "TransactionStatus"), "T");
    EXPECT_EQ(RunningProgram::regt("S0000001", "LeaseMailCity"), "PR4471");
    EXPECT_TRUE(switchPrintedTags(program).isEmpty()) << "a stolen tag is not printed again";
    if (QPointer<RegEntryWindow> open = RegEntryWindow::Instance()) {
        ASSERT_TRUE(entry_keys::exitDeal(open));
    }
    // The deal as the accepted report left it, before it is shown again.
    const QStringList before = RunningProgram::regtRow("S0000001") + RunningProgram::regt2Row("S0000001");

    // Opened again: no convert-or-correct question is left to answer for a
    // stolen tag other than the list's own; the status shows Stolen.
    entry = entry_keys::openDeals(program, {"S0000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& shown = entry->session().model();
    EXPECT_EQ(shown.text(F::mcb60dayCurrentStatus), "Stolen");
    auto* box = qobject_cast<TMapComboBox*>(entry->binder().widget(F::mcb60dayCurrentStatus));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->closedText(), "Stolen");
    EXPECT_EQ(shown.text(F::mcb60dayReasonCode), "Other") << "the reason stored with the report";
    EXPECT_EQ(shown.text(F::ed60dayPoliceReportNumber), "PR4471");
    RegEntryActionList& actions = entry->actionList();
    EXPECT_FALSE(actions.CorrectionBtn->isEnabled());
    EXPECT_FALSE(actions.actions().PrintDropDown());
    EXPECT_FALSE(actions.actions().ReprintOffered());
    entry_keys::shootField(entry, F::mcb60dayCurrentStatus, "switch-current-status-stolen");
    program.printers().clearJobs();
    entry_keys::press(entry, Qt::Key_C, Qt::AltModifier);
    entry_keys::press(entry, Qt::Key_G, Qt::AltModifier);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(actions.CorrectionBtn->isChecked());
    EXPECT_TRUE(program.printers().jobs().isEmpty());
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    const QStringList after = RunningProgram::regtRow("S0000001") + RunningProgram::regt2Row("S0000001");
    EXPECT_EQ(after, before) << switchDifferences(before, after).toStdString();
    EXPECT_EQ(switchCorrectionRows(), 0);
}

// A sent 60-day tag delivered 50 days ago expires in ten days: on this, the
// 10th day before its expiration, the clerk reissues it (Correction, New
// Status "Reissue", a reason, Alt+T). The reissue is accepted and the
// expiration moves to delivery + 91 days, on the deal's row and on the tag
// printed for it.
TEST(DealSwitchInTheProgram, AReissueOnItsTenthDayMovesTheExpiryOnTheRowAndTheTag) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk(
        [](QWidget* modal, QStringList& boxes) { return list_keys::answerTransmitDialogs(modal, boxes); });
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    const QDate today = plat::clock().today();
    const QDate delivery = today.addDays(-50);
    const auto storage = [](const QDate& d) { return d.toString("yyyyMMdd"); };
    switchAddSixtyDayDeal(
        "R0000001", {{"NotaryDate", storage(delivery)}, {"PlateExpDate", storage(delivery.addDays(60))}});
    RegEntryWindow* entry = switchCorrectSentTag(program, clerk, "R0000001");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(RunningProgram::regt("R0000001", "PlateExpDate"), storage(today.addDays(10)));
    FieldModel& m = entry->session().model();

    clerk.boxes.clear();
    entry_keys::typeKeys(entry, F::mcb60dayNewStatus, "R");
    EXPECT_EQ(m.code(F::mcb60dayNewStatus), "2") << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
    const QDate reissued = delivery.addDays(91);
    EXPECT_EQ(m.storage(F::de60dayPlateExpDate), storage(reissued));
    entry_keys::typeKeys(entry, F::mcb60dayReasonCode, "D");
    EXPECT_EQ(m.code(F::mcb60dayReasonCode), "1") << "Duplicate Title";
    EXPECT_EQ(switchMissing(entry), "");
    entry_keys::shootField(entry, F::de60dayPlateExpDate, "switch-reissue-expiry");
    program.printers().clearJobs();
    EXPECT_EQ(entry_keys::transmitByAltT(program, entry), "Transmit: 1 sent, 0 refused, 0 failed")
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt("R0000001", "PlateExpDate"), storage(reissued));
    EXPECT_EQ(RunningProgram::regt("R0000001", "EmisOdom"), "2");
    const QStringList tags = switchPrintedTags(program);
    ASSERT_EQ(tags.size(), 1) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(tags.first().contains("Exp: " + reissued.toString("MM/dd/yyyy")))
        << tags.first().toStdString();
    if (QPointer<RegEntryWindow> open = RegEntryWindow::Instance()) {
        ASSERT_TRUE(entry_keys::exitDeal(open));
    }
}

// The same reissue refused by the host: the tag keeps the expiration and
// the status it was issued with, on the row and on the screen, and nothing
// is printed.
TEST(DealSwitchInTheProgram, ARefusedReissueLeavesTheTagAsItWas) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk(
        [](QWidget* modal, QStringList& boxes) { return list_keys::answerTransmitDialogs(modal, boxes); });
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    const QDate delivery = plat::clock().today().addDays(-50);
    const auto storage = [](const QDate& d) { return d.toString("yyyyMMdd"); };
    switchAddSixtyDayDeal(
        "R0000002", {{"NotaryDate", storage(delivery)}, {"PlateExpDate", storage(delivery.addDays(60))}});
    RegEntryWindow* entry = switchCorrectSentTag(program, clerk, "R0000002");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QStringList before = RunningProgram::regtRow("R0000002");
    testing_support::writeFile(program.root() + "/host/" + HostStandIn::RulesFileName,
                               "rule kind=0 trans=REGT control=R0000002 action=Overlay "
                               "payload=TransStat=1\\nMsg1=TAG RECORD ON HOLD - SEE MVA\n");
    entry_keys::typeKeys(entry, F::mcb60dayNewStatus, "R");
    entry_keys::typeKeys(entry, F::mcb60dayReasonCode, "D");
    program.printers().clearJobs();
    const QString summary = entry_keys::transmitByAltT(program, entry);
    EXPECT_TRUE(summary.contains("1 refused"))
        << summary.toStdString() << " " << clerk.boxes.join('|').toStdString();
    const QStringList after = RunningProgram::regtRow("R0000002");
    for (const char* field :
         {"PlateExpDate", "EmisOdom", "LeaseCheck", "RetiredCode", "TransactionStatus"})
        EXPECT_EQ(RunningProgram::regt("R0000002", field),
                  before.filter(QString(field) + "=").value(0).section('=', 1))
            << field << ": " << switchDifferences(before, after).toStdString();
    EXPECT_TRUE(switchPrintedTags(program).isEmpty());
    if (QPointer<RegEntryWindow> open = RegEntryWindow::Instance()) {
        ASSERT_TRUE(entry_keys::exitDeal(open));
    }
    EXPECT_EQ(RunningProgram::regt("R0000002", "PlateExpDate"), storage(delivery.addDays(60)));
}
