#include "core/config/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// A station killed between writing the new contents and the rename leaves the
// old file whole; a finished replacement leaves only the new one.
TEST(AtomicFile, KillBeforeRenameLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Config.ini");
    ASSERT_TRUE(AtomicFile::Replace(path, "[Old]\r\nKey=1\r\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFile file(path);
        const bool written = file.Write(QByteArray(1 << 20, 'N'));
        ::_exit(written ? 0 : 1); // killed: no rename, no clean-up
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0); // the new bytes did reach a temporary file
    EXPECT_EQ(readAll(path), QByteArray("[Old]\r\nKey=1\r\n"));

    QString error;
    ASSERT_TRUE(AtomicFile::Replace(path, "[New]\r\n", &error)) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("[New]\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u); // the replacement keeps the file's permissions

    // A failed write reports why and leaves the file and the folder as they were.
    EXPECT_FALSE(AtomicFile::Replace(dir.filePath("no-such-folder/x.txt"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    const QStringList left = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_EQ(left.size(), 2) << left.join(',').toStdString(); // the file and the killed child's temporary file
}
