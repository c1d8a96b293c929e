// Damaged databases of the data root at the program's start with the
// demonstration company (the option scripts/run.sh always passes): the
// demonstration set-up completes the company's tables, yet an emptied
// company database and a damaged archive database of a migration are found
// first, moved aside and told, and the program comes up.
#include "core/data/TCompany.h"
#include "platform/db/Database.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The notices given about `file` among the boxes the clerk answered.
QStringList noticesOf(const QStringList& boxes, const QString& file) {
    QStringList out;
    for (const QString& box : boxes)
        if (box.startsWith(QStringLiteral("The database %1 is damaged").arg(QDir::toNativeSeparators(file))))
            out << box;
    return out;
}

QStringList movedAside(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("plovan.sqlite.DAMAGED-*")}, QDir::Files);
}

} // namespace

TEST(DamagedDatabasesInTheProgram, AreToldAndMovedAsideBeforeTheDemonstrationSetUp) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start()) << clerk.boxes.join('|').toStdString();
    const QString company = TCompany::FolderOf(1) + u'/';
    const QString archive = AppPaths->DataDir + QStringLiteral("ARK/");
    // An archive copy a migration left.
    QDir().mkpath(archive);
    db::Database::atPath(archive).execSql("create table Company (CompanyId INTEGER, Name1 VARCHAR(40))");
    program.stop();
    db::Database::closeAll();

    ASSERT_TRUE(QFile(company + "plovan.sqlite").resize(0));
    {
        QFile ark(archive + "plovan.sqlite");
        ASSERT_TRUE(ark.open(QIODevice::ReadWrite));
        ark.write(QByteArray(100, char(0x5A)));
    }
    clerk.boxes.clear();
    ASSERT_TRUE(program.start()) << clerk.boxes.join('|').toStdString();

    const QStringList companyNotice = noticesOf(clerk.boxes, company + "plovan.sqlite");
    ASSERT_EQ(companyNotice.size(), 1) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(companyNotice.first().contains("is damaged (the file is empty)")) << companyNotice.first().toStdString();
    EXPECT_EQ(movedAside(company).size(), 1);
    const QStringList archiveNotice = noticesOf(clerk.boxes, archive + "plovan.sqlite");
    ASSERT_EQ(archiveNotice.size(), 1) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(archiveNotice.first().count("is damaged"), 1) << archiveNotice.first().toStdString();
    EXPECT_EQ(movedAside(archive).size(), 1);
    // The demonstration company is complete again in a new database.
    EXPECT_TRUE(db::Database::atPath(company).tableExists("Regt"));
    EXPECT_EQ(ActiveCompany->QELCode, "DEMO0001");
}
