#include "core/config/TLogFile.h"
#include "shell/admin/tables/ToolsCommands.h"
#include "tests/common/RegFixture.h"

#include <QDir>

namespace {

class RebuildAllTest : public RegFixture {
protected:
    QString errorLog() { return QString::fromUtf8(testing_support::readFile(root_.path() + "/Error.log")); }
    TLogFile log_{QString(), QStringLiteral("Error.log")};
    void SetUp() override
    {
        RegFixture::SetUp();
        log_.SetLogFileRoot(root_.path());
        RegDataModule->OpenLookupTables();
    }
};

TEST_F(RebuildAllTest, TablesAreReopenedAlsoAfterAnError)
{
    ASSERT_TRUE(RegDataModule->PlateTbl.active());
    // No DATA/BASE: the repair cannot start.
    QDir(AppPaths->DataBaseDir).removeRecursively();
    RebuildAllTables(log_);
    EXPECT_TRUE(errorLog().contains("Invalid directory " + AppPaths->DataBaseDir + " in SetAltSourceDirectory"))
        << errorLog().toStdString();
    EXPECT_TRUE(RegDataModule->PlateTbl.active());
}

TEST_F(RebuildAllTest, SoundCompanyIsCheckedAgainstTheTemplates)
{
    QDir().mkpath(AppPaths->DataBaseDir);
    db::Database& base = db::Database::atPath(AppPaths->DataBaseDir);
    for (int id = TableDefs::FirstCompanyId; id <= TableDefs::LastBaseId; ++id)
        if (TableDefs::HasDefinition(id) && !base.tableExists(TableDefs::TableName(id)))
            db::SchemaOps::createTable(base, TableDefs::Definition(id));
    RebuildAllTables(log_);
    EXPECT_FALSE(errorLog().contains(" E ")) << errorLog().toStdString();
    EXPECT_TRUE(QDir(ActiveCompany->Folder + "/Repair").exists());
    EXPECT_TRUE(QDir(ActiveCompany->Folder + "/Repair").entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(RegDataModule->PlateTbl.active());
}

} // namespace
