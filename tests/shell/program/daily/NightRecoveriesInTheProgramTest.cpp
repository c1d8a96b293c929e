// The nights of the running program on its own clock, the host stand-in as
// the program's host: a night whose session with the host does not open
// fetches no company's recoveries and its window names the days still to be
// fetched and how; the next night, the host back, asks the host for every
// one of them, not only for its own day. Before it the clerk types a log
// size of 0 in Options, which is refused with a message; the size typed
// instead trims the logs at that night, and the restore log keeps its header
// line and its newest lines.
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TCompany.h"
#include "host/standin/HostStandIn.h"
#include "host/standin/StandInFaults.h"
#include "platform/Clock.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/admin/options/TfraGeneralOptions.h"
#include "shell/daily/TOvernightForm.h"
#include "tests/shell/program/InstalledDailyProcessing.h"
#include "tests/shell/program/NightlySchedule.h"
#include "tests/shell/program/PrinterChoiceClicks.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testing_support::waitFor;

// What a night's window showed when its Close came up.
struct NightSeen {
    QString title, failures;
};

// The clerk of the nights: each Options dialog gets the next of `rounds`
// (one round each time it comes to the front: typed boxes, then OK), each
// night's window is read and closed by its Close.
struct NightClerk {
    QList<std::function<void(TfOptions*)>> rounds;
    QList<NightSeen> nights;
    ProgramClerk clerk{[this](QWidget* modal, QStringList&) { return answer(modal); }};

    bool answer(QWidget* modal) {
        if (auto* options = qobject_cast<TfOptions*>(modal)) {
            if (options == answering_ || rounds.isEmpty()) return options == answering_;
            answering_ = options;
            QPointer<TfOptions> guard(options);
            QTimer::singleShot(0, options, [this, guard, round = rounds.takeFirst()] {
                if (!guard) return;
                round(guard);
                // The next round answers the dialog when it comes to the
                // front again (after a refusal).
                answering_ = nullptr;
            });
            return true;
        }
        auto* daily = dynamic_cast<TOvernightForm*>(modal);
        if (!daily || !daily->CloseBtn->isEnabled()) return daily != nullptr;
        if (daily->property("left").toBool()) return true;
        daily->setProperty("left", true);
        const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
        QDir().mkpath(folder);
        daily->grab().save(folder + QString("night-recoveries-%1-%2.png")
                                        .arg(nights.size() + 1)
                                        .arg(QGuiApplication::platformName()));
        nights.append({daily->TitleLabel->text(),
                       daily->SummaryLabel->isVisible() ? daily->SummaryLabel->text() : QString()});
        QTest::mouseClick(daily->CloseBtn, Qt::LeftButton);
        return true;
    }

private:
    QPointer<TfOptions> answering_;
};

// A round of Options: the boxes typed by the clerk's keys, then OK.
std::function<void(TfOptions*)> typeAndOk(const QList<std::pair<QString, QString>>& boxes) {
    return [boxes](TfOptions* options) {
        for (const auto& [name, text] : boxes)
            if (auto* box = options->findChild<QLineEdit*>(name)) ProgramClerk::typeIn(box, text);
        QTest::mouseClick(options->btnOK, Qt::LeftButton);
    };
}

// The RLST requests the host got since its requests were last cleared.
QStringList recoveryListRequests(HostStandIn& host) {
    QStringList lists;
    for (const StandInRequest& r : host.requests())
        if (r.transType == QLatin1String("RLST")) lists << r.request;
    return lists;
}

} // namespace

TEST(NightRecoveriesInTheProgram, TheDaysANightWithoutTheHostMissedAreAskedForByTheNextNight) {
    NightClerk nights;
    const InstalledDailyProcessing nightlyRun;
    // The program's clock at noon of its today; the station last ran its
    // night yesterday.
    plat::ScopedFixedClock clock(fixture_dates::shippedStickersDay());
    const QDate today = fixture_dates::fromToday(0);
    RunningProgram program;
    storeNextNightlyRun(tonightsRun());
    ConfigIniFile()->WriteValue("LastDateProcessed", QDateTime(today.addDays(-1), QTime(0, 0)), ivDateTime,
                                TGlobal::StationSection());
    ASSERT_TRUE(program.start()) << nights.clerk.boxes.join('|').toStdString();
    TMainForm& form = program.form();
    const QString account = ActiveCompany->QELCode;

    // A restore log of 1.5 MB, as the program writes it, begun last month.
    const QString restoreLog = AppPaths->LogsDir + "Restore.log";
    const QByteArray header =
        "Log File - " + today.addDays(-30).toString("MM/dd/yyyy").toUtf8() + " 9:00:00 AM\r\n";
    QByteArray restored = header;
    for (int i = 0; i < 15000; ++i) {
        const QByteArray line = today.addDays(-1).toString("MM/dd/yyyy").toUtf8() +
                                " 1:00:00 PM     restored " + QByteArray::number(i).rightJustified(6, '0') +
                                ' ';
        restored += line + QByteArray(98 - line.size(), 'x') + "\r\n";
    }
    testing_support::writeFile(restoreLog, restored);

    // The host does not open its sessions. Tonight's run moved in Options to
    // this morning's midnight: it starts once Options closes.
    program.host().setFault(standin_fault::OpenResult, "1");
    program.host().clearRequests();
    nights.rounds = {typeAndOk({{"DPTBox", clerksTimeOfDay(QTime(0, 0))}})};
    printer_clicks::openOptions(form);
    ASSERT_TRUE(
        waitFor([&] { return nights.nights.size() == 1 && !QApplication::activeModalWidget(); }, 120000))
        << nights.clerk.boxes.join('|').toStdString();
    const QString shown = fixture_dates::shown(today.addDays(-1));
    EXPECT_EQ(nights.nights[0].title, "Daily Processing Finished With Errors");
    EXPECT_TRUE(nights.nights[0].failures.contains("Host Communications: the session with the host did not "
                                                   "open, so no company's recoveries were fetched"))
        << nights.nights[0].failures.toStdString();
    // The day still to be fetched is named, and how to fetch it now.
    EXPECT_TRUE(
        nights.nights[0].failures.contains("The next daily processing asks the host for the transactions of "
                                           "these days again (Demo Motors: " +
                                           shown + ")"))
        << nights.nights[0].failures.toStdString();
    EXPECT_TRUE(nights.nights[0].failures.contains("Tools, Transaction List..."))
        << nights.nights[0].failures.toStdString();
    EXPECT_TRUE(recoveryListRequests(program.host()).isEmpty());
    // The station's last processed day moves on; the company's first day
    // not fetched stays where it was.
    EXPECT_EQ(Settings->LastDateProcessed().date(), today);
    EXPECT_EQ(Settings->RecoveriesFetchedThrough(account), today.addDays(-2));
    EXPECT_EQ(testing_support::readFile(restoreLog), restored) << "within the size: not trimmed";

    // The next day the host answers again. Before the night, the clerk types
    // a log size of 0 in Options: refused with a message, the dialog stays;
    // 1 MB typed instead is kept, and the night, due since midnight, starts
    // once Options closes.
    clock->set(QDateTime(today.addDays(1), QTime(12, 0)));
    program.host().clearFaults();
    program.host().clearRequests();
    nights.clerk.boxes.clear();
    nights.rounds = {typeAndOk({{"edMaxLogSize", "0"}}), typeAndOk({{"edMaxLogSize", "1"}})};
    printer_clicks::openOptions(form);
    ASSERT_TRUE(
        waitFor([&] { return nights.nights.size() == 2 && !QApplication::activeModalWidget(); }, 120000))
        << nights.clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(nights.rounds.isEmpty()) << "the dialog stayed after the refusal";
    EXPECT_TRUE(nights.clerk.boxes.contains(
        "A log file size to retain of 0 MB would empty the logs at the next daily "
        "processing. Enter 1 MB or more, or use the Cancel button to keep the "
        "size stored."))
        << nights.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(Settings->MaxLogSize(), 1);

    // The host was asked for the transactions of both days: the one the
    // night without it missed, and yesterday.
    EXPECT_FALSE(nights.nights[1].failures.contains("Host Communications"))
        << nights.nights[1].failures.toStdString();
    const QStringList lists = recoveryListRequests(program.host());
    ASSERT_EQ(lists.size(), 1) << lists.join('\n').toStdString();
    EXPECT_TRUE(
        lists[0].contains(fixture_dates::stored(today.addDays(-1)) + "$" + fixture_dates::stored(today)))
        << lists[0].toStdString();
    EXPECT_EQ(Settings->RecoveriesFetchedThrough(account), today);

    // The restore log, over its share of the 1 MB, keeps its header line and
    // its newest lines.
    const QByteArray kept = testing_support::readFile(restoreLog);
    EXPECT_TRUE(kept.startsWith(header)) << kept.left(200).toStdString();
    EXPECT_LT(kept.size(), 900000);
    EXPECT_GT(kept.size(), header.size() + 100000);
    EXPECT_TRUE(restored.endsWith(kept.mid(header.size())));
}
