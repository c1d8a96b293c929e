// Company archives brought back by the restore: one company comes back, the
// other companies and the shared lists stay as they are; archives that are
// not a company's backup are refused and change nothing; a restore killed
// at any step leaves the old company or the restored one, finished or undone
// at the next start; and the rules of the backup listing.
#include "core/data/DealListMirror.h"
#include "core/data/RestoreNote.h"
#include "platform/Clock.h"
#include "platform/SystemInfo.h"
#include "core/data/TableDefs.h"
#include "platform/StationLock.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/db/TextMirror.h"
#include "shell/admin/backup/BackupListing.h"
#include "shell/admin/backup/CompanyArchive.h"
#include "shell/admin/backup/CompanyRestore.h"
#include "tests/common/TestSupport.h"
#include "tests/support/TextRowReads.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing_support::readFile;
using testing_support::writeFile;

// Two companies on one data root, their tables made from the program's own
// definitions: Demo Motors (1) with three deals, a recovery list and a saved
// report; Second Motors (2) with one deal; the shared company, lienholder
// and owner tables.
class BackupRestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = root_.filePath("DATA");
        first_ = data_ + "/Company 1";
        second_ = data_ + "/Company 2";
        QDir().mkpath(first_ + "/Printer");
        QDir().mkpath(second_);
        for (int id : {TableDefs::tiCompany, TableDefs::tiLien, TableDefs::tiOwner})
            db::SchemaOps::createTable(shared(), TableDefs::Definition(id));
        for (const QString& folder : {first_, second_})
            db::SchemaOps::createTable(db::Database::atPath(folder), TableDefs::Definition(TableDefs::tiRegt));
        addCompany(1, "DEMO MOTORS", "DEMO0001", "410-555-0100");
        addCompany(2, "SECOND MOTORS", "QEL00077", "410-555-0200");
        shared().execSql("INSERT INTO Lien (Name, City, LienCode) VALUES ('FIRST BANK', 'TOWSON', 'FB0001')");
        shared().execSql("INSERT INTO Owner (CustomerID, Name) VALUES ('C1', 'ANNA BELL')");
        for (const auto& [control, last, year] : {std::tuple{"C0000001", "BELL", "2018"},
                                                  std::tuple{"C0000002", "DANE", "2020"},
                                                  std::tuple{"C0000003", "FOX", "2016"}})
            first().execSql("INSERT INTO Regt (Control, Own1LastName, VehYear) VALUES (?, ?, ?)",
                            {control, last, year});
        db::Database::atPath(second_).execSql(
            "INSERT INTO Regt (Control, Own1LastName) VALUES ('S0000001', 'SECOND')");
        writeFile(first_ + "/RCVRLIST.TXT", "20260314\nC0000001\n");
        writeFile(first_ + "/Printer/20260314Void.rpt", "saved report");
    }
    void TearDown() override {
        CompanyRestore::StepHook = nullptr;
        db::Database::closeAll();
    }

    db::Database& shared() { return db::Database::atPath(data_); }
    db::Database& first() { return db::Database::atPath(first_); }
    void addCompany(int id, const char* name, const char* code, const char* phone) {
        shared().execSql("INSERT INTO Company (CompanyId, Name1, QELCode, Phone, CompType) VALUES (?, ?, ?, ?, 'D')",
                         {id, name, code, phone});
    }
    // The company table in table order, one "id name phone" per row.
    QStringList companies() {
        QStringList out;
        for (int i = 1; i <= 5; ++i) {
            const QVariant row = shared().scalar(
                "SELECT CompanyId || ' ' || Name1 || ' ' || ifnull(Phone, '-') FROM Company WHERE rowid = ?", {i});
            if (row.isValid())
                out << row.toString();
        }
        return out;
    }
    // A company's deals in table order, one "control last year" per row.
    QStringList deals(const QString& folder) {
        QStringList out;
        db::Database& d = db::Database::atPath(folder);
        const int last = d.scalar("SELECT ifnull(max(rowid), 0) FROM Regt").toInt();
        for (int i = 1; i <= last; ++i) {
            const QVariant row = d.scalar(
                "SELECT Control || ' ' || ifnull(Own1LastName, '-') || ' ' || ifnull(VehYear, '-') FROM Regt "
                "WHERE rowid = ?",
                {i});
            if (row.isValid())
                out << row.toString();
        }
        return out;
    }
    // Every file below the test's root (hidden ones too), "path checksum".
    QStringList checksums() {
        QStringList out;
        QDirIterator it(root_.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            out << QDir(root_.path()).relativeFilePath(path) + ' ' +
                       QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex().left(16);
        }
        out.sort();
        return out;
    }
    // What lies directly in the root beside DATA.
    QStringList besideData() {
        return QDir(root_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QString backupOfFirst(const QString& name = "20260314pre.zip") {
        const QString archive = first_ + "/Backup/" + name;
        QString error;
        EXPECT_TRUE(CompanyArchive::Write(data_, first_, archive, error)) << error.toStdString();
        db::Database::closeAll();
        return archive;
    }
    // A copy of `from` with one more entry `name` holding `bytes`; with
    // `declared`, the entry claims to hold that many bytes (local header and
    // central directory) though it holds only `bytes`.
    QString archiveWithEntry(const QString& from, const char* name, const QByteArray& bytes, quint32 declared = 0) {
        const QString copy = root_.filePath(QString("crafted-%1.zip").arg(++crafted_));
        EXPECT_TRUE(QFile::copy(from, copy));
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(copy).constData(), 0, &err);
        // libzip frees the buffer with free(): it is made with malloc.
        void* buffer = std::malloc(size_t(bytes.size()));
        std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
        zip_source_t* src = zip_source_buffer(z, buffer, zip_uint64_t(bytes.size()), 1);
        const zip_int64_t index = zip_file_add(z, name, src, ZIP_FL_OVERWRITE);
        EXPECT_GE(index, 0);
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
        EXPECT_EQ(zip_close(z), 0);
        if (declared > 0) {
            QByteArray zipBytes = readFile(copy);
            const QByteArray entry(name);
            // The entry's own local header and central directory record.
            qsizetype at = -1;
            for (qsizetype p = zipBytes.indexOf("PK\x03\x04"); p >= 0; p = zipBytes.indexOf("PK\x03\x04", p + 4))
                if (zipBytes.mid(p + 30, entry.size()) == entry)
                    at = p;
            qsizetype central = -1;
            for (qsizetype p = zipBytes.indexOf("PK\x01\x02"); p >= 0; p = zipBytes.indexOf("PK\x01\x02", p + 4))
                if (zipBytes.mid(p + 46, entry.size()) == entry)
                    central = p;
            EXPECT_GE(at, 0);
            EXPECT_GE(central, 0);
            for (int i = 0; i < 4; ++i) {
                zipBytes[at + 22 + i] = char((declared >> (8 * i)) & 0xFF);
                zipBytes[central + 24 + i] = char((declared >> (8 * i)) & 0xFF);
            }
            writeFile(copy, zipBytes);
        }
        return copy;
    }

    QTemporaryDir root_;
    QString data_, first_, second_;
    int crafted_ = 0;
};

namespace {

// Whether the meters of a job, as told (file or step, whole job), only went
// forward and showed the job full only once, at its end.
::testing::AssertionResult metersGoForwardAndFillAtTheEnd(const QList<std::pair<int, int>>& meters) {
    QStringList told;
    for (const auto& [part, job] : meters)
        told << QString("%1/%2").arg(part).arg(job);
    if (meters.size() < 3 || meters.last() != std::pair{100, 100})
        return ::testing::AssertionFailure() << told.join(' ').toStdString();
    for (int i = 0; i + 1 < meters.size(); ++i)
        if (meters[i].second >= 100 || meters[i].second > meters[i + 1].second)
            return ::testing::AssertionFailure() << told.join(' ').toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

// A backup says what it does as it goes: the copies of the tables, then each
// file as it goes into the archive; its meters only go forward, full only
// at its end.
TEST_F(BackupRestoreTest, ABackupToldStepByStep) {
    QStringList told;
    QList<std::pair<int, int>> meters;
    CompanyArchive::Events events;
    events.stepStarted = [&](const QString& step) { told << step; };
    events.fileStarted = [&](const QString& file, qint64, int done, int count) {
        told << QString("%1/%2 %3").arg(done).arg(count).arg(file);
    };
    events.progressed = [&](int part, int job) { meters.append({part, job}); };
    const CompanyArchive::Result result = CompanyArchive::Write(data_, first_, first_ + "/Backup/told.zip", events);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(told, QStringList({"Copying the shared tables", "Copying the company's tables",
                                 "1/4 DATA/plovan.sqlite", "2/4 DATA/Company 1/RCVRLIST.TXT",
                                 "3/4 DATA/Company 1/plovan.sqlite",
                                 "4/4 DATA/Company 1/Printer/20260314Void.rpt"}));
    EXPECT_TRUE(metersGoForwardAndFillAtTheEnd(meters));
}

// The backup of Demo Motors, then changes of every kind: its own deals, its
// row, its report and the marks of its file's header; a third company, a
// lienholder and an edit of the second company. The restore brings back Demo
// Motors only.
TEST_F(BackupRestoreTest, RestoreBringsBackItsCompanyAndKeepsTheOthersAndTheSharedLists) {
    const QStringList dealsBefore = deals(first_);
    // The file's header marks one move of its deals when it is backed up,
    // both by the time it is restored.
    first().execSql("PRAGMA user_version = 1");
    const QString archive = backupOfFirst();
    first().execSql("PRAGMA user_version = 3");

    first().execSql("DELETE FROM Regt WHERE Control = 'C0000001'");
    first().execSql("UPDATE Regt SET Own1LastName = 'CHANGED', VehYear = NULL WHERE Control = 'C0000002'");
    first().execSql("INSERT INTO Regt (Control, Own1LastName) VALUES ('C0000009', 'AFTER')");
    shared().execSql("UPDATE Company SET Name1 = 'DEMO RENAMED', Phone = '410-555-0999' WHERE CompanyId = 1");
    writeFile(first_ + "/Printer/20260314Void.rpt", "overwritten");
    writeFile(first_ + "/Printer/20260315Void.rpt", "a later day's report");
    writeFile(first_ + "/RCVRLIST.TXT", "20260315\n");
    // The other companies and the shared lists after the backup.
    QDir().mkpath(data_ + "/Company 3");
    db::SchemaOps::createTable(db::Database::atPath(data_ + "/Company 3"), TableDefs::Definition(TableDefs::tiRegt));
    addCompany(3, "THIRD MOTORS", "QEL00088", "410-555-0300");
    shared().execSql("INSERT INTO Lien (Name, City, LienCode) VALUES ('PRIVATE CREDIT', 'BEL AIR', 'PC0001')");
    shared().execSql("UPDATE Company SET Phone = '410-555-0222' WHERE CompanyId = 2");
    shared().execSql("UPDATE Owner SET Name = 'ANNA BELL-SMITH' WHERE CustomerID = 'C1'");
    db::Database::atPath(second_).execSql("INSERT INTO Regt (Control) VALUES ('S0000002')");
    const QStringList secondDeals = deals(second_);
    db::Database::closeAll();
    const QStringList before = checksums();

    QStringList started;
    QString found;
    QList<std::pair<int, int>> meters;
    CompanyArchive::Events events;
    events.fileStarted = [&](const QString& file, qint64, int done, int count) {
        started << QString("%1/%2 %3").arg(done).arg(count).arg(file);
    };
    events.companyFound = [&](const QString& name) { found = name; };
    events.progressed = [&](int part, int job) { meters.append({part, job}); };
    const CompanyArchive::Result result = CompanyRestore::Restore(archive, data_, events);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.status, CompanyArchive::Success);
    EXPECT_EQ(found, "DEMO MOTORS");
    // Every file named as it is read from the archive.
    EXPECT_EQ(started, QStringList({"1/4 DATA/plovan.sqlite", "2/4 DATA/Company 1/RCVRLIST.TXT",
                                    "3/4 DATA/Company 1/plovan.sqlite",
                                    "4/4 DATA/Company 1/Printer/20260314Void.rpt"}));
    EXPECT_TRUE(metersGoForwardAndFillAtTheEnd(meters));
    EXPECT_TRUE(result.note.startsWith("DEMO MOTORS is as it was in the archive")) << result.note.toStdString();
    EXPECT_TRUE(result.note.contains("The other companies and the lists every company shares")) << result.note.toStdString();

    // Demo Motors as in the archive, its row where it stood, the marks of
    // its header with its tables (the next start moves what they lack).
    EXPECT_EQ(deals(first_), dealsBefore);
    EXPECT_EQ(first().scalar("PRAGMA user_version").toInt(), 1);
    EXPECT_EQ(companies(), QStringList({"1 DEMO MOTORS 410-555-0100", "2 SECOND MOTORS 410-555-0222",
                                        "3 THIRD MOTORS 410-555-0300"}));
    EXPECT_EQ(readFile(first_ + "/Printer/20260314Void.rpt"), "saved report");
    EXPECT_EQ(readFile(first_ + "/RCVRLIST.TXT"), "20260314\nC0000001\n");
    EXPECT_EQ(readFile(first_ + "/Printer/20260315Void.rpt"), "a later day's report");
    // Everything else as it was.
    EXPECT_EQ(shared().scalar("SELECT group_concat(LienCode, ',') FROM Lien").toString(), "FB0001,PC0001");
    EXPECT_EQ(shared().scalar("SELECT Name FROM Owner WHERE CustomerID = 'C1'").toString(), "ANNA BELL-SMITH");
    EXPECT_EQ(deals(second_), secondDeals);
    db::Database::closeAll();
    const QStringList after = checksums();
    for (const QString& file : before)
        if (!file.startsWith("DATA/Company 1/") && !file.startsWith("DATA/plovan.sqlite ")) {
            EXPECT_TRUE(after.contains(file)) << file.toStdString();
        }
    // No work folder, lock or restore mark is left.
    EXPECT_EQ(besideData(), QStringList({"DATA"}));
    EXPECT_FALSE(first().tableExists("plovan_restore"));
    EXPECT_EQ(first().scalar("SELECT count(*) FROM sqlite_master WHERE name = 'plovan_restore'").toInt(), 0);
}

// A restore of a company of several tables and many deals shows how far it
// has come while it checks the archive's tables and while it restores them,
// not only while it reads the archive: in each of the two steps the clerk is
// told which table it is at ("2 of 4 tables"), the meter of the step rises
// through several values below full before it is full, and the meter of the
// job rises with it.
TEST_F(BackupRestoreTest, ARestoreShowsItsProgressWhileItChecksAndRestoresTheTables) {
    for (int id : {TableDefs::tiRegtComm, TableDefs::tiInquiry, TableDefs::tiBilling})
        db::SchemaOps::createTable(first(), TableDefs::Definition(id));
    {
        db::Transaction tx(first());
        for (int i = 0; i < 12000; ++i)
            first().execSql("INSERT INTO Regt (Control, Own1LastName, VehYear) VALUES (?, 'BULK', '2021')",
                            {QString("B%1").arg(i, 7, 10, QLatin1Char('0'))});
        tx.commit();
    }
    const QString archive = backupOfFirst();

    // Each meter reading and item told, under the step it came in.
    struct Told {
        QString step;
        QList<std::pair<int, int>> meters;
        QStringList items;
    };
    QList<Told> steps{{"reading", {}, {}}};
    CompanyArchive::Events events;
    events.stepStarted = [&](const QString& step) { steps.append({step, {}, {}}); };
    events.stepItem = [&](const QString& now, const QString& count) { steps.last().items << now + " " + count; };
    events.progressed = [&](int part, int job) { steps.last().meters.append({part, job}); };
    const CompanyArchive::Result result = CompanyRestore::Restore(archive, data_, events);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();

    QList<std::pair<int, int>> all;
    for (const Told& told : steps) all += told.meters;
    EXPECT_TRUE(metersGoForwardAndFillAtTheEnd(all));
    for (const QString& name : {QString("Checking the archive's tables"), QString("Restoring the tables of DEMO MOTORS")}) {
        SCOPED_TRACE(name.toStdString());
        const auto step = std::find_if(steps.cbegin(), steps.cend(), [&](const Told& t) { return t.step == name; });
        ASSERT_NE(step, steps.cend());
        QStringList readings;
        QSet<int> partBelowFull, jobs;
        for (const auto& [part, job] : step->meters) {
            readings << QString("%1/%2").arg(part).arg(job);
            if (part < 100) partBelowFull << part;
            jobs << job;
        }
        EXPECT_GE(partBelowFull.size(), 3) << readings.join(' ').toStdString();
        EXPECT_GE(jobs.size(), 3) << readings.join(' ').toStdString();
        ASSERT_FALSE(step->meters.isEmpty());
        EXPECT_EQ(step->meters.last().first, 100) << readings.join(' ').toStdString();
        EXPECT_GE(step->items.size(), 4) << step->items.join(", ").toStdString();
    }
    const auto checking = std::find_if(steps.cbegin(), steps.cend(),
                                       [](const Told& t) { return t.step == "Checking the archive's tables"; });
    // The company's tables, then the shared ones, each named as it is checked.
    EXPECT_TRUE(checking->items.contains("Regt 1 of 4 tables")) << checking->items.join(", ").toStdString();
    EXPECT_TRUE(checking->items.contains("Company 1 of 3 tables")) << checking->items.join(", ").toStdString();
    EXPECT_EQ(deals(first_).size(), 12003);
}

// The deal list's mirror of a restored company stands again and holds the
// restored deals, whether the backup held it (as the program's table work
// leaves it) or not (a backup of an earlier version): none of the deals
// changed, added or deleted after the backup is left in it.
TEST_F(BackupRestoreTest, TheRestoredCompanysDealListMirrorHoldsTheRestoredDeals) {
    const db::TextMirror& mirror = DealListMirror();
    const auto read = [&](bool mirrored) { return TextRowsRead(first(), "Regt", mirror, mirrored); };
    for (const bool backupHoldsIt : {true, false}) {
        SCOPED_TRACE(backupHoldsIt ? "backup holds the mirror" : "backup without it");
        if (backupHoldsIt) {
            EstablishDealListMirror(first_);
            ASSERT_TRUE(mirror.live(first().connection()));
        } else {
            mirror.drop(first().connection());
        }
        const QStringList dealsBefore = read(false);
        const QString archive = backupOfFirst();
        EstablishDealListMirror(first_);
        first().execSql("UPDATE Regt SET Own1LastName = 'CHANGED' WHERE Control = 'C0000002'");
        first().execSql("DELETE FROM Regt WHERE Control = 'C0000003'");
        first().execSql("INSERT INTO Regt (Control, Own1LastName) VALUES ('C0000009', 'AFTER')");
        db::Database::closeAll();

        const CompanyArchive::Result result = CompanyRestore::Restore(archive, data_);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_TRUE(mirror.live(first().connection()));
        EXPECT_EQ(read(false), dealsBefore);
        EXPECT_EQ(read(true), dealsBefore);
        EXPECT_EQ(first().scalar("SELECT group_concat(id, ',') FROM plovan_reglist").toString(), "1,2,3");
        db::Database::closeAll();
    }
}

// Each restore notes in the company's database who restored it, from which
// archive and when, with a mark of its own (the other stations' windows
// tell a restore from their own writes by it); a refused restore notes
// nothing.
TEST_F(BackupRestoreTest, ARestoreNotesItsStationArchiveAndTime) {
    const plat::ScopedFixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(10, 30)));
    const QString archive = backupOfFirst();
    db::Database::closeAll();
    EXPECT_FALSE(RestoreNote::Last(first()));
    db::Database::closeAll();
    ASSERT_TRUE(CompanyRestore::Restore(archive, data_).ok());
    const std::optional<RestoreNote> once = RestoreNote::Last(first());
    ASSERT_TRUE(once);
    EXPECT_EQ(once->station, plat::stationName());
    EXPECT_EQ(once->archive, QFileInfo(archive).fileName());
    EXPECT_EQ(once->at, QDateTime(QDate(2026, 3, 14), QTime(10, 30)));
    db::Database::closeAll();
    ASSERT_TRUE(CompanyRestore::Restore(archive, data_).ok());
    const std::optional<RestoreNote> twice = RestoreNote::Last(first());
    ASSERT_TRUE(twice);
    EXPECT_NE(twice->mark, once->mark);
    db::Database::closeAll();
    EXPECT_FALSE(CompanyRestore::Restore(archive + ".missing", data_).ok());
    EXPECT_EQ(RestoreNote::Last(first())->mark, twice->mark);
    db::Database::closeAll();
}

// A company removed after its backup (its row and its folder gone) comes
// back from its archive, at the end of the company list; the companies set
// up meanwhile stay.
TEST_F(BackupRestoreTest, ARemovedCompanyComesBackFromItsArchive) {
    QString error;
    const QString archive = root_.filePath("second.zip");
    ASSERT_TRUE(CompanyArchive::Write(data_, second_, archive, error)) << error.toStdString();
    const QStringList secondDeals = deals(second_);
    db::Database::closeAll();
    ASSERT_TRUE(QDir(second_).removeRecursively());
    shared().execSql("DELETE FROM Company WHERE CompanyId = 2");
    addCompany(3, "THIRD MOTORS", "QEL00088", "410-555-0300");
    db::Database::closeAll();

    const CompanyArchive::Result result = CompanyRestore::Restore(archive, data_);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_TRUE(result.note.startsWith("SECOND MOTORS is as it was in the archive")) << result.note.toStdString();
    EXPECT_EQ(deals(second_), secondDeals);
    EXPECT_EQ(companies(), QStringList({"1 DEMO MOTORS 410-555-0100", "3 THIRD MOTORS 410-555-0300",
                                        "2 SECOND MOTORS 410-555-0200"}));
}

// Each archive here is refused before anything is replaced: every file of
// the data root keeps its checksum, and no work folder or lock is left.
TEST_F(BackupRestoreTest, ArchivesThatAreNotACompanysBackupAreRefusedAndChangeNothing) {
    const QString good = backupOfFirst();
    const QByteArray bytes = readFile(good);
    // Company 2's archive, and a database with a view in place of Demo Motors'.
    QString error;
    const QString secondArchive = root_.filePath("second.zip");
    ASSERT_TRUE(CompanyArchive::Write(data_, second_, secondArchive, error)) << error.toStdString();
    QTemporaryDir viewDir;
    db::SchemaOps::createTable(db::Database::atPath(viewDir.path()), TableDefs::Definition(TableDefs::tiRegt));
    db::Database::atPath(viewDir.path()).execSql("CREATE VIEW Everything AS SELECT * FROM Regt");
    db::Database::closeAll();
    const QByteArray withView = readFile(viewDir.filePath("plovan.sqlite"));
    db::Database::atPath(viewDir.path()).execSql("DROP VIEW Everything");
    db::Database::atPath(viewDir.path())
        .execSql("CREATE TRIGGER Stamp AFTER INSERT ON Regt BEGIN UPDATE Regt SET VehYear = '1999'; END");
    db::Database::closeAll();
    const QByteArray withTrigger = readFile(viewDir.filePath("plovan.sqlite"));
    first().execSql("UPDATE Regt SET Own1LastName = 'AFTER THE BACKUP' WHERE Control = 'C0000001'");
    db::Database::closeAll();

    struct Case {
        const char* what;
        std::function<QString()> make;
        const char* told; // a part of the message
    };
    const Case cases[] = {
        {"truncated",
         [&] {
             writeFile(root_.filePath("cut.zip"), bytes.left(bytes.size() * 2 / 3));
             return root_.filePath("cut.zip");
         },
         "is damaged or is not a backup archive"},
        {"damaged data",
         [&] {
             QByteArray damaged = bytes;
             for (int i = 200; i < 260; ++i)
                 damaged[i] = char(damaged[i] ^ 0x5A);
             writeFile(root_.filePath("damaged.zip"), damaged);
             return root_.filePath("damaged.zip");
         },
         "Nothing was restored"},
        {"not an archive",
         [&] {
             writeFile(root_.filePath("text.zip"), "hello");
             return root_.filePath("text.zip");
         },
         "is damaged or is not a backup archive"},
        {"a journal entry", [&] { return archiveWithEntry(good, "DATA/Company 1/plovan.sqlite-journal", "journal"); },
         "DATA/Company 1/plovan.sqlite-journal: it is a side file of a database"},
        {"a -wal entry", [&] { return archiveWithEntry(good, "DATA/plovan.sqlite-wal", "wal"); }, "side file"},
        {"a -shm entry", [&] { return archiveWithEntry(good, "DATA/Company 1/plovan.sqlite-shm", "shm"); }, "side file"},
        {"the table lock", [&] { return archiveWithEntry(good, "DATA/TABLES.LCK", "lock"); },
         "DATA/TABLES.LCK: it is a station's lock file"},
        {"a transmit lock", [&] { return archiveWithEntry(good, "DATA/Company 1/RegtComm.lck", "lock"); },
         "lock file"},
        {"another company's folder",
         [&] { return archiveWithEntry(good, "DATA/Company 2/plovan.sqlite", readFile(first_ + "/plovan.sqlite")); },
         "more than one company (Company 1, Company 2)"},
        {"a ../ entry", [&] { return archiveWithEntry(good, "../escaped.txt", "x"); },
         "../escaped.txt: its path leads out of the data folder"},
        {"a DATA/../../ entry", [&] { return archiveWithEntry(good, "DATA/../../escaped.txt", "x"); }, "leads out"},
        {"an absolute entry", [&] { return archiveWithEntry(good, "/tmp/escaped-plovan.txt", "x"); }, "leads out"},
        {"a file of another folder", [&] { return archiveWithEntry(good, "DATA/Company 1/Logs/Error.log", "x"); },
         "a backup holds no files of that folder"},
        {"a file a backup does not write", [&] { return archiveWithEntry(good, "DATA/Company 1/run.sh", "x"); },
         "DATA/Company 1/run.sh: a backup does not write it"},
        {"a report declaring 2 GB",
         [&] { return archiveWithEntry(good, "DATA/Company 1/Printer/20260316Void.rpt", "report", 0x80000000u); },
         "would take 2048 MB; a backup archive may hold at most 16 MB in a file of this kind"},
        {"a company database declaring 2 GB",
         [&] {
             return archiveWithEntry(good, "DATA/Company 1/plovan.sqlite", readFile(first_ + "/plovan.sqlite"),
                                     0x80000000u);
         },
         "would take 2048 MB; a backup archive may hold at most 512 MB in a file of this kind"},
        {"a damaged database",
         [&] { return archiveWithEntry(good, "DATA/Company 1/plovan.sqlite", "not a database file at all"); },
         "are damaged"},
        {"a database with a view", [&] { return archiveWithEntry(good, "DATA/Company 1/plovan.sqlite", withView); },
         "holds the view Everything, which a restore does not bring back"},
        {"a database with a trigger of its own",
         [&] { return archiveWithEntry(good, "DATA/Company 1/plovan.sqlite", withTrigger); },
         "holds the trigger Stamp, which a restore does not bring back"},
        {"no shared tables",
         [&] {
             const QString copy = archiveWithEntry(good, "DATA/Company 1/RCVRLIST.TXT", "20260314\n");
             int err = 0;
             zip_t* z = zip_open(QFile::encodeName(copy).constData(), 0, &err);
             zip_delete(z, zip_uint64_t(zip_name_locate(z, "DATA/plovan.sqlite", 0)));
             zip_close(z);
             return copy;
         },
         "it lacks the shared tables"},
        {"a company row of another company",
         [&] {
             db::Database::closeAll();
             shared().execSql("UPDATE Company SET Name1 = 'NEW OWNER MOTORS', QELCode = 'QEL00099' WHERE CompanyId = 2");
             db::Database::closeAll();
             return secondArchive;
         },
         "is a backup of SECOND MOTORS (host code QEL00077), but company #2 is now NEW OWNER MOTORS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString archive = c.make();
        db::Database::closeAll();
        const QStringList before = checksums();
        const CompanyArchive::Result result = CompanyRestore::Restore(archive, data_);
        db::Database::closeAll();
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error.contains(c.told)) << result.error.toStdString();
        EXPECT_TRUE(result.error.contains("Nothing was restored")) << result.error.toStdString();
        EXPECT_EQ(checksums(), before);
        EXPECT_FALSE(QFileInfo::exists(root_.filePath("escaped.txt")));
        EXPECT_FALSE(QFileInfo::exists("/tmp/escaped-plovan.txt"));
        for (const QString& name : besideData())
            EXPECT_TRUE(name == "DATA" || name.endsWith(".zip")) << name.toStdString();
    }
}

// One restore at a time: while another station holds the restore lock, a
// restore is refused and the start-up leaves that station's work folder
// alone; once the lock is free, an abandoned work folder goes.
TEST_F(BackupRestoreTest, OneRestoreAtATime) {
    const QString archive = backupOfFirst();
    const QString abandoned = root_.filePath(".restore-AbCdEf");
    writeFile(abandoned + "/archive/DATA/plovan.sqlite", "half");
    {
        plat::StationLock other(root_.filePath(CompanyRestore::LockFileName));
        ASSERT_TRUE(other.tryLock(0));
        const CompanyArchive::Result result = CompanyRestore::Restore(archive, data_);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error.contains("Another station is restoring a backup now")) << result.error.toStdString();
        EXPECT_TRUE(CompanyRestore::FinishInterrupted(data_).isEmpty());
        EXPECT_TRUE(QFileInfo::exists(abandoned + "/archive/DATA/plovan.sqlite"));
    }
    const QStringList told = CompanyRestore::FinishInterrupted(data_);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("was cut off before it had changed anything")) << told[0].toStdString();
    EXPECT_EQ(besideData(), QStringList({"DATA"}));
}

// A damaged entry where the restore lock belongs (a 300 MB sparse file, a
// named pipe, a folder, a link) never blocks the station: while it is fresh
// the restore is refused at once, naming the file and what lies there; once
// it has not changed for the lock time it is taken over and the restore runs.
TEST_F(BackupRestoreTest, ADamagedRestoreLockNeverHangsAndIsTakenOverOnceStale) {
    const QString archive = backupOfFirst();
    const QString path = root_.filePath(CompanyRestore::LockFileName);
    for (const auto& [kind, what] : testing_support::DamagedLocks) {
        for (const bool stale : {false, true}) {
            SCOPED_TRACE(std::string(what) + (stale ? ", stale" : ", fresh"));
            QFile::remove(path + ".pipe"); // the pipe a link points to
            ASSERT_TRUE(testing_support::makeStrayEntry(kind, path));
            ASSERT_TRUE(testing_support::setEntryAge(path, stale ? 3 * 60 : 0));
            const CompanyArchive::Result result = CompanyRestore::Restore(archive, data_);
            EXPECT_EQ(result.ok(), stale) << result.error.toStdString();
            if (stale) {
                EXPECT_FALSE(QFileInfo::exists(path));
                continue;
            }
            EXPECT_TRUE(result.error.contains(path)) << result.error.toStdString();
            EXPECT_TRUE(result.error.contains(what)) << result.error.toStdString();
            ASSERT_TRUE(plat::StationLock::ClearDamaged(path));
        }
    }
}

// A restore killed (a child process, SIGKILL) at each of its steps: right
// after, both databases show the old company or the restored one, never a
// mix; the next start finishes or undoes it, says which, and leaves no work
// folder.
TEST_F(BackupRestoreTest, ARestoreKilledAtEachStepLeavesTheOldOrTheRestoredCompany) {
    const QString archive = backupOfFirst();
    const QStringList restoredDeals = deals(first_);
    // The state the restore would undo.
    first().execSql("DELETE FROM Regt WHERE Control = 'C0000002'");
    first().execSql("INSERT INTO Regt (Control, Own1LastName) VALUES ('C0000009', 'AFTER')");
    shared().execSql("UPDATE Company SET Phone = '410-555-0999' WHERE CompanyId = 1");
    shared().execSql("UPDATE Company SET Phone = '410-555-0222' WHERE CompanyId = 2");
    const QStringList oldDeals = deals(first_);
    const QStringList oldCompanies = companies();
    const QStringList restoredCompanies{"1 DEMO MOTORS 410-555-0100", "2 SECOND MOTORS 410-555-0222"};
    ASSERT_NE(oldCompanies, restoredCompanies);
    writeFile(first_ + "/RCVRLIST.TXT", "20260315\n");
    writeFile(first_ + "/Printer/20260314Void.rpt", "overwritten");
    db::Database::closeAll();
    const QString stateDir = root_.filePath("state");
    QDir().mkpath(stateDir);
    // The data root as it is before each try.
    const auto copyTree = [](const QString& from, const QString& to) {
        QDir(to).removeRecursively();
        QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = to + "/" + QDir(from).relativeFilePath(file);
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(file, target);
        }
    };
    copyTree(data_, stateDir + "/DATA");

    // Every step a restore reports, in order; the indexed ones (each file put
    // in place, each entry of the work folder removed) are tried at every
    // index until the restore passes the last one.
    enum class Then { Old, TablesRestored, Finished };
    const struct {
        const char* step;
        bool indexed;
        Then then;
    } steps[] = {
        {"created", false, Then::Old},          {"staging", false, Then::Old},
        {"checked", false, Then::Old},          {"tables", false, Then::Old},
        {"committed", false, Then::TablesRestored}, {"file", true, Then::TablesRestored},
        {"done", false, Then::TablesRestored},  {"finished", false, Then::Finished},
        {"cleanup", true, Then::Finished},
    };
    static const char* killStep = nullptr;
    static int killIndex = 0;
    int kills = 0;
    for (const auto& step : steps) {
        for (int index = step.indexed ? 1 : 0;; ++index) {
            SCOPED_TRACE(std::string(step.step) + " " + std::to_string(index));
            db::Database::closeAll();
            copyTree(stateDir + "/DATA", data_);
            killStep = step.step;
            killIndex = index;
            const pid_t child = fork();
            if (child == 0) {
                CompanyRestore::StepHook = [](const char* at, int n) {
                    if (std::strcmp(at, killStep) == 0 && n == killIndex)
                        ::kill(::getpid(), SIGKILL);
                };
                CompanyRestore::Restore(archive, data_);
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            if (step.indexed && index > 1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                // Past the last index: the restore ended whole.
                db::Database::closeAll();
                EXPECT_TRUE(CompanyRestore::FinishInterrupted(data_).isEmpty());
                EXPECT_EQ(deals(first_), restoredDeals);
                break;
            }
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            ++kills;
            const bool restored = step.then != Then::Old;

            // Right after the kill: both tables old or both restored.
            EXPECT_EQ(deals(first_), restored ? restoredDeals : oldDeals);
            EXPECT_EQ(companies(), restored ? restoredCompanies : oldCompanies);
            db::Database::closeAll();

            // The next start says what happened, by the company's name.
            const QStringList told = CompanyRestore::FinishInterrupted(data_);
            ASSERT_EQ(told.size(), 1);
            const char* said = step.then == Then::Old              ? "was cut off before it had changed anything"
                               : step.then == Then::TablesRestored ? "was cut off after its tables had been restored"
                                                                   : "had finished before the program ended";
            EXPECT_TRUE(told[0].contains(said)) << told[0].toStdString();
            EXPECT_TRUE(told[0].startsWith("The restore of DEMO MOTORS from " + QDir::toNativeSeparators(archive) + " "))
                << told[0].toStdString();
            EXPECT_FALSE(told[0].contains("company #")) << told[0].toStdString();
            EXPECT_EQ(deals(first_), restored ? restoredDeals : oldDeals);
            EXPECT_EQ(companies(), restored ? restoredCompanies : oldCompanies);
            EXPECT_EQ(readFile(first_ + "/RCVRLIST.TXT"), restored ? "20260314\nC0000001\n" : "20260315\n");
            EXPECT_EQ(readFile(first_ + "/Printer/20260314Void.rpt"), restored ? "saved report" : "overwritten");
            EXPECT_EQ(first().scalar("SELECT count(*) FROM sqlite_master WHERE name = 'plovan_restore'").toInt(), 0);
            db::Database::closeAll();
            QStringList beside = besideData();
            beside.removeAll("state");
            EXPECT_EQ(beside, QStringList({"DATA"}));
            EXPECT_TRUE(CompanyRestore::FinishInterrupted(data_).isEmpty());
            if (!step.indexed)
                break;
        }
    }
    // Seven steps, two files put in place, and at least the journal removed.
    EXPECT_GE(kills, 10);
}

// A backup killed (a child process, SIGKILL) while it writes its archive
// leaves its work folder beside the archive: whole copies of both databases
// and the archive being written. The next start takes it away, and so does
// the next backup into that folder, together with what an earlier version's
// cut-off backup left there (its ".zip.part" files and a work folder without
// a lock) once it has not changed for the lock time. Left alone: a live
// backup's work folder (its lock held), files of those names that are fresh
// or are not a backup's, and a folder holding anything a backup does not
// put there.
TEST_F(BackupRestoreTest, WhatABackupKilledWhileWritingLeftGoesAtTheNextStartAndTheNextBackup) {
    const QString folder = first_ + "/Backup";
    const QString archive = folder + "/killed.zip";
    const auto killedBackup = [&] {
        db::Database::closeAll();
        const pid_t child = fork();
        if (child == 0) {
            CompanyArchive::BeforeRename = [](const QString&) { ::kill(::getpid(), SIGKILL); };
            QString error;
            CompanyArchive::Write(data_, first_, archive, error);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    };
    const auto entries = [&] {
        QStringList out;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(folder).relativeFilePath(it.next());
        out.sort();
        return out;
    };
    const auto aged = [](const QString& path) {
        ASSERT_TRUE(testing_support::setEntryAge(path, 600)) << path.toStdString();
    };

    killedBackup();
    QStringList left = entries();
    const QStringList workFolders = left.filter(QRegularExpression("^\\.backup-[A-Za-z0-9]{6}$"));
    ASSERT_EQ(workFolders.size(), 1) << left.join(',').toStdString();
    const QString killedWork = workFolders.first();
    for (const QString& file : {QString("1"), QString("2"), QString(CompanyArchive::WorkLockName), QString("killed.zip.part")})
        EXPECT_TRUE(left.contains(killedWork + "/" + file)) << left.join(',').toStdString();
    EXPECT_GT(QFileInfo(folder + "/" + killedWork + "/1").size(), 4096) << "a whole copy of a database";
    EXPECT_FALSE(QFileInfo::exists(archive));

    // What an earlier version's backups left, and what is not a backup's.
    const QByteArray zipStart("PK\x03\x04 an archive being written");
    writeFile(folder + "/old.zip.part", zipStart);
    writeFile(folder + "/old.zip.part.a1B2c3", QByteArray());
    writeFile(folder + "/.backup-Q1w2E3/1", "a copy of the tables");
    writeFile(folder + "/fresh.zip.part", zipStart);
    writeFile(folder + "/movie.iso.part", "a download");
    writeFile(folder + "/notes.zip.part", "a text, not an archive");
    writeFile(folder + "/.backup-Zz9Zz9/notes.txt", "the clerk's notes");
    for (const char* file : {"/old.zip.part", "/old.zip.part.a1B2c3", "/.backup-Q1w2E3/1", "/.backup-Q1w2E3",
                             "/movie.iso.part", "/notes.zip.part", "/.backup-Zz9Zz9/notes.txt", "/.backup-Zz9Zz9"})
        aged(folder + file);
    // Another station's backup at work: its lock held, renewed.
    writeFile(folder + "/.backup-L1v3L1/1", "a live copy of the tables");
    plat::StationLock live(folder + "/.backup-L1v3L1/" + CompanyArchive::WorkLockName);
    ASSERT_TRUE(live.tryLock(0));
    const QStringList kept{".backup-L1v3L1",
                           ".backup-L1v3L1/1",
                           ".backup-L1v3L1/" + QString(CompanyArchive::WorkLockName),
                           ".backup-Zz9Zz9",
                           ".backup-Zz9Zz9/notes.txt",
                           "fresh.zip.part",
                           "movie.iso.part",
                           "notes.zip.part"};

    // The next start.
    const QStringList removed = CompanyArchive::RemoveLeftoversIn(data_);
    EXPECT_EQ(entries(), kept);
    EXPECT_EQ(removed.size(), 4) << removed.join(',').toStdString();
    EXPECT_TRUE(removed.contains(folder + "/" + killedWork)) << removed.join(',').toStdString();

    // Killed again; the next backup into that folder.
    killedBackup();
    ASSERT_EQ(entries().filter(QRegularExpression("^\\.backup-[A-Za-z0-9]{6}$")).size(), 3);
    QString error;
    ASSERT_TRUE(CompanyArchive::Write(data_, first_, archive, error)) << error.toStdString();
    QStringList after = kept;
    after << "killed.zip";
    after.sort();
    EXPECT_EQ(entries(), after);
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    ASSERT_NE(z, nullptr) << err;
    EXPECT_GE(zip_name_locate(z, "DATA/Company 1/plovan.sqlite", 0), 0);
    zip_discard(z);
}

namespace {

// What a backup killed at a moment has left in its work folder then: SQLite's
// journal beside a database copy, the zip library's temporary beside the
// archive being written, the complete archive not yet in place.
const QRegularExpression* gKillWhenLeft = nullptr;
QString gKillFolder;

void killWhenLeftInTheWorkFolder() {
    QDirIterator it(gKillFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (gKillWhenLeft->match(it.next()).hasMatch())
            ::kill(::getpid(), SIGKILL);
}

} // namespace

// A backup killed at any moment leaves only its work folder, which the next
// start removes whole; killed again, the next backup into that folder
// removes it and leaves its own archive. An archive written before stays.
TEST_F(BackupRestoreTest, ABackupKilledAtAnyMomentLeavesNothingAfterTheNextStartOrBackup) {
    const QString folder = first_ + "/Backup";
    const QString archive = folder + "/killed.zip";
    // A company of some size: its copy takes a while.
    {
        db::Transaction tx(first());
        for (int i = 1; i <= 2000; ++i)
            first().execSql("INSERT INTO Regt (Control, Own1LastName, OwnAddress1) VALUES (?, ?, ?)",
                            {QString("K%1").arg(i, 7, 10, QChar('0')), QString("OWNER %1").arg(i),
                             QString("%1 LONG ROAD").arg(i)});
        tx.commit();
    }
    backupOfFirst("20260313pre.zip");
    const auto entries = [&] {
        QStringList out;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(folder).relativeFilePath(it.next());
        out.sort();
        return out;
    };
    enum class At { Copy, Archive, Rename };
    const struct {
        const char* moment;
        At at;
        QRegularExpression left;
    } moments[] = {
        {"while a database is copied", At::Copy, QRegularExpression("/[0-9]+-journal$")},
        {"while the archive is written", At::Archive, QRegularExpression("/killed\\.zip\\.part\\.[A-Za-z0-9]{6}$")},
        {"before the archive is put in place", At::Rename, QRegularExpression("/killed\\.zip\\.part$")},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.moment);
        const auto killed = [&] {
            db::Database::closeAll();
            const pid_t child = fork();
            if (child == 0) {
                gKillWhenLeft = &m.left;
                gKillFolder = folder;
                CompanyArchive::Events events;
                if (m.at == At::Copy)
                    CompanyArchive::WhileCopying = [](const QString&) { killWhenLeftInTheWorkFolder(); };
                if (m.at == At::Archive)
                    events.progressed = [](int, int) { killWhenLeftInTheWorkFolder(); };
                if (m.at == At::Rename)
                    CompanyArchive::BeforeRename = [](const QString&) { killWhenLeftInTheWorkFolder(); };
                CompanyArchive::Write(data_, first_, archive, events);
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed: " << status;
            ASSERT_EQ(entries().filter(m.left).size(), 1) << entries().join(',').toStdString();
            EXPECT_FALSE(QFileInfo::exists(archive));
        };

        // The next start.
        ASSERT_NO_FATAL_FAILURE(killed());
        CompanyArchive::RemoveLeftoversIn(data_);
        EXPECT_EQ(entries(), QStringList{"20260313pre.zip"});

        // Killed again; the next backup.
        ASSERT_NO_FATAL_FAILURE(killed());
        QString error;
        ASSERT_TRUE(CompanyArchive::Write(data_, first_, archive, error)) << error.toStdString();
        EXPECT_EQ(entries(), QStringList({"20260313pre.zip", "killed.zip"}));
        QFile::remove(archive);
    }
}

// A backup whose folder cannot be made says why, and advises another
// folder only where the folder is the cause: a full or read-only disk is
// named as such.
TEST(CompanyArchiveAdviceTest, TheFolderAdviceMatchesItsCause) {
    const struct {
        int error;
        const char* cause;
        bool anotherFolder;
    } cases[] = {
        {ENOTDIR, "a file stands where one of its folders should be", true},
        {EACCES, "you may not make folders there", true},
        {ENOSPC, "its disk is full. Make room on it", false},
        {EDQUOT, "its disk is full. Make room on it", false},
        {EROFS, "its disk is read-only", false},
        {EIO, "call support", false},
    };
    for (const auto& c : cases) {
        const QString told = CompanyArchive::FolderRefusal("/media/usb/Backup/x.zip", c.error);
        SCOPED_TRACE(told.toStdString());
        EXPECT_TRUE(told.startsWith("The folder of /media/usb/Backup/x.zip cannot be made: "));
        EXPECT_TRUE(told.contains(c.cause));
        EXPECT_EQ(told.contains("Choose another folder."), c.anotherFolder);
    }

    // A file where the archive's folder should be: the backup fails with
    // that advice and writes nothing.
    QTemporaryDir root;
    QDir().mkpath(root.filePath("DATA/Company 1"));
    writeFile(root.filePath("Backups"), "not a folder");
    const CompanyArchive::Result r = CompanyArchive::Write(root.filePath("DATA"), root.filePath("DATA/Company 1"),
                                                           root.filePath("Backups/Monday/x.zip"));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, CompanyArchive::FolderRefusal(root.filePath("Backups/Monday/x.zip"), ENOTDIR));
    EXPECT_EQ(readFile(root.filePath("Backups")), "not a folder");
}

// The night's backup goes into the company's own Backup folder, which the
// clerk does not choose: its refusal never advises another folder, but
// says what to mend there, naming the file in the way.
TEST(CompanyArchiveAdviceTest, TheCompanyBackupFolderIsMendedNotChosen) {
    const struct {
        int error;
        const char* cause;
        const char* advice;
    } cases[] = {
        {ENOTDIR, "a file stands where one of its folders should be.", "Move or rename that file"},
        {EACCES, "you may not make folders there.", "let the program write in the company's folder"},
        {ENAMETOOLONG, "its name is too long.", "call support"},
        {ENOSPC, "its disk is full.", "Make room on it (older backups in the company's Backup folder can go)"},
        {EROFS, "its disk is read-only.", "Make it writable; the next backup writes it."},
        {EIO, "", "If the next backup fails too, call support."},
    };
    for (const auto& c : cases) {
        const QString told = CompanyArchive::FolderRefusal("/srv/plovan/DATA/Company 1/Backup/20260316pre.zip",
                                                           c.error, CompanyArchive::Place::CompanyBackupFolder);
        SCOPED_TRACE(told.toStdString());
        EXPECT_TRUE(told.startsWith("The folder of /srv/plovan/DATA/Company 1/Backup/20260316pre.zip cannot be made: " +
                                    QString(c.cause)));
        EXPECT_TRUE(told.contains(c.advice));
        EXPECT_FALSE(told.contains("hoose")) << "no folder to choose";
    }

    // A file named Backup in the company's folder: the night's backup
    // fails, names it, and writes nothing.
    QTemporaryDir root;
    QDir().mkpath(root.filePath("DATA/Company 1"));
    writeFile(root.filePath("DATA/Company 1/Backup"), "not a folder");
    QString error;
    EXPECT_FALSE(CompanyArchive::Write(root.filePath("DATA"), root.filePath("DATA/Company 1"),
                                       root.filePath("DATA/Company 1/Backup/20260316pre.zip"), error));
    EXPECT_EQ(error, "The folder of " + root.filePath("DATA/Company 1/Backup/20260316pre.zip") +
                         " cannot be made: a file stands where one of its folders should be (" +
                         root.filePath("DATA/Company 1/Backup") +
                         "). Move or rename that file; the next backup makes the folder.");
    EXPECT_EQ(readFile(root.filePath("DATA/Company 1/Backup")), "not a folder");
}

// What a company archive holds: the one rule the backup writes by and the
// restore accepts by.
TEST(CompanyArchiveEntriesTest, OnlyTheFilesABackupWritesAreACompanyArchivesEntries) {
    using Kind = CompanyArchive::EntryKind;
    const struct {
        const char* name;
        Kind kind;
        int company;
    } cases[] = {
        {"DATA/plovan.sqlite", Kind::SharedDatabase, 0},
        {"DATA/LienPriv.txt", Kind::SharedList, 0},
        {"DATA/INSCOPRIV.TXT", Kind::SharedList, 0},
        {"DATA/Company 1/plovan.sqlite", Kind::CompanyDatabase, 1},
        {"DATA/Company 12/RCVRLIST.TXT", Kind::RecoveryList, 12},
        {"DATA/Company 3/Printer/20260314Void.rpt", Kind::SavedReport, 3},
        {"DATA/Company 3/printer/20260314VOID.RPT", Kind::SavedReport, 3},
        {"DATA/", Kind::Folder, 0},
        {"DATA/Company 3/", Kind::Folder, 3},
        {"DATA/Company 3/Printer/", Kind::Folder, 3},
        {"DATA/Company 1/plovan.sqlite-journal", Kind::NotOurs, 0},
        {"DATA/plovan.sqlite-wal", Kind::NotOurs, 0},
        {"DATA/plovan.sqlite-shm", Kind::NotOurs, 0},
        {"DATA/Company 1/plovan.sqlite-wait", Kind::NotOurs, 0},
        {"DATA/Company 1/plovan.sqlite-mj5F3A2B1C", Kind::NotOurs, 0},
        {"DATA/TABLES.LCK", Kind::NotOurs, 0},
        {"DATA/Company 1/RegtComm.lck", Kind::NotOurs, 0},
        {"DATA/Company 1/Printer/Void.rpt.lck", Kind::NotOurs, 0},
        {"DATA/Company 01/plovan.sqlite", Kind::NotOurs, 0},
        {"DATA/Company 1/PLOVAN.SQLITE", Kind::NotOurs, 0},
        {"DATA/Company 1/Backup/20260314pre.zip", Kind::NotOurs, 0},
        {"DATA/Company 1/Printer/notes.txt", Kind::NotOurs, 0},
        {"DATA/Company 1/Printer/.rpt", Kind::NotOurs, 0},
        {"DATA/BASE/plovan.sqlite", Kind::NotOurs, 0},
        {"DATA/Company 1/Logs/", Kind::NotOurs, 0},
        {"DATA/STOREIDSETUP.INI", Kind::NotOurs, 0},
        {"TBLS/plovan.sqlite", Kind::NotOurs, 0},
        {"../DATA/plovan.sqlite", Kind::NotOurs, 0},
        {"DATA/../DATA/plovan.sqlite", Kind::NotOurs, 0},
        {"DATA\\plovan.sqlite", Kind::NotOurs, 0},
        {"/DATA/plovan.sqlite", Kind::NotOurs, 0},
        {"C:DATA/plovan.sqlite", Kind::NotOurs, 0},
        {"DATA//plovan.sqlite", Kind::NotOurs, 0},
    };
    for (const auto& c : cases) {
        const CompanyArchive::Entry entry = CompanyArchive::ClassifyEntry(c.name);
        EXPECT_EQ(int(entry.kind), int(c.kind)) << c.name;
        EXPECT_EQ(entry.companyId, c.kind == Kind::NotOurs ? entry.companyId : c.company) << c.name;
        EXPECT_EQ(entry.why.isEmpty(), c.kind != Kind::NotOurs) << c.name;
    }
}

TEST(BackupListingTest, DateSelectionNamesEveryArchiveWhole) {
    QTemporaryDir dir;
    for (const char* name : {"20240611pre.zip", "20240611post.zip", "x.zip", "Backup before the audit.zip",
                             "notes.txt"})
        writeFile(dir.filePath(name), "z");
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
        static const char text[] = "0123456789";
        zip_source_t* src = zip_source_buffer(z, text, 10, 0);
        const QByteArray name = QString("DATA/Company 1/Printer/REPORT%1.rpt").arg(i, 5, 10, QChar('0')).toUtf8();
        ASSERT_GE(zip_file_add(z, name.constData(), src, 0), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
    const BackupListing::Listing listing = BackupListing::ListArchive(archive);
    EXPECT_EQ(listing.status, 0);
    EXPECT_GT(listing.rows.size(), 100);
    EXPECT_LT(listing.rows.size(), entries);
    int chars = 0;
    for (int i = 0; i + 1 < listing.rows.size(); ++i)
        chars += int(listing.rows[i].text().size());
    EXPECT_LT(chars, BackupListing::MaxListedChars); // the last row was added below the bound
    EXPECT_EQ(listing.totalSize, 10LL * entries);
    EXPECT_EQ(listing.rows[0].fileName(), "REPORT00000.rpt");
    EXPECT_EQ(listing.rows[0].folder(), "DATA/Company 1/Printer");
    EXPECT_EQ(listing.rows[0].text().split('\t').size(), 6);

    EXPECT_EQ(BackupListing::ListArchive(dir.filePath("missing.zip")).status, 100);
    writeFile(dir.filePath("broken.zip"), "not an archive");
    EXPECT_EQ(BackupListing::ListArchive(dir.filePath("broken.zip")).status, 110);
    bool information = true;
    EXPECT_EQ(BackupListing::StatusText(110, "reading archive contents", &information),
              "The archive file is corrupted and cannot be listed or restored. Choose another backup, or make a new "
              "one with Tools > Backup.");
    EXPECT_FALSE(information);
    EXPECT_EQ(BackupListing::StatusText(40, "reading archive contents", &information),
              "Some files were skipped while reading archive contents.");
    EXPECT_TRUE(information);
    EXPECT_EQ(BackupListing::StatusText(100, "reading archive contents"), "");
    EXPECT_EQ(BackupListing::StatusText(999, "reading archive contents"),
              "An error occurred while reading archive contents the specified files.");
}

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
