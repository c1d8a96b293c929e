// Transmit runs in the running program through the stand-in host, on real
// tables, started from the registration list by the clerk's clicks and keys
// (rows picked by clicks, Transmit by Alt+T, "Transmit Options" by Alt+A, the
// commit dialog answered by Enter) with the host's faults set in the
// stand-in's rules file: four deals of which the host leaves the second's
// real transaction unanswered and refuses the third's after the commit end
// with the first and fourth complete on their own plates and the other two
// exactly as before the run (the refused one's message lines holding the
// host's words), named in one box and counted apart; sent again, every plate
// in the host's store belongs to one deal. A refusal by the host's error text
// after the commit counts as refused and leaves the host's words in the deal
// and on the entry form. A commit cancelled in a Send All prints nothing for
// its deal and the run's box names it as cancelled. Each deal keeps its
// own messages; the sticker lands where the commit dialog and the list read
// it and an abandoned commit gives its items back; a character the host
// cannot receive is refused where the clerk types it; Reports >
// Registration's "Reg Card" opens the card in the program's own viewer; a
// two-step deal says, in the list and on the entry form, that a second
// Transmit completes it. A click into the entry form during every question
// of a Transmit of three deals leaves every deal's rows whole, each as the
// same Transmit without the clicks leaves it.
// Pictures of the list at 1366x768 are kept beside the test program
// (screens/).
#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "entry/ui/EntryTransmitAction.h"
#include "entry/ui/FieldBinder.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/exchange/HostSettings.h"
#include "host/standin/HostStore.h"
#include "host/standin/StandInDealAnswers.h"
#include "host/workflow/reglist/RegListRules.h"
#include "host/workflow/transmit/TCommitAbandon.h"
#include "host/exchange/TParse.h"
#include "host/workflow/reglist/TRegListReports.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "inventory/stock/TInvDM.h"
#include "platform/db/Database.h"
#include "tests/common/ClerkTyping.h"
#include "tests/support/HostTestRows.h"
#include "tests/common/FakePrinterCatalogue.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/PrinterChoiceClicks.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/StatusLineWatch.h"

#include <QDir>
#include <QHash>
#include <QMap>
#include <QMessageBox>
#include <QRegularExpression>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QListWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <poppler-qt6.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

namespace {

// A complete deal whose last send got no answer (V, shown "Reserved"):
// ready to send.
void addDeal(const QString& control, const QString& last, const QList<std::pair<QString, QString>>& more = {}) {
    QList<std::pair<QString, QString>> values{
        {"Control", control},         {"StateCode", "MD01"},  {"TransactionStatus", "V"}, {"TransType", "REGT"},
        {"PlateTagCode", "N"},        {"RegMonths", "24"},    {"VehEmptyWeight", "3200"},
        {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"}, {"VehMake", "TOYT"},        {"VehType", "P"},
        {"Lease2Character", "BLK"},   {"Own1Type", "I"},      {"OwnNames", "1"},          {"Own1LastName", last},
        {"Own1FirstName", "JANE"},    {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"}, {"OwnState", "MD"},
        {"OwnZIP", "21204"},          {"LienNames", "N"},
        {"NotaryDate", fixture_dates::storedTagDelivery()}};
    for (const auto& v : more) {
        values.removeIf([&](const auto& p) { return p.first == v.first; });
        values.append(v);
    }
    RunningProgram::addDeal(values);
}

QString transmitStockStatus(const QString& serial) {
    return db::Database::inventory().scalar("select IvStat from IvDetail where IvSerial = ?", {serial}).toString();
}

// The rules file of the stand-in host, as a tester writes it.
void transmitHostRules(RunningProgram& program, const QString& text) {
    testing_support::writeFile(program.root() + "/host/" + HostStandIn::RulesFileName, text.toUtf8());
}

// A deal's stored row (RunningProgram::regtRow) with its message lines
// Msg1..Msg10 holding `lines` and nothing else.
QStringList withMessageLines(QStringList row, const QStringList& lines) {
    for (QString& field : row)
        for (int i = 10; i >= 1; --i)
            if (const QString name = QString("Msg%1=").arg(i); field.startsWith(name)) {
                field = name + lines.value(i - 1);
                break;
            }
    return row;
}

QString transmitPdfText(const QByteArray& pdf) {
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(pdf);
    if (!doc || doc->numPages() < 1) return {};
    return doc->page(0)->text(QRectF()).simplified();
}

} // namespace

// Four deals from the list: the host leaves A0000002's real transaction
// unanswered and refuses A0000003's after the clerk's commit. A0000001 and
// A0000004 are complete with their own plates (A0000004's from the dealer's
// stock, now transmitted); A0000002 and A0000003 are field by field as
// before the run (A0000003's stock plate still reserved to it, nothing of
// the host's kept); one box names both with the host's reasons and the
// status line counts 2 sent, 1 refused, 1 failed. Sent again without the
// faults both finish, and in the host's store read after the program ended
// every plate belongs to one deal.
TEST(TransmitRunInTheProgram, AnUnansweredAndARefusedRealSendLeaveTheirDealsAsBefore) {
    QStringList committed;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        return list_keys::answerTransmitDialogs(modal, boxes, [&](TCommitAbandon* dialog) {
            committed << dialog->edPlate->text();
            return true;
        });
    });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    // Two plates of the dealer's stock, reserved to A0000003 and A0000004,
    // and the four deals: written before the start, as earlier days left them.
    QHash<QString, TInvInfo> stock;
    ASSERT_TRUE(program.startAfter([&stock] {
        TInvDM inventory;
        const int pas = inventory.PlateSeriesId("PAS");
        ASSERT_GT(pas, 0);
        inventory.AddSeriesBatch(pas, "1AB1000", "1AB1001", 2);
        for (const QString& control : {"A0000003", "A0000004"}) {
            TInvInfo plate;
            plate.InUse = true;
            plate.SeriesId = pas;
            ASSERT_TRUE(inventory.ReserveInfo(plate, false));
            stock.insert(control, plate);
        }
        addDeal("A0000001", "ABEL");
        addDeal("A0000002", "BAKER");
        addDeal("A0000003", "CLARK", {{"Plate", stock["A0000003"].Serial},
                                      {"PlateId", QString::number(stock["A0000003"].DetailId)}});
        addDeal("A0000004", "DAVIS", {{"Plate", stock["A0000004"].Serial},
                                      {"PlateId", QString::number(stock["A0000004"].DetailId)}});
    }));
    ASSERT_FALSE(testing::Test::HasFatalFailure()) << "the stock was not written";
    const QString account = ActiveCompany->QELCode;
    const QStringList before2 = RunningProgram::regtRow("A0000002"), before3 = RunningProgram::regtRow("A0000003");
    transmitHostRules(program, "rule kind=0 trans=REGT control=A0000002 action=ResultCode result=0\n"
                       "rule kind=0 trans=REGT control=A0000003 action=Overlay "
                       "payload=TransStat=1\\nMsg1=TITLE ON HOLD - SEE MVA\n");

    const QString summary =
        list_keys::transmitByKeys(program, {"A0000001", "A0000002", "A0000003", "A0000004"});
    EXPECT_EQ(summary, "Transmit: 2 sent, 1 refused (A0000003: TITLE ON HOLD - SEE MVA), 1 failed (A0000002: the "
                       "host did not answer)");
    EXPECT_EQ(committed.size(), 4) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt("A0000001", "TransactionStatus"), "T");
    EXPECT_EQ(RunningProgram::regt("A0000004", "TransactionStatus"), "T");
    EXPECT_TRUE(RunningProgram::regt("A0000001", "Plate").startsWith("2DM"));
    EXPECT_EQ(RunningProgram::regt("A0000004", "Plate"), stock["A0000004"].Serial);
    EXPECT_EQ(transmitStockStatus(stock["A0000004"].Serial), "T");
    EXPECT_EQ(RunningProgram::regtRow("A0000002"), before2);
    EXPECT_EQ(RunningProgram::regtRow("A0000003"), withMessageLines(before3, {"TITLE ON HOLD - SEE MVA"}));
    EXPECT_EQ(transmitStockStatus(stock["A0000003"].Serial), "V") << "still the deal's, as before the run";
    EXPECT_FALSE(program.host().store().deal(account, "A0000002").has_value());
    EXPECT_FALSE(program.host().store().deal(account, "A0000003").has_value());
    const QStringList boxes = clerk.boxes.filter("Transmit finished:");
    ASSERT_EQ(boxes.size(), 1) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(boxes.first(), "Transmit finished: 2 sent, 1 refused, 1 failed.\n\nRefused by the host:\nA0000003: "
                             "TITLE ON HOLD - SEE MVA\n\nFailed:\nA0000002: the host did not answer\n\nA0000003, "
                             "A0000002 are as they were before Transmit (plate, sticker, fees, reference and "
                             "status). Send them again once the reason is mended.");
    // The list after the run, as the clerk sees it.
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    entry_keys::shoot(&program.form(), "transmit-four-deals");

    // Sent again without the faults.
    QFile::remove(program.root() + "/host/" + HostStandIn::RulesFileName);
    EXPECT_EQ(list_keys::transmitByKeys(program, {"A0000002", "A0000003"}), "Transmit: 2 sent, 0 refused, 0 failed");
    EXPECT_EQ(RunningProgram::regt("A0000002", "TransactionStatus"), "T");
    EXPECT_EQ(RunningProgram::regt("A0000003", "TransactionStatus"), "T");
    EXPECT_EQ(transmitStockStatus(stock["A0000003"].Serial), "T");
    entry_keys::shoot(&program.form(), "transmit-four-deals-sent-again");
    program.stop();

    HostStore store(program.root() + "/host");
    QHash<QString, QString> owner;
    for (const HostDealRecord& d : store.deals(account)) {
        const QString plate = d.inventory.value("Plate");
        ASSERT_FALSE(plate.isEmpty()) << d.control.toStdString();
        EXPECT_FALSE(owner.contains(plate))
            << plate.toStdString() << " on " << owner.value(plate).toStdString() << " and " << d.control.toStdString();
        owner.insert(plate, d.control);
    }
    EXPECT_EQ(owner.size(), 4);
}

// The host answers the middle deal's preliminary request with an error
// text: that deal keeps the host's text as its message, the deals around it
// show their own fee lines, and the summary names it as refused.
TEST(TransmitRunInTheProgram, EachDealKeepsItsOwnMessages) {
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) { return list_keys::answerTransmitDialogs(modal, boxes); });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    addDeal("G0000001", "GRAY");
    addDeal("G0000002", "HALE");
    addDeal("G0000003", "IVES");
    transmitHostRules(program, "rule kind=0 control=G0000002 action=ErrorText payload=HOST BUSY - TRY AGAIN\n");
    EXPECT_EQ(list_keys::transmitByKeys(program, {"G0000001", "G0000002", "G0000003"}),
              "Transmit: 2 sent, 1 refused (G0000002: HOST BUSY - TRY AGAIN), 0 failed");
    EXPECT_EQ(RunningProgram::regt("G0000002", "Msg1"), "HOST BUSY - TRY AGAIN");
    for (const char* control : {"G0000001", "G0000003"}) {
        EXPECT_EQ(RunningProgram::regt(control, "TransactionStatus"), "T") << control;
        EXPECT_EQ(RunningProgram::regt(control, "Msg1").mid(4, 1), "D") << control; // its own fee line
    }
}

// The host refuses a deal's real transaction, after the clerk's commit, with
// an error text instead of a reply: the run counts it refused and names it
// with the host's words; the deal is field by field as before the run but
// for its message lines, which hold the host's text alone, and the entry
// form shows them.
TEST(TransmitRunInTheProgram, AnErrorTextAfterTheCommitIsARefusalThatKeepsTheHostsWords) {
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) { return list_keys::answerTransmitDialogs(modal, boxes); });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    addDeal("E0000001", "EDDY", {{"Msg1", "AN EARLIER LINE"}, {"Msg2", "AND ANOTHER"}});
    const QStringList before = RunningProgram::regtRow("E0000001");
    const QString words = "TITLE BRAND PENDING - CALL MVA";
    transmitHostRules(program, "rule kind=0 trans=REGT control=E0000001 action=ErrorText payload=" + words + "\n");

    const QString summary = list_keys::transmitByKeys(program, {"E0000001"});
    EXPECT_TRUE(summary.contains("1 refused (E0000001: " + words + ")")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("0 failed")) << summary.toStdString();
    const QStringList boxes = clerk.boxes.filter("Transmit finished:");
    ASSERT_EQ(boxes.size(), 1) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(boxes.first(), "Transmit finished: 0 sent, 1 refused, 0 failed.\n\nRefused by the host:\nE0000001: " +
                                 words + "\n\nE0000001 is as it was before Transmit (plate, sticker, fees, reference "
                                         "and status). Send it again once the reason is mended.");
    EXPECT_EQ(RunningProgram::regtRow("E0000001"), withMessageLines(before, {words}));
    EXPECT_FALSE(program.host().store().deal(ActiveCompany->QELCode, "E0000001").has_value());

    // Opened again, the deal shows the host's words, not "NO MESSAGES".
    RegEntryWindow* entry = entry_keys::openDeals(program, {"E0000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return entry->MessagesListBox->count() > 0; }));
    EXPECT_EQ(entry->MessagesListBox->item(0)->text().trimmed(), words);
    EXPECT_FALSE(entry->MessagesCaption->isVisible());
    entry_keys::shoot(&program.form(), "transmit-error-text-refusal");
    clicks::press(entry, Qt::Key_X, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; }));
}

// Send All of two 60-day tags, the tag printer the office printer: the clerk
// commits the first and cancels the second's commit. The first is complete
// and its tag printed; for the second nothing is printed, no box names the
// plate the host had offered it, and the run's box names it as cancelled.
TEST(TransmitRunInTheProgram, ACommitCancelledInASendAllPrintsNothingForThatDeal) {
    QStringList offered;
    printer_clicks::OptionsAnswer options;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        return options(modal) || list_keys::answerTransmitDialogs(modal, boxes, [&](TCommitAbandon* dialog) {
                   offered << dialog->edPlate->text();
                   return offered.size() == 1; // the second deal's commit is cancelled
               });
    });
    RunningProgram program;
    FakePrinterCatalogue& printers = program.printers();
    printers.addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    options.printerSlots = {1, 5};
    options.printer = "Office";
    printer_clicks::openOptions(program.form());
    ASSERT_EQ(options.answered, 1);
    options.printerSlots.clear();
    const QList<std::pair<QString, QString>> sixtyDay{{"TransactionStatus", "N"}, {"PlateTagCode", "X"},
                                                      {"Own1TimeState", "MD"},   {"LeaseMailState", "MD"},
                                                      {"PlateExpDate", fixture_dates::storedSixtyDayExpiry()},
                                                      {"OwnSupp1", "T200"},
                                                      {"VehModel", "CAMRY"}, {"VehBody", "4D"}, {"VehFuel", "G"},
                                                      {"OwnExempt", "P"}, {"ExtraTax", "PRIVATE"}};
    addDeal("X0000001", "TAGG", sixtyDay);
    addDeal("X0000002", "TOLL", sixtyDay);
    printers.clearJobs();
    clerk.boxes.clear();
    clerk.beforeBox = [](QMessageBox* box) {
        if (box->text().startsWith("Transmit finished:"))
            box->grab().save(entry_keys::screensFolder() + "transmit-cancelled-commit-summary.png");
    };

    const QString summary = list_keys::transmitByKeys(program, {"X0000001", "X0000002"});
    ASSERT_EQ(offered.size(), 2) << summary.toStdString() << clerk.boxes.join('|').toStdString();
    ASSERT_FALSE(offered[1].isEmpty());
    EXPECT_EQ(RunningProgram::regt("X0000001", "TransactionStatus"), "T");
    EXPECT_EQ(RunningProgram::regt("X0000001", "Plate"), offered[0]);
    EXPECT_EQ(RunningProgram::regt("X0000002", "Plate"), "");
    EXPECT_FALSE(program.host().store().deal(ActiveCompany->QELCode, "X0000002").has_value());

    const QStringList boxes = clerk.boxes.filter("Transmit finished:");
    ASSERT_EQ(boxes.size(), 1) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(boxes.first(), "Transmit finished: 1 sent, 0 refused, 0 failed, 1 cancelled.\n\nCancelled:\n"
                             "X0000002: its commit was cancelled: the host registered nothing and nothing was "
                             "printed for it");
    for (const QString& box : clerk.boxes) {
        EXPECT_FALSE(box.contains(offered[1])) << box.toStdString();
        EXPECT_FALSE(box.contains("temporary tag of control X0000002")) << box.toStdString();
    }
    int tags = 0;
    for (const auto& recorded : printers.jobs()) {
        const QString text = transmitPdfText(recorded.pdf);
        EXPECT_FALSE(text.contains(offered[1])) << text.toStdString();
        EXPECT_FALSE(text.contains("X0000002")) << text.toStdString();
        if (text.contains("(VR-007)")) {
            ++tags;
            EXPECT_TRUE(text.contains(offered[0])) << text.toStdString();
        }
    }
    EXPECT_EQ(tags, 1) << printers.jobs().size();
}

// The commit dialog shows the sticker the host issued; it lands in the
// deal's Lien1FirstName and in the list's sticker column. An abandoned commit
// leaves the pools as they were.
TEST(TransmitRunInTheProgram, TheStickerShowsInTheCommitDialogAndAnAbandonGivesItBack) {
    QStringList stickersShown;
    bool commit = true;
    printer_clicks::OptionsAnswer options;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        return options(modal) || list_keys::answerTransmitDialogs(modal, boxes, [&](TCommitAbandon* dialog) {
            stickersShown << dialog->edSticker->text();
            return commit;
        });
    });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    // In the options the clerk has the list show its sticker column.
    options.checks = {{"chkbxDisplayStickerColumn", true}};
    printer_clicks::openOptions(program.form());
    ASSERT_EQ(options.answered, 1);
    ASSERT_EQ(options.failed, 0);
    const QString account = ActiveCompany->QELCode;
    HostStore& store = program.host().store();
    const auto pools = [&] {
        return std::pair{store.poolRemaining(account, "Plate"), store.poolRemaining(account, "Sticker")};
    };

    const auto before = pools();
    addDeal("K0000001", "KANE");
    commit = false;
    list_keys::transmitByKeys(program, {"K0000001"});
    EXPECT_EQ(stickersShown.size(), 1);
    EXPECT_FALSE(stickersShown.value(0).isEmpty());
    EXPECT_EQ(pools(), before) << "the abandoned commit gave its plate and sticker back";
    EXPECT_EQ(RunningProgram::regt("K0000001", "Lien1FirstName"), "");

    commit = true;
    list_keys::transmitByKeys(program, {"K0000001"});
    ASSERT_EQ(stickersShown.size(), 2);
    EXPECT_EQ(stickersShown.at(1), stickersShown.at(0)) << "the sticker given back is issued again";
    EXPECT_EQ(RunningProgram::regt("K0000001", "TransactionStatus"), "T");
    EXPECT_EQ(RunningProgram::regt("K0000001", "Lien1FirstName"), stickersShown.at(1));
    EXPECT_EQ(pools(), std::pair(before.first - 1, before.second - 1));
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    bool listed = false;
    for (int r = 0; r < list->model->rowCount(); ++r)
        if (list->model->rowAt(r).control() == "K0000001") {
            listed = true;
            EXPECT_EQ(list->model->rowAt(r).columnText(rcSticker).toString(), stickersShown.at(1));
        }
    EXPECT_TRUE(listed);
}

// Reports > Registration, "Reg Card" and Display: the fetched card opens in
// the program's own PDF viewer (the companion library in the program folder).
TEST(TransmitRunInTheProgram, RegCardOpensInTheProgramsViewer) {
    QStringList viewers;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (modal->windowTitle() != "QEL - PDF") return false;
        viewers << modal->windowTitle();
        clicks::press(modal, Qt::Key_Escape);
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    addDeal("C0000009", "CARD", {{"TransactionStatus", "T"}, {"TransStat", "0R"}});
    db::Database::dbCompany().execSql("update Regt2 set CertFile = 'C0000009.pdf' where Control = 'C0000009'");
    program.host().putRemoteFile(ActiveCompany->QELCode, "C0000009.pdf", StandInDealAnswers::CardPdf("C0000009"));
    typeCommandKey(program.form(), "actRegReports"); // Reports > Registration
    ASSERT_TRUE(waitFor([] { return TfrmReglist::Instance() != nullptr; }));
    TfrmReglist* list = TfrmReglist::Instance();
    ASSERT_TRUE(waitFor([list] { return list->IsReportMode(); }));
    ASSERT_TRUE(clicks::selectByClicks(list, {"C0000009"}));
    QTest::mouseClick(list->pnlReport->tbReportTypes->widgetForAction(list->pnlReport->btnRegCard), Qt::LeftButton);
    ASSERT_EQ(list->pnlReport->PressedReportType(), RegReportType::RegCard);
    QTest::mouseClick(list->pnlReport->tbReportOptions->widgetForAction(list->pnlReport->btnDisplay), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !viewers.isEmpty(); }, 10000)) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(QFile::exists(AppPaths->DataRoot + "RegCertificates/C0000009.pdf"));
}

// Typed into the owner name, a curly apostrophe makes the field invalid and
// is named to the clerk; Transmit refuses the deal with the same words and
// nothing reaches the host.
TEST(TransmitRunInTheProgram, AnApostropheTheHostCannotReceiveIsRefusedWhereItIsTyped) {
    ProgramClerk clerk(ProgramClerk::SendAll);
    RunningProgram program;
    ASSERT_TRUE(program.start());
    addDeal("Q0000001", "BRIEN", {{"TransactionStatus", "O"}}); // ready, open to edits
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(clicks::selectByClicks(list, {"Q0000001"}));
    clicks::press(list, Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }));
    RegEntryWindow* entry = RegEntryWindow::Instance();
    auto* last = qobject_cast<QLineEdit*>(entry->binder().widget(FieldId::edOwn1LastNameContinuation));
    ASSERT_TRUE(last);
    entry_keys::focus(entry, last);
    pressAsClerk(last, Qt::Key_A, Qt::ControlModifier);
    pressAsClerk(last, Qt::Key_Delete);
    // The apostrophe as a keyboard layout with it gives it: a key with its text.
    typeAsClerk(last, "O");
    QTest::sendKeyEvent(QTest::Click, last, Qt::Key_unknown, QString(QChar(0x2019)), Qt::NoModifier);
    typeAsClerk(last, "BRIEN");
    ASSERT_EQ(last->text(), QString("O") + QChar(0x2019) + "BRIEN");
    pressAsClerk(last, Qt::Key_Tab);
    const QString said = QString::fromUtf8("\u2019 in the owner name cannot be sent; use '");
    EXPECT_EQ(last->toolTip(), said);
    program.host().clearRequests();
    clicks::press(last, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.filter(said).size() > 0; }, 10000)) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(program.host().requests().isEmpty());
    EXPECT_TRUE(RunningProgram::regt("Q0000001", "TransStat").isEmpty());
    EXPECT_TRUE(entry_keys::exitDeal(entry));
}

// The list with eight deals at 1366x768: every control number, date and
// deal type is shown whole; the picture is kept for a look.
TEST(TransmitRunInTheProgram, TheListOfEightDealsAt1366x768) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const QList<std::pair<QString, QString>> kinds{{"N", "T"}, {"X", "P"}, {"XI", "T"}, {"SR", "J"},
                                                    {"LR", "O"}, {"SI", "T"}, {"AF", "O"}, {"CP", "I"}};
    int n = 0;
    for (const auto& [kind, status] : kinds) {
        ++n;
        addDeal(QString("A000000%1").arg(n), QString("OWNER%1").arg(n),
                {{"PlateTagCode", kind}, {"TransactionStatus", status}, {"NotaryDate", QString("202612%1").arg(n + 10)},
                 {"Plate", QString("1AB000%1").arg(n)}, {"EFTAmount", QString::number(n * 12345)}});
    }
    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->model->rowCount(), 8);
    QApplication::processEvents();
    const QFontMetrics font(list->lvRegListGrid->font());
    for (int r = 0; r < 8; ++r)
        for (int column : {int(rcControl), int(rcDelivery), int(rcType)}) {
            const QString text = list->model->rowAt(r).columnText(column).toString();
            EXPECT_GE(list->lvRegListGrid->columnWidth(column), font.horizontalAdvance(text) + 4)
                << column << " " << text.toStdString();
        }
    // Every column is inside the window.
    const QHeaderView* header = list->lvRegListGrid->header();
    const int last = header->logicalIndexAt(header->length() - 1);
    EXPECT_LE(header->sectionViewportPosition(last) + header->sectionSize(last),
              list->lvRegListGrid->viewport()->width());
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    program.form().grab().save(folder + QString("registration-list-%1.png").arg(QGuiApplication::platformName()));
}

// A two-step deal (sent pending, "PEND") through the stand-in, every step a
// click or a key: the first Transmit leaves it pending with the host, and
// the list and the entry form say that a second Transmit completes it; that
// Transmit does.
TEST(TransmitRunInTheProgram, ATwoStepDealSaysItWaitsForItsSecondTransmit) {
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) {
        auto* dialog = dynamic_cast<TCommitAbandon*>(modal);
        if (!dialog || !dialog->btnOk->isEnabled()) return false;
        boxes << dialog->windowTitle();
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        return true;
    });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    addDeal("W0000001", "WAITE", {{"TransType", "PEND"}});
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    const auto rowOf = [list](const QString& control) {
        for (int r = 0; r < list->model->rowCount(); ++r)
            if (list->model->rowAt(r).control() == control) return r;
        return -1;
    };
    ASSERT_TRUE(waitFor([&] { return rowOf("W0000001") >= 0; }));
    const auto clickRowAndButton = [&](QAction* action) {
        QTreeView* grid = list->lvRegListGrid;
        const QModelIndex index = grid->model()->index(rowOf("W0000001"), 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        ASSERT_EQ(list->SelectedCount(), 1);
        QToolButton* button = nullptr;
        for (QToolButton* b : list->findChildren<QToolButton*>())
            if (b->defaultAction() == action) button = b;
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    QStatusBar* status = program.form().statusBar();

    // The first Transmit: the host keeps the deal pending.
    const StatusLineWatch firstSend(status);
    ASSERT_NO_FATAL_FAILURE(clickRowAndButton(list->actTransmit));
    ASSERT_TRUE(waitFor([&firstSend] { return firstSend.shownStartingWith("Transmit:"); }, 30000))
        << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; })) << "the accepted deal leaves the form";
    EXPECT_EQ(status->currentMessage(), "Transmit: 1 sent (W0000001 sent; send again to complete), 0 refused, 0 failed");
    EXPECT_EQ(RunningProgram::regt("W0000001", "TransactionStatus"), "P");
    EXPECT_EQ(RunningProgram::regt("W0000001", "TransType"), "REGT");
    EXPECT_EQ(RunningProgram::regt("W0000001", "TransStat"), "0P");
    ASSERT_TRUE(list->IsActiveForm() || program.registrationList());
    ASSERT_TRUE(waitFor([&] {
        const int r = rowOf("W0000001");
        return r >= 0 && list->model->rowAt(r).caption().toString() == "Pending - Transmit again to complete";
    })) << list->model->rowAt(rowOf("W0000001")).caption().toString().toStdString();
    program.form().grab().save(QCoreApplication::applicationDirPath() + "/screens/two-step-pending-list-" +
                               QGuiApplication::platformName() + ".png");

    // Opened: the form says so beside the deal's status.
    ASSERT_NO_FATAL_FAILURE(clickRowAndButton(list->actOpen));
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }));
    RegEntryWindow* entry = RegEntryWindow::Instance();
    ASSERT_TRUE(waitFor([entry] { return entry->StatusLabel->text().endsWith(" - Transmit again to complete"); }))
        << entry->StatusLabel->text().toStdString();
    // Shown whole beside the control number.
    EXPECT_TRUE(waitFor([entry] {
        return entry->StatusLabel->isVisible() && entry->StatusLabel->width() >= entry->StatusLabel->sizeHint().width()
               && entry->ReadyToGoLabel->width() >= entry->ReadyToGoLabel->sizeHint().width();
    })) << entry->StatusLabel->width() << " of " << entry->StatusLabel->sizeHint().width();
    program.form().grab().save(QCoreApplication::applicationDirPath() + "/screens/two-step-pending-entry-" +
                               QGuiApplication::platformName() + ".png");

    // The second Transmit completes it.
    const StatusLineWatch secondSend(status);
    clicks::activate(entry->window());
    pressAsClerk(entry->ControlCombo, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&secondSend] { return secondSend.shownStartingWith("Transmit:"); }, 30000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(waitFor([] { return RunningProgram::regt("W0000001", "TransactionStatus") == "T"; }))
        << RunningProgram::regt("W0000001", "TransactionStatus").toStdString() << " " << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt("W0000001", "TransStat"), "0R");
    EXPECT_EQ(status->currentMessage(), "Transmit: 1 sent, 0 refused, 0 failed");
}

namespace {

// Every deal of the company as stored, by control number: its Regt and its
// Regt2 row, each field "Name=value" in table order.
QMap<QString, QStringList> everyStoredDeal() {
    QMap<QString, QStringList> rows;
    const QString controls =
        db::Database::dbCompany().scalar("select group_concat(Control, ',') from Regt").toString();
    for (const QString& control : controls.split(',', Qt::SkipEmptyParts))
        rows.insert(control, RunningProgram::regtRow(control) + RunningProgram::regt2Row(control));
    return rows;
}

// The fields in which two stored rows of a deal differ, "Name: before -> after".
QStringList rowDifferences(const QStringList& before, const QStringList& after) {
    QStringList differ;
    for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i) {
        const QString a = before.value(i), b = after.value(i);
        if (a != b) differ << QString("%1 -> %2").arg(a, b.section('=', 1));
    }
    return differ;
}

// The stored deals after one Transmit from the entry form on a fresh data
// root, on the fixed day: the form is handed the deal it shows (not yet
// complete, so its boxes take the clerk's clicks) and three deals ready to
// send; two more deals stay in the list. Alt+T, Send All, every commit with
// Enter, the typed owner kept where the state's record differs. With
// `clickIntoTheForm` the clerk clicks into the form's Street box while each
// question of the run is up (the question keeps that click from the form)
// and again as soon as it has answered it, before the run goes on (`asked`
// gets each question's title or text). The rows as stored before the
// Transmit go to `before`, the run's summary to `summary`.
QMap<QString, QStringList> threeDealsSent(bool clickIntoTheForm, QMap<QString, QStringList>& before,
                                          QStringList& asked, QString& summary) {
    QStringList resolved;
    ProgramClerk clerk([&resolved](QWidget* modal, QStringList& boxes) {
        return list_keys::answerTransmitDialogs(modal, boxes) || ProgramClerk::KeepTypedCustomer(modal, resolved);
    });
    bool transmitting = false;
    QStringList clickedWhileAsked, clickedAfterAnswer;
    if (clickIntoTheForm) {
        clerk.whileAsked = [&](QWidget* question) {
            if (!transmitting)
                return;
            const auto* box = qobject_cast<QMessageBox*>(question);
            asked << (box ? box->text() : question->windowTitle());
            if (entry_keys::clickWhileBusy(RegEntryWindow::Instance(), FieldId::edOwn1Street))
                clickedWhileAsked << asked.last();
        };
        clerk.afterAnswer = [&](QWidget*) {
            RegEntryWindow* entry = RegEntryWindow::Instance();
            if (!transmitting || !entry)
                return;
            entry_keys::click(entry, entry->binder().widget(FieldId::edOwn1Street));
            clickedAfterAnswer << asked.value(asked.size() - 1);
        };
    }
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    if (!program.startAfter([] {
            addDeal("C0000001", "CARTER", {{"TransactionStatus", "I"}, {"OwnAddress1", "1 OAK ST"}});
            addDeal("C0000002", "DUNN", {{"OwnAddress1", "2 ELM ST"}});
            addDeal("C0000003", "ELLIS", {{"VehVIN", "3VWFE21C04M000001"}, {"OwnAddress1", "3 ASH ST"}});
            addDeal("C0000004", "FOX", {{"OwnAddress1", "4 FIR ST"}});
            addDeal("C0000005", "GRANT", {{"TransactionStatus", "T"}, {"TransStat", "0R"}, {"Plate", "2DM0001"}});
            addDeal("C0000006", "HALE", {{"OwnAddress1", "6 OAK ST"}});
        })) {
        ADD_FAILURE() << "the program did not start";
        return {};
    }
    RegEntryWindow* entry = entry_keys::openDeals(program, {"C0000001", "C0000002", "C0000003", "C0000004"});
    if (!entry) {
        ADD_FAILURE() << "the entry window did not come up: " << clerk.boxes.join('|').toStdString();
        return {};
    }
    entry_keys::focus(entry, entry->binder().widget(FieldId::edOwn1Street));
    before = everyStoredDeal();
    transmitting = true;
    summary = entry_keys::transmitByAltT(program, entry);
    transmitting = false;
    EXPECT_EQ(clickedWhileAsked, asked) << "a question came up without the form's Street box to click into";
    // Transmit Options, answered by its key (Alt+A), closes before the run's
    // first step, a moment after the answer or, on a busy machine, within
    // it: a click after it reaches no step of the run either way.
    const QRegularExpression runQuestions("^(?!Transmit Options$)");
    EXPECT_EQ(clickedAfterAnswer.filter(runQuestions), asked.filter(runQuestions))
        << "a question answered left no form to click into";
    const QMap<QString, QStringList> after = everyStoredDeal();
    program.stop();
    return after;
}

} // namespace

// A question of a Transmit run lets the windows' events run: the clerk's
// click into the entry form as the question goes has the form read the deal
// it shows, which stands the windows' deal cursor on that deal while the run
// is between two steps. The entry form shows a deal not yet complete and
// sends the three ready deals it was handed while the clerk clicks into it
// during every question of the run (Transmit Options, each commit, each
// printer prompt): every deal of the company is stored whole, every column
// of its Regt and Regt2 rows, as the same Transmit without the clicks leaves
// it on a data root of its own, and the deals the form was not handed are
// as before the Transmit.
TEST(TransmitRunInTheProgram, AClickIntoTheEntryFormDuringEveryQuestionLeavesEachDealItsOwnRows) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    QMap<QString, QStringList> before, untouchedBefore;
    QStringList asked, notAsked;
    QString summary, untouchedSummary;
    const QMap<QString, QStringList> clickedThrough = threeDealsSent(true, before, asked, summary);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const QMap<QString, QStringList> untouched = threeDealsSent(false, untouchedBefore, notAsked, untouchedSummary);
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    EXPECT_EQ(summary, "Transmit: 3 sent, 0 refused, 0 failed");
    EXPECT_EQ(untouchedSummary, summary);
    EXPECT_TRUE(asked.contains("Transmit Options")) << asked.join('|').toStdString();
    EXPECT_GE(asked.filter("Confirmation").size(), 3) << asked.join('|').toStdString();
    ASSERT_EQ(before, untouchedBefore) << "the two data roots began alike";
    EXPECT_EQ(clickedThrough.keys(), before.keys());
    for (const QString& control : before.keys()) {
        EXPECT_EQ(clickedThrough.value(control), untouched.value(control))
            << control.toStdString() << " differs from the Transmit without clicks in: "
            << rowDifferences(untouched.value(control), clickedThrough.value(control)).join("; ").toStdString();
        // The form saves the deal it shows as the Transmit begins; the
        // deals it was not handed stay as they were.
        if (control >= "C0000002" && control <= "C0000004") {
            EXPECT_NE(clickedThrough.value(control), before.value(control)) << control.toStdString();
        } else if (control != "C0000001") {
            EXPECT_EQ(clickedThrough.value(control), before.value(control))
                << control.toStdString() << " changed: "
                << rowDifferences(before.value(control), clickedThrough.value(control)).join("; ").toStdString();
        }
    }
}
