// Two stations on one data root, each a program of its own: this test
// program is the first station ("ONE"); the second ("TWO") is a second
// process of it on the same data root and the same host stand-in. What
// belongs to a station stays its own: the answers of a station without a
// printer, its "PDF file" folder and the printer of each slot; its type and
// its nightly schedule, so each station runs its own night at its own time,
// while what a night does once per company is done once.
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TCompany.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/standin/InventoryStateRecords.h"
#include "host/workflow/reglist/RegListRules.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "printing/printers/TdlgPrintWithoutPrinter.h"
#include "shell/daily/TDailyJournal.h"
#include "shell/daily/TOvernightForm.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/ListClicks.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/program/InstalledDailyProcessing.h"
#include "tests/shell/program/PrinterChoiceClicks.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::ScopedStation;
using testing_support::waitFor;

namespace {

const char* const kStationsOtherCommon = "PLOVAN_STATIONS_OTHER_COMMON";
const char* const kStationsOtherWork = "PLOVAN_STATIONS_OTHER_WORK";     // "printers", "prompt" or "night"
const char* const kStationsOtherFolder = "PLOVAN_STATIONS_OTHER_FOLDER"; // its "PDF file" folder

// The second station does `work` on the data root of `common`; its output.
QString secondStationWorks(const QString& common, const QString& work, const QString& folder = QString()) {
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kStationsOtherCommon, common);
    env.insert(kStationsOtherWork, work);
    env.insert(kStationsOtherFolder, folder);
    env.insert("PLOVAN_STATION", "TWO");
    other.setProcessEnvironment(env);
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=StationsOnOneRootOtherStation.*"});
    if (!other.waitForStarted(10000))
        return QStringLiteral("(the second station did not start)");
    if (!waitFor([&] { return other.state() == QProcess::NotRunning; }, 300000)) {
        other.kill();
        other.waitForFinished(10000);
        return "(the second station did not end within 300 s) " + QString::fromLocal8Bit(other.readAll());
    }
    const QString out = QString::fromLocal8Bit(other.readAll());
    return other.exitCode() == 0 && out.contains("[  PASSED  ] 1 test") ? out : "(failed) " + out;
}

// The value after "<key>:" on a line of the second station's output.
QString secondStationSaid(const QString& out, const QString& key) {
    const qsizetype at = out.indexOf(key + ":");
    return at < 0 ? QString() : out.mid(at + key.size() + 1).section(u'\n', 0, 0);
}

// True once the temporary tag of the deal went to a printer of the station.
bool stationsTagPrinted(RunningProgram& program, const QString& control) {
    for (const auto& recorded : program.printers().jobs())
        if (recorded.job.title == "60-Day Temp Tag " + control)
            return true;
    return false;
}

QStringList stationsPdfsIn(const QString& folder) { return QDir(folder).entryList({"*.pdf"}, QDir::Files, QDir::Name); }

// A 60-day deal of a new car pended for the title office, ready to send
// again.
void addStationsSixtyDayDeal(const QString& control) {
    RunningProgram::addDeal({{"Control", control},        {"StateCode", "MD01"},       {"TransactionStatus", "V"},
                             {"TransType", "PEND"},       {"PlateTagCode", "X"},       {"RegMonths", "24"},
                             {"VehEmptyWeight", "3200"},  {"VehVIN", "2T1BURHE0JC012345"},
                             {"VehYear", "2018"},         {"VehMake", "TOYT"},         {"VehType", "P"},
                             {"Lease2Character", "BLK"},  {"Own1Type", "I"},           {"OwnNames", "1"},
                             {"Own1LastName", "BELL"},    {"Own1FirstName", "JANE"},   {"OwnAddress1", "5 ELM ST"},
                             {"OwnCity", "TOWSON"},       {"OwnState", "MD"},          {"OwnZIP", "21204"},
                             {"LienNames", "N"},          {"Own1TimeState", "MD"},     {"LeaseMailState", "MD"},
                             {"PlateExpDate", fixture_dates::storedSixtyDayExpiry()},
                             {"NotaryDate", fixture_dates::storedTagDelivery()}});
}

// The deal sent from a fresh registration list: its row clicked, Alt+T;
// true once the host made it a registration.
bool sendStationsDeal(RunningProgram& program, const QString& control) {
    TfrmReglist* list = program.freshRegistrationList();
    if (!list)
        return false;
    QTreeView* view = list->lvRegListGrid;
    if (!clicks::clickRowShowing(view, rcControl, control) || !clicks::clickToFocus(view))
        return false;
    pressAsClerk(view, Qt::Key_T, Qt::AltModifier);
    return testing_support::waitForStep(
        control.toStdString() + " sent by Alt+T and made a registration",
        [control] { return RunningProgram::regt(control, "TransType") == "REGT"; },
        [control] { return "TransType " + RunningProgram::regt(control, "TransType").toStdString(); }, 60000);
}

// The question of a station without a printer, answered by the clerk's keys
// and clicks: the proposals kept ("<choice>,...|<folder>"), the reports and
// the temporary tags sent to PDF files ("W"), the folder typed, OK.
struct StationsPrinterQuestion {
    QString folder;
    QStringList asked;
    QPointer<QWidget> answering;
    bool operator()(QWidget* modal) {
        auto* question = qobject_cast<TdlgPrintWithoutPrinter*>(modal);
        if (!question)
            return false;
        if (answering == question)
            return true;
        answering = question;
        QStringList proposed;
        for (QComboBox* box : question->cbxOutputs)
            proposed << box->objectName() + "=" + box->currentText();
        asked << proposed.join(',') + "|" + question->edtPdfFolder->text();
        for (QComboBox* box : question->cbxOutputs)
            if (box->objectName() == "cbxSlot1" || box->objectName() == "cbxSlot5") {
                clicks::clickToFocus(box);
                pressAsClerk(box, Qt::Key_W);
            }
        ProgramClerk::typeIn(question->edtPdfFolder, folder, false);
        QTimer::singleShot(0, question, [question] { clicks::clickButton(question->btnOK); });
        return true;
    }
};

// The Daily Maintenance window closed with Close once it is done; its
// final title kept.
struct StationsNightlyWindow {
    QStringList titles;
    bool operator()(QWidget* modal) {
        auto* nightly = dynamic_cast<TOvernightForm*>(modal);
        if (!nightly)
            return false;
        if (!nightly->CloseBtn->isEnabled())
            return true;
        titles << nightly->TitleLabel->text();
        clicks::clickButton(nightly->CloseBtn);
        return true;
    }
};

QString stationsItemStatus(const QString& serial) {
    return db::Database::inventory().scalar("select IvStat from IvDetail where IvSerial = ?", {serial}).toString();
}

} // namespace

// The second station: run only by the tests below, in a process of its own.
TEST(StationsOnOneRootOtherStation, Works) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    const QString common = qEnvironmentVariable(kStationsOtherCommon);
    if (common.isEmpty())
        GTEST_SKIP() << "started only as the second station";
    const QString work = qEnvironmentVariable(kStationsOtherWork);
    StationsPrinterQuestion question{qEnvironmentVariable(kStationsOtherFolder)};
    StationsNightlyWindow nightly;
    printer_clicks::OptionsAnswer options;
    QStringList committed;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        return options(modal) || question(modal) || nightly(modal) || ProgramClerk::SendAll(modal, boxes) ||
               ProgramClerk::CommitHostAnswer(modal, committed);
    });
    const InstalledDailyProcessing nightlyRun;
    RunningProgram program(RunningProgram::SharedRoot{common}); // no printer at all
    if (work == "prompt") {
        // A station with a tag printer sends a 60-day deal; what it was
        // asked before the tag printed.
        program.printers().addPrinter("Tags", {{"Manual", 4}});
        program.printers().setDefaultPrinter("Tags");
        ASSERT_TRUE(program.start()) << clerk.boxes.join('|').toStdString();
        addStationsSixtyDayDeal("X0000002");
        ASSERT_TRUE(sendStationsDeal(program, "X0000002")) << clerk.boxes.join('|').toStdString();
        ASSERT_TRUE(waitFor([&] { return stationsTagPrinted(program, "X0000002"); }, 60000))
            << clerk.boxes.join('|').toStdString();
        printf("PROMPTED:%s\n", qPrintable(clerk.boxes.filter("Insert Temp Tag #").join('#')));
        return;
    }
    if (work == "night") {
        // A central title clerk's station: so its own configuration says.
        TGlobal().SetStationType(2);
        ASSERT_TRUE(program.start()) << clerk.boxes.join('|').toStdString();
        ASSERT_TRUE(waitFor([&] { return !nightly.titles.isEmpty(); }, 240000)) << clerk.boxes.join('|').toStdString();
        printf("NIGHT:%s\n", qPrintable(nightly.titles.join('|')));
        return;
    }
    ASSERT_TRUE(program.start()) << clerk.boxes.join('|').toStdString();
    PdfFilePrinter::ForgetRunFolder();
    addStationsSixtyDayDeal("X0000002");
    ASSERT_TRUE(sendStationsDeal(program, "X0000002")) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return stationsPdfsIn(question.folder).size() >= 2; }, 60000))
        << clerk.boxes.join('|').toStdString();
    // Its own temporary tags to "PDF file", by clicks in the options.
    options.printerSlots = {5};
    options.printer = PdfFilePrinter::Name;
    printer_clicks::openOptions(program.form());
    ASSERT_EQ(options.answered, 1);
    ASSERT_EQ(options.failed, 0);
    printf("ASKED:%s\n", qPrintable(question.asked.join('#')));
    printf("SLOT5:%s\n", qPrintable(TWOXPrinterSetting(5).PrinterName()));
    PdfFilePrinter::ForgetRunFolder();
}

// Station ONE's current printer is a card printer; its reports go to "PDF
// file", picked in the options, and their folder is asked once. Station
// TWO, without any printer, sends its own 60-day deal: it is asked its own
// question of a station without a printer - nothing proposed from ONE's
// folder - and writes its pull ticket and tag into its own folder; it then
// sets its temporary tags to "PDF file" in the options. ONE's next deal, in
// a run of its own, writes its ticket into ONE's folder without asking and
// prints its tag on ONE's card printer.
TEST(StationsOnOneRootInTheProgram, EachStationIsAskedItsOwnQuestionAndKeepsItsPrinters) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    const ScopedStation one("ONE");
    QTemporaryDir out;
    const QString folderOne = out.filePath("one");
    const QString folderTwo = out.filePath("two");
    QDir().mkpath(folderOne);
    StationsPrinterQuestion question{folderOne};
    int folderQuestions = 0;
    printer_clicks::OptionsAnswer options;
    QStringList committed;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            ++folderQuestions;
            answerFolderQuestion(dialog, folderOne);
            return true;
        }
        return options(modal) || question(modal) || ProgramClerk::SendAll(modal, boxes) ||
               ProgramClerk::CommitHostAnswer(modal, committed);
    });
    RunningProgram program;
    program.printers().addPrinter("Cards", {{"Manual", 4}});
    program.printers().setDefaultPrinter("Cards");
    ASSERT_TRUE(program.start());
    PdfFilePrinter::ForgetRunFolder();
    const auto cardJobs = [&program] {
        int n = 0;
        for (const auto& recorded : program.printers().jobs())
            n += recorded.job.printer == "Cards";
        return n;
    };
    options.printerSlots = {1};
    options.printer = PdfFilePrinter::Name;
    options.checks = {{"cbxPrintPullTicket", true}};
    printer_clicks::openOptions(program.form());
    ASSERT_EQ(options.answered, 1);
    ASSERT_EQ(options.failed, 0);

    addStationsSixtyDayDeal("X0000001");
    ASSERT_TRUE(sendStationsDeal(program, "X0000001")) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return stationsPdfsIn(folderOne).size() == 1 && cardJobs() == 1; }, 60000))
        << clerk.boxes.join('|').toStdString() << stationsPdfsIn(folderOne).join('|').toStdString();
    EXPECT_EQ(folderQuestions, 1);
    EXPECT_TRUE(question.asked.isEmpty()) << question.asked.join('#').toStdString();

    const QString said = secondStationWorks(program.root(), "printers", folderTwo);
    ASSERT_FALSE(said.startsWith("(")) << said.toStdString();
    EXPECT_EQ(secondStationSaid(said, "ASKED"),
              QString("cbxSlot1=%1,cbxSlot2=%1,cbxSlot3=%1,cbxSlot4=%1,cbxSlot5=%1,cbxSlot6=%1|%2")
                  .arg(QString::fromLatin1(TdlgPrintWithoutPrinter::ScreenText), QDir::homePath()));
    EXPECT_EQ(secondStationSaid(said, "SLOT5"), "PDF file");
    const QStringList twoWrote = stationsPdfsIn(folderTwo);
    EXPECT_EQ(twoWrote.size(), 2) << twoWrote.join('|').toStdString();
    EXPECT_EQ(twoWrote.filter("X0000002").size(), 2) << twoWrote.join('|').toStdString();
    EXPECT_EQ(stationsPdfsIn(folderOne).size(), 1);

    // ONE again, in a new run of print-outs: its own folder and printers.
    PdfFilePrinter::ForgetRunFolder();
    addStationsSixtyDayDeal("X0000003");
    ASSERT_TRUE(sendStationsDeal(program, "X0000003")) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(waitFor([&] { return stationsPdfsIn(folderOne).size() == 2 && cardJobs() == 2; }, 60000))
        << stationsPdfsIn(folderOne).join('|').toStdString() << " " << cardJobs() << " "
        << stationsPdfsIn(folderTwo).join('|').toStdString();
    EXPECT_EQ(folderQuestions, 1);
    EXPECT_TRUE(question.asked.isEmpty());
    EXPECT_EQ(stationsPdfsIn(folderOne).filter("X0000003").size(), 1);
    EXPECT_EQ(stationsPdfsIn(folderTwo).size(), 2);
    EXPECT_EQ(TWOXPrinterSetting(1).PrinterName(), "PDF file");
    EXPECT_EQ(TWOXPrinterSetting(5).PrinterName(), "Cards");
    EXPECT_EQ(PdfFilePrinter::RememberedFolder(), QDir(folderOne).absolutePath());
    PdfFilePrinter::ForgetRunFolder();
}

// The prompt before a temporary tag prints, ticked as a version that kept
// one for every station left it: each station starts from it. Station ONE
// clears its own in the options by a click and sends its next deal without
// "Insert Temp Tag #"; station TWO, a process of its own, is still prompted
// before its tag prints, and ONE's next tag after that again is not.
TEST(StationsOnOneRootInTheProgram, EachStationKeepsItsOwnPromptBeforeATagPrints) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    const ScopedStation one("ONE");
    printer_clicks::OptionsAnswer options;
    QStringList committed;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        return options(modal) || ProgramClerk::SendAll(modal, boxes) ||
               ProgramClerk::CommitHostAnswer(modal, committed);
    });
    RunningProgram program;
    program.printers().addPrinter("Cards", {{"Manual", 4}});
    program.printers().setDefaultPrinter("Cards");
    // The prompt as that version left it: one for every station, none of
    // the station's own.
    ASSERT_TRUE(program.startAfter([] {
        ConfigIniFile()->DeleteKey(TGlobal::StationSection(), "TempTagPrinterPrompt");
        ConfigIniFile()->WriteValue("TempTagPrinterPrompt", true, ivBoolean);
    })) << clerk.boxes.join('|').toStdString();
    const auto promptsOf = [&clerk](const QString& control) {
        const QString plate = RunningProgram::regt(control, "Plate");
        return plate.isEmpty() ? -1 : int(clerk.boxes.filter("Insert Temp Tag #" + plate).size());
    };
    // The entry form closes itself once its one deal is sent and its tag
    // printed; until then the list it came from may not close, and the next
    // deal is sent from a fresh list.
    const auto sendAndPrint = [&](const QString& control) {
        addStationsSixtyDayDeal(control);
        return sendStationsDeal(program, control) &&
               testing_support::waitForStep(
                   "the temporary tag of " + control.toStdString() + " printed",
                   [&] { return stationsTagPrinted(program, control); }, 60000) &&
               testing_support::waitForStep("the entry window closed after sending " + control.toStdString(),
                                            [] { return RegEntryWindow::Instance() == nullptr; });
    };
    ASSERT_TRUE(sendAndPrint("X0000001")) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(promptsOf("X0000001"), 1) << clerk.boxes.join('|').toStdString();

    options.checks = {{"cbxPromptTempTagPrint", false}};
    printer_clicks::openOptions(program.form());
    ASSERT_EQ(options.answered, 1);
    ASSERT_EQ(options.failed, 0);
    ASSERT_TRUE(sendAndPrint("X0000003")) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(promptsOf("X0000003"), 0) << clerk.boxes.join('|').toStdString();

    const QString said = secondStationWorks(program.root(), "prompt");
    ASSERT_FALSE(said.startsWith("(")) << said.toStdString();
    EXPECT_TRUE(secondStationSaid(said, "PROMPTED").startsWith("Insert Temp Tag #")) << said.toStdString();

    ASSERT_TRUE(sendAndPrint("X0000004")) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(promptsOf("X0000004"), 0) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(ConfigIniFile()->ReadString("Station ONE", "TempTagPrinterPrompt", ""), "0");
    EXPECT_EQ(ConfigIniFile()->ReadString("APPLICATION", "TempTagPrinterPrompt", ""), "1");
    EXPECT_FALSE(ConfigIniFile()->KeyExists("Station TWO", "TempTagPrinterPrompt"));
}

// The data root as a version that kept one nightly schedule for every
// station left it, the night due. Station ONE (a single station) logs on and
// runs its night; station TWO, a central title clerk's station, logs on
// after it and runs its own, with its inventory synchronisation (a sticker
// the state's service reports missing comes in), passing over what ONE's
// run did for the company: the daily log holds both runs of the day and one
// company maintenance. Neither station's type nor schedule is the other's.
TEST(StationsOnOneRootInTheProgram, EachStationRunsItsOwnNightAndTheCompanysOnce) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    const ScopedStation one("ONE");
    StationsNightlyWindow nightly;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) { return nightly(modal); });
    const InstalledDailyProcessing nightlyRun;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(exitProgram(program.form()));
    program.stop();
    for (const char* key : {"NextDailyProcessingTime", "LastDateProcessed"})
        ConfigIniFile()->DeleteKey(TGlobal::StationSection(), key);
    ConfigIniFile()->WriteValue("NextDailyProcessingTime", plat::clock().now().addSecs(-60), ivDateTime);
    ConfigIniFile()->WriteValue("LastDateProcessed", QDateTime(plat::clock().today().addDays(-1), QTime(0, 0)),
                                ivDateTime);
    const QString serial =
        db::Database::inventory().scalar("select IvSerial from IvDetail where IvStat = 'A' order by IvSerial").toString();
    ASSERT_FALSE(serial.isEmpty());
    InventoryStateRecords::RecordChange(
        program.host().store(), "DEMO0001",
        InventoryStateRecords::InventoryChange{plat::clock().today(), "Missing", 1, serial, serial, "", "T1"});

    ASSERT_TRUE(program.start()) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return nightly.titles.size() == 1; }, 240000)) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(stationsItemStatus(serial), "A"); // a single station does not synchronise
    const QDateTime oneNext = Settings->NextDailyProcessingTime();
    EXPECT_GT(oneNext, plat::clock().now());

    const QString said = secondStationWorks(program.root(), "night");
    ASSERT_FALSE(said.startsWith("(")) << said.toStdString();
    EXPECT_TRUE(secondStationSaid(said, "NIGHT").startsWith("Daily Processing")) << said.toStdString();
    EXPECT_EQ(stationsItemStatus(serial), "M");
    const QString log = QString::fromLatin1(testing_support::readFile(AppPaths->LogsDir + "OvrNight.Log"));
    EXPECT_EQ(log.count("Start daily processing"), 2) << log.toStdString();
    EXPECT_TRUE(log.contains("Station: ONE") && log.contains("Station: TWO")) << log.toStdString();
    EXPECT_EQ(log.count("Doing Company Maintenance for Demo Motors"), 1) << log.toStdString();
    EXPECT_EQ(log.count("Doing initial database backup for Demo Motors"), 1) << log.toStdString();
    EXPECT_EQ(log.count("Synchronizing inventory with the state's service for Demo Motors"), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("Demo Motors - Data Maintenance: done earlier for this night")) << log.toStdString();
    // Each keeps its own.
    EXPECT_EQ(Settings->StationType(), 0);
    EXPECT_EQ(Settings->NextDailyProcessingTime(), oneNext);
    EXPECT_EQ(ConfigIniFile()->ReadString("Station TWO", "StationType", ""), "2");
    EXPECT_FALSE(ConfigIniFile()->KeyExists("APPLICATION", "StationType"));
    EXPECT_GT(ConfigIniFile()->ReadDateTime("Station TWO", "NextDailyProcessingTime", QDateTime()),
              plat::clock().now());
}
