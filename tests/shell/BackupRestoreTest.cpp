// Company archives brought back by the restore, archives the restore refuses
// (nothing changes then), and the rules of the backup listing.
#include "platform/db/Database.h"
#include "shell/admin/BackupListing.h"
#include "shell/admin/CompanyArchive.h"
#include "shell/admin/CompanyRestore.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using testing_support::readFile;
using testing_support::writeFile;

// Each test gets its own folder tree with two databases, one in the data folder and one in the
// company folder, plus two plain files. The tests change this state through company(), shared()
// and writeFile, and compare it through regtRows() and readFile.
class BackupRestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = root_.filePath("DATA");
        company_ = data_ + "/Company 1";
        QDir().mkpath(company_ + "/Printer");
        company().execSql("CREATE TABLE Regt (Control TEXT PRIMARY KEY, OwnName TEXT, Fee INTEGER)");
        // One Fee is NULL, so the comparison also covers a field without a value.
        company().execSql("INSERT INTO Regt VALUES ('C0000001', 'ANNA BELL', 1250), ('C0000002', 'CARL DANE', NULL)");
        shared().execSql("CREATE TABLE Owner (OwnerCode TEXT)");
        shared().execSql("INSERT INTO Owner VALUES ('OWN1')");
        writeFile(company_ + "/Printer/20260314VOID.rpt", "saved report");
        writeFile(company_ + "/STOREIDSETUP.INI", "[STORES]\n");
    }
    // Runs before the fixture's members are destroyed, so the databases are closed before root_
    // deletes the folder they lie in.
    void TearDown() override { db::Database::closeAll(); }

    // Looked up by folder at each use; the fixture holds no reference across a restore that
    // replaces the database.
    db::Database& company() { return db::Database::atPath(company_); }
    db::Database& shared() { return db::Database::atPath(data_); }
    // Every Regt row as one text, field by field.
    QString regtRows() {
        QString out;
        // SetUp fills rowids 1 and 2; a row inserted later takes rowid 3, the highest plus one.
        // quote() turns NULL into the word NULL; without it, one NULL field would make the whole
        // concatenation NULL. Row 2 reads 'C0000002','CARL DANE',NULL.
        for (int i = 1; i <= 3; ++i)
            out += company()
                       .scalar("SELECT quote(Control) || ',' || quote(OwnName) || ',' || quote(Fee) FROM Regt "
                               "WHERE rowid = ?",
                               {i})
                       .toString() +
                   ";";
        // The count also catches rows whose rowid lies outside 1 to 3.
        return out + company().scalar("SELECT count(*) FROM Regt").toString();
    }
    // The archive with one more entry of `name` holding `bytes`.
    QString archiveWithEntry(const QString& from, const char* name, const QByteArray& bytes) {
        const QString copy = root_.filePath("extra.zip");
        // The same file name is used for each call, and QFile::copy refuses to overwrite, so the
        // previous copy goes first. A path returned earlier therefore holds the newest variant.
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(from, copy));
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(copy).constData(), 0, &err);
        // libzip frees the buffer it is given with free(): it is malloc'ed.
        void* data = std::malloc(std::max<size_t>(1, size_t(bytes.size())));
        std::memcpy(data, bytes.constData(), size_t(bytes.size()));
        // The last argument hands the buffer to libzip, which reads it only in zip_close; it must
        // not be freed here.
        zip_source_t* src = zip_source_buffer(z, data, zip_uint64_t(bytes.size()), 1);
        // With the overwrite flag an entry of the same name is replaced, which is how the database
        // in the archive is swapped for a damaged one; a new name is added.
        EXPECT_GE(zip_file_add(z, name, src, ZIP_FL_OVERWRITE), 0);
        EXPECT_EQ(zip_close(z), 0);
        return copy;
    }

    QTemporaryDir root_;
    QString data_, company_;
};

TEST_F(BackupRestoreTest, RestoreBringsBackEveryRowAndFile) {
    const QString before = regtRows();
    // The archive lies inside the company folder it is made from. The four entries expected below
    // leave no place for the archive itself.
    const QString archive = company_ + "/Backup/20260314pre.zip";
    QString error;
    ASSERT_TRUE(CompanyArchive::Write(data_, company_, archive, error)) << error.toStdString();

    company().execSql("DELETE FROM Regt WHERE Control = 'C0000001'");
    company().execSql("UPDATE Regt SET OwnName = 'CHANGED', Fee = 5 WHERE Control = 'C0000002'");
    // A row the archive does not hold: the restore has to remove it, not merely put the old rows
    // back.
    company().execSql("INSERT INTO Regt VALUES ('C0000003', 'NEW', 1)");
    shared().execSql("DELETE FROM Owner");
    writeFile(company_ + "/Printer/20260314VOID.rpt", "overwritten");
    // Guards the comparison after the restore: it would prove nothing if the edits had left the
    // rows alike.
    ASSERT_NE(regtRows(), before);

    QStringList started;
    CompanyArchive::Events events;
    // The position passed in already counts the file being started, so the first call reads 1/4,
    // not 0/4. The size is ignored.
    events.fileStarted = [&](const QString& file, qint64, int done, int count) {
        started << QString("%1/%2 %3").arg(done).arg(count).arg(QFileInfo(file).fileName());
    };
    const CompanyArchive::Result result = CompanyRestore::Restore(archive, data_, events);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.status, CompanyArchive::Success);
    // The company's tables first, then the shared ones, then the files.
    EXPECT_EQ(started, QStringList({"1/4 plovan.sqlite", "2/4 plovan.sqlite", "3/4 STOREIDSETUP.INI",
                                    "4/4 20260314VOID.rpt"}));
    EXPECT_EQ(regtRows(), before);
    EXPECT_EQ(shared().scalar("SELECT OwnerCode FROM Owner").toString(), "OWN1");
    EXPECT_EQ(readFile(company_ + "/Printer/20260314VOID.rpt"), "saved report");
    // No work folder is left beside the data folder.
    EXPECT_EQ(QDir(root_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"DATA"}));
}

// Each archive here is refused before anything is replaced: the rows, the
// files and the folders around stay as they were.
TEST_F(BackupRestoreTest, ADamagedOrEscapingArchiveChangesNothing) {
    const QString good = root_.filePath("good.zip");
    QString error;
    ASSERT_TRUE(CompanyArchive::Write(data_, company_, good, error)) << error.toStdString();
    // Changed after the archive was written, so the present rows differ from the archived ones and
    // a restore that went through would show in regtRows().
    company().execSql("UPDATE Regt SET OwnName = 'AFTER THE BACKUP' WHERE Control = 'C0000001'");
    const QString before = regtRows();
    const QByteArray bytes = readFile(good);

    struct Case {
        const char* what;
        // Called only in the loop, just before its restore. Building the archives up front would
        // leave the cases made by archiveWithEntry sharing one file with the last variant in it.
        std::function<QString()> make;
    };
    const Case cases[] = {
        {"truncated",
         [&] {
             // A ZIP's directory stands at its end, so keeping the first two thirds cuts it off:
             // 3000 bytes would become 2000.
             writeFile(root_.filePath("cut.zip"), bytes.left(bytes.size() * 2 / 3));
             return root_.filePath("cut.zip");
         }},
        {"damaged data",
         [&] {
             // XOR with a nonzero value changes each of the 60 bytes but not the length, so the
             // directory at the end still points to the right places.
             QByteArray damaged = bytes;
             // Bytes of the first entry's compressed data (after its local header).
             for (int i = 200; i < 260; ++i)
                 damaged[i] = char(damaged[i] ^ 0x5A);
             writeFile(root_.filePath("damaged.zip"), damaged);
             return root_.filePath("damaged.zip");
         }},
        {"a ../ entry", [&] { return archiveWithEntry(good, "../escaped.txt", "x"); }},
        {"a DATA/../../ entry", [&] { return archiveWithEntry(good, "DATA/../../escaped.txt", "x"); }},
        {"an absolute entry", [&] { return archiveWithEntry(good, "/tmp/escaped-plovan.txt", "x"); }},
        {"another folder's file", [&] { return archiveWithEntry(good, "DATA/Company 1/Logs/Error.log", "x"); }},
        {"a damaged database", [&] { return archiveWithEntry(good, "DATA/Company 1/plovan.sqlite", "not a database file at all"); }},
        {"not an archive",
         [&] {
             writeFile(root_.filePath("text.zip"), "hello");
             return root_.filePath("text.zip");
         }},
    };
    // Nothing is reset between cases; each starts from the state the previous refusal left, which
    // must still equal `before`.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CompanyArchive::Result result = CompanyRestore::Restore(c.make(), data_);
        EXPECT_FALSE(result.ok());
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_EQ(regtRows(), before);
        // Unpacked in a folder directly under root_, both ../ names would land here:
        // DATA/../../escaped.txt climbs out of DATA and then out of that folder.
        EXPECT_FALSE(QFileInfo::exists(root_.filePath("escaped.txt")));
        EXPECT_FALSE(QFileInfo::exists("/tmp/escaped-plovan.txt"));
        EXPECT_FALSE(QFileInfo::exists(company_ + "/Logs/Error.log"));
        EXPECT_EQ(readFile(company_ + "/STOREIDSETUP.INI"), "[STORES]\n");
        // Names starting with a dot are hidden, so QDir::Hidden is needed for a leftover work
        // folder to be listed at all.
        for (const QString& name : QDir(root_.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            EXPECT_FALSE(name.startsWith(".restore")) << name.toStdString();
    }
}

TEST(BackupListingTest, DateSelectionNamesEveryArchiveWhole) {
    QTemporaryDir dir;
    // The contents are no real archives, so the names must come from the folder alone. The text
    // file has to be left out.
    for (const char* name : {"20240611pre.zip", "20240611post.zip", "x.zip", "Backup before the audit.zip",
                             "notes.txt"})
        writeFile(dir.filePath(name), "z");
    // Sorted, without the extension: "post" precedes "pre" because o comes before r.
    EXPECT_EQ(BackupListing::ArchiveNames(dir.path()),
              QStringList({"20240611post", "20240611pre", "Backup before the audit", "x"}));
    // A long name finds its archive.
    EXPECT_EQ(BackupListing::ArchiveFile(dir.path(), "Backup before the audit"),
              dir.filePath("Backup before the audit.zip"));
}

TEST(BackupListingTest, ListingStopsAddingRowsButCountsEverySize) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("big.zip");
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &err);
    const int entries = 1500; // well over 64000 characters of rows
    for (int i = 0; i < entries; ++i) {
        // Static because libzip neither copies nor frees it here and reads it at zip_close, after
        // the loop. The length of 10 leaves out the terminating zero.
        static const char text[] = "0123456789";
        zip_source_t* src = zip_source_buffer(z, text, 10, 0);
        // Padded to five digits, 7 gives REPORT00007.rpt. Names must differ, since zip_file_add
        // without the overwrite flag fails on a duplicate.
        const QByteArray name = QString("DATA/Company 1/Printer/REPORT%1.rpt").arg(i, 5, 10, QChar('0')).toUtf8();
        ASSERT_GE(zip_file_add(z, name.constData(), src, 0), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
    const BackupListing::Listing listing = BackupListing::ListArchive(archive);
    EXPECT_EQ(listing.status, 0);
    EXPECT_GT(listing.rows.size(), 100);
    EXPECT_LT(listing.rows.size(), entries);
    int chars = 0;
    // Stops before the last row: a row is added while the text so far is below the bound, so the
    // last one may carry the total past it.
    for (int i = 0; i + 1 < listing.rows.size(); ++i)
        chars += int(listing.rows[i].text().size());
    EXPECT_LT(chars, BackupListing::MaxListedChars); // the last row was added below the bound
    // 1500 entries of 10 bytes make 15000, including those that got no row.
    EXPECT_EQ(listing.totalSize, 10LL * entries);
    EXPECT_EQ(listing.rows[0].fileName(), "REPORT00000.rpt");
    EXPECT_EQ(listing.rows[0].folder(), "DATA/Company 1/Printer");
    EXPECT_EQ(listing.rows[0].text().split('\t').size(), 6);

    // A missing file and an unreadable one have different statuses; below, 110 has a message while
    // 100 yields an empty text.
    EXPECT_EQ(BackupListing::ListArchive(dir.filePath("missing.zip")).status, 100);
    writeFile(dir.filePath("broken.zip"), "not an archive");
    EXPECT_EQ(BackupListing::ListArchive(dir.filePath("broken.zip")).status, 110);
    // Starts as true so that the false expected for 110 must have been written by the call; 40
    // then has to turn it back.
    bool information = true;
    EXPECT_EQ(BackupListing::StatusText(110, "reading archive contents", &information),
              "The archive file is corrupted and cannot be listed or restored. Choose another backup, or make a new "
              "one with Tools > Backup.");
    EXPECT_FALSE(information);
    EXPECT_EQ(BackupListing::StatusText(40, "reading archive contents", &information),
              "Some files were skipped while reading archive contents.");
    EXPECT_TRUE(information);
    EXPECT_EQ(BackupListing::StatusText(100, "reading archive contents"), "");
    // An unknown status falls back to a general sentence with the action placed inside it.
    EXPECT_EQ(BackupListing::StatusText(999, "reading archive contents"),
              "An error occurred while reading archive contents the specified files.");
}

// The pairs differing only in case show that matching is case-sensitive: Regt.LCK stays out of the
// log, Regt.lck goes in.
TEST(BackupListingTest, SkippedFilesThatGoToTheErrorLog) {
    const struct {
        const char* file;
        bool logged;
    } cases[] = {
        {"/d/DATA/Company 1/Regt.LCK", false},     {"/d/DATA/Company 1/Regt.lck", true},
        {"/d/DATA/AdpAcctgIntrfc.db", false},      {"/d/DATA/RrAcctgIntrfcX.db", false},
        {"/d/DATA/AIPost.db", false},              {"/d/DATA/aipost.db", true},
        {"/d/DATA/Company 1/Company.db", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupListing::SkipIsLogged(c.file), c.logged) << c.file;
    EXPECT_EQ(BackupListing::SkipLogLine("/d/DATA/Company.db", 5), "Skipping File \"/d/DATA/Company.db\", error 5");
}

} // namespace
