// The nights of the running program on its own clock, the host stand-in as
// the program's host: a night whose session with the host does not open
// fetches no company's recoveries and its window names the days still to be
// fetched and how; the next night, the host back, asks the host for every
// one of them, not only for its own day. Before it the clerk types a log
// size of 0 in Options, then 0.5, each refused with a message; the size
// typed instead trims the logs at that night, and the restore log keeps its
// header line and its newest lines. A deal completed with the owner's name
// and address the clerk kept against the state's record stays complete
// through the nights that follow, and a night whose recovery changes a
// complete deal names it. A company set up from nothing, without
// dealer-system settings, is not posted at night: each night says so once,
// and what to enter where, and does not fail.
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TCompany.h"
#include "core/data/TGenTable.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "inventory/stock/TInvDM.h"
#include "host/standin/HostStandIn.h"
#include "host/standin/StandInFaults.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/admin/options/TfraGeneralOptions.h"
#include "shell/daily/TOvernightForm.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/program/EntryWindowKeys.h"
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

using F = FieldId;

namespace {

using testing_support::waitFor;

// What a night's window showed when its Close came up.
struct NightSeen {
    QString title, failures, notes;
};

// The clerk of the nights: each Options dialog gets the next of `rounds`
// (one round each time it comes to the front: typed boxes, then OK), each
// night's window is read and closed by its Close. A deal's dialogs are
// answered as the clerk of a new title registration does: New, Send All, the
// host's answer committed, and the state's record of the owner answered with
// the name and address the clerk typed (each dialog's title in `resolved`).
struct NightClerk {
    QList<std::function<void(TfOptions*)>> rounds;
    QList<NightSeen> nights;
    QStringList committed, resolved;
    ProgramClerk clerk{[this](QWidget* modal, QStringList& boxes) {
        return ProgramClerk::NewTitleRegistration(modal) || ProgramClerk::SendAll(modal, boxes) ||
               ProgramClerk::CommitHostAnswer(modal, committed) || ProgramClerk::KeepTypedCustomer(modal, resolved) ||
               answer(modal);
    }};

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
                       daily->SummaryLabel->isVisible() ? daily->SummaryLabel->text() : QString(),
                       daily->NotesLabel->isVisible() ? daily->NotesLabel->text() : QString()});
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

// The requests of transaction type `transType` the host got for `control`
// since its requests were last cleared.
int requestsFor(HostStandIn& host, const QString& transType, const QString& control) {
    int n = 0;
    for (const StandInRequest& r : host.requests())
        n += r.transType == transType && r.control.trimmed() == control;
    return n;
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
    // a log size of 0 in Options, then 0.5: each refused with a message, the
    // dialog stays; 1 MB typed instead is kept, and the night, due since
    // midnight, starts once Options closes.
    clock->set(QDateTime(today.addDays(1), QTime(12, 0)));
    program.host().clearFaults();
    program.host().clearRequests();
    nights.clerk.boxes.clear();
    nights.rounds = {typeAndOk({{"edMaxLogSize", "0"}}), typeAndOk({{"edMaxLogSize", "0.5"}}),
                     typeAndOk({{"edMaxLogSize", "1"}})};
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
    EXPECT_TRUE(nights.clerk.boxes.contains(
        "The log file size to retain is kept in whole MB: 0.5 MB cannot be kept. Enter 1 MB or more, or use "
        "the Cancel button to keep the size stored."))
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

// A new title registration whose owner the state knows by another name and
// address: the clerk keeps the name and address typed ("Entered Name",
// "Entered Address"), the deal is complete, and the transmit sends the
// address to the host afterwards (its follow-up). The next night recovers
// the deal from the host and leaves it complete, naming nothing; so does
// the night after. When the host's record of the deal does change (another
// station's correction, which the host holds pending), the night that
// recovers it names the deal and what changed in its window.
TEST(NightRecoveriesInTheProgram, ADealCompletedWithTheEnteredNameAndAddressStaysCompleteNightAfterNight) {
    NightClerk nights;
    const InstalledDailyProcessing nightlyRun;
    plat::ScopedFixedClock clock(fixture_dates::shippedStickersDay());
    const QDate today = fixture_dates::fromToday(0);
    RunningProgram program;
    storeNextNightlyRun(tonightsRun());
    ConfigIniFile()->WriteValue("LastDateProcessed", QDateTime(today.addDays(-1), QTime(0, 0)), ivDateTime,
                                TGlobal::StationSection());
    // The dealer sends new deals for registration at once: an accepted deal
    // is complete. Its stock: passenger plates and stickers.
    TGlobal().SetRegProcType_New(0);
    ASSERT_TRUE(program.startAfter([] {
        TInvDM stock;
        const int plates = stock.PlateSeriesId("PAS");
        ASSERT_GT(plates, 0);
        stock.AddSeriesBatch(plates, "7EE1000", "7EE1002", 3);
        const int year = plat::clock().today().year();
        for (int y : {year + 1, year + 2}) {
            const int series = stock.StickerSeriesId(QString::number(y));
            ASSERT_GT(series, 0) << y;
            stock.AddSeriesBatch(series, QString("%1100").arg(y % 100 + 10), QString("%1102").arg(y % 100 + 10), 3);
        }
    })) << nights.clerk.boxes.join('|').toStdString();
    TMainForm& form = program.form();
    const QString account = ActiveCompany->QELCode;

    // New: the deal typed key by key. The state knows the car's owner as
    // JOHN SMYTHE of 100 N CHARLES ST.
    ASSERT_TRUE(program.registrationList());
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << nights.clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    const auto stored = [&control](const char* field) { return RunningProgram::regt(control, field); };
    entry_keys::typeKeys(entry, F::mcbOwnType, "INDIVIDUAL");
    entry_keys::typeKeys(entry, F::mcbNumOfOwners, "1");
    entry_keys::typeKeys(entry, F::edOwn1FirstMiddleCompany, "JANE");
    entry_keys::typeKeys(entry, F::edOwn1LastNameContinuation, "DOE");
    entry_keys::typeKeys(entry, F::edOwn1Street, "5 ELM ST");
    entry_keys::typeKeys(entry, F::edOwn1Zip, "21204");
    entry_keys::typeKeys(entry, F::edOwn1Soundex, "D52018473629");
    entry_keys::typeKeys(entry, F::mcbOwnershipDocType, "MANUFACTURER");
    entry_keys::typeKeys(entry, F::mcbAcquisitionType, "MARYLAND D");
    entry_keys::typeKeys(entry, F::deAcquisitionDate, today.toString("MMddyyyy"));
    entry_keys::typeKeys(entry, F::deDeliveryDate, today.toString("MMddyyyy"));
    entry_keys::typeKeys(entry, F::edVehVIN, "1HGCM82633A004352");
    entry_keys::typeKeys(entry, F::mcbVehicleType, "P");
    entry_keys::click(entry, entry->binder().widget(F::edVehTemporaryTag));
    ASSERT_TRUE(waitFor([&] { return nights.clerk.boxes.filter("historic vehicle").size() == 1; }))
        << nights.clerk.boxes.join('|').toStdString();
    entry_keys::backToWindow(entry);
    entry_keys::typeKeys(entry, F::mcbVehStatus, "A");
    entry_keys::typeKeys(entry, F::edVehMileage, "12");
    entry_keys::typeKeys(entry, F::edVehTemporaryTag, "T123456");
    entry_keys::typeKeys(entry, F::deOdometerDate, today.toString("MMddyyyy"));
    entry_keys::typeKeys(entry, F::mcbLienNames, "N");
    entry_keys::typeKeys(entry, F::mcbPlateTagCode, "N");
    entry_keys::typeKeys(entry, F::mcbTagStickerNewVehicleClass, "PAS");
    EXPECT_TRUE(entry->session().groups().invalidFields().isEmpty());

    // Alt+T: sent, committed, the name and address typed kept; complete,
    // and the address follow-up goes to the host.
    QWidget* classBox = entry->binder().widget(F::mcbTagStickerNewVehicleClass);
    entry_keys::focus(entry, classBox);
    QTest::keyClick(classBox, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] {
        return stored("TransactionStatus") == "T" && requestsFor(program.host(), "PNDR", control) == 1 &&
               !QApplication::activeModalWidget();
    }, 60000)) << stored("TransactionStatus").toStdString() << " " << nights.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(nights.resolved, (QStringList{"Name Resolution", "Address Resolution"}));
    EXPECT_EQ(stored("Own1LastName"), "DOE");
    EXPECT_EQ(stored("OwnAddress1"), "5 ELM ST");
    // The follow-up is the deal as the station holds it: the host's copy
    // takes the name the clerk kept with the address.
    const std::optional<HostDealRecord> followedUp = program.host().store().deal(account, control);
    ASSERT_TRUE(followedUp);
    EXPECT_FALSE(followedUp->lastAnswer.contains("SMYTHE")) << followedUp->lastAnswer.toStdString();
    EXPECT_FALSE(followedUp->lastAnswer.contains("CHARLES")) << followedUp->lastAnswer.toStdString();
    const auto recoveryErrors = [&control] {
        return QString::fromLatin1(testing_support::readFile(AppPaths->LogsDir + "Error.log"))
            .split('\n')
            .filter("Recovery of deal " + control);
    };

    // The next night (the next day, the night moved to midnight in
    // Options): the deal is recovered from the host and stays complete.
    clock->set(QDateTime(today.addDays(1), QTime(12, 0)));
    program.host().clearRequests();
    nights.rounds = {typeAndOk({{"DPTBox", clerksTimeOfDay(QTime(0, 0))}})};
    printer_clicks::openOptions(form);
    ASSERT_TRUE(waitFor([&] { return nights.nights.size() == 1 && !QApplication::activeModalWidget(); }, 120000))
        << nights.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(requestsFor(program.host(), "RCVR", control), 1);
    EXPECT_EQ(stored("TransactionStatus"), "T");
    EXPECT_EQ(stored("OwnAddress1"), "5 ELM ST");
    EXPECT_EQ(stored("Own1LastName"), "DOE");
    EXPECT_EQ(nights.nights[0].title, "Daily Processing Complete") << nights.nights[0].failures.toStdString();
    EXPECT_FALSE(nights.nights[0].notes.contains(control)) << nights.nights[0].notes.toStdString();

    // The night after: complete still.
    clock->set(QDateTime(today.addDays(2), QTime(12, 0)));
    nights.rounds = {typeAndOk({})};
    printer_clicks::openOptions(form);
    ASSERT_TRUE(waitFor([&] { return nights.nights.size() == 2 && !QApplication::activeModalWidget(); }, 120000))
        << nights.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(stored("TransactionStatus"), "T");
    EXPECT_EQ(nights.nights[1].title, "Daily Processing Complete") << nights.nights[1].failures.toStdString();
    EXPECT_FALSE(nights.nights[1].notes.contains(control)) << nights.nights[1].notes.toStdString();
    // Host and station agree about the owner: no night logged an error of it.
    EXPECT_EQ(recoveryErrors(), QStringList()) << recoveryErrors().join('\n').toStdString();

    // Another station corrects the deal that day: the host holds it pending,
    // as that station's correction leaves it. The night that recovers it
    // names the deal and what changed.
    std::optional<HostDealRecord> held = program.host().store().deal(account, control);
    ASSERT_TRUE(held);
    held->state = "P";
    held->date = plat::clock().now().toUTC();
    program.host().store().putDeal(*held);
    clock->set(QDateTime(today.addDays(3), QTime(12, 0)));
    nights.rounds = {typeAndOk({})};
    printer_clicks::openOptions(form);
    ASSERT_TRUE(waitFor([&] { return nights.nights.size() == 3 && !QApplication::activeModalWidget(); }, 120000))
        << nights.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(stored("TransactionStatus"), "P");
    EXPECT_EQ(nights.nights[2].title, "Daily Processing Complete") << nights.nights[2].failures.toStdString();
    EXPECT_TRUE(nights.nights[2].notes.contains(ActiveCompany->Name1 + " - Host Communications: Deal " + control +
                                                " was Complete at this station and is now Pending by the host's "
                                                "record."))
        << nights.nights[2].notes.toStdString();
}

namespace {

// A company of type `compType` set up from nothing on a station that posts
// to ADP: it has no dealer-system settings, so the night posts nothing for
// it and says so once, in words the clerk can act on; the night ends as
// complete, and the demonstration company's posting is the same as ever.
// The next night says it again, as long as the company has no settings.
// Once its settings are filled in, a night with nothing to post for it ends
// as complete without its posting templates.
void nightsOfACompanyWithoutSettings(const QString& compType, const QString& name, const QString& code) {
    NightClerk nights;
    const InstalledDailyProcessing nightlyRun;
    plat::ScopedFixedClock clock(fixture_dates::shippedStickersDay());
    const QDate today = fixture_dates::fromToday(0);
    RunningProgram program;
    storeNextNightlyRun(tonightsRun());
    ConfigIniFile()->WriteValue("LastDateProcessed", QDateTime(today.addDays(-1), QTime(0, 0)), ivDateTime,
                                TGlobal::StationSection());
    ASSERT_TRUE(program.startAfter([&] {
        // A company set up from nothing, as the maintenance view sets one up.
        TCompany lookup(false);
        const int id = lookup.NextFreeId();
        QDir().mkpath(TCompany::FolderOf(id));
        TGenTable::CreateNewCompanyTables(TCompany::FolderOf(id));
        db::Table companies(AppPaths->DataDir, "Company");
        companies.open();
        companies.append();
        companies["CompanyId"].setAsInteger(id);
        companies["Name1"].setAsString(name);
        companies["QELCode"].setAsString(code);
        companies["CompType"].setAsString(compType);
        companies.post();
    })) << nights.clerk.boxes.join('|').toStdString();
    program.host().ensureCompanyClerks(code);
    // The clerk works in the new company: its log-on opens its tables.
    pickCompanyInOpenedList(program.form().CompanyCombo, name);
    ASSERT_TRUE(waitFor([&code] { return ActiveCompany->QELCode.trimmed() == code; }))
        << nights.clerk.boxes.join('|').toStdString();
    // The next day's start opens it: the company the clerk last logged on to.
    program.stop();
    ASSERT_TRUE(program.start()) << nights.clerk.boxes.join('|').toStdString();
    ASSERT_EQ(ActiveCompany->QELCode.trimmed(), code);
    TMainForm& form = program.form();

    nights.rounds = {typeAndOk({{"DPTBox", clerksTimeOfDay(QTime(0, 0))}})};
    printer_clicks::openOptions(form);
    ASSERT_TRUE(waitFor([&] { return nights.nights.size() == 1 && !QApplication::activeModalWidget(); }, 120000))
        << nights.clerk.boxes.join('|').toStdString();
    const QString said =
        name +
        " - Accounting Interface: not posted: its ADP settings are not filled in (User ID, Login Password, Host "
        "DMS IP Address and Group Name). Enter them in Tools, Options, ADP Accounting, while " +
        name + " is the active company.";
    EXPECT_EQ(nights.nights[0].title, "Daily Processing Complete");
    EXPECT_EQ(nights.nights[0].failures, "") << nights.nights[0].failures.toStdString();
    EXPECT_EQ(nights.nights[0].notes.count(said), 1) << nights.nights[0].notes.toStdString();
    EXPECT_EQ(nights.nights[0].notes.count(name), 2) << nights.nights[0].notes.toStdString();
    // The demonstration company is posted as ever (it has nothing to post).
    EXPECT_TRUE(nights.nights[0].notes.contains("Demo Motors - Accounting Interface: nothing posted."))
        << nights.nights[0].notes.toStdString();
    const QString log = QString::fromLatin1(testing_support::readFile(AppPaths->LogsDir + "OvrNight.Log"));
    EXPECT_EQ(log.count(said), 1) << log.toStdString();
    EXPECT_FALSE(log.contains("No posting templates are on file for company " + code)) << log.toStdString();

    // The next night, the company still without its settings: said again,
    // once, and nothing failed.
    clock->set(QDateTime(today.addDays(1), QTime(12, 0)));
    nights.rounds = {typeAndOk({{"DPTBox", clerksTimeOfDay(QTime(0, 0))}})};
    printer_clicks::openOptions(form);
    ASSERT_TRUE(waitFor([&] { return nights.nights.size() == 2 && !QApplication::activeModalWidget(); }, 120000))
        << nights.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(nights.nights[1].title, "Daily Processing Complete");
    EXPECT_EQ(nights.nights[1].failures, "") << nights.nights[1].failures.toStdString();
    EXPECT_EQ(nights.nights[1].notes.count(said), 1) << nights.nights[1].notes.toStdString();

    // The company's settings filled in, as the options page stores them, and
    // no posting templates: a night with nothing to post for it posts
    // nothing and ends as complete, not failed for the templates.
    db::Database::atPath(ActiveCompany->Folder)
        .execSql("update AdpAcctgIntrfc set UserID = 'POSTER', LoginPassword = 'SECRET', HostDmsIpAddress = "
                 "'127.0.0.1', GroupName = 'ACCTG', PostingTrigger = 'O', Enabled = 1");
    clock->set(QDateTime(today.addDays(2), QTime(12, 0)));
    nights.rounds = {typeAndOk({{"DPTBox", clerksTimeOfDay(QTime(0, 0))}})};
    printer_clicks::openOptions(form);
    ASSERT_TRUE(waitFor([&] { return nights.nights.size() == 3 && !QApplication::activeModalWidget(); }, 120000))
        << nights.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(nights.nights[2].title, "Daily Processing Complete") << nights.nights[2].failures.toStdString();
    EXPECT_EQ(nights.nights[2].failures, "") << nights.nights[2].failures.toStdString();
    EXPECT_TRUE(nights.nights[2].notes.contains(name + " - Accounting Interface: nothing posted."))
        << nights.nights[2].notes.toStdString();
    EXPECT_FALSE(QString::fromLatin1(testing_support::readFile(AppPaths->LogsDir + "OvrNight.Log"))
                     .contains("No posting templates are on file for company " + code));
}

} // namespace

TEST(NightRecoveriesInTheProgram, ACompanyWithoutDealerSystemSettingsIsNotPostedAndTheNightSaysSo) {
    nightsOfACompanyWithoutSettings("D", "SECOND MOTORS", "QEL00077");
}

// A salvage company set up from nothing posts nothing to a dealer system:
// its nights end as complete, not failed for the posting templates it has
// none of.
TEST(NightRecoveriesInTheProgram, ASalvageCompanySetUpFromNothingIsNotPostedAndItsNightsEndComplete) {
    nightsOfACompanyWithoutSettings("S", "HARBOR SALVAGE", "QEL00078");
}
