// The support-password lock of a data root: five wrong codes typed at one
// station lock the prompt at every station of the root and across a restart
// of the program, until the minute is over (read from the program's clock,
// which the test moves instead of waiting). The other station is a process of
// its own on the same data root.
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "inventory/windows/TInvListForm.h"
#include "platform/Clock.h"
#include "platform/StationLock.h"
#include "platform/UiServices.h"
#include "shell/admin/options/SupportPassword.h"
#include "shell/admin/options/SupportPasswordAttempts.h"
#include "shell/admin/options/TPasswordDlg.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/TestSupport.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/CommandKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QToolButton>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

namespace {

const char* const kSupportLockOtherRoot = "PLOVAN_SUPPORT_LOCK_OTHER_ROOT";
const char* const kSupportLockOtherNow = "PLOVAN_SUPPORT_LOCK_OTHER_NOW";

void setSupportLockKeys() {
    ConfigIniFile()->WriteString("APPLICATION", "SupportPasswordKey", "site-support-key");
    ConfigIniFile()->WriteString("APPLICATION", "UserPasswordKey", "site-user-key");
}

// The other station types the right support code at `now` into its own
// prompt; what it was told ("ACCEPTED" when the prompt opened).
QString otherStationTypesTheRightCode(const QString& root, const QDateTime& now) {
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kSupportLockOtherRoot, root);
    env.insert(kSupportLockOtherNow, now.toUTC().toString(Qt::ISODateWithMs));
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SupportLockOtherStation.*"});
    if (!other.waitForFinished(60000))
        return QStringLiteral("(the other station did not finish)");
    const QString out = QString::fromUtf8(other.readAllStandardOutput());
    const int at = out.indexOf("TOLD:");
    return at < 0 ? out : out.mid(at + 5).section(u'\n', 0, 0);
}

// Inventory > Edit > Root Mode, by the keys and clicks of the clerk: the
// support prompt of the inventory window comes up.
void askForRootMode(TInvListForm& window) {
    QTest::mouseClick(window.EditBtn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    pressAsClerk(QApplication::activePopupWidget(), Qt::Key_R);
}

} // namespace

TEST(SupportLockOtherStation, TypesTheRightCode) {
    const QString root = qEnvironmentVariable(kSupportLockOtherRoot);
    if (root.isEmpty())
        GTEST_SKIP() << "started only as the other station";
    const QDateTime now = QDateTime::fromString(qEnvironmentVariable(kSupportLockOtherNow), Qt::ISODateWithMs);
    plat::ScopedFixedClock clock(now.toLocalTime());
    plat::ScopedScriptedUi ui;
    TQELApplication paths(testing_support::programDir() + "/plovan", root);
    AppPaths = &paths;
    {
        TGlobal settings;
        Settings = &settings;
        TPasswordDlg dlg(1);
        dlg.show();
        typeAsClerk(dlg.Password, QString::number(SupportPassword::CodeFor("ZEPH", now.toLocalTime().date())));
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        printf("TOLD:%s\n", dlg.result() == QDialog::Accepted ? "ACCEPTED" : qPrintable(ui->texts().join('|')));
        Settings = nullptr;
    }
    FreeIniFiles();
    AppPaths = nullptr;
}

TEST(SupportLockInTheProgram, FiveWrongCodesLockEveryStationAndARestartUntilTheMinuteIsOver) {
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
    // The prompt in front: `codes` are typed in turn, each followed by OK;
    // once they are used up the prompt is cancelled.
    QStringList codes;
    int prompts = 0;
    bool typing = false;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* prompt = qobject_cast<TPasswordDlg*>(modal);
        if (!prompt)
            return false;
        if (codes.isEmpty()) {
            QTest::mouseClick(prompt->CancelBtn, Qt::LeftButton);
            return true;
        }
        if (typing)
            return true;
        // A wrong code brings a message box up: answered from a timer of its
        // own, so the clerk's timer goes on to answer the box.
        typing = true;
        ++prompts;
        typeAsClerk(prompt->Password, codes.takeFirst());
        QTimer::singleShot(0, prompt, [&, prompt] {
            QTest::mouseClick(prompt->OKBtn, Qt::LeftButton);
            typing = false;
        });
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    setSupportLockKeys();
    const QString right = QString::number(SupportPassword::CodeFor("ZEPH", clock->now().date()));
    const QString wrong = QString::number((right.toInt() + 1) % 10000);
    const QString locked = "Too many wrong support passwords. Try again in %1 seconds.";

    // Station 1: five wrong codes, then the right one, refused.
    auto openInventory = [&]() -> TInvListForm* {
        if (!clicks::activate(&program.form()))
            return nullptr;
        QTest::keyClick(program.form().windowHandle(), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
        if (!testing_support::waitForStep("the inventory window opened by Ctrl+Alt+V",
                                          [] { return TInvListForm::Instance() != nullptr; }))
            return nullptr;
        return TInvListForm::Instance();
    };
    TInvListForm* window = openInventory();
    ASSERT_NE(window, nullptr);
    codes = {wrong, wrong, wrong, wrong, wrong, right};
    clerk.boxes.clear();
    askForRootMode(*window);
    ASSERT_TRUE(waitFor([&] { return codes.isEmpty() && !QApplication::activeModalWidget(); }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(clerk.boxes,
              (QStringList{"Invalid password, please contact QEL Customer Support.",
                           "Invalid password, please contact QEL Customer Support.",
                           "Invalid password, please contact QEL Customer Support.",
                           "Invalid password, please contact QEL Customer Support.",
                           "Five wrong support passwords in a row: the password entry is locked for a minute.",
                           locked.arg(60)}));
    EXPECT_NE(window->windowTitle().contains("Root"), true);
    // Kept in the data root with the time it ends, and logged.
    const QDateTime ends = SupportPasswordAttempts::Station().LockedUntil();
    EXPECT_EQ(ends, clock->now().toUTC().addSecs(60));
    QFile errors(AppPaths->LogsDir + "Error.log");
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(errors.readAll());
    EXPECT_TRUE(log.contains("Support password: 5 wrong codes in a row for user ZEPH; the prompt is locked at every "
                             "station until " + TPasswordDlg::LockEndText(ends)))
        << log.toStdString();
    errors.close();
    clicks::clickButton(window->ExitBtn);
    ASSERT_TRUE(waitFor([] { return TInvListForm::Instance() == nullptr; }));

    // Station 2, ten seconds later: locked too.
    clock->advanceSecs(10);
    EXPECT_EQ(otherStationTypesTheRightCode(program.root(), clock->now()), locked.arg(50));

    // A restart of station 1, twenty seconds later: still locked.
    program.stop();
    clock->advanceSecs(10);
    ASSERT_TRUE(program.start());
    window = openInventory();
    ASSERT_NE(window, nullptr);
    codes = {right};
    clerk.boxes.clear();
    askForRootMode(*window);
    ASSERT_TRUE(waitFor([&] { return codes.isEmpty() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(clerk.boxes, QStringList{locked.arg(40)});
    EXPECT_EQ(window->EditMode(), 0);

    // Once the minute is over the right code opens the prompt, at station 2
    // and at station 1 (which then enters Root Mode).
    clock->advanceSecs(41);
    EXPECT_EQ(otherStationTypesTheRightCode(program.root(), clock->now()), "ACCEPTED");
    codes = {right};
    clerk.boxes.clear();
    askForRootMode(*window);
    ASSERT_TRUE(waitFor([&] { return codes.isEmpty() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(clerk.boxes, QStringList{});
    EXPECT_EQ(window->EditMode(), int(TInvListForm::RootMode));
    EXPECT_EQ(prompts, 8);
    clicks::clickButton(window->ExitBtn);
    EXPECT_TRUE(waitFor([] { return TInvListForm::Instance() == nullptr; }));
}

// Whatever lies where the count and its lock are kept, the prompt never
// hangs, names the file, and opens again within its lock time: a count
// locked until 2099 is cut back to a minute; a count that is a named pipe, a
// folder or a 300 MB file is made again, locked for a minute, as after five
// wrong codes; a lock file that is one of those keeps the count from being
// changed until it has not changed for the stale time (its age set back
// here instead of waiting), then the right code opens the prompt. The
// station's wait for the lock before it refuses the code is shortened.
TEST(SupportLockInTheProgram, DamagedCountAndLockFilesNeverHangAStationForLongerThanTheirLockTime) {
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
    struct ShortLockWait {
        ShortLockWait() { SupportPasswordAttempts::SetLockWaitMs(500); }
        ~ShortLockWait() { SupportPasswordAttempts::SetLockWaitMs(-1); }
    } shortLockWait;
    QStringList codes;
    bool typing = false;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* prompt = qobject_cast<TPasswordDlg*>(modal);
        if (!prompt)
            return false;
        if (codes.isEmpty()) {
            QTest::mouseClick(prompt->CancelBtn, Qt::LeftButton);
            return true;
        }
        if (typing)
            return true;
        typing = true;
        typeAsClerk(prompt->Password, codes.takeFirst());
        QTimer::singleShot(0, prompt, [&, prompt] {
            QTest::mouseClick(prompt->OKBtn, Qt::LeftButton);
            typing = false;
        });
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    setSupportLockKeys();
    const QString root = AppPaths->DataRoot;
    const QString countFile = root + SupportPasswordAttempts::FileName;
    const QString lockFile = root + SupportPasswordAttempts::LockFileName;
    // The right code typed into Inventory > Edit > Root Mode: what the clerk
    // was told, and whether the window went into Root Mode (then left again).
    const auto typeTheRightCode = [&]() -> std::pair<QStringList, bool> {
        clicks::activate(&program.form());
        QTest::keyClick(program.form().windowHandle(), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
        if (!testing_support::waitForStep("the inventory window opened by Ctrl+Alt+V",
                                          [] { return TInvListForm::Instance() != nullptr; }))
            return {{"(no inventory window)"}, false};
        TInvListForm* window = TInvListForm::Instance();
        codes = {QString::number(SupportPassword::CodeFor("ZEPH", clock->now().date()))};
        clerk.boxes.clear();
        askForRootMode(*window);
        if (!waitFor([&] { return codes.isEmpty() && !QApplication::activeModalWidget(); }, 60000))
            return {{"(the prompt did not finish)"}, false};
        const bool root = window->EditMode() == int(TInvListForm::RootMode);
        clicks::clickButton(window->ExitBtn);
        testing_support::waitForStep("the inventory window closed by Exit",
                                     [] { return TInvListForm::Instance() == nullptr; });
        return {clerk.boxes, root};
    };
    const QString again = "\nTry again in 60 seconds.";

    // A count locked until 2099, as a station stores a lock end.
    testing_support::writeFile(countFile,
                               "[SUPPORT]\r\nWrongInARow=0\r\nLockedUntil=2099-01-01T00:00:00.000Z\r\n");
    auto [told, opened] = typeTheRightCode();
    EXPECT_EQ(told, QStringList{"The count of wrong support passwords " + countFile +
                                " held a lock until 2099-01-01T00:00:00Z, longer than a station sets; the lock now "
                                "ends in a minute." + again});
    EXPECT_FALSE(opened);
    clock->advanceSecs(61);
    std::tie(told, opened) = typeTheRightCode();
    EXPECT_EQ(told, QStringList{});
    EXPECT_TRUE(opened);

    const struct {
        const char* name;
        testing_support::StrayEntry stray;
        const char* what;
    } strays[] = {
        {"a named pipe", testing_support::StrayEntry::NamedPipe, "a named pipe"},
        {"a folder with a file", testing_support::StrayEntry::FolderWithAFile, "a folder"},
        {"a 300 MB file", testing_support::StrayEntry::LargeFile,
         "a file of 314572800 bytes, more than the 4096 bytes allowed"},
    };
    for (const auto& stray : strays) {
        SCOPED_TRACE(stray.name);
        // The count file.
        ASSERT_TRUE(QFile::remove(countFile));
        ASSERT_TRUE(testing_support::makeStrayEntry(stray.stray, countFile));
        std::tie(told, opened) = typeTheRightCode();
        EXPECT_EQ(told, QStringList{"The count of wrong support passwords " + countFile + " was damaged (it was " +
                                    stray.what + "); it has been made again, and the password entry is locked for "
                                                 "a minute." + again});
        EXPECT_FALSE(opened);
        EXPECT_TRUE(QFileInfo(countFile).isFile());
        EXPECT_LT(QFileInfo(countFile).size(), SupportPasswordAttempts::MaxFileBytes);
        clock->advanceSecs(61);
        std::tie(told, opened) = typeTheRightCode();
        EXPECT_EQ(told, QStringList{});
        EXPECT_TRUE(opened);

        // The lock file beside it, just made: the count cannot be changed.
        ASSERT_TRUE(testing_support::makeStrayEntry(stray.stray, lockFile));
        std::tie(told, opened) = typeTheRightCode();
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains("The lock file " + lockFile + " is damaged (it is " + stray.what +
                                     ", not a file a station writes); it is taken over once it has not changed for 2 "
                                     "minutes."))
            << told[0].toStdString();
        EXPECT_FALSE(opened);
        // Unchanged for longer than the stale time: taken over.
        ASSERT_TRUE(testing_support::setEntryAge(lockFile, plat::StationLock::StaleAfterMs / 1000 + 1));
        std::tie(told, opened) = typeTheRightCode();
        EXPECT_EQ(told, QStringList{});
        EXPECT_TRUE(opened);
        EXPECT_FALSE(QFileInfo::exists(lockFile));
        QFile::remove(lockFile + ".pipe");
        for (const QString& aside : QDir(root).entryList({"SUPPORTLOCK.*.damaged-*"}, QDir::Dirs))
            QDir(root + aside).removeRecursively();
    }
}
