// A duplicate title (LR) and an address change (MA) in the running program:
// opened from the registration list on the entry form and sent with the
// list's Transmit through the stand-in host, by the clerk's clicks and keys
// (rows clicked, Alt+T, Send All by Alt+A, each commit dialog by Enter).
#include "core/data/TCompany.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "tests/support/ProgramClerk.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/RunningProgram.h"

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
