// The vehicle class on the Vehicle page of the running program: the class a
// decoded VIN's body chooses, the "1 Ton Truck" box that a typed weight
// opens once the keys stop, and a correction, which keeps the class out of
// the keys' reach.
#include "core/forms/controls/TMapComboBox.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAction>
#include <QDir>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;
using testing_support::settle;

using F = FieldId;

// The body box holds the decoder's body code, and the body table gives the
// class by that code: a minivan (decoder body MV, state body VN) is class M.
// Only the classes A and M are taken from the body: a pickup's class E is
// not, and the class box stays empty. Each VIN on a new deal of its own.
TEST(VehicleClassInTheProgram, TheDecodersBodyChoosesTheClass) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    struct Case {
        const char* vin;
        const char* body;
        const char* vehClass;
    };
    const Case cases[] = {
        {"1HGCM82633A004352", "CP", "A"}, // Accord coupe
        {"5FNRL38297B007384", "MV", "M"}, // Odyssey
        {"2C4RC1L70PR614477", "MV", "M"}, // Pacifica
        {"1FTFW1E59NKD69096", "PK", ""},  // F-150
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString control = QStringLiteral("C770000%1").arg(++n);
        RunningProgram::addDeal({{"Control", control},
                                 {"TransactionStatus", "I"},
                                 {"TransType", "REGT"},
                                 {"PlateTagCode", "N"},
                                 {"Own1Type", "I"},
                                 {"OwnNames", "1"}});
        RegEntryWindow* entry = entry_keys::openDeals(program, {control});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        FieldModel& m = entry->session().model();
        ASSERT_EQ(m.code(F::mcbVehicleClass), "") << c.vin;
        entry_keys::typeKeys(entry, F::edVehVIN, QString::fromLatin1(c.vin));
        EXPECT_EQ(m.code(F::mcbVehBody), c.body) << c.vin;
        EXPECT_EQ(m.code(F::mcbVehicleClass), c.vehClass) << c.vin;
        ASSERT_TRUE(entry_keys::exitDeal(entry));
        EXPECT_EQ(RunningProgram::regt(control, "VehType"), c.vehClass) << c.vin;
    }
}

// Keys typed into a box settle the screen state once the keys stop: when
// the program is idle again, when the box is left, and before the deal is
// saved. The "1 Ton Truck" box opens for a class E truck of exactly 10000
// pounds gross weight.
TEST(VehicleClassInTheProgram, TypedWeightOpensTheOneTonBoxWhenTheKeysStop) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const QString control = QStringLiteral("C7700011");
    RunningProgram::addDeal({{"Control", control},
                             {"TransactionStatus", "I"},
                             {"TransType", "REGT"},
                             {"PlateTagCode", "N"},
                             {"Own1Type", "I"},
                             {"OwnNames", "1"},
                             {"VehBody", "PK"},
                             {"VehType", "E"}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();
    ASSERT_EQ(m.code(F::mcbVehicleClass), "E");
    entry_keys::showField(entry, F::edVehGVW);
    auto* gvw = qobject_cast<QLineEdit*>(entry->binder().widget(F::edVehGVW));
    QWidget* oneTon = entry->binder().widget(F::ckbEmisInspInd);
    ASSERT_TRUE(gvw && oneTon);
    ASSERT_TRUE(gvw->isEnabled());
    EXPECT_FALSE(oneTon->isEnabled());
    entry_keys::focus(entry, gvw);

    // The program idle again after the keys.
    typeAsClerk(gvw, "10000");
    QCoreApplication::processEvents();
    EXPECT_TRUE(oneTon->isEnabled());

    // Left with Tab at once after the keys.
    pressAsClerk(gvw, Qt::Key_A, Qt::ControlModifier);
    typeAsClerk(gvw, "9000");
    pressAsClerk(gvw, Qt::Key_Tab);
    EXPECT_FALSE(gvw->hasFocus());
    EXPECT_FALSE(oneTon->isEnabled());

    // Saved at once after the keys: Exit clicked right after them.
    entry_keys::focus(entry, gvw);
    pressAsClerk(gvw, Qt::Key_A, Qt::ControlModifier);
    typeAsClerk(gvw, "10000");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt(control, "VehGrossWeight"), "10000");
    EXPECT_EQ(RunningProgram::regt(control, "EmisInspInd"), "") << "the one-ton box opened, unchecked";
}

// A correction of a sent deal keeps the Vehicle page locked: the class,
// body and VIN boxes stay disabled, keys typed at the class box change
// nothing, and so the warning that a class change needs a back-out has
// nothing to warn about. Ending the correction gives the deal back as sent.
TEST(VehicleClassInTheProgram, ACorrectionLeavesTheVehicleClassOutOfReachOfKeys) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const QString control = QStringLiteral("C7700021");
    RunningProgram::addDeal({{"Control", control},
                             {"TransactionStatus", "P"},
                             {"TransType", "REGT"},
                             {"PlateTagCode", "N"},
                             {"Own1Type", "I"},
                             {"OwnNames", "1"},
                             {"VehVIN", "1HGCM82633A004352"},
                             {"VehBody", "4D"},
                             {"VehType", "A"}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();
    entry_keys::showField(entry, F::mcbVehicleClass);
    QAction* correction = entry->actionList().actCorrection;
    ASSERT_TRUE(correction->isEnabled()) << "a sent deal can be corrected";

    entry_keys::focus(entry, entry->ControlCombo);
    entry_keys::press(entry, Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return correction->isChecked(); }));
    EXPECT_EQ(RunningProgram::regt(control, "TransType"), "PNDR");

    for (F id : {F::mcbVehicleClass, F::mcbVehBody, F::edVehVIN}) {
        QWidget* w = entry->binder().widget(id);
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->isEnabled()) << ControlRegistry::nameOf(id).toStdString();
    }
    // The picture shows the locked Vehicle page during the correction.
    entry_keys::showField(entry, F::mcbVehicleClass);
    entry_keys::shoot(entry->window(), "vehicle-page-in-correction");
    // A click on the disabled box does not reach it; the keys go where the focus is.
    QWidget* classBox = entry->binder().widget(F::mcbVehicleClass);
    entry_keys::click(entry, classBox);
    EXPECT_FALSE(classBox->hasFocus());
    entry_keys::press(entry, Qt::Key_M);
    entry_keys::press(entry, Qt::Key_Tab);
    ASSERT_TRUE(settle());
    EXPECT_EQ(m.code(F::mcbVehicleClass), "A");
    for (const QString& box : std::as_const(clerk.boxes))
        EXPECT_FALSE(box.contains("A change in the Vehicle Class requires")) << box.toStdString();

    // The second Correction ends it and restores the deal as sent.
    pressAsClerk(entry->window(), Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return !correction->isChecked(); }));
    EXPECT_EQ(RunningProgram::regt(control, "TransType"), "REGT");
    EXPECT_EQ(RunningProgram::regt(control, "VehType"), "A");

    ASSERT_TRUE(entry_keys::exitDeal(entry));
}
