#include "core/data/DatabaseCheck.h"
#include "core/data/DealListMirror.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TableUpkeep.h"
#include "core/data/TableUpkeepLock.h"
#include "platform/IoError.h"
#include "platform/OffThread.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/TextMirror.h"
#include "platform/db/Transaction.h"
#include "tests/common/TestTimeFactor.h"
#include "tests/core/data/GenTableSupport.h"
#include "tests/support/TextRowReads.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace gentable_test;
using testing_support::readFile;

namespace {

class TableUpkeepTest : public DataRootTest {
protected:
    void SetUp() override {
        DataRootTest::SetUp();
        ConfigIniFileAt(AppPaths->DataRoot);
        Settings = &settings_;
    }
    void TearDown() override {
        Settings = nullptr;
        FreeIniFiles();
        DataRootTest::TearDown();
    }

    // A company folder whose database holds a table of many pages.
    QString companyWithRows() {
        buildDataRoot();
        db::Database& d = db::Database::atPath(company(1));
        db::Transaction tx(d);
        d.execSql("create table Filler (Id INTEGER, Text VARCHAR(200))");
        for (int i = 0; i < 400; ++i)
            d.execSql("insert into Filler values (?, ?)", {i, QString(150, QChar('a' + i % 26))});
        tx.commit();
        db::Database::closeAll();
        return company(1);
    }

    TGlobal settings_;
};

QByteArray damage(const QString& file, const QString& how) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    constexpr int Page = 4096;
    if (how == "empty") {
        f.resize(0);
    } else if (how == "truncated") {
        f.resize((size / Page / 2) * Page + 100);
    } else if (how == "header") {
        f.seek(0);
        f.write(QByteArray(100, char(0x5A)));
    } else {
        const qint64 page = how == "last page" ? size / Page - 1 : size / Page / 2;
        f.seek(page * Page);
        f.write(QByteArray(Page, char(0xA5)));
    }
    f.close();
    return readFile(file);
}

} // namespace

// A damaged database is never used nor silently replaced: it is moved aside
// under a dated name (kept as it was), and the clerk is told which file it was.
TEST_F(TableUpkeepTest, DamagedDatabasesAreMovedAsideAndNamed) {
    const QString folder = companyWithRows();
    const QString file = folder + "plovan.sqlite";
    const QByteArray sound = readFile(file);
    for (const QString how : {"empty", "truncated", "header", "data page", "last page"}) {
        SCOPED_TRACE(how.toStdString());
        ASSERT_TRUE(QFileInfo::exists(file));
        const QByteArray damaged = damage(file, how);
        ui_->clear();
        const QString text = CheckDatabaseOf(folder);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(text.contains(file)) << text.toStdString();
        EXPECT_FALSE(text.contains("PRAGMA")) << text.toStdString();
        // The file and its cause are said once.
        EXPECT_EQ(text.count("The database "), 1) << text.toStdString();
        EXPECT_EQ(text.count("is damaged"), 1) << text.toStdString();
        ASSERT_EQ(ui_->shown().size(), 1);
        EXPECT_EQ(ui_->shown().first().text, text);
        EXPECT_FALSE(QFileInfo::exists(file)); // nothing made in its place by the check
        const QStringList aside = QDir(folder).entryList({"plovan.sqlite.DAMAGED-*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
        EXPECT_TRUE(text.contains(folder + aside.first()));
        EXPECT_EQ(readFile(folder + aside.first()), damaged);
        QFile::remove(folder + aside.first());
        // The next case starts from the sound database again.
        testing_support::writeFile(file, sound);
    }
    ui_->clear();
    EXPECT_TRUE(CheckDatabaseOf(folder).isEmpty()); // a sound file is left alone
    EXPECT_TRUE(ui_->shown().isEmpty());
}

// The start-up checks the files ahead, side by side, while it goes on: a
// file damaged before its check, or put in its place after (a restore's
// copy), is told as the check on the window thread tells it; a sound one
// is left alone.
TEST_F(TableUpkeepTest, AFileCheckedAheadIsToldAsAnyOther) {
    const QString folder = companyWithRows();
    const QString file = folder + "plovan.sqlite";
    const QByteArray sound = readFile(file);
    for (const bool replacedAfter : {false, true}) {
        for (const QString how : {"truncated", "header", "data page"}) {
            SCOPED_TRACE((how + (replacedAfter ? " after" : " before")).toStdString());
            QByteArray damaged;
            if (!replacedAfter) damaged = damage(file, how);
            DatabaseCheck::CheckAhead({folder});
            if (replacedAfter) {
                const QString copy = folder + "copy.sqlite";
                testing_support::writeFile(copy, sound);
                damaged = damage(copy, how);
                ASSERT_TRUE(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()) == 0);
            }
            ui_->clear();
            const QString text = CheckDatabaseOf(folder);
            EXPECT_TRUE(text.contains(file)) << text.toStdString();
            const QStringList aside = QDir(folder).entryList({"plovan.sqlite.DAMAGED-*"}, QDir::Files);
            ASSERT_EQ(aside.size(), 1);
            EXPECT_EQ(readFile(folder + aside.first()), damaged);
            QFile::remove(folder + aside.first());
            testing_support::writeFile(file, sound);
        }
    }
    ui_->clear();
    DatabaseCheck::CheckAhead({folder});
    EXPECT_TRUE(CheckDatabaseOf(folder).isEmpty());
    EXPECT_TRUE(ui_->shown().isEmpty());
}

// The start-up's table work on a data root set up before: an emptied company
// database is named to the clerk first, and only then are the company's
// tables made again (in a new file; the emptied one is kept aside).
TEST_F(TableUpkeepTest, AnEmptiedCompanyDatabaseIsToldBeforeItsTablesAreMade) {
    const QString folder = companyWithRows();
    damage(folder + "plovan.sqlite", "empty");
    // Notes whether the company's tables were there when the clerk was told.
    struct WatchingUi : plat::ScriptedUi {
        QString file;
        bool tablesThereWhenTold = true;
        void showMessage(const QString& text, plat::MsgIcon icon, const QString& caption) override {
            tablesThereWhenTold = QFileInfo::exists(file);
            ScriptedUi::showMessage(text, icon, caption);
        }
    } watching;
    watching.file = folder + "plovan.sqlite";
    plat::setUi(&watching);
    TableUpkeepRun run;
    run.rootSetUpBefore = true;
    const QStringList told = RunTableUpkeep(run);
    plat::setUi(&ui_.get());
    const bool tablesThereWhenTold = watching.tablesThereWhenTold;
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(folder + "plovan.sqlite"));
    EXPECT_FALSE(tablesThereWhenTold);
    EXPECT_EQ(watching.texts(), told);
    EXPECT_TRUE(TGenTable::TableExists(folder, "Regt.db"));
    EXPECT_EQ(QDir(folder).entryList({"plovan.sqlite.DAMAGED-*"}, QDir::Files).size(), 1);

    // An empty file in a root never set up is one being made, not a loss.
    db::Database::closeAll();
    QFile::remove(company(2) + "plovan.sqlite");
    QFile(company(2) + "plovan.sqlite").open(QIODevice::WriteOnly);
    ui_->clear();
    run.rootSetUpBefore = false;
    EXPECT_TRUE(RunTableUpkeep(run).isEmpty());
    EXPECT_TRUE(ui_->shown().isEmpty());
    EXPECT_TRUE(TGenTable::TableExists(company(2), "Regt.db"));
}

// The reads a start makes before its table work (the registration module's
// favourite columns of the lienholders and insurers, the company list) find
// nothing on a fresh data root and leave no database file there: a start cut
// short after them leaves no empty file, and the next start, whether the root
// counts as set up before or not, tells the clerk of no lost database.
TEST_F(TableUpkeepTest, ReadsBeforeTheTableWorkLeaveNoFileOnAFreshRoot) {
    const QStringList folders{tbls(), data(), base()};
    for (const bool setUpBefore : {false, true}) {
        SCOPED_TRACE(setUpBefore ? "set up before" : "new");
        for (const QString& folder : folders) {
            QFile::remove(folder + "plovan.sqlite");
            QDir().mkpath(folder);
        }
        for (const char* table : {"Lien.db", "Insco.db"})
            for (const char* column : {"FAVORITE", "UserChanged"})
                TGenTable::EnsureColumn(data(), table, column, "Char(1)");
        EXPECT_TRUE(TGenTable::CompanyIds().isEmpty());
        db::Database::closeAll();
        for (const QString& folder : folders)
            EXPECT_FALSE(QFileInfo::exists(folder + "plovan.sqlite")) << folder.toStdString();

        ui_->clear();
        TableUpkeepRun run;
        run.rootSetUpBefore = setUpBefore;
        EXPECT_TRUE(RunTableUpkeep(run).isEmpty());
        EXPECT_TRUE(ui_->shown().isEmpty());
        EXPECT_TRUE(QDir(data()).entryList({"plovan.sqlite.DAMAGED-*"}, QDir::Files).isEmpty());
        EXPECT_TRUE(TGenTable::TableExists(data(), "Lien.db"));
        db::Database::closeAll();
    }
}

// The table work leaves each company's deal list mirror standing, made where
// it is missing (a root of an earlier version) or taken apart, in step with
// the deals written after; a run that finds it standing writes nothing to
// the company's file.
TEST_F(TableUpkeepTest, EachCompanyHasItsDealListMirrorAndARunFindingItWritesNothing) {
    buildDataRoot();
    const db::TextMirror& mirror = DealListMirror();
    db::Database& first = db::Database::atPath(company(1));
    first.execSql("INSERT INTO Regt (Control, Own1LastName, Plate) VALUES ('C0000001', 'MÜLLER', '1AB234')");
    for (const int id : {1, 2})
        ASSERT_FALSE(mirror.live(db::Database::atPath(company(id)).connection())) << id;
    db::Database::closeAll();

    EXPECT_TRUE(RunTableUpkeep(TableUpkeepRun{}).isEmpty());
    for (const int id : {1, 2})
        EXPECT_TRUE(mirror.live(db::Database::atPath(company(id)).connection())) << id;
    first.execSql("INSERT INTO Regt (Control, Own1LastName) VALUES ('C0000002', 'ŌNO')");
    first.execSql("UPDATE Regt SET Plate = '9ZZ999' WHERE Control = 'C0000001'");
    const auto read = [&](bool mirrored) { return TextRowsRead(first, "Regt", mirror, mirrored); };
    const QStringList deals = read(false);
    ASSERT_EQ(deals.size(), 2);
    EXPECT_TRUE(deals[0].contains("|9ZZ999|")) << deals[0].toStdString();
    EXPECT_EQ(read(true), deals);
    EXPECT_EQ(first.scalar("SELECT count(*) FROM plovan_reglist").toInt(), 2);

    db::Database::atPath(company(2)).execSql("DROP TRIGGER plovan_reglist_update");
    db::Database::closeAll();
    const QByteArray before = readFile(company(1) + "plovan.sqlite");
    EXPECT_TRUE(RunTableUpkeep(TableUpkeepRun{}).isEmpty());
    db::Database::closeAll();
    EXPECT_TRUE(readFile(company(1) + "plovan.sqlite") == before);
    for (const int id : {1, 2})
        EXPECT_TRUE(mirror.live(db::Database::atPath(company(id)).connection())) << id;
    EXPECT_EQ(read(true), deals);
}

// The start's table work in steps beside the clerk (TableUpkeepSteps): the
// walk of a dealership's deals that makes or proves each company's mirror
// runs off the window thread, on a connection of its own, and the proof is noted on the company's own
// connection, so the list's first read takes the mirror without a walk.
TEST_F(TableUpkeepTest, InStepsTheDealListMirrorsAreProvenOffTheWindowThreadAndTheProofKept) {
    buildDataRoot();
    db::Database& first = db::Database::atPath(company(1));
    {
        db::Transaction tx(first);
        for (int i = 1; i <= 3000; ++i)
            first.execSql("INSERT INTO Regt (Control, Own1LastName, Plate) VALUES (?, ?, ?)",
                          {QString("C%1").arg(i, 7, 10, QChar('0')), QString("OWNER %1").arg(i), "1AB234"});
        tx.commit();
    }
    const db::TextMirror& mirror = DealListMirror();
    // Twice: a root of an earlier version (no mirror yet), then an every-day
    // start on a fresh connection (the mirror there, proven again).
    for (const bool made : {false, true}) {
        SCOPED_TRACE(made ? "standing" : "missing");
        db::Database::closeAll();
        EXPECT_EQ(mirror.live(first.connection()), made);
        std::vector<plat::SteppedWork::Step> steps = TableUpkeepSteps(TableUpkeepRun{});
        // The walk is the last worker step.
        const auto walk = std::find_if(steps.rbegin(), steps.rend(), [](const auto& s) { return s.offThread; });
        ASSERT_NE(walk, steps.rend());
        QThread* walkedOn = nullptr;
        walk->work = [&walkedOn, work = walk->work] {
            walkedOn = QThread::currentThread();
            work();
        };
        QEventLoop loop;
        bool failed = true;
        plat::SteppedWork stepped(std::move(steps), [&](std::exception_ptr failure) {
            failed = bool(failure);
            loop.quit();
        });
        stepped.start();
        loop.exec();
        EXPECT_FALSE(failed);
        EXPECT_NE(walkedOn, nullptr);
        EXPECT_NE(walkedOn, QThread::currentThread());
        for (const int id : {1, 2}) {
            db::Connection& c = db::Database::atPath(company(id)).connection();
            EXPECT_TRUE(mirror.live(c)) << id;
            EXPECT_EQ(mirror.notedProof(c), db::Database::atPath(company(id)).scalar("PRAGMA schema_version").toLongLong())
                << id;
        }
    }
    const QStringList deals = TextRowsRead(first, "Regt", mirror, false);
    ASSERT_EQ(deals.size(), 3000);
    EXPECT_EQ(TextRowsRead(first, "Regt", mirror, true), deals);
}

// Start-up checks every database of the data root, the archive folders of
// migrations and another layer's (the host stand-in's) included, before
// anything creates or completes tables: a damaged or emptied file anywhere
// is moved aside and told before the demonstration set-up, which completes
// the first company's tables, runs.
TEST_F(TableUpkeepTest, EveryDatabaseOfTheRootIsCheckedBeforeTheDemonstrationSetUp) {
    buildDataRoot();
    const QString standIn = AppPaths->DataRoot + "VORCOM32/StandIn/";
    const QStringList folders{tbls(),           data(),           base(),           company(1),
                              company(2),       tbls() + "ARK/",  data() + "ARK/",  base() + "ARK/",
                              company(1) + "ARK/", standIn};
    for (const QString& folder : folders) {
        QDir().mkpath(folder);
        if (folder.endsWith("ARK/") || folder == standIn)
            db::Database::atPath(folder).execSql("create table Kept (Id INTEGER, Text VARCHAR(20))");
    }
    db::Database::closeAll();
    for (const QString how : {"empty", "header"}) {
        for (const QString& folder : folders) {
            SCOPED_TRACE((how + " " + folder).toStdString());
            const QString file = folder + "plovan.sqlite";
            const QByteArray sound = readFile(file);
            damage(file, how);
            ui_->clear();
            bool setUpRan = false;
            QStringList toldBeforeSetUp;
            TableUpkeepRun run;
            run.rootSetUpBefore = true;
            run.moreDatabaseFolders = {standIn};
            run.beforeCompanyTables = [&] {
                setUpRan = true;
                toldBeforeSetUp = ui_->texts();
                TGenTable::CompleteCompanyTables(company(1));
            };
            const QStringList told = RunTableUpkeep(run);
            ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
            EXPECT_TRUE(told.first().contains(file)) << told.first().toStdString();
            EXPECT_TRUE(setUpRan);
            EXPECT_EQ(toldBeforeSetUp, told);
            const QStringList aside = QDir(folder).entryList({"plovan.sqlite.DAMAGED-*"}, QDir::Files);
            ASSERT_EQ(aside.size(), 1);
            // Back to the sound file for the next case.
            db::Database::closeAll();
            QFile::remove(folder + aside.first());
            QFile::remove(file);
            testing_support::writeFile(file, sound);
        }
    }
}

// A database that cannot be read says which file, never the SQL run on it.
TEST_F(TableUpkeepTest, ADamagedFileIsReportedByItsNameNotBySql) {
    const QString folder = companyWithRows();
    damage(folder + "plovan.sqlite", "header");
    try {
        db::Database::atPath(folder).tableNames();
        FAIL() << "a damaged file opened";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), db::ErrorCode::Damaged);
        EXPECT_TRUE(e.message().contains(folder + "plovan.sqlite")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("PRAGMA")) << e.message().toStdString();
    }
}

// A second holder waits, is told once who holds the lock, and goes on when
// the first lets go; a lock left by a process that died is taken over.
TEST_F(TableUpkeepTest, TheTableLockMakesASecondStationWait) {
    TableUpkeepLock first(data());
    first.acquire();
    ASSERT_TRUE(first.isHeld());
    std::atomic<int> waits{0};
    std::atomic<bool> holding{false};
    QString heldBy;
    std::thread second([&] {
        TableUpkeepLock lock(data());
        lock.acquire([&](const QString& text, const QString& holder) {
            heldBy = text + " | " + holder;
            ++waits;
        });
        holding = true;
        lock.release();
    });
    while (waits == 0)
        QThread::msleep(10);
    QThread::msleep(150);
    EXPECT_FALSE(holding);
    first.release();
    second.join();
    EXPECT_TRUE(holding);
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(heldBy.startsWith(QString::fromUtf8(TableUpkeepLock::WaitText))) << heldBy.toStdString();
    EXPECT_TRUE(heldBy.contains(QString::number(QCoreApplication::applicationPid()))) << heldBy.toStdString();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TableUpkeepLock dying(data());
        dying.acquire();
        ::_exit(0); // ends holding the lock
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(QFileInfo::exists(data() + TableUpkeepLock::FileName));
    TableUpkeepLock after(data());
    bool waited = false;
    after.acquire([&](const QString&, const QString&) { waited = true; });
    EXPECT_TRUE(after.isHeld());
    EXPECT_FALSE(waited);
}

// The start's wait for another station's table work is the window thread's
// one way to wait: it is told once, the window thread turns on meanwhile
// (the other station lets go from a timer of it) and counts as waiting, the
// clerk's click meanwhile reaches its window after the wait, and the work
// then runs.
TEST_F(TableUpkeepTest, TheWaitForAnotherStationsTableWorkHoldsTheClerksInput) {
    TableUpkeepLock other(data());
    other.acquire();
    struct ClickCounter : QObject {
        int presses = 0;
        bool event(QEvent* e) override {
            if (e->type() == QEvent::MouseButtonPress)
                ++presses;
            return QObject::event(e);
        }
    } window;
    int told = 0, ended = 0;
    bool waiting = false;
    int pressesDuringTheWait = -1;
    TableUpkeepRun run;
    run.onWait = [&](const QString&, const QString&) {
        ++told;
        QTimer::singleShot(0, [&] {
            waiting = plat::offThreadWorkRunning();
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &press);
            pressesDuringTheWait = window.presses;
            other.release();
        });
    };
    run.onWaitEnd = [&] { ++ended; };
    EXPECT_TRUE(RunTableUpkeep(run).isEmpty());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(waiting);
    EXPECT_EQ(pressesDuringTheWait, 0);
    EXPECT_FALSE(db::Database::atPath(data()).tableNames().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(data() + TableUpkeepLock::FileName)); // let go after the work
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.presses, 1);
}

namespace {

// Starts two stations' table work at once on one data root; both must end
// without an error.
void startTogether(const QString& common, const QString& tag) {
    QProcess a, b;
    a.start(testing_support::testProgramDir() + "/tableupkeep_helper", {common, shippedSeeds()});
    b.start(testing_support::testProgramDir() + "/tableupkeep_helper", {common, shippedSeeds()});
    ASSERT_TRUE(a.waitForFinished(testing_support::scaledBound(120000))) << tag.toStdString();
    ASSERT_TRUE(b.waitForFinished(testing_support::scaledBound(120000))) << tag.toStdString();
    EXPECT_EQ(a.exitCode(), 0) << tag.toStdString() << ": " << a.readAllStandardError().left(600).toStdString();
    EXPECT_EQ(b.exitCode(), 0) << tag.toStdString() << ": " << b.readAllStandardError().left(600).toStdString();
}

QStringList tablesOf(const QString& folder) {
    QStringList names = db::Database::atPath(folder).tableNames();
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace

// Two stations starting together on a fresh data root both come up, and the
// root holds every table once.
TEST_F(TableUpkeepTest, TwoStationsStartingTogetherOnAFreshRoot) {
    RunTableUpkeep(TableUpkeepRun{});
    const QStringList tbls = tablesOf(AppPaths->TblsDir), shared = tablesOf(data()), base = tablesOf(this->base());
    db::Database::closeAll();
    for (int round = 0; round < 20; ++round) {
        QTemporaryDir common;
        startTogether(common.path(), QString("round %1").arg(round));
        const TQELApplication other("/opt/prog/plovan", common.path());
        EXPECT_EQ(tablesOf(other.TblsDir), tbls) << round;
        EXPECT_EQ(tablesOf(other.DataDir), shared) << round;
        EXPECT_EQ(tablesOf(other.DataBaseDir), base) << round;
        db::Database::closeAll();
        if (HasFailure())
            break;
    }
}

// Two stations starting together on a root with pending Regt2 migrations: the
// migration runs once, under the lock, and both stations come up.
TEST_F(TableUpkeepTest, TwoStationsStartingTogetherOnARootWithAPendingMigration) {
    // The pending root is made once in the fixture's root and copied for each round.
    buildDataRoot();
    db::Database::atPath(company(1)).execSql("insert into Regt (Control, Own1LastName) values ('A0000001', 'OWNER')");
    settings_.SetMigrateRegt2(1);
    settings_.SetAddColumnsToTable(1);
    db::Database::closeAll();
    FreeIniFiles();
    const QString pending = AppPaths->DataRoot;
    for (int round = 0; round < 20; ++round) {
        QTemporaryDir common;
        ASSERT_EQ(QProcess::execute("cp", {"-a", pending, common.path() + "/plovan"}), 0);
        startTogether(common.path(), QString("round %1").arg(round));
        TQELApplication paths("/opt/prog/plovan", common.path());
        AppPaths = &paths;
        FreeIniFiles();
        ConfigIniFileAt(AppPaths->DataRoot);
        {
            TGlobal settings;
            EXPECT_EQ(settings.MigrateRegt2(), 0) << round;
            EXPECT_EQ(settings.AddColumnsToTable(), 4) << round;
        }
        for (int id : {1, 2})
            EXPECT_TRUE(TGenTable::TableExists(TGenTable::CompanyFolder(id), "Regt2.db")) << round << " " << id;
        EXPECT_EQ(db::Database::atPath(TGenTable::CompanyFolder(1)).scalar("select count(*) from Regt2").toInt(), 1)
            << round;
        db::Database::closeAll();
        FreeIniFiles();
        AppPaths = paths_.get();
        ConfigIniFileAt(AppPaths->DataRoot);
        if (HasFailure())
            break;
    }
}

namespace {

// A small file system mounted for a test, when the test may mount one.
class SmallMount {
public:
    SmallMount(const QString& options, unsigned long flags) : path_(dir_.path() + "/mnt") {
        QDir().mkpath(path_);
        mounted_ = ::mount("tmpfs", path_.toUtf8().constData(), "tmpfs", flags, options.toUtf8().constData()) == 0;
    }
    ~SmallMount() {
        if (mounted_)
            ::umount2(path_.toUtf8().constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QString path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
    bool mounted_ = false;
};

} // namespace

// A read-only data folder and a full disk each give one message that names
// the folder and the real cause; no folder-by-folder messages before it.
TEST(DataFolderCheck, AReadOnlyFolderGivesOneMessageWithTheCause) {
    plat::ScopedScriptedUi ui;
    SmallMount readOnly("size=64k", MS_RDONLY);
    QString folder;
    QTemporaryDir fallback;
    if (readOnly.mounted()) {
        folder = readOnly.path();
    } else if (::geteuid() != 0) {
        folder = fallback.path() + "/ro";
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    } else {
        GTEST_SKIP() << "no read-only folder can be made here (running as root without mount rights)";
    }
    try {
        TQELApplication paths("/opt/prog/plovan", folder);
        FAIL() << "a read-only data folder was accepted";
    } catch (const plat::IoError& e) {
        EXPECT_TRUE(e.message().contains(folder)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("Read-only file system") || e.message().contains("Permission denied"))
            << e.message().toStdString();
    }
    EXPECT_TRUE(ui->shown().isEmpty()) << ui->texts().join('\n').toStdString();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(DataFolderCheck, AFullDiskGivesOneMessageWithTheCause) {
    plat::ScopedScriptedUi ui;
    SmallMount small("size=64k", 0);
    if (!small.mounted())
        GTEST_SKIP() << "no small file system can be mounted here (no mount rights)";
    QDir().mkpath(small.path() + "/plovan");
    {
        QFile filler(small.path() + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    try {
        TQELApplication paths("/opt/prog/plovan", small.path());
        FAIL() << "a full disk was accepted";
    } catch (const plat::IoError& e) {
        EXPECT_TRUE(e.message().contains(small.path() + "/plovan")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("No space left on device")) << e.message().toStdString();
    }
    EXPECT_TRUE(ui->shown().isEmpty()) << ui->texts().join('\n').toStdString();

    // A table written on the full disk names its file and the cause, not the SQL.
    const QString folder = small.path() + "/plovan";
    try {
        db::Database& d = db::Database::atPath(folder);
        d.execSql("create table Big (Text VARCHAR(200))");
        for (int i = 0; i < 200; ++i)
            d.execSql("insert into Big values (?)", {QString(200, 'x')});
        ADD_FAILURE() << "rows were written to a full disk";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(folder + "/plovan.sqlite")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("insert", Qt::CaseInsensitive)) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("create", Qt::CaseInsensitive)) << e.message().toStdString();
    }
    db::Database::closeAll();
}
