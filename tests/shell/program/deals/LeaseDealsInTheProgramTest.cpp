// Where a lease keeps its lessee, in the running program on the
// demonstration company, driven only by the clerk's keys and clicks: a lease
// brought in by the direct import (Get Deals, its stock number typed into
// the request) shows its lessee's whole name and keeps it when the clerk
// adds a co-lessee. Rows are compared whole before
// and after each save. Pictures are kept beside the test program (screens/).
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QComboBox>
#include <QDate>
#include <QTest>
#include <gtest/gtest.h>

using F = FieldId;

namespace {

// Both rows of a deal, "Regt.name=value" / "Regt2.name=value" in table order.
QStringList leaseRows(const QString& control) {
    QStringList rows;
    for (const QString& f : RunningProgram::regtRow(control))
        rows << "Regt." + f;
    for (const QString& f : RunningProgram::regt2Row(control))
        rows << "Regt2." + f;
    return rows;
}

// The columns whose values differ, "Table.name=new value", sorted. A detail
// row the save made where the deal had none counts by the values it holds.
QStringList leaseChanges(const QStringList& before, const QStringList& after) {
    QMap<QString, QString> old;
    for (const QString& column : before)
        old.insert(column.section(u'=', 0, 0), column.section(u'=', 1));
    QStringList out;
    for (const QString& column : after) {
        const QString name = column.section(u'=', 0, 0);
        if (old.value(name) != column.section(u'=', 1)) out << column;
        old.remove(name);
    }
    for (auto it = old.cbegin(); it != old.cend(); ++it)
        out << it.key() + " gone";
    out.sort();
    return out;
}

// The columns of the owners' names, the owner count and the lessees.
const char* const kPartyColumns[] = {
    "OwnNames",      "Own1Type",       "Own1FirstName", "Own1MiddleName", "Own1LastName",   "Own2Type",
    "Own2FirstName", "Own2MiddleName", "Own2LastName",  "OwnDwellAddr1",  "OwnDwellZIP",    "OwnDwellCity",
    "OwnDwellState", "LeaseNames",     "LeaseNameType", "LeaseName",      "LeaseFirstName", "LeaseMiddleName",
    "Lease1Id",      "LeaseAddress",   "LeaseZIP",      "LeaseCity",      "LeaseState",     "LeaseCounty"};

// The changes among those columns.
QStringList partyChanges(const QStringList& changes) {
    QStringList out;
    for (const QString& change : changes)
        for (const char* column : kPartyColumns)
            if (change.section(u'=', 0, 0) == QLatin1String("Regt.") + QLatin1String(column)) out << change;
    return out;
}

// Exit by its Alt key where the focus is; true once the window is gone.
bool leaseAltX(RegEntryWindow* entry) {
    entry_keys::press(entry, Qt::Key_X, Qt::AltModifier);
    return waitFor([] { return RegEntryWindow::Instance() == nullptr; });
}

} // namespace

// The stand-in's lease (stock L3307: CHIDI A OKAFOR leasing from TOYOTA
// LEASE TRUST) brought in by Get Deals on a station set up for the direct
// import with no default deal type: a 60-day tag whose lessee's whole name
// is in LeaseName, the second lessee's ID and date of birth empty. The form
// shows the lessee so and Exit changes nothing. Opened again, the clerk adds
// a co-lessee (number of lessees 2, ADA OKAFOR, her customer ID and date of
// birth) and saves: the row holds both lessees, the first as before, and
// the form shows them so when the deal is opened again.
TEST(LeaseDealsInTheProgram, ADirectlyImportedLeaseKeepsItsLesseeWhenACoLesseeIsTyped) {
    ProgramClerk clerk([](QWidget* modal, QStringList&) {
        return ProgramClerk::ImportByNumbers(modal, "L3307");
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    // The station set up for the direct import as the options store it; no
    // default deal type chosen.
    const QString company = TCompany::SettingsKeyOf(ActiveCompany->QELCode);
    Settings->SetImportType("D");
    Settings->SetStoreID(company, "D1");
    Settings->SetQuzImpDms(company, "GEN");
    ASSERT_EQ(Settings->DirImpDefaultImportTransType(), "");

    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->actGetDeals->isEnabled());
    clicks::press(list, Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(waitFor(
        [] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }, 60000))
        << clerk.boxes.join('|').toStdString();
    RegEntryWindow* entry = RegEntryWindow::Instance();
    const QString control = "10471";
    ASSERT_EQ(entry->session().currentControl(), control);
    const QStringList imported = leaseRows(control);
    EXPECT_TRUE(imported.contains("Regt.PlateTagCode=X"));
    EXPECT_TRUE(imported.contains("Regt.Own1LastName=TOYOTA LEASE TRUST"));
    EXPECT_TRUE(imported.contains("Regt.LeaseName=CHIDI A OKAFOR"));
    EXPECT_TRUE(imported.contains("Regt.LeaseFirstName="));
    EXPECT_TRUE(imported.contains("Regt.LeaseMiddleName="));
    FieldModel& m = entry->session().model();
    EXPECT_EQ(m.text(F::edLesseeLastName), "CHIDI A OKAFOR");
    EXPECT_EQ(m.text(F::edLesseeSoundex2), "");
    EXPECT_EQ(m.storage(F::deLesseeDateOfBirth2), "");
    entry_keys::shootField(entry, F::edLesseeLastName, "lease-imported-lessee");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(leaseChanges(imported, leaseRows(control)), QStringList{});

    // A co-lessee added and typed; the deal saved.
    entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QStringList before = leaseRows(control);
    const std::pair<F, QString> typed[] = {
        {F::mcbNumOfLessee, "2"},
        {F::edLesseeLastName2, "ADA OKAFOR"},
        {F::edLesseeSoundex2, "Z12345678901"},
        {F::deLesseeDateOfBirth2, "01021985"},
    };
    for (const auto& [field, keys] : typed)
        entry_keys::typeKeys(entry, field, keys);
    EXPECT_EQ(entry->session().model().text(F::edLesseeLastName), "CHIDI A OKAFOR");
    entry_keys::shootField(entry, F::edLesseeSoundex2, "lease-imported-co-lessee");
    ASSERT_TRUE(leaseAltX(entry));
    const QStringList saved = leaseRows(control);
    EXPECT_EQ(partyChanges(leaseChanges(before, saved)),
              QStringList({"Regt.LeaseFirstName=Z12345678901", "Regt.LeaseMiddleName=19850102",
                           "Regt.LeaseName=CHIDI A OKAFOR#ADA OKAFOR", "Regt.LeaseNames=2"}))
        << leaseChanges(before, saved).join("; ").toStdString();

    // Opened again, the form shows both lessees as typed.
    entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& again = entry->session().model();
    EXPECT_EQ(again.text(F::edLesseeLastName), "CHIDI A OKAFOR");
    EXPECT_EQ(again.text(F::edLesseeLastName2), "ADA OKAFOR");
    EXPECT_EQ(again.text(F::edLesseeSoundex2), "Z12345678901");
    EXPECT_EQ(again.storage(F::deLesseeDateOfBirth2), "19850102");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(leaseChanges(saved, leaseRows(control)), QStringList{});
}

