// Get Deals of the demonstration company (ADP deal files in its import
// folder) on what the dealer system sends wrong or twice: a record whose
// quote is never closed goes to the import error log beside the deal files
// and makes no deal, and a deal number a complete deal holds is refused with
// that number named. The other deals come in and open in the entry form.
#include "core/config/TQELApplication.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "tests/common/TestSupport.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

TEST(GetDealsInTheProgram, AnUnclosedQuoteIsLoggedAndACompleteDealIsNamedAndKept) {
    ProgramClerk clerk;
    RunningProgram program;
    QString deals; // the demonstration's import folder
    QStringList completeBefore;
    ASSERT_TRUE(program.startAfter([&] {
        // A0000003 of the demonstration's file, completed on an earlier day.
        RunningProgram::addDeal({{"Control", "A0000003"},
                                 {"TransactionStatus", "T"},
                                 {"TransType", "REGT"},
                                 {"Own1LastName", "KEPT"}});
        completeBefore = RunningProgram::regtRow("A0000003");
        // A second file from the dealer system: its first deal's owner name
        // opens a quote that never closes, its second deal is whole.
        deals = AppPaths->DataRoot + QStringLiteral("DEMODEALS/");
        testing_support::writeFile(
            deals + "DEMO2.ADP",
            "S01,A0000009,1FTFW1ET5DFA12345,2013,FORD,000050,Ann,,\"LEE,,,,9 BAY RD,EASTON,MD,21601,TALBOT,,,,"
            "01/02/2021,,,,,,,,,,,000100,\r\n"
            "S01,A0000010,1FTFW1ET5DFA12346,2013,FORD,000060,Bo,,\"KING, JR\",,,,,8 BAY RD,EASTON,MD,21601,TALBOT,,,,"
            "01/02/2021,,,,,,,,,,,000200,\r\n");
    })) << clerk.boxes.join('|').toStdString();
    clerk.boxes.clear(); // the log-on's notices
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);

    clicks::press(list, Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() != nullptr; })) << clerk.boxes.join('|').toStdString();

    // The complete deal, named, stays as it was.
    EXPECT_TRUE(clerk.boxes.contains("(A0000003) Registration exists and cannot be replaced"))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regtRow("A0000003"), completeBefore);
    // The whole deals came in; the broken record made no deal.
    for (const char* control : {"A0000001", "A0000002", "A0000010"})
        EXPECT_FALSE(RunningProgram::regtRow(control).isEmpty()) << control;
    EXPECT_TRUE(RunningProgram::regtRow("A0000009").isEmpty());
    // The import error log beside the deal files says which record it was.
    const QString log = QString::fromLatin1(testing_support::readFile(deals + "ImpError.log"));
    EXPECT_TRUE(log.startsWith("DEMO2.ADP ")) << log.toStdString();
    EXPECT_TRUE(log.contains(" Record 1 was not imported: a quoted field in it is not closed. It begins: "
                             "S01,A0000009,1FTFW1ET5DFA12345,2013,FORD"))
        << log.toStdString();
    EXPECT_EQ(log.count("\r\n"), 1) << log.toStdString();

    // The next action: the entry form shows the deals that came in.
    RegEntryWindow* entry = RegEntryWindow::Instance();
    const QString shown = entry->session().currentControl();
    EXPECT_TRUE(shown == "A0000001" || shown == "A0000002" || shown == "A0000010") << shown.toStdString();
    clicks::press(entry, Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; }));
}
