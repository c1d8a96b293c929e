// The main window's company box follows the companies of the data root:
// companies another station creates or deletes, and the last-used company
// gone when the program starts again.
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "platform/db/Database.h"
#include "shell/admin/maintenance/MaintViewLogic.h"
#include "tests/common/ClerkTyping.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;

namespace {

QStringList companyBoxItems(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i).trimmed();
    return out;
}

// The company's row and folder removed the way another station's Delete
// removes them.
void deleteAtAnotherStation(int companyId) {
    db::Database::atPath(AppPaths->DataDir).execSql(QStringLiteral("DELETE FROM Company WHERE CompanyId = %1").arg(companyId));
    QDir(TCompany::FolderOf(companyId)).removeRecursively();
}

// The box opened with F4 as the clerk opens it; what it lists, then closed
// with Escape.
QStringList listedWhenOpened(QComboBox* box) {
    clicks::clickToFocus(box);
    pressAsClerk(box, Qt::Key_F4);
    if (!QTest::qWaitFor([&] { return box->view()->isVisible(); }))
        return {"(the list did not open)"};
    const QStringList listed = companyBoxItems(box);
    pressAsClerk(box->view(), Qt::Key_Escape);
    if (!QTest::qWaitFor([&] { return !box->view()->isVisible(); }))
        return {"(the list did not close)"};
    return listed;
}

} // namespace

// Companies created and deleted at another station: the opened box lists the
// companies there are now, and a company gone since the box was filled,
// reached with the keys without opening it, is refused with a message and
// leaves the clerk on the company he is on.
TEST(CompanyBoxInTheProgram, FollowsCompaniesAnotherStationCreatesAndDeletes) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();
    const int demoId = ActiveCompany->CompanyId;
    const QString demoName = ActiveCompany->Name1.trimmed();
    ASSERT_EQ(companyBoxItems(form.CompanyCombo), QStringList{demoName});

    const int secondId = MaintView::CreateCompany({{"Name1", "SECOND MOTORS"}, {"QELCode", "QEL00077"}, {"CompType", "D"}});
    const int thirdId = MaintView::CreateCompany({{"Name1", "THIRD MOTORS"}, {"QELCode", "QEL00088"}, {"CompType", "D"}});
    ASSERT_GT(secondId, 0);
    ASSERT_GT(thirdId, 0);
    EXPECT_EQ(listedWhenOpened(form.CompanyCombo), QStringList({demoName, "SECOND MOTORS", "THIRD MOTORS"}));
    EXPECT_EQ(form.CompanyCombo->currentText().trimmed(), demoName);

    // THIRD MOTORS deleted at the other station; End reaches it in the box
    // filled before.
    deleteAtAnotherStation(thirdId);
    clerk.boxes.clear();
    ASSERT_TRUE(clicks::clickToFocus(form.CompanyCombo));
    pressAsClerk(form.CompanyCombo, Qt::Key_End);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clerk.boxes.isEmpty(); })) << "nothing was said";
    EXPECT_TRUE(clerk.boxes.join('|').contains("THIRD MOTORS is no longer in the company list"))
        << clerk.boxes.join('|').toStdString();
    EXPECT_FALSE(clerk.boxes.join('|').contains("not found")) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(ActiveCompany->CompanyId, demoId);
    EXPECT_EQ(Settings->ActiveCompanyId(), demoId);
    EXPECT_EQ(companyBoxItems(form.CompanyCombo), QStringList({demoName, "SECOND MOTORS"}));
    EXPECT_EQ(form.CompanyCombo->currentText().trimmed(), demoName);

    // SECOND MOTORS deleted too: the opened box no longer offers it.
    deleteAtAnotherStation(secondId);
    EXPECT_EQ(listedWhenOpened(form.CompanyCombo), QStringList{demoName});
    EXPECT_EQ(ActiveCompany->CompanyId, demoId);
}

// The company last logged on to was deleted (or a restore removed it) while
// the program was closed: the next start lands on a company there is,
// without "Company #n not found!", and the box offers only the companies
// there are.
TEST(CompanyBoxInTheProgram, RestartWithTheLastUsedCompanyGoneLandsOnOneThereIs) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();
    const int demoId = ActiveCompany->CompanyId;
    const QString demoName = ActiveCompany->Name1.trimmed();
    const int secondId = MaintView::CreateCompany({{"Name1", "SECOND MOTORS"}, {"QELCode", "QEL00077"}, {"CompType", "D"}});
    ASSERT_GT(secondId, 0);
    ASSERT_EQ(listedWhenOpened(form.CompanyCombo), QStringList({demoName, "SECOND MOTORS"}));
    pickCompanyWithArrows(form.CompanyCombo, "SECOND MOTORS");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ActiveCompany->CompanyId == secondId; })) << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(Settings->ActiveCompanyId(), secondId);
    program.stop();

    deleteAtAnotherStation(secondId);
    clerk.boxes.clear();
    ASSERT_TRUE(program.start()) << clerk.boxes.join('|').toStdString();
    TMainForm& again = program.form();
    EXPECT_EQ(ActiveCompany->CompanyId, demoId);
    EXPECT_EQ(ActiveCompany->Name1.trimmed(), demoName);
    EXPECT_EQ(Settings->ActiveCompanyId(), demoId);
    EXPECT_EQ(again.CompanyCombo->currentText().trimmed(), demoName);
    EXPECT_EQ(listedWhenOpened(again.CompanyCombo), QStringList{demoName});
    EXPECT_FALSE(clerk.boxes.join('|').contains("not found")) << clerk.boxes.join('|').toStdString();
}

// Three companies: the company the clerk logs on to is the one the log-on
// offers at the next start, the first of the table as well as the one in the
// middle; the start-up's pass over every company's tables (which loads each
// in turn, the last one last) changes nothing of it. The clerk picks the
// company in the log-on's company box by the arrow keys.
TEST(CompanyBoxInTheProgram, TheNextStartOffersTheCompanyLastLoggedOnTo) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const QString demoName = ActiveCompany->Name1.trimmed();
    const int demoId = ActiveCompany->CompanyId;
    const int secondId = MaintView::CreateCompany({{"Name1", "SECOND MOTORS"}, {"QELCode", "QEL00077"}, {"CompType", "D"}});
    const int thirdId = MaintView::CreateCompany({{"Name1", "THIRD MOTORS"}, {"QELCode", "QEL00088"}, {"CompType", "D"}});
    ASSERT_GT(secondId, 0);
    ASSERT_GT(thirdId, 0);
    program.stop();

    struct Case {
        QString company;
        int id;
    };
    for (const Case& c : {Case{demoName, demoId}, Case{"SECOND MOTORS", secondId}, Case{demoName, demoId}}) {
        SCOPED_TRACE(c.company.toStdString());
        // Logged on to the company, then the program closed.
        clerk.logonCompany = c.company;
        ASSERT_TRUE(program.start()) << clerk.boxes.join('|').toStdString();
        ASSERT_EQ(ActiveCompany->CompanyId, c.id) << clerk.offeredCompanies.join('|').toStdString();
        EXPECT_EQ(program.form().CompanyCombo->currentText().trimmed(), c.company);
        program.stop();
        // Started again: the log-on offers that company, and the clerk who
        // only types the password works in it.
        clerk.logonCompany.clear();
        clerk.offeredCompanies.clear();
        ASSERT_TRUE(program.start()) << clerk.boxes.join('|').toStdString();
        ASSERT_FALSE(clerk.offeredCompanies.isEmpty());
        EXPECT_EQ(clerk.offeredCompanies.first().trimmed(), c.company);
        EXPECT_EQ(ActiveCompany->CompanyId, c.id);
        EXPECT_EQ(Settings->ActiveCompanyId(), c.id);
        EXPECT_EQ(program.form().CompanyCombo->currentText().trimmed(), c.company);
        program.stop();
    }
}
