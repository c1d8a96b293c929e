// Posting the day to the dealer system in the running program: the main
// window started on the demonstration company with the stand-in host, a deal
// transmitted, then Accounting > New posts the day to the stand-in ADP system,
// the list shows the status row and Display previews the posting status
// report; and the nightly run's posting step over the main window's wiring.
// A posted day met again by the clerk's keys and clicks: a failed attempt
// keeps the posted reference and amount, the next attempt sends nothing twice
// (the stand-in dealer system's log), Delete names the row; the stand-in
// listens on a free port when its set one is held, and the program reaches
// it. The dealer system silent at the detail: the day is failed with its
// amount, Cancel answers at once, and the day is posted once it answers; a
// day whose entry was removed is posted the next night. A posting killed at
// the detail or at the header, then posted again. Pictures of the windows
// are kept beside the test program (screens/).
#include "core/CommandTargets.h"
#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/config/TLogFile.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TCompany.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "dealer/accounting/TdlgAIAcctgTrans.h"
#include "dealer/accounting/TfrmAIAccountingList.h"
#include "dealer/accounting/TfrmAINewPostRequest.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "printing/printers/TdlgPrintWithoutPrinter.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/printers/TdlgPrinterSlots.h"
#include "printing/engine/ReportPreview.h"
#include "services/dms/AdpDmsStandIn.h"
#include "shell/admin/AccountingServices.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/daily/TDailySteps.h"
#include "shell/daily/TOvernightForm.h"
#include "shell/mainwindow/DailyProcessingInstall.h"
#include "shell/mainwindow/TLoginForm.h"
#include "shell/mainwindow/TMainForm.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/HostSeamFakes.h"
#include "tests/common/TestSupport.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/shell/program/InstalledDailyProcessing.h"
#include "tests/shell/program/NightlySchedule.h"
#include "tests/shell/program/PrinterChoiceClicks.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/CommandKeys.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QRegularExpression>
#include <QTableWidgetItem>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

namespace {

QString screenFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder;
}

QString accountingScreenFile(const QString& name) {
    return screenFolder() + QString("%1-%2.png").arg(name, QGuiApplication::platformName());
}


// The clerk's answers to the accounting windows, for a ProgramClerk: the
// date typed into "New Posting Request" and OK clicked; the posting window
// closed with OK once it is done, its last message kept in `panels` (and in
// `fits` whether the whole message shows: the panel as tall as its wrapped
// text) and its picture taken. While the posting runs, `whileRunning` (when
// set) gets the window at each of the clerk's looks; once it is done,
// `doneAfterMs` keeps the time on `clock` (when the test started it).
struct PostingAnswers {
    QDate date = plat::clock().today();
    QStringList panels;
    QList<bool> fits;
    QString picture; // the file the next posting window is pictured in
    std::function<void(TdlgAIAcctgTrans*)> whileRunning;
    QElapsedTimer clock;
    qint64 doneAfterMs = -1;
    bool operator()(QWidget* modal) {
        if (auto* request = dynamic_cast<TfrmAINewPostRequest*>(modal)) {
            if (request->property("answered").toBool()) return true;
            request->setProperty("answered", true);
            QPointer<TfrmAINewPostRequest> guard(request);
            const QString digits = date.toString("MMddyyyy");
            // OK brings up the question: clicked from a timer of its own.
            QTimer::singleShot(0, [guard, digits] {
                if (!guard) return;
                QTest::mouseClick(guard->deAccountingDate, Qt::LeftButton);
                pressAsClerk(guard->deAccountingDate, Qt::Key_Home);
                typeAsClerk(guard->deAccountingDate, digits);
                guard->grab().save(accountingScreenFile("new-posting-request"));
                QTest::mouseClick(guard->btnOK, Qt::LeftButton);
            });
            return true;
        }
        if (auto* posting = qobject_cast<TdlgAIAcctgTrans*>(modal)) {
            if (!posting->btnOK->isEnabled()) {
                if (whileRunning) whileRunning(posting);
                return true;
            }
            if (posting->property("answered").toBool()) return true;
            doneAfterMs = clock.isValid() ? clock.elapsed() : -1;
            posting->setProperty("answered", true);
            panels << posting->CommPanel->text();
            fits << (posting->CommPanel->heightForWidth(posting->CommPanel->width()) <= posting->CommPanel->height());
            if (!picture.isEmpty()) posting->grab().save(accountingScreenFile(picture));
            QTest::mouseClick(posting->btnOK, Qt::LeftButton);
            return true;
        }
        return false;
    }
};

// The clerk of the accounting tests: the shared clerk answering every
// question Yes and picturing the previews, the accounting windows answered
// by `postings`, and the nightly run's window closed by its Close button once
// the run is done (counted, its title kept).
struct AccountingClerk {
    PostingAnswers postings;
    int dailyWindows = 0;
    QStringList dailyTitles;
    QStringList dailyNotes; // the notes of each nightly window ("" for none)
    // The Accounting Interface step's marks of the last nightly window, one
    // per company column: "tick" or "cross".
    QStringList accountingMarks;
    // Options as the test asks it to be answered (else closed unchanged).
    printer_clicks::OptionsAnswer options;
    // When set, Tools > Printer Settings gets the reports' slot set to
    // "Write to a PDF file" into this folder (`slotsAnswered` counts it).
    QString reportsToPdfFolder;
    int slotsAnswered = 0;
    // When set, the next preview's Print is clicked (`printed` counts it)
    // before the clerk closes it.
    bool printFromPreview = false;
    int printed = 0;
    QStringList committed; // the host's answers committed in a transmit
    ProgramClerk clerk{[this](QWidget* modal, QStringList& boxes) {
        return postings(modal) || options(modal) || closeDailyRun(modal) || printerSlots(modal) ||
               printPreview(modal) || ProgramClerk::SendAll(modal, boxes) ||
               ProgramClerk::CommitHostAnswer(modal, committed);
    }};

    AccountingClerk() {
        clerk.yesToEveryQuestion = true;
        clerk.previewPicture = accountingScreenFile("posting-status-preview");
    }
    bool printerSlots(QWidget* modal) {
        auto* dialog = qobject_cast<TdlgPrinterSlots*>(modal);
        if (!dialog || reportsToPdfFolder.isEmpty())
            return false;
        const QString folder = reportsToPdfFolder;
        reportsToPdfFolder.clear();
        QTimer::singleShot(0, dialog, [this, dialog, folder] {
            if (dialog->currentSlot() == 1 &&
                printer_clicks::pickInComboBox(dialog->withoutPrinterCombo(), TdlgPrinterSlots::PdfFileText)) {
                ProgramClerk::typeIn(dialog->pdfFolderEdit(), folder);
                ++slotsAnswered;
            }
            clicks::clickButton(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
        });
        return true;
    }
    bool printPreview(QWidget* modal) {
        auto* preview = qobject_cast<rpt::ReportPreview*>(modal);
        if (!preview || !printFromPreview)
            return false;
        printFromPreview = false;
        for (QPushButton* button : preview->findChildren<QPushButton*>())
            if (button->text() == "Print") {
                QTimer::singleShot(0, preview, [this, button] {
                    clicks::clickButton(button);
                    ++printed;
                });
                return true;
            }
        return false;
    }
    bool closeDailyRun(QWidget* modal) {
        auto* daily = dynamic_cast<TOvernightForm*>(modal);
        if (!daily)
            return false;
        if (daily->CloseBtn->isEnabled() && !daily->property("answered").toBool()) {
            daily->setProperty("answered", true);
            ++dailyWindows;
            dailyTitles << daily->TitleLabel->text();
            dailyNotes << (daily->NotesLabel->isVisible() ? daily->NotesLabel->text() : QString());
            accountingMarks.clear();
            const QImage cross = daily->RedX->pixmap().toImage();
            for (int column = 1; column <= 7; ++column)
                if (QLabel* image = daily->StatusImage(TDailyProcessing::AccountingStep, column);
                    image && image->isVisible())
                    accountingMarks << (image->pixmap().toImage() == cross ? "cross" : "tick");
            QTest::mouseClick(daily->CloseBtn, Qt::LeftButton);
        }
        return true;
    }
};

// The row of the accounting list whose accounting date is `day`, clicked on
// its first cell.
bool clickAccountingRow(TfrmAIAccountingList* list, const QString& day) {
    QTableWidgetItem* item = nullptr;
    for (int r = 0; r < list->dbgAccountingList->rowCount() && !item; ++r)
        if (list->dbgAccountingList->item(r, 2)->text() == day) item = list->dbgAccountingList->item(r, 0);
    if (!item) return false;
    QTest::mouseClick(list->dbgAccountingList->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->dbgAccountingList->visualItemRect(item).center());
    return true;
}

using testing_support::waitFor;

// A port nobody listens on at the moment.
int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A renewal the stand-in host accepts, notarised and ready to send: its
// demonstration schedule charges the registration of 24 months (135.00), and
// no title, lien or transfer fee.
void addDeal(const QString& control) {
    const QList<std::pair<QString, QString>> values{{"Control", control},
                                                    {"StateCode", "MD01"},
                                                    {"TransactionStatus", "V"},
                                                    {"TransType", "REGT"},
                                                    {"PlateTagCode", "SR"},
                                                    {"RegMonths", "24"},
                                                    {"VehEmptyWeight", "3200"},
                                                    {"VehVIN", "2T1BURHE0JC012345"},
                                                    {"VehYear", "2018"},
                                                    {"VehMake", "TOYT"},
                                                    {"VehType", "P"},
                                                    {"Own1Type", "I"},
                                                    {"Own1LastName", "DOE"},
                                                    {"Own1FirstName", "JANE"},
                                                    {"OwnAddress1", "5 ELM ST"},
                                                    {"OwnCity", "TOWSON"},
                                                    {"OwnState", "MD"},
                                                    {"OwnZIP", "21204"},
                                                    {"LienNames", "N"},
                                                    {"NotaryDate", "20261101"}};
    db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
    regt.open();
    regt.append();
    for (const auto& [field, value] : values)
        regt[field].setAsString(value);
    regt.post();
}

db::Database& company() { return db::Database::atPath(ActiveCompany->Folder); }

// The program on a fresh data root with the demonstration company, its
// stand-in ADP system on a free port, logged on, one deal transmitted.
class AccountingInTheProgram : public ::testing::Test {
protected:
    void SetUp() override {
        clerk_ = std::make_unique<AccountingClerk>();
        program_ = std::make_unique<RunningProgram>();
        ConfigIniFile()->WriteValue("AdpDmsStandInPort", freePort(), ivInteger);
        storeNextNightlyRun(tonightsRun());
        ASSERT_TRUE(program_->start());
        form_ = &program_->form();
        ASSERT_EQ(form_->CompanyCombo->currentText(), "Demo Motors");

        addDeal("C0000101");
        // Sent from the registration list by the clerk's clicks and keys.
        ASSERT_TRUE(program_->freshRegistrationList());
        const QString summary = list_keys::transmitByKeys(*program_, {"C0000101"});
        EXPECT_TRUE(summary.startsWith("Transmit: 1 sent")) << summary.toStdString();
        EXPECT_EQ(clerk_->committed.size(), 1) << clerk_->clerk.boxes.join('|').toStdString();
        today_ = plat::clock().today().toString("MM/dd/yyyy");
    }
    void TearDown() override {
        program_.reset();
        clerk_.reset();
    }
    int statusRows() { return company().scalar("select count(*) from AIPostStatus").toInt(); }
    QString status() {
        return company().scalar("select Status from AIPostStatus where VoucherDate = ?", {today_}).toString();
    }
    QString overnightLog() {
        return QString::fromLatin1(testing_support::readFile(AppPaths->LogsDir + "OvrNight.Log"));
    }

    plat::ScopedFixedClock fixedToday_{fixture_dates::shippedStickersDay()};
    std::unique_ptr<AccountingClerk> clerk_;
    std::unique_ptr<RunningProgram> program_;
    TMainForm* form_ = nullptr;
    QString today_;
};

// The accounting list, opened with its key (Ctrl+Alt+A) on the main window.
TfrmAIAccountingList* openAccountingList(TMainForm& form) {
    if (!clicks::activate(&form))
        return nullptr;
    QTest::keyClick(form.windowHandle(), Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    if (!testing_support::waitForStep("the accounting list shown by Ctrl+Alt+A", [] {
            return TfrmAIAccountingList::Instance() && TfrmAIAccountingList::Instance()->isVisible();
        }))
        return nullptr;
    return TfrmAIAccountingList::Instance();
}

} // namespace

// Accounting opens the list; New asks for the date and whether to post, the
// posting window posts the day to the stand-in ADP system; the list shows the
// day's row and Display previews its report.
TEST_F(AccountingInTheProgram, NewPostingForTheDayThenItsReport) {
    ASSERT_TRUE(AccountingInterfaceEnabled());
    TfrmAIAccountingList* list = openAccountingList(*form_);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->dbgAccountingList->rowCount(), 0);

    clerk_->clerk.boxes.clear();
    clerk_->postings.picture = "posting-window";
    QTest::mouseClick(list->NewBtn, Qt::LeftButton);
    ASSERT_EQ(clerk_->postings.panels.size(), 1) << clerk_->clerk.boxes.join('\n').toStdString();
    EXPECT_EQ(clerk_->postings.panels[0],
              "Journal Entry " + plat::clock().today().toString("MMddyyyy") + " Updated on the DMS")
        << overnightLog().toStdString();
    EXPECT_EQ(statusRows(), 1);
    EXPECT_EQ(status(), "Posted to WIP");
    // The registration fee the host accepted, debited by the demo templates
    // (title and registration fees; a renewal has no title fee).
    EXPECT_EQ(company().scalar("select RegFee from Regt where Control = 'C0000101'").toString(), "13500");
    EXPECT_EQ(company().scalar("select Fee3 from Regt where Control = 'C0000101'").toString(), "");
    EXPECT_EQ(company().scalar("select DebitAmount from AIPostStatus").toString(), "135.00");
    EXPECT_TRUE(company().scalar("select StartWIPRequest from AIPostStatus").toString().contains("<StartWIP"));
    EXPECT_TRUE(company().scalar("select TransWIPRequest from AIPostStatus").toString().contains("Amount=\"13500\""))
        << company().scalar("select TransWIPRequest from AIPostStatus").toString().toStdString();

    ASSERT_EQ(list->dbgAccountingList->rowCount(), 1);
    QStringList cells;
    for (int c = 0; c < list->dbgAccountingList->columnCount(); ++c)
        if (auto* item = list->dbgAccountingList->item(0, c)) cells << item->text();
    EXPECT_TRUE(cells.contains(today_)) << cells.join('|').toStdString();
    EXPECT_TRUE(cells.contains("Posted to WIP")) << cells.join('|').toStdString();
    // The row reads without scrolling: every column up to the status is in view.
    const int statusColumn = int(cells.indexOf("Posted to WIP"));
    const auto* grid = list->dbgAccountingList;
    EXPECT_LE(grid->columnViewportPosition(statusColumn) + grid->columnWidth(statusColumn),
              grid->viewport()->width());
    EXPECT_TRUE(form_->grab().save(accountingScreenFile("accounting-list")));

    // The station has no printer: the print-outs of the set-up were shown
    // on the screen (the clerk says "Yes" to that); Display shows one more.
    const int previewsBefore = clerk_->clerk.previews;
    ASSERT_TRUE(clickAccountingRow(list, today_));
    QTest::mouseClick(list->DisplayBtn, Qt::LeftButton);
    EXPECT_EQ(clerk_->clerk.previews, previewsBefore + 1) << clerk_->clerk.boxes.join('\n').toStdString();
    // (Read from the clerk: other tests of this window write the same picture.)
    EXPECT_TRUE(clerk_->clerk.previewPictured);

    // A day without deals: the reason shows whole in the posting window, its
    // two sentences on lines of their own, and no other box repeats it; the
    // day's row keeps it with an empty status.
    clerk_->postings.date = plat::clock().today().addDays(-1);
    clerk_->postings.picture = "posting-window-no-deals";
    QTest::mouseClick(list->NewBtn, Qt::LeftButton);
    ASSERT_EQ(clerk_->postings.panels.size(), 2);
    EXPECT_EQ(clerk_->postings.panels[1], QString("No transactions were processed on %1.\n\nUnable to generate posting "
                                                "transaction for Company Demo Motors")
                                            .arg(clerk_->postings.date.toString("MM/dd/yyyy")));
    EXPECT_EQ(clerk_->postings.fits, (QList<bool>{true, true}));
    EXPECT_TRUE(clerk_->clerk.boxes.filter("Unable to generate posting transaction").isEmpty())
        << clerk_->clerk.boxes.join("\n--\n").toStdString();
    EXPECT_EQ(list->dbgAccountingList->rowCount(), 2);
    EXPECT_EQ(company()
                  .scalar("select Status from AIPostStatus where VoucherDate = ?",
                          {clerk_->postings.date.toString("MM/dd/yyyy")})
                  .toString(),
              "");
    EXPECT_TRUE(closeChildWindow(*form_, list));
}

// The nightly run's posting step goes through the main window's wiring: it
// posts the day to the ADP system once; run again for the same day (a resumed
// run) it sends nothing and logs that the day was done.
TEST_F(AccountingInTheProgram, NightlyRunPostsOnceAndSkipsAPostedDay) {
    AdpDmsStandIn dms;
    ASSERT_TRUE(dms.listening());
    company().execSql("update AdpAcctgIntrfc set PortNumber = ?, PostingTrigger = 'O', Enabled = 1",
                      {QString::number(dms.port())});
    TDailySteps steps;
    TLogFile log(AppPaths->LogsDir, "OvrNight.Log");
    const PostingOutcome made = steps.PostAccounting(today_, log);
    EXPECT_EQ(made.kind, PostingOutcome::Posted) << made.reason.toStdString();
    EXPECT_EQ(status(), "Posted to WIP") << overnightLog().toStdString();
    const QList<QByteArray> first = dms.Received();
    const auto headers = [&](const QList<QByteArray>& requests) {
        return std::count_if(requests.begin(), requests.end(), [](const QByteArray& r) { return r.contains("<StartWIP"); });
    };
    EXPECT_EQ(headers(first), 1);
    EXPECT_EQ(dms.Kept().size(), 1);
    EXPECT_TRUE(overnightLog().contains("Running Accounting Interface for Demo Motors")) << overnightLog().toStdString();

    EXPECT_EQ(steps.PostAccounting(today_, log).kind, PostingOutcome::Posted);
    EXPECT_EQ(dms.Received().size(), first.size());
    EXPECT_EQ(dms.Kept().size(), 1);
    EXPECT_EQ(statusRows(), 1);
    EXPECT_TRUE(overnightLog().contains("was done before; not posted again")) << overnightLog().toStdString();

    // A posting that is not set to run overnight is left to the clerk.
    company().execSql("delete from AIPostStatus");
    company().execSql("update AdpAcctgIntrfc set PostingTrigger = 'M'");
    EXPECT_EQ(steps.PostAccounting(today_, log).kind, PostingOutcome::NotRun);
    EXPECT_EQ(dms.Received().size(), first.size());
    EXPECT_EQ(statusRows(), 0);

    // The dealer system does not answer: the posting fails and says why.
    company().execSql("update AdpAcctgIntrfc set PostingTrigger = 'O', PortNumber = ?", {QString::number(freePort())});
    const PostingOutcome failed = steps.PostAccounting(today_, log);
    EXPECT_EQ(failed.kind, PostingOutcome::Failed);
    EXPECT_TRUE(failed.reason.contains("Invalid Accounting Interface Group or IP Address")) << failed.reason.toStdString();
}

namespace {

// Presses a button the way a screen reader does: through its accessible
// interface's press action.
void pressAccessibly(QWidget* button) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->actionInterface(), nullptr);
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

const char* const kNoDms = "Invalid Accounting Interface Group or IP Address";

} // namespace

// The posting fails to reach the dealer system and its box is up; the list
// is closed behind it, as a screen reader presses its Exit. The list ends
// the box and the posting window first and goes once they returned: the
// posting's row is written and the program goes on.
TEST_F(AccountingInTheProgram, ClosingTheListUnderItsPostingBoxEndsTheBoxFirst) {
    company().execSql("update AdpAcctgIntrfc set PortNumber = ?", {QString::number(freePort())});
    TfrmAIAccountingList* list = openAccountingList(*form_);
    ASSERT_NE(list, nullptr);
    QPointer<TfrmAIAccountingList> alive(list);
    bool pressed = false;
    QPointer<QMessageBox> failureBox;
    clerk_->clerk.leaveBox = [&](QMessageBox* box) {
        if (!box->text().contains(kNoDms))
            return false;
        if (!pressed) {
            pressed = true;
            failureBox = box;
            pressAccessibly(list->ExitBtn);
        }
        return true; // the clerk never answers it
    };
    QTest::mouseClick(list->NewBtn, Qt::LeftButton);
    ASSERT_TRUE(pressed) << clerk_->clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return alive.isNull(); })) << "the list did not close";
    EXPECT_TRUE(failureBox.isNull() || !failureBox->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(TfrmAIAccountingList::Instance(), nullptr);
    // The posting ran to its end: the day's row holds the failure.
    EXPECT_EQ(status(), "QEL Connection Failure");
    // The program goes on: the list opens again and shows the row.
    TfrmAIAccountingList* again = openAccountingList(*form_);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->dbgAccountingList->rowCount(), 1);
    EXPECT_TRUE(closeChildWindow(*form_, again));
}

// The nightly run comes due while the posting's failure box is up: it waits
// for the clerk's answer instead of closing the list and its tables under
// the box, then runs once nothing is open.
TEST_F(AccountingInTheProgram, ANightlyRunDueUnderThePostingBoxWaitsForIt) {
    InstallDailyProcessing();
    company().execSql("update AdpAcctgIntrfc set PortNumber = ?, PostingTrigger = 'M'", {QString::number(freePort())});
    TfrmAIAccountingList* list = openAccountingList(*form_);
    ASSERT_NE(list, nullptr);
    QPointer<TfrmAIAccountingList> alive(list);

    // The clerk moves tonight's run in Options to noon. The program's clock
    // stands a second before it while the posting starts, and moves past it
    // once the posting's box is up.
    const QDateTime due(plat::clock().today(), QTime(12, 0));
    fixedToday_->set(due.addSecs(-1));
    printer_clicks::OptionsAnswer& options = clerk_->options;
    options.texts = {{"DPTBox", clerksTimeOfDay(due.time())}};
    printer_clicks::openOptions(*form_);
    ASSERT_EQ(options.answered, 1);
    ASSERT_EQ(options.failed, 0);
    ASSERT_EQ(Settings->NextDailyProcessingTime().addMSecs(-TGlobal::NextDailyOffsetMs), due);

    // The posting fails; its box stays up until the run has come due and
    // the error log says the box holds it back (at most two minutes).
    const QString heldBack = QString("Daily processing is due; it starts once \"%1\" is answered.").arg(kNoDms);
    const auto errorLog = [] {
        return QString::fromLatin1(testing_support::readFile(AppPaths->LogsDir + "Error.log"));
    };
    int ticksWhileUp = 0;
    int ticksHeld = 0;
    bool dailyWhileUp = false;
    QDateTime boxUp;
    QElapsedTimer upFor;
    clerk_->clerk.leaveBox = [&](QMessageBox* box) {
        if (!box->text().contains(kNoDms))
            return false;
        if (ticksWhileUp++ == 0) {
            boxUp = plat::clock().now();
            fixedToday_->set(due.addSecs(10));
            upFor.start();
        }
        dailyWhileUp = dailyWhileUp || clerk_->dailyWindows > 0;
        // Answered once held back and the clerk's timer ticked a few times
        // more, or after two minutes.
        if (ticksHeld > 0 || errorLog().contains(heldBack))
            return ++ticksHeld < 10;
        return upFor.elapsed() < 120000;
    };
    QTest::mouseClick(list->NewBtn, Qt::LeftButton);
    ASSERT_GE(ticksWhileUp, 10) << clerk_->clerk.boxes.join('|').toStdString();
    ASSERT_LT(boxUp, due) << "the posting's box came up after the run's time";
    EXPECT_FALSE(dailyWhileUp);
    EXPECT_TRUE(errorLog().contains(heldBack)) << errorLog().toStdString();
    // Back in the program's own loop the run comes: it closes the list itself
    // (the list goes once the loop that closed it deletes it, which may be
    // after the run's window shows).
    ASSERT_TRUE(waitFor([&] { return clerk_->dailyWindows == 1; }, 60000)) << clerk_->clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(waitFor([&] { return alive.isNull(); }, 60000));
    EXPECT_TRUE(overnightLog().contains("Start daily processing")) << overnightLog().toStdString();
    DailyRunTimer::SetRunner(nullptr);
    RegisteredDailyUpdaters() = DailyUpdaters();
    RegisterCommandTarget(QLatin1String(command_target::BundleReports), CommandTarget{});
}

namespace {



// The day's status row as stored: the fields a later attempt must not touch.
QStringList postedDayRow(const QString& day) {
    QStringList row;
    for (const char* f : {"VoucherSeqDate", "SourceCo", "Reference", "TransactionID", "DebitAmount", "CreditAmount",
                          "Status", "ErrorCount", "TransactionDate", "StartWIPRequest", "StartWIPReply",
                          "TransWIPRequest", "TransWIPReply"})
        row << QString("%1=%2").arg(f, company().scalar(QString("select %1 from AIPostStatus where VoucherDate = ?")
                                                              .arg(f),
                                                          {day})
                                               .toString());
    return row;
}

// A renewal the stand-in host accepts, sent from the registration list.
void addPostingDeal(const QString& control) {
    RunningProgram::addDeal({{"Control", control},      {"StateCode", "MD01"},  {"TransactionStatus", "V"},
                             {"TransType", "REGT"},     {"PlateTagCode", "N"},  {"RegMonths", "24"},
                             {"VehEmptyWeight", "3200"}, {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},
                             {"VehMake", "TOYT"},       {"VehType", "P"},       {"Lease2Character", "BLK"},
                             {"Own1Type", "I"},         {"OwnNames", "1"},      {"Own1LastName", "POST"},
                             {"Own1FirstName", "JANE"}, {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},
                             {"OwnState", "MD"},        {"OwnZIP", "21204"},    {"LienNames", "N"},
                             {"NotaryDate", "20261101"}});
}

} // namespace

// The stand-in dealer system's set port is held by another program: it
// listens on a free port and the demonstration's ADP row points there. A deal
// sent from the list; the day posted with New (Ctrl+Alt+A, clicks, the date
// typed). The dealer system then unreachable, New for the same day asks
// saying the day is posted and fails: the row keeps its reference, amount,
// status and requests, and its message says the attempt failed. Reachable
// again, Transmit on the row sends nothing twice: the stand-in's log shows
// one journal entry booked. Delete names the row by date and reference, or,
// without a reference, by date and status.
// Started again with the stand-in's port held, the program reaches the
// stand-in on its new port.
TEST(AccountingPostedDayInTheProgram, AFailedAttemptKeepsThePostedDayAndNothingIsSentTwice) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    PostingAnswers postings;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        return postings(modal) || list_keys::answerTransmitDialogs(modal, boxes);
    });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    QTcpServer otherProgram;
    ASSERT_TRUE(otherProgram.listen(QHostAddress::LocalHost, 0));
    ConfigIniFile()->WriteValue("AdpDmsStandInPort", otherProgram.serverPort(), ivInteger);
    ASSERT_TRUE(program.start());
    const QString dmsLog = AppPaths->LogsDir + "AdpDms.log";
    const auto booked = [&] {
        return QString::fromUtf8(testing_support::readFile(dmsLog)).count(QRegularExpression("detail of .*: booked"));
    };

    addPostingDeal("P0000001");
    list_keys::transmitByKeys(program, {"P0000001"});
    ASSERT_EQ(RunningProgram::regt("P0000001", "TransactionStatus"), "T") << clerk.boxes.join('|').toStdString();
    // A deal without a lien is charged no lien fee.
    EXPECT_EQ(RunningProgram::regt("P0000001", "LienFee"), "");
    EXPECT_EQ(RunningProgram::regt("P0000001", "EFTAmount"), "23500");
    const QString day = plat::clock().today().toString("MM/dd/yyyy");
    const QString reference = plat::clock().today().toString("MMddyyyy");

    TfrmAIAccountingList* list = openAccountingList(program.form());
    ASSERT_NE(list, nullptr);
    clerk.answerYes = "a posting entry for " + day;
    postings.picture = "posted-day-first-post";
    QTest::mouseClick(list->NewBtn, Qt::LeftButton);
    ASSERT_EQ(postings.panels.size(), 1) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(postings.panels[0], "Journal Entry " + reference + " Updated on the DMS");
    ASSERT_EQ(company().scalar("select Status from AIPostStatus where VoucherDate = ?", {day}).toString(),
              "Posted to WIP");
    const QString amount = company().scalar("select DebitAmount from AIPostStatus").toString();
    EXPECT_EQ(amount, "235.00");
    // The stand-in came up for the posting, on a port of its own.
    const QString port = company().scalar("select PortNumber from AdpAcctgIntrfc").toString();
    EXPECT_NE(port, QString::number(otherProgram.serverPort()));
    EXPECT_GT(port.toInt(), 0);
    EXPECT_TRUE(QString::fromLatin1(testing_support::readFile(AppPaths->LogsDir + "Error.log"))
                    .contains(QString("could not listen on port %1").arg(otherProgram.serverPort())));
    const QStringList posted = postedDayRow(day);
    EXPECT_EQ(booked(), 1);
    EXPECT_FALSE(otherProgram.hasPendingConnections()) << "the other program got no posting";

    // The dealer system unreachable (its address moved): New for the day.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const QString closedPort = QString::number(probe.serverPort());
    probe.close();
    company().execSql("update AdpAcctgIntrfc set PortNumber = ?", {closedPort});
    clerk.boxes.clear();
    postings.picture = "posted-day-failed-attempt";
    QTest::mouseClick(list->NewBtn, Qt::LeftButton);
    ASSERT_EQ(postings.panels.size(), 2) << clerk.boxes.join('|').toStdString();
    // (The box shows each carriage return as a line break.)
    const QString question = day + " is already posted to the DMS as Reference " + reference + " (debit " + amount +
                             ", Posted to WIP).\nWhat is on the DMS already is not sent a second time.\n\n"
                             "Are you sure you want to CREATE \na posting entry for " + day + " ?";
    EXPECT_TRUE(clerk.boxes.contains(question)) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(clerk.boxes.contains("Invalid Accounting Interface Group or IP Address"));
    EXPECT_EQ(postedDayRow(day), posted);
    EXPECT_EQ(company().scalar("select ErrorMessage from AIPostStatus where VoucherDate = ?", {day}).toString(),
              "Posting again on " + day +
                  " failed (QEL Connection Failure): Invalid Accounting Interface Group or IP Address");
    // The list shows the posted reference and amount after the failure.
    ASSERT_EQ(list->dbgAccountingList->rowCount(), 1);
    QStringList cells;
    for (int c = 0; c < list->dbgAccountingList->columnCount(); ++c) cells << list->dbgAccountingList->item(0, c)->text();
    EXPECT_EQ(cells.mid(0, 6), (QStringList{"DEM", reference, day, amount, day, "Posted to WIP"}))
        << cells.join('|').toStdString();
    EXPECT_TRUE(program.form().grab().save(accountingScreenFile("posted-day-after-failed-attempt")));

    // Reachable again: Transmit on the row sends nothing twice.
    company().execSql("update AdpAcctgIntrfc set PortNumber = ?", {port});
    clerk.answerYes = "to the DMS ?";
    clerk.boxes.clear();
    postings.picture = "posted-day-not-sent-again";
    ASSERT_TRUE(clickAccountingRow(list, day));
    QTest::mouseClick(list->TransmitBtn, Qt::LeftButton);
    ASSERT_EQ(postings.panels.size(), 3) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(postings.panels[2], "Journal Entry " + reference + " of " + day + " is already on the DMS; nothing was "
                                  "sent again.");
    EXPECT_EQ(postedDayRow(day), posted);
    EXPECT_EQ(booked(), 1) << testing_support::readFile(dmsLog).toStdString();
    EXPECT_EQ(QString::fromUtf8(testing_support::readFile(dmsLog)).count("journal entry header"), 1);

    // Delete names the row; answered No, it stays.
    clerk.answerNo = "DELETE";
    clerk.boxes.clear();
    ASSERT_TRUE(clickAccountingRow(list, day));
    QTest::mouseClick(list->DeleteBtn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !clerk.boxes.isEmpty() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(clerk.boxes.value(0), "Are you sure you want to DELETE\nReference " + reference + " of " + day +
                                        " from this work station ?\n\nReference " + reference +
                                        " stays on the DMS; without this row this work station no longer knows "
                                        "that " + day + " is posted.");
    EXPECT_EQ(postedDayRow(day), posted);

    // A row without a reference is named by its date and status: the day
    // before, which had no deals.
    const QDate dayBefore = plat::clock().today().addDays(-1);
    postings.date = dayBefore;
    clerk.answerYes = "a posting entry for " + dayBefore.toString("MM/dd/yyyy");
    QTest::mouseClick(list->NewBtn, Qt::LeftButton);
    ASSERT_EQ(postings.panels.size(), 4) << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(list->dbgAccountingList->rowCount(), 2);
    clerk.boxes.clear();
    ASSERT_TRUE(clickAccountingRow(list, dayBefore.toString("MM/dd/yyyy")));
    QTest::mouseClick(list->DeleteBtn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !clerk.boxes.isEmpty() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(clerk.boxes.value(0), "Are you sure you want to DELETE\nthe posting of " +
                                        dayBefore.toString("MM/dd/yyyy") + " (no status) from this work station ?");
    EXPECT_EQ(list->dbgAccountingList->rowCount(), 2);
    EXPECT_TRUE(closeChildWindow(program.form(), list));

    // Started again while another program holds the port the stand-in had:
    // the stand-in listens on a free one, the settings row follows it, and
    // the user validation of one more attempt reaches it.
    program.stop();
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, quint16(port.toInt())));
    ASSERT_TRUE(program.start());
    list = openAccountingList(program.form());
    ASSERT_NE(list, nullptr);
    clerk.answerYes = "to the DMS ?";
    postings.picture.clear();
    ASSERT_TRUE(clickAccountingRow(list, day));
    QTest::mouseClick(list->TransmitBtn, Qt::LeftButton);
    ASSERT_EQ(postings.panels.size(), 5) << clerk.boxes.join('|').toStdString();
    const QString newPort = company().scalar("select PortNumber from AdpAcctgIntrfc").toString();
    EXPECT_NE(newPort, port);
    EXPECT_EQ(postings.panels[4], postings.panels[2]);
    EXPECT_EQ(QString::fromUtf8(testing_support::readFile(dmsLog)).count("user validation: valid"), 3);
    EXPECT_FALSE(holder.hasPendingConnections());
    EXPECT_EQ(postedDayRow(day), posted);
    EXPECT_TRUE(closeChildWindow(program.form(), list));
}

namespace {

// How many requests of `root` ("<TransWIP", ...) the dealer system received.
int requestsOf(const AdpDmsStandIn& dms, const char* root) {
    const QList<QByteArray> received = dms.Received();
    return int(std::count_if(received.begin(), received.end(), [root](const QByteArray& r) { return r.contains(root); }));
}

// A field of the day's status row as stored.
QString dayField(const QString& day, const char* field) {
    return company().scalar(QString("select %1 from AIPostStatus where VoucherDate = ?").arg(field), {day}).toString();
}

} // namespace

// The dealer system takes the journal entry header and then says nothing to
// the detail. Cancel, clicked and then typed as Escape on the next attempt,
// ends the wait within a second (the time-out is 30 s) and no box follows;
// waited out (a time-out of 2 s), the step fails and a box tells the clerk
// at once. Each time the row says the day failed at the detail, with the
// day's amount (135.00) and the reason, and the next attempt first removes
// the entry the last one left open. The dealer system answering again, New
// posts the day once: it keeps one entry, which got one header and one
// detail.
TEST_F(AccountingInTheProgram, TheDealerSystemSilentAtTheDetailFailsTheDayUntilItAnswers) {
    AdpDmsStandIn dms;
    ASSERT_TRUE(dms.listening());
    const QString dmsLog = AppPaths->LogsDir + "SilentDms.log";
    dms.SetLogFile(dmsLog);
    dms.SetFault(AdpDmsStandIn::Step::Detail, AdpDmsStandIn::Fault::Silence);
    company().execSql("update AdpAcctgIntrfc set PortNumber = ?, TimeOut = 30", {QString::number(dms.port())});
    TfrmAIAccountingList* list = openAccountingList(*form_);
    ASSERT_NE(list, nullptr);
    PostingAnswers& postings = clerk_->postings;
    const QString failed = "Failed - Journal Entry Detail";

    for (const bool escape : {false, true}) {
        const int before = requestsOf(dms, "<TransWIP");
        postings.clock.invalidate();
        postings.whileRunning = [&, before, escape](TdlgAIAcctgTrans* window) {
            // Once the detail has reached the silent dealer system.
            if (postings.clock.isValid() || requestsOf(dms, "<TransWIP") == before) return;
            postings.clock.start();
            if (escape)
                pressAsClerk(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
            else
                QTest::mouseClick(window->btnCancel, Qt::LeftButton);
        };
        postings.picture = escape ? QString() : QString("posting-window-cancelled");
        clerk_->clerk.boxes.clear();
        const int panels = int(postings.panels.size());
        QTest::mouseClick(list->NewBtn, Qt::LeftButton);
        ASSERT_EQ(postings.panels.size(), panels + 1) << clerk_->clerk.boxes.join('|').toStdString();
        ASSERT_TRUE(postings.clock.isValid()) << "the detail never reached the dealer system";
        EXPECT_GE(postings.doneAfterMs, 0);
        EXPECT_LT(postings.doneAfterMs, 1000) << escape;
        EXPECT_EQ(postings.panels.last(), "The posting of " + today_ + " was cancelled; the day is not posted (" +
                                              failed + "). Post it again with New or Transmit.");
        EXPECT_EQ(clerk_->clerk.boxes.size(), 1) << clerk_->clerk.boxes.join('|').toStdString(); // the question
        EXPECT_EQ(status(), failed);
        EXPECT_EQ(dayField(today_, "DebitAmount"), "135.00");
        EXPECT_EQ(dayField(today_, "ErrorMessage"), "Cancelled by the clerk.");
        EXPECT_FALSE(dayField(today_, "TransactionID").isEmpty());
    }
    EXPECT_EQ(dms.Removed().size(), 1); // the first attempt's entry, before the second was sent

    // Waited out: the box says why and what to do.
    postings.whileRunning = nullptr;
    postings.clock.invalidate();
    company().execSql("update AdpAcctgIntrfc set TimeOut = 2");
    clerk_->clerk.boxes.clear();
    const QString reference = plat::clock().today().toString("MMddyyyy");
    QTest::mouseClick(list->NewBtn, Qt::LeftButton);
    ASSERT_EQ(postings.panels.size(), 3) << clerk_->clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(clerk_->clerk.boxes.contains(
        "The Journal Entry Detail of " + today_ + " was not confirmed by the DMS: Timeout while waiting for XML "
        "reply.\nThe day is not posted. Post it again with New or Transmit once the DMS answers; Journal Entry " +
        reference + " is removed from the DMS first, so nothing is booked twice."))
        << clerk_->clerk.boxes.join('|').toStdString();
    EXPECT_EQ(status(), failed);
    EXPECT_EQ(dayField(today_, "DebitAmount"), "135.00");
    EXPECT_EQ(dayField(today_, "ErrorMessage"), "Timeout while waiting for XML reply.");
    // The list shows the failed day with its amount.
    ASSERT_EQ(list->dbgAccountingList->rowCount(), 1);
    QStringList cells;
    for (int c = 0; c < list->dbgAccountingList->columnCount(); ++c) cells << list->dbgAccountingList->item(0, c)->text();
    EXPECT_EQ(cells.mid(2, 4), (QStringList{today_, "135.00", today_, failed})) << cells.join('|').toStdString();
    EXPECT_TRUE(form_->grab().save(accountingScreenFile("accounting-list-failed-detail")));

    // The dealer system answers again: the day is posted once.
    dms.SetFault(AdpDmsStandIn::Step::Detail, AdpDmsStandIn::Fault::None);
    QTest::mouseClick(list->NewBtn, Qt::LeftButton);
    ASSERT_EQ(postings.panels.size(), 4) << clerk_->clerk.boxes.join('|').toStdString();
    EXPECT_EQ(postings.panels.last(), "Journal Entry " + reference + " Updated on the DMS");
    EXPECT_EQ(status(), "Posted to WIP");
    EXPECT_EQ(dayField(today_, "DebitAmount"), "135.00");
    const QString entry = dayField(today_, "TransactionID");
    EXPECT_EQ(dms.Kept(), QStringList{entry + "=13500"});
    EXPECT_EQ(dms.Removed().size(), 3);
    EXPECT_FALSE(dms.Removed().contains(entry));
    const QStringList lines = QString::fromUtf8(testing_support::readFile(dmsLog)).split('\n');
    EXPECT_EQ(lines.filter("journal entry header").filter("entry " + entry + " opened").size(), 1) << dmsLog.toStdString();
    EXPECT_EQ(lines.filter("journal entry detail of " + entry + ":").size(), 1);
    EXPECT_EQ(lines.filter("journal entry detail of " + entry + ":").value(0).endsWith(": booked"), true)
        << lines.join('\n').toStdString();
    EXPECT_TRUE(closeChildWindow(*form_, list));
}

// The posting window closed while it waits for the silent dealer system (the
// list behind it closed, as a screen reader presses its Exit): the exchange
// ends at once, the window and the list go, and the row says the day failed
// at the detail; the program goes on.
TEST_F(AccountingInTheProgram, ClosingThePostingWhileItWaitsEndsTheExchange) {
    AdpDmsStandIn dms;
    ASSERT_TRUE(dms.listening());
    dms.SetFault(AdpDmsStandIn::Step::Detail, AdpDmsStandIn::Fault::Silence);
    company().execSql("update AdpAcctgIntrfc set PortNumber = ?, TimeOut = 30", {QString::number(dms.port())});
    TfrmAIAccountingList* list = openAccountingList(*form_);
    ASSERT_NE(list, nullptr);
    QPointer<TfrmAIAccountingList> alive(list);
    QElapsedTimer sinceClose;
    clerk_->postings.whileRunning = [&](TdlgAIAcctgTrans*) {
        if (sinceClose.isValid() || requestsOf(dms, "<TransWIP") == 0) return;
        sinceClose.start();
        pressAccessibly(list->ExitBtn);
    };
    QTest::mouseClick(list->NewBtn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return alive.isNull(); }, 20000)) << "the list did not close";
    ASSERT_TRUE(sinceClose.isValid());
    EXPECT_LT(sinceClose.elapsed(), 10000);
    EXPECT_TRUE(clerk_->postings.panels.isEmpty()); // never answered with OK: it went by itself
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(status(), "Failed - Journal Entry Detail");
    EXPECT_EQ(dayField(today_, "ErrorMessage"), "Cancelled by the clerk.");
    EXPECT_EQ(dayField(today_, "DebitAmount"), "135.00");
    TfrmAIAccountingList* again = openAccountingList(*form_);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->dbgAccountingList->rowCount(), 1);
    EXPECT_TRUE(closeChildWindow(*form_, again));
}

// The day posted, the dealer system answered with errors and "Retain the
// transaction on the DMS ?" answered No: the entry is removed and the row
// says "Rejected with Error(s)". The next night's run, due when the program
// starts again, posts the day (the dealer system takes it now) and its
// window says it completed.
TEST_F(AccountingInTheProgram, TheNightAfterARemovedPostingPostsTheDay) {
    AdpDmsStandIn dms;
    ASSERT_TRUE(dms.listening());
    dms.SetDetailErrors({"Account 2000 closed"});
    company().execSql("update AdpAcctgIntrfc set PortNumber = ?, PostingTrigger = 'O', Enabled = 1",
                      {QString::number(dms.port())});
    TfrmAIAccountingList* list = openAccountingList(*form_);
    ASSERT_NE(list, nullptr);
    clerk_->clerk.answerNo = "Retain the transaction on the DMS ?";
    QTest::mouseClick(list->NewBtn, Qt::LeftButton);
    ASSERT_EQ(clerk_->postings.panels.size(), 1) << clerk_->clerk.boxes.join('|').toStdString();
    ASSERT_EQ(status(), "Rejected with Error(s)") << overnightLog().toStdString();
    EXPECT_EQ(dms.Removed().size(), 1);
    EXPECT_TRUE(dms.Kept().isEmpty());
    EXPECT_TRUE(closeChildWindow(*form_, list));

    dms.SetDetailErrors({});
    program_->stop();
    storeNextNightlyRun(plat::clock().now().addSecs(-60));
    InstalledDailyProcessing nightlyRun;
    ASSERT_TRUE(program_->start());
    ASSERT_TRUE(waitFor([&] { return clerk_->dailyWindows == 1; }, 60000)) << clerk_->clerk.boxes.join('|').toStdString();
    EXPECT_EQ(status(), "Posted to WIP") << overnightLog().toStdString();
    EXPECT_EQ(dms.Kept().size(), 1);
    EXPECT_EQ(clerk_->dailyTitles.value(0), "Daily Processing Complete") << overnightLog().toStdString();
    EXPECT_FALSE(overnightLog().contains("was done before")) << overnightLog().toStdString();
    program_->stop();
}

namespace {

// Every field of the day's status row as stored in the company folder
// `folder` (the active company's when empty), "Name=value" in table order:
// a row compared with itself.
QStringList wholeDayRow(const QString& day, const QString& folder = QString()) {
    db::Query q(folder.isEmpty() ? company() : db::Database::atPath(folder));
    q.setSql("select * from AIPostStatus where VoucherDate = :d");
    q.setParam("d", day);
    q.open();
    QStringList row;
    if (!q.isEmpty())
        for (int i = 0; i < q.fieldCount(); ++i)
            row << q.field(i).name() + "=" + q.field(i).asString();
    return row;
}

// The field `name` of a row wholeDayRow gave.
QString rowField(const QStringList& row, const QString& name) {
    const QStringList found = row.filter(QRegularExpression("^" + name + "="));
    return found.isEmpty() ? QString() : found[0].mid(name.size() + 1);
}

// The ADP posting option chosen in Tools > Options by the clerk's clicks.
void chooseAdpPostingOption(AccountingClerk& clerk, TMainForm& form, const QString& item) {
    printer_clicks::OptionsAnswer& options = clerk.options;
    const int before = options.answered;
    options.choices = {{"cbPostingOption", item}};
    printer_clicks::openOptions(form);
    ASSERT_EQ(options.answered, before + 1);
    ASSERT_EQ(options.failed, 0);
}

} // namespace

// Options > ADP Accounting "VALIDATION ONLY", Accounting > New: the day is
// validated with no errors and nothing is booked. The option set back to
// "SAVE TO WIP", the next night posts the day: the dealer system books it
// once, the row says so, and the night's window ticks Accounting Interface.
TEST_F(AccountingInTheProgram, AValidatedDayIsPostedByTheNightOnceTheOptionSavesToWip) {
    AdpDmsStandIn dms;
    ASSERT_TRUE(dms.listening());
    const QString dmsLog = AppPaths->LogsDir + "ValidatedDms.log";
    dms.SetLogFile(dmsLog);
    company().execSql("update AdpAcctgIntrfc set PortNumber = ?, PostingTrigger = 'O', Enabled = 1",
                      {QString::number(dms.port())});
    chooseAdpPostingOption(*clerk_, *form_, "VALIDATION ONLY");
    ASSERT_EQ(company().scalar("select PostingOption from AdpAcctgIntrfc").toString(), "V");

    TfrmAIAccountingList* list = openAccountingList(*form_);
    ASSERT_NE(list, nullptr);
    clerk_->clerk.boxes.clear();
    QTest::mouseClick(list->NewBtn, Qt::LeftButton);
    ASSERT_EQ(clerk_->postings.panels.size(), 1) << clerk_->clerk.boxes.join('|').toStdString();
    const QString reference = plat::clock().today().toString("MMddyyyy");
    EXPECT_EQ(clerk_->postings.panels[0], "Journal Entry " + reference + " Validated with no errors");
    EXPECT_TRUE(clerk_->clerk.boxes.contains("Are you sure you want to VALIDATE \na posting entry for " + today_ + " ?"))
        << clerk_->clerk.boxes.join('|').toStdString();
    const QStringList validated = wholeDayRow(today_);
    ASSERT_EQ(rowField(validated, "Status"), "Validation Successful");
    EXPECT_TRUE(dms.Kept().isEmpty());
    EXPECT_TRUE(closeChildWindow(*form_, list));

    chooseAdpPostingOption(*clerk_, *form_, "SAVE TO WIP");
    ASSERT_EQ(company().scalar("select PostingOption from AdpAcctgIntrfc").toString(), "S");
    // Nothing the option's change wrote touches the day.
    EXPECT_EQ(wholeDayRow(today_), validated);

    // The night: due when the program starts again.
    program_->stop();
    storeNextNightlyRun(plat::clock().now().addSecs(-60));
    InstalledDailyProcessing nightlyRun;
    ASSERT_TRUE(program_->start());
    ASSERT_TRUE(waitFor([&] { return clerk_->dailyWindows == 1; }, 60000)) << clerk_->clerk.boxes.join('|').toStdString();
    EXPECT_FALSE(overnightLog().contains("was done before")) << overnightLog().toStdString();
    const QStringList posted = wholeDayRow(today_);
    EXPECT_EQ(rowField(posted, "Status"), "Posted to WIP") << overnightLog().toStdString();
    EXPECT_EQ(rowField(posted, "DebitAmount"), "135.00");
    EXPECT_NE(rowField(posted, "TransactionID"), rowField(validated, "TransactionID"));
    ASSERT_EQ(dms.Kept().size(), 1);
    EXPECT_EQ(dms.Kept()[0], rowField(posted, "TransactionID") + "=13500");
    const QString log = QString::fromUtf8(testing_support::readFile(dmsLog));
    EXPECT_EQ(log.count(": booked"), 1) << log.toStdString();
    EXPECT_EQ(log.count("validated, not booked"), 1) << log.toStdString();
    EXPECT_EQ(clerk_->accountingMarks, QStringList{"tick"});
    EXPECT_EQ(clerk_->dailyTitles.value(0), "Daily Processing Complete") << overnightLog().toStdString();
    program_->stop();
}

namespace {

// The common data folder of the station whose posting is killed.
const char* const kKilledStationCommon = "PLOVAN_POSTING_KILLED_COMMON";

} // namespace

// The station whose posting is killed: run only by the tests below, in a
// process of its own. It posts the day with Accounting > New and waits in
// the posting until the test kills it (SIGKILL).
TEST(AccountingKilledStation, PostsUntilKilled) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    const QString common = qEnvironmentVariable(kKilledStationCommon);
    if (common.isEmpty())
        GTEST_SKIP() << "started only as the station whose posting is killed";
    AccountingClerk clerk;
    RunningProgram program(RunningProgram::SharedRoot{common});
    ASSERT_TRUE(program.start()) << clerk.clerk.boxes.join('|').toStdString();
    TfrmAIAccountingList* list = openAccountingList(program.form());
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->NewBtn, Qt::LeftButton);
    printf("NOT KILLED: %s\n", qPrintable(clerk.postings.panels.join('|')));
}

namespace {

// Starts the station whose posting is killed, in a process of its own on
// the data folder `common`, and waits until the dealer system got its
// `request` once.
void startPostingStation(QProcess& station, const QString& common, AdpDmsStandIn& dms, const char* request) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kKilledStationCommon, common);
    station.setProcessEnvironment(env);
    station.setProcessChannelMode(QProcess::MergedChannels);
    station.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=AccountingKilledStation.*"});
    ASSERT_TRUE(station.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return requestsOf(dms, request) > 0 || station.state() == QProcess::NotRunning; },
                        240000));
    ASSERT_EQ(requestsOf(dms, request), 1) << station.readAll().toStdString();
}

// Kills the station as a power cut would, while its posting still waits.
void killPostingStation(QProcess& station) {
    station.kill();
    ASSERT_TRUE(station.waitForFinished(30000));
    EXPECT_EQ(station.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(station.readAll().contains("NOT KILLED"));
}

} // namespace

using AccountingKilledInTheProgram = AccountingInTheProgram;

// The dealer system opens the day's entry and says nothing to its detail;
// the program is killed (SIGKILL) while it waits, as a power cut would end
// it. While it waits, and after the kill, the row says what is known: the
// detail of the entry the dealer system named is sent, with the day's
// amount. Started again, Accounting > New first removes that entry from the
// dealer system and then posts the day: the dealer system's log shows the
// entry removed and the day booked once, and the row says so.
TEST_F(AccountingKilledInTheProgram, APostingKilledWhileTheDetailWaitsIsBookedOnceAtTheNextNew) {
    AdpDmsStandIn dms;
    ASSERT_TRUE(dms.listening());
    const QString dmsLog = AppPaths->LogsDir + "KilledDms.log";
    dms.SetLogFile(dmsLog);
    dms.SetFault(AdpDmsStandIn::Step::Detail, AdpDmsStandIn::Fault::Silence);
    company().execSql("update AdpAcctgIntrfc set PortNumber = ?, TimeOut = 300", {QString::number(dms.port())});
    const QString reference = plat::clock().today().toString("MMddyyyy");
    const QString folder = ActiveCompany->Folder;
    program_->stop();

    QProcess station;
    ASSERT_NO_FATAL_FAILURE(startPostingStation(station, program_->root(), dms, "<TransWIP"));
    // Waiting for the detail's answer.
    const QStringList waiting = wholeDayRow(today_, folder);
    EXPECT_EQ(rowField(waiting, "Status"), "Sending - Journal Entry Detail");
    const QString entry = rowField(waiting, "TransactionID");
    EXPECT_TRUE(entry.endsWith("*" + reference)) << entry.toStdString();
    EXPECT_EQ(rowField(waiting, "Reference"), reference);
    EXPECT_EQ(rowField(waiting, "DebitAmount"), "135.00");
    EXPECT_TRUE(rowField(waiting, "ErrorMessage").startsWith("Journal Entry " + reference + " was opened on the DMS"))
        << rowField(waiting, "ErrorMessage").toStdString();
    ASSERT_NO_FATAL_FAILURE(killPostingStation(station));
    // The kill changed nothing of the row; the dealer system booked the
    // detail it never answered.
    EXPECT_EQ(wholeDayRow(today_, folder), waiting);
    EXPECT_EQ(dms.Kept(), QStringList{entry + "=13500"});

    // Started again, the dealer system answering: New.
    dms.SetFault(AdpDmsStandIn::Step::Detail, AdpDmsStandIn::Fault::None);
    ASSERT_TRUE(program_->start());
    TfrmAIAccountingList* list = openAccountingList(program_->form());
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->NewBtn, Qt::LeftButton);
    ASSERT_EQ(clerk_->postings.panels.size(), 1) << clerk_->clerk.boxes.join('|').toStdString();
    EXPECT_EQ(clerk_->postings.panels[0], "Journal Entry " + reference + " Updated on the DMS");
    const QStringList posted = wholeDayRow(today_);
    EXPECT_EQ(rowField(posted, "Status"), "Posted to WIP");
    EXPECT_EQ(rowField(posted, "DebitAmount"), "135.00");
    EXPECT_EQ(rowField(posted, "ErrorMessage"), "");
    const QString booked = rowField(posted, "TransactionID");
    EXPECT_NE(booked, entry);
    EXPECT_EQ(dms.Removed(), QStringList{entry});
    EXPECT_EQ(dms.Kept(), QStringList{booked + "=13500"});
    const QStringList lines = QString::fromUtf8(testing_support::readFile(dmsLog)).split('\n');
    const auto lineOf = [&lines](const QString& text) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(text)) return i;
        return -1;
    };
    const int removed = lineOf("removal of " + entry + ": removed");
    ASSERT_GE(removed, 0) << lines.join('\n').toStdString();
    EXPECT_LT(removed, lineOf("entry " + booked + " opened")) << lines.join('\n').toStdString();
    EXPECT_GE(lineOf("journal entry detail of " + booked + ": debit 135.00, credit -135.00: booked"), 0)
        << lines.join('\n').toStdString();
    EXPECT_EQ(dms.Kept().size(), 1);
    // The list shows the day posted.
    ASSERT_EQ(list->dbgAccountingList->rowCount(), 1);
    EXPECT_EQ(list->dbgAccountingList->item(0, 5)->text(), "Posted to WIP");
    EXPECT_TRUE(closeChildWindow(program_->form(), list));
}

// The dealer system opens an entry at the day's header and never answers;
// the program is killed (SIGKILL) while it waits. The row says the header
// was sent and when, that no answer is recorded and that the dealer system
// may hold an entry it never named. Started again, Accounting > New: the
// clerk is told that an entry may be open on the dealer system from the cut
// attempt, with its day and time (the dealer system cannot name it, so
// nothing removes it from here); the day is posted once, and its row, and
// the list, keep the cut attempt's record.
TEST_F(AccountingKilledInTheProgram, APostingKilledAtTheHeaderTellsOfTheEntryItMayHaveLeftOpen) {
    AdpDmsStandIn dms;
    ASSERT_TRUE(dms.listening());
    const QString dmsLog = AppPaths->LogsDir + "KilledAtHeaderDms.log";
    dms.SetLogFile(dmsLog);
    dms.SetFault(AdpDmsStandIn::Step::Start, AdpDmsStandIn::Fault::Silence);
    company().execSql("update AdpAcctgIntrfc set PortNumber = ?, TimeOut = 300", {QString::number(dms.port())});
    const QString reference = plat::clock().today().toString("MMddyyyy");
    const QString folder = ActiveCompany->Folder;
    program_->stop();

    QProcess station;
    ASSERT_NO_FATAL_FAILURE(startPostingStation(station, program_->root(), dms, "<StartWIP"));
    // Waiting for the header's answer: no entry is known.
    const QStringList waiting = wholeDayRow(today_, folder);
    EXPECT_EQ(rowField(waiting, "Status"), "Sending - Journal Entry Header");
    EXPECT_EQ(rowField(waiting, "TransactionID"), "");
    EXPECT_EQ(rowField(waiting, "DebitAmount"), "135.00");
    const QRegularExpressionMatch said =
        QRegularExpression("^The Journal Entry Header was sent to the DMS on (\\d\\d/\\d\\d/\\d{4} at "
                           "\\d\\d:\\d\\d:\\d\\d); no answer is recorded\\. The DMS may hold a journal entry "
                           "opened by it that it never named\\.$")
            .match(rowField(waiting, "ErrorMessage"));
    ASSERT_TRUE(said.hasMatch()) << rowField(waiting, "ErrorMessage").toStdString();
    const QString sentAt = said.captured(1);
    ASSERT_NO_FATAL_FAILURE(killPostingStation(station));
    EXPECT_EQ(wholeDayRow(today_, folder), waiting);
    // The dealer system opened an entry and never named it.
    const QStringList opened = QString::fromUtf8(testing_support::readFile(dmsLog)).split('\n').filter(" opened");
    ASSERT_EQ(opened.size(), 1) << opened.join('\n').toStdString();

    // Started again, the dealer system answering: New.
    dms.SetFault(AdpDmsStandIn::Step::Start, AdpDmsStandIn::Fault::None);
    ASSERT_TRUE(program_->start());
    TfrmAIAccountingList* list = openAccountingList(program_->form());
    ASSERT_NE(list, nullptr);
    clerk_->clerk.boxes.clear();
    QTest::mouseClick(list->NewBtn, Qt::LeftButton);
    ASSERT_EQ(clerk_->postings.panels.size(), 1) << clerk_->clerk.boxes.join('|').toStdString();
    EXPECT_EQ(clerk_->postings.panels[0], "Journal Entry " + reference + " Updated on the DMS");
    const QString note = "A journal entry of " + today_ + " may be open on the DMS from the attempt of " + sentAt +
                         ": that attempt sent the Journal Entry Header and no answer is recorded, so the DMS never "
                         "named the entry and it cannot be removed from here. Look for it on the DMS and remove it "
                         "there.";
    EXPECT_TRUE(clerk_->clerk.boxes.contains(note)) << clerk_->clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(overnightLog().contains("Accounting Interface " + note)) << overnightLog().toStdString();
    const QStringList posted = wholeDayRow(today_);
    EXPECT_EQ(rowField(posted, "Status"), "Posted to WIP");
    EXPECT_EQ(rowField(posted, "DebitAmount"), "135.00");
    EXPECT_EQ(rowField(posted, "ErrorMessage"), note);
    const QString booked = rowField(posted, "TransactionID");
    EXPECT_EQ(dms.Kept(), QStringList{booked + "=13500"});
    EXPECT_TRUE(dms.Removed().isEmpty());
    const QStringList lines = QString::fromUtf8(testing_support::readFile(dmsLog)).split('\n');
    EXPECT_EQ(lines.filter(" opened").size(), 2) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(": booked").size(), 1) << lines.join('\n').toStdString();
    // The list shows the day posted, with the cut attempt's record.
    ASSERT_EQ(list->dbgAccountingList->rowCount(), 1);
    EXPECT_EQ(list->dbgAccountingList->item(0, 5)->text(), "Posted to WIP");
    EXPECT_EQ(list->dbgAccountingList->item(0, 6)->text(), note);
    EXPECT_TRUE(program_->form().grab().save(accountingScreenFile("accounting-list-after-header-cut")));
    EXPECT_TRUE(closeChildWindow(program_->form(), list));
}

// The same cut, and the day posted again by the night (the posting set to
// run overnight) instead of by the clerk: the night's window names the entry
// the cut attempt may have left open on the dealer system, with the day and
// time of that attempt, as the clerk's own posting does, and the day is
// booked once. The clerk then deletes the day's row from the accounting
// list: the question names that entry, and once Yes has removed the row its
// note stands in the error log, the one record of it left.
TEST_F(AccountingKilledInTheProgram, TheNightRetryingAPostingCutAtTheHeaderNamesTheEntryAndItsDeleteKeepsTheNote) {
    AdpDmsStandIn dms;
    ASSERT_TRUE(dms.listening());
    const QString dmsLog = AppPaths->LogsDir + "NightAfterHeaderCutDms.log";
    dms.SetLogFile(dmsLog);
    dms.SetFault(AdpDmsStandIn::Step::Start, AdpDmsStandIn::Fault::Silence);
    company().execSql("update AdpAcctgIntrfc set PortNumber = ?, TimeOut = 300, PostingTrigger = 'O', Enabled = 1",
                      {QString::number(dms.port())});
    const QString folder = ActiveCompany->Folder;
    program_->stop();

    QProcess station;
    ASSERT_NO_FATAL_FAILURE(startPostingStation(station, program_->root(), dms, "<StartWIP"));
    const QRegularExpressionMatch said =
        QRegularExpression("^The Journal Entry Header was sent to the DMS on (\\d\\d/\\d\\d/\\d{4} at "
                           "\\d\\d:\\d\\d:\\d\\d); no answer is recorded")
            .match(rowField(wholeDayRow(today_, folder), "ErrorMessage"));
    ASSERT_TRUE(said.hasMatch()) << rowField(wholeDayRow(today_, folder), "ErrorMessage").toStdString();
    const QString sentAt = said.captured(1);
    ASSERT_NO_FATAL_FAILURE(killPostingStation(station));

    // The night, due when the program starts again, the dealer system
    // answering.
    dms.SetFault(AdpDmsStandIn::Step::Start, AdpDmsStandIn::Fault::None);
    storeNextNightlyRun(plat::clock().now().addSecs(-60));
    InstalledDailyProcessing nightlyRun;
    ASSERT_TRUE(program_->start());
    ASSERT_TRUE(waitFor([&] { return clerk_->dailyWindows == 1; }, 120000)) << clerk_->clerk.boxes.join('|').toStdString();
    const QString note = "A journal entry of " + today_ + " may be open on the DMS from the attempt of " + sentAt +
                         ": that attempt sent the Journal Entry Header and no answer is recorded, so the DMS never "
                         "named the entry and it cannot be removed from here. Look for it on the DMS and remove it "
                         "there.";
    EXPECT_EQ(clerk_->dailyTitles.value(0), "Daily Processing Complete") << overnightLog().toStdString();
    EXPECT_EQ(clerk_->dailyNotes.value(0), "Notes:\nDemo Motors - Accounting Interface: " + note)
        << overnightLog().toStdString();
    EXPECT_EQ(clerk_->accountingMarks, QStringList{"tick"});
    const QStringList posted = wholeDayRow(today_);
    EXPECT_EQ(rowField(posted, "Status"), "Posted to WIP") << overnightLog().toStdString();
    EXPECT_EQ(rowField(posted, "ErrorMessage"), note);
    EXPECT_EQ(dms.Kept(), QStringList{rowField(posted, "TransactionID") + "=13500"});

    // Accounting, the day's row clicked, Delete: the question names the
    // entry; Yes.
    TfrmAIAccountingList* list = openAccountingList(program_->form());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(clickAccountingRow(list, today_));
    clerk_->clerk.boxes.clear();
    QTest::mouseClick(list->DeleteBtn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return list->dbgAccountingList->rowCount() == 0; }))
        << clerk_->clerk.boxes.join('|').toStdString();
    ASSERT_EQ(clerk_->clerk.boxes.size(), 1) << clerk_->clerk.boxes.join('|').toStdString();
    const QString question = clerk_->clerk.boxes[0];
    EXPECT_TRUE(question.startsWith("Are you sure you want to DELETE\nReference ")) << question.toStdString();
    EXPECT_TRUE(question.contains("A journal entry of " + today_ + " may be open on the DMS from the attempt of " +
                                  sentAt + ", whose header got no answer; the DMS never named it. This row holds the "
                                  "only note of it: the note is written to the error log when the row is deleted."))
        << question.toStdString();
    EXPECT_TRUE(wholeDayRow(today_).isEmpty());
    const QString errors = QString::fromLatin1(testing_support::readFile(AppPaths->LogsDir + "Error.log"));
    EXPECT_TRUE(errors.contains("Accounting Interface: the posting row of " + today_ +
                                " was deleted from this work station; it noted: " + note))
        << errors.right(2000).toStdString();
    EXPECT_TRUE(closeChildWindow(program_->form(), list));
}

namespace {

// The text of every page of a PDF file, each page's on a line.
QString pdfPagesText(const QString& path) {
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(path));
    if (!doc)
        return {};
    QString text;
    for (int p = 0; p < doc->numPages(); ++p)
        text += std::unique_ptr<Poppler::Page>(doc->page(p))->text(QRectF()).simplified() + "\n";
    return text;
}

// Tools > Printer Settings... chosen from the main window's menu by clicks;
// the dialog runs modally inside the click and the clerk answers it.
void openPrinterSettings(TMainForm& form) {
    QMenuBar* bar = form.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(form.ToolsMenu->menuAction()).center());
    ASSERT_TRUE(waitFor([&form] { return form.ToolsMenu->isVisible(); }));
    QAction* settings = nullptr;
    for (QAction* action : form.ToolsMenu->actions())
        if (action->objectName() == QLatin1String("actPrinterSlots"))
            settings = action;
    ASSERT_TRUE(settings && settings->isEnabled());
    QTest::mouseClick(form.ToolsMenu, Qt::LeftButton, {}, form.ToolsMenu->actionGeometry(settings).center());
}

} // namespace

// A station without a printer that keeps "Write to a PDF file" for its
// reports (Tools > Printer Settings, by clicks): Accounting > Display of the
// day posted and of a day whose posting failed at its detail, then Print in
// the preview, writes the activity report into that folder. Its total is
// the booked day's amount; the failed day's amount stands apart from it.
// Nothing of either day's row changes.
TEST_F(AccountingInTheProgram, DisplayPrintsWhereTheStationChoseAndTotalsOnlyTheBookedDays) {
    AdpDmsStandIn dms;
    ASSERT_TRUE(dms.listening());
    company().execSql("update AdpAcctgIntrfc set PortNumber = ?", {QString::number(dms.port())});
    // The day before, as the program records a posting its dealer system
    // never answered at the detail.
    const QDate before = plat::clock().today().addDays(-1);
    const QString dayBefore = before.toString("MM/dd/yyyy");
    company().execSql("insert into AIPostStatus (VoucherSeqDate, VoucherDate, SourceCo, Reference, TransactionID, "
                      "TransactionDate, DebitAmount, CreditAmount, Status, ErrorMessage) values (?, ?, 'DEM', ?, ?, ?, "
                      "'40.00', '-40.00', 'Failed - Journal Entry Detail', 'Timeout while waiting for XML reply.')",
                      {before.toString("yyyyMMdd"), dayBefore, before.toString("MMddyyyy"),
                       "DEM*000007*" + before.toString("MMddyyyy"), dayBefore});
    TfrmAIAccountingList* list = openAccountingList(*form_);
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->NewBtn, Qt::LeftButton);
    ASSERT_EQ(clerk_->postings.panels.size(), 1) << clerk_->clerk.boxes.join('|').toStdString();
    ASSERT_EQ(status(), "Posted to WIP");
    ASSERT_EQ(list->dbgAccountingList->rowCount(), 2);

    QTemporaryDir out;
    const QString folder = out.filePath("reports");
    QDir().mkpath(folder);
    clerk_->reportsToPdfFolder = folder;
    openPrinterSettings(*form_);
    ASSERT_EQ(clerk_->slotsAnswered, 1);

    const QStringList rowsBefore = wholeDayRow(dayBefore) + wholeDayRow(today_);
    clerk_->clerk.boxes.clear();
    ASSERT_TRUE(clickAccountingRow(list, today_));
    QTableWidget* grid = list->dbgAccountingList;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 2)->text() == dayBefore)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              grid->visualItemRect(grid->item(r, 0)).center());
    clerk_->printFromPreview = true;
    QTest::mouseClick(list->DisplayBtn, Qt::LeftButton);
    ASSERT_EQ(clerk_->printed, 1) << clerk_->clerk.boxes.join('|').toStdString();
    const QStringList written = QDir(folder).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(written.size(), 1) << clerk_->clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(clerk_->clerk.boxes.filter("No printer is installed").isEmpty())
        << clerk_->clerk.boxes.join('|').toStdString();
    const QString text = pdfPagesText(QDir(folder).filePath(written[0]));
    EXPECT_TRUE(text.contains("DEALER POSTING ACTIVITY REPORTING")) << text.toStdString();
    EXPECT_TRUE(text.contains("Failed - Journal Entry Detail")) << text.toStdString();
    EXPECT_TRUE(text.contains("============ 135.00")) << text.toStdString();
    EXPECT_TRUE(text.contains("1 DAY NOT BOOKED ON THE DMS: 40.00")) << text.toStdString();
    EXPECT_EQ(wholeDayRow(dayBefore) + wholeDayRow(today_), rowsBefore);
    EXPECT_TRUE(closeChildWindow(*form_, list));
    PdfFilePrinter::ForgetRunFolder();
}
