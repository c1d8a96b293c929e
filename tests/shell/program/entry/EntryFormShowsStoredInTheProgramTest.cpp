// Every box of the entry form shows what is stored for the deal shown, after
// every load, switch and reopen, in the running program driven by keys and
// clicks: a 60-day deal's New Address box switched away from and back; a
// reopened pending deal's city; the licence state and the state to be
// titled a new 60-day deal starts with, counted as chosen; a renewal whose
// customer ID is not found keeps its address and is sent (its "Change
// Address" box empties an address only when the clerk unchecks it).
// Pictures are kept beside the test program (screens/).
#include "core/data/TCompany.h"
#include "entry/model/fields/EntryValidation.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/transmit/TCommitAbandon.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "platform/Clock.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using F = FieldId;

namespace {

void shownAddSixtyDayDeal(const QString& control, const QList<std::pair<QString, QString>>& more) {
    QList<std::pair<QString, QString>> values{
        {"Control", control},        {"StateCode", "MD01"},      {"TransactionStatus", "I"}, {"TransType", "REGT"},
        {"PlateTagCode", "X"},       {"RegMonths", "24"},        {"VehEmptyWeight", "3200"}, {"VehVIN", "2T1BURHE0JC012345"},
        {"VehYear", "2018"},         {"VehMake", "TOYT"},        {"VehType", "P"},           {"Lease2Character", "BLK"},
        {"Own1Type", "I"},           {"Own1LastName", "BELL"},   {"Own1FirstName", "JANE"},  {"OwnAddress1", "5 ELM ST"},
        {"OwnCity", "TOWSON"},       {"OwnState", "MD"},         {"OwnZIP", "21204"},        {"LienNames", "N"},
        {"Own1TimeState", "MD"},     {"LeaseMailState", "MD"},   {"PlateExpDate", "20270212"}};
    for (const auto& v : more) {
        values.removeIf([&](const auto& p) { return p.first == v.first; });
        values.append(v);
    }
    RunningProgram::addDeal(values);
}

QString shownInvalidFields(RegEntryWindow* entry) {
    QStringList names;
    for (FieldId id : entry->session().groups().invalidFields())
        names << ControlRegistry::nameOf(id) + "[" + entry->session().model().text(id) + "]";
    return names.join(' ');
}

} // namespace

// A 60-day deal whose New Address box is checked (OwnCheck "A") shows it
// checked when opened, after Page Down to another deal and Page Up back,
// and after Page Down to a title deal and back; the stored mark stays.
TEST(EntryFormShowsStoredInTheProgram, ASixtyDayDealsNewAddressBoxAfterEverySwitch) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    shownAddSixtyDayDeal("A0000001", {{"OwnCheck", "A"}});
    shownAddSixtyDayDeal("A0000002", {});
    RunningProgram::addDeal({{"Control", "A0000003"}, {"TransactionStatus", "I"}, {"TransType", "REGT"},
                             {"PlateTagCode", "N"}, {"Own1Type", "C"}, {"OwnNames", "1"},
                             {"Own1LastName", "ACME CORP"}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"A0000001", "A0000002", "A0000003"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    DealSession& session = entry->session();
    auto* box = qobject_cast<QCheckBox*>(entry->binder().widget(F::cbxTempTagAddrChange));
    ASSERT_TRUE(box);
    const auto showsChecked = [&](const char* when) {
        entry_keys::showField(entry, F::cbxTempTagAddrChange);
        EXPECT_TRUE(box->isVisible()) << when;
        EXPECT_TRUE(box->isChecked()) << when;
    };
    ASSERT_EQ(session.currentControl(), "A0000001");
    showsChecked("opened");

    entry_keys::press(entry, Qt::Key_PageDown);
    ASSERT_TRUE(waitFor([&] { return session.currentControl() == "A0000002"; }));
    entry_keys::showField(entry, F::cbxTempTagAddrChange);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isChecked());
    entry_keys::press(entry, Qt::Key_PageUp);
    ASSERT_TRUE(waitFor([&] { return session.currentControl() == "A0000001"; }));
    showsChecked("after a 60-day deal");

    // To the company's title deal (no such box) and back.
    entry_keys::press(entry, Qt::Key_PageDown);
    ASSERT_TRUE(waitFor([&] { return session.currentControl() == "A0000002"; }));
    entry_keys::press(entry, Qt::Key_PageDown);
    ASSERT_TRUE(waitFor([&] { return session.currentControl() == "A0000003"; }));
    EXPECT_FALSE(entry->session().model().visible(F::cbxTempTagAddrChange));
    entry_keys::press(entry, Qt::Key_PageUp);
    entry_keys::press(entry, Qt::Key_PageUp);
    ASSERT_TRUE(waitFor([&] { return session.currentControl() == "A0000001"; }));
    showsChecked("after a company's title deal");
    entry_keys::shootField(entry, F::cbxTempTagAddrChange, "sixty-day-new-address-after-switches");

    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt("A0000001", "OwnCheck"), "A");
    EXPECT_EQ(RunningProgram::regt("A0000002", "OwnCheck"), "");
}

// A deal sent and pending (P) shows its stored city each time it is opened
// again, and left by Exit both its rows are as before it was first shown.
TEST(EntryFormShowsStoredInTheProgram, AReopenedPendingDealShowsItsCity) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RunningProgram::addDeal({{"Control", "P0000001"}, {"TransactionStatus", "P"}, {"TransType", "REGT"},
                             {"PlateTagCode", "N"}, {"TransStat", "0R"}, {"Own1Type", "I"}, {"OwnNames", "1"},
                             {"Own1FirstName", "ANNA"}, {"Own1LastName", "BELL"}, {"OwnAddress1", "1 CHARLES ST"},
                             {"OwnCity", "BALTIMORE"}, {"OwnState", "MD"}, {"OwnZIP", "21201"},
                             {"OwnCounty", "BALTIMORE CITY"}});
    const auto rows = [] { return RunningProgram::regtRow("P0000001") + RunningProgram::regt2Row("P0000001"); };
    const QStringList before = rows();
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        RegEntryWindow* entry = entry_keys::openDeals(program, {"P0000001"});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        entry_keys::showField(entry, F::mcbOwn1City);
        auto* city = qobject_cast<QComboBox*>(entry->binder().widget(F::mcbOwn1City));
        ASSERT_TRUE(city);
        EXPECT_EQ(city->currentText(), "BALTIMORE");
        EXPECT_EQ(entry->session().model().text(F::mcbOwn1City), "BALTIMORE");
        if (time == 2)
            entry_keys::shootField(entry, F::mcbOwn1City, "pending-deal-city");
        ASSERT_TRUE(entry_keys::exitDeal(entry));
        EXPECT_EQ(rows(), before);
    }
}

// A new 60-day deal shows the licence state and the state to be titled the
// form gives it (MD); a box showing a value of its list counts as chosen,
// so neither box is what the deal still needs.
TEST(EntryFormShowsStoredInTheProgram, TheDefaultStatesOfANewSixtyDayDealCountAsChosen) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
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
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();
    entry_keys::typeKeys(entry, F::mcbOwnType, "I");
    for (FieldId id : {F::mcb60dayOwn1License, F::mcbStateToBeTitled}) {
        SCOPED_TRACE(ControlRegistry::nameOf(id).toStdString());
        EXPECT_EQ(m.text(id), "MD");
        EXPECT_EQ(m.code(id), "MD");
        EXPECT_FALSE(entry->session().groups().invalidFields().contains(id)) << shownInvalidFields(entry).toStdString();
    }
    entry_keys::shootField(entry, F::mcb60dayOwn1License, "sixty-day-default-licence-state");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
}

// A renewal whose customer ID the clerk types and which no look-up finds:
// leaving the ID and the "Change Address" box (left unchecked as it was)
// changes nothing of the stored address. (The renewal is made complete by
// its new expiration year, which reserves its sticker.)
TEST(EntryFormShowsStoredInTheProgram, ARenewalsUnknownCustomerIdKeepsItsAddressAndIsSent) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    int commits = 0;
    ProgramClerk clerk([&commits](QWidget* modal, QStringList& boxes) {
        if (ProgramClerk::SendAll(modal, boxes))
            return true;
        if (auto* commit = dynamic_cast<TCommitAbandon*>(modal)) {
            if (!commit->btnOk->isEnabled())
                return false;
            ++commits;
            QTest::mouseClick(commit->btnOk, Qt::LeftButton);
            return true;
        }
        return false;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    // Its tag expires at the end of this month; it is renewed for a year
    // whose stickers the demonstration's stock holds.
    QDate expires = plat::clock().today();
    expires = QDate(expires.year(), expires.month(), expires.daysInMonth());
    RunningProgram::addDeal({{"Control", "R0000001"}, {"StateCode", "MD01"}, {"TransactionStatus", "I"}, {"TransType", "RENI"},
                             {"PlateTagCode", "SR"}, {"Plate", "2DX4817"}, {"Own1Type", "I"}, {"OwnNames", "1"},
                             {"Own1FirstName", "ANNA"}, {"Own1LastName", "BELL"}, {"OwnAddress1", "5 ELM ST"},
                             {"OwnCity", "TOWSON"}, {"OwnState", "MD"}, {"OwnZIP", "21204"},
                             {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"}, {"VehMake", "TOYT"},
                             {"VehPrevTitleDate", expires.toString("yyyyMMdd")},
                             {"InsCo", "STATE FARM MUTUAL AUTO INS CO"}, {"InsCode", "25178"},
                             {"InsPolicy", "P1234567"}, {"Lien2Id", plat::clock().today().addMonths(-6).toString("yyyyMMdd")}},
                            {{"OldPlateType", "A"}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"R0000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();
    ASSERT_EQ(m.code(F::mcbRenCurrentTagType), "A");
    entry_keys::typeKeys(entry, F::edRenNewExpirationYear, QString::number(expires.year() + 1));
    ASSERT_FALSE(m.text(F::edRenSticker).isEmpty()) << clerk.boxes.join('|').toStdString();
    entry_keys::typeKeys(entry, F::edSoundex, "Z999999999999");
    // The Tab after the ID stands on "Change Address"; the next leaves it unchecked.
    ASSERT_EQ(QApplication::focusWidget(), entry->binder().widget(F::ckbAddressChange));
    entry_keys::press(entry, Qt::Key_Tab);
    entry_keys::press(entry, Qt::Key_Tab);
    EXPECT_EQ(m.text(F::edStreetAddress), "5 ELM ST");
    EXPECT_EQ(m.text(F::edZip), "21204");
    EXPECT_EQ(m.text(F::cbCity), "TOWSON");
    EXPECT_EQ(m.text(F::edState), "MD");
    EXPECT_EQ(entry->session().snapshot().TransactionStatus.str(), "N") << shownInvalidFields(entry).toStdString();
    entry_keys::shootField(entry, F::edSoundex, "renewal-unknown-customer-id");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt("R0000001", "OwnAddress1"), "5 ELM ST");
    EXPECT_EQ(RunningProgram::regt("R0000001", "OwnZIP"), "21204");
    EXPECT_EQ(RunningProgram::regt("R0000001", "OwnCity"), "TOWSON");
    EXPECT_EQ(RunningProgram::regt("R0000001", "OwnState"), "MD");
    EXPECT_EQ(RunningProgram::regt("R0000001", "OwnSupp1"), "Z999999999999");

    // Sent with the form's Transmit: the stand-in takes it with its address.
    entry = entry_keys::openDeals(program, {"R0000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    entry_keys::focus(entry, entry->binder().widget(F::edSoundex));
    entry_keys::press(entry, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return program.host().store().deal(ActiveCompany->QELCode, "R0000001").has_value(); }))
        << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return !RunningProgram::regt("R0000001", "TransStat").isEmpty(); }));
    EXPECT_TRUE(RunningProgram::regt("R0000001", "TransStat").startsWith('0'))
        << RunningProgram::regt("R0000001", "Msg1").toStdString();
    EXPECT_FALSE(RunningProgram::regt("R0000001", "Msg1").contains("REQUIRED FIELD MISSING"));
    EXPECT_TRUE(program.host().store().deal(ActiveCompany->QELCode, "R0000001")->lastRequest.contains("5 ELM ST"));
    if (RegEntryWindow::Instance())
        entry_keys::exitDeal(RegEntryWindow::Instance());
}

// Unchecking "Change Address" of the mailing address empties the mailing
// address the clerk typed, when the box is left.
TEST(EntryFormShowsStoredInTheProgram, UncheckingARenewalsChangeAddressEmptiesIt) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RunningProgram::addDeal({{"Control", "R0000002"}, {"TransactionStatus", "I"}, {"TransType", "RENI"},
                             {"PlateTagCode", "SR"}, {"Plate", "2DX4817"}, {"Own1Type", "I"}, {"OwnNames", "1"},
                             {"Own1LastName", "BELL"}, {"OwnAddress1", "5 ELM ST"}, {"OwnZIP", "21204"},
                             {"OwnState", "MD"}, {"OwnCheck", "C"}, {"OwnLocAddress1", "PO BOX 7"},
                             {"OwnLocZIP", "21204"}, {"OwnLocState", "MD"}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"R0000002"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();
    ASSERT_TRUE(m.checked(F::ckbAddressChangeM));
    ASSERT_EQ(m.text(F::edStreetAddressM), "PO BOX 7");
    entry_keys::typeKeys(entry, F::ckbAddressChangeM, " ");
    EXPECT_FALSE(m.checked(F::ckbAddressChangeM));
    EXPECT_EQ(m.text(F::edStreetAddressM), "");
    EXPECT_EQ(m.text(F::edStreetAddress), "5 ELM ST");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt("R0000002", "OwnLocAddress1"), "");
    EXPECT_EQ(RunningProgram::regt("R0000002", "OwnAddress1"), "5 ELM ST");
}
