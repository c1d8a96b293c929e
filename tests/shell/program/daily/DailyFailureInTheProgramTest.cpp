// A nightly run that fails while the clerk works: the deal left open on the
// entry form is saved and its window closed before the run, together with
// the registration list behind it, and neither comes back; the run's window
// fits the screen with every step label and reason whole; afterwards the
// box says the functions are disabled, and they are: the navigation pane and
// its keys, the menus and the log-on, as after a failure found at log-on.
// The run fails on the company's archive folder, which is a file. A picture
// of the run's window is kept beside the test program (screens/). A night
// whose journal or lock is no plain file ends at once, its cause named, and
// File > Exit ends the program. A night that comes after the host ended the
// clerk's session opens a session of its own, and its log trim leaves the
// Daily log whole.
#include "core/CommandTargets.h"
#include "core/MainWindowServices.h"
#include "core/data/TCompany.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/Clock.h"
#include "shell/daily/ReferenceUpdates.h"
#include "shell/daily/TDailyJournal.h"
#include "shell/daily/TDailyProcessing.h"
#include "shell/daily/TDailySteps.h"
#include "shell/daily/TOvernightForm.h"
#include "shell/mainwindow/DailyProcessingInstall.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/InstalledDailyProcessing.h"
#include "tests/shell/program/NightlySchedule.h"
#include "tests/shell/program/PrinterChoiceClicks.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QToolBox>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::pressAsClerk;

namespace {

QString failureScreenFile(const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder + QString("%1-%2.png").arg(name, QGuiApplication::platformName());
}

// A label shows its text whole: as wide as its text needs (a wrapped one
// as high as its lines need at its width) and inside its window.
bool wholeOnScreen(QLabel* label) {
    if (!label->isVisible() || label->text().isEmpty())
        return true;
    const QSize need = label->sizeHint();
    const bool wide = label->wordWrap() ? label->width() >= label->minimumSizeHint().width()
                                        : label->width() >= need.width();
    const int height = label->wordWrap() ? label->heightForWidth(label->width()) : need.height();
    const QRect inWindow(label->mapTo(label->window(), QPoint(0, 0)), label->size());
    return wide && label->height() >= height && label->window()->rect().contains(inWindow);
}

// What the nightly run's window showed when its Close came up.
struct DailySeen {
    int windows = 0;
    QStringList childWindowsOpen;  // MDI children open while the run's window was up
    QStringList cutLabels;         // labels not shown whole
    bool insideScreen = false;
    QSize size;
    QString failures, notes;
};

} // namespace

TEST(DailyFailureInTheProgram, AFailedRunClosesEveryWindowFirstAndDisablesTheFunctions) {
    DailySeen seen;
    TMainForm* mainForm = nullptr;
    printer_clicks::OptionsAnswer options;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (ProgramClerk::NewTitleRegistration(modal) || options(modal))
            return true;
        auto* daily = dynamic_cast<TOvernightForm*>(modal);
        if (!daily || !daily->CloseBtn->isEnabled())
            return daily != nullptr;
        if (seen.windows++ == 0) {
            for (QMdiSubWindow* frame : mainForm->findChild<QMdiArea*>()->subWindowList())
                seen.childWindowsOpen << frame->windowTitle();
            const auto cutLabels = [daily] {
                QStringList cut;
                for (QLabel* label : daily->findChildren<QLabel*>())
                    if (!wholeOnScreen(label))
                        cut << label->objectName() + ": " + label->text();
                return cut;
            };
            // A window manager answers the window's resize to its text a
            // moment later: looked at once it has (or the bound ran out).
            waitFor([&] { return cutLabels().isEmpty(); }, 10000);
            seen.cutLabels = cutLabels();
            const QRect screen = daily->screen()->availableGeometry();
            seen.insideScreen = screen.contains(daily->frameGeometry());
            seen.size = daily->size();
            seen.failures = daily->SummaryLabel->isVisible() ? daily->SummaryLabel->text() : QString();
            seen.notes = daily->NotesLabel->isVisible() ? daily->NotesLabel->text() : QString();
            daily->grab().save(failureScreenFile("daily-maintenance-failed"));
            if (QScreen* s = QGuiApplication::primaryScreen())
                s->grabWindow(0).save(failureScreenFile("daily-maintenance-failed-screen"));
        }
        boxes << daily->TitleLabel->text();
        QTest::mouseClick(daily->CloseBtn, Qt::LeftButton);
        return true;
    });
    const InstalledDailyProcessing nightlyRun; // as main() installs it
    // The program's clock stands at noon of a fixed day, whatever the wall
    // clock says: tonight's run is not due before the clerk moves it, even
    // when the test starts in the day's last minute.
    const plat::ScopedFixedClock noon(QDateTime(fixture_dates::shippedStickersDay().date(), QTime(12, 0)));
    RunningProgram program;
    storeNextNightlyRun(tonightsRun());
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();
    mainForm = &form;

    // A new deal open on the entry form, the registration list behind it.
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_NE(entry, nullptr) << clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    ASSERT_NE(form.ChildWindow(ChildKind::RegistrationList), nullptr);

    // The company's archive folder became a file: the run's first step fails.
    const QString backup = ActiveCompany->Folder + "/Backup";
    ASSERT_TRUE(QDir(backup).removeRecursively());
    testing_support::writeFile(backup, "not a folder");
    ASSERT_TRUE(QFileInfo(backup).isFile());

    // While the clerk works, tonight's run is moved in Options to this
    // morning's midnight, a time already past: the run starts once Options
    // closes.
    clerk.boxes.clear();
    options.texts = {{"DPTBox", clerksTimeOfDay(QTime(0, 0))}};
    printer_clicks::openOptions(form);
    ASSERT_EQ(options.answered, 1) << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(options.failed, 0) << clerk.boxes.join('|').toStdString();
    const QString disabled = "Failure in overnight processing - functionality disabled";
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.contains(disabled); }, 120000)) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([] { return !QApplication::activeModalWidget(); }));

    // Every child window was closed before the run and none opened during it.
    EXPECT_EQ(seen.windows, 1);
    EXPECT_EQ(seen.childWindowsOpen, QStringList{});
    EXPECT_EQ(form.ChildWindow(ChildKind::RegistrationEntry), nullptr);
    EXPECT_EQ(form.ChildWindow(ChildKind::RegistrationList), nullptr);
    EXPECT_EQ(form.findChild<QMdiArea*>()->subWindowList().size(), 0);
    // The deal was saved on the way.
    EXPECT_EQ(RunningProgram::regt(control, "Control"), control);

    // The run's window: inside the screen, every label whole, the failure
    // named under "Failed:".
    EXPECT_TRUE(seen.insideScreen) << seen.size.width() << "x" << seen.size.height();
    EXPECT_EQ(seen.cutLabels, QStringList{});
    EXPECT_TRUE(seen.failures.startsWith("Failed:\n")) << seen.failures.toStdString();
    EXPECT_TRUE(seen.failures.contains("Initial Backup")) << seen.failures.toStdString();
    EXPECT_FALSE(seen.failures.contains("nothing posted")) << seen.failures.toStdString();

    // Functions off: the pane and its keys, the Tools and Messages menus,
    // the company box and the log-on.
    EXPECT_TRUE(form.Daily().Failed());
    EXPECT_FALSE(form.napMain->isEnabled());
    EXPECT_FALSE(form.LogonItem->isEnabled());
    EXPECT_FALSE(form.CompanyCombo->isEnabled());
    EXPECT_FALSE(form.ToolsMenu->menuAction()->isEnabled());
    clicks::activate(&form);
    QTest::keyClick(form.windowHandle(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.ChildWindow(ChildKind::RegistrationList), nullptr);
    EXPECT_EQ(form.findChild<QMdiArea*>()->subWindowList().size(), 0);
}

// What lies where the nightly runs keep their journal and their lock is no
// plain file: the journal a folder, then, after a restart, the lock a named
// pipe nobody writes. Each night ends at once: the window names the cause
// under "Failed:", says the run failed, and its Close comes up (the clerk
// leaves it with Escape, then with Close); nothing of the night was done, and
// what lies there is left as it is. The main window says the functions are
// disabled, and File > Exit ends the program.
TEST(DailyFailureInTheProgram, WhateverLiesAtTheJournalOrTheLockTheNightEndsAndTheProgramCloses) {
    struct Night {
        QString title, failures;
        bool closeEnabled = false;
    };
    QList<Night> nights;
    printer_clicks::OptionsAnswer options;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (options(modal))
            return true;
        auto* daily = dynamic_cast<TOvernightForm*>(modal);
        if (!daily || !daily->CloseBtn->isEnabled())
            return daily != nullptr;
        if (daily->property("left").toBool())
            return true;
        daily->setProperty("left", true);
        nights.append({daily->TitleLabel->text(),
                       daily->SummaryLabel->isVisible() ? daily->SummaryLabel->text() : QString(), true});
        // The first night's window is left with Escape, the second's with Close.
        if (nights.size() == 1)
            pressAsClerk(daily, Qt::Key_Escape);
        else
            QTest::mouseClick(daily->CloseBtn, Qt::LeftButton);
        return true;
    });
    const InstalledDailyProcessing nightlyRun;
    const plat::ScopedFixedClock noon(QDateTime(fixture_dates::shippedStickersDay().date(), QTime(12, 0)));
    RunningProgram program;
    storeNextNightlyRun(tonightsRun());
    ASSERT_TRUE(program.start());
    const QString journal = TDailyJournal::FileIn(AppPaths->DataRoot);
    const QString lock = TDailyJournal::LockFileIn(AppPaths->DataRoot);
    const QString backups = ActiveCompany->Folder + "/Backup";
    ASSERT_TRUE(QDir().mkpath(journal + "/kept"));
    const QString disabled = "Failure in overnight processing - functionality disabled";

    // Tonight's run moved in Options to this morning's midnight: it starts
    // once Options closes.
    options.texts = {{"DPTBox", clerksTimeOfDay(QTime(0, 0))}};
    printer_clicks::openOptions(program.form());
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.contains(disabled); }, 120000)) << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(nights.size(), 1);
    EXPECT_EQ(nights[0].title, "Daily Processing Failed");
    EXPECT_TRUE(nights[0].failures.startsWith("Failed:\nStart of Daily Processing: the journal of the nightly runs, " +
                                              QDir::toNativeSeparators(journal) +
                                              ", cannot be read (it is a folder, not a plain file)"))
        << nights[0].failures.toStdString();
    EXPECT_TRUE(QFileInfo(journal + "/kept").isDir());
    EXPECT_TRUE(QDir(backups).entryList({"*.zip"}, QDir::Files).isEmpty()) << "no archive of the night";

    // A restart: the journal set right, a named pipe at the lock. The night
    // is overdue and runs after the log-on.
    program.stop();
    ASSERT_TRUE(QDir(journal).removeRecursively());
    ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    clerk.boxes.clear();
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.contains(disabled); }, 120000)) << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(nights.size(), 2);
    EXPECT_EQ(nights[1].title, "Daily Processing Failed");
    EXPECT_TRUE(nights[1].failures.startsWith("Failed:\nStart of Daily Processing: The lock file " +
                                              QDir::toNativeSeparators(lock) +
                                              " is damaged (it is a named pipe, not a file a station writes)"))
        << nights[1].failures.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(QDir(backups).entryList({"*.zip"}, QDir::Files).isEmpty()) << "no archive of the night";

    // File > Exit ends the program.
    TMainForm& form = program.form();
    ASSERT_TRUE(waitFor([] { return !QApplication::activeModalWidget(); }));
    QAction* exit = nullptr;
    for (QAction* a : form.FileMenu->actions())
        if (a->objectName() == "ExitItem")
            exit = a;
    ASSERT_TRUE(exit && exit->isEnabled());
    ASSERT_NO_FATAL_FAILURE(clicks::chooseFromMenu(form.FileMenu, exit));
    EXPECT_TRUE(waitFor([&form] { return !form.isVisible(); })) << clerk.boxes.join('|').toStdString();
}

// The host ended the clerk's session while the clerk worked (a log-on many
// hours old): the night that comes due logs on again for a session of its
// own and fetches the recoveries. The error log was over the size the clerk
// sets in Options with the night's time: after the night the Daily log still
// begins with the night's header and first steps, and the error log keeps
// its newest lines.
TEST(DailyFailureInTheProgram, TheNightOpensItsOwnHostSessionAndItsDailyLogStaysWhole) {
    QString title, failures;
    printer_clicks::OptionsAnswer options;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (options(modal))
            return true;
        auto* daily = dynamic_cast<TOvernightForm*>(modal);
        if (!daily || !daily->CloseBtn->isEnabled())
            return daily != nullptr;
        if (daily->property("left").toBool())
            return true;
        daily->setProperty("left", true);
        failures = daily->SummaryLabel->isVisible() ? daily->SummaryLabel->text() : QString();
        title = daily->TitleLabel->text();
        QTest::mouseClick(daily->CloseBtn, Qt::LeftButton);
        return true;
    });
    const InstalledDailyProcessing nightlyRun;
    const plat::ScopedFixedClock noon(QDateTime(fixture_dates::shippedStickersDay().date(), QTime(12, 0)));
    RunningProgram program;
    storeNextNightlyRun(tonightsRun());
    ASSERT_TRUE(program.start());

    // 1.2 MB of yesterday's errors in the error log, as the program writes
    // them.
    const QString yesterday =
        QDateTime(plat::clock().today().addDays(-1), QTime(9, 0)).toString("MM/dd/yyyy h:mm:ss AP");
    QByteArray old = "Log File - " + yesterday.toUtf8() + "\r\n";
    for (int i = 0; i < 12000; ++i) {
        const QByteArray line = (yesterday + "  E  old error " + QString::number(i) + " ").toUtf8();
        old += line + QByteArray(98 - line.size(), 'x') + "\r\n";
    }
    testing_support::writeFile(AppPaths->LogsDir + "Error.log", old);
    const QString comm = program.host().communicationLogPath();
    const qsizetype commBefore = testing_support::readFile(comm).size();
    program.host().endSessions();

    // Tonight's run moved to this morning's midnight and the logs' size set
    // to 1 MB in Options: the run starts once Options closes.
    options.texts = {{"DPTBox", clerksTimeOfDay(QTime(0, 0))}, {"edMaxLogSize", "1"}};
    printer_clicks::openOptions(program.form());
    ASSERT_EQ(options.answered, 1) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return !title.isEmpty(); }, 120000)) << clerk.boxes.join('|').toStdString();

    const QString night = QString::fromUtf8(testing_support::readFile(AppPaths->LogsDir + "OvrNight.Log"));
    EXPECT_FALSE(failures.contains("Host Communications")) << failures.toStdString();
    EXPECT_FALSE(night.contains("Host Communications")) << night.toStdString();
    EXPECT_TRUE(night.contains("Obtaining list of transactions from Qel host")) << night.toStdString();
    const QString talk = QString::fromUtf8(testing_support::readFile(comm).mid(commBefore));
    EXPECT_TRUE(talk.contains("(mode 1)\n") || talk.contains("(mode 1)\r\n")) << talk.toStdString();
    EXPECT_FALSE(talk.contains("refused")) << talk.toStdString();

    // The Daily log from the night's header on.
    const QStringList lines = night.split("\r\n");
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "Log File - " + plat::clock().today().toString("MM/dd/yyyy") + " 12:00:00 PM");
    EXPECT_TRUE(lines[1].endsWith(" Start daily processing")) << lines[1].toStdString();
    // The error log: its newest lines, within the size.
    const QByteArray errors = testing_support::readFile(AppPaths->LogsDir + "Error.log");
    EXPECT_LT(errors.size(), 900000);
    EXPECT_TRUE(errors.contains(" old error 11999 "));
    EXPECT_FALSE(errors.contains(" old error 0 "));
}
