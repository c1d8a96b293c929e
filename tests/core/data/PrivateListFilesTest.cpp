// The dealership's own lienholders and insurers across a reinstall of their
// lists from an update file at start-up: the marks the tables hold (set by
// any window, the favourites files never rewritten since) are kept, a mark
// the clerk took off stays off, a line of the files whose row the table does
// not hold stays; an empty table never empties a file.
#include "core/data/PrivateListFiles.h"
#include "tests/core/data/GenTableSupport.h"

using namespace gentable_test;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// "code|Name|Private|Favorite" of every lienholder, in table order.
QStringList lienMarks(const QString& folder) {
    db::Query q(db::Database::atPath(folder));
    q.setSql("select LienCode, Name, coalesce(Private, 0), coalesce(Favorite, '') from Lien order by rowid");
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next())
        rows << QStringList{q.field(0).asString(), q.field(1).asString(), q.field(2).asString(), q.field(3).asString()}
                    .join('|');
    return rows;
}

// The rows with those codes' marks set.
QStringList marked(QStringList rows, const QMap<QString, QString>& marks) {
    for (QString& row : rows)
        if (marks.contains(row.section('|', 0, 0)))
            row = row.section('|', 0, 1) + '|' + marks.value(row.section('|', 0, 0));
    return rows;
}

class PrivateListFilesTest : public DataRootTest {};

TEST_F(PrivateListFilesTest, AReinstallFromAnUpdateFileKeepsTheMarksTheTableHolds) {
    buildDataRoot();
    const QStringList shipped = lienMarks(data());
    db::Database& d = db::Database::atPath(data());
    // The dealer's own lienholder and one whose mark the clerk later took
    // off, in the file the maintenance view wrote once.
    writeFile(data() + "LienPriv.txt", "Name@Address@City@State@Zip@LienCode@Private@Favorite@UserChanged\r\n"
                                       "MY CREDIT UNION@1 MAIN ST@TOWSON@MD@21204@900001@T@@Y\r\n"
                                       "TOYOTA MOTOR CREDIT CORP@PO BOX 105386@ATLANTA@GA@30348@100102@T@@\r\n");
    // Since then: ALLY BANK made private in a selection, GM FINANCIAL a
    // favourite, insurer 25178 a favourite; TOYOTA is not private.
    d.execSql("update Lien set Private = 1 where LienCode = '100101'");
    d.execSql("update Lien set Favorite = 'Y' where LienCode = '100105'");
    d.execSql("update Insco set Favorite = 'Y' where Code = '25178'");
    // The state's lists arrive.
    ASSERT_TRUE(QFile::copy(tbls() + "Lien.txt", AppPaths->UpdatesDir + "Lien.txt"));
    ASSERT_TRUE(QFile::copy(tbls() + "Insco.txt", AppPaths->UpdatesDir + "Insco.txt"));
    db::Database::closeAll();

    TGenTable::CreateSharedTables(false);

    EXPECT_FALSE(QFileInfo::exists(AppPaths->UpdatesDir + "Lien.txt")) << "the list was reinstalled";
    for (const QString& folder : {data(), base()}) {
        SCOPED_TRACE(folder.toStdString());
        const QStringList expected =
            marked(shipped, {{"100101", "1|"}, {"100105", "1|Y"}}) << "900001|MY CREDIT UNION|1|";
        EXPECT_EQ(lienMarks(folder), expected);
        EXPECT_EQ(db::Database::atPath(folder).scalar("select Favorite from Insco where Code = '25178'").toString(), "Y");
    }
    const QString file = QString::fromUtf8(readFile(data() + "LienPriv.txt"));
    EXPECT_TRUE(file.contains("@900001@T@@Y\r\n")) << file.toStdString();
    EXPECT_TRUE(file.contains("ALLY BANK@PO BOX 8128@COCKEYSVILLE@MD@21030@100101@T@@\r\n")) << file.toStdString();
    EXPECT_TRUE(file.contains("@100105@T@Y@\r\n")) << file.toStdString();
    EXPECT_FALSE(file.contains("@100102@")) << "the mark taken off stays off";
    EXPECT_TRUE(QString::fromUtf8(readFile(data() + "InsCoPriv.txt")).contains("25178@STATE FARM MUTUAL AUTO INS CO@Y@"));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// Every field of every row of a table, in table order.
QStringList wholeRows(const QString& folder, const QString& table) {
    db::Query q(db::Database::atPath(folder));
    q.setSql("select * from " + table + " order by rowid");
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) {
        QStringList values;
        for (int i = 0; i < q.fieldCount(); ++i)
            values << q.field(i).name() + '=' + q.field(i).asString();
        rows << values.join('|');
    }
    return rows;
}

// Rows the dealership corrected in its maintenance windows (UserChanged Y)
// keep every value it gave them through a reinstall of their lists: APG's
// corrected address, a corrected lienholder the clerk took off the private
// list (not private again), an insurer's corrected name with its favourite
// mark taken off. Every other row is as the list has it.
TEST_F(PrivateListFilesTest, AReinstallKeepsEveryValueTheDealershipGaveItsRows) {
    buildDataRoot();
    db::Database& d = db::Database::atPath(data());
    d.execSql("update Lien set Address = 'PO BOX 1176 STE 9', Zip = '210011176', Private = 1, UserChanged = 'Y' "
              "where LienCode = '100126'");
    d.execSql("update Lien set City = 'OWINGS MILLS', Private = 0, Favorite = 'Y', UserChanged = 'Y' "
              "where LienCode = '100101'");
    d.execSql("update Insco set Name = 'STATE FARM INS', Favorite = null, UserChanged = 'Y' where Code = '25178'");
    // An older file still holds ALLY BANK private and the insurer a favourite.
    writeFile(data() + "LienPriv.txt", "Name@Address@City@State@Zip@LienCode@Private@Favorite@UserChanged\r\n"
                                       "ALLY BANK@PO BOX 8128@COCKEYSVILLE@MD@21030@100101@T@@\r\n");
    writeFile(data() + "InsCoPriv.txt", "Code@Name@Favorite@UserChanged\r\n25178@STATE FARM MUTUAL AUTO INS CO@Y@\r\n");
    const QStringList liens = wholeRows(data(), "Lien"), insurers = wholeRows(data(), "Insco");
    ASSERT_TRUE(QFile::copy(tbls() + "Lien.txt", AppPaths->UpdatesDir + "Lien.txt"));
    ASSERT_TRUE(QFile::copy(tbls() + "Insco.txt", AppPaths->UpdatesDir + "Insco.txt"));
    db::Database::closeAll();

    TGenTable::CreateSharedTables(false);
    ASSERT_FALSE(QFileInfo::exists(AppPaths->UpdatesDir + "Lien.txt")) << "the list was reinstalled";
    EXPECT_EQ(wholeRows(data(), "Lien"), liens);
    EXPECT_EQ(wholeRows(data(), "Insco"), insurers);
    const QString file = QString::fromUtf8(readFile(data() + "LienPriv.txt"));
    EXPECT_TRUE(file.contains("APG FEDERAL CREDIT UNION@PO BOX 1176 STE 9@ABERDEEN@MD@210011176@100126@T@@Y\r\n"))
        << file.toStdString();
    EXPECT_TRUE(file.contains("ALLY BANK@PO BOX 8128@OWINGS MILLS@MD@21030@100101@F@Y@Y\r\n")) << file.toStdString();

    // The same list again (the next night's): nothing changes.
    ASSERT_TRUE(QFile::copy(tbls() + "Lien.txt", AppPaths->UpdatesDir + "Lien.txt"));
    db::Database::closeAll();
    TGenTable::CreateSharedTables(false);
    EXPECT_EQ(wholeRows(data(), "Lien"), liens);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_F(PrivateListFilesTest, AnEmptyTableLeavesTheFileAsItIs) {
    buildDataRoot();
    const QByteArray own = "Name@Address@City@State@Zip@LienCode@Private@Favorite@UserChanged\r\n"
                           "MY CREDIT UNION@1 MAIN ST@TOWSON@MD@21204@900001@T@@Y\r\n";
    writeFile(data() + "LienPriv.txt", own);
    db::Database& d = db::Database::atPath(data());
    d.execSql("delete from Lien");
    PrivateListFiles::KeepLienholders(d);
    EXPECT_EQ(readFile(data() + "LienPriv.txt"), own);
    // A table up to date with its file leaves the file's bytes as they are.
    d.execSql("insert into Lien (Name, Address, City, State, Zip, LienCode, Private, UserChanged) values "
              "('MY CREDIT UNION', '1 MAIN ST', 'TOWSON', 'MD', '21204', '900001', 1, 'Y')");
    PrivateListFiles::KeepLienholders(d);
    EXPECT_EQ(readFile(data() + "LienPriv.txt"), own);
}

} // namespace
