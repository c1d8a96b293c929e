// The registration list after a tool compacted the company file while the
// program was down, in the running program on the demonstration company:
// 2,000 deals, four of them deleted, then `sqlite3 <file> VACUUM` (which
// renumbers the deal rows into the gaps). The clerk makes a new deal and
// edits the list's last deal by keys and clicks; the list then shows every
// deal of the deal table once, and so it does after the program is started
// again.
#include "entry/model/fields/ControlRegistry.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "tests/common/ListClicks.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

constexpr int kVacuumDeals = 2000;

QString vacuumControl(int n) {
    return QStringLiteral("B%1").arg(n, 7, 10, QLatin1Char('0'));
}

// The company's deals, a title deal each with its own owner and delivery
// date, written as the program writes them; four deleted afterwards with
// their Regt2 rows, as the list's Delete leaves them; then the company file
// compacted by SQLite's own tool, the program down.
void writeDealsThenVacuum() {
    db::Database& company = db::Database::dbCompany();
    {
        db::Transaction tx(company);
        for (int n = 1; n <= kVacuumDeals; ++n)
            RunningProgram::addDeal({{"Control", vacuumControl(n)},
                                     {"TransactionStatus", "I"},
                                     {"TransType", "REGT"},
                                     {"PlateTagCode", "N"},
                                     {"Own1Type", "I"},
                                     {"Own1LastName", QStringLiteral("OWNER%1").arg(n)},
                                     {"Own1FirstName", "JANE"},
                                     {"NotaryDate", QDate(2026, 1, 1).addDays(n % 300).toString("yyyyMMdd")}});
        tx.commit();
    }
    for (const char* table : {"Regt", "Regt2"})
        company.execSql(QStringLiteral("delete from %1 where Control in (?, ?, ?, ?)").arg(QLatin1String(table)),
                        {vacuumControl(10), vacuumControl(500), vacuumControl(1000), vacuumControl(1500)});
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    ASSERT_FALSE(sqlite.isEmpty()) << "sqlite3 is not installed";
    QProcess tool;
    tool.start(sqlite, {company.filePath(), QStringLiteral("VACUUM")});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    ASSERT_EQ(company.scalar("select max(rowid) from Regt").toInt(), company.scalar("select count(*) from Regt").toInt())
        << "the VACUUM left the deal rows' ids as they were";
}

// The deal table's control numbers, sorted.
QStringList storedControls() {
    return db::Database::dbCompany()
        .scalar("select group_concat(Control, ' ') from (select Control from Regt order by Control)")
        .toString()
        .split(u' ', Qt::SkipEmptyParts);
}

// The list's control numbers, sorted.
QStringList listedControls(TfrmReglist* list) {
    QStringList controls;
    for (int r = 0; r < list->model->rowCount(); ++r)
        controls << list->model->rowAt(r).control();
    controls.sort();
    return controls;
}

// The list opened anew shows each deal of the deal table once.
void expectEveryDealOnce(RunningProgram& program, const char* when) {
    SCOPED_TRACE(when);
    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list);
    const QStringList listed = listedControls(list);
    const QStringList stored = storedControls();
    EXPECT_EQ(listed.size(), stored.size());
    QStringList twice = listed;
    twice.removeDuplicates();
    EXPECT_EQ(twice.size(), listed.size()) << "a deal is listed twice";
    QStringList missing;
    for (const QString& control : stored)
        if (!listed.contains(control))
            missing << control;
    EXPECT_TRUE(missing.isEmpty()) << "not listed: " << missing.join(' ').toStdString();
    EXPECT_EQ(listed, stored);
}

} // namespace

TEST(ListAfterVacuumInTheProgram, EveryDealIsListedOnceAfterAToolCompactedTheFile) {
    ProgramClerk clerk{[](QWidget* modal, QStringList&) { return ProgramClerk::NewTitleRegistration(modal); }};
    RunningProgram program;
    ASSERT_TRUE(program.startAfter(writeDealsThenVacuum));
    program.form().showMaximized();

    // A new deal, and the owner of the list's last deal retyped.
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QString made = entry->session().currentControl();
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    ASSERT_FALSE(RunningProgram::regtRow(made).isEmpty()) << made.toStdString();
    // The last deal, at the top of the list in descending order of the
    // control numbers (two clicks on the Control header), clicked and opened.
    const QString last = vacuumControl(kVacuumDeals);
    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list);
    clicks::clickHeader(list, rcControl);
    if (list->sortDirection() > 0) clicks::clickHeader(list, rcControl);
    ASSERT_EQ(list->sortColumn(), rcControl);
    ASSERT_TRUE(clicks::clickRow(list, last));
    clicks::press(list, Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&last] {
        return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1 &&
               RegEntryWindow::Instance()->session().currentControl() == last;
    })) << clerk.boxes.join('|').toStdString();
    entry = RegEntryWindow::Instance();
    entry_keys::typeKeys(entry, FieldId::edOwn1LastNameContinuation, "BELL");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    ASSERT_EQ(RunningProgram::regt(last, "Own1LastName"), "BELL");
    ASSERT_EQ(storedControls().size(), kVacuumDeals - 4 + 1);

    expectEveryDealOnce(program, "after the clerk's new deal and edit");
    program.stop();
    ASSERT_TRUE(program.start());
    expectEveryDealOnce(program, "after a restart");
}
