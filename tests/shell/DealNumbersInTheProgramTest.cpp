// Control numbers in the running program, by the clerk's clicks and keys in
// the registration list and its dialogs: a temporary-tag conversion to a
// number a deal holds is refused and one cancelled in its dialog changes
// nothing, and neither opens a deal; after Get Deals brought the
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
#include "platform/db/Database.h"
#include "tests/shell/EntryWindowKeys.h"
#include "tests/shell/ProgramClerk.h"
#include "tests/shell/RegListKeys.h"
#include "tests/shell/RunningProgram.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The list's deals with their status, as the clerk sees them.
QStringList numbersListed(TfrmReglist* list) {
    QStringList rows;
    for (int r = 0; r < list->model->rowCount(); ++r)
        rows << list->model->rowAt(r).control() + " " + list->model->rowAt(r).caption;
    rows.sort();
    return rows;
}

// A box's text replaced by the clerk: clicked, selected from its start to
// its end (Home, Shift+End), typed over.
void numbersRetype(QLineEdit* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClicks(box, text);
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
    clicks::press(list, Qt::Key_G, Qt::AltModifier);
    // The rows as Get Deals stored them, before the entry form shows the first.
    ASSERT_TRUE(RegEntryWindow::Instance() == nullptr || RegEntryWindow::Instance()->activations() == 0);
    QMap<QString, QStringList> imported;
    for (const char* control : {"A0000001", "A0000002", "A0000003"}) {
        imported[control] = RunningProgram::regtRow(control) + RunningProgram::regt2Row(control);
        ASSERT_FALSE(imported[control].isEmpty()) << control;
    }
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
