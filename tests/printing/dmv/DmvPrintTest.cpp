// The state forms of deals: the deal type read and matched to its
// configuration, the "Print Reports" dialog, apply-to-all over a caller's
// run, the beneficiary form's rule, failures; and the registration list's
// "D&MV Form" printing two deals' sample forms on a recording print queue.

#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/Clock.h"
#include "tests/common/FakePrinterCatalogue.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/hub/HubReportServices.h"
#include "printing/hub/TdmReport.h"
#include "printing/dmv/MissingPrinterQuestion.h"
#include "printing/printers/PrintWithoutPrinter.h"
#include "printing/dmv/TCfgSetup.h"
#include "printing/dmv/TDmvPrint.h"
#include "printing/dmv/TfraList.h"
#include "printing/dmv/TfraPrinter.h"
#include "printing/dmv/TfraReports.h"
#include "printing/dmv/TfrmPrintPDFs.h"
#include "tests/common/HostSeamFakes.h"
#include "tests/common/RegFixture.h"
#include "core/shown/ShownDeal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <memory>
#include <poppler-form.h>
#include <poppler-qt6.h>
#include <stdexcept>

using testing_support::writeFile;

namespace {

// The print dialog's clerk: answers every "Print Reports" dialog that shows
// with `answer` (which must press Print or Cancel); without one it cancels.
class DialogClerk {
public:
    // A modal dialog blocks the test in its own event loop. The timer keeps firing inside that
    // loop, which is how the answer reaches the dialog while the printing call has not yet
    // returned.
    DialogClerk() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    std::function<void(TfrmPrintPDFs&)> answer;
    // Raised before the answer runs, so an answer that reads it sees 1 for the first dialog.
    int shown = 0;
    QStringList applyToAllVisible; // per dialog: "yes"/"no"

private:
    void poll() {
        // The cast yields null both when no modal widget is active and when the active one is
        // another kind of dialog, so other boxes are left alone.
        auto* dialog = dynamic_cast<TfrmPrintPDFs*>(QApplication::activeModalWidget());
        // The mark sits on the dialog itself. An answer may process events, and the timer then
        // fires again while the same dialog is still open; without the mark it would be answered
        // and counted twice.
        if (!dialog || !dialog->isVisible() || dialog->property("answered").toBool()) return;
        dialog->setProperty("answered", true);
        ++shown;
        // Has to be read before the answer, since pressing a button closes the dialog and hides
        // its children.
        applyToAllVisible << (dialog->ChkApplyToAll->isVisible() ? "yes" : "no");
        if (answer)
            answer(*dialog);
        else
            dialog->cmdCancel->click();
    }
    QTimer timer_;
};

void pressPrint(TfrmPrintPDFs& dialog) {
    dialog.cmdPrint->click();
}

// k follows the order of Forms.csv written in SetUp: 0 is VR-009, 1 is VR-471 and 2 is VR-005. The
// indexes of a configuration's Choices are used in the same order.
TfraPrinter* rowOf(TfrmPrintPDFs& dialog, int k) {
    return dialog.fraReports1->fraList1->Rows().Items(k);
}

// Forms VR-009, VR-471, VR-005; deal types TR (Transfer), N (New), XX (no
// configuration in the tests that remove it).
class DmvPrint : public RegFixture {
protected:
    // The order matters: the ini, the lists and the sample forms must be on disk before Load()
    // reads the setup, and the configurations must be loaded before choose() can tick their forms.
    void SetUp() override {
        RegFixture::SetUp();
        const QString program = programDir_.path() + "/";
        // DealKey names the column of the deal record that holds the deal type, here PlateTagCode,
        // which deal() fills.
        writeFile(program + "DMVForms.ini", "[Configuration]\r\nDMVDebug=0\r\nDealKey=PlateTagCode\r\n");
        QDir().mkpath(program + "DMVForms/Configs");
        QDir().mkpath(program + "DMVForms/Sources");
        writeFile(program + "DMVForms/Configs/DealTypes.csv", "Code,Description\r\nTR,Transfer\r\nN,New\r\n");
        writeFile(program + "DMVForms/Configs/Forms.csv",
                  "FormName,Title\r\nVR-009,Substitute Tag or Sticker\r\nVR-471,Beneficiary Designation\r\n"
                  "VR-005,Application for Certificate of Title\r\n");
        for (const QString form : {"VR-009", "VR-471", "VR-005"})
            for (const char* ext : {".pdx", ".flds", ".rptd"})
                QFile::copy(testing_support::programDir() + "/DMVForms/Sources/" + form + ext,
                            program + "DMVForms/Sources/" + form + ext);
        printers_->addPrinter("Office", {{"Tray 1", 1}, {"Tray 2", 2}});
        printers_->setDefaultPrinter("Office");
        setup_ = std::make_unique<TCfgSetup>("PLOVAN", AppPaths->DataRoot, program);
        // The code under test reaches the setup through this global pointer. The fixture owns the
        // object and clears the pointer in TearDown before it frees it.
        CfgSetup = setup_.get();
        setup_->Load();
        hub_ = std::make_unique<TdmReport>();
        // The starting point for the tests: a TR deal prints VR-009 and an N deal prints VR-005.
        // Tests that need another choice call choose() again.
        choose("TR", {true, false, false});
        choose("N", {false, false, true});
    }
    // Takes things down in the reverse order of use: the list first, then the installed services
    // that refer to the hub, then the hub, and the setup last.
    void TearDown() override {
        list_.reset();
        UninstallRegistrationList();
        RemoveHubReportServices();
        hub_.reset();
        CfgSetup = nullptr;
        setup_.reset();
        RegFixture::TearDown();
    }

    TConfig& config(const QString& code) {
        // Compares the code exactly, case included. A test that changes a configuration's code
        // must keep the reference it got before, as a later lookup by the old code would throw.
        for (int i = 0; i < setup_->ConfigSet->Count(); ++i)
            if (setup_->ConfigSet->Items(i).DealType.Code == code) return setup_->ConfigSet->Items(i);
        throw std::runtime_error("no configuration");
    }
    void choose(const QString& code, const QList<bool>& print) { choose(config(code), print); }
    // value(k) gives false past the end of the list, so a short list leaves the remaining forms
    // unticked. The printer name is set again on every call, so a test of forms without a printer
    // has to clear the names after choosing.
    void choose(TConfig& c, const QList<bool>& print) {
        for (int k = 0; k < c.Choices.Count(); ++k) {
            c.Choices.Items(k).Print = print.value(k);
            c.Choices.Items(k).PrinterName = "Office";
            c.Choices.Items(k).Direct = true;
        }
    }
    // The beneficiary goes into Own1TimeAddress2, the field that decides whether VR-471 prints.
    // Left out, it is stored empty and the form stays away.
    void deal(const QString& control, const QString& code, const QString& beneficiary = {}) {
        addDeal(ShownDeal::Table(*module_), {{"Control", control},
                                  {"TransactionStatus", "I"},
                                  {"PlateTagCode", code},
                                  {"Plate", "P" + control},
                                  {"VehVIN", "1HGCM82633A004352"},
                                  {"Own1LastName", "OWNER " + control},
                                  {"Own1TimeAddress2", beneficiary}});
    }
    // A report run that only records "control form type/description".
    TfrmPrintPDFs::ReportRunner recorder() {
        // Stands in for the real report run, so nothing is filled or printed. An entry reads like
        // "D1 VR-005 TR/Transfer", and the order of the entries is the order of printing.
        return [this](const TReportInfo& info, const TChoiceItem& choice, TLocalReports::BodyClassHandler,
                      TLocalReports::DecryptHandler, TReportProgress* progress) {
            EXPECT_NE(progress, nullptr);
            runs_ << QString("%1 %2 %3/%4")
                         .arg(info.Control, choice.FormName, info.DealType, info.DealTypeDesc);
        };
    }
    // The program's registration: a TDmvPrint per run, recording or real.
    HubReportServices& installRecording() {
        HubReportServices& services = InstallHubReportServices(*hub_);
        services.setStateForms(
            HubReportServices::PrintOnCompletionHandler{}, HubReportServices::PrinterMaker([this] {
                auto print = std::make_unique<TDmvPrint>();
                print->RunReport = recorder();
                // With a control number set, the runner is replaced by one that throws for that
                // deal before anything is recorded, and hands other deals to the normal recorder.
                if (failOn_.size())
                    print->RunReport = [this](const TReportInfo& info, const TChoiceItem& c,
                                              TLocalReports::BodyClassHandler b,
                                              TLocalReports::DecryptHandler d, TReportProgress* p) {
                        if (info.Control == failOn_) throw std::runtime_error("disk full");
                        recorder()(info, c, b, d, p);
                    };
                return print;
            }));
        return services;
    }
    // The hub's query is shared with its reports. A state form run must leave it inactive and
    // without SQL text.
    void expectQueryLeftClosed() {
        EXPECT_FALSE(hub_->Query.active());
        EXPECT_TRUE(hub_->Query.sql().isEmpty());
    }

    QTemporaryDir programDir_;
    ScopedFakePrinters printers_;
    std::unique_ptr<TCfgSetup> setup_;
    std::unique_ptr<TdmReport> hub_;
    std::unique_ptr<TfrmReglist> list_;
    QStringList runs_;
    // Empty means that no deal fails.
    QString failOn_;
};

TEST_F(DmvPrint, EdgeCasesThroughARecordingRun) {
    struct Case {
        const char* name;
        QString dealCode;    // the deal's PlateTagCode
        QString configCode;  // TR's configuration code for the case
        QString beneficiary; // Own1TimeAddress2
        bool vr471Ticked;
        bool showConfig;
        QString control;
        QStringList printed; // forms, in order
        int dialogs;
    };
    // A4 and A5 show that the address overrules the tick for VR-471: unticked with "1 ELM ST" it
    // prints, ticked with three blanks it does not. A2 prints VR-005 from the N configuration made
    // in SetUp, which the loop leaves as it is.
    const QList<Case> cases{
        {"configuration code in another case", "TR", "tr", "", false, true, "A1", {"VR-009 TR/Transfer"}, 1},
        {"one-character deal key", "N", "TR", "", false, false, "A2", {"VR-005 N/New"}, 0},
        {"no configuration: nothing, no message", "ZZ", "TR", "", true, true, "A3", {}, 0},
        {"VR-471 unticked, beneficiary address",
         "TR",
         "TR",
         "1 ELM ST",
         false,
         true,
         "A4",
         {"VR-009 TR/Transfer", "VR-471 TR/Transfer"},
         1},
        {"VR-471 ticked, blank address", "TR", "TR", "   ", true, true, "A5", {"VR-009 TR/Transfer"}, 1},
        {"ShowConfigOnPrint off: no dialog", "TR", "TR", "", false, false, "A6", {"VR-009 TR/Transfer"}, 0},
        {"empty control number", "TR", "TR", "", false, true, "", {}, 0},
    };
    // Fetched once before the loop, because the first case renames the code to "tr" and
    // config("TR") would then find nothing.
    TConfig& transfer = config("TR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runs_.clear();
        ui_->clear();
        // The case with an empty control number has no deal record at all.
        if (!c.control.isEmpty()) deal(c.control, c.dealCode, c.beneficiary);
        choose(transfer, {true, c.vr471Ticked, false});
        transfer.DealType.Code = c.configCode;
        setup_->SetShowConfigOnPrint(c.showConfig);
        // A new clerk per case starts its count at 0, so the number of dialogs can be compared
        // directly. It presses Print on whatever the dialog proposes.
        DialogClerk clerk;
        clerk.answer = pressPrint;
        TDmvPrint print;
        print.RunReport = recorder();
        print.PrintForms("Company.db", "Regt.db", 1, c.control);
        QStringList expected;
        // The table holds the entries without their control number; A1 becomes "A1 VR-009
        // TR/Transfer".
        for (const QString& p : c.printed)
            expected << c.control + " " + p;
        EXPECT_EQ(runs_, expected);
        EXPECT_EQ(clerk.shown, c.dialogs);
        EXPECT_TRUE(ui_->texts().isEmpty()) << ui_->texts().join('|').toStdString();
        expectQueryLeftClosed();
    }
}

TEST_F(DmvPrint, DealReadsCheckTheTableAndFieldAndBindTheControl) {
    deal("B1", "TR", "9 OAK AVE");
    const QString folder = TCompany::FolderOf(1);
    // The table may be given with its file extension and in another case, and the field name below
    // in another case too.
    EXPECT_EQ(TDmvPrint::ReadDealType(folder, "regt.DB", "B1"), "TR");
    EXPECT_EQ(TDmvPrint::ReadEditText(folder, "Regt", "own1timeaddress2", "B1"), "9 OAK AVE");
    // Not a registry table, not a column, a pasted quote: nothing is read.
    EXPECT_EQ(TDmvPrint::ReadEditText(folder, "sqlite_master", "name", "B1"), "");
    EXPECT_EQ(TDmvPrint::ReadEditText(folder, "Regt", "Plate FROM Regt --", "B1"), "");
    // The control number is bound as a value, so the whole text with its quotes is compared with
    // the stored numbers and matches no deal. Pasted into the SQL, the condition would be true for
    // every row.
    EXPECT_EQ(TDmvPrint::ReadEditText(folder, "Regt", "Plate", "B1' OR '1'='1"), "");
    EXPECT_EQ(TDmvPrint::ReadEditText(folder + "missing/", "Regt", "Plate", "B1"), "");
    expectQueryLeftClosed();
    // The hub's own queries still run on the company database afterwards.
    EXPECT_TRUE(InstallHubReportServices(*hub_).OpenReportQuery("SELECT * FROM Regt WHERE Control = :C",
                                                                {{"C", "B1"}}));
}

TEST_F(DmvPrint, BodyClassLooksTheTypeUpInTheColourList) {
    TDmvPrint print;
    // Without the string library: nothing, said once in the form log.
    EXPECT_EQ(print.BodyClassOfColor("BLK"), "");
    // A second failed lookup on the same object, so that the count of 1 below proves the message
    // is not repeated.
    EXPECT_EQ(print.BodyClassOfColor("2D"), "");
    QFile log(setup_->LogDir + "DMVForms.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count("No vehicle class found"), 1);
}

TEST_F(DmvPrint, TwoSelectedDealsApplyToAllFromTheFirstDialog) {
    deal("D1", "TR");
    deal("D2", "N"); // another deal type with a configuration: the kept choices print
    setup_->SetShowConfigOnPrint(true);
    installRecording();
    {
        DialogClerk clerk;
        // The clicks work on the dialog's own copy of the configuration. VR-009 goes from on to
        // off and VR-005 from off to on, which turns the choices of TR around.
        clerk.answer = [](TfrmPrintPDFs& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Print Reports");
            EXPECT_EQ(dialog.edtControl->text(), "D1");
            EXPECT_EQ(dialog.edtDealType->text(), "Transfer");
            dialog.ChkApplyToAll->setChecked(true);
            rowOf(dialog, 0)->chkReport->click(); // VR-009 off
            rowOf(dialog, 2)->chkReport->click(); // VR-005 on
            EXPECT_FALSE(dialog.WorkingConfig().Choices.Items(0).Print);
            EXPECT_TRUE(dialog.WorkingConfig().Choices.Items(2).Print);
            dialog.cmdPrint->click();
        };
        {
            // The run object spans both calls and carries the first dialog's answer to the second
            // deal. When it goes out of scope the answer is forgotten, which the second half of
            // the test relies on.
            const StateFormRun run;
            // The third argument counts the deals still to print, this one included. With 2 the
            // apply-to-all box is offered; with 1 there is nothing left to apply it to.
            reportServices().PrintForms("Company.db", "Regt.db", 2, "D1");
            reportServices().PrintForms("Company.db", "Regt.db", 1, "D2");
            EXPECT_FALSE(run.ended());
        }
        EXPECT_EQ(clerk.shown, 1);
        EXPECT_EQ(clerk.applyToAllVisible, QStringList{"yes"});
        // The forms come from the kept choices, while type and description are still those of the
        // deal itself, N/New for D2.
        EXPECT_EQ(runs_, (QStringList{"D1 VR-005 TR/Transfer", "D2 VR-005 N/New"}));
        // The saved configuration was not changed by the dialog.
        EXPECT_TRUE(config("TR").Choices.Items(0).Print);
    }

    // A new run asks again; Remaining 1 keeps the box hidden; Cancel prints
    // nothing for that deal and the caller goes on.
    runs_.clear();
    DialogClerk second;
    // Cancels the first dialog and prints from the second. The clerk is captured by reference so
    // that its running count can tell them apart.
    second.answer = [&second](TfrmPrintPDFs& dialog) {
        if (second.shown == 1)
            dialog.cmdCancel->click();
        else
            dialog.cmdPrint->click();
    };
    {
        const StateFormRun run;
        reportServices().PrintForms("Company.db", "Regt.db", 1, "D1");
        reportServices().PrintForms("Company.db", "Regt.db", 1, "D2");
    }
    EXPECT_EQ(second.applyToAllVisible, (QStringList{"no", "no"}));
    // D1 was cancelled and leaves no entry; D2 prints with the choices of its own configuration.
    EXPECT_EQ(runs_, QStringList{"D2 VR-005 N/New"});
    EXPECT_TRUE(ui_->texts().isEmpty());
    expectQueryLeftClosed();
}

TEST_F(DmvPrint, AFailingRunEndsTheRemainingDealsWithOneMessage) {
    deal("E1", "TR");
    deal("E2", "TR");
    setup_->SetShowConfigOnPrint(false);
    failOn_ = "E1";
    installRecording();
    {
        const StateFormRun run;
        reportServices().PrintForms("Company.db", "Regt.db", 2, "E1");
        // The exception does not reach the caller. It is turned into a message and marks the run
        // as ended, so the caller can stop its loop.
        EXPECT_TRUE(run.ended());
        // E2 would print without trouble, but in an ended run the call does nothing and adds no
        // second message.
        reportServices().PrintForms("Company.db", "Regt.db", 1, "E2");
    }
    EXPECT_TRUE(runs_.isEmpty());
    EXPECT_EQ(ui_->texts(), QStringList{"The state forms of control E1 could not be printed: disk full\r\n"
                                        "The state forms of the remaining deals were not printed."});
    // The next run starts afresh.
    failOn_ = "nobody";
    // failOn_ is not empty, so the throwing runner is installed again, but no deal has that
    // control number and E2 is recorded as usual.
    installRecording();
    ui_->clear();
    reportServices().PrintForms("Company.db", "Regt.db", 1, "E2");
    EXPECT_EQ(runs_, QStringList{"E2 VR-009 TR/Transfer"});
}

// A station that has no printer for the forms (the choices name none): one
// question for the whole run, whatever the number of deals and forms; "Yes"
// shows every filled form in the viewer, nothing goes to a printer, and no
// box names an empty printer.
TEST_F(DmvPrint, FormsWithoutAPrinterAskOnceAndShowTheFilledForms) {
    // Both deals have a beneficiary address, so VR-009 and VR-471 are due for each: four filled
    // forms in total.
    deal("N1", "TR", "1 ELM ST");
    deal("N2", "TR", "2 ELM ST");
    TConfig& transfer = config("TR");
    choose(transfer, {true, true, false});
    for (int k = 0; k < transfer.Choices.Count(); ++k)
        transfer.Choices.Items(k).PrinterName.clear();
    setup_->SetShowConfigOnPrint(false);
    HubReportServices& services = InstallHubReportServices(*hub_);
    services.setStateForms(HubReportServices::PrintOnCompletionHandler{},
                           HubReportServices::PrinterMaker([] { return std::make_unique<TDmvPrint>(); }));
    // One answer is queued for four forms, and the check of the texts below demands that one
    // question was put.
    ui_->queueAnswer(plat::BtnYes);
    {
        const StateFormRun run;
        reportServices().PrintForms("Company.db", "Regt.db", 2, "N1");
        reportServices().PrintForms("Company.db", "Regt.db", 1, "N2");
    }
    EXPECT_EQ(ui_->texts(), QStringList{QString::fromLatin1(MissingPrinterQuestion::Text) + "\n\n" +
                                        QString::fromLatin1(MissingPrinterQuestion::Offer)});
    EXPECT_TRUE(printers_->jobs().isEmpty());
    QFile log(setup_->LogDir + "DMVForms.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The viewer's work is checked through the form log, which names the file shown. The names
    // join the control number and the form, as in QEL00001_N1_VR-009.pdf.
    for (const char* shown : {"QEL00001_N1_VR-009.pdf", "QEL00001_N1_VR-471.pdf", "QEL00001_N2_VR-009.pdf",
                              "QEL00001_N2_VR-471.pdf"})
        EXPECT_TRUE(text.contains(QStringLiteral("Showing: ") + setup_->ReportsDir + shown)) << shown;

    // "No": the next run asks again and shows nothing.
    ui_->clear();
    ui_->queueAnswer(plat::BtnNo);
    {
        const StateFormRun run;
        reportServices().PrintForms("Company.db", "Regt.db", 1, "N1");
    }
    EXPECT_EQ(ui_->texts().size(), 1);
    EXPECT_TRUE(printers_->jobs().isEmpty());
}

// In a print run whose clerk was asked where the print-outs without a
// printer go (the printing after a transmit), the forms that name no printer
// go where the reports go - here into PDF files, each named by its form and
// deal - without a question of their own.
TEST_F(DmvPrint, FormsWithoutAPrinterFollowTheRunsAnswer) {
    deal("N1", "TR");
    TConfig& transfer = config("TR");
    choose(transfer, {true, false, false});
    for (int k = 0; k < transfer.Choices.Count(); ++k)
        transfer.Choices.Items(k).PrinterName.clear();
    setup_->SetShowConfigOnPrint(false);
    // A catalogue without printers replaces the fixture's. It is a local object behind a global
    // pointer, so the fixture's catalogue has to be put back before the test ends.
    FakePrinterCatalogue none;
    setPrinterCatalogue(&none);
    // The remembered folder outlives a single test. It is cleared here so that an earlier answer
    // does not count, and at the end so that this one does not reach later tests.
    PdfFilePrinter::ForgetRunFolder();
    QTemporaryDir out;
    int asked = 0;
    // Plays the clerk who sends each slot to PDF files in the given folder. The choices have to be
    // filled in before Take(), which adopts them, and true means the question was answered.
    hub_->AskWithoutPrinter = [&](PrintWithoutPrinter& question) {
        ++asked;
        for (PrintWithoutPrinter::SlotChoice& choice : question.Slots)
            choice.output = PrintWithoutPrinter::Output::PdfFile;
        question.PdfFolder = out.path();
        question.Take();
        return true;
    };
    HubReportServices& services = InstallHubReportServices(*hub_);
    services.setStateForms(HubReportServices::PrintOnCompletionHandler{},
                           HubReportServices::PrinterMaker([] { return std::make_unique<TDmvPrint>(); }));
    // The file names contain the time, so the clock is held at 10:30:05 to make the expected name
    // exact.
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 30, 5)));
    {
        const PrintRun run;
        // This call, made for a report, brings up the question. The answer is PDF, so nothing goes
        // on paper, and the forms run nested in the same print run finds the answer already given.
        EXPECT_FALSE(reportServices().PrintsOnPaper(ReportServices::rkPullTicket, 1));
        const StateFormRun forms;
        reportServices().PrintForms("Company.db", "Regt.db", 1, "N1");
    }
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(ui_->texts().isEmpty()) << ui_->texts().join('|').toStdString();
    EXPECT_EQ(QDir(out.path()).entryList({"*.pdf"}, QDir::Files), QStringList{"VR-009 N1 2026-12-14 10.30.05.pdf"});

    // A later run of forms alone (D&MV Forms of the list) keeps the
    // station's answer: written again, no question of any kind.
    {
        const StateFormRun forms;
        reportServices().PrintForms("Company.db", "Regt.db", 1, "N1");
    }
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(ui_->texts().isEmpty()) << ui_->texts().join('|').toStdString();
    // The clock still stands at the same second, so the second print has to get a name of its own.
    // Two files show that the first was not overwritten.
    EXPECT_EQ(QDir(out.path()).entryList({"*.pdf"}, QDir::Files).size(), 2);
    // Must come before "none" goes out of scope, or the global pointer would be left dangling.
    setPrinterCatalogue(&printers_.get());
    PdfFilePrinter::ForgetRunFolder();
}

// A station without any printer and no answer yet: a run of forms that name
// no printer asks the station's one question (not a question of the forms'
// own) and its forms follow the reports' answer; a form that names a
// printer prints there.
TEST_F(DmvPrint, FormsWithoutAPrinterAskTheStationsQuestion) {
    deal("N1", "TR");
    TConfig& transfer = config("TR");
    choose(transfer, {true, false, false});
    for (int k = 0; k < transfer.Choices.Count(); ++k)
        transfer.Choices.Items(k).PrinterName.clear();
    setup_->SetShowConfigOnPrint(false);
    FakePrinterCatalogue none;
    setPrinterCatalogue(&none);
    PdfFilePrinter::ForgetRunFolder();
    // Keeps copies of the questions, so their contents can be checked after the run as well as
    // their number.
    QList<PrintWithoutPrinter> asked;
    hub_->AskWithoutPrinter = [&](PrintWithoutPrinter& question) {
        // Copied before Take(), so the check of slot 1 sees the proposal as it was put to the
        // clerk.
        asked << question;
        question.Take(); // the screen, as proposed
        return true;
    };
    HubReportServices& services = InstallHubReportServices(*hub_);
    services.setStateForms(HubReportServices::PrintOnCompletionHandler{},
                           HubReportServices::PrinterMaker([] { return std::make_unique<TDmvPrint>(); }));
    {
        const StateFormRun forms;
        reportServices().PrintForms("Company.db", "Regt.db", 1, "N1");
    }
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].OutputOf(1), PrintWithoutPrinter::Output::Screen);
    EXPECT_TRUE(ui_->texts().isEmpty()) << ui_->texts().join('|').toStdString();
    QFile log(setup_->LogDir + "DMVForms.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("Showing: " + setup_->ReportsDir + "QEL00001_N1_VR-009.pdf"));
    EXPECT_TRUE(none.jobs().isEmpty());
    setPrinterCatalogue(&printers_.get());
}

// Printing without the dialog, a deal type with no form checked says so
// once per run instead of printing nothing without a word.
TEST_F(DmvPrint, ADealTypeWithNoFormCheckedIsToldOncePerRun) {
    deal("U1", "TR");
    deal("U2", "TR");
    // Neither deal has a beneficiary address, so the rule for VR-471 does not add a form either
    // and the run really has nothing to print.
    choose("TR", {false, false, false});
    setup_->SetShowConfigOnPrint(false);
    HubReportServices& services = InstallHubReportServices(*hub_);
    services.setStateForms(HubReportServices::PrintOnCompletionHandler{},
                           HubReportServices::PrinterMaker([] { return std::make_unique<TDmvPrint>(); }));
    {
        const StateFormRun run;
        reportServices().PrintForms("Company.db", "Regt.db", 2, "U1");
        reportServices().PrintForms("Company.db", "Regt.db", 1, "U2");
    }
    // Two deals of the same type, one message, with the code and the description filled in.
    EXPECT_EQ(ui_->texts(), QStringList{QString::fromLatin1(TDmvPrint::NothingChosenText).arg("TR", "Transfer")});
    EXPECT_TRUE(printers_->jobs().isEmpty());
}

TEST_F(DmvPrint, TheRegistrationListPrintsTwoDealsToFilledPdfs) {
    deal("00000011", "TR");
    // The address makes this deal print VR-471 in addition, although the form is not ticked.
    deal("00000012", "TR", "77 BAY RD");
    choose("TR", {true, false, false});
    setup_->SetShowConfigOnPrint(true);
    HubReportServices& services = InstallHubReportServices(*hub_);
    services.setStateForms(HubReportServices::PrintOnCompletionHandler{},
                           HubReportServices::PrinterMaker([] { return std::make_unique<TDmvPrint>(); }));
    RecordingMainWindow main;
    RecordingEntryFormServices entry;
    // Points at a local object, so it is reset right after the printing, while that object still
    // exists.
    setEntryFormServices(&entry);
    list_ = std::make_unique<TfrmReglist>();
    list_->RefreshList();
    list_->show();
    // The list must really be on screen before its action's visibility and its selection mean
    // anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list_.get()));
    ASSERT_TRUE(list_->actDMVFormPrint->isVisible());
    // Drops whatever refreshing the list may have selected, so that exactly the two named deals
    // are printed.
    list_->lvRegListGrid->clearSelection();
    list_->SelectControls({"00000011", "00000012"});

    const QString screens = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(screens);
    const QString picture = screens + "print-reports-" + QGuiApplication::platformName() + ".png";
    DialogClerk clerk;
    clerk.answer = [&](TfrmPrintPDFs& dialog) {
        dialog.ChkApplyToAll->setChecked(true);
        // Lets the ticked box be painted before the picture is taken. The clerk's timer can fire
        // here too; the mark on the dialog stops a second answer.
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog.grab().save(picture));
        dialog.cmdPrint->click();
    };
    // Returns when the whole run is over, dialog included, so the checks can follow without
    // waiting.
    list_->actDMVFormPrint->trigger();
    setEntryFormServices(nullptr);

    // Two deals but one dialog, because the first answer was applied to the rest.
    EXPECT_EQ(clerk.shown, 1);
    EXPECT_TRUE(ui_->texts().isEmpty()) << ui_->texts().join('|').toStdString();
    EXPECT_GT(QFileInfo(picture).size(), 0);
    // Both deals' VR-009, and VR-471 for the deal with a beneficiary.
    ASSERT_EQ(printers_->jobs().size(), 3);
    for (const auto& [control, form] : QList<std::pair<QString, QString>>{
             {"00000011", "VR-009"}, {"00000012", "VR-009"}, {"00000012", "VR-471"}}) {
        SCOPED_TRACE((control + " " + form).toStdString());
        const QString path = setup_->ReportsDir + "QEL00001_" + control + "_" + form + ".pdf";
        std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(path));
        ASSERT_TRUE(doc);
        // The filled files still have their form fields, so the values are read by field name and
        // not searched for in the page text. Other field types, such as check boxes, are passed
        // over.
        QHash<QString, QString> values;
        for (int p = 0; p < doc->numPages(); ++p) {
            std::unique_ptr<Poppler::Page> page(doc->page(p));
            for (const auto& field : page->formFields())
                if (field->type() == Poppler::FormField::FormText)
                    values.insert(field->fullyQualifiedName(),
                                  static_cast<Poppler::FormFieldText*>(field.get())->text());
        }
        if (form == "VR-009") {
            EXPECT_EQ(values.value("Plate"), "P" + control);
            EXPECT_EQ(values.value("VIN"), "1HGCM82633A004352");
        } else {
            EXPECT_EQ(values.value("Beneficiary"), "77 BAY RD");
        }
    }
    EXPECT_EQ(printers_->jobs()[0].job.printer, "Office");
    expectQueryLeftClosed();
}

} // namespace
