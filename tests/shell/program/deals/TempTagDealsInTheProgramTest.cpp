// 60-day temporary tag deals in the running program on the demonstration
// company, logged on as CLERK: a new 60-day deal made from the registration
// list and typed from the keyboard (the state boxes open their state codes
// and take a state by its letters) until Estimate Fees is enabled, closed
// with Exit and its stored row read back; a 60-day deal sent to the host
// stand-in, accepted, its tag written through the "PDF file" printer
// choice, and the entry window's Print button for sent deals. Pictures of
// the pages and of the written tag are kept beside the test program
// (screens/). Also the transfer tag's inquiry through the stand-in and an
// all-terrain vehicle permit taken from the dealer's stock and given back.
#include "core/MainWindowServices.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/actions/EntryActions.h"
#include "entry/model/fields/EntryValidation.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "printing/engine/ReportPreview.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "inventory/stock/TInvDM.h"
#include "core/config/TQELApplication.h"
#include "entry/model/rules/DealSnapshot.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/HostSeamFakes.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/PrinterChoiceClicks.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;
using testing_support::settle;

using F = FieldId;

namespace {

// The clerk opens the state box's list with Alt+Down, types the state's
// letters in the open list and takes it with Enter; the texts the list
// offered are returned.
QStringList pickStateFromList(RegEntryWindow* entry, FieldId field, const QString& state) {
    entry_keys::showField(entry, field);
    auto* box = qobject_cast<QComboBox*>(entry->binder().widget(field));
    EXPECT_TRUE(box && box->isVisible() && box->isEnabled()) << ControlRegistry::nameOf(field).toStdString();
    if (!box)
        return {};
    entry_keys::focus(entry, box);
    pressAsClerk(box, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(waitFor([box] { return box->view()->isVisible(); })) << ControlRegistry::nameOf(field).toStdString();
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered << box->itemText(i);
    entry_keys::pauseBeforeTypingInto(box);
    typeAsClerk(box->view(), state);
    pressAsClerk(box->view(), Qt::Key_Return);
    if (!testing_support::waitForStep("the list of " + ControlRegistry::nameOf(field).toStdString() +
                                          " closed on Return",
                                      [box] { return !box->view()->isVisible(); }))
        return offered;
    pressAsClerk(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    return offered;
}

QString invalidTempTagFields(RegEntryWindow* entry) {
    QStringList names;
    for (FieldId id : entry->session().groups().invalidFields())
        names << ControlRegistry::nameOf(id) + "[" + entry->session().model().storage(id) + "]";
    return names.join(' ');
}

QStringList tempTagPdfs(const QString& folder) {
    return QDir(folder).entryList({"*.pdf"}, QDir::Files, QDir::Name);
}

QString tempTagPdfText(const QString& path) {
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(path));
    if (!doc)
        return {};
    QString text;
    for (int p = 0; p < doc->numPages(); ++p)
        text += std::unique_ptr<Poppler::Page>(doc->page(p))->text(QRectF()).simplified() + "\n";
    return text;
}

// A 60-day deal the stand-in accepts, its tag running 60 days from a
// delivery ten days ago.
void addSixtyDayDeal(const QString& control, const QList<std::pair<QString, QString>>& more) {
    QList<std::pair<QString, QString>> values{
        {"Control", control},        {"StateCode", "MD01"},      {"TransactionStatus", "N"}, {"TransType", "REGT"},
        {"PlateTagCode", "X"},       {"RegMonths", "24"},        {"VehEmptyWeight", "3200"}, {"VehVIN", "2T1BURHE0JC012345"},
        {"VehYear", "2018"},         {"VehMake", "TOYT"},        {"VehType", "P"},           {"Lease2Character", "BLK"},
        {"Own1Type", "I"},           {"Own1LastName", "BELL"},   {"Own1FirstName", "JANE"},  {"OwnAddress1", "5 ELM ST"},
        {"OwnCity", "TOWSON"},       {"OwnState", "MD"},         {"OwnZIP", "21204"},        {"LienNames", "N"},
        {"Own1TimeState", "MD"},     {"LeaseMailState", "MD"},
        {"PlateExpDate", fixture_dates::storedSixtyDayExpiry()}};
    for (const auto& v : more) {
        values.removeIf([&](const auto& p) { return p.first == v.first; });
        values.append(v);
    }
    RunningProgram::addDeal(values);
}

} // namespace

// A new 60-day deal typed by hand: the licence state and the state to be
// titled open the 70 shipped state codes and take MD by its letters; once
// the clerk typed what the deal needs, Estimate Fees is enabled; Exit
// stores the deal with the clerk's values.
TEST(TempTagDealsInTheProgram, ANewSixtyDayDealTypedByHandBecomesReady) {
    ProgramClerk clerk([](QWidget* modal, QStringList&) {
        if (auto* newDeal = qobject_cast<TRegNewForm*>(modal)) {
            QTest::mouseClick(newDeal->typeButtons.value(RegNew::dtTempTag60), Qt::LeftButton);
            QTest::mouseClick(newDeal->btnDone, Qt::LeftButton);
            return true;
        }
        return false;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    FieldModel& m = entry->session().model();
    ASSERT_EQ(entry->session().snapshot().PlateTagCode.str(), "X");

    auto* estimate = entry->SheetToolBar->findChild<QToolButton*>("btnEstimatedFees");
    ASSERT_TRUE(estimate);
    EXPECT_FALSE(estimate->isEnabled());

    // The owner, typed.
    entry_keys::typeKeys(entry, F::mcbOwnType, "I");
    entry_keys::typeKeys(entry, F::edOwn1FirstMiddleCompany, "JANE");
    entry_keys::typeKeys(entry, F::edOwn1LastNameContinuation, "BELL");
    const QStringList licences = pickStateFromList(entry, F::mcb60dayOwn1License, "MD");
    EXPECT_EQ(licences.size(), 70) << licences.join(' ').toStdString();
    EXPECT_TRUE(licences.contains("MD"));
    EXPECT_EQ(m.code(F::mcb60dayOwn1License), "MD");
    entry_keys::typeKeys(entry, F::edOwn1Soundex, "B123456789012");
    entry_keys::typeKeys(entry, F::edOwn1Street, "5 ELM ST");
    entry_keys::typeKeys(entry, F::edOwn1Zip, "21204");
    entry_keys::shootField(entry, F::mcb60dayOwn1License, "temp-tag-owner-page");

    // The vehicle: its type, the odometer reading's date and the state it
    // is to be titled in; last the VIN, which fills what the decoder and
    // the state's record know.
    entry_keys::typeKeys(entry, F::deOdometerDate, "12012026");
    entry_keys::typeKeys(entry, F::mcbVehicleType, "P");
    const QStringList states = pickStateFromList(entry, F::mcbStateToBeTitled, "MD");
    EXPECT_EQ(states.size(), 70);
    EXPECT_EQ(m.code(F::mcbStateToBeTitled), "MD");
    entry_keys::typeKeys(entry, F::edVehVIN, "1HGCM82633A004352");
    entry_keys::shootField(entry, F::mcbStateToBeTitled, "temp-tag-vehicle-page");

    EXPECT_TRUE(waitFor([&] { return estimate->isEnabled(); }))         << invalidTempTagFields(entry).toStdString();
    EXPECT_EQ(entry->session().snapshot().TransactionStatus.str(), "O") << "complete";

    ASSERT_TRUE(entry_keys::exitDeal(entry));
    const auto stored = [&control](const char* field) { return RunningProgram::regt(control, field); };
    EXPECT_EQ(stored("PlateTagCode"), "X");
    EXPECT_EQ(stored("Own1TimeState"), "MD");
    EXPECT_EQ(stored("LeaseMailState"), "MD");
    EXPECT_EQ(stored("Own1FirstName"), "JANE");
    EXPECT_EQ(stored("VehVIN"), "1HGCM82633A004352");
    EXPECT_EQ(stored("TransactionStatus"), "O") << "a complete new deal, stored ready as the form showed it";
}

// A 60-day deal sent to the stand-in is accepted; its tag goes to the tag
// printer, which is "PDF file" on this station: the folder is asked once
// and the written tag shows the deal's tag number and expiration. Opened in
// the entry window, a sent in-transit deal's Print button is enabled and
// drops down Full Report and Reprint Temp Tag; a sent deal whose tag was
// reprinted five times warns when shown and leaves Print disabled. The
// run's summary stays in the status line with no status panel under it.
TEST(TempTagDealsInTheProgram, ASentSixtyDayDealIsAcceptedAndItsTagWrittenAsAPdfFile) {
    QTemporaryDir out;
    int asked = 0;
    printer_clicks::OptionsAnswer options;
    QStringList committed; // the host's answers the clerk committed
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (options(modal) || ProgramClerk::SendAll(modal, boxes) || ProgramClerk::CommitHostAnswer(modal, committed))
            return true;
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return false;
        ++asked;
        answerFolderQuestion(dialog, out.path());
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    PdfFilePrinter::ForgetRunFolder();
    // The reports' and the tag printer's slots set to "PDF file" in the options.
    options.printerSlots = {1, 5};
    options.printer = "PDF file";
    printer_clicks::openOptions(program.form());
    ASSERT_EQ(options.answered, 1);
    EXPECT_EQ(options.failed, 0);

    // Both notarised and ready to send.
    const QDate delivered = fixture_dates::tagDelivery();
    addSixtyDayDeal("X0000001",
                    {{"TransactionStatus", "V"}, {"NotaryDate", fixture_dates::stored(delivered)}});
    addSixtyDayDeal("X0000003", {{"TransactionStatus", "V"}, {"PlateTagCode", "XI"},
                                 {"PlateExpDate", fixture_dates::stored(delivered.addDays(14))},
                                 {"NotaryDate", fixture_dates::stored(delivered)}});
    // Both sent from the registration list by the clerk's clicks and keys.
    ASSERT_TRUE(program.freshRegistrationList());
    const QString summary = list_keys::transmitByKeys(program, {"X0000001", "X0000003"});
    EXPECT_TRUE(summary.startsWith("Transmit: 2 sent")) << summary.toStdString();
    EXPECT_EQ(committed.size(), 2) << committed.join('|').toStdString();
    const auto regt = RunningProgram::regt;
    ASSERT_EQ(regt("X0000001", "TransactionStatus"), "T") << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(regt("X0000003", "TransactionStatus"), "T") << clerk.boxes.join('|').toStdString();
    const QString plate = regt("X0000001", "Plate");
    ASSERT_FALSE(plate.isEmpty());
    EXPECT_EQ(asked, 1);

    QString tag;
    for (const QString& file : tempTagPdfs(out.path()))
        if (tempTagPdfText(out.filePath(file)).contains("(VR-007)"))
            tag = out.filePath(file);
    ASSERT_FALSE(tag.isEmpty()) << tempTagPdfs(out.path()).join('|').toStdString() << clerk.boxes.join('|').toStdString();
    const QString text = tempTagPdfText(tag);
    EXPECT_TRUE(text.contains(plate)) << text.toStdString();
    EXPECT_TRUE(text.contains("Exp: " + fixture_dates::shown(delivered.addDays(60)))) << text.toStdString();
    EXPECT_TRUE(text.contains("2T1BURHE0JC012345")) << text.toStdString();
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(tag));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(std::unique_ptr<Poppler::Page>(doc->page(0))->renderToImage(100, 100).save(
        entry_keys::screensFolder() + "temp-tag-pdf-file.png"));

    // A sent in-transit deal and one whose tag was reprinted five times, in
    // the entry window (a sent 60-day deal opened from the list is offered
    // its conversion into a metal tag deal first).
    addSixtyDayDeal("X0000002",
                    {{"PlateTagCode", "XI"}, {"TransactionStatus", "T"}, {"Lease2Sex", "5"}, {"EmisOdom", "1"}});
    clerk.boxes.clear();
    RegEntryWindow* entry = entry_keys::openDeals(program, {"X0000002", "X0000003"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    RegEntryActionList& actions = entry->actionList();
    const auto showDeal = [&](const QString& control) {
        const int index = entry->ControlCombo->findText(control, Qt::MatchStartsWith);
        ASSERT_GE(index, 0) << control.toStdString();
        if (entry->session().currentControl() == control)
            return;
        entry_keys::press(entry, index == 0 ? Qt::Key_PageUp : Qt::Key_PageDown);
        ASSERT_TRUE(waitFor([&] { return entry->session().currentControl() == control; })) << control.toStdString();
    };
    showDeal("X0000002");
    // The box shows the two lines of the warning.
    QStringList shown = clerk.boxes;
    shown.replaceInStrings("\r", "");
    EXPECT_TRUE(shown.contains("This Transaction has 5 Reprints and Therefore\nCannot be Changed or Reprinted again."))
        << clerk.boxes.join('|').toStdString();
    EXPECT_FALSE(actions.PrintBtn->isEnabled());
    showDeal("X0000003");
    EXPECT_TRUE(actions.PrintBtn->isEnabled());
    EXPECT_TRUE(actions.actions().PrintDropDown());
    // The clerk's keys ended the run's summary with the print-outs'
    // announcements: the status line shows its panels again, whole, the bar
    // laid out again with them.
    QStatusBar* status = program.form().statusBar();
    EXPECT_TRUE(program.form().Announcements().isEmpty());
    EXPECT_EQ(status->currentMessage(), "");
    for (int panel = 0; panel < 4; ++panel)
        EXPECT_TRUE(program.form().StatusPanel(panel)->isVisible()) << "status panel " << panel << " hidden";
    entry_keys::shootField(entry, F::ed60dayTempTag, "temp-tag-sent-deal");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    PdfFilePrinter::ForgetRunFolder();
}

// The transfer tag of a 60-day deal asked about with the ".I." button: the
// state's record of tag 2DX4817 comes back through the stand-in, its answer
// is shown in preview, the plate's VIN and sticker fill the transfer fields
// and its owner's customer id the owner's; a second inquiry replaces the
// archived answer of the first.
TEST(TempTagDealsInTheProgram, TheTransferTagInquiryFillsTheTransferFields) {
    int previews = 0;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* preview = qobject_cast<rpt::ReportPreview*>(modal);
        if (!preview)
            return false;
        ++previews;
        preview->grab().save(entry_keys::screensFolder() + "temp-tag-inquiry-preview.png");
        pressAsClerk(preview, Qt::Key_Escape);
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    addSixtyDayDeal("X0000001", {{"TransactionStatus", "N"}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"X0000001"});
    ASSERT_TRUE(entry);
    FieldModel& m = entry->session().model();

    entry_keys::typeKeys(entry, F::edTagNumberForTempTag, "2DX4817");
    const auto inquire = [&] {
        auto* button = entry->findChild<QPushButton*>("btnTempTagNumberInq");
        ASSERT_TRUE(button && button->isVisible() && button->isEnabled());
        entry_keys::focus(entry, button);
        pressAsClerk(button, Qt::Key_Space);
        ASSERT_TRUE(settle());
    };
    inquire();
    EXPECT_EQ(previews, 1) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(m.text(F::edVINforTempTagTransfer), "1FAHP2E86GG100247");
    EXPECT_EQ(m.text(F::edTempTagtransferSticker), "2027 4418203");
    EXPECT_EQ(m.text(F::edOwn1Soundex), "J52018473629");
    const auto archived = [] {
        return db::Database::dbCompany()
            .scalar("select count(*) from InquiryArch where Reference = ?", {QString("X0000001T")})
            .toInt();
    };
    EXPECT_EQ(archived(), 1);
    inquire();
    EXPECT_EQ(previews, 2);
    EXPECT_EQ(archived(), 1) << "the first answer was replaced";
    entry_keys::shootField(entry, F::edVINforTempTagTransfer, "temp-tag-transfer-inquiry");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
}

// The all-terrain vehicle permit of a title-only deal, with the body styles
// and the permit stock the demonstration company ships: the permit box is
// closed to an all-terrain vehicle's body and opens when the clerk chooses
// the off-road all-terrain body; entering it offers the available permits
// with the first chosen, leaving it reserves that permit for the deal; the
// box emptied gives the permit back to stock, and the one taken again is in
// the deal's row after Exit.
TEST(TempTagDealsInTheProgram, AnAllTerrainVehiclePermitIsTakenFromStockAndGivenBack) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    const auto itemStatus = [](const QString& serial) {
        return db::Database::inventory().scalar("select IvStat from IvDetail where IvSerial = ?", {serial}).toString();
    };
    ASSERT_EQ(itemStatus("700001"), "A");

    RunningProgram::addDeal({{"Control", "L0000001"}, {"StateCode", "MD01"}, {"TransactionStatus", "I"},
                             {"TransType", "REGT"}, {"PlateTagCode", "L"}, {"VehVIN", "5Y4AM04Y47A100123"},
                             {"VehYear", "2007"}, {"VehBody", "AT"}, {"OwnExempt", "O"}, {"Own1Type", "I"},
                             {"OwnNames", "1"}, {"Own1LastName", "BELL"}, {"Own1FirstName", "JANE"}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"L0000001"});
    ASSERT_TRUE(entry);
    DealSnapshot& deal = entry->session().snapshot();
    FieldModel& model = entry->session().model();
    ASSERT_EQ(model.code(F::mcbVehicleType), "O");
    QWidget* permit = entry->binder().widget(F::cbATVPermit);
    ASSERT_TRUE(permit);
    EXPECT_FALSE(permit->isEnabled()) << "no permit for the all-terrain body of the road";

    entry_keys::typeKeys(entry, F::mcbVehBody, "OFF ROAD A");
    ASSERT_EQ(model.code(F::mcbVehBody), "OAT") << model.text(F::mcbVehBody).toStdString();
    ASSERT_TRUE(permit->isEnabled());

    // Entered and left: the first permit is the deal's, reserved.
    entry_keys::typeKeys(entry, F::cbATVPermit, "");
    EXPECT_EQ(model.items(F::cbATVPermit), (QStringList{"700001", "700002", "700003", "700004", "700005"}));
    EXPECT_EQ(deal.Sticker.str(), "700001");
    EXPECT_GT(deal.StickerId, 0);
    EXPECT_NE(itemStatus("700001"), "A");
    EXPECT_EQ(itemStatus("700002"), "A");
    entry_keys::shootField(entry, F::cbATVPermit, "temp-tag-atv-permit");

    // Emptied: back in stock, the deal without a permit.
    entry_keys::showField(entry, F::cbATVPermit);
    auto* box = qobject_cast<QComboBox*>(permit);
    ASSERT_TRUE(box);
    entry_keys::focus(entry, box);
    // The clerk rubs the number out and leaves the box.
    pressAsClerk(QApplication::focusWidget(), Qt::Key_End);
    for (int i = 0; i < 6; ++i)
        pressAsClerk(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(box->currentText(), "");
    pressAsClerk(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return deal.Sticker.str().isEmpty(); }));
    EXPECT_EQ(deal.StickerId, 0);
    EXPECT_EQ(itemStatus("700001"), "A");
    EXPECT_TRUE(clerk.boxes.filter("permit", Qt::CaseInsensitive).isEmpty()) << clerk.boxes.join('|').toStdString();

    // Taken again and kept with the deal.
    entry_keys::typeKeys(entry, F::cbATVPermit, "");
    EXPECT_EQ(deal.Sticker.str(), "700001");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt("L0000001", "VehBody"), "OAT");
    EXPECT_EQ(RunningProgram::regt("L0000001", "Lien1FirstName"), "700001") << "the sticker slot holds the permit";
    EXPECT_GT(RunningProgram::regt("L0000001", "StickerId").toInt(), 0);
    EXPECT_NE(itemStatus("700001"), "A");
}
