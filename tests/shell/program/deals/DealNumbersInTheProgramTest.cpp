// Control numbers in the running program, by the clerk's clicks and keys in
// the registration list and its dialogs: a temporary-tag conversion to a
// number a deal holds is refused and one cancelled in its dialog changes
// nothing, and neither opens a deal; a conversion whose number another
// station takes while the host brings the tag back is refused and changes
// nothing either, and the next one converts; after Get Deals brought the
// demonstration's deals in, New offers a number no deal holds, and a number
// of an existing deal typed into it opens that deal, tells the clerk so and
// writes nothing into its row.
#include "core/data/TCompany.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/dialogs/TInqNewForm.h"
#include "host/workflow/newreg/TRegNewDeal.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "host/workflow/recovery/TTempTagConversion.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "host/exchange/TParse.h"
#include "host/standin/StandInDealAnswers.h"
#include "host/workflow/transmit/TCommitAbandon.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/RunningProgram.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

namespace {

// The list's deals with their status, as the clerk sees them.
QStringList numbersListed(TfrmReglist* list) {
    QStringList rows;
    for (int r = 0; r < list->model->rowCount(); ++r)
        rows << list->model->rowAt(r).control() + " " + list->model->rowAt(r).caption().toString();
    rows.sort();
    return rows;
}

// A box's text replaced by the clerk: clicked, selected from its start to
// its end (Home, Shift+End), typed over.
void numbersRetype(QLineEdit* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton);
    pressAsClerk(box, Qt::Key_Home);
    pressAsClerk(box, Qt::Key_End, Qt::ShiftModifier);
    typeAsClerk(box, text);
}

} // namespace

// Opening a completed 60-day tag asks "convert or correct"; Yes, and the
// number of another customer's deal typed into "Convert to Metal Tag":
// refused with the system's words, and neither that deal nor any other
// opens. Yes again and the dialog cancelled with Escape: nothing opens, the
// list and the deals are as they were, and the offered number is the next
// one again.
TEST(DealNumbersInTheProgram, ARefusedOrCancelledConversionOpensNothing) {
    QString typed; // empty: the conversion dialog is cancelled
    int conversions = 0;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* dialog = dynamic_cast<TInqNewForm*>(modal);
        if (!dialog || dialog->property("answered").toBool()) return false;
        dialog->setProperty("answered", true);
        ++conversions;
        QPointer<TInqNewForm> guard(dialog);
        const QString number = typed;
        // Its answer brings up a box of its own: answered from a timer.
        QTimer::singleShot(0, [guard, number] {
            if (!guard) return;
            if (number.isEmpty()) {
                clicks::press(guard, Qt::Key_Escape);
                return;
            }
            numbersRetype(guard->ControlBox, number);
            clicks::press(guard->ControlBox, Qt::Key_Return);
        });
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    ActiveCompany->UseAutoControl = true;
    ActiveCompany->SetNextControlNumber("A0000005");
    RunningProgram::addDeal({{"Control", "A0000001"}, {"StateCode", "MD01"}, {"TransactionStatus", "T"},
                             {"TransType", "REGT"}, {"PlateTagCode", "N"}, {"Own1LastName", "OTHER"},
                             {"Plate", "2DM0001"}, {"NotaryDate", "20261101"}});
    RunningProgram::addDeal({{"Control", "T0000007"}, {"StateCode", "MD01"}, {"TransactionStatus", "T"},
                             {"TransType", "REGT"}, {"PlateTagCode", "X"}, {"Own1LastName", "TAGG"},
                             {"Plate", "T500007"}, {"NotaryDate", "20261101"}});
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    const QStringList shown = numbersListed(list);
    const QStringList other = RunningProgram::regtRow("A0000001"), tag = RunningProgram::regtRow("T0000007");

    for (const QString& number : {QString("A0000001"), QString()}) {
        SCOPED_TRACE(number.isEmpty() ? "cancelled" : "a number a deal holds");
        typed = number;
        const int before = conversions;
        clerk.boxes.clear();
        ASSERT_TRUE(clicks::selectByClicks(list, {"T0000007"}));
        clicks::press(list, Qt::Key_O, Qt::AltModifier);
        ASSERT_TRUE(waitFor([&] { return conversions > before && QApplication::activeModalWidget() == nullptr; }))
            << clerk.boxes.join('|').toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(clerk.boxes.filter("Do you want to convert this 60 Day Temp Tag").size(), 1)
            << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(clerk.boxes.contains(TTempTagConversion::DuplicateText), !number.isEmpty())
            << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(RegEntryWindow::Instance(), nullptr) << "no deal opens";
        EXPECT_EQ(numbersListed(list), shown);
        EXPECT_EQ(RunningProgram::regtRow("A0000001"), other);
        EXPECT_EQ(RunningProgram::regtRow("T0000007"), tag);
        EXPECT_EQ(ActiveCompany->CompM1, "A0000005") << "the offered number is offered again";
    }
}

namespace {

// Every stored field of a deal in `table` ("Name=value"; empty: no row).
QStringList numbersStoredRow(const QString& table, const QString& control) {
    db::Query q(db::Database::dbCompany());
    q.setSql("select * from " + table + " where Control = :c");
    q.setParam("c", control);
    q.open();
    QStringList fields;
    if (q.isEmpty()) return fields;
    for (int i = 0; i < q.fieldCount(); ++i) fields << q.field(i).name() + "=" + q.field(i).asString();
    return fields;
}

// The stand-in host's answers to deals, with a step of another station's
// run in front of each recovery request; the plain answers come back when
// it ends.
class OtherStationDuringRecovery {
public:
    explicit OtherStationDuringRecovery(std::function<void()> step) {
        HostStandIn::setDefaultAnswerer(hmkTransaction,
                                        [step](StandInExchange& exchange, HostStore& store, QString& reply) {
                                            if (exchange.row.value("TransType").trimmed() == "RCVR") step();
                                            return StandInDealAnswers::Answer(exchange, store, reply);
                                        });
    }
    ~OtherStationDuringRecovery() { StandInDealAnswers::Install(); }
    OtherStationDuringRecovery(const OtherStationDuringRecovery&) = delete;
    OtherStationDuringRecovery& operator=(const OtherStationDuringRecovery&) = delete;
};

} // namespace

// A 60-day tag sent from the list and accepted by the host, then opened
// (Alt+O) and converted (Yes) to the number the dialog offers (Enter). While
// the host brings the tag back, another station takes that number for a deal
// of its own: the conversion is refused with the system's words, nothing
// opens, and the tag's row, its detail row and the other station's deal are
// as they were. Converted again, the dialog offers the next free number and
// the new deal opens; the tag is then marked converted.
TEST(DealNumbersInTheProgram, AConversionToANumberTakenMeanwhileChangesNothing) {
    QString offered;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (list_keys::answerTransmitDialogs(modal, boxes)) return true;
        auto* dialog = dynamic_cast<TInqNewForm*>(modal);
        if (!dialog || dialog->property("answered").toBool()) return false;
        dialog->setProperty("answered", true);
        offered = dialog->ControlBox->text();
        QPointer<TInqNewForm> guard(dialog);
        QTimer::singleShot(0, [guard] {
            if (guard) clicks::press(guard->ControlBox, Qt::Key_Return);
        });
        return true;
    });
    clerk.answerYes = "Do you want to convert this 60 Day Temp Tag";
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    ActiveCompany->UseAutoControl = true;
    ActiveCompany->SetNextControlNumber("A0000005");
    // Its tag, sent first, still runs.
    RunningProgram::addDeal({{"Control", "T0000009"}, {"StateCode", "MD01"}, {"TransactionStatus", "N"},
                             {"TransType", "REGT"},   {"PlateTagCode", "X"},  {"RegMonths", "24"},
                             {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"}, {"VehMake", "TOYT"},
                             {"VehType", "P"},        {"Lease2Character", "BLK"}, {"Own1Type", "I"},
                             {"OwnNames", "1"},       {"Own1LastName", "TAGG"}, {"Own1FirstName", "JANE"},
                             {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"}, {"OwnState", "MD"},
                             {"OwnZIP", "21204"},     {"LienNames", "N"},
                             {"NotaryDate", fixture_dates::storedTagDelivery()},
                             {"Own1TimeState", "MD"}, {"LeaseMailState", "MD"},
                             {"PlateExpDate", fixture_dates::storedSixtyDayExpiry()},
                             {"OwnSupp1", "T200"},    {"VehModel", "CAMRY"},  {"VehBody", "4D"},
                             {"VehFuel", "G"},        {"OwnExempt", "P"},     {"ExtraTax", "PRIVATE"}});
    list_keys::transmitByKeys(program, {"T0000009"});
    ASSERT_EQ(RunningProgram::regt("T0000009", "TransactionStatus"), "T") << clerk.boxes.join('|').toStdString();
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    const QStringList tag = numbersStoredRow("Regt", "T0000009"), details = numbersStoredRow("Regt2", "T0000009");
    const QString otherDeal =
        "insert into Regt (Control, TransactionStatus, TransType, Own1LastName) values (?, 'I', 'REGT', 'OTHER')";

    {
        OtherStationDuringRecovery otherStation([&] { db::Database::dbCompany().execSql(otherDeal, {offered}); });
        clerk.boxes.clear();
        clerk.beforeBox = [](QMessageBox* box) {
            if (box->text() == TTempTagConversion::DuplicateText)
                box->grab().save(entry_keys::screensFolder() + "conversion-number-taken-meanwhile.png");
        };
        ASSERT_TRUE(clicks::selectByClicks(list, {"T0000009"}));
        clicks::press(list, Qt::Key_O, Qt::AltModifier);
        ASSERT_TRUE(waitFor([&] {
            return clerk.boxes.contains(TTempTagConversion::DuplicateText) && !QApplication::activeModalWidget();
        })) << clerk.boxes.join('|').toStdString();
    }
    EXPECT_EQ(offered, "A0000005");
    EXPECT_EQ(RegEntryWindow::Instance(), nullptr) << "no deal opens";
    EXPECT_EQ(numbersStoredRow("Regt", "T0000009"), tag);
    EXPECT_EQ(numbersStoredRow("Regt2", "T0000009"), details);
    EXPECT_TRUE(numbersStoredRow("RegtPurge", "T0000009").isEmpty());
    EXPECT_EQ(RunningProgram::regt("A0000005", "Own1LastName"), "OTHER");
    EXPECT_EQ(RunningProgram::regt("A0000005", "RepPlate"), "");
    EXPECT_EQ(db::Database::dbCompany().scalar("select count(*) from Regt where RepPlate = 'T0000009'").toInt(), 0);

    // Converted again: the next free number, the new deal opens.
    list = program.registrationList();
    ASSERT_TRUE(list);
    clerk.boxes.clear();
    ASSERT_TRUE(clicks::selectByClicks(list, {"T0000009"}));
    clicks::press(list, Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() != nullptr; })) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(offered, "A0000006");
    EXPECT_EQ(RunningProgram::regt("A0000006", "RepPlate"), "T0000009");
    EXPECT_EQ(RunningProgram::regt("T0000009", "LeaseCheck"), "7");
    clicks::press(RegEntryWindow::Instance(), Qt::Key_X, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; }));
}

// Get Deals (Alt+G) brings the demonstration's deals A0000001-A0000003 in;
// New (Alt+N) then offers a number none of them holds. The clerk types
// A0000003 over it and leaves the box: the clerk is told the deal opens
// instead, the dialog has written nothing into its row, the entry form
// shows A0000003, and after the program ended all three deals are stored
// as Get Deals stored them, field by field: the entry form showed them and
// wrote nothing.
TEST(DealNumbersInTheProgram, NewOffersAFreeNumberAndOpensAnExistingOneUnchanged) {
    QString offered;
    QStringList atDialogEnd; // the deal's row once the dialog has ended
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* dialog = dynamic_cast<TRegNewForm*>(modal);
        if (!dialog || dialog->property("answered").toBool()) return false;
        dialog->setProperty("answered", true);
        offered = dialog->ControlNumberBox->text();
        QPointer<TRegNewForm> guard(dialog);
        QTimer::singleShot(0, [guard, &atDialogEnd] {
            if (!guard) return;
            numbersRetype(guard->ControlNumberBox, "A0000003");
            clicks::press(guard->ControlNumberBox, Qt::Key_Tab);
            // The dialog has ended; the entry form has not shown the deal yet.
            atDialogEnd = RunningProgram::regtRow("A0000003");
        });
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    // The rows as Get Deals stored them, taken before the entry form,
    // handed the deals, shows the first (which writes nothing).
    const QStringList controls{"A0000001", "A0000002", "A0000003"};
    QMap<QString, QStringList> imported;
    ASSERT_TRUE(list_keys::getDealsTakingRows(list, [&controls, &imported] {
        for (const QString& control : controls)
            imported[control] = RunningProgram::regtRow(control) + RunningProgram::regt2Row(control);
    })) << clerk.boxes.join('|').toStdString();
    for (const QString& control : controls)
        ASSERT_FALSE(imported[control].isEmpty()) << control.toStdString();
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() != nullptr; })) << clerk.boxes.join('|').toStdString();
    clicks::press(RegEntryWindow::Instance(), Qt::Key_X, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; }));

    list = program.registrationList();
    ASSERT_TRUE(list);
    clicks::press(list, Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] {
        return RegEntryWindow::Instance() && RegEntryWindow::Instance()->session().currentControl() == "A0000003";
    })) << clerk.boxes.join('|').toStdString();
    // The row as the dialog left it: not one field written.
    EXPECT_EQ(atDialogEnd, RunningProgram::regtRow("A0000003"));
    EXPECT_EQ(atDialogEnd + RunningProgram::regt2Row("A0000003"), imported["A0000003"]);
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_FALSE(TCompany::DealHoldsControlNumber(offered)) << offered.toStdString();
    EXPECT_EQ(offered, "A0000004");
    EXPECT_TRUE(clerk.boxes.contains(QString::fromLatin1(TRegNewDeal::ExistingDealText).arg("A0000003")))
        << clerk.boxes.join('|').toStdString();
    entry_keys::shoot(&program.form(), "new-existing-number-opened");
    clicks::press(RegEntryWindow::Instance(), Qt::Key_X, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; }));
    program.stop();
    // After the program ended: every deal is stored as Get Deals stored it.
    for (auto it = imported.cbegin(); it != imported.cend(); ++it) {
        const QStringList after = RunningProgram::regtRow(it.key()) + RunningProgram::regt2Row(it.key());
        QStringList changed;
        for (const QString& field : after)
            if (!it.value().contains(field))
                changed << field;
        EXPECT_EQ(after, it.value()) << it.key().toStdString() << " now " << changed.join(", ").toStdString();
    }
    EXPECT_EQ(RunningProgram::regt("A0000003", "MsgInd"), "ADPC");
}
