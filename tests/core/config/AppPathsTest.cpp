#include "core/config/TQELApplication.h"
#include "core/config/TSecurity.h"
#include "platform/UiServices.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using testing_support::TempDataRoot;

TEST(AppPaths, LaysOutEveryFolderUnderTheCommonDataFolder) {
    TempDataRoot root;
    plat::ScopedScriptedUi ui;
    const TQELApplication paths("/opt/prog/plovan", root.path());
    const QString dr = root.path() + "/plovan/";
    EXPECT_EQ(paths.AppDir, "/opt/prog/");
    EXPECT_EQ(paths.DataRoot, dr);
    EXPECT_EQ(paths.QelImportDir, root.path() + "/QelImport/");
    EXPECT_EQ(paths.QelExportDir, root.path() + "/QelExport/");
    EXPECT_EQ(paths.TblsDir, dr + "TBLS/");
    EXPECT_EQ(paths.DbDir, dr + "DB/");
    EXPECT_EQ(paths.DataDir, dr + "DATA/");
    EXPECT_EQ(paths.DataBaseDir, dr + "DATA/BASE/");
    EXPECT_EQ(paths.NetDir, dr + "DATA/NET");
    EXPECT_EQ(paths.PrivDir, dr + "DATA/PRIV");
    EXPECT_EQ(paths.LogsDir, dr + "LOGS/");
    EXPECT_EQ(paths.Vorcom32Dir, dr + "VORCOM32/");
    EXPECT_EQ(paths.PolkDir, "/opt/prog/POLK/");
    EXPECT_EQ(paths.AppImportDir, "/opt/prog/IMPORT/");
    for (const QString& made : {paths.QelImportDir, paths.TblsDir, paths.DataDir, paths.DataBaseDir, paths.NetDir,
                                paths.PrivDir, paths.TempDir, paths.CrfDir, paths.LogsDir, paths.UpdatesDir})
        EXPECT_TRUE(QFileInfo(made).isDir()) << made.toStdString();
    for (const QString& notMade : {paths.QelExportDir, paths.DbDir, paths.Vorcom32Dir})
        EXPECT_FALSE(QFileInfo(notMade).exists()) << notMade.toStdString();
    EXPECT_TRUE(ui->shown().isEmpty());
}

TEST(AppPaths, BaseNameStopsAtTheFirstDot) {
    TempDataRoot root;
    plat::ScopedScriptedUi ui;
    const TQELApplication paths("/opt/prog/A.B.EXE", root.path());
    EXPECT_EQ(paths.ProgramBaseName(), "A");
    EXPECT_EQ(paths.DataRoot, root.path() + "/A/");
}

TEST(AppPaths, WithoutCommonFolderReportsAndStaysRelative) {
    plat::ScopedScriptedUi ui;
    const QString cwd = QDir::currentPath();
    TempDataRoot scratch;
    QDir::setCurrent(scratch.path());
    const TQELApplication paths("/opt/prog/plovan", QString());
    QDir::setCurrent(cwd);
    EXPECT_EQ(paths.DataRoot, "");
    EXPECT_EQ(paths.TblsDir, "/opt/prog/TBLS/");
    EXPECT_EQ(paths.LogsDir, "LOGS/");
    ASSERT_FALSE(ui->texts().isEmpty());
    EXPECT_EQ(ui->texts().first(), "Unable to create directory ");
}

TEST(PathRoutines, ParentDirAndAddBackslash) {
    struct Case {
        const char* in;
        const char* parent;
    };
    for (const Case& c : {Case{"/a/b/", "/a/"}, Case{"/a/b", "/a/"}, Case{"/", "/"}, Case{"/prog/", "/"},
                          Case{"abc", "abc"}, Case{"", ""}})
        EXPECT_EQ(ParentDir(c.in), c.parent) << c.in;
    EXPECT_EQ(AddBackslash(""), "/");
    EXPECT_EQ(AddBackslash("/a"), "/a/");
    EXPECT_EQ(AddBackslash("/a/"), "/a/");
    // Long paths are never cut.
    for (int n : {254, 255, 256, 300}) {
        const QString longPath = "/" + QString(n - 1, 'x');
        EXPECT_EQ(AddBackslash(longPath), longPath + "/") << n;
        EXPECT_EQ(AddBackslash(longPath + "/"), longPath + "/") << n;
    }
}

TEST(PathRoutines, ForceDirReportsFailureAndDeleteAllFilesKeepsFolders) {
    TempDataRoot root;
    plat::ScopedScriptedUi ui;
    EXPECT_TRUE(ForceDir(root.path() + "/x/y/z"));
    testing_support::writeFile(root.path() + "/x/f1", "1");
    testing_support::writeFile(root.path() + "/x/.f2", "2");
    DeleteAllFiles(root.path() + "/x");
    EXPECT_TRUE(QDir(root.path() + "/x").entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QFileInfo(root.path() + "/x/y/z").isDir());

    testing_support::writeFile(root.path() + "/file", "1");
    EXPECT_FALSE(ForceDir(root.path() + "/file/sub"));
    EXPECT_EQ(ui->texts().value(0), "Unable to create directory " + root.path() + "/file/sub");
}

TEST(StationCode, ChainedXorOfTheSerialBytes) {
    EXPECT_EQ(StationCodeOfSerial(std::nullopt), "BAD CODE");
    EXPECT_EQ(StationCodeOfSerial(0xFFFFFFFFu), "BAD CODE");
    // Seed 0x5A: 0x78^0x5A=22, 0x56^0x22=74, 0x34^0x74=40, 0x12^0x40=52.
    EXPECT_EQ(StationCodeOfSerial(0x12345678u), "22744052");
    // Serials differing only in the highest byte differ only in the last pair.
    const QString other = StationCodeOfSerial(0x99345678u);
    EXPECT_EQ(other.left(6), "227440");
    EXPECT_NE(other.right(2), "52");
    EXPECT_EQ(TSecurity().GetStationCode(), MakeStationCode());
    EXPECT_EQ(MakeStationCode().size(), 8);
}

TEST(AppPaths, CharAndObjectRoundTrip) {
    EXPECT_EQ(TQELApplication::ObjectToChar(TQELApplication::CharToObject('M')), QChar('M'));
}
