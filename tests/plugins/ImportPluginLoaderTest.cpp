/*
 * Checks how an import plug-in is found, loaded and called through ImportPluginLoader. File names
 * are built from a short extension and matched on disk without regard to case. A file that is no
 * library and a library without the ProcessFile entry fail with different exceptions, and the
 * loader stays unloaded after both. Paths are packed into blocks of 256 bytes, so one that does
 * not fit must fail rather than be cut.
 */
#include "platform/ImportPluginLoader.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using plat::EDllLoadError;
using plat::EOSError;
using plat::ImportPluginLoader;

namespace {

QString builtPlugin(const QString& ext) {
    return ImportPluginLoader::pluginPath(testing_support::programDir() + "/IMPORT", ext);
}

TEST(ImportPluginLoader, FileNamesAndCaseInsensitivePaths) {
    EXPECT_EQ(ImportPluginLoader::pluginFileName("ADP"), "kvd_adp.so");
    EXPECT_EQ(ImportPluginLoader::definitionFileName("LSD"), "Kvd_LSD.csv");
    QTemporaryDir dir;
    testing_support::writeFile(dir.filePath("KVD_LSD.SO"), "x");
    testing_support::writeFile(dir.filePath("kvd_lsd.CSV"), "x");
    // The trailing slash and the lower-case extension make no difference, and the name comes back
    // as spelled on disk. Without a match, as for ADP below, the default name in that folder is
    // returned.
    EXPECT_EQ(ImportPluginLoader::pluginPath(dir.path() + "/", "lsd"), dir.filePath("KVD_LSD.SO"));
    EXPECT_EQ(ImportPluginLoader::definitionPath(dir.path(), "LSD"), dir.filePath("kvd_lsd.CSV"));
    EXPECT_EQ(ImportPluginLoader::pluginPath(dir.path(), "ADP"), dir.filePath("kvd_adp.so"));
    EXPECT_TRUE(QFile::exists(builtPlugin("ADP")));
    EXPECT_TRUE(QFile::exists(builtPlugin("LSD")));
}

TEST(ImportPluginLoader, LibrariesThatCannotBeLoaded) {
    QTemporaryDir dir;
    testing_support::writeFile(dir.filePath("kvd_txt.so"), "this is no library");
    // The bare and the relative path must fail too, although the built ADP plug-in lies in the
    // program's IMPORT folder.
    const QString cases[] = {dir.filePath("kvd_none.so"), dir.filePath("kvd_txt.so"), "kvd_adp.so",
                             "IMPORT/kvd_adp.so", ""};
    for (const QString& path : cases) {
        ImportPluginLoader loader;
        try {
            loader.load(path);
            ADD_FAILURE() << "loaded " << path.toStdString();
        } catch (const EDllLoadError& e) {
            EXPECT_EQ(e.message(), "DLL Load Error: " + path);
        }
        EXPECT_FALSE(loader.isLoaded());
    }
}

TEST(ImportPluginLoader, LibraryWithoutTheExport) {
    // The table layer is a library, but not a plug-in.
    const QString path = testing_support::programDir() + "/libplovan_db.so";
    ASSERT_TRUE(QFile::exists(path));
    ImportPluginLoader loader;
    try {
        loader.load(path);
        ADD_FAILURE() << "loaded";
    } catch (const EOSError& e) {
        // The file opens as a library and the lookup of its entry fails, hence a system error with
        // a code instead of the load error.
        EXPECT_NE(e.code(), 0);
        EXPECT_TRUE(e.message().contains("ProcessFile")) << e.message().toStdString();
    }
    EXPECT_FALSE(loader.isLoaded());
}

TEST(ImportPluginLoader, ArgumentsAreLengthPrefixedAndNeverCut) {
    const QByteArray block = ImportPluginLoader::shortString("/a/b.ADP");
    ASSERT_EQ(block.size(), 256);
    // Byte 0 holds the length, so 255 is the most it can tell. The 8 bytes of /a/b.ADP fill places
    // 1 to 8, with a zero at 9.
    EXPECT_EQ(block[0], 8);
    EXPECT_EQ(block.mid(1, 8), "/a/b.ADP");
    EXPECT_EQ(block[9], '\0');
    EXPECT_EQ(ImportPluginLoader::shortString(QString(255, 'x'))[0], char(255));
    const QString tooLong = "/" + QString(255, 'x');
    try {
        ImportPluginLoader::shortString(tooLong);
        ADD_FAILURE();
    } catch (const EDllLoadError& e) {
        EXPECT_EQ(e.message(), "Path longer than 255 characters: " + tooLong);
    }
    // Counted in bytes: 200 two-byte characters do not fit.
    EXPECT_THROW(ImportPluginLoader::shortString(QString(200, QChar(0xE9))), EDllLoadError);

    ImportPluginLoader loader;
    loader.load(builtPlugin("ADP"));
    ASSERT_TRUE(loader.isLoaded());
    EXPECT_NE(loader.processFileEntry(), nullptr);
    EXPECT_THROW(loader.processFile(tooLong, "/x.csv", "/y/RegtImport.DB"), EDllLoadError);
    loader.unload();
    EXPECT_FALSE(loader.isLoaded());
    EXPECT_THROW(loader.processFile("/a", "/b", "/c"), EDllLoadError);
}

} // namespace
