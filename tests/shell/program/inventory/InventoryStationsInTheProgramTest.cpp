// Two stations of one dealership in two program processes, each on its own
// data root, sharing the host stand-in: the central title clerk's station
// gives three stickers to the remote station through the inventory window;
// the remote station (a second process of this test program) receives them,
// marks one missing and sends the change; the central station's nightly
// step then shows that sticker missing. Pictures of the central station's
// inventory window before and after are kept beside the test program
// (screens/).
#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/forms/controls/TQELListView.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "host/standin/InventoryStateRecords.h"
#include "inventory/windows/TInvChgForm.h"
#include "inventory/windows/TInvListForm.h"
#include "inventory/windows/TVuroInvxForm.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "core/CommandTargets.h"
#include "shell/daily/TDailySteps.h"
#include "shell/daily/TDailyProcessing.h"
#include "shell/daily/TOvernightForm.h"
#include "shell/mainwindow/DailyProcessingInstall.h"
#include "tests/shell/program/InstalledDailyProcessing.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/InventoryWindowKeys.h"
#include "tests/support/ListRows.h"
#include "tests/shell/program/NightlySchedule.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/CommandKeys.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

namespace {

constexpr const char* SecondStationHost = "PLOVAN_SECOND_STATION_HOST";

QString stationScreenFile(const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder + QString("%1-%2.png").arg(name, QGuiApplication::platformName());
}

// The clerk's answers in the inventory dialogs: the change dialog gets the
// status of row `status` (and the first other station when `station`), the
// status-update list is sent and left, received transfers are taken, Root
// Mode gets the support password and New Batch `newBatch`; the nightly
// run's window is closed once it is done (its title kept in `boxes` as
// "nightly: <title>").
struct StationInventoryClerk {
    int status = -1;
    bool station = false;
    std::optional<inventory_keys::NewBatch> newBatch;
    bool operator()(QWidget* modal, QStringList& boxes) {
        if (support_password::answer(modal) || inventory_keys::answerNewInventory(modal, newBatch))
            return true;
        if (auto* change = qobject_cast<TInvChgForm*>(modal)) {
            list_rows::clickIndex(change->lbStatus, change->lbStatus->model()->index(status, 0));
            if (station) list_rows::clickIndex(change->lbStation, change->lbStation->model()->index(0, 0));
            if (!change->lbStatus->currentItem() || change->lbStatus->currentRow() != status) {
                ADD_FAILURE() << "the click did not pick status row " << status;
                return false;
            }
            boxes << "change: " + change->lbStatus->currentItem()->text();
            clicks::clickButton(change->btnOK);
            return true;
        }
        if (auto* update = qobject_cast<TVuroInvxForm*>(modal)) {
            clicks::clickButton(update->SendBtn->isEnabled() ? update->SendBtn : update->ExitBtn);
            return true;
        }
        if (auto* received = qobject_cast<TVuroRecInvxForm*>(modal)) {
            if (received->OkBtn->isEnabled()) clicks::clickButton(received->OkBtn);
            return true;
        }
        if (auto* nightly = dynamic_cast<TOvernightForm*>(modal)) {
            if (!nightly->CloseBtn->isEnabled()) return true;
            boxes << "nightly: " + nightly->TitleLabel->text();
            clicks::clickButton(nightly->CloseBtn);
            return true;
        }
        return false;
    }
};

// The station's inventory window, opened from the main window.
TInvListForm* openInventory(RunningProgram& program) {
    typeCommandKey(program.form(), "actInventory");
    if (!testing_support::waitForStep("the inventory window opened by its key",
                                      [] { return TInvListForm::Instance() != nullptr; }))
        return nullptr;
    return TInvListForm::Instance();
}

// The window's Daily Mode chosen as the clerk chooses it: Edit clicked, then
// "Daily Mode" in the menu it drops down.
void enterDailyMode(TInvListForm& window) {
    inventory_keys::chooseEditMode(window, window.actEditDailyMode, TInvListForm::DailyMode);
}

// The window left with its Exit button (what closing offers is answered by
// the clerk); true once it is gone.
bool leaveInventory(TInvListForm* window) {
    clicks::clickButton(window->ExitBtn);
    return testing_support::waitForStep(
        "the inventory window closed by Exit", [] { return TInvListForm::Instance() == nullptr; }, 60000);
}

// The batch of the range `range` ("low-high") clicked in the batch list.
void chooseBatch(TInvListForm& window, const QString& range) {
    for (int i = 0; i < window.InvMasterGrid->rows()->rowCount(); ++i)
        if (window.InvMasterGrid->rows()->text(i, 1) == range) {
            ASSERT_TRUE(list_rows::clickRow(window.InvMasterGrid, i));
            ASSERT_TRUE(waitFor([&window, i] { return window.InvMasterGrid->currentRow() == i; }))
                << range.toStdString();
        }
}

// The items with these serials picked in the item list: the first clicked,
// the others added with Ctrl+click.
void selectSerials(TInvListForm& window, const QStringList& serials) {
    bool first = true;
    for (int i = 0; i < window.InvDetailGrid->rows()->rowCount(); ++i) {
        if (!serials.contains(window.InvDetailGrid->rows()->text(i, 1))) continue;
        ASSERT_TRUE(list_rows::clickRow(window.InvDetailGrid, i, first ? Qt::NoModifier : Qt::ControlModifier));
        first = false;
    }
}

QString statusShown(TInvListForm& window, const QString& serial) {
    const TQELListRows& items = *window.InvDetailGrid->rows();
    for (int i = 0; i < items.rowCount(); ++i)
        if (items.text(i, 1) == serial)
            return items.text(i, 0);
    return QString();
}

// The station's own row first (its terminal id), then the others.
void setStations(const QList<std::tuple<int, QString, QString>>& stations) {
    db::Database& inv = db::Database::inventory();
    inv.execSql("delete from Stations");
    for (const auto& [id, name, terminal] : stations)
        inv.execSql("insert into Stations (IvStationIdCode, Name, IvSecurityCode, IvTerminalId) values (?, ?, ?, ?)",
                    {id, name, "S" + QString::number(id), terminal});
}

QString stickerTag() {
    return db::Database::dbBase()
        .scalar("select IvTagCode from IvSelect where IvbeginTemplate = '######' order by IvSelectIdCode limit 1")
        .toString();
}

} // namespace

// The remote station: run only by the test below, in a process of its own.
TEST(InventoryStationsInTheProgram, RemoteStation) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    const QString hostFolder = qEnvironmentVariable(SecondStationHost);
    if (hostFolder.isEmpty()) GTEST_SKIP() << "started only as the second station";
    StationInventoryClerk answers{3}; // Missing
    ProgramClerk clerk(answers);
    RunningProgram program(hostFolder);
    // A remote station: so its configuration says before the program starts.
    TGlobal().SetStationType(3);
    // Its stations, set up before the start as the station's set-up left them.
    ASSERT_TRUE(program.startAfter([] { setStations({{1, "REMOTE", "T2"}}); }));
    TInvListForm* window = openInventory(program);
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->RemoteStation());
    ASSERT_EQ(window->SendTransferBtn->text(), "Receive Tran&sfer");
    clicks::clickButton(window->SendTransferBtn);
    ASSERT_TRUE(waitFor([] {
        return db::Database::inventory().scalar("select count(*) from IvMaster where IvSerialLow = '000104'").toInt() ==
               1;
    })) << clerk.boxes.join('|').toStdString();
    enterDailyMode(*window);
    chooseBatch(*window, "000104-000106");
    selectSerials(*window, {"000105"});
    clicks::clickButton(window->ChangeBtn);
    ASSERT_EQ(statusShown(*window, "000105"), "Update") << clerk.boxes.join('|').toStdString();
    // Leaving the window offers to send the change; the clerk sends it.
    ASSERT_TRUE(leaveInventory(window)) << clerk.boxes.join('|').toStdString();
    const QString tag = stickerTag();
    ASSERT_TRUE(waitFor([&] {
        return InventoryStateRecords::ItemStatus(program.host().store(), "DEMO0001", tag, "000105") == "M";
    })) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(db::Database::inventory().scalar("select IvStat from IvDetail where IvSerial = '000105'").toString(), "M");
}

TEST(InventoryStationsInTheProgram, AnItemMarkedMissingAtTheRemoteStationShowsAtTheCentralOneAfterTheNightlyStep) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    const QString hostFolder = shared.path() + "/host";
    StationInventoryClerk answers{2, true}; // Assigned, to the remote station
    ProgramClerk clerk(std::ref(answers));
    const InstalledDailyProcessing nightlyRun; // as main() installs it
    RunningProgram program(hostFolder);
    // The central station, its last nightly run yesterday and the next one
    // tomorrow: so its configuration says before the program starts.
    {
        TGlobal configuration;
        configuration.SetStationType(2);
        configuration.SetLastDateProcessed(QDateTime(plat::clock().today().addDays(-1), QTime(1, 0)));
    }
    support_password::setUpSiteKeys();
    storeNextNightlyRun(plat::clock().now().addDays(1));
    // Its stations, set up before the start as the station's set-up left them.
    ASSERT_TRUE(program.startAfter([] { setStations({{1, "CENTRAL", "T1"}, {2, "REMOTE", "T2"}}); }));
    const QString series = db::Database::dbBase()
                               .scalar("select IvDescription from IvSelect where IvbeginTemplate = '######' "
                                       "order by IvSelectIdCode limit 1")
                               .toString()
                               .toUpper();
    ASSERT_FALSE(series.isEmpty());

    // Ten stickers received in Root Mode with New Batch; the state counts
    // them as the central station's.
    TInvListForm* window = openInventory(program);
    ASSERT_TRUE(window);
    ASSERT_TRUE(inventory_keys::addBatch(*window, answers.newBatch, {series, "000101", "000110", "10"}))
        << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(leaveInventory(window)) << clerk.boxes.join('|').toStdString();
    const QString tag = stickerTag();
    QStringList serials;
    for (int n = 101; n <= 110; ++n) serials << QString("%1").arg(n, 6, 10, QChar('0'));
    InventoryStateRecords::SeedItems(program.host().store(), "DEMO0001", tag, serials, "T1");

    // Three stickers for the remote station, sent to the host; the mode is
    // chosen once per window, so the window is opened again for Daily Mode.
    window = openInventory(program);
    ASSERT_TRUE(window);
    enterDailyMode(*window);
    chooseBatch(*window, "000101-000110"); // among the demonstration's own stock
    selectSerials(*window, {"000104", "000105", "000106"});
    clicks::clickButton(window->ChangeBtn);
    ASSERT_TRUE(waitFor([window] { return window->SendTransferBtn->isEnabled(); }))
        << clerk.boxes.join('|').toStdString();
    clicks::clickButton(window->SendTransferBtn);
    ASSERT_EQ(statusShown(*window, "000105"), "Assigned") << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(InventoryStateRecords::TransfersWaiting(program.host().store(), "DEMO0001", "T2"), 1);
    window->grab().save(stationScreenFile("inventory-central-before-nightly"));
    ASSERT_TRUE(leaveInventory(window)) << clerk.boxes.join('|').toStdString();

    // The remote station, a second program process on its own data root.
    QProcess remote;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(SecondStationHost, hostFolder);
    env.insert("XDG_RUNTIME_DIR", shared.path() + "/run2");
    QDir().mkpath(shared.path() + "/run2");
    remote.setProcessEnvironment(env);
    remote.setProcessChannelMode(QProcess::MergedChannels);
    remote.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=InventoryStationsInTheProgram.RemoteStation"});
    ASSERT_TRUE(remote.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return remote.state() == QProcess::NotRunning; }, 240000));
    const QString output = QString::fromLocal8Bit(remote.readAll());
    ASSERT_EQ(remote.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();

    // Not yet known here: the nightly run brings it. The program is left;
    // by its next start the run has come due, and the log-on runs it.
    EXPECT_EQ(db::Database::inventory().scalar("select IvStat from IvDetail where IvSerial = '000105'").toString(), "S");
    ASSERT_TRUE(exitProgram(program.form()));
    program.stop();
    storeNextNightlyRun(plat::clock().now().addSecs(-60));
    clerk.boxes.clear();
    ASSERT_TRUE(program.start()) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.join('|').contains("nightly: "); }, 60000))
        << clerk.boxes.join('|').toStdString();
    const QString nightlyLog = QString::fromLatin1(testing_support::readFile(AppPaths->LogsDir + "OvrNight.Log"));
    EXPECT_TRUE(nightlyLog.contains("Table maintenance complete.")) << nightlyLog.toStdString();
    EXPECT_EQ(db::Database::inventory().scalar("select IvStat from IvDetail where IvSerial = '000105'").toString(), "M");
    EXPECT_EQ(db::Database::inventory().scalar("select IvStat from IvDetail where IvSerial = '000104'").toString(), "S");

    window = openInventory(program);
    ASSERT_TRUE(window);
    chooseBatch(*window, "000101-000110");
    EXPECT_EQ(statusShown(*window, "000105"), "Missing");
    EXPECT_EQ(statusShown(*window, "000104"), "Assigned");
    QCoreApplication::processEvents();
    window->grab().save(stationScreenFile("inventory-central-after-nightly"));
    EXPECT_TRUE(leaveInventory(window)) << clerk.boxes.join('|').toStdString();
}
