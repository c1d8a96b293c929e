// A file read whole is its contents, or it is missing, or it could not be
// read and says why: never an empty file in place of one it could not read.
#include "platform/PlainFile.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

using testing_support::TempDataRoot;
using testing_support::writeFile;

// Lays out one folder with an entry of each kind, then reads them all through the same call and
// compares result, bytes and error together, so a Missing or Unreadable outcome must also come
// with no bytes, and only Unreadable with a text.
TEST(ReadWholeFile, ContentsMissingOrWhyNot) {
    TempDataRoot root;
    const QString dir = root.path();
    // Long enough that a read stopping after a first small block would show as a shorter array.
    const QByteArray big(200000, 'x');
    writeFile(dir + "/PLCONFIG.INI", "[APPLICATION]\r\nStationType=2\r\n");
    writeFile(dir + "/BIG.INI", big);
    writeFile(dir + "/EMPTY.INI", "");
    QFile::link(dir + "/PLCONFIG.INI", dir + "/LINKED.INI");
    QDir().mkpath(dir + "/FOLDER.INI");
    // Without the pipe its case would meet an absent path instead, so the test stops here if it
    // cannot be made.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/PIPE.INI").constData(), 0600), 0);
    struct Case {
        const char* name;
        plat::WholeFile::Result result;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"PLCONFIG.INI", plat::WholeFile::Read, "[APPLICATION]\r\nStationType=2\r\n", {}},
        {"BIG.INI", plat::WholeFile::Read, big, {}},
        {"EMPTY.INI", plat::WholeFile::Read, {}, {}},
        {"LINKED.INI", plat::WholeFile::Read, "[APPLICATION]\r\nStationType=2\r\n", {}},
        {"ABSENT.INI", plat::WholeFile::Missing, {}, {}},
        {"ABSENT/X.INI", plat::WholeFile::Missing, {}, {}},
        {"PLCONFIG.INI/X.INI", plat::WholeFile::Missing, {}, {}},
        {"FOLDER.INI", plat::WholeFile::Unreadable, {}, "it is a folder, not a plain file"},
        // Nobody writes the pipe: refused at once rather than waited on.
        {"PIPE.INI", plat::WholeFile::Unreadable, {}, "it is a named pipe, not a plain file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For "PLCONFIG.INI/X.INI" the parent is a plain file, which the system reports as ENOTDIR
        // rather than ENOENT; both must come out as Missing.
        const plat::WholeFile file = plat::ReadWholeFile(dir + "/" + c.name);
        EXPECT_EQ(file.result, c.result);
        EXPECT_EQ(file.bytes, c.bytes);
        EXPECT_EQ(file.error, c.error);
    }
}

TEST(ReadWholeFile, AnInjectedFailureHoldsForItsPathWhileItLives) {
    TempDataRoot root;
    const QString path = root.path() + "/PLCONFIG.INI";
    writeFile(path, "[APPLICATION]\r\n");
    writeFile(root.path() + "/OTHER.INI", "x");
    {
        // Lives only to the end of this block, which is what ends the injected failure before the
        // last read.
        plat::ScopedReadFailure failure(path, "Resource temporarily unavailable");
        const plat::WholeFile file = plat::ReadWholeFile(path);
        EXPECT_EQ(file.result, plat::WholeFile::Unreadable);
        EXPECT_EQ(file.error, "Resource temporarily unavailable");
        EXPECT_TRUE(file.bytes.isEmpty());
        // Read while the failure is still in force, to show that it is matched by path.
        EXPECT_EQ(plat::ReadWholeFile(root.path() + "/OTHER.INI").result, plat::WholeFile::Read);
    }
    EXPECT_EQ(plat::ReadWholeFile(path).bytes, "[APPLICATION]\r\n");
}
