// The nightly maintenance as the program runs it when it comes due: the
// program is started on the demonstration company, a deal is transmitted and
// the program closed; the schedule has passed when it starts again, so the
// log-on runs the daily maintenance unattended (archives, integrity check,
// host recoveries, bundle reports, purges, posting, image purge, reference
// data and ZIP codes from the host stand-in's published files). The data
// root is checked afterwards and Reports > Bundle shows the day. Pictures of
// the Daily Maintenance and Bundle windows are kept beside the test program
// (screens/).
#include "core/CommandTargets.h"
#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TCompany.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/dialogs/TfLienSelect.h"
#include "host/standin/HostStandIn.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "services/dms/AdpDmsStandIn.h"
#include "printing/printers/TdlgPrintWithoutPrinter.h"
#include "printing/engine/ReportPreview.h"
#include "shell/daily/ReferenceUpdates.h"
#include "shell/daily/TBundleForm.h"
#include "shell/daily/TDailyJournal.h"
#include "shell/daily/TDailyProcessing.h"
#include "shell/daily/TDailySteps.h"
#include "shell/mainwindow/TLoginForm.h"
#include "shell/mainwindow/TMainForm.h"
#include "shell/mainwindow/DailyProcessingInstall.h"
#include "shell/daily/TOvernightForm.h"
#include "shell/admin/maintenance/TfMaintEditors.h"
#include "shell/admin/maintenance/TfMaintView.h"
#include "shell/admin/options/TfOptions.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/shell/program/InstalledDailyProcessing.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ListRows.h"
#include "tests/shell/program/NightlySchedule.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/CommandKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <algorithm>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

namespace {

QString dailyScreenFile(const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder + QString("%1-%2.png").arg(name, QGuiApplication::platformName());
}

// The shared clerk, who besides closes the Daily Maintenance window once
// Close is enabled and the Bundle window once it has its days, by their
// buttons; a picture of each. The boxes that come up during the run are kept
// apart.
class DailyRunClerk : public ProgramClerk {
public:
    DailyRunClerk() : ProgramClerk([this](QWidget* modal, QStringList&) { return answer(modal); }) {
        beforeBox = [this](QMessageBox* box) {
            if (inRun_) boxesDuringRun << box->text();
        };
    }
    QStringList boxesDuringRun;
    int dailyWindows = 0;
    QStringList dailyMarks; // the visible status images of the closed window
    QStringList failedMarks; // those showing the red cross
    QString dailyTitle, dailySummary;
    QStringList bundleDays;
    int bundleWindows = 0;
    QString shotName = "daily-maintenance-run";
    // The lienholder the clerk double-clicks in the entry form's Lienholder
    // Selection and in the maintenance view's selection (by its lien code).
    QString lienToPick, lienSearch;
    bool lienPicked = false, lienSearched = false;
    // What the clerk does in the next owner, lienholder or insurer editor
    // that comes up (once); how many editors were worked so.
    std::function<void(TfRecordMaint*)> inEditor;
    int editorsWorked = 0;

private:
    // One round of events before a picture, so the window is laid out.
    bool settled(QWidget* w) {
        if (seen_ == w) return true;
        seen_ = w;
        return false;
    }
    // The start of the lienholder's name typed into the selection's search
    // box once the dialog holds the focus, then a double click on the row of
    // `lienToPick`; false while the dialog has no focus or does not list it.
    bool pickLienholder(QWidget* dialog, QTableWidget* grid) {
        if (lienPicked || !dialog->isAncestorOf(QApplication::focusWidget()))
            return false;
        if (!lienSearched) {
            lienSearched = true;
            typeAsClerk(QApplication::focusWidget(), lienSearch);
        }
        for (int r = 0; r < grid->rowCount(); ++r)
            if (QTableWidgetItem* code = grid->item(r, 0); code && code->text() == lienToPick) {
                lienPicked = true;
                const QPoint at = grid->visualItemRect(grid->item(r, 1)).center();
                // A double click as the mouse makes it: press, release, the
                // second press and its release.
                QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
                return true;
            }
        return false;
    }
    bool answer(QWidget* modal) {
        if (auto* select = dynamic_cast<TfLienSelect*>(modal)) {
            pickLienholder(select, select->grid);
            return true;
        }
        if (auto* select = dynamic_cast<TfMaintLienSelect*>(modal)) {
            if (pickLienholder(select, select->sgSelect))
                QTimer::singleShot(0, select, [select] { QTest::mouseClick(select->btnExit, Qt::LeftButton); });
            return true;
        }
        if (auto* editor = dynamic_cast<TfRecordMaint*>(modal)) {
            if (inEditor)
                QTimer::singleShot(0, editor, [this, editor, steps = std::exchange(inEditor, {})] {
                    steps(editor);
                    ++editorsWorked;
                });
            return true;
        }
        // The first day's transmit: Send All, the host's answer committed.
        QStringList transmitted;
        if (list_keys::answerTransmitDialogs(modal, transmitted)) return true;
        if (auto* daily = dynamic_cast<TOvernightForm*>(modal)) {
            inRun_ = true;
            if (!daily->CloseBtn->isEnabled() || !settled(daily)) return true;
            daily->grab().save(dailyScreenFile(shotName));
            dailyMarks.clear();
            failedMarks.clear();
            const QImage cross = daily->RedX->pixmap().toImage();
            for (int step = 0; step < TDailyProcessing::StepCount; ++step)
                for (int column = 1; column <= 7; ++column)
                    if (QLabel* image = daily->StatusImage(step, column); image && image->isVisible()) {
                        dailyMarks << QString("%1.%2").arg(step).arg(column);
                        if (image->pixmap().toImage() == cross)
                            failedMarks << QString("%1.%2").arg(step).arg(column);
                    }
            dailyTitle = daily->TitleLabel->text();
            dailySummary = daily->SummaryLabel->isVisible() ? daily->SummaryLabel->text() : QString();
            ++dailyWindows;
            inRun_ = false;
            seen_ = nullptr;
            QTest::mouseClick(daily->CloseBtn, Qt::LeftButton);
            return true;
        }
        if (auto* bundle = dynamic_cast<TBundleForm*>(modal)) {
            if (!settled(bundle)) return true;
            ++bundleWindows;
            bundleDays.clear();
            for (int row = 0; row < bundle->ReportList->count(); ++row)
                bundleDays << bundle->ReportList->item(row)->text();
            bundle->grab().save(dailyScreenFile("bundle-window"));
            seen_ = nullptr;
            QTest::mouseClick(bundle->ExitBtn, Qt::LeftButton);
            return true;
        }
        return false;
    }
    QWidget* seen_ = nullptr;
    bool inRun_ = false;
};

using testing_support::waitFor;

int dailyFreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A complete title deal, ready to send, that the stand-in host accepts,
// with a title fee to post.
void addDailyDeal(const QString& control) {
    const QList<std::pair<QString, QString>> values{
        {"Control", control},     {"StateCode", "MD01"},  {"TransactionStatus", "V"}, {"TransType", "REGT"},
        {"PlateTagCode", "N"},   {"RegMonths", "24"},    {"VehEmptyWeight", "3200"}, {"VehVIN", "2T1BURHE0JC012345"},
        {"VehYear", "2018"},      {"VehMake", "TOYT"},    {"VehType", "P"},           {"Own1Type", "I"},
        {"Own1LastName", "DOE"},  {"Own1FirstName", "JANE"}, {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},
        {"OwnState", "MD"},       {"OwnZIP", "21204"},    {"LienNames", "N"},         {"TitleFee", "100"},
        {"Lease2Character", "BLK"}, {"NotaryDate", plat::clock().today().toString("yyyyMMdd")}};
    db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
    regt.open();
    regt.append();
    for (const auto& [field, value] : values)
        regt[field].setAsString(value);
    regt.post();
}

db::Database& dailyCompany() { return db::Database::atPath(ActiveCompany->Folder); }
db::Database& tbls() { return db::Database::atPath(AppPaths->TblsDir); }
db::Database& dataDb() { return db::Database::atPath(AppPaths->DataDir); }

// Makes the folder at `path` `days` old by the program's clock and at least
// that old by the file system's (the time it gives a file made beside it, as
// the purge reads it): the purge deletes only what is old by both, and the
// file system's clock may run ahead of the program's fixed day. The probe's
// time is read through Qt, as the purge reads it: with the date moved by
// libfaketime, the times stat gives (those setEntryAge counts from) run
// apart from Qt's, so the two probes are not one.
void makeOld(const QString& path, int days) {
    const QString probe = QFileInfo(path).absolutePath() + "/.make-old-probe";
    testing_support::writeFile(probe, "x");
    const qint64 fileSystemAhead = plat::clock().now().secsTo(QFileInfo(probe).lastModified());
    QFile::remove(probe);
    ASSERT_TRUE(testing_support::setEntryAge(path, qint64(days) * 86400 + std::max<qint64>(0, fileSystemAhead)))
        << path.toStdString();
}

QString textOf(const QString& path) { return QString::fromLatin1(testing_support::readFile(path)); }

// Every field of the lienholder `code` as stored ("name=value" joined by
// "|"), but the row number the table gives each row it writes (a reinstall
// writes every row anew).
QString wholeLienRow(const QString& code) {
    db::Query q(dataDb());
    q.setSql("select * from Lien where LienCode = ?");
    q.setParam(0, code);
    q.open();
    QStringList values;
    for (int i = 0; !q.eof() && i < q.fieldCount(); ++i)
        if (q.field(i).name() != QLatin1String("ID"))
            values << q.field(i).name() + '=' + q.field(i).asString();
    return values.join('|');
}

// `row` with the field `name` given `value`.
QString withValue(const QString& row, const QString& name, const QString& value) {
    QStringList values = row.split('|');
    for (QString& v : values)
        if (v.section('=', 0, 0) == name)
            v = name + '=' + value;
    return values.join('|');
}

// The box of an editor clicked, emptied and `text` typed, as the clerk does.
void retype(QLineEdit* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton);
    pressAsClerk(box, Qt::Key_A, Qt::ControlModifier);
    typeAsClerk(box, text);
}

// The running program on a fresh data root whose dealer-system stand-in
// listens on a free port (the configuration store's setting, written before
// the program starts), the clerk and the program's daily run; every global
// set is undone afterwards.
class DailyRunInTheProgram : public ::testing::Test {
protected:
    void SetUp() override {
        clerk_ = std::make_unique<DailyRunClerk>();
        program_ = std::make_unique<RunningProgram>();
        ConfigIniFile()->WriteValue("AdpDmsStandInPort", dailyFreePort(), ivInteger);
        nightlyRun_ = std::make_unique<InstalledDailyProcessing>();
    }
    void TearDown() override {
        program_->stop();
        nightlyRun_.reset();
        program_.reset();
        clerk_.reset();
    }
    // The program started again on its data root, the clerk logged on.
    TMainForm& startProgram() {
        EXPECT_TRUE(program_->start()) << clerk_->boxes.join('|').toStdString();
        return program_->form();
    }
    // The program left by File, Exit.
    void leaveProgram() {
        EXPECT_TRUE(exitProgram(program_->form()));
        program_->stop();
        db::Database::closeAll();
    }
    // The first day: the station set up with its dealer system on `dmsPort`
    // (0: the demonstration's own, as it is set up) posting overnight, one
    // deal transmitted from the registration list by the clerk's clicks and
    // keys (its commit taken), the program closed.
    void firstDay(quint16 dmsPort) {
        startProgram();
        ASSERT_EQ(clerk_->dailyWindows, 0) << "not due on the first day";
        if (dmsPort != 0)
            dailyCompany().execSql("update AdpAcctgIntrfc set PortNumber = ?, PostingTrigger = 'O', Enabled = 1",
                                   {QString::number(dmsPort)});
        addDailyDeal("C0000101");
        const QString summary = list_keys::transmitByKeys(*program_, {"C0000101"});
        EXPECT_FALSE(summary.isEmpty()) << clerk_->boxes.join('|').toStdString();
        EXPECT_EQ(dailyCompany().scalar("select TransactionStatus from Regt").toString(), "T")
            << summary.toStdString() << " " << clerk_->boxes.join('|').toStdString();
        // The host's reply carries the transaction date the daily reports select on.
        EXPECT_EQ(dailyCompany().scalar("select Own2Character from Regt").toString(),
                  plat::clock().today().toString("yyyyMMdd"));
        leaveProgram();
    }

    const plat::ScopedFixedClock fixedToday_{fixture_dates::shippedStickersDay()};
    std::unique_ptr<DailyRunClerk> clerk_;
    std::unique_ptr<RunningProgram> program_;
    std::unique_ptr<InstalledDailyProcessing> nightlyRun_;
};

} // namespace

TEST_F(DailyRunInTheProgram, ADueRunMaintainsTheDataRootUnattendedAndBundleShowsTheDay) {
    DailyRunClerk& clerk = *clerk_;
    HostStandIn& host = program_->host();
    AdpDmsStandIn dms;
    ASSERT_TRUE(dms.listening());
    const QString today = plat::clock().today().toString("MM/dd/yyyy");
    const QString processDate = plat::clock().today().toString("yyyyMMdd");
    firstDay(dms.port());
    if (HasFatalFailure())
        return;

    // Overnight: the transfer service publishes reference data and ZIP codes;
    // the station's copies lack a make and a ZIP code; image folders age.
    QString error;
    ASSERT_TRUE(ReferenceUpdates::WriteSamplePublication(AppPaths->TblsDir, host.publishedFolder(), error))
        << error.toStdString();
    const int makes = tbls().scalar("select count(*) from Make").toInt();
    const int zips = tbls().scalar("select count(*) from ZipCity").toInt();
    ASSERT_GT(makes, 0);
    ASSERT_GT(zips, 0);
    tbls().execSql("delete from Make where DMVMakeCode = 'ACUR'");
    tbls().execSql("delete from ZipCity where ZipCode = '21204'");
    ASSERT_EQ(tbls().scalar("select count(*) from Make").toInt(), makes - 1);
    const QString lienCode = dataDb().scalar("select LienCode from Lien order by rowid limit 1").toString();
    ASSERT_FALSE(lienCode.isEmpty());
    dataDb().execSql("delete from Lien where LienCode = ?", {lienCode});
    // The dealer's own lienholder, kept in the private file, comes into the
    // reloaded table.
    ASSERT_EQ(dataDb().scalar("select count(*) from Lien where LienCode = '900001'").toInt(), 0);
    testing_support::writeFile(AppPaths->DataDir + "LienPriv.txt",
                               "Name@Address@City@State@Zip@LienCode@Private@Favorite\r\n"
                               "TOWSON FEDERAL CREDIT UNION@1 MAIN ST@TOWSON@MD@21204@900001@T@T\r\n");
    const QString images = AppPaths->DataRoot + "ImageData/";
    QDir().mkpath(images + "C0000050");
    QDir().mkpath(images + "C0000101");
    testing_support::writeFile(images + "C0000050/front.jpg", "old picture");
    // Past the 60 days the demonstration keeps files, by a day: the
    // program's clock stands still, so a folder exactly 60 days old is not.
    makeOld(images + "C0000050", 61);
    // Made today as the program counts days, whatever the file system's own
    // clock says.
    makeOld(images + "C0000101", 0);
    storeNextNightlyRun(plat::clock().now().addSecs(-60));
    const QDateTime scheduled = TGlobal().NextDailyProcessingTime(); // as stored

    // The next start: the log-on finds the run due and it runs unattended.
    TMainForm* form = &startProgram();
    ASSERT_TRUE(waitFor([&] { return clerk.dailyWindows == 1; }, 60000)) << clerk.boxes.join('|').toStdString();
    const QString log = textOf(AppPaths->LogsDir + "OvrNight.Log");
    EXPECT_TRUE(clerk.boxesDuringRun.isEmpty()) << clerk.boxesDuringRun.join('|').toStdString();
    EXPECT_FALSE(form->Daily().Failed()) << log.toStdString();

    // The schedule moved once, past now; the journal holds the success.
    EXPECT_GT(Settings->NextDailyProcessingTime(), plat::clock().now());
    EXPECT_EQ(Settings->LastDateProcessed().date(), plat::clock().today());
    TDailyJournal journal(TDailyJournal::FileIn(AppPaths->DataRoot));
    EXPECT_EQ(journal.Result(), "OK");
    EXPECT_TRUE(journal.SucceededFor(scheduled));
    // Every company succeeded: none is left marked to be skipped by a rerun.
    EXPECT_FALSE(ActiveCompany->GetOvernightDone());

    // Every step of the one company marked (the posting among them), none
    // failed.
    EXPECT_EQ(clerk.dailyMarks.size(), 8) << clerk.dailyMarks.join(' ').toStdString();
    EXPECT_TRUE(clerk.failedMarks.isEmpty()) << clerk.failedMarks.join(' ').toStdString();
    EXPECT_EQ(clerk.dailyTitle, "Daily Processing Complete");
    EXPECT_EQ(clerk.dailySummary, "");
    EXPECT_FALSE(log.contains("Daily processing failed")) << log.toStdString();
    for (const char* line : {"Doing initial database backup for Demo Motors", "Initial backup complete",
                             "Doing Company Maintenance for Demo Motors", "Running Bundle Reports for Demo Motors",
                             "Final backup complete", "Running Accounting Interface for Demo Motors",
                             "Purging inquiry records greater than 30 days old from ",
                             "Purging files more than 60 days old from ", "Purging image data - End"})
        EXPECT_TRUE(log.contains(QLatin1String(line))) << line << "\n" << log.toStdString();

    // Both archives of the day, the posting sent once, the old images gone.
    EXPECT_TRUE(QFileInfo::exists(ActiveCompany->Folder + "/Backup/" + processDate + "pre.zip"));
    EXPECT_TRUE(QFileInfo::exists(ActiveCompany->Folder + "/Backup/" + processDate + "post.zip"));
    EXPECT_EQ(dailyCompany().scalar("select count(*) from AIPostStatus where VoucherDate = ?", {today}).toInt(), 1);
    EXPECT_EQ(dms.Kept().size(), 1);
    EXPECT_FALSE(QDir(images + "C0000050").exists());
    EXPECT_TRUE(QDir(images + "C0000101").exists());

    // The reference tables refreshed from the published files.
    EXPECT_EQ(tbls().scalar("select FullName from Make where DMVMakeCode = 'ACUR'").toString(), "ACURA");
    EXPECT_EQ(tbls().scalar("select count(*) from Make").toInt(), makes);
    EXPECT_EQ(dataDb().scalar("select count(*) from Lien where LienCode = ?", {lienCode}).toInt(), 1);
    EXPECT_EQ(tbls().scalar("select count(*) from ZipCity").toInt(), zips);
    EXPECT_EQ(tbls().scalar("select count(*) from ZipCity where ZipCode = '21204'").toInt(), 1);
    const QString updates = textOf(AppPaths->LogsDir + "TableUpdate.Log") + log;
    EXPECT_TRUE(updates.contains(QString("Installed new Make table containing %1 rows.").arg(makes)))
        << updates.toStdString();
    EXPECT_TRUE(updates.contains("Installed the ZipCodes archive.")) << updates.toStdString();

    // The lienholder page of the maintenance view lists the private lienholder.
    typeCommandKey(*form, "actLienMaint");
    ASSERT_TRUE(waitFor([&] { return form->ChildWindow(ChildKind::MaintenanceView) != nullptr; }));
    auto* view = qobject_cast<TfMaintView*>(form->ChildWindow(ChildKind::MaintenanceView));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitFor([&] { return view->Page() == int(MaintPage::Lienholder) && !QApplication::activeModalWidget(); }));
    int listed = 0;
    for (int r = 0; r < view->lvMaint->model()->rowCount(); ++r)
        listed += list_rows::cellText(view->lvMaint, r, 0) == "900001";
    ASSERT_EQ(listed, 1);
    const int found = list_rows::rowWithText(view->lvMaint, "900001");
    EXPECT_EQ(list_rows::cellText(view->lvMaint, found, 1), "TOWSON FEDERAL CREDIT UNION");
    // The clerk scrolls to the row with the list's scroll bar and clicks it.
    ASSERT_TRUE(list_rows::clickRow(view->lvMaint, found));
    ASSERT_TRUE(waitFor([&] { return view->lvMaint->currentRow() == found; }));
    form->grab().save(dailyScreenFile("lienholders-after-daily-update"));

    // Reports > Bundle lists the day the run saved.
    typeCommandKey(*form, "actBundleReports");
    ASSERT_TRUE(waitFor([&] { return clerk.bundleWindows == 1; }));
    ASSERT_FALSE(clerk.bundleDays.isEmpty())
        << QDir(ActiveCompany->Folder + "/Printer").entryList(QDir::Files).join('|').toStdString() << "\n"
        << textOf(AppPaths->LogsDir + "Error.log").toStdString() << "\n"
        << dailyCompany().scalar("select group_concat(Control || ':' || TransactionStatus) from Regt").toString().toStdString();
    EXPECT_TRUE(clerk.bundleDays.first().contains(plat::clock().today().toString("MM/dd/yyyy")))
        << clerk.bundleDays.join('|').toStdString();

    leaveProgram();
}

// A lienholder made private by the clerk's double click in the entry form's
// Lienholder Selection, another in the maintenance view's selection; two
// more made private there are corrected in Lienholder Maintenance (APG's
// address "PO BOX 1176 STE 9"; FORD's address, and FORD taken off the
// private list), the view then left on the insurer page, whose closing
// writes no list of lienholders, and the program closed. The nightly run by
// the clock reinstalls the lienholder list from the published files: the
// private ones stay private with their rows as they were, the corrected
// ones are stored whole as the dealership left them, and every other
// lienholder is as the list has it. The clerk's next deal takes APG from
// Lienholder Selection with the dealership's address.
TEST_F(DailyRunInTheProgram, LienholdersMadePrivateInTheSelectionsStayPrivateAfterTheNightlyReinstall) {
    DailyRunClerk& clerk = *clerk_;
    clerk.shotName = "daily-maintenance-private-lienholders";
    HostStandIn& host = program_->host();
    TMainForm* form = &startProgram();
    if (HasFatalFailure())
        return;
    const auto lienRow = [](const QString& code) {
        return dataDb()
            .scalar("select Name || '|' || Address || '|' || City || '|' || Zip || '|' || coalesce(Private, 0) "
                    "from Lien where LienCode = ?",
                    {code})
            .toString();
    };
    const QString picked = lienRow("100101"), selected = lienRow("100103");
    ASSERT_TRUE(picked.endsWith("|0") && selected.endsWith("|0")) << picked.toStdString() << selected.toStdString();

    // On a deal's lien page the clerk picks ALLY BANK in Lienholder Selection.
    RunningProgram::addDeal({{"Control", "L0000001"}, {"TransactionStatus", "I"}, {"TransType", "REGT"},
                             {"PlateTagCode", "N"}, {"Own1Type", "I"}, {"OwnNames", "1"}});
    RegEntryWindow* entry = entry_keys::openDeals(*program_, {"L0000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    entry_keys::typeKeys(entry, FieldId::mcbLienNames, "1");
    entry_keys::showField(entry, FieldId::btnLien1Dlg);
    auto* pick = qobject_cast<QPushButton*>(entry->binder().widget(FieldId::btnLien1Dlg));
    if (!pick)
        pick = entry->findChild<QPushButton*>("btnLien1Dlg");
    ASSERT_TRUE(pick && pick->isVisible() && pick->isEnabled())
        << (pick ? "shown " + std::to_string(pick->isVisible()) + " enabled " + std::to_string(pick->isEnabled())
                 : std::string("no button"));
    clerk.lienToPick = "100101";
    clerk.lienSearch = "ALLY";
    entry_keys::focus(entry, pick);
    pressAsClerk(pick, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return entry->session().model().text(FieldId::edLien1LienId) == "100101"; }))
        << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(entry_keys::exitDeal(entry));

    // In Maintenance > Lien, Select: the clerk double-clicks AMERICAN HONDA
    // FINANCE CORP; then goes on to the insurers.
    clerk.lienToPick = "100103";
    clerk.lienPicked = false;
    typeCommandKey(*form, "actLienMaint");
    TfMaintView* view = nullptr;
    ASSERT_TRUE(waitFor([&] {
        view = qobject_cast<TfMaintView*>(form->ChildWindow(ChildKind::MaintenanceView));
        return view && view->Page() == int(MaintPage::Lienholder) && !QApplication::activeModalWidget();
    }));
    QToolBar* tools = view->findChild<QToolBar*>();
    QTest::mouseClick(tools->widgetForAction(view->tbSelect), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return clerk.lienPicked && !QApplication::activeModalWidget(); }))
        << clerk.boxes.join('|').toStdString();

    // Then APG FEDERAL CREDIT UNION and FORD MOTOR CREDIT, each found by
    // the start of its name in the selection and double-clicked; opened
    // from the page in Lienholder Maintenance, APG's address is corrected,
    // FORD's too and it is taken off the private list ("Lien Shown"
    // cleared); Exit saves each.
    const auto selectInView = [&](const QString& code, const QString& search) {
        clerk.lienToPick = code;
        clerk.lienSearch = search;
        clerk.lienPicked = clerk.lienSearched = false;
        QTest::mouseClick(tools->widgetForAction(view->tbSelect), Qt::LeftButton);
        return testing_support::waitForStep(
            "the lienholder " + code.toStdString() + " picked in the selection",
            [&] { return clerk.lienPicked && !QApplication::activeModalWidget(); });
    };
    const auto editInView = [&](const QString& code, std::function<void(TfRecordMaint*)> steps) {
        const int before = clerk.editorsWorked;
        clerk.inEditor = std::move(steps);
        const int row = list_rows::rowWithText(view->lvMaint, code);
        if (row < 0 || !list_rows::clickRow(view->lvMaint, row))
            return false;
        QTest::mouseDClick(view->lvMaint->viewport(), Qt::LeftButton, {}, list_rows::rowRect(view->lvMaint, row).center());
        return testing_support::waitForStep(
            "the editor of " + code.toStdString() + " worked and left",
            [&] { return clerk.editorsWorked > before && !QApplication::activeModalWidget(); }, 60000);
    };
    ASSERT_TRUE(selectInView("100126", "APG")) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(selectInView("100104", "FORD")) << clerk.boxes.join('|').toStdString();
    const QString apg = wholeLienRow("100126"), ford = wholeLienRow("100104");
    ASSERT_TRUE(editInView("100126", [](TfRecordMaint* editor) {
        retype(editor->Edit("Address"), "PO BOX 1176 STE 9");
        QTest::mouseClick(editor->tlbExit, Qt::LeftButton);
    })) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(editInView("100104", [](TfRecordMaint* editor) {
        retype(editor->Edit("Address"), "PO BOX 105704 DEPT 7");
        clicks::clickButton(editor->ckbLienShown);
        QTest::mouseClick(editor->tlbExit, Qt::LeftButton);
    })) << clerk.boxes.join('|').toStdString();
    const QString correctedApg = wholeLienRow("100126"), correctedFord = wholeLienRow("100104");
    EXPECT_EQ(correctedApg, withValue(withValue(apg, "Address", "PO BOX 1176 STE 9"), "UserChanged", "Y"));
    EXPECT_EQ(correctedFord, withValue(withValue(withValue(ford, "Address", "PO BOX 105704 DEPT 7"), "UserChanged",
                                                 "Y"),
                                       "Private", "False"));

    clicks::activate(form);
    QTest::keyClick(form->windowHandle(), Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return view->Page() == int(MaintPage::Insurance); }));
    EXPECT_EQ(lienRow("100101"), picked.chopped(1) + "1");
    EXPECT_EQ(lienRow("100103"), selected.chopped(1) + "1");
    leaveProgram();

    // Overnight the transfer service publishes the state's lienholder list.
    QString error;
    ASSERT_TRUE(ReferenceUpdates::WriteSamplePublication(AppPaths->TblsDir, host.publishedFolder(), error))
        << error.toStdString();
    storeNextNightlyRun(plat::clock().now().addSecs(-60));
    form = &startProgram();
    ASSERT_TRUE(waitFor([&] { return clerk.dailyWindows == 1; }, 60000)) << clerk.boxes.join('|').toStdString();
    const QString updates = textOf(AppPaths->LogsDir + "TableUpdate.Log") + textOf(AppPaths->LogsDir + "OvrNight.Log");
    EXPECT_TRUE(updates.contains("Lien")) << updates.toStdString();
    EXPECT_EQ(lienRow("100101"), picked.chopped(1) + "1") << "made private in Lienholder Selection";
    EXPECT_EQ(lienRow("100103"), selected.chopped(1) + "1") << "made private in the maintenance selection";
    // The corrected lienholders are the dealership's, as it left them.
    EXPECT_EQ(wholeLienRow("100126"), correctedApg);
    EXPECT_EQ(wholeLienRow("100104"), correctedFord) << "taken off the private list";
    EXPECT_EQ(dataDb().scalar("select count(*) from Lien where Private = 1").toInt(), 3);

    // The clerk's next deal takes APG from Lienholder Selection: the
    // dealership's address goes on the deal.
    RunningProgram::addDeal({{"Control", "L0000002"}, {"TransactionStatus", "I"}, {"TransType", "REGT"},
                             {"PlateTagCode", "N"}, {"Own1Type", "I"}, {"OwnNames", "1"}});
    entry = entry_keys::openDeals(*program_, {"L0000002"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    entry_keys::typeKeys(entry, FieldId::mcbLienNames, "1");
    entry_keys::showField(entry, FieldId::btnLien1Dlg);
    pick = entry->findChild<QPushButton*>("btnLien1Dlg");
    ASSERT_TRUE(pick && pick->isVisible() && pick->isEnabled());
    clerk.lienToPick = "100126";
    clerk.lienSearch = "APG";
    clerk.lienPicked = clerk.lienSearched = false;
    entry_keys::focus(entry, pick);
    pressAsClerk(pick, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return entry->session().model().text(FieldId::edLien1LienId) == "100126"; }))
        << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(dailyCompany().scalar("select Lien1Address from Regt where Control = 'L0000002'").toString(),
              "PO BOX 1176 STE 9");
    leaveProgram();
}

// The nightly run whose posting fails (the dealer system does not answer):
// the Accounting Interface row shows the red cross, the summary names the
// step and the reason, and the title does not say "Complete"; the company's
// other steps and the schedule go on, and no box stops the run.
TEST_F(DailyRunInTheProgram, AFailedPostingIsShownFailedWithItsReason) {
    DailyRunClerk& clerk = *clerk_;
    clerk.shotName = "daily-maintenance-posting-failed";
    const QString today = plat::clock().today().toString("MM/dd/yyyy");
    // Nobody listens on the dealer system's port.
    firstDay(quint16(dailyFreePort()));
    if (HasFatalFailure())
        return;
    storeNextNightlyRun(plat::clock().now().addSecs(-60));

    TMainForm* form = &startProgram();
    ASSERT_TRUE(waitFor([&] { return clerk.dailyWindows == 1; }, 60000)) << clerk.boxes.join('|').toStdString();
    const QString log = textOf(AppPaths->LogsDir + "OvrNight.Log");
    EXPECT_TRUE(clerk.boxesDuringRun.isEmpty()) << clerk.boxesDuringRun.join('|').toStdString();
    EXPECT_EQ(clerk.dailyTitle, "Daily Processing Finished With Errors");
    EXPECT_EQ(clerk.failedMarks, QStringList{"7.1"}) << clerk.dailyMarks.join(' ').toStdString();
    EXPECT_EQ(clerk.dailyMarks.size(), 8);
    EXPECT_TRUE(clerk.dailySummary.startsWith("Failed:\nDemo Motors - Accounting Interface: "))
        << clerk.dailySummary.toStdString();
    EXPECT_TRUE(clerk.dailySummary.contains("Invalid Accounting Interface Group or IP Address"))
        << clerk.dailySummary.toStdString() << "\n" << log.toStdString();
    EXPECT_TRUE(clerk.dailySummary.contains(QString("Post %1 from the Accounting List").arg(today)))
        << clerk.dailySummary.toStdString();
    // The run's other work stands: the schedule moved on, functions stay on.
    EXPECT_FALSE(form->Daily().Failed());
    EXPECT_GT(Settings->NextDailyProcessingTime(), plat::clock().now());
    EXPECT_TRUE(log.contains("Daily Processing Finished With Errors: 1 step(s) failed")) << log.toStdString();

    leaveProgram();
}

// The demonstration started once with --demo-company (a deal transmitted),
// then plainly on the next start, as on the days after: the night's run, due
// by the clock, posts the day to the demonstration's own stand-in dealer
// system, which comes up when the posting needs it, the company's settings
// following the port it listens on.
TEST_F(DailyRunInTheProgram, ThePlainlyStartedDemonstrationPostsItsDayAtNight) {
    DailyRunClerk& clerk = *clerk_;
    clerk.shotName = "daily-maintenance-plain-demo";
    const QString today = plat::clock().today().toString("MM/dd/yyyy");
    firstDay(0);
    if (HasFatalFailure())
        return;
    storeNextNightlyRun(plat::clock().now().addSecs(-60));

    program_->demoCompanyArgument = false;
    startProgram();
    ASSERT_TRUE(waitFor([&] { return clerk.dailyWindows == 1; }, 60000)) << clerk.boxes.join('|').toStdString();
    const QString log = textOf(AppPaths->LogsDir + "OvrNight.Log");
    EXPECT_TRUE(clerk.failedMarks.isEmpty()) << clerk.failedMarks.join(' ').toStdString() << "\n" << log.toStdString();
    EXPECT_EQ(clerk.dailyTitle, "Daily Processing Complete") << clerk.dailySummary.toStdString();
    EXPECT_EQ(dailyCompany().scalar("select Status from AIPostStatus where VoucherDate = ?", {today}).toString(),
              "Posted to WIP")
        << log.toStdString();
    const int port = ConfigIniFile()->ReadValue("AdpDmsStandInPort", ivInteger, 0, QString()).toInt();
    EXPECT_EQ(dailyCompany().scalar("select PortNumber from AdpAcctgIntrfc").toString(), QString::number(port));
    const QString dms = textOf(AppPaths->LogsDir + "AdpDms.log");
    EXPECT_EQ(dms.count(QRegularExpression("journal entry detail of .*: booked")), 1) << dms.toStdString();
    leaveProgram();
}
