// Safe extraction of the archives the program reads: entries over their
// bound, archives lying about their sizes and archives the disk has no room
// for stop before the target is touched; names that would leave the target
// are refused.
#include "platform/ArchiveExtractor.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

using plat::ArchiveExtractor;
using plat::ArchiveLimits;

namespace {

constexpr qint64 MB = 1024 * 1024;

ArchiveLimits limits(bool keepFolders = false) { return {QStringLiteral("test"), 64 * MB, 256 * MB, keepFolders}; }

// Every file and folder below `folder` (hidden ones too) with its size.
QStringList listing(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out << it.filePath() + ' ' + QString::number(it.fileInfo().size());
    }
    out.sort();
    return out;
}

// An archive of small entries with the given names ("->" makes a link).
void writeNamed(const QString& path, const QList<QByteArray>& names) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const QByteArray& name : names) {
        static const char body[] = "data";
        const bool link = name.startsWith("->");
        zip_source_t* s = zip_source_buffer(z, body, 4, 0);
        const zip_int64_t i = zip_file_add(z, (link ? name.mid(2) : name).constData(), s, 0);
        ASSERT_GE(i, 0) << name.constData();
        if (link)
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
}

// Rewrites the uncompressed size of the archive's first entry (local header
// and central directory) to `size`: an archive that lies about its content.
void declareSize(const QString& path, quint32 size) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.startsWith("PK\x03\x04"));
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(central, 0);
    for (int i = 0; i < 4; ++i) {
        bytes[22 + i] = char((size >> (8 * i)) & 0xFF);
        bytes[central + 24 + i] = char((size >> (8 * i)) & 0xFF);
    }
    f.seek(0);
    f.write(bytes);
}

} // namespace

TEST(ArchiveExtractorTest, AnEntryOverItsBoundIsRefusedWithTheDiskUntouched) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("ZipCodes.zip");
    ASSERT_TRUE(testing_support::writeZipOfZeros(archive, "ZipCity.txt", 200 * MB));
    ASSERT_LT(QFileInfo(archive).size(), 1 * MB); // highly compressible
    const QStringList before = listing(dir.path());

    ArchiveExtractor extractor(limits());
    EXPECT_FALSE(extractor.extract(archive, dir.filePath("work")));
    EXPECT_EQ(extractor.error(), "The entry ZipCity.txt of " + archive +
                                     " would take 200 MB; a test archive may hold at most 64 MB per file. "
                                     "Nothing was extracted.");
    EXPECT_TRUE(extractor.extracted().isEmpty());
    EXPECT_EQ(listing(dir.path()), before);
}

TEST(ArchiveExtractorTest, AnArchiveThatLiesAboutItsSizeStopsAndLeavesTheTargetAlone) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("lies.zip");
    ASSERT_TRUE(testing_support::writeZipOfZeros(archive, "ZipCity.txt", 8 * MB));
    declareSize(archive, 1000);
    ArchiveExtractor extractor(limits());
    EXPECT_FALSE(extractor.extract(archive, dir.filePath("work")));
    EXPECT_TRUE(extractor.error().contains("ZipCity.txt")) << extractor.error().toStdString();
    EXPECT_TRUE(extractor.error().endsWith("Nothing was extracted.")) << extractor.error().toStdString();
    // The target is empty and no temporary folder is left beside it.
    EXPECT_TRUE(QDir(dir.filePath("work")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"lies.zip", "work"}));
}

TEST(ArchiveExtractorTest, AnArchiveTheDiskHasNoRoomForIsNotStarted) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("a.zip");
    ASSERT_TRUE(testing_support::writeZipOfZeros(archive, "ZipCity.txt", 1 * MB));
    ArchiveLimits tight = limits();
    // Asked to leave the whole disk free: any file is too much.
    tight.keepFreeBytes = QStorageInfo(dir.path()).bytesAvailable();
    ArchiveExtractor extractor(tight);
    EXPECT_FALSE(extractor.extract(archive, dir.filePath("work")));
    EXPECT_TRUE(extractor.error().contains("need 1 MB")) << extractor.error().toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("work/ZipCity.txt")));
}

// Which names stay below the target, with and without sub-folders allowed.
TEST(ArchiveExtractorTest, NamesThatWouldLeaveTheTargetAreRefused) {
    struct Case {
        QByteArray name;
        const char* placedFlat;  // path below the target without folders, or nullptr: refused
        const char* placedKept;  // the same with folders kept
    };
    const QList<Case> cases{
        {"a.txt", "a.txt", "a.txt"},
        {"sub/b.txt", nullptr, "sub/b.txt"},
        {"win\\c.txt", nullptr, "win/c.txt"},
        {"../up.txt", nullptr, nullptr},
        {"sub/../../up2.txt", nullptr, nullptr},
        {"..\\up3.txt", nullptr, nullptr},
        {"/abs.txt", nullptr, nullptr},
        {"C:/drive.txt", nullptr, nullptr},
        {"./dot.txt", nullptr, nullptr},
        {"->link.txt", nullptr, nullptr},
    };
    QList<QByteArray> names;
    for (const Case& c : cases)
        names << c.name;
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "folders kept" : "flat");
        QTemporaryDir dir;
        const QString archive = dir.filePath("names.zip");
        writeNamed(archive, names);
        const QString target = dir.filePath("deep/work");
        ArchiveExtractor extractor(limits(keep));
        ASSERT_TRUE(extractor.extract(archive, target)) << extractor.error().toStdString();
        QStringList placed, refused;
        for (const Case& c : cases) {
            const char* where = keep ? c.placedKept : c.placedFlat;
            if (where)
                placed << target + '/' + where;
            else
                refused << QString::fromUtf8(c.name.startsWith("->") ? c.name.mid(2) : c.name);
        }
        EXPECT_EQ(extractor.extracted(), placed);
        EXPECT_EQ(extractor.refused(), refused);
        for (const QString& p : placed)
            EXPECT_EQ(testing_support::readFile(p), "data") << p.toStdString();
        // Nothing outside the target but the archive.
        QStringList outside;
        for (const QString& line : listing(dir.path()))
            if (!line.startsWith(target) && !line.startsWith(dir.filePath("deep ")) && !line.startsWith(archive + ' '))
                outside << line;
        EXPECT_TRUE(outside.isEmpty()) << outside.join('\n').toStdString();
    }
}
