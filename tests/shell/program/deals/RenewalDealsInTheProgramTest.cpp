// A duplicate title (LR) and an address change (MA) in the running program:
// opened from the registration list on the entry form and sent with the
// list's Transmit through the stand-in host, by the clerk's clicks and keys
// (rows clicked, Alt+T, Send All by Alt+A, each commit dialog by Enter); a
// substitute sticker typed in and sent by its first Alt+T.
#include "core/data/TCompany.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/Clock.h"
#include "printing/printers/PdfFilePrinter.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/RunningProgram.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A complete deal of type `code` whose last send got no answer (V): ready,
// and kept so while the form shows it.
void addRenewalDeal(const QString& control, const QString& code, const QString& last) {
    RunningProgram::addDeal({{"Control", control},     {"StateCode", "MD01"},   {"TransactionStatus", "V"},
                             {"TransType", "REGT"},    {"PlateTagCode", code},  {"OutOfStateTitle", "12345678"},
                             {"VehEmptyWeight", "3200"}, {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},
                             {"VehMake", "TOYT"},      {"VehType", "P"},        {"Lease2Character", "BLK"},
                             {"Own1Type", "I"},        {"OwnNames", "1"},       {"Own1LastName", last},
                             {"Own1FirstName", "JANE"}, {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},
                             {"OwnState", "MD"},       {"OwnZIP", "21204"},     {"LienNames", "N"}});
}

} // namespace

TEST(RenewalDealsInTheProgram, ADuplicateTitleAndAnAddressChangeAreEnteredAndSent) {
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) { return list_keys::answerTransmitDialogs(modal, boxes); });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    const auto regt = RunningProgram::regt;
    HostStandIn& host = program.host();

    addRenewalDeal("L0000001", "LR", "BELL");
    addRenewalDeal("L0000002", "MA", "DANE");

    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(clicks::selectByClicks(list, {"L0000001", "L0000002"})) << clerk.boxes.join('|').toStdString();
    clicks::press(list, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() != nullptr; }));
    // Both sent: the host has seen each deal with its own type.
    ASSERT_TRUE(waitFor([&] {
        return host.store().deal(ActiveCompany->QELCode, "L0000001").has_value() &&
               host.store().deal(ActiveCompany->QELCode, "L0000002").has_value();
    })) << clerk.boxes.join('|').toStdString();
    for (const char* control : {"L0000001", "L0000002"}) {
        EXPECT_NE(regt(control, "TransactionStatus"), "V") << control;
        EXPECT_FALSE(regt(control, "TransStat").isEmpty()) << control;
    }
    EXPECT_TRUE(host.store().deal(ActiveCompany->QELCode, "L0000001")->lastRequest.contains("12345678"));

    if (RegEntryWindow* entry = RegEntryWindow::Instance())
        clicks::press(entry, Qt::Key_X, Qt::AltModifier);
}

// A substitute sticker made by New after a duplicate registration, in the
// same window, and filled by the clerk's keys: its current tag type, number
// and an expiration six months ahead, whose exit takes a year sticker from
// the stock and gives the deal its expiration year. The deal is ready once
// the box is left (the year's check the duplicate registration left is done
// again), and the window says so; its first Alt+T sends it.
TEST(RenewalDealsInTheProgram, ASubstituteStickersFirstTransmitSendsIt) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    QTemporaryDir out;
    QStringList committed;
    int newType = RegNew::dtDuplicateRegistration;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        return ProgramClerk::NewDealOfType(modal, newType) || list_keys::answerTransmitDialogs(modal, committed) ||
               ProgramClerk::WritePdfFilesInto(modal, out.filePath("print-outs"));
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    PdfFilePrinter::ForgetRunFolder();
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QString duplicate = entry->session().currentControl();
    ASSERT_EQ(RunningProgram::regt(duplicate, "PlateTagCode"), "D");
    newType = RegNew::dtSubstituteSticker;
    entry_keys::click(entry, entry->actionList().NewBtn);
    ASSERT_TRUE(waitFor([&] {
        return entry->session().currentControl() != duplicate && !QApplication::activeModalWidget();
    })) << clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    ASSERT_EQ(RunningProgram::regt(control, "PlateTagCode"), "SS");

    const QDate today = plat::clock().today();
    const QDate expires = QDate(today.year(), today.month(), 1).addMonths(7).addDays(-1);
    entry_keys::typeKeys(entry, FieldId::mcbRenCurrentTagType, "A");
    entry_keys::typeKeys(entry, FieldId::edRenCurrentTagNumber, "2DX4817");
    entry_keys::typeKeys(entry, FieldId::dmeRenCurrentTagExpiration, expires.toString("MMddyyyy"));
    EXPECT_EQ(entry->ReadyToGoLabel->text(), "1 ready to transmit") << "ready once the box is left";
    EXPECT_EQ(entry->StatusLabel->text(), "RPending");
    ASSERT_FALSE(entry_keys::shownText(entry, FieldId::edRenSticker).isEmpty()) << "no sticker taken from the stock";
    EXPECT_EQ(entry_keys::shownText(entry, FieldId::edRenNewExpirationYear), QString::number(expires.year()));

    clerk.boxes.clear();
    const QString summary = entry_keys::transmitByAltT(program, entry);
    EXPECT_TRUE(summary.startsWith("Transmit: 1 sent")) << summary.toStdString() << " "
                                                         << clerk.boxes.join('|').toStdString();
    EXPECT_FALSE(clerk.boxes.contains("No registrations are ready to send")) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(program.host().store().deal(ActiveCompany->QELCode, control).has_value());
    EXPECT_FALSE(program.host().store().deal(ActiveCompany->QELCode, duplicate).has_value());
    if (RegEntryWindow* shown = RegEntryWindow::Instance())
        ASSERT_TRUE(entry_keys::exitDeal(shown));
    PdfFilePrinter::ForgetRunFolder();
}
