// The maintenance view's table work against fixture tables: page rows, sort,
// favourites files, lien exchange, templates and new-company set-up.

#include "core/data/TCompany.h"
#include "core/data/TGenTable.h"
#include "core/config/TQELApplication.h"
#include "core/data/TableDefs.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "shell/admin/maintenance/MaintViewLogic.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testing_support::readFile;

// Checks the table work behind the maintenance pages with databases and files under the fixture's
// root folder, without opening a window. SetUp points the global AppPaths at that folder, creates
// four tables and empties Lien and Insco, so a test there starts with just the rows it inserts.
// The tests add rows through lien() and insurer(), call MaintView or TGenTable, then read the
// result back with count() or as raw file bytes. Both the helpers and the code under test find the
// database through AppPaths, so nothing may touch data before SetUp has set it. The company tests
// build on the same fixture and also look into the folder of the new company.
class MaintViewLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        paths_ = std::make_unique<TQELApplication>("/opt/prog/plovan", root_.path());
        // This has to come before EnsureTable and data(), since both are given AppPaths->DataDir.
        AppPaths = paths_.get();
        TableUpkeepHooks h;
        // The hook captures this and fills errors_, so it must not outlive the fixture; TearDown
        // replaces it with empty hooks.
        h.logError = [this](const QString& t) { errors_ << t; };
        SetTableUpkeepHooks(h);
        TGenTable gen;
        for (int id : {TableDefs::tiCompany, TableDefs::tiInsco, TableDefs::tiOwner, TableDefs::tiLien})
            gen.EnsureTable(AppPaths->DataDir, id);
        // The tests compare total row counts and whole files, so any row the table set-up puts
        // into these two tables would upset them.
        data().execSql("DELETE FROM Lien");
        data().execSql("DELETE FROM Insco");
    }
    void TearDown() override {
        // The databases are closed while root_ still exists, because the members are destroyed
        // after TearDown. AppPaths is cleared for the same reason: paths_ owns the object it
        // points to.
        db::Database::closeAll();
        SetTableUpkeepHooks({});
        AppPaths = nullptr;
    }
    static db::Database& data() { return db::Database::atPath(AppPaths->DataDir); }
    // The address is the same in every row, so tests tell rows apart by code, name and marks. A
    // mark left out is bound as a null QString, whereas some callers pass an empty one.
    static void lien(const QString& code, const QString& name, bool priv, const QString& fav = {},
                     const QString& changed = {}) {
        data().execSql("INSERT INTO Lien (Name, Address, City, State, Zip, LienCode, Private, Favorite, UserChanged) "
                       "VALUES (?, '1 MAIN ST', 'BALTIMORE', 'MD', '21201', ?, ?, ?, ?)",
                       {name, code, priv ? 1 : 0, fav, changed});
    }
    static void insurer(const QString& code, const QString& name, const QString& fav, const QString& changed) {
        data().execSql("INSERT INTO Insco (Code, Name, Favorite, UserChanged) VALUES (?, ?, ?, ?)",
                       {code, name, fav, changed});
    }
    static int count(const QString& sql, const QVariantList& params = {}) {
        return data().scalar(sql, params).toInt();
    }

    testing_support::TempDataRoot root_;
    plat::ScopedScriptedUi ui_;
    std::unique_ptr<TQELApplication> paths_;
    QStringList errors_;
};

TEST_F(MaintViewLogicTest, PagesHaveTheirColumnsWidthsAndKeys) {
    struct Row {
        int page;
        QString table;
        QStringList captions;
        QList<int> widths;
        bool rowKey; // carries the row's key in a hidden last column
    };
    const Row rows[] = {
        {0, "Company.db", {"QEL Code", "MVA Access Code", "Name", "City", "State", "Email"}, {15, 15, 30, 20, 5, 30}, false},
        {1, "Owner.db", {"Name", "Soundex", "Address", "City", "State", "ZIP"}, {24, 15, 25, 20, 8, 8}, true},
        {2, "Lien.db", {"Lien Code", "Name", "Address", "City", "State", "ZIP", "Favorite"}, {8, 35, 30, 15, 5, 7, 5}, true},
        {3, "Insco.db", {"Code", "Company Name", "Favorite"}, {10, 25, 5}, true},
        {4, "DefTemplate.db", {"Default Template"}, {100}, false},
    };
    for (const Row& r : rows) {
        const MaintPageSpec s = MaintPageSpecOf(r.page);
        EXPECT_EQ(s.tableFile, r.table);
        QStringList captions;
        QList<int> widths;
        // Hidden columns are left out of the comparison of captions and widths; the row key is
        // checked on its own below.
        for (const MaintColumn& c : s.columns)
            if (c.shown) {
                captions << c.caption;
                widths << c.widthPercent;
            }
        EXPECT_EQ(captions, r.captions) << r.page;
        EXPECT_EQ(widths, r.widths) << r.page;
        // The emptiness test guards back(). The whole expression is compared with rowKey, so pages
        // 0 and 4 fail if they gain a hidden rowid at the end, just as the others fail if they
        // lose it.
        EXPECT_EQ(!s.columns.empty() && s.columns.back().field == "rowid" && !s.columns.back().shown, r.rowKey)
            << r.page;
    }
    // The six shown owner columns take indexes 0 to 5, so index 6 is the first hidden one. Id
    // stands there and rowid comes after it as the last column.
    EXPECT_EQ(MaintPageSpecOf(1).columns.at(6).field, "Id");
    EXPECT_FALSE(MaintPageSpecOf(1).columns.at(6).shown);
    EXPECT_TRUE(MaintPageSpecOf(4).companyFolder);
    // A page number past the table pages yields a spec with an empty file name rather than an
    // error.
    EXPECT_TRUE(MaintPageSpecOf(5).tableFile.isEmpty());
}

TEST_F(MaintViewLogicTest, LienholderPageListsPrivateRowsOnly) {
    lien("11111", "PRIVATE ONE", true);
    // A favourite that is not private must stay off the page, which is why two of the three rows
    // are expected.
    lien("22222", "PUBLIC", false, "Y");
    lien("33333", "PRIVATE TWO", true);
    const auto rows = MaintView::PageRows(2, {});
    // ASSERT stops the test here when the count is wrong, so the indexing below stays within the
    // rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "11111");
    EXPECT_EQ(rows[1][1], "PRIVATE TWO");
}

TEST(MaintSortStateTest, SameColumnReversesAnotherKeepsDirection) {
    MaintSortState s;
    s.Click(0);
    EXPECT_EQ(s.Direction(), 1);
    // The comparison ignores case: by character code "BANANA" would come before "apple", since
    // capitals sort ahead of small letters.
    EXPECT_LT(s.Compare("apple", "BANANA"), 0);
    s.Click(0);
    EXPECT_EQ(s.Direction(), -1);
    EXPECT_EQ(s.Arrow(), 1);
    EXPECT_GT(s.Compare("apple", "BANANA"), 0);
    // Column 2 is new, yet the direction stays at -1 from the second click on column 0; it does
    // not start again at 1.
    s.Click(2);
    EXPECT_EQ(s.Column(), 2);
    EXPECT_EQ(s.Direction(), -1);
    EXPECT_EQ(s.Arrow(), 1);
    EXPECT_EQ(s.Compare("Same", "sAME"), 0);
    s.Reset();
    EXPECT_EQ(s.Column(), -1);
}

TEST_F(MaintViewLogicTest, FavouritesFilesHoldTheExactBytes) {
    lien("11111", "PRIVATE", true);
    lien("22222", "FAVOURITE ONLY", false, "Y");
    lien("33333", "PLAIN", false);
    lien("44444", "CHANGED@HOME", false, "", "Y");
    insurer("A1", "FAV INS", "Y", "");
    insurer("B2", "PLAIN INS", "", "");
    insurer("C3", "CHANGED INS", "", "Y");
    QStringList logged;
    const auto log = [&](const QString& t) { logged << t; };
    MaintView::WriteLienFavourites(log);
    MaintView::WriteInsurerFavourites(log);
    // 33333 carries no mark and is left out. 22222 is stored as not private but is written with T
    // because it is a favourite, while the merely changed 44444 gets F. The "@" separates the
    // fields, so the one inside CHANGED@HOME becomes a space; kept, it would shift the fields
    // after it.
    EXPECT_EQ(readFile(AppPaths->DataDir + "LienPriv.txt"),
              QByteArray("Name@Address@City@State@Zip@LienCode@Private@Favorite@UserChanged\r\n"
                         "PRIVATE@1 MAIN ST@BALTIMORE@MD@21201@11111@T@@\r\n"
                         "FAVOURITE ONLY@1 MAIN ST@BALTIMORE@MD@21201@22222@T@Y@\r\n"
                         "CHANGED HOME@1 MAIN ST@BALTIMORE@MD@21201@44444@F@@Y\r\n"));
    EXPECT_EQ(readFile(AppPaths->DataDir + "InsCoPriv.txt"),
              QByteArray("Code@Name@Favorite@UserChanged\r\nA1@FAV INS@Y@\r\nC3@CHANGED INS@@Y\r\n"));
    // The one entry names 44444, the row whose name held the separator; the insurers add nothing
    // to the log.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("44444"));

    // What the merge reads back is what was written.
    data().execSql("DELETE FROM Lien");
    db::Table t(data(), "Lien");
    // Lien is empty at this point, so the rows counted below come from the merge. Two are private:
    // 11111, and 22222, which took the T from its line in the file.
    TGenTable::MergePrivateLienholders(t);
    // The changed lienholder that is not private stays so.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Lien WHERE Private = 1"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Lien WHERE LienCode = '44444' AND Private = 0 AND UserChanged = 'Y'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Lien WHERE LienCode = '22222' AND Favorite = 'Y'"), 1);
}

TEST_F(MaintViewLogicTest, ExportWritesEveryPrivateFavouriteOrChangedCode) {
    lien("11111", "A", true);
    lien("22222", "B", false, "Y");
    lien("33333", "C", false);
    lien("44444", "D", false, "", "Y");
    const QString file = root_.path() + "/Liens.data";
    ASSERT_TRUE(MaintView::ExportFavouriteLiens(file));
    // The file holds bare codes without a header, and the last line ends in CR LF as well.
    EXPECT_EQ(readFile(file), QByteArray("11111\r\n22222\r\n44444\r\n"));
}

TEST_F(MaintViewLogicTest, ImportMarksMatchesPrivateAndListsMissingCodes) {
    lien("11111", "A", false);
    lien("22222", "B", false);
    // The apostrophe would end a quoted SQL literal, so this code is found only if the lookup
    // copes with it.
    lien("O'BR1", "C", false);
    const QStringList missing = MaintView::ImportFavouriteLiens({"11111", "99999", "O'BR1", "88888"});
    // Codes without a row come back in the order they were given, while the other two are still
    // marked private.
    EXPECT_EQ(missing, QStringList({"99999", "88888"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Lien WHERE Private = 1"), 2);
    EXPECT_EQ(MaintView::ImportResultText(missing),
              "Liens imported partially from the file, could not find the below lien codes in database:\n"
              "[99999,88888]");
    // "%" matches every row as an SQL pattern does: 22222 becomes private too, the count rises
    // from 2 to 3 and no code is reported.
    EXPECT_EQ(MaintView::ImportFavouriteLiens({"%"}), QStringList());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Lien WHERE Private = 1"), 3);
    EXPECT_EQ(MaintView::ImportResultText({}), "Favorite liens imported sucessfully.");
}

// Adds nothing to the fixture; it gives the company tests a suite name of their own.
class MaintCompanyTest : public MaintViewLogicTest {};

TEST_F(MaintCompanyTest, NewCompanyGetsFolderSubfoldersTablesAndRow) {
    const int id = MaintView::CreateCompany({{"QELCode", "QEL00001"}, {"Name1", "FIRST MOTORS"},
                                             {"CompType", "D"}, {"DMVLicense", "12345"}});
    EXPECT_EQ(id, 1);
    const QString folder = TCompany::FolderOf(1);
    // The empty entry checks the company folder itself.
    for (const char* sub : {"", "/Backup", "/Logs", "/Printer"})
        EXPECT_TRUE(QFileInfo(folder + sub).isDir()) << sub;
    db::Database& company = db::Database::atPath(folder);
    for (int t = TableDefs::FirstCompanyId; t <= 43; ++t)
        EXPECT_TRUE(company.tableExists(db::Database::tableNameOf(TableDefs::FileName(t))))
            << TableDefs::FileName(t).toStdString();
    // CompS2 is not among the values passed in, so CreateCompany has to fill in the 'F' itself.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Company WHERE CompanyId = 1 AND QELCode = 'QEL00001' AND CompS2 = 'F'"),
              1);
    EXPECT_EQ(MaintView::CreateCompany({{"QELCode", "QEL00002"}, {"Name1", "SECOND"}}), 2);
}

TEST_F(MaintCompanyTest, FolderThatCannotBeMadeLeavesNoRow) {
    // A plain file where the company folder belongs.
    QFile blocker(TCompany::FolderOf(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(MaintView::CreateCompany({{"QELCode", "QEL00001"}, {"Name1", "X"}}), std::exception);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Company"), 0);
}

TEST_F(MaintCompanyTest, TemplateOneIsRefusedAnotherGoesWithItsDefaults) {
    MaintView::CreateCompany({{"QELCode", "QEL00001"}, {"Name1", "X"}});
    const QString folder = TCompany::FolderOf(1);
    db::Database& company = db::Database::atPath(folder);
    // A template is added only if the new table is empty, so that the one added next gets an id
    // above 1.
    if (company.scalar("SELECT COUNT(*) FROM DefTemplate").toInt() == 0)
        company.execSql("INSERT INTO DefTemplate (Id, Description) VALUES (1, 'STANDARD')");
    // The description is stored trimmed and in upper case: "  fleet " becomes "FLEET".
    const int id = MaintView::AddTemplate(folder, "  fleet ");
    ASSERT_GT(id, 1);
    EXPECT_EQ(company.scalar("SELECT Description FROM DefTemplate WHERE Id = ?", {id}).toString(), "FLEET");
    // Default is an SQL keyword, hence the brackets. One default for each template shows that the
    // delete is limited by TemplateId.
    company.execSql("INSERT INTO [Default] (TemplateId, TableName, FieldName, DefaultValue) VALUES (?, 'Regt', 'A', '1')",
                    {id});
    company.execSql("INSERT INTO [Default] (TemplateId, TableName, FieldName, DefaultValue) VALUES (1, 'Regt', 'A', '1')");
    EXPECT_FALSE(MaintView::DeleteTemplate(folder, 1));
    EXPECT_TRUE(MaintView::DeleteTemplate(folder, id));
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM DefTemplate WHERE Id = ?", {id}).toInt(), 0);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM [Default] WHERE TemplateId = ?", {id}).toInt(), 0);
    // The default of template 1 outlives both the refused delete and the delete of the other
    // template.
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM [Default] WHERE TemplateId = 1").toInt(), 1);
}

} // namespace
