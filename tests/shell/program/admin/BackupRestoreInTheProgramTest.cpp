// Backup and restore in the running program, with a second station (a
// process of its own) working on the same company: the backup is made from
// the Tools menu while the other station writes deals, deals are deleted
// and changed, the archive is restored from the Tools menu and every deal of
// the archive is back field by field while the other station goes on
// writing into the same tables; the restore works off the window thread,
// its window naming what it restores. A damaged archive and one with a "../"
// entry are refused and change nothing. What a backup killed while it
// copies the tables or writes left goes at the next start and the next
// backup. The menus show the three commands as the program registers them,
// and View Logs > Backup lists the archive.
// Pictures of the windows are kept beside the test program (screens/).
#include "core/data/TCompany.h"
#include "core/data/TGenTable.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Transaction.h"
#include "shell/admin/backup/BackupCommands.h"
#include "shell/admin/backup/CompanyRestore.h"
#include "shell/mainwindow/CommandTable.h"
#include "shell/admin/maintenance/MaintViewLogic.h"
#include "shell/admin/backup/TDateSelDlg.h"
#include "shell/admin/backup/TRestoBacForm.h"
#include "shell/admin/backup/TZipLogForm.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/common/ListClicks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>
#include <tuple>
#include <zip.h>

#include <csignal>
#include <unistd.h>
#include <utime.h>

using testing_support::pressAsClerk;

namespace {

const char* const kBackupOtherFolder = "PLOVAN_BACKUP_OTHER_STATION_FOLDER";
const char* const kBackupOtherStop = "PLOVAN_BACKUP_OTHER_STATION_STOP";

// Every Regt row of a company database by control number, each as the
// quoted text of all its fields.
std::map<QString, QString> backupDealRows(db::Database& company) {
    QStringList quoted;
    for (const db::FieldDef& field : db::SchemaOps::columns(company, "Regt"))
        quoted << QString("quote(\"%1\")").arg(field.name);
    db::Query query(company);
    query.setSql(QString("SELECT Control, %1 AS AllFields FROM Regt").arg(quoted.join(" || '|' || ")));
    query.open();
    std::map<QString, QString> rows;
    for (query.first(); !query.eof(); query.next())
        rows[query.fieldByName("Control").asString()] = query.fieldByName("AllFields").asString();
    query.close();
    return rows;
}

// The company database inside an archive, extracted into `folder`.
bool extractCompanyDatabase(const QString& archive, const QString& companyFolderName, const QString& folder) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!z)
        return false;
    const QByteArray entry = ("DATA/" + companyFolderName + "/plovan.sqlite").toUtf8();
    zip_file_t* f = zip_fopen(z, entry.constData(), 0);
    QByteArray bytes;
    if (f) {
        char buffer[65536];
        zip_int64_t n = 0;
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, int(n));
        zip_fclose(f);
    }
    zip_discard(z);
    if (bytes.isEmpty())
        return false;
    testing_support::writeFile(folder + "/plovan.sqlite", bytes);
    return true;
}

void addBackupDeal(const QString& control, const QString& first, const QString& last, const QString& street) {
    RunningProgram::addDeal({{"Control", control},     {"TransactionStatus", "I"},  {"TransType", "REGT"},
                             {"PlateTagCode", "N"},    {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},
                             {"VehMake", "TOYT"},      {"Own1Type", "I"},           {"OwnNames", "1"},
                             {"Own1FirstName", first}, {"Own1LastName", last},      {"OwnAddress1", street},
                             {"OwnCity", "TOWSON"},    {"OwnState", "MD"},          {"OwnZIP", "21204"},
                             {"LienNames", "N"}});
}

// The entries a menu shows the clerk, by object name: the menu opened by
// clicks, read and closed again with Escape.
QStringList backupMenuEntries(QMenu* menu) {
    clicks::openMenu(menu);
    QStringList out;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->isVisible())
            out << a->objectName();
    while (QApplication::activePopupWidget())
        pressAsClerk(QApplication::activePopupWidget(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([menu] { return !menu->isVisible(); })) << "the menu stayed open";
    return out;
}

// Chooses a visible, enabled entry of a menu by the clerk's clicks: the
// menu opened (which updates its entries' enabling), then the entry.
void chooseFromMenu(QMenu* menu, const QString& entry) {
    QAction* action = nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == entry)
            action = a;
    ASSERT_TRUE(action && action->isVisible()) << entry.toStdString();
    ASSERT_NO_FATAL_FAILURE(clicks::openMenu(menu));
    ASSERT_TRUE(action->isEnabled()) << entry.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
}

// Types a path into the file dialog's name box and presses its Save or
// Open button with Space. A completion list the typing dropped down is
// closed first with Escape, as the clerk closes it to reach the button.
void typeIntoFileDialog(QFileDialog* dialog, const QString& path) {
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!name)
        return;
    ProgramClerk::typeIn(name, path, false);
    if (QWidget* completions = name->completer() ? name->completer()->popup() : nullptr;
        completions && completions->isVisible()) {
        pressAsClerk(name, Qt::Key_Escape);
        if (!testing_support::waitForStep("the name box's completion list closed on Escape",
                                          [completions] { return !completions->isVisible(); }, 5000))
            return;
    }
    // The dialog's Save or Open button, as the clerk presses it.
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    for (QAbstractButton* button : buttons ? buttons->buttons() : QList<QAbstractButton*>())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            clicks::clickToFocus(button);
            pressAsClerk(button, Qt::Key_Space);
            return;
        }
}

} // namespace

// The other station: writes deals into the company's Regt table, one after
// another, until told to stop; prints the count written.
TEST(BackupRestoreOtherStation, WritesDealsUntilStopped) {
    const QString folder = qEnvironmentVariable(kBackupOtherFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "started only as the other station";
    const QString stop = qEnvironmentVariable(kBackupOtherStop);
    db::Database& company = db::Database::atPath(folder);
    int written = 0;
    while (!QFileInfo::exists(stop) && written < 100000) {
        ++written;
        company.execSql("INSERT INTO Regt (Control, TransactionStatus, Own1LastName, OwnAddress1) VALUES (?, 'I', ?, ?)",
                        {QString("W%1").arg(written, 7, 10, QChar('0')), QString("OTHER %1").arg(written),
                         QString("%1 STATION RD").arg(written)});
        if (written == 1)
            printf("WORKING\n"), fflush(stdout);
        QThread::msleep(5);
    }
    printf("WROTE %d\n", written);
    db::Database::closeAll();
}

TEST(BackupRestoreInTheProgram, BackupWhileAnotherStationWorksThenRestoreEveryDeal) {
    QTemporaryDir work;
    QString archive;           // the archive the backup makes
    QString restoreFrom;       // the archive the next restore picks
    QStringList dialogTitles;
    bool progressSeen = false;
    QStringList dateNames;
    int listedRows = -1;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            dialogTitles << files->windowTitle();
            // The archives lie in the company's Backup folder, where the
            // dialog opens: the clerk types the file name.
            typeIntoFileDialog(files, QFileInfo(files->acceptMode() == QFileDialog::AcceptSave ? archive : restoreFrom)
                                          .fileName());
            return true;
        }
        if (auto* dates = dynamic_cast<TDateSelDlg*>(modal)) {
            dialogTitles << dates->windowTitle();
            for (int i = 0; i < dates->DateListBox->count(); ++i)
                dateNames << dates->DateListBox->item(i)->text();
            const auto found = dates->DateListBox->findItems("before-changes", Qt::MatchExactly);
            if (!found.isEmpty())
                clicks::clickIndex(dates->DateListBox, dates->DateListBox->indexFromItem(found.first()));
            dates->grab().save(entry_keys::screenFile("BackupReportSelection"));
            pressAsClerk(dates->DateListBox, Qt::Key_Return);
            return true;
        }
        if (auto* listing = dynamic_cast<TZipLogForm*>(modal)) {
            dialogTitles << listing->windowTitle();
            listedRows = listing->FilesLb->topLevelItemCount();
            listing->grab().save(entry_keys::screenFile("BackupListing"));
            clicks::clickToFocus(listing->ExitBtn);
            pressAsClerk(listing->ExitBtn, Qt::Key_Space);
            return true;
        }
        return false;
    });
    // The backup window, pictured while it is up (its outcome's message is
    // then in front of it).
    QTimer progressPicture;
    progressPicture.setInterval(10);
    QObject::connect(&progressPicture, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<TRestoBacForm*>(w); form && form->isVisible() && form->FilesDone > 0) {
                if (!progressSeen) {
                    const QString name = form->windowTitle().startsWith("Restore") ? "RestoreProgress" : "BackupProgress";
                    form->grab().save(entry_keys::screenFile(name));
                    // On a display: the whole screen, the main window behind.
                    if (QGuiApplication::platformName() == "xcb")
                        QGuiApplication::primaryScreen()->grabWindow(0).save(entry_keys::screenFile(name + "Screen"));
                }
                progressSeen = true;
            }
    });
    progressPicture.start();

    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();

    // The menus as the program laid them out once its modules registered:
    // the three commands show.
    const QStringList tools = backupMenuEntries(form.ToolsMenu);
    EXPECT_TRUE(tools.contains("BackupItem")) << tools.join(',').toStdString();
    EXPECT_TRUE(tools.contains("RestoreItem")) << tools.join(',').toStdString();
    EXPECT_TRUE(backupMenuEntries(form.ViewLogsMenu).contains("BackupLogItem"));
    // Rows hidden for want of a registration are in the error log; these
    // three are not among them.
    const QString errorLog = QString::fromUtf8(testing_support::readFile(AppPaths->LogsDir + "/Error.log"));
    for (const CommandDef& def : CommandTable()) {
        const bool logged = errorLog.contains("Command " + def.name + " (");
        EXPECT_EQ(logged, !MissingRegistration(def).isEmpty()) << def.name.toStdString();
    }
    EXPECT_FALSE(errorLog.contains("Command BackupItem ("));

    addBackupDeal("B0000001", "ANNA", "BELL", "1 ELM ST");
    addBackupDeal("B0000002", "CARL", "DANE", "2 OAK AVE");
    addBackupDeal("B0000003", "EVA", "FOX", "3 PINE RD");
    addBackupDeal("B0000004", "GUS", "HILL", "4 ASH CT");

    // The other station starts writing deals.
    const QString companyFolder = db::Database::dbCompany().path();
    const QString backupFolder = companyFolder + "/Backup/";
    const QString stopFile = work.filePath("stop");
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kBackupOtherFolder, companyFolder);
    env.insert(kBackupOtherStop, stopFile);
    other.setProcessEnvironment(env);
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=BackupRestoreOtherStation.*"});
    QByteArray otherOutput;
    ASSERT_TRUE(waitFor([&] {
        otherOutput += other.readAll();
        return otherOutput.contains("WORKING") || other.state() == QProcess::NotRunning;
    }, 60000));
    ASSERT_TRUE(otherOutput.contains("WORKING")) << otherOutput.toStdString();

    // Tools > Backup while it works.
    archive = backupFolder + "before-changes.zip";
    chooseFromMenu(form.ToolsMenu, "BackupItem");
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.join('|').contains("Backup Completed Successfully to"); }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(dialogTitles.contains(BackupSaveDialogTitle));
    EXPECT_TRUE(progressSeen);
    ASSERT_TRUE(QFileInfo::exists(archive));

    QTemporaryDir inArchive;
    ASSERT_TRUE(extractCompanyDatabase(archive, QDir(companyFolder).dirName(), inArchive.path()));
    const std::map<QString, QString> backedUp = backupDealRows(db::Database::atPath(inArchive.path()));
    db::Database::atPath(inArchive.path()).disconnect();
    ASSERT_TRUE(backedUp.count("B0000001") && backedUp.count("B0000004"));
    ASSERT_TRUE(backedUp.count("W0000001")) << "the other station's first deal was written before the backup";

    // Deals deleted and changed after the backup.
    db::Database& company = db::Database::dbCompany();
    company.execSql("DELETE FROM Regt WHERE Control IN ('B0000001', 'B0000003', 'W0000001')");
    company.execSql("UPDATE Regt SET Own1LastName = 'CHANGED', OwnAddress1 = NULL WHERE Control = 'B0000002'");
    company.execSql("UPDATE Regt SET VehYear = '1999' WHERE Control = 'B0000004'");
    ASSERT_NE(backupDealRows(company).at("B0000002"), backedUp.at("B0000002"));

    // Tools > Restore of that archive, the other station still writing. It
    // works off the window thread: inside its commit it waits for the window
    // thread to go on (which a restore holding that thread would never let
    // happen), while the window names what is being restored and its
    // meters show the work that remains. The window reads them in an event
    // the commit posts, so everything the restore told before has reached
    // the window by then.
    static std::mutex tickLock;
    static std::condition_variable ticked;
    static bool windowTicked = false, tablesOnWindowThread = true, tickedInsideTheCommit = false;
    static QString stepInsideTheCommit;
    static int fileMeterInsideTheCommit, jobMeterInsideTheCommit;
    stepInsideTheCommit.clear();
    fileMeterInsideTheCommit = jobMeterInsideTheCommit = -1;
    tickedInsideTheCommit = false;
    CompanyRestore::StepHook = [](const char* step, int) {
        if (std::strcmp(step, "tables") != 0)
            return;
        tablesOnWindowThread = QThread::currentThread() == qApp->thread();
        std::unique_lock<std::mutex> hold(tickLock);
        windowTicked = false;
        QMetaObject::invokeMethod(
            qApp,
            [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* form = dynamic_cast<TRestoBacForm*>(w); form && form->isVisible()) {
                        stepInsideTheCommit = form->NamePanel->text();
                        fileMeterInsideTheCommit = form->Meter->value();
                        jobMeterInsideTheCommit = form->TotalMeter->value();
                    }
                const std::lock_guard<std::mutex> told(tickLock);
                windowTicked = true;
                ticked.notify_all();
            },
            Qt::QueuedConnection);
        tickedInsideTheCommit = ticked.wait_for(hold, std::chrono::seconds(30), [] { return windowTicked; });
    };
    QStringList stepsShown;
    QTimer windowThread;
    QObject::connect(&windowThread, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<TRestoBacForm*>(w);
                form && form->isVisible() && !stepsShown.contains(form->NamePanel->text()))
                stepsShown << form->NamePanel->text();
    });
    windowThread.start(5);
    restoreFrom = archive;
    clerk.boxes.clear();
    progressSeen = false;
    chooseFromMenu(form.ToolsMenu, "RestoreItem");
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.join('|').contains("Restore Completed Successfully from"); }))
        << clerk.boxes.join('|').toStdString();
    windowThread.stop();
    CompanyRestore::StepHook = nullptr;
    EXPECT_FALSE(tablesOnWindowThread);
    EXPECT_TRUE(tickedInsideTheCommit);
    EXPECT_EQ(stepInsideTheCommit, "Restoring the tables of " + ActiveCompany->Name1.trimmed());
    EXPECT_TRUE(stepsShown.contains("Restoring the tables of " + ActiveCompany->Name1.trimmed()))
        << stepsShown.join('|').toStdString();
    // The tables being restored have come a way (their rows are copied) but
    // are not done before the commit, nor is the restore; what it read and
    // checked before is.
    EXPECT_GT(fileMeterInsideTheCommit, 0);
    EXPECT_LT(fileMeterInsideTheCommit, 100);
    EXPECT_GT(jobMeterInsideTheCommit, 0);
    EXPECT_LT(jobMeterInsideTheCommit, 100);
    EXPECT_TRUE(dialogTitles.contains(RestoreOpenDialogTitle));
    const std::map<QString, QString> restored = backupDealRows(company);
    for (const auto& [control, fields] : backedUp) {
        ASSERT_TRUE(restored.count(control)) << control.toStdString();
        EXPECT_EQ(restored.at(control), fields) << control.toStdString();
    }
    // Deals the backup did not hold are the other station's, written after it.
    for (const auto& [control, fields] : restored)
        if (!backedUp.count(control)) {
            EXPECT_TRUE(control.startsWith('W')) << control.toStdString();
        }
    // The other station goes on writing into the restored tables, which
    // this station reads.
    const size_t afterRestore = restored.size();
    ASSERT_TRUE(waitFor([&] { return backupDealRows(company).size() > afterRestore + 3; }));
    EXPECT_TRUE(QString::fromUtf8(testing_support::readFile(AppPaths->LogsDir + "/Restore.log"))
                    .contains("before-changes.zip"));

    testing_support::writeFile(stopFile, "stop");
    ASSERT_TRUE(waitFor([&] { return other.state() == QProcess::NotRunning; }, 60000));
    otherOutput += other.readAll();
    EXPECT_TRUE(otherOutput.contains("WROTE")) << otherOutput.toStdString();

    // A damaged archive and one with a "../" entry: refused, nothing changes.
    const std::map<QString, QString> beforeRefused = backupDealRows(company);
    const QByteArray bytes = testing_support::readFile(archive);
    QByteArray damaged = bytes.left(bytes.size() - bytes.size() / 3);
    testing_support::writeFile(backupFolder + "damaged.zip", damaged);
    const QString escaping = backupFolder + "escaping.zip";
    QFile::copy(archive, escaping);
    {
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(escaping).constData(), 0, &err);
        ASSERT_NE(z, nullptr);
        static const char text[] = "escaped";
        zip_file_add(z, "../escaped.txt", zip_source_buffer(z, text, 7, 0), 0);
        ASSERT_EQ(zip_close(z), 0);
    }
    const QString escapedTo = QDir(AppPaths->DataRoot).filePath("../escaped.txt");
    for (const QString& bad : {backupFolder + "damaged.zip", escaping}) {
        SCOPED_TRACE(bad.toStdString());
        restoreFrom = bad;
        clerk.boxes.clear();
        chooseFromMenu(form.ToolsMenu, "RestoreItem");
        ASSERT_TRUE(waitFor([&] { return clerk.boxes.join('|').contains("Restore Failed (Status = "); }))
            << clerk.boxes.join('|').toStdString();
        EXPECT_TRUE(clerk.boxes.join('|').contains("Nothing was restored")) << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(backupDealRows(company), beforeRefused);
        EXPECT_FALSE(QFileInfo::exists(escapedTo));
    }

    // View Logs > Backup lists the archives of the company's Backup folder.
    chooseFromMenu(form.ViewLogsMenu, "BackupLogItem");
    ASSERT_TRUE(waitFor([&] { return listedRows >= 0; })) << dialogTitles.join('|').toStdString();
    EXPECT_TRUE(dialogTitles.contains("Backup Report Selection"));
    EXPECT_EQ(dateNames, QStringList({"before-changes", "damaged", "escaping"}));
    EXPECT_TRUE(dialogTitles.contains("before-changes.zip"));
    EXPECT_GE(listedRows, 2);
}

namespace {

// A second company, set up as the maintenance view sets one up: its row,
// its folder with its tables, and the host's clerks for its code.
int addSecondCompany(const QString& name, const QString& code) {
    return MaintView::CreateCompany({{"Name1", name}, {"QELCode", code}, {"CompType", "D"}});
}

QStringList everyControl(db::Database& company) {
    db::Query query(company);
    query.setSql("SELECT Control FROM Regt ORDER BY Control");
    query.open();
    QStringList out;
    for (query.first(); !query.eof(); query.next())
        out << query.fieldByName("Control").asString();
    query.close();
    return out;
}

} // namespace

// Tools > Backup with "Back up all companies" ticked: every company's archive
// is written (the active one's where the clerk named it, the other's in its
// own Backup folder under the same name), each holds its own company's
// deals, the other company's archive restores from Tools > Restore, and
// View Logs > Backup of each company lists its archive.
TEST(BackupRestoreInTheProgram, BackupOfAllCompaniesWritesEveryCompanysArchive) {
    QString typedName;        // what the clerk types into the file dialog
    bool tickAll = false;     // whether the clerk ticks the check box
    bool checkOffered = false;
    QStringList dateNames;
    int listedRows = -1;
    QString listedCaption;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            auto* all = files->findChild<QCheckBox*>("AllCompaniesCheck");
            checkOffered = all && all->isVisible();
            if (all && tickAll) {
                clicks::clickButton(all);
                files->grab().save(entry_keys::screenFile("BackupAllCompaniesDialog"));
            }
            typeIntoFileDialog(files, typedName);
            return true;
        }
        if (auto* dates = dynamic_cast<TDateSelDlg*>(modal)) {
            dateNames.clear();
            for (int i = 0; i < dates->DateListBox->count(); ++i)
                dateNames << dates->DateListBox->item(i)->text();
            const auto found = dates->DateListBox->findItems("every", Qt::MatchExactly);
            if (!found.isEmpty())
                clicks::clickIndex(dates->DateListBox, dates->DateListBox->indexFromItem(found.first()));
            clicks::clickToFocus(dates->DateListBox);
            pressAsClerk(dates->DateListBox, Qt::Key_Return);
            return true;
        }
        if (auto* listing = dynamic_cast<TZipLogForm*>(modal)) {
            listedCaption = listing->windowTitle();
            listedRows = listing->FilesLb->topLevelItemCount();
            clicks::clickToFocus(listing->ExitBtn);
            pressAsClerk(listing->ExitBtn, Qt::Key_Space);
            return true;
        }
        return false;
    });

    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();
    const int demoId = ActiveCompany->CompanyId;
    const QString demoFolder = ActiveCompany->Folder;
    addBackupDeal("D0000001", "ANNA", "BELL", "1 ELM ST");
    const int secondId = addSecondCompany("SECOND MOTORS", "QEL00077");
    const QString secondFolder = TCompany::FolderOf(secondId);
    db::Database& second = db::Database::atPath(secondFolder);
    second.execSql("INSERT INTO Regt (Control, TransactionStatus, Own1LastName) VALUES ('S0000001', 'I', 'SECOND')");
    second.execSql("INSERT INTO Regt (Control, TransactionStatus, Own1LastName) VALUES ('S0000002', 'I', 'OWNER')");

    // Tools > Backup, "Back up all companies" ticked, "every" typed. Each
    // archive is written off the window thread.
    static std::atomic<int> writtenOnWindowThread, writtenElsewhere;
    writtenOnWindowThread = writtenElsewhere = 0;
    CompanyArchive::BeforeRename = [](const QString&) {
        ++(QThread::currentThread() == qApp->thread() ? writtenOnWindowThread : writtenElsewhere);
    };
    typedName = "every";
    tickAll = true;
    chooseFromMenu(form.ToolsMenu, "BackupItem");
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.join('|').contains("Backup Completed Successfully to") ||
                                     clerk.boxes.join('|').contains("Backup Failed"); }))
        << clerk.boxes.join('|').toStdString();
    CompanyArchive::BeforeRename = nullptr;
    EXPECT_EQ(writtenOnWindowThread, 0);
    EXPECT_EQ(writtenElsewhere, 2);
    EXPECT_TRUE(checkOffered);
    const QString demoArchive = demoFolder + "/Backup/every.zip";
    const QString secondArchive = secondFolder + "/Backup/every.zip";
    const QString told = clerk.boxes.join('|');
    EXPECT_TRUE(told.contains("Backup Completed Successfully to " + QDir::toNativeSeparators(demoArchive)))
        << told.toStdString();
    EXPECT_TRUE(told.contains("Backup Completed Successfully to " + QDir::toNativeSeparators(secondArchive)))
        << told.toStdString();
    ASSERT_TRUE(QFileInfo::exists(demoArchive));
    ASSERT_TRUE(QFileInfo::exists(secondArchive));

    // Each archive holds its own company's tables and no other company's.
    for (const auto& [archive, folderName, controls] :
         {std::tuple{demoArchive, QDir(demoFolder).dirName(), QStringList{"D0000001"}},
          std::tuple{secondArchive, QDir(secondFolder).dirName(), QStringList{"S0000001", "S0000002"}}}) {
        SCOPED_TRACE(archive.toStdString());
        QTemporaryDir inArchive;
        ASSERT_TRUE(extractCompanyDatabase(archive, folderName, inArchive.path()));
        EXPECT_EQ(everyControl(db::Database::atPath(inArchive.path())), controls);
        db::Database::atPath(inArchive.path()).disconnect();
        const QString otherFolder = folderName == QDir(demoFolder).dirName() ? QDir(secondFolder).dirName()
                                                                             : QDir(demoFolder).dirName();
        QTemporaryDir none;
        EXPECT_FALSE(extractCompanyDatabase(archive, otherFolder, none.path()));
    }

    // A backup of the active company alone still writes only its archive.
    clerk.boxes.clear();
    typedName = "alone";
    tickAll = false;
    chooseFromMenu(form.ToolsMenu, "BackupItem");
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.join('|').contains("Backup Completed Successfully to"); }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(demoFolder + "/Backup/alone.zip"));
    EXPECT_FALSE(QFileInfo::exists(secondFolder + "/Backup/alone.zip"));

    // The second company's deals deleted; its archive, named with its full
    // path in the Restore dialog, brings them back.
    second.execSql("DELETE FROM Regt");
    ASSERT_TRUE(everyControl(second).isEmpty());
    clerk.boxes.clear();
    typedName = secondArchive;
    chooseFromMenu(form.ToolsMenu, "RestoreItem");
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.join('|').contains("Restore Completed Successfully from") ||
                                     clerk.boxes.join('|').contains("Restore Failed"); }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(clerk.boxes.join('|').contains("Restore Completed Successfully from")) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(everyControl(db::Database::atPath(secondFolder)), QStringList({"S0000001", "S0000002"}));
    EXPECT_EQ(RunningProgram::regt("D0000001", "Own1LastName"), "BELL");

    // View Logs > Backup of the active company lists its archives.
    chooseFromMenu(form.ViewLogsMenu, "BackupLogItem");
    ASSERT_TRUE(waitFor([&] { return listedRows >= 0; }));
    EXPECT_EQ(dateNames, QStringList({"alone", "every"}));
    EXPECT_EQ(listedCaption, "every.zip");
    EXPECT_GE(listedRows, 2);

    // Logged on to the second company (picked in the opened company box,
    // which lists the company created since), its listing shows its archive.
    pickCompanyInOpenedList(form.CompanyCombo, "SECOND MOTORS");
    ASSERT_TRUE(waitFor([&] { return ActiveCompany->CompanyId == secondId; })) << clerk.boxes.join('|').toStdString();
    EXPECT_NE(secondId, demoId);
    listedRows = -1;
    chooseFromMenu(form.ViewLogsMenu, "BackupLogItem");
    ASSERT_TRUE(waitFor([&] { return listedRows >= 0; }));
    EXPECT_EQ(dateNames, QStringList({"every"}));
    EXPECT_EQ(listedCaption, "every.zip");
    EXPECT_GE(listedRows, 2);

    // A company whose folder is gone fails on its own: the others are still
    // archived, and the message names the company that failed and why.
    {
        TCompany lookup(false);
        const int thirdId = lookup.NextFreeId();
        db::Table companies(AppPaths->DataDir, "Company");
        companies.open();
        companies.append();
        companies["CompanyId"].setAsInteger(thirdId);
        companies["Name1"].setAsString("THIRD MOTORS");
        companies["QELCode"].setAsString("QEL00088");
        companies["CompType"].setAsString("D");
        companies.post();
        companies.close();
        ASSERT_FALSE(QFileInfo::exists(TCompany::FolderOf(thirdId)));
    }
    clerk.boxes.clear();
    typedName = "later";
    tickAll = true;
    chooseFromMenu(form.ToolsMenu, "BackupItem");
    ASSERT_TRUE(waitFor([&] { return !clerk.boxes.isEmpty(); })) << clerk.boxes.join('|').toStdString();
    const QString partly = clerk.boxes.join('|');
    EXPECT_TRUE(partly.contains("THIRD MOTORS: Backup Failed (Status = ")) << partly.toStdString();
    EXPECT_TRUE(partly.contains("does not exist")) << partly.toStdString();
    for (const QString& written : {secondFolder + "/Backup/later.zip", demoFolder + "/Backup/later.zip"}) {
        EXPECT_TRUE(QFileInfo::exists(written)) << written.toStdString();
        EXPECT_TRUE(partly.contains("Backup Completed Successfully to " + QDir::toNativeSeparators(written)))
            << partly.toStdString();
    }
    EXPECT_TRUE(QString::fromUtf8(testing_support::readFile(AppPaths->LogsDir + "/Error.log")).contains("THIRD MOTORS"));
}

namespace {

const char* const kRestoreStationData = "PLOVAN_RESTORE_STATION_DATA";
const char* const kRestoreStationArchive = "PLOVAN_RESTORE_STATION_ARCHIVE";
const char* const kRestoreStationKillAt = "PLOVAN_RESTORE_STATION_KILL_AT";

// A company row's field, as stored.
QString companyField(int companyId, const QString& field) {
    return db::Database::atPath(AppPaths->DataDir)
        .scalar(QString("SELECT %1 FROM Company WHERE CompanyId = ?").arg(field), {companyId})
        .toString()
        .trimmed();
}

QStringList comboItems(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i).trimmed();
    return out;
}

QStringList workFoldersBeside(const QString& dataRoot) {
    return QDir(dataRoot).entryList({".restore-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Another station's restore, killed by SIGKILL at the step named in the
// environment (CompanyRestore::StepHook): started only by the test below.
TEST(RestoreKilledStation, RestoresUntilKilled) {
    const QString data = qEnvironmentVariable(kRestoreStationData);
    if (data.isEmpty())
        GTEST_SKIP() << "started only as the station whose restore is killed";
    static const QByteArray killAt = qgetenv(kRestoreStationKillAt);
    CompanyRestore::StepHook = [](const char* step, int index) {
        if (killAt == QByteArray(step) + ' ' + QByteArray::number(index))
            ::kill(::getpid(), SIGKILL);
    };
    const CompanyArchive::Result result = CompanyRestore::Restore(qEnvironmentVariable(kRestoreStationArchive), data);
    printf("NOT KILLED: %s\n", result.error.toUtf8().constData());
}

// Two companies, a backup of the first; then a third company, a lienholder
// and an edit of the second's row, and changes in the first. Tools >
// Restore of the first's archive brings back its deals and its row; the
// second and third companies, the lienholder and the edit are still there,
// and the company box lists every company with the restored name. An
// archive holding a database journal is refused and changes nothing. A
// restore another station began and that was killed after its tables were
// restored is finished at the next start, which tells the clerk.
TEST(BackupRestoreInTheProgram, RestoreOfOneCompanyKeepsTheOtherCompaniesTheLienholderAndTheEdit) {
    QString typedName;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            typeIntoFileDialog(files, typedName);
            return true;
        }
        return false;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();
    const int demoId = ActiveCompany->CompanyId;
    const QString demoName = ActiveCompany->Name1.trimmed();
    const QString demoFolder = ActiveCompany->Folder;
    addBackupDeal("D0000001", "ANNA", "BELL", "1 ELM ST");
    addBackupDeal("D0000002", "CARL", "DANE", "2 OAK AVE");
    const int secondId = addSecondCompany("SECOND MOTORS", "QEL00077");
    const QString demoPhone = companyField(demoId, "Phone");
    const std::map<QString, QString> backedUp = backupDealRows(db::Database::dbCompany());
    testing_support::writeFile(demoFolder + "/RCVRLIST.TXT", "20260101\nD0000001\n");

    // Tools > Backup of the first company.
    typedName = "first";
    chooseFromMenu(form.ToolsMenu, "BackupItem");
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.join('|').contains("Backup Completed Successfully to"); }))
        << clerk.boxes.join('|').toStdString();
    const QString archive = demoFolder + "/Backup/first.zip";
    ASSERT_TRUE(QFileInfo::exists(archive));

    // After the backup: the first company's deals and row change; a third
    // company, a lienholder and an edit of the second company's row.
    db::Database& company = db::Database::dbCompany();
    company.execSql("DELETE FROM Regt WHERE Control = 'D0000001'");
    company.execSql("UPDATE Regt SET Own1LastName = 'CHANGED' WHERE Control = 'D0000002'");
    addBackupDeal("D0000003", "EVA", "FOX", "3 PINE RD");
    db::Database& shared = db::Database::atPath(AppPaths->DataDir);
    shared.execSql("UPDATE Company SET Name1 = 'DEMO RENAMED', Phone = '410-555-0999' WHERE CompanyId = ?", {demoId});
    const int thirdId = addSecondCompany("THIRD MOTORS", "QEL00088");
    {
        db::Table lien(shared, "Lien");
        lien.open();
        lien.append();
        lien["Name"].setAsString("PRIVATE CREDIT UNION");
        lien["Address"].setAsString("9 MAIN ST");
        lien["City"].setAsString("BEL AIR");
        lien["State"].setAsString("MD");
        lien["Zip"].setAsString("21014");
        lien["LienCode"].setAsString("PCU001");
        lien["Private"].setAsBoolean(true);
        lien.post();
        lien.close();
        db::Table companies(shared, "Company");
        companies.open();
        ASSERT_TRUE(companies.locate("CompanyId", secondId));
        companies.edit();
        companies["Phone"].setAsString("410-555-0222");
        companies.post();
        companies.close();
    }

    // Tools > Restore of the first company's archive.
    clerk.boxes.clear();
    chooseFromMenu(form.ToolsMenu, "RestoreItem");
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.join('|').contains("Restore "); })) << clerk.boxes.join('|').toStdString();
    const QString told = clerk.boxes.join('|');
    EXPECT_TRUE(told.contains("Restore Completed Successfully from " + QDir::toNativeSeparators(archive)))
        << told.toStdString();
    EXPECT_TRUE(told.contains(demoName + " is as it was in the archive")) << told.toStdString();
    EXPECT_TRUE(told.contains("The other companies and the lists every company shares")) << told.toStdString();
    // The first company as it was backed up ...
    EXPECT_EQ(backupDealRows(company), backedUp);
    EXPECT_EQ(companyField(demoId, "Name1"), demoName);
    EXPECT_EQ(companyField(demoId, "Phone"), demoPhone);
    EXPECT_EQ(ActiveCompany->Name1.trimmed(), demoName);
    // ... everything else as it is now.
    EXPECT_EQ(companyField(secondId, "Name1"), "SECOND MOTORS");
    EXPECT_EQ(companyField(secondId, "Phone"), "410-555-0222");
    EXPECT_EQ(companyField(thirdId, "Name1"), "THIRD MOTORS");
    EXPECT_TRUE(db::Database::atPath(TCompany::FolderOf(thirdId)).tableExists("Regt"));
    EXPECT_EQ(shared.scalar("SELECT Name FROM Lien WHERE LienCode = 'PCU001'").toString(), "PRIVATE CREDIT UNION");
    // The company box follows the companies there are.
    EXPECT_EQ(comboItems(form.CompanyCombo), QStringList({demoName, "SECOND MOTORS", "THIRD MOTORS"}));
    EXPECT_EQ(form.CompanyCombo->currentText().trimmed(), demoName);
    ASSERT_TRUE(clicks::clickToFocus(form.CompanyCombo));
    pressAsClerk(form.CompanyCombo, Qt::Key_F4);
    ASSERT_TRUE(waitFor([&] { return form.CompanyCombo->view()->isVisible(); }));
    // On a display: the whole screen, with the box's list open.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.CompanyCombo->view()->window()));
    if (QGuiApplication::platformName() == "xcb")
        QGuiApplication::primaryScreen()->grabWindow(0).save(entry_keys::screenFile("RestoreKeepsTheOtherCompanies"));
    pressAsClerk(form.CompanyCombo->view(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !form.CompanyCombo->view()->isVisible(); }));
    EXPECT_TRUE(workFoldersBeside(AppPaths->DataRoot).isEmpty());

    // An archive holding a database journal: refused, every file as it was.
    const QString withJournal = demoFolder + "/Backup/journal.zip";
    QFile::copy(archive, withJournal);
    {
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(withJournal).constData(), 0, &err);
        ASSERT_NE(z, nullptr);
        static const char text[] = "a journal";
        const QByteArray name = ("DATA/" + QDir(demoFolder).dirName() + "/plovan.sqlite-journal").toUtf8();
        zip_file_add(z, name.constData(), zip_source_buffer(z, text, 9, 0), 0);
        ASSERT_EQ(zip_close(z), 0);
    }
    // Every file of DATA but the archives, with its contents.
    const auto dataFiles = [] {
        QStringList out;
        QDirIterator it(AppPaths->DataDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (!file.contains("/Backup/"))
                out << file + ' ' + QCryptographicHash::hash(testing_support::readFile(file), QCryptographicHash::Sha256).toHex();
        }
        out.sort();
        return out;
    };
    const QStringList filesBefore = dataFiles();
    clerk.boxes.clear();
    typedName = "journal";
    chooseFromMenu(form.ToolsMenu, "RestoreItem");
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.join('|').contains("Restore Failed (Status = "); }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(clerk.boxes.join('|').contains("plovan.sqlite-journal: it is a side file of a database"))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(dataFiles(), filesBefore);
    EXPECT_FALSE(QFileInfo::exists(demoFolder + "/plovan.sqlite-journal"));

    // Another station restores the archive and is killed at each step of the
    // restore in turn; after each kill this station starts again and tells
    // the clerk, by the company's name, what came of it - and it is so.
    const QString dataDir = AppPaths->DataDir;
    const QString dataRoot = AppPaths->DataRoot;
    enum class Then { Old, TablesRestored, Finished };
    const struct {
        const char* killAt;
        Then then;
    } kills[] = {
        {"created 0", Then::Old},    {"staging 0", Then::Old},          {"checked 0", Then::Old},
        {"tables 0", Then::Old},     {"committed 0", Then::TablesRestored}, {"file 1", Then::TablesRestored},
        {"done 0", Then::TablesRestored}, {"finished 0", Then::Finished}, {"cleanup 1", Then::Finished},
    };
    for (const auto& kill : kills) {
        SCOPED_TRACE(kill.killAt);
        db::Database::atPath(demoFolder).execSql("DELETE FROM Regt WHERE Control = 'D0000002'");
        testing_support::writeFile(demoFolder + "/RCVRLIST.TXT", "20991231\n");
        const std::map<QString, QString> before = backupDealRows(db::Database::atPath(demoFolder));
        program.stop();
        db::Database::closeAll();
        QProcess station;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRestoreStationData, dataDir);
        env.insert(kRestoreStationArchive, archive);
        env.insert(kRestoreStationKillAt, kill.killAt);
        station.setProcessEnvironment(env);
        station.setProcessChannelMode(QProcess::MergedChannels);
        station.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RestoreKilledStation.*"});
        ASSERT_TRUE(station.waitForFinished(120000));
        ASSERT_EQ(station.exitStatus(), QProcess::CrashExit) << station.readAll().toStdString();
        ASSERT_EQ(workFoldersBeside(dataRoot).size(), 1);

        clerk.boxes.clear();
        // The clerk's box on the restarted station, kept as a picture.
        clerk.beforeBox = [&kill](QMessageBox* box) {
            if (box->text().contains("restore"))
                entry_keys::shoot(box, "restore-next-start-" + QString::fromLatin1(kill.killAt).replace(' ', '-'));
        };
        ASSERT_TRUE(program.start()) << clerk.boxes.join('|').toStdString();
        clerk.beforeBox = nullptr;
        const QString restart = clerk.boxes.join('|');
        const QString said =
            kill.then == Then::Old ? demoName + " is as it was before"
            : kill.then == Then::TablesRestored
                ? "The restore of " + demoName + " from " + QDir::toNativeSeparators(archive) +
                      " was cut off after its tables had been restored"
                : "The restore of " + demoName + " from " + QDir::toNativeSeparators(archive) +
                      " had finished before the program ended";
        EXPECT_TRUE(restart.contains(said)) << restart.toStdString();
        EXPECT_TRUE(restart.startsWith("The restore of " + demoName + " ")) << restart.toStdString();
        EXPECT_TRUE(workFoldersBeside(dataRoot).isEmpty());
        const bool restored = kill.then != Then::Old;
        EXPECT_EQ(backupDealRows(db::Database::atPath(demoFolder)), restored ? backedUp : before);
        EXPECT_EQ(testing_support::readFile(demoFolder + "/RCVRLIST.TXT"),
                  restored ? "20260101\nD0000001\n" : "20991231\n");
        EXPECT_EQ(companyField(thirdId, "Name1"), "THIRD MOTORS");
        EXPECT_TRUE(QString::fromUtf8(testing_support::readFile(AppPaths->LogsDir + "/Restore.log")).contains(said));
    }
}

namespace {

const char* const kBackupStationData = "PLOVAN_BACKUP_STATION_DATA";
const char* const kBackupStationCompany = "PLOVAN_BACKUP_STATION_COMPANY";
const char* const kBackupStationArchive = "PLOVAN_BACKUP_STATION_ARCHIVE";
const char* const kBackupStationKillAt = "PLOVAN_BACKUP_STATION_KILL_AT";

// What lies in a Backup folder, hidden entries and those of its folders too.
QStringList backupFolderEntries(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Another station's backup of the company into the archive named in the
// environment, killed by SIGKILL at `killAt`: "copy" while it copies a
// database (SQLite's journal beside the copy), "rename" while it writes (the
// archive complete in its work folder, not yet in place).
void killedBackupInto(const QString& archive, const char* killAt) {
    QProcess station;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kBackupStationData, AppPaths->DataDir);
    env.insert(kBackupStationCompany, ActiveCompany->Folder);
    env.insert(kBackupStationArchive, archive);
    env.insert(kBackupStationKillAt, killAt);
    station.setProcessEnvironment(env);
    station.setProcessChannelMode(QProcess::MergedChannels);
    station.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=BackupKilledStation.*"});
    ASSERT_TRUE(station.waitForFinished(120000));
    ASSERT_EQ(station.exitStatus(), QProcess::CrashExit) << station.readAll().toStdString();
}

} // namespace

// Started only by the test below: a backup killed while it copies a
// database or while it writes.
TEST(BackupKilledStation, BacksUpUntilKilled) {
    const QString data = qEnvironmentVariable(kBackupStationData);
    if (data.isEmpty())
        GTEST_SKIP() << "started only as the station whose backup is killed";
    if (qEnvironmentVariable(kBackupStationKillAt) == "copy")
        CompanyArchive::WhileCopying = [](const QString& copy) {
            if (QFileInfo::exists(copy + "-journal"))
                ::kill(::getpid(), SIGKILL);
        };
    else
        CompanyArchive::BeforeRename = [](const QString&) { ::kill(::getpid(), SIGKILL); };
    QString error;
    CompanyArchive::Write(data, qEnvironmentVariable(kBackupStationCompany), qEnvironmentVariable(kBackupStationArchive),
                          error);
    printf("NOT KILLED: %s\n", error.toUtf8().constData());
}

// A backup killed while it copies a database leaves its work folder in the
// company's Backup folder with the copy and SQLite's journal beside it;
// killed while it writes, whole copies of the company's and the shared
// tables and the archive being written. The next start takes it away, and
// so does the next Tools > Backup into that folder, together with the
// ".zip.part" files an earlier version's cut-off backup left there: the
// folder then holds only archives, the one written before kept, and the
// archive written holds every deal.
TEST(BackupRestoreInTheProgram, WhatABackupKilledLeftGoesAtTheNextStartAndTheNextBackup) {
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            typeIntoFileDialog(files, "cut");
            return true;
        }
        return false;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    addBackupDeal("K0000001", "ANNA", "BELL", "1 ELM ST");
    addBackupDeal("K0000002", "CARL", "DANE", "2 OAK AVE");
    // A dealership's year of deals: the copy of its tables takes a while.
    {
        db::Database& company = db::Database::dbCompany();
        db::Transaction tx(company);
        for (int i = 1; i <= 3000; ++i)
            company.execSql(
                "INSERT INTO Regt (Control, TransactionStatus, Own1LastName, OwnAddress1) VALUES (?, 'T', ?, ?)",
                {QString("Y%1").arg(i, 7, 10, QChar('0')), QString("OWNER %1").arg(i), QString("%1 MAIN ST").arg(i)});
        tx.commit();
    }
    const QString companyFolder = ActiveCompany->Folder;
    const QString backupFolder = companyFolder + "/Backup";
    const QString archive = backupFolder + "/cut.zip";
    testing_support::writeFile(backupFolder + "/20260101pre.zip", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    const auto workFolders = [&] {
        return QDir(backupFolder).entryList({".backup-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    };

    const struct {
        const char* killAt;
        QRegularExpression left; // in the work folder, among what else
    } kills[] = {
        {"copy", QRegularExpression("^[0-9]+-journal$")},
        {"rename", QRegularExpression("^cut\\.zip\\.part$")},
    };
    for (const auto& kill : kills) {
        SCOPED_TRACE(kill.killAt);
        const QStringList archives = backupFolderEntries(backupFolder);
        ASSERT_NO_FATAL_FAILURE(killedBackupInto(archive, kill.killAt));
        ASSERT_EQ(workFolders().size(), 1) << backupFolderEntries(backupFolder).join(',').toStdString();
        const QString left = workFolders().first();
        const QStringList inWork = QDir(backupFolder + "/" + left).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(inWork.filter(kill.left).size(), 1) << inWork.join(',').toStdString();

        // The next start.
        program.stop();
        ASSERT_TRUE(program.start());
        EXPECT_EQ(backupFolderEntries(backupFolder), archives);
        EXPECT_TRUE(QString::fromUtf8(testing_support::readFile(AppPaths->LogsDir + "/Error.log"))
                        .contains("Removed what a backup that was cut off left: " +
                                  QDir::toNativeSeparators(backupFolder + "/" + left)));

        // Killed again, with what an earlier version's cut-off backup left
        // beside the archive (unchanged for ten minutes); then Tools > Backup.
        ASSERT_NO_FATAL_FAILURE(killedBackupInto(archive, kill.killAt));
        ASSERT_EQ(workFolders().size(), 1);
        for (const char* name : {"/cut.zip.part", "/cut.zip.part.Xy12Ab"}) {
            testing_support::writeFile(backupFolder + name, QByteArray("PK\x03\x04", 4));
            const time_t tenMinutesAgo = ::time(nullptr) - 600;
            const struct utimbuf times {tenMinutesAgo, tenMinutesAgo};
            ASSERT_EQ(::utime(QFile::encodeName(backupFolder + name).constData(), &times), 0);
        }
        const std::map<QString, QString> deals = backupDealRows(db::Database::dbCompany());
        clerk.boxes.clear();
        chooseFromMenu(program.form().ToolsMenu, "BackupItem");
        ASSERT_TRUE(waitFor([&] { return clerk.boxes.join('|').contains("Backup Completed Successfully to"); }))
            << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(backupFolderEntries(backupFolder), QStringList({"20260101pre.zip", "cut.zip"}));
        QTemporaryDir inArchive;
        ASSERT_TRUE(extractCompanyDatabase(archive, QDir(companyFolder).dirName(), inArchive.path()));
        EXPECT_EQ(backupDealRows(db::Database::atPath(inArchive.path())), deals);
        db::Database::atPath(inArchive.path()).disconnect();
        QFile::remove(archive);
    }
}
