// The vehicle class on the Vehicle page of the running program: the class a
// decoded VIN's body chooses, and the warning a correction gives when its
// vehicle class no longer is the one the deal was sent with.
#include "core/forms/TMapComboBox.h"
#include "entry/model/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/TfrmReglist.h"
#include "tests/shell/ProgramClerk.h"
#include "tests/shell/RunningProgram.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using F = FieldId;

namespace {

// Opens the deal `control` from the registration list in the entry window.
RegEntryWindow* openDeal(RunningProgram& program, const QString& control) {
    TfrmReglist* list = program.registrationList();
    if (!list)
        return nullptr;
    list->RefreshList();
    list->SelectControls({control});
    list->actOpenExecute();
    if (!waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }))
        return nullptr;
    return RegEntryWindow::Instance();
}

void showVehiclePage(RegEntryWindow* entry, FieldId field) {
    QWidget* sheet = entry->sheet(EntryPage::Vehicle);
    ASSERT_TRUE(sheet);
    auto* scroll = qobject_cast<QScrollArea*>(sheet->parentWidget()->parentWidget());
    ASSERT_TRUE(scroll);
    entry->RegEntryPageControl->setCurrentWidget(scroll);
    if (QWidget* w = entry->binder().widget(field))
        scroll->ensureWidgetVisible(w);
    QTest::qWait(50);
}

} // namespace

// Focuses the field's widget, types the keys one at a time and leaves it
// with Tab.
void typeVehicleKeys(RegEntryWindow* entry, FieldId field, const QString& keys) {
    showVehiclePage(entry, field);
    QWidget* w = entry->binder().widget(field);
    ASSERT_TRUE(w && w->isVisible() && w->isEnabled()) << ControlRegistry::nameOf(field).toStdString();
    QApplication::setActiveWindow(entry->window());
    w->setFocus();
    ASSERT_TRUE(waitFor([&] { return w->hasFocus(); }));
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
    QTest::keyClicks(w, keys);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::qWait(50);
}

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
        RegEntryWindow* entry = openDeal(program, control);
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        FieldModel& m = entry->session().model();
        ASSERT_EQ(m.code(F::mcbVehicleClass), "") << c.vin;
        typeVehicleKeys(entry, F::edVehVIN, QString::fromLatin1(c.vin));
        EXPECT_EQ(m.code(F::mcbVehBody), c.body) << c.vin;
        EXPECT_EQ(m.code(F::mcbVehicleClass), c.vehClass) << c.vin;
        entry->close();
        ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; }));
        EXPECT_EQ(RunningProgram::regt(control, "VehType"), c.vehClass) << c.vin;
    }
}
