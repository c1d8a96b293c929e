// Which folders lie on a local disk that refuses a write it has no room for
// at the write itself: the data folder's write check syncs its probe only
// elsewhere (a network share tells a full disk only when the data reaches it).
#include "platform/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <linux/magic.h>
#include <sys/statfs.h>

namespace {

// The filesystem the folder lies on, by its magic number; 0 when it cannot be told.
unsigned long filesystemOf(const char* folder) {
    struct statfs info {};
    return ::statfs(folder, &info) == 0 ? static_cast<unsigned long>(info.f_type) : 0;
}

} // namespace

TEST(SystemInfoTest, AFullDiskIsToldAtTheWriteOnlyOnTheLocalDisksKnownForIt) {
    struct Case {
        const char* folder;
        unsigned long filesystem; // the folder is asked only where it lies on this one
        bool toldAtWrite;
    };
    const Case cases[] = {
        {"/dev/shm", TMPFS_MAGIC, true},
        {"/proc", PROC_SUPER_MAGIC, false},
        {"/sys", SYSFS_MAGIC, false},
    };
    int asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        if (filesystemOf(c.folder) != c.filesystem)
            continue;
        ++asked;
        EXPECT_EQ(plat::fullDiskToldAtWrite(QString::fromLatin1(c.folder)), c.toldAtWrite);
    }
    EXPECT_GT(asked, 0) << "none of the folders is on the filesystem the case names";
    // A folder that is not there cannot be told: it is synced as a share is.
    EXPECT_FALSE(plat::fullDiskToldAtWrite(QDir::tempPath() + QStringLiteral("/no-such-folder/below")));
    // A temporary folder on one of the disks known for it is told so.
    QTemporaryDir temp;
    const unsigned long here = filesystemOf(QFile::encodeName(temp.path()).constData());
    const bool known = here == EXT4_SUPER_MAGIC || here == XFS_SUPER_MAGIC || here == BTRFS_SUPER_MAGIC ||
                       here == TMPFS_MAGIC;
    EXPECT_EQ(plat::fullDiskToldAtWrite(temp.path()), known);
}
