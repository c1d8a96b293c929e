// A save that meets another station's restore. This station shows a deal on
// the entry form and the clerk has changed a box; another station (a process
// of its own, PLOVAN_STATION "STATION2") restores a backup of the company.
// The clerk leaves the deal while the restore holds the company's tables:
// the save waits, then the clerk is told once what happened, naming the
// station and the backup, and the clerk's edit stays on the screen until the
// clerk chooses between keeping it over the restored deal and the deal as
// restored.
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryWindow.h"
#include "platform/db/Database.h"
#include "shell/admin/backup/CompanyArchive.h"
#include "shell/admin/backup/CompanyRestore.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using F = FieldId;

constexpr const char* kRestoreData = "PLOVAN_SAVE_RESTORE_DATA";
constexpr const char* kRestoreArchive = "PLOVAN_SAVE_RESTORE_ARCHIVE";
constexpr const char* kRestoreHolding = "PLOVAN_SAVE_RESTORE_HOLDING"; // written while the tables are held
constexpr const char* kRestoreGo = "PLOVAN_SAVE_RESTORE_GO";           // the restore may commit

// Whether `file` appeared within `ms`.
bool fileAppears(const QString& file, int ms) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (QFile::exists(file))
            return true;
        QThread::msleep(20);
    }
    return QFile::exists(file);
}

// A deal of the company ready to send (N), JANE BELL's car.
void addRestoreDeal(const QString& control, const QString& last) {
    RunningProgram::addDeal({{"Control", control},          {"StateCode", "MD01"},   {"TransactionStatus", "N"},
                             {"TransType", "REGT"},         {"PlateTagCode", "N"},   {"RegMonths", "24"},
                             {"VehEmptyWeight", "3200"},    {"VehVIN", "2T1BURHE0JC012345"},
                             {"VehYear", "2018"},           {"VehMake", "TOYT"},     {"VehType", "P"},
                             {"Own1Type", "I"},             {"OwnNames", "1"},       {"Own1LastName", last},
                             {"Own1FirstName", "JANE"},     {"OwnAddress1", "5 ELM ST"},
                             {"OwnCity", "TOWSON"},         {"OwnState", "MD"},      {"OwnZIP", "21204"},
                             {"LienNames", "N"},            {"NotaryDate", fixture_dates::storedTagDelivery()}});
}

// The clerk answers `question` Yes (`keep`) or No by its key; the owner's
// last name the entry window shows while it is asked is kept in `shown`.
void answerWatchingTheWindow(ProgramClerk& clerk, const QString& question, bool keep, QString& shown) {
    if (!keep)
        clerk.answerNo = question;
    clerk.beforeBox = [question, &shown](QMessageBox* box) {
        if (box->text().contains(question) && RegEntryWindow::Instance())
            shown = RegEntryWindow::Instance()->session().model().text(F::edOwn1LastNameContinuation);
    };
}

// The company backed up into `archive`, as the other station restores it.
void backUpCompany(const QString& archive) {
    QString error;
    ASSERT_TRUE(CompanyArchive::Write(AppPaths->DataDir, ActiveCompany->Folder, archive, error))
        << error.toStdString();
}

// Since `boxesBefore`, the clerk was told once that the deal `control` was
// not saved, the station and the backup named, and asked `question`.
void toldOnce(const ProgramClerk& clerk, int boxesBefore, const QString& control, const QString& question) {
    const QStringList told = clerk.boxes.mid(boxesBefore);
    ASSERT_EQ(told.size(), 1) << told.join("\n----\n").toStdString();
    EXPECT_TRUE(told[0].startsWith("Deal " + control + " was not saved: STATION2 restored the company's data from "
                                   "the backup before.zip at "))
        << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(question)) << told[0].toStdString();
}

// Another station (a process of its own, STATION2) restores `archive`,
// holding the company's tables until the clerk's Exit (Alt+X) on `entry`
// waits for them, then commits; returns once the other station has ended and
// this station's boxes are answered. `boxesBefore` is the clerk's count of
// boxes before the Exit.
void restoreWhileExitWaits(RunningProgram& program, const QTemporaryDir& work, const QString& archive,
                           RegEntryWindow* entry, ProgramClerk& clerk, int& boxesBefore) {
    const QString holding = work.filePath("holding");
    const QString go = work.filePath("go");
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRestoreData, AppPaths->DataDir);
    env.insert(kRestoreArchive, archive);
    env.insert(kRestoreHolding, holding);
    env.insert(kRestoreGo, go);
    env.insert("PLOVAN_STATION", "STATION2");
    other.setProcessEnvironment(env);
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SaveDuringRestoreOtherStation.*"});
    ASSERT_TRUE(other.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(holding) || other.state() == QProcess::NotRunning; }, 120000))
        << "the other station never held the tables";
    ASSERT_TRUE(QFile::exists(holding)) << other.readAll().toStdString();
    bool waited = false;
    const QMetaObject::Connection watch =
        QObject::connect(program.form().statusBar(), &QStatusBar::messageChanged, [&](const QString& text) {
            if (!text.startsWith("Waiting for the database:"))
                return;
            waited = true;
            QFile told(go);
            told.open(QIODevice::WriteOnly);
        });
    boxesBefore = clerk.boxes.size();
    entry_keys::press(entry, Qt::Key_X, Qt::AltModifier);
    const bool ended = waitFor([&] { return other.state() == QProcess::NotRunning; }, 120000);
    QObject::disconnect(watch);
    ASSERT_TRUE(ended) << "the other station's restore never ended";
    const QString output = QString::fromLocal8Bit(other.readAll());
    ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_TRUE(waited) << "the save did not wait for the restore";
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.size() > boxesBefore && !QApplication::activeModalWidget(); }))
        << "no box after the Exit: " << clerk.boxes.join('|').toStdString();
}

} // namespace

// The other station's restore: it takes the company's tables, says so, and
// commits once told to.
TEST(SaveDuringRestoreOtherStation, RestoresWhenTold) {
    const QString data = qEnvironmentVariable(kRestoreData);
    if (data.isEmpty())
        GTEST_SKIP() << "started only as the station that restores";
    CompanyRestore::StepHook = [](const char* step, int) {
        if (std::strcmp(step, "tables") != 0)
            return;
        QFile holding(qEnvironmentVariable(kRestoreHolding));
        holding.open(QIODevice::WriteOnly);
        holding.close();
        if (!fileAppears(qEnvironmentVariable(kRestoreGo), 120000))
            printf("NEVER TOLD TO COMMIT\n");
    };
    const CompanyArchive::Result result = CompanyRestore::Restore(qEnvironmentVariable(kRestoreArchive), data);
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
}

// The deal A0000003 (JANE BELL at 5 ELM ST) backed up; then its address
// changed to 9 OAK ST, as another clerk's save leaves it. The clerk opens it
// and types BELLAMY as the owner's last name; another station restores the
// backup meanwhile and holds the company's tables while this station's
// Exit (Alt+X) waits to save. Once it has committed, the clerk is asked
// once, the station and the backup named, while the window still shows
// BELLAMY. Yes writes BELLAMY into the deal as restored (its address back
// at 5 ELM ST), and Exit goes on; No shows the deal as restored, BELL at
// 5 ELM ST, and writes nothing: the clerk's next Exit leaves it so.
TEST(SaveDuringRestoreInTheProgram, TheSaveSaysOnceWhatHappenedAndKeepsTheEditUntilTheClerkChooses) {
    const QString question = "Save your changes into the deal as restored?";
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "Yes" : "No");
        QTemporaryDir work;
        ProgramClerk clerk;
        QString shownWhileAsked;
        answerWatchingTheWindow(clerk, question, keep, shownWhileAsked);
        RunningProgram program;
        ASSERT_TRUE(program.start());
        program.form().showMaximized();
        addRestoreDeal("A0000003", "BELL");
        // The backup the other station restores.
        const QString archive = work.filePath("before.zip");
        ASSERT_NO_FATAL_FAILURE(backUpCompany(archive));
        db::Database::dbCompany().execSql("UPDATE Regt SET OwnAddress1 = '9 OAK ST' WHERE Control = 'A0000003'");

        RegEntryWindow* entry = entry_keys::openDeals(program, {"A0000003"});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        QPointer<RegEntryWindow> window(entry);
        entry_keys::typeKeys(entry, F::edOwn1LastNameContinuation, "BELLAMY", false);

        int boxesBefore = 0;
        restoreWhileExitWaits(program, work, archive, entry, clerk, boxesBefore);
        if (HasFatalFailure())
            return;

        // One box, the truth in it, asked while the edit was on the screen.
        ASSERT_NO_FATAL_FAILURE(toldOnce(clerk, boxesBefore, "A0000003", question));
        EXPECT_EQ(shownWhileAsked, "BELLAMY");

        if (keep) {
            EXPECT_TRUE(waitFor([&] { return window.isNull(); })) << "Exit went on once the changes were saved";
            EXPECT_EQ(RunningProgram::regt("A0000003", "Own1LastName"), "BELLAMY");
            EXPECT_EQ(RunningProgram::regt("A0000003", "OwnAddress1"), "5 ELM ST");
        } else {
            // The deal as restored, on the screen and stored; the clerk's
            // next Exit writes nothing.
            ASSERT_FALSE(window.isNull());
            EXPECT_EQ(entry->session().model().text(F::edOwn1LastNameContinuation), "BELL");
            EXPECT_EQ(RunningProgram::regt("A0000003", "Own1LastName"), "BELL");
            EXPECT_EQ(RunningProgram::regt("A0000003", "OwnAddress1"), "5 ELM ST");
            const QStringList restored = RunningProgram::regtRow("A0000003");
            EXPECT_TRUE(entry_keys::exitDeal(entry));
            EXPECT_EQ(RunningProgram::regtRow("A0000003"), restored);
            EXPECT_EQ(clerk.boxes.size(), boxesBefore + 1) << clerk.boxes.join('|').toStdString();
        }
    }
}

// A deal the backup does not hold: the backup is taken before the deal
// A0000004 existed; the clerk opens it and types BELLAMY as the owner's last
// name, and the other station restores the backup while the clerk's Exit
// waits. The clerk is asked once, the station and the backup named, while
// the window still shows BELLAMY. Yes stores the deal again under its
// control number, as stored with BELLAMY, and Exit goes on; No drops it and
// Exit goes on. Nothing else is said either way.
TEST(SaveDuringRestoreInTheProgram, ADealTheBackupDoesNotHoldIsStoredAgainOrDroppedAsTheClerkChooses) {
    const QString question = "Store the deal again as it is on the screen, as deal A0000004?";
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "Yes" : "No");
        QTemporaryDir work;
        ProgramClerk clerk;
        QString shownWhileAsked;
        answerWatchingTheWindow(clerk, question, keep, shownWhileAsked);
        RunningProgram program;
        ASSERT_TRUE(program.start());
        program.form().showMaximized();
        const QString archive = work.filePath("before.zip");
        ASSERT_NO_FATAL_FAILURE(backUpCompany(archive));
        addRestoreDeal("A0000004", "BELL");

        RegEntryWindow* entry = entry_keys::openDeals(program, {"A0000004"});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        QPointer<RegEntryWindow> window(entry);
        entry_keys::typeKeys(entry, F::edOwn1LastNameContinuation, "BELLAMY", false);
        int boxesBefore = 0;
        restoreWhileExitWaits(program, work, archive, entry, clerk, boxesBefore);
        if (HasFatalFailure())
            return;

        EXPECT_TRUE(waitFor([&] { return window.isNull(); })) << "Exit went on once the clerk chose";
        ASSERT_NO_FATAL_FAILURE(toldOnce(clerk, boxesBefore, "A0000004", question));
        EXPECT_EQ(shownWhileAsked, "BELLAMY");
        if (keep) {
            EXPECT_EQ(RunningProgram::regt("A0000004", "Own1LastName"), "BELLAMY");
            EXPECT_EQ(RunningProgram::regt("A0000004", "OwnAddress1"), "5 ELM ST");
            EXPECT_EQ(RunningProgram::regt("A0000004", "VehVIN"), "2T1BURHE0JC012345");
        } else {
            EXPECT_TRUE(RunningProgram::regtRow("A0000004").isEmpty());
        }
    }
}
