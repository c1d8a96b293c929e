// The settings file's lock in the running program: a named pipe at its
// path, or the lock a station that stopped on another machine left there,
// never keeps the station from its company.
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TCompany.h"
#include "platform/StationLock.h"
#include "tests/common/TestSupport.h"
#include "tests/common/TestTimeFactor.h"
#include "tests/shell/program/PrinterChoiceClicks.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QMessageBox>
#include <functional>
#include <gtest/gtest.h>

// A named pipe at the settings file's lock, and then the fresh lock of a
// station that stopped on another machine: the station starts, logs on to
// its company and works - its pages open, Logon as New User offered, a
// change in the options stored - and is told once what lies at the lock's
// path, named for what it is, never as another station changing the file.
TEST(SettingsLockInTheProgram, ADamagedOrLeftLockNeverKeepsTheStationFromItsCompany) {
    struct Case {
        const char* name;
        std::function<bool(const QString& path)> make;
        const char* what;
    } cases[] = {
        {"a named pipe",
         [](const QString& path) { return testing_support::makeStrayEntry(testing_support::StrayEntry::NamedPipe, path); },
         "is damaged (it is a named pipe"},
        {"the lock of a station that stopped",
         [](const QString& path) {
             testing_support::writeStationLock(path, 4321, "FAR-STATION", 0);
             return true;
         },
         "Held by machine FAR-STATION, process 4321"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer_clicks::OptionsAnswer options;
        ProgramClerk clerk([&](QWidget* modal, QStringList&) { return options(modal); });
        RunningProgram program;
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(exitProgram(program.form()));
        program.stop();
        const QString lock = ConfigIniFile()->FileName() + ".lock";
        ASSERT_TRUE(c.make(lock));
        // Left a little less than the stale time ago: the station waits for
        // it and tells the clerk so. While the clerk reads that, the stale
        // time passes (the entry is aged past it, as the clock would age it),
        // and the station takes the lock over. The margin covers the start up
        // to the station's look at the lock, as many times longer as the
        // build runs slower; what is left stays past two renewals, so the
        // lock still reads as left rather than held.
        const int marginSecs = testing_support::scaledBound(15 * 1000) / 1000;
        ASSERT_GT(plat::StationLock::StaleAfterMs / 1000 - marginSecs, 2 * plat::StationLock::RenewEveryMs / 1000);
        ASSERT_TRUE(testing_support::setEntryAge(lock, plat::StationLock::StaleAfterMs / 1000 - marginSecs));
        clerk.beforeBox = [&lock](QMessageBox* box) {
            if (box->text().contains(lock)) {
                EXPECT_TRUE(testing_support::setEntryAge(lock, plat::StationLock::StaleAfterMs / 1000 + 1));
            }
        };
        clerk.boxes.clear();

        ASSERT_TRUE(program.start()) << clerk.boxes.join('|').toStdString();
        TMainForm& form = program.form();
        EXPECT_EQ(ActiveCompany->CompanyId, 1);
        EXPECT_EQ(form.CompanyCombo->currentText(), "Demo Motors");
        EXPECT_TRUE(form.CompanyPagesEnabled());
        EXPECT_TRUE(form.Command("LogonItem")->isEnabled());
        ASSERT_NE(program.registrationList(), nullptr);
        // Shown checked by default: the clerk clears it, a change the file must take.
        options.checks = {{"cbxPrintPullTicket", false}};
        printer_clicks::openOptions(form);
        EXPECT_EQ(options.answered, 1);
        EXPECT_EQ(options.failed, 0);
        EXPECT_FALSE(TGlobal().ReportPrinterPrintPullTicket());

        const QStringList told = clerk.boxes.filter(lock);
        ASSERT_EQ(told.size(), 1) << clerk.boxes.join('|').toStdString();
        EXPECT_TRUE(told[0].contains(c.what)) << told[0].toStdString();
        EXPECT_FALSE(told[0].contains("nother station")) << told[0].toStdString();
        EXPECT_FALSE(QFileInfo(lock).exists() && !QFileInfo(lock).isFile());
        const QString errors = QString::fromLatin1(testing_support::readFile(AppPaths->LogsDir + "Error.log"));
        EXPECT_FALSE(errors.contains("could not be loaded")) << errors.toStdString();
        ASSERT_TRUE(exitProgram(form));
    }
}
