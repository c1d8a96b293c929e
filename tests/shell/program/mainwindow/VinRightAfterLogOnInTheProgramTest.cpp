// The program reads the VIN database on a thread of its own from its start,
// so the log-on window does not wait for it. A VIN typed on a new deal right
// after the log-on, in a process that has not read the database before,
// decodes exactly as with the database there from the start: the page shows
// the vehicle and the saved deal holds it.
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "services/vin/VinDecoder.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "core/data/TCompany.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

using F = FieldId;

TEST(VinRightAfterLogOnInTheProgram, AVinTypedAtOnceDecodesRight) {
    // Whatever this process's earlier tests read is forgotten: the program
    // starts the read itself.
    VinDecoder::Unload();
    ProgramClerk clerk([](QWidget* modal, QStringList&) {
        auto* newDeal = qobject_cast<TRegNewForm*>(modal);
        if (!newDeal)
            return false;
        QTest::mouseClick(newDeal->btnDone, Qt::LeftButton);
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start()); // logged on

    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    entry_keys::typeKeys(entry, F::edVehVIN, QStringLiteral("1HGCM82633A004352"));
    FieldModel& model = entry->session().model();
    EXPECT_EQ(model.text(F::edVehYear), "2003");
    EXPECT_EQ(model.text(F::edtVehicleModel), "ACCORD");
    EXPECT_FALSE(model.code(F::mcbVehBody).isEmpty());
    ASSERT_TRUE(entry_keys::exitDeal(entry));

    EXPECT_EQ(RunningProgram::regt(control, "VehVIN"), "1HGCM82633A004352");
    EXPECT_EQ(RunningProgram::regt(control, "VehYear"), "2003");
    EXPECT_EQ(RunningProgram::regt(control, "VehModel"), "ACCORD");
    EXPECT_FALSE(RunningProgram::regt(control, "VehMake").isEmpty());
}

// An every-day start (the data root set up by an earlier one) shows the
// log-on window before the table work, which runs while that window is up
// and before the log-on reaches the host: a company table lost since the
// last start is there again when the log-on writes to it, and a VIN typed at
// once decodes right.
TEST(VinRightAfterLogOnInTheProgram, AnEveryDayStartDoesTheTableWorkBehindTheLogOnWindow) {
    ProgramClerk clerk([](QWidget* modal, QStringList&) {
        auto* newDeal = qobject_cast<TRegNewForm*>(modal);
        if (!newDeal)
            return false;
        QTest::mouseClick(newDeal->btnDone, Qt::LeftButton);
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const QString company = ActiveCompany->Folder;
    program.stop();
    db::Database::atPath(company).execSql("drop table Stations");
    db::Database::closeAll();
    VinDecoder::Unload();

    ASSERT_TRUE(program.start());
    const QStringList steps = program.form().StartupSteps();
    const auto at = [&steps](const char* step) { return steps.indexOf(QString::fromLatin1(step)); };
    ASSERT_GE(at("show: log-on"), 0) << steps.join('|').toStdString();
    EXPECT_LT(at("show: log-on"), at("15 table passes")) << steps.join('|').toStdString();
    EXPECT_LT(at("15 table passes"), at("after construction: update markers"));
    EXPECT_LT(at("after construction: update markers"), at("show: order needed"));
    db::Table stations(company, QStringLiteral("Stations"));
    stations.open();
    ASSERT_FALSE(stations.isEmpty());
    EXPECT_FALSE(stations["IvSecurityCode"].asString().isEmpty()); // written by the log-on

    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    entry_keys::typeKeys(entry, F::edVehVIN, QStringLiteral("1HGCM82633A004352"));
    EXPECT_EQ(entry->session().model().text(F::edtVehicleModel), "ACCORD");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt(control, "VehModel"), "ACCORD");
}

// The VIN database slow to read (its read held until the test lets it go,
// at most 20 s): a log-on right after the start does not wait for it, and a
// VIN typed while it is still being read waits for it with the busy cursor,
// the program handling its events meanwhile (the test's timer, which lets
// the read go, runs), then decodes right and the saved deal holds it.
TEST(VinRightAfterLogOnInTheProgram, TheWindowThreadNeverBlocksOnTheVinDatabase) {
    VinDecoder::Unload();
    std::promise<void> letGo;
    const std::shared_future<void> go = letGo.get_future().share();
    bool released = false;
    const auto release = [&] {
        if (!released)
            letGo.set_value();
        released = true;
    };
    VinDecoder::SetReadGate([go] { go.wait_for(std::chrono::seconds(20)); });
    struct Lift {
        std::function<void()> release;
        ~Lift() {
            release();
            VinDecoder::SetReadGate({});
        }
    } lift{release};
    ProgramClerk clerk([](QWidget* modal, QStringList&) {
        auto* newDeal = qobject_cast<TRegNewForm*>(modal);
        if (!newDeal)
            return false;
        QTest::mouseClick(newDeal->btnDone, Qt::LeftButton);
        return true;
    });
    RunningProgram program;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(program.start());
    const auto loggedOn = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(program.form().StatusPanel(1)->text(), "CLERK");
    EXPECT_EQ(go.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the read was let go";
    EXPECT_LT(loggedOn, std::chrono::seconds(15)) << "the log-on waited for the VIN database";

    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    bool busyWhileWaiting = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QCursor* cursor = QApplication::overrideCursor();
        if (!cursor || cursor->shape() != Qt::WaitCursor)
            return;
        busyWhileWaiting = true;
        watch.stop();
        release();
    });
    watch.start();
    entry_keys::typeKeys(entry, F::edVehVIN, QStringLiteral("1HGCM82633A004352"));
    EXPECT_TRUE(busyWhileWaiting) << "no busy cursor, or no event handled, while the decode waited";
    FieldModel& model = entry->session().model();
    EXPECT_EQ(model.text(F::edVehYear), "2003");
    EXPECT_EQ(model.text(F::edtVehicleModel), "ACCORD");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt(control, "VehVIN"), "1HGCM82633A004352");
    EXPECT_EQ(RunningProgram::regt(control, "VehYear"), "2003");
    EXPECT_EQ(RunningProgram::regt(control, "VehModel"), "ACCORD");
}
