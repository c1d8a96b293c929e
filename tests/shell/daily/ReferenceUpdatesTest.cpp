// The reference-data and ZIP-code updaters over the host stand-in's
// published files.
#include "core/config/TLogFile.h"
#include "host/exchange/HostLink.h"
#include "host/standin/HostStandIn.h"
#include "host/exchange/Vorcom32.h"
#include "platform/db/Error.h"
#include "shell/daily/ReferenceUpdates.h"
#include "core/MainWindowServices.h"
#include "shell/daily/TArchiveExceed.h"
#include "shell/daily/TDailySteps.h"
#include "shell/daily/TExecuteUpdate.h"
#include "shell/daily/TQELZipCodeUpdater.h"
#include "shell/daily/TQelDataUpdater.h"
#include "tests/common/RegFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Ends in a slash, so callers append a seed's file name directly.
QString seedDir() { return testing_support::testDataPath("../../core/data/seeds/"); }

// Counts a table's rows in the database of the given folder. The table name goes into the SQL as
// written, so pass plain literal names.
int rows(const QString& folder, const QString& table) {
    return db::Database::atPath(folder).scalar("select count(*) from " + table).toInt();
}

// Latin-1 turns each byte into one character, so no log content can fail to decode; the file is
// read afresh on each call.
QString logText(const QString& path) { return QString::fromLatin1(readFile(path)); }

// 08:00 UTC on a day of December 2026, so a higher day is a newer stamp: at(2) is 24 hours after
// at(1). UTC keeps the stamps the same whatever the machine's time zone.
QDateTime at(int day) { return QDateTime(QDate(2026, 12, day), QTime(8, 0), Qt::UTC); }

} // namespace

class ReferenceUpdatesTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        standIn_ = std::make_unique<HostStandIn>(root_.path() + "/standin");
        link_ = std::make_unique<ScopedHostLink>(*standIn_);
        appData_ = ReferenceUpdates::AppDataDir();
        QDir().mkpath(appData_);
        // Both descriptors start with no file types. What a run loads must therefore come from a
        // published descriptor, unless the test writes its own local one.
        writeFile(appData_ + "QelFiles_j.ini", "[QelFileTypes]\r\nFileTypeCount=0\r\n");
        writeFile(appData_ + "ZIPUpdates.ini", "[QelFileTypes]\r\nFileTypeCount=0\r\n");
        log_ = std::make_unique<TLogFile>(root_.path(), "TableUpdate.Log");
    }
    void TearDown() override {
        log_.reset();
        link_.reset();
        standIn_.reset();
        RegFixture::TearDown();
    }
    // Publishes the sample set (from the shipped seeds) with stamps of `day`.
    void publishSample(int day) {
        // The sample folder is deleted when this helper returns; publish is handed the bytes, not
        // a path into it. A failed ASSERT ends only this helper, and the calling test goes on.
        QTemporaryDir sample;
        QString error;
        ASSERT_TRUE(ReferenceUpdates::WriteSamplePublication(seedDir(), sample.path(), error)) << error.toStdString();
        for (const QString& name : QDir(sample.path()).entryList(QDir::Files))
            publish(name, readFile(sample.path() + "/" + name), day);
    }
    void publish(const QString& name, const QByteArray& content, int day) {
        standIn_->publishFile(QString(TExecuteUpdate::StandInAddress) + "test/" + name, content, at(day));
    }
    // Builds a new updater for each run, so nothing is remembered in memory from one run to the
    // next; what carries over is in the files and tables. The state code MD leads to the published
    // descriptor MD_QelFiles_j.ini.
    void runData(bool fullCheck = false) {
        TQelDataUpdater u(appData_);
        u.Log = log_.get();
        u.StateCode = "MD";
        u.DataModule = module_.get();
        u.FullCheck = fullCheck;
        u.Run();
    }
    // Opens the descriptor anew, so it sees what the last run wrote. A missing section or key
    // gives a null string, which compares equal to "".
    QString descriptor(const QString& section, const QString& key) {
        return TQELIniFile(0, {}, appData_ + "QelFiles_j.ini").ReadString(section, key, QString());
    }
    QString log() { return logText(log_->FullFileName()); }

    std::unique_ptr<HostStandIn> standIn_;
    std::unique_ptr<ScopedHostLink> link_;
    std::unique_ptr<TLogFile> log_;
    // Ends in a slash; file names are appended to it directly.
    QString appData_;
};

TEST_F(ReferenceUpdatesTest, MakeAndLienLoadFromTheShippedDataAndMergePrivateLienholders) {
    // The expected counts come from the seeds themselves, less one for the heading line, so the
    // test holds when the shipped data grows.
    const int makes = int(TExecuteUpdate::ReadLines(seedDir() + "Make.txt").size()) - 1;
    const int liens = int(TExecuteUpdate::ReadLines(seedDir() + "Lien.txt").size()) - 1;
    // A row the published set replaces: afterwards it must be missing from the count in Make and
    // be the single row of MakeBackup.
    db::Database::atPath(AppPaths->TblsDir).execSql("insert into Make (DMVMakeCode, FullName) values ('OLDM', 'OLD')");
    // A lienholder the published file does not have. The load replaces the whole Lien table, so
    // this row can be there afterwards only if it was merged back from this file, hence the
    // expected liens + 1.
    writeFile(AppPaths->DataDir + "LienPriv.txt",
              "Name@Address@City@State@Zip@LienCode@Private@Favorite\r\nMY CREDIT UNION@1 MAIN ST@TOWSON@MD@21204@900001@T@T\r\n");
    publishSample(1);
    runData();

    EXPECT_EQ(rows(AppPaths->TblsDir, "Make"), makes);
    EXPECT_EQ(rows(AppPaths->TblsDir, "MakeBackup"), 1);
    EXPECT_EQ(db::Database::atPath(AppPaths->TblsDir).scalar("select FullName from Make where DMVMakeCode = 'ACUR'"), "ACURA");
    EXPECT_EQ(rows(AppPaths->DataDir, "Lien"), liens + 1); // the private one merged back
    EXPECT_EQ(db::Database::atPath(AppPaths->DataDir).scalar("select City from Lien where LienCode = '100101'"),
              "COCKEYSVILLE");
    // Each lienholder loaded has its own number, as the selection picks it by.
    EXPECT_EQ(db::Database::atPath(AppPaths->DataDir).scalar("select count(distinct ID) from Lien").toInt(), liens + 1);
    EXPECT_TRUE(log().contains(QString("Installed new Make table containing %1 rows.").arg(makes)));
    EXPECT_TRUE(log().contains(QString("Installed new Lien table containing %1 rows.").arg(liens)));
    // Stamped after the load; the files kept as old.
    EXPECT_EQ(descriptor("Make", "SourceFileDateTime"), HostStandIn::HttpDate(at(1)));
    EXPECT_FALSE(descriptor("Make", "LastUpdate").isEmpty());
    EXPECT_TRUE(QFile::exists(appData_ + "MakeCodes.old"));
    EXPECT_FALSE(QFile::exists(appData_ + "MakeCodes.txt"));
    // The descriptor file has a stamp of its own, kept under URL with the region in the key and
    // apart from the stamps of the single file types.
    EXPECT_FALSE(descriptor("URL", "SourceFileDateTime_TEST").isEmpty());

    // The same stamps again: nothing to do; a full check loads anyway.
    runData();
    EXPECT_TRUE(log().contains("No update necessary for the Make table."));
    // With the table emptied and the stamps still equal, a plain run would skip Make and leave 0
    // rows; rows coming back prove that the full check loads regardless of the stamps.
    db::Database::atPath(AppPaths->TblsDir).execSql("delete from Make");
    runData(true);
    EXPECT_EQ(rows(AppPaths->TblsDir, "Make"), makes);
}

// Each load keeps the rows it replaces in the table's backup (InscoBackup,
// MakeBackup, LienBackup); a table whose backup cannot be made is left as it
// was, the log says so and the type is tried again on the next run.
TEST_F(ReferenceUpdatesTest, EachLoadKeepsTheReplacedRowsInItsBackupTable) {
    db::Database& data = db::Database::atPath(AppPaths->DataDir);
    data.execSql("insert into Insco (Code, Name) values ('99999', 'OLD MUTUAL')");
    data.execSql("insert into Lien (Name, LienCode) values ('OLD BANK', '999999')");
    // StartsAt counts from 1. In the line "25178STATE FARM MUTUAL..." columns 1 to 5 give the code
    // 25178, and the name is the 30 characters from column 6 on.
    writeFile(appData_ + "QelFiles_j.ini",
              "[QelFileTypes]\r\nFileTypeCount=1\r\nFileType1=Insurance\r\n"
              "[Insurance]\r\nSourceFileName=InsuranceCompanies.txt\r\nTargetFileName=InsuranceCompanies.txt\r\n"
              "DataModuleTableName=InsTbl\r\n[Insurance_Fields]\r\nFieldCount=2\r\n"
              "Field1=Insurance_Code\r\nField2=Insurance_Name\r\n"
              "[Insurance_Code]\r\nStartsAt=1\r\nLength=5\r\nIsKeyValue=1\r\n"
              "[Insurance_Name]\r\nStartsAt=6\r\nLength=30\r\n");
    // No descriptor is published yet, so this run goes by the local one above and loads insurance
    // companies alone.
    publish("InsuranceCompanies.txt", "25178STATE FARM MUTUAL AUTO INS CO \r\n22063GOVERNMENT EMPLOYEES INS CO  \r\n", 1);
    runData();
    // The inner select orders the codes, so the result does not depend on the file's order, in
    // which 25178 comes first. The old 99999 must be gone from here and be found in the backup.
    EXPECT_EQ(data.scalar("select group_concat(Code) from (select Code from Insco order by Code)").toString(),
              "22063,25178")
        << log().toStdString();
    EXPECT_EQ(data.scalar("select group_concat(Code) from InscoBackup").toString(), "99999");

    publishSample(2);
    runData();
    EXPECT_EQ(data.scalar("select group_concat(LienCode) from LienBackup").toString(), "999999");
    EXPECT_EQ(data.scalar("select count(*) from Lien where LienCode = '999999'").toInt(), 0);
    EXPECT_EQ(rows(AppPaths->TblsDir, "MakeBackup"), 0); // Make was empty before

    // No Make table: its backup fails, nothing is loaded or stamped.
    db::SchemaOps::dropTable(db::Database::atPath(AppPaths->TblsDir), "Make");
    // The stamp of the day 2 load. The failed day 3 load must leave it alone, because a newer
    // published stamp is what makes the next run try Make again.
    const QString stamp = descriptor("Make", "SourceFileDateTime");
    publishSample(3);
    runData();
    EXPECT_TRUE(log().contains("The Make table was left as it was")) << log().toStdString();
    EXPECT_EQ(descriptor("Make", "SourceFileDateTime"), stamp);
    // An empty name means there is no such table: the run must not create Make on its own.
    EXPECT_EQ(db::Database::atPath(AppPaths->TblsDir).canonicalTableName("Make"), QString());
    // Lien moves on to day 3 in the same run, so one type's failure does not hold up another.
    EXPECT_EQ(descriptor("Lien", "SourceFileDateTime"), HostStandIn::HttpDate(at(3)));
}

TEST_F(ReferenceUpdatesTest, OneLineFileSaysRowAndAFailedDownloadStillRecordsTheStamp) {
    publishSample(1);
    // Takes the place of the sample's MakeCodes.txt with a single line. The check for "1 row."
    // with its full stop tells the singular wording from "1 rows.".
    publish("MakeCodes.txt", "HOND HONDAHONDA              \r\n", 1);
    // Empty content stands for the failed download. Unlike a failed backup, it does record the new
    // stamp.
    standIn_->publishFile(QString(TExecuteUpdate::StandInAddress) + "test/LienHolders.txt", {}, at(1));
    runData();
    EXPECT_TRUE(log().contains("Installed new Make table containing 1 row.")) << log().toStdString();
    EXPECT_EQ(rows(AppPaths->TblsDir, "Make"), 1);
    // An empty Lien download never empties the table, and it is not asked for again.
    EXPECT_EQ(descriptor("Lien", "SourceFileDateTime"), HostStandIn::HttpDate(at(1)));
    EXPECT_TRUE(log().contains("The new Lien file holds no rows"));
}

TEST_F(ReferenceUpdatesTest, NewerDescriptorReplacesAChangedTypeAndKeepsItsStamps) {
    publishSample(1);
    runData();
    // Kept to show that replacing the Make section carries its stamp over. The data files stay
    // published as of day 1, so the stamp must not change either way.
    const QString makeStamp = descriptor("Make", "SourceFileDateTime");
    QByteArray d = readFile(appData_ + "QelFiles_j.ini");
    // Version 2 of Make drops FullName; Lien unchanged.
    QTemporaryDir sample;
    QString error;
    ASSERT_TRUE(ReferenceUpdates::WriteSamplePublication(seedDir(), sample.path(), error));
    QString text = QString::fromLatin1(readFile(sample.path() + "/MD_QelFiles_j.ini"));
    // replace leaves the text alone when it finds no match, so these edits rely on the exact key
    // order and CRLF line ends of the generated descriptor.
    text.replace("[Make]\r\nVersion=1", "[Make]\r\nVersion=2");
    text.replace("[Make_Fields]\r\nFieldCount=3", "[Make_Fields]\r\nFieldCount=2");
    // The Lien section changes while its version stays 1. The run goes by the version, so this new
    // file name must not be taken over.
    text.replace("[Lien]\r\nVersion=1\r\nSourceFileName=LienHolders.txt", "[Lien]\r\nVersion=1\r\nSourceFileName=Other.txt");
    // Day 2 is newer than the descriptor stamp stored by the first run; with day 1 the changed
    // descriptor would not be taken at all.
    publish("MD_QelFiles_j.ini", text.toLatin1(), 2);
    runData();
    EXPECT_EQ(descriptor("Make", "Version"), "2");
    EXPECT_EQ(descriptor("Make_Fields", "FieldCount"), "2");
    EXPECT_EQ(descriptor("Make", "SourceFileDateTime"), makeStamp);
    EXPECT_EQ(descriptor("Lien", "SourceFileName"), "LienHolders.txt"); // unchanged version: kept
    EXPECT_EQ(descriptor("URL", "SourceFileDateTime_TEST"), HostStandIn::HttpDate(at(2)));
    EXPECT_FALSE(QFile::exists(appData_ + "Source_MD_QelFiles_j.ini"));
}

TEST_F(ReferenceUpdatesTest, TargetsOutsideTheReferenceFoldersAreSkipped) {
    // Three ways out of the folders: a file name that climbs up, an absolute path and a relative
    // path that climbs up.
    for (const auto& [key, value] : QList<std::pair<QString, QString>>{{"TargetFileName", "../../evil.txt"},
                                                                         {"TargetFilePath", "/tmp"},
                                                                         {"TargetFilePath", "../.."}}) {
        SCOPED_TRACE(value.toStdString());
        // The valid TargetFileName is put in only when the key under test is another one, so the
        // section never holds that key twice with the bad value hidden behind the good one.
        writeFile(appData_ + "QelFiles_j.ini",
                  QString("[QelFileTypes]\r\nFileTypeCount=1\r\nFileType1=Make\r\n[Make]\r\nSourceFileName=MakeCodes.txt\r\n"
                          "%1DataModuleTableName=MakeTbl\r\n%2=%3\r\n[Make_Fields]\r\nFieldCount=1\r\nField1=Make_DMVMakeCode\r\n"
                          "[Make_DMVMakeCode]\r\nStartsAt=1\r\nLength=5\r\n")
                      .arg(key == "TargetFileName" ? "" : "TargetFileName=MakeCodes.txt\r\n", key, value)
                      .toLatin1());
        // The file holds a real row, so 0 rows in Make afterwards means the type was skipped, not
        // that there was nothing to load.
        publish("MakeCodes.txt", "HOND HONDAHONDA\r\n", 1);
        runData();
        EXPECT_TRUE(log().contains("The target of the Make table is outside the reference folders")) << log().toStdString();
        EXPECT_EQ(rows(AppPaths->TblsDir, "Make"), 0);
    }
}

TEST_F(ReferenceUpdatesTest, ZipArchiveReplacesTheTblsSeedAndReloadsZipCodes) {
    // An old seed with one town, so that the replacement of the file can be seen.
    writeFile(AppPaths->TblsDir + "ZipCity.txt", "ZipCode,City,County,State\n21204,TOWSON,BALTIMORE COUNTY,MD\n");
    publishSample(1);
    TQELZipCodeUpdater u(appData_);
    u.Log = log_.get();
    u.Run();
    const int zips = int(TExecuteUpdate::ReadLines(seedDir() + "ZipCity.txt").size()) - 1;
    EXPECT_EQ(readFile(AppPaths->TblsDir + "ZipCity.txt"), readFile(seedDir() + "ZipCity.txt"));
    EXPECT_EQ(rows(AppPaths->TblsDir, "ZipCity"), zips);
    // The work folder and the downloaded archive are both cleared away after a successful run.
    EXPECT_FALSE(QDir(appData_ + "ZipCodes").exists());
    EXPECT_FALSE(QFile::exists(appData_ + "ZipCodes.zip"));
    EXPECT_EQ(TQELIniFile(0, {}, appData_ + "ZIPUpdates.ini").ReadString("ZipCodes", "SourceFileDateTime", {}),
              HostStandIn::HttpDate(at(1)));
}

// A published ZIP archive whose entry would unpack to 200 MB (a few hundred
// KB of download) is refused before anything is written: the run logs why,
// and neither the work folder, its temporary folder beside it, nor TBLS gets
// a byte of it.
TEST_F(ReferenceUpdatesTest, AZipArchiveWithAnOversizedEntryIsRefusedWithTheDiskUntouched) {
    // The sample set supplies the descriptor that names the archive; the oversized ZipCodes.zip
    // then replaces the sample's own.
    publishSample(1);
    QTemporaryDir build;
    const QString bomb = build.filePath("ZipCodes.zip");
    ASSERT_TRUE(testing_support::writeZipOfZeros(bomb, "ZipCity.txt", 200LL * 1024 * 1024));
    publish("ZipCodes.zip", readFile(bomb), 1);
    // Read before the run, for the byte-by-byte comparison afterwards.
    const QByteArray zipCity = readFile(AppPaths->TblsDir + "ZipCity.txt");

    TQELZipCodeUpdater u(appData_);
    u.Log = log_.get();
    u.Run();

    EXPECT_TRUE(log().contains("The ZipCodes archive could not be extracted: The entry ZipCity.txt of ")) << log().toStdString();
    EXPECT_TRUE(log().contains("would take 200 MB; a reference update archive may hold at most 64 MB per file."))
        << log().toStdString();
    EXPECT_EQ(readFile(AppPaths->TblsDir + "ZipCity.txt"), zipCity);
    EXPECT_FALSE(QFile::exists(appData_ + "ZipCodes.zip"));
    // No file of the data root grew past the downloads of the sample set.
    QDirIterator it(root_.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // 50 MB lies below the 64 MB limit as well as the entry's 200 MB, so an entry unpacked
        // only up to the limit would be caught too.
        EXPECT_LT(it.fileInfo().size(), 50LL * 1024 * 1024) << it.filePath().toStdString();
    }
    // The temporary folder's name starts with a dot, so without QDir::Hidden it would not be
    // listed and the check would pass for nothing.
    EXPECT_TRUE(QDir(appData_).entryList({".ZipCodes-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST(ArchiveExceedTest, RefusesFoldersTraversalAbsolutePathsAndLinks) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("a.zip");
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    // One plain name to accept, then one entry for each kind to refuse: climbing up, in a
    // subfolder, absolute, and a link.
    for (const char* name : {"ZipCity.txt", "../evil.txt", "sub/x.txt", "/abs.txt", "link.txt"}) {
        // libzip does not copy this buffer and reads it only in zip_close, after the loop, so it
        // must outlive the iteration; static sees to that. The length 4 leaves out the closing
        // NUL.
        static const char body[] = "data";
        zip_source_t* s = zip_source_buffer(z, body, 4, 0);
        const zip_int64_t i = zip_file_add(z, name, s, 0);
        ASSERT_GE(i, 0) << name;
        // The upper 16 bits of the attributes hold the Unix mode, and 0120777 marks a symbolic
        // link. The name looks harmless; only the mode gives the entry away.
        if (QByteArray(name) == "link.txt")
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
    TArchiveExceed a;
    // Refused entries do not make Extract fail: it returns true, unpacks the rest and lists the
    // refused names in archive order. Only the missing archive below gives false.
    ASSERT_TRUE(a.Extract(archive, dir.filePath("work")));
    EXPECT_EQ(QDir(dir.filePath("work")).entryList(QDir::Files), QStringList{"ZipCity.txt"});
    EXPECT_EQ(a.Refused(), (QStringList{"../evil.txt", "sub/x.txt", "/abs.txt", "link.txt"}));
    // This is where "../evil.txt" would land when unpacked from the work folder.
    EXPECT_FALSE(QFile::exists(dir.filePath("evil.txt")));
    EXPECT_FALSE(a.Extract(dir.filePath("missing.zip"), dir.filePath("work")));
}

TEST(ExecuteUpdateTest, StampsAndOldExtensions) {
    EXPECT_EQ(TExecuteUpdate::ParseStamp("Sun, 06 Nov 1994 08:49:37 GMT"),
              QDateTime(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC));
    EXPECT_FALSE(TExecuteUpdate::ParseStamp("12/01/2026 10:00:00").isValid());
    EXPECT_FALSE(TExecuteUpdate::ParseStamp("Sun, 32 Nov 1994 08:49:37 GMT").isValid());
    // No stored stamp counts as older than any valid remote one, equal stamps are not newer, and a
    // remote stamp that cannot be parsed is never newer, even with nothing stored.
    struct Case {
        const char* stored;
        const char* remote;
        bool newer;
    } cases[] = {
        {"", "Sun, 06 Nov 1994 08:49:37 GMT", true},
        {"Sun, 06 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMT", false},
        {"Sun, 06 Nov 1994 08:49:37 GMT", "Mon, 07 Nov 1994 08:49:37 GMT", true},
        {"Mon, 07 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMT", false},
        {"", "garbage", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TExecuteUpdate::IsNewer(c.stored, c.remote), c.newer) << c.stored << " / " << c.remote;
    const QDateTime now(QDate(2026, 12, 14), QTime(1, 2, 3, 4));
    // A file cannot be set aside under the extension it already has. For Make.txt the wanted "txt"
    // gives way to .old; for List.old even that is taken, so the time serves, down to the
    // millisecond: 01:02:03.004 ends in 010203004.
    EXPECT_EQ(TExecuteUpdate::OldExtension("old", "/x/Make.txt", now), ".old");
    EXPECT_EQ(TExecuteUpdate::OldExtension("txt", "/x/Make.txt", now), ".old");
    EXPECT_EQ(TExecuteUpdate::OldExtension("old", "/x/List.old", now), ".20261214010203004");
    EXPECT_EQ(TExecuteUpdate::FormatStamp(QDateTime(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC)),
              "Sun, 06 Nov 1994 08:49:37 GMT");
}

// ---- LoadRows on a keyed table -------------------------------------------------------------------

class LoadRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        db::Database& d = db::Database::atPath(dir_.path());
        d.execSql("create table Codes (Code VARCHAR(6) not null primary key, Name VARCHAR(20), Favorite VARCHAR(1), Note VARCHAR(10))");
        // One row per case: a favourite, a non-favourite with an empty Note, and a lower-case key
        // with no Favorite value.
        d.execSql("insert into Codes values ('A1', 'OLD A', 'T', 'keep'), ('B2', 'OLD B', 'F', ''), ('c3', 'OLD C', NULL, 'x')");
        table_ = std::make_unique<db::Table>(dir_.path(), "Codes");
        // The columns of a line: 1 to 4 the key, 5 to 24 the name, 25 to 30 the note, whose
        // default is "dflt". The last entry names no table column and covers the same characters
        // as the name.
        fields_ = {{"T_Code", "Code", "STRING", "", 1, 4, true},
                   {"T_Name", "Name", "STRING", "", 5, 20, false},
                   {"T_Note", "Note", "STRING", "dflt", 25, 6, false},
                   {"Name", "", "STRING", "", 5, 20, false}};
    }
    // The table is released before its database is closed, and both before dir_ deletes the
    // folder, which happens only when the fixture is destroyed.
    void TearDown() override {
        table_.reset();
        db::Database::closeAll();
    }
    // A column name cannot be bound as a parameter and is put into the text; the code is bound.
    QString value(const QString& code, const QString& column) {
        return db::Database::atPath(dir_.path()).scalar("select " + column + " from Codes where Code = ?", {code}).toString();
    }
    // Pads the code to 4 and the name to 20 characters, so the note starts at column 25 as fields_
    // expects. Longer values are not cut and would shift what follows.
    static QString line(const QString& code, const QString& name, const QString& note = {}) {
        return code.leftJustified(4) + name.leftJustified(20) + note;
    }
    // Favorite is the bypass field: an existing row with T in it is not overwritten unless ignore
    // is true.
    bool load(const QStringList& lines, bool deleteExcluded, bool ignore) {
        return TExecuteUpdate::LoadRows("T", deleteExcluded, fields_, lines, ignore, "Favorite", table_.get());
    }

    // Declared before table_, so the folder outlives the table on it.
    QTemporaryDir dir_;
    std::unique_ptr<db::Table> table_;
    QList<TQelFieldInfo> fields_;
};

TEST_F(LoadRowsTest, FavoritesUnassignedDefaultsAndExcludedRows) {
    // These lines name all three existing keys, so deleteExcluded removes nothing yet, and with
    // the new D4 the count comes to 4.
    ASSERT_TRUE(load({line("A1", "NEW A"), line("C3", "NEW C"), line("D4", "Unassigned|ABC"),
                      line("B2", "Unassigned|XYZ", "note")},
                     true, false));
    EXPECT_EQ(value("A1", "Name"), "OLD A"); // a favourite is kept
    EXPECT_EQ(value("C3", "Name"), "NEW C"); // matched without case (the key written as the file has it)
    EXPECT_EQ(value("C3", "Note"), "x");     // the default only fills an empty column
    EXPECT_EQ(value("D4", "Name"), "ABC");   // new row takes the Unassigned value
    // The file has no Favorite field; a new row gets F all the same.
    EXPECT_EQ(value("D4", "Favorite"), "F");
    EXPECT_EQ(value("D4", "Note"), "dflt");
    EXPECT_EQ(value("B2", "Name"), "OLD B"); // an existing row keeps its column
    EXPECT_EQ(value("B2", "Note"), "note");
    EXPECT_EQ(db::Database::atPath(dir_.path()).scalar("select count(*) from Codes").toInt(), 4);

    // A1 (favourite, not overwritten) survives DeleteExcludedRows; B2 and C3 are gone.
    ASSERT_TRUE(load({line("A1", "SKIPPED"), line("D4", "D")}, true, false));
    EXPECT_EQ(value("A1", "Name"), "OLD A");
    EXPECT_EQ(db::Database::atPath(dir_.path()).scalar("select group_concat(Code) from Codes").toString(), "A1,D4");
    // IgnoreBypassField overwrites the favourite.
    ASSERT_TRUE(load({line("A1", "FORCED")}, false, true));
    EXPECT_EQ(value("A1", "Name"), "FORCED");
    EXPECT_FALSE(TExecuteUpdate::LoadRows("T", false, fields_, {"x"}, false, "Favorite", nullptr));
}

// ---- a killed load ---------------------------------------------------------------------------------

TEST_F(ReferenceUpdatesTest, AKilledMakeLoadLeavesMakeIntact) {
    db::Database::atPath(AppPaths->TblsDir).execSql("insert into Make (DMVMakeCode, FullName) values ('OLDM', 'OLD')");
    publishSample(1);
    // An SQLite connection must not be carried across a fork, so all are closed first and each
    // process opens its own.
    db::Database::closeAll();
    const pid_t child = fork();
    if (child == 0) {
        // Set in the child's memory only, so the parent's later run is not killed. The hook fires
        // when the rows are in but not yet committed, and SIGKILL lets no clean-up run, so
        // whatever remains is what the database itself restores.
        TQelDataUpdater::AfterLoad = [](const QString& type) {
            if (type == "Make")
                ::kill(::getpid(), SIGKILL);
        };
        runData();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Proves that the hook was reached; a child that ran to its end would have exited with 0
    // instead.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(rows(AppPaths->TblsDir, "Make"), 1);
    EXPECT_EQ(db::Database::atPath(AppPaths->TblsDir).scalar("select FullName from Make").toString(), "OLD");
    // No stamp may survive the killed load, or the next run would find nothing newer and keep the
    // old row for good.
    EXPECT_EQ(descriptor("Make", "SourceFileDateTime"), "");
    // The next run loads it.
    runData();
    EXPECT_EQ(rows(AppPaths->TblsDir, "Make"), int(TExecuteUpdate::ReadLines(seedDir() + "Make.txt").size()) - 1);
}

TEST_F(ReferenceUpdatesTest, AZipReloadKilledBeforeItsCommitKeepsTheOldSeedAndIsRedone) {
    const QByteArray oldSeed = "ZipCode,City,County,State\n21204,TOWSON,BALTIMORE COUNTY,MD\n";
    writeFile(AppPaths->TblsDir + "ZipCity.txt", oldSeed);
    // Table and seed file are set to the same single town, so a count of 1 later on stands for the
    // old state.
    db::Database::atPath(AppPaths->TblsDir).execSql("delete from ZipCity");
    db::Database::atPath(AppPaths->TblsDir)
        .execSql("insert into ZipCity (ZipCode, City, County, State) values ('21204', 'TOWSON', 'BALTIMORE COUNTY', 'MD')");
    publishSample(1);
    db::Database::closeAll();
    const pid_t child = fork();
    if (child == 0) {
        // Kills the child at the last moment before the new ZIP codes become final, when the new
        // seed is already unpacked.
        TQELZipCodeUpdater::BeforeCommit = [] { ::kill(::getpid(), SIGKILL); };
        TQELZipCodeUpdater u(appData_);
        u.Log = log_.get();
        u.Run();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The table and its seed file are the old ones; the new seed waits.
    EXPECT_EQ(readFile(AppPaths->TblsDir + "ZipCity.txt"), oldSeed);
    EXPECT_EQ(rows(AppPaths->TblsDir, "ZipCity"), 1);
    // The new seed is held in the updates folder and replaces the one in TBLS only after the
    // commit, so a kill in between cannot leave a new file beside an old table.
    EXPECT_TRUE(QFile::exists(AppPaths->UpdatesDir + "ZipCity.txt"));
    EXPECT_EQ(TQELIniFile(0, {}, appData_ + "ZIPUpdates.ini").ReadString("ZipCodes", "SourceFileDateTime", {}), "");

    TQELZipCodeUpdater u(appData_);
    u.Log = log_.get();
    u.Run();
    EXPECT_EQ(readFile(AppPaths->TblsDir + "ZipCity.txt"), readFile(seedDir() + "ZipCity.txt"));
    EXPECT_EQ(rows(AppPaths->TblsDir, "ZipCity"), int(TExecuteUpdate::ReadLines(seedDir() + "ZipCity.txt").size()) - 1);
    // The finished run uses up the waiting file.
    EXPECT_FALSE(QFile::exists(AppPaths->UpdatesDir + "ZipCity.txt"));
}

namespace {
// Read by the AfterRow hook, which captures nothing. It must be set before the fork for the
// child's copy to hold it.
QString gPauseDir;
}

// The load (another process, its transaction begun on its window thread,
// which takes the whole lock) paused half-way: this station's read of the
// table waits for it, here past a short bound, and reads nothing meanwhile;
// once the load has committed, it reads the new rows whole.
TEST_F(ReferenceUpdatesTest, AnotherStationsReadWaitsForTheLoadAndGetsTheNewRowsWhole) {
    db::Database::atPath(AppPaths->TblsDir).execSql("insert into Make (DMVMakeCode, FullName) values ('OLDM', 'OLD')");
    publishSample(1);
    db::Database::closeAll();
    gPauseDir = root_.path();
    const pid_t child = fork();
    if (child == 0) {
        // Half-way through the load: say so, then wait to be let go.
        TExecuteUpdate::AfterRow = [](int line) {
            // Pauses at one line only, with the rows before it written but not committed.
            if (line != 40)
                return;
            writeFile(gPauseDir + "/paused", "1");
            // Waits at most 500 times 10 ms, about 5 seconds, so the child ends even if the parent
            // never lets it go.
            for (int i = 0; i < 500 && !QFile::exists(gPauseDir + "/go"); ++i)
                ::usleep(10000);
        };
        runData();
        ::_exit(0);
    }
    // Up to about 10 seconds for the child to start and reach the pause.
    for (int i = 0; i < 1000 && !QFile::exists(root_.path() + "/paused"); ++i)
        ::usleep(10000);
    ASSERT_TRUE(QFile::exists(root_.path() + "/paused"));
    db::Database& tbls = db::Database::atPath(AppPaths->TblsDir);
    // 300 ms is far shorter than the child's pause, so the wait runs out while the load still
    // holds its lock.
    tbls.setBusyTimeout(300);
    try {
        // The count is read while the message is being built. When the read throws, as it should,
        // the failure is never recorded and the catch checks for Busy.
        ADD_FAILURE() << "read " << rows(AppPaths->TblsDir, "Make") << " rows of the table while its load ran";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), db::ErrorCode::Busy) << e.message().toStdString();
    }
    tbls.setBusyTimeout(db::Database::DefaultBusyTimeoutMs);
    // This process gives up its connection before it lets the load go on to its commit; the count
    // at the end opens a new one.
    db::Database::closeAll();
    writeFile(root_.path() + "/go", "1");
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(rows(AppPaths->TblsDir, "Make"), int(TExecuteUpdate::ReadLines(seedDir() + "Make.txt").size()) - 1);
}

TEST_F(ReferenceUpdatesTest, TheNightlyRunAndTheLogOnRunTheInstalledUpdatersFromSeededAppData) {
    // The program folder ships the empty descriptors; AppData gets them on first use.
    QTemporaryDir program;
    writeFile(program.path() + "/QelFiles_j.ini", "[QelFileTypes]\r\nFileTypeCount=0\r\n");
    writeFile(program.path() + "/ZIPUpdates.ini", "[QelFileTypes]\r\nFileTypeCount=0\r\n");
    AppPaths->AppDir = program.path() + "/";
    // With the whole folder gone, the descriptors can come only from the program folder set just
    // above.
    QDir(appData_).removeRecursively();
    publishSample(1);
    ReferenceUpdates::Install();
    // Checked before use, since the steps below rely on what Install has registered.
    ASSERT_TRUE(RegisteredDailyUpdaters().dataUpdater && RegisteredDailyUpdaters().zipCodeUpdater &&
                Welcome().runDataUpdater);
    TDailySteps steps;
    steps.RunDataUpdater(false, *log_);
    steps.RunZipCodeUpdater(*log_);
    EXPECT_TRUE(QFile::exists(appData_ + "QelFiles_j.ini"));
    EXPECT_EQ(rows(AppPaths->TblsDir, "Make"), int(TExecuteUpdate::ReadLines(seedDir() + "Make.txt").size()) - 1);
    EXPECT_FALSE(TQELIniFile(0, {}, appData_ + "ZIPUpdates.ini").ReadString("ZipCodes", "LastUpdate", {}).isEmpty());
    // The log-on's run after a new version: nothing newer, nothing loaded.
    Welcome().runDataUpdater(*log_);
    EXPECT_TRUE(log().contains("No update necessary for the Lien table."));
    // The registrations are global and are put back to empty for the tests that follow in the same
    // process.
    RegisteredDailyUpdaters() = DailyUpdaters();
    Welcome() = WelcomeHooks();
}

TEST_F(ReferenceUpdatesTest, RegionOtherThanProdTakesTheTestKeysAndDescriptorNames) {
    // The TEST address has a blank on either side, which must be trimmed, and its descriptor name
    // is blank, which must count as missing.
    writeFile(appData_ + "QelFiles_j.ini",
              "[URL]\r\nPROD=https://prod.example/\r\nTEST= https://test.example/ \r\nSourceIniFileName_TEST=\r\n");
    TQelDataUpdater u(appData_);
    u.StateCode = "MD";
    // Comes before DescriptorName, which needs the region set here to find its SourceIniFileName
    // key.
    TExecuteUpdate::GetBaseUrl(u); // the stand-in reports no region
    EXPECT_EQ(u.Region, "TEST");
    EXPECT_EQ(u.BaseUrl, "https://test.example/");
    EXPECT_EQ(TExecuteUpdate::DescriptorName(u), "MD_QelFiles_j.ini"); // blank key
    // Without a TEST address in the file, the built-in one is used; a descriptor name that is
    // given wins over the one built from the state code.
    writeFile(appData_ + "QelFiles_j.ini", "[URL]\r\nSourceIniFileName_TEST=Other.ini\r\n");
    TQelDataUpdater v(appData_);
    TExecuteUpdate::GetBaseUrl(v);
    EXPECT_EQ(v.BaseUrl, TExecuteUpdate::BuiltInAddress("TEST"));
    EXPECT_EQ(TExecuteUpdate::DescriptorName(v), "Other.ini");
    TQELZipCodeUpdater z(appData_);
    TExecuteUpdate::GetBaseUrl(z);
    EXPECT_EQ(TExecuteUpdate::DescriptorName(z), "ZIPUpdates.ini"); // no state code, key missing
}

TEST_F(ReferenceUpdatesTest, FilesDroppedIntoTheStandInsPublishedFolderServeAManualRun) {
    QString error;
    ASSERT_TRUE(ReferenceUpdates::WriteSamplePublication(seedDir(), standIn_->publishedFolder(), error));
    const QString address = QString(TExecuteUpdate::StandInAddress) + "test/MakeCodes.txt";
    EXPECT_TRUE(TExecuteUpdate::ParseStamp(VorcomGetFileDateTimeString(address)).isValid());
    // An address that climbs out of its folder gets an empty stamp, the same as having no file to
    // offer.
    EXPECT_EQ(VorcomGetFileDateTimeString(QString(TExecuteUpdate::StandInAddress) + "test/../Make.txt"), "");
    runData();
    EXPECT_EQ(rows(AppPaths->TblsDir, "Make"), int(TExecuteUpdate::ReadLines(seedDir() + "Make.txt").size()) - 1);
}
