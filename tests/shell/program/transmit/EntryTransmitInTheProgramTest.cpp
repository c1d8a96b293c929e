// The entry form's Transmit in the running program: two deals opened from
// the registration list and sent with the list's Transmit through the
// stand-in host, by the clerk's clicks and keys: the rows clicked, Alt+T,
// all ready deals sent ("Transmit Options", Alt+A) and each commit dialog
// answered with Enter; both are accepted, the editing list empties and the
// entry window closes.
#include "core/MainWindowServices.h"
#include "core/data/TCompany.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "host/workflow/transmit/TCommitAbandon.h"
#include "tests/support/ProgramClerk.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/RunningProgram.h"

#include <gtest/gtest.h>

namespace {

// A complete deal whose last send got no answer (V): ready, and kept so
// while the form shows it.
void addTransmitDeal(const QString& control, const QString& last) {
    RunningProgram::addDeal({{"Control", control},     {"StateCode", "MD01"},   {"TransactionStatus", "V"},
                             {"TransType", "REGT"},    {"PlateTagCode", "N"},   {"RegMonths", "24"},
                             {"VehEmptyWeight", "3200"}, {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},
                             {"VehMake", "TOYT"},      {"VehType", "P"},        {"Lease2Character", "BLK"},
                             {"Own1Type", "I"},        {"OwnNames", "1"},       {"Own1LastName", last},
                             {"Own1FirstName", "JANE"}, {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},
                             {"OwnState", "MD"},       {"OwnZIP", "21204"},     {"LienNames", "N"}});
}

} // namespace

TEST(EntryTransmitInTheProgram, TwoDealsFromTheListAreSentAndTheFormCloses) {
    int commits = 0;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        return list_keys::answerTransmitDialogs(modal, boxes, [&](TCommitAbandon*) {
            ++commits;
            return true;
        });
    });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    const auto regt = RunningProgram::regt;

    addTransmitDeal("M0000001", "BELL");
    addTransmitDeal("M0000002", "DANE");

    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->actTransmit->isVisible()) << "the list's Transmit appears with the entry form's";
    ASSERT_TRUE(clicks::selectByClicks(list, {"M0000001", "M0000002"})) << clerk.boxes.join('|').toStdString();
    clicks::press(list, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() != nullptr; }));
    // Both accepted: the editing list empties and the window closes.
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; }))
        << clerk.boxes.join('|').toStdString() << " " << regt("M0000001", "TransactionStatus").toStdString()
        << regt("M0000001", "TransStat").toStdString() << " " << regt("M0000002", "TransactionStatus").toStdString()
        << regt("M0000002", "TransStat").toStdString();
    EXPECT_EQ(commits, 2);
    for (const char* control : {"M0000001", "M0000002"}) {
        EXPECT_TRUE(regt(control, "TransStat").startsWith('0')) << control;
        EXPECT_EQ(regt(control, "TransactionStatus"), "T") << control;
    }
    EXPECT_TRUE(program.host().store().deal(ActiveCompany->QELCode, "M0000001").has_value());
    EXPECT_TRUE(program.host().store().deal(ActiveCompany->QELCode, "M0000002").has_value());
    EXPECT_TRUE(clerk.boxes.contains("Transmit Options"));
    EXPECT_EQ(program.form().OpenChildForms() & (1u << int(ChildKind::RegistrationEntry)), 0u);
}
