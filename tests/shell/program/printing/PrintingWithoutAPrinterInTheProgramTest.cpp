// A station without any printer, in the running program. A 60-day deal
// sent from the registration list asks one question (where the print-outs
// of the slots without a printer go) and then writes its pull ticket and
// tag as PDF files named by document and deal; the print-outs of a transmit
// and the state forms go to "PDF file" chosen by clicks in the options and
// in "Print Reports" (the folder asked once per run, read back from the
// written files); the "D&MV Form" of two deals whose forms name no printer
// asks one question for the whole run.
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "core/MainWindowServices.h"
#include "host/workflow/inquiry/TInqEntryForm.h"
#include "host/workflow/inquiry/TInqListForm.h"
#include "host/workflow/dialogs/TInqNewForm.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/RegListRules.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "host/workflow/transmit/TCommitAbandon.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "printing/printers/TdlgPrintWithoutPrinter.h"
#include "printing/dmv/MissingPrinterQuestion.h"
#include "printing/dmv/TCfgSetup.h"
#include "printing/dmv/TfrmPrintPDFs.h"
#include "printing/dmv/TfraList.h"
#include "printing/dmv/TfraPrinter.h"
#include "printing/dmv/TfraReports.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/HostSeamFakes.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/PrinterChoiceClicks.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/common/ListClicks.h"
#include "tests/support/StatusLineWatch.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <QToolBar>
#include <QToolButton>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QDir>
#include <QPointer>
#include <QFileDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

namespace {

// Answers the folder question of "PDF file" with `folder` (counted).
struct FolderAnswer {
    QString folder;
    int asked = 0;
    bool operator()(QWidget* modal, QStringList&) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) return false;
        ++asked;
        answerFolderQuestion(dialog, folder);
        return true;
    }
};

QString pdfText(const QString& path) {
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(path));
    if (!doc) return {};
    QString text;
    for (int p = 0; p < doc->numPages(); ++p)
        text += std::unique_ptr<Poppler::Page>(doc->page(p))->text(QRectF()).simplified() + "\n";
    return text;
}

QStringList pdfsIn(const QString& folder) {
    return QDir(folder).entryList({"*.pdf"}, QDir::Files, QDir::Name);
}

// Answers "Print Reports" once, by clicks: only `form` ticked, on
// `printer` (none picked when empty), apply to all the selected deals,
// Print. From a timer of its own, so the clerk answers what printing asks.
struct PrintReportsAnswer {
    QString form;
    QString printer;
    QStringList shown; // the control numbers the dialog showed
    int failed = 0;
    bool operator()(QWidget* modal) {
        auto* dialog = dynamic_cast<TfrmPrintPDFs*>(modal);
        if (!dialog) return false;
        if (pending_ == modal) return true;
        pending_ = modal;
        QTimer::singleShot(0, dialog, [this, dialog] {
            shown << dialog->edtControl->text();
            bool done = printer_clicks::chooseStateForm(dialog, form, printer);
            if (done && !dialog->ChkApplyToAll->isChecked())
                QTest::mouseClick(dialog->ChkApplyToAll, Qt::LeftButton, {},
                                  QPoint(6, dialog->ChkApplyToAll->height() / 2));
            done = done && dialog->ChkApplyToAll->isChecked();
            if (!done) ++failed;
            QTest::mouseClick(done ? dialog->cmdPrint : dialog->cmdCancel, Qt::LeftButton);
        });
        return true;
    }

private:
    QPointer<QWidget> pending_; // answered; the next run's dialog is another
};

// A 60-day deal of a new car pended for the title office, ready to send
// again (its last send got no answer).
void addReadySixtyDayDeal(const QString& control) {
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

} // namespace

// A 60-day deal sent from the registration list (Alt+T) on a station
// without a printer: before its first print-out the clerk is asked once,
// naming every slot without a printer and proposing the screen; the reports
// and the temporary tags chosen by keys to go into PDF files in a folder
// typed there, Enter. No printer readiness is asked; the pull ticket and the
// tag are written into that folder, named by document and deal.
TEST(PrintingWithoutAPrinterInTheProgram, ASixtyDayDealSentAsksOnceThenWritesItsPrintOuts) {
    QTemporaryDir out;
    const QString folder = out.filePath("print-outs");
    QDir().mkpath(folder); // the folder the clerk picks with Browse...
    QStringList proposed;
    int questions = 0;
    FolderAnswer folderAnswer{folder};
    QPointer<QWidget> answering;
    printer_clicks::OptionsAnswer options;
    QStringList committed; // the host's answers the clerk committed
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (options(modal) || ProgramClerk::SendAll(modal, boxes) || ProgramClerk::CommitHostAnswer(modal, committed) ||
            folderAnswer(modal, boxes))
            return true;
        auto* question = qobject_cast<TdlgPrintWithoutPrinter*>(modal);
        if (!question) return false;
        if (answering == question) return true;
        answering = question;
        ++questions;
        for (QComboBox* box : question->cbxOutputs) proposed << box->currentText();
        entry_keys::shoot(question, "print-without-printer-question");
        // The reports' and the temporary tags' lines: "W" picks "Write to a PDF file".
        for (QComboBox* box : question->cbxOutputs)
            if (box->objectName() == "cbxSlot1" || box->objectName() == "cbxSlot5") {
                clicks::clickToFocus(box);
                pressAsClerk(box, Qt::Key_W);
            }
        // Browse... asks for the folder (answered by the clerk), then OK; from
        // a timer of its own, so the clerk answers the folder question.
        QTimer::singleShot(0, question, [question] {
            QTest::mouseClick(question->btnBrowse, Qt::LeftButton);
            entry_keys::shoot(question, "print-without-printer-answer");
            clicks::clickButton(question->btnOK);
        });
        return true;
    });
    RunningProgram program; // no printer at all
    ASSERT_TRUE(program.start());
    PdfFilePrinter::ForgetRunFolder();
    // In the options the clerk ticks the pull ticket and the question before
    // a temporary tag is printed.
    options.checks = {{"cbxPrintPullTicket", true}, {"cbxPromptTempTagPrint", true}};
    printer_clicks::openOptions(program.form());
    ASSERT_EQ(options.answered, 1);
    ASSERT_EQ(options.failed, 0);
    addReadySixtyDayDeal("X0000001");

    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(clicks::clickRowShowing(list->lvRegListGrid, rcControl, "X0000001"));
    clerk.boxes.clear();
    ASSERT_TRUE(clicks::clickToFocus(list->lvRegListGrid));
    pressAsClerk(list->lvRegListGrid, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return RunningProgram::regt("X0000001", "TransType") == "REGT"; }, 30000))
        << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return pdfsIn(folder).size() >= 2; }, 30000))
        << clerk.boxes.join('|').toStdString() << " " << pdfsIn(folder).join('|').toStdString();

    EXPECT_EQ(committed.size(), 1) << committed.join('|').toStdString();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(clerk.boxes.count(TdlgPrintWithoutPrinter::Caption), 1) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(clerk.boxes.filter("Hit OK when printer is ready").isEmpty()) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(clerk.boxes.filter("Insert Temp Tag").isEmpty()) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(proposed, QStringList(6, TdlgPrintWithoutPrinter::ScreenText));
    const QString plate = RunningProgram::regt("X0000001", "Plate");
    ASSERT_FALSE(plate.isEmpty());
    const QStringList written = pdfsIn(folder);
    ASSERT_EQ(written.size(), 2) << written.join('|').toStdString();
    QString ticket, tag;
    for (const QString& file : written) {
        if (file.startsWith("Pull Ticket X0000001 ")) ticket = QDir(folder).filePath(file);
        if (file.startsWith("60-Day Temp Tag X0000001 ")) tag = QDir(folder).filePath(file);
    }
    ASSERT_FALSE(ticket.isEmpty()) << written.join('|').toStdString();
    ASSERT_FALSE(tag.isEmpty()) << written.join('|').toStdString();
    EXPECT_TRUE(pdfText(ticket).contains("Control Number: X0000001")) << pdfText(ticket).toStdString();
    EXPECT_TRUE(pdfText(tag).contains(plate)) << pdfText(tag).toStdString();
    EXPECT_TRUE(pdfText(tag).contains("(VR-007)"));
    EXPECT_EQ(PdfFilePrinter::RememberedFolder(), QDir(folder).absolutePath());
    PdfFilePrinter::ForgetRunFolder();
}

// The folder typed into the question while a deal is open in the entry
// window keeps every character: the entry window's key rules (no "/" or "-"
// in most of its fields) are its own fields', not the question's. The
// question comes as the program asks it: the open deal's Print (Alt+P) on a
// station without a printer; the clerk types the folder and leaves with
// Escape.
TEST(PrintingWithoutAPrinterInTheProgram, TheFolderTypedWhileADealIsOpenKeepsItsCharacters) {
    const QString folder = "/home/clerk/print-outs_2026.12";
    QStringList typed; // the folder box's text after the clerk's typing, per question
    QPointer<QWidget> answered;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* question = qobject_cast<TdlgPrintWithoutPrinter*>(modal);
        if (!question) return false;
        if (answered == question) return true;
        answered = question;
        ProgramClerk::typeIn(question->edtPdfFolder, folder, false);
        typed << question->edtPdfFolder->text();
        clicks::press(question, Qt::Key_Escape);
        return true;
    });
    RunningProgram program; // no printer at all
    ASSERT_TRUE(program.start());
    PdfFilePrinter::ForgetRunFolder();
    // A title deal the host accepted: its full report is what Print gives.
    RunningProgram::addDeal({{"Control", "P0000002"}, {"StateCode", "MD01"},          {"TransactionStatus", "T"},
                             {"TransType", "REGT"},    {"TransStat", "0"},             {"PlateTagCode", "N"},
                             {"Plate", "1AB0002"},     {"RegMonths", "24"},            {"VehEmptyWeight", "3200"},
                             {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},     {"VehMake", "TOYT"},
                             {"VehType", "P"},         {"Own1Type", "I"},              {"Own1LastName", "DOE"},
                             {"Own1FirstName", "JANE"}, {"OwnAddress1", "5 ELM ST"},   {"OwnCity", "TOWSON"},
                             {"OwnState", "MD"},       {"OwnZIP", "21204"},            {"LienNames", "N"}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"P0000002"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    QToolButton* print = entry->findChild<QToolButton*>("PrintBtn");
    ASSERT_TRUE(print);
    ASSERT_TRUE(waitFor([print] { return print->isEnabled(); })) << "Print stays disabled";
    clerk.boxes.clear();
    entry_keys::press(entry, Qt::Key_P, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return !typed.isEmpty() && !QApplication::activeModalWidget(); }, 60000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(typed, QStringList{folder});
    EXPECT_EQ(clerk.boxes.count(TdlgPrintWithoutPrinter::Caption), 1) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(entry_keys::exitDeal(entry));
    PdfFilePrinter::ForgetRunFolder();
}

// The reports' slot set to "PDF file" in the options by clicks: the
// transmit's receipt is written, named by document and deal. The state
// forms on "PDF file" picked in "Print Reports": both deals' forms written
// without a second folder question, each named by form and deal. Forms that
// name no printer: one question for the run.
TEST(PrintingWithoutAPrinterInTheProgram, ReceiptAndStateFormsAsPdfFilesAndOneQuestion) {
    QTemporaryDir out;
    FolderAnswer folder{out.path()};
    printer_clicks::OptionsAnswer options;
    PrintReportsAnswer printReports;
    QStringList committed; // the host's answers the clerk committed
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        return options(modal) || printReports(modal) || folder(modal, boxes) || ProgramClerk::SendAll(modal, boxes) ||
               ProgramClerk::CommitHostAnswer(modal, committed);
    });
    RunningProgram program; // its printer catalogue lists no printer
    ASSERT_TRUE(program.start());
    PdfFilePrinter::ForgetRunFolder();
    ASSERT_NE(CfgSetup, nullptr);
    EXPECT_TRUE(CfgSetup->DefaultPrinter.isEmpty());

    options.printerSlots = {1};
    options.printer = "PDF file";
    options.checks = {{"chkbxreceipt", true}};
    printer_clicks::openOptions(program.form());
    ASSERT_EQ(options.answered, 1);
    EXPECT_EQ(options.failed, 0);
    EXPECT_EQ(TWOXPrinterSetting(1).PrinterName(), "PDF file");
    RunningProgram::addDeal({{"Control", "P0000001"}, {"StateCode", "MD01"},          {"TransactionStatus", "V"},
                             {"TransType", "REGT"},    {"PlateTagCode", "N"},          {"RegMonths", "24"},
                             {"VehEmptyWeight", "3200"}, {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},
                             {"VehMake", "TOYT"},      {"VehType", "P"},               {"Own1Type", "I"},
                             {"Own1LastName", "DOE"},  {"Own1FirstName", "JANE"},      {"OwnAddress1", "5 ELM ST"},
                             {"OwnCity", "TOWSON"},    {"OwnState", "MD"},             {"OwnZIP", "21204"},
                             {"LienNames", "N"},       {"NotaryDate", "20261101"}});
    const QString summary = list_keys::transmitByKeys(program, {"P0000001"});
    EXPECT_TRUE(summary.startsWith("Transmit: 1 sent")) << summary.toStdString() << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(committed.size(), 1) << committed.join('|').toStdString();
    EXPECT_EQ(folder.asked, 1);
    QStringList receipts;
    for (const QString& file : pdfsIn(out.path()))
        if (pdfText(out.filePath(file)).contains("Title/Reg Receipt")) receipts << file;
    ASSERT_EQ(receipts.size(), 1) << pdfsIn(out.path()).join('|').toStdString();
    EXPECT_TRUE(receipts[0].startsWith("Receipt P0000001 ")) << receipts[0].toStdString();
    EXPECT_TRUE(pdfText(out.filePath(receipts[0])).contains("JANE DOE"));
    EXPECT_FALSE(clerk.boxes.filter("Exception").size()) << clerk.boxes.join('|').toStdString();

    // The state forms, their printer "PDF file" picked in "Print Reports",
    // which printing shows once the clerk asked for it in the options.
    options.checks = {{"chkDMVFrmselDlg", true}};
    printer_clicks::openOptions(program.form());
    ASSERT_EQ(options.answered, 2);
    EXPECT_EQ(options.failed, 0);
    ASSERT_TRUE(CfgSetup->ShowConfigOnPrint());
    for (const QString control : {"F0000001", "F0000002"})
        RunningProgram::addDeal({{"Control", control}, {"TransactionStatus", "I"}, {"TransType", "REGT"},
                                 {"PlateTagCode", "T"}, {"Plate", "1AB" + control.right(4)},
                                 {"VehVIN", "2T1BURHE0JC012345"}, {"Own1Type", "I"}, {"Own1FirstName", "JANE"},
                                 {"Own1LastName", "DOE " + control}});
    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(clicks::clickRow(list, "F0000001"));
    ASSERT_TRUE(clicks::clickRow(list, "F0000002", Qt::ControlModifier));
    ASSERT_EQ(list->SelectedCount(), 2);
    clerk.boxes.clear();
    printReports.form = "VR-009";
    printReports.printer = "PDF file";
    clicks::press(list->lvRegListGrid, Qt::Key_M, Qt::AltModifier); // DMV Forms
    EXPECT_EQ(printReports.shown, QStringList{"F0000001"});
    EXPECT_EQ(printReports.failed, 0);
    EXPECT_EQ(folder.asked, 1);
    EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
    for (const QString control : {"F0000001", "F0000002"}) {
        const QStringList written = pdfsIn(out.path()).filter("VR-009 " + control + " ");
        ASSERT_EQ(written.size(), 1) << pdfsIn(out.path()).join('|').toStdString();
        EXPECT_TRUE(pdfText(out.filePath(written[0])).contains("1AB" + control.right(4)));
    }

    // Forms that name no printer (none picked): one question for the run,
    // no box per form, nothing printed or written.
    printReports.printer.clear();
    printReports.shown.clear();
    const int before = pdfsIn(out.path()).size();
    clerk.boxes.clear();
    ASSERT_TRUE(clicks::clickRow(list, "F0000001"));
    ASSERT_TRUE(clicks::clickRow(list, "F0000002", Qt::ControlModifier));
    ASSERT_EQ(list->SelectedCount(), 2);
    clicks::press(list->lvRegListGrid, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(printReports.shown, QStringList{"F0000001"});
    EXPECT_EQ(clerk.boxes, QStringList{QString::fromLatin1(MissingPrinterQuestion::Text) + "\n\n" +
                                       QString::fromLatin1(MissingPrinterQuestion::Offer)});
    EXPECT_EQ(pdfsIn(out.path()).size(), before);
    PdfFilePrinter::ForgetRunFolder();
}

// A plate inquiry typed by the clerk, answered from the state's record of
// tag 2DX4817 and printed on a station without a printer: the report written
// through "PDF file" gives the use type as its text and the weight as a
// number, each in its own line.
TEST(PrintingWithoutAPrinterInTheProgram, AnInquiryReportAsAPdfFile) {
    QTemporaryDir out;
    FolderAnswer folder{out.path()};
    printer_clicks::OptionsAnswer options;
    ProgramClerk clerk([&folder, &options](QWidget* modal, QStringList& boxes) {
        if (options(modal))
            return true;
        if (auto* control = dynamic_cast<TInqNewForm*>(modal)) {
            clicks::clickToFocus(control->ControlBox);
            typeAsClerk(control->ControlBox, "Q0000001");
            pressAsClerk(control->ControlBox, Qt::Key_Return);
            return true;
        }
        return folder(modal, boxes);
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    PdfFilePrinter::ForgetRunFolder();
    // The reports' slot set to "PDF file" in the options.
    options.printerSlots = {1};
    options.printer = "PDF file";
    printer_clicks::openOptions(program.form());
    ASSERT_EQ(options.answered, 1);
    EXPECT_EQ(options.failed, 0);

    TMainForm& form = program.form();
    clicks::activate(&form);
    QTest::keyClick(form.windowHandle(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([&form] { return form.ChildWindow(ChildKind::InquiryList) != nullptr; }));
    auto* list = qobject_cast<TInqListForm*>(form.ChildWindow(ChildKind::InquiryList));
    ASSERT_TRUE(list);
    form.showMaximized();
    // The clerk's keys go to `widget` of the main window, the window in front
    // again after a dialog.
    const auto focusIn = [](QWidget* widget) { return clicks::clickToFocus(widget); };
    ASSERT_TRUE(focusIn(list->InqListGrid));
    QTest::keyClick(form.windowHandle(), Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return TInqEntryForm::Instance() && TInqEntryForm::Instance()->isVisible(); }))
        << clerk.boxes.join('|').toStdString();
    TInqEntryForm* entry = TInqEntryForm::Instance();
    ASSERT_TRUE(waitFor([entry] { return entry->cbControl->currentText() == "Q0000001"; }));
    ASSERT_TRUE(focusIn(entry->edPlate));
    typeAsClerk(entry->edPlate, "2DX4817");
    ASSERT_TRUE(focusIn(entry->PrintBtn));
    pressAsClerk(entry->PrintBtn, Qt::Key_Space);
    ASSERT_TRUE(entry->PrintBtn->isChecked());
    // Transmit: the tool button clicked (Alt+T of the window is also the
    // main menu's "&Tools").
    QToolButton* transmit = nullptr;
    for (QToolButton* button : entry->ToolBar->findChildren<QToolButton*>())
        if (button->defaultAction() == entry->TransmitBtn) transmit = button;
    ASSERT_TRUE(transmit);
    clicks::clickButton(transmit);
    ASSERT_TRUE(waitFor([&out] { return !pdfsIn(out.path()).isEmpty(); }, 30000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(folder.asked, 1);
    const QStringList written = pdfsIn(out.path());
    ASSERT_EQ(written.size(), 1) << written.join('|').toStdString();
    // Named by the document and the inquiry's control number.
    EXPECT_TRUE(written[0].startsWith("Inquiry Q0000001 ")) << written[0].toStdString();
    const QString text = pdfText(out.filePath(written[0]));
    for (const char* line : {"Plate Inquiry Report for", "VIN: 1FAHP2E86GG100247", "Make/Body Type/Model: FORD/4D/TAURUS",
                             "Use Type: PRIVATE", "GVW/GCW Weight: 3700", "Tag Number: 2DX4817"})
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text.toStdString();
    // Lines whose values sit in neighbouring answer fields: each shows its own
    // value of the state's record (fuel G, CAL LEV Y, and four different dates).
    for (const char* line : {"Fuel Type: G", "CAL LEV: Y", "Safety Inspection Date: 04/05/2016",
                             "Veip Inspection Date: 03/29/2016", "Insurance Effective Date: 04/11/2016"})
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("135.00")) << text.toStdString();
    EXPECT_TRUE(clerk.boxes.filter("Exception").isEmpty()) << clerk.boxes.join('|').toStdString();
    // The written page as the clerk sees it, kept beside the test program.
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(out.filePath(written[0])));
    ASSERT_TRUE(doc);
    const QString screens = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(screens);
    EXPECT_TRUE(std::unique_ptr<Poppler::Page>(doc->page(0))->renderToImage(100, 100).save(
        screens + "inquiry-report-pdf-file.png"));
    PdfFilePrinter::ForgetRunFolder();
}

// A two-step title registration on a station without any printer, every
// step a key or a click: sent from the registration list, sent again from
// the entry form, then printed with the form's Print. The question where
// print-outs go comes once - answered by keys: every slot to a PDF file, the
// folder typed - and the station keeps the answer; every PDF written is
// announced in the status bar beside the status text and stays there; the
// first send says the deal waits for its second send.
TEST(PrintingWithoutAPrinterInTheProgram, ATitleRegistrationSentTwiceAndPrintedAsksOnceAndAnnouncesEveryFile) {
    QTemporaryDir out;
    const QString folder = out.filePath("print-outs");
    int questions = 0;
    QStringList headings;
    QPointer<QWidget> answering;
    printer_clicks::OptionsAnswer options;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (options(modal)) return true;
        if (auto* commit = dynamic_cast<TCommitAbandon*>(modal)) {
            if (!commit->btnOk->isEnabled()) return false;
            boxes << commit->windowTitle();
            QTest::mouseClick(commit->btnOk, Qt::LeftButton);
            return true;
        }
        auto* question = qobject_cast<TdlgPrintWithoutPrinter*>(modal);
        if (!question) return false;
        if (answering == question) return true;
        answering = question;
        ++questions;
        for (QLabel* label : question->findChildren<QLabel*>())
            if (label->wordWrap()) headings << label->text();
        entry_keys::shoot(question, "print-without-printer-once");
        // The first slot's box has the focus: "W" picks "Write to a PDF
        // file", Tab goes on; then the folder, typed over the proposal; Enter.
        for (int i = 0; i < question->cbxOutputs.size(); ++i) {
            pressAsClerk(QApplication::focusWidget(), Qt::Key_W);
            pressAsClerk(QApplication::focusWidget(), Qt::Key_Tab);
        }
        pressAsClerk(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeAsClerk(QApplication::focusWidget(), folder);
        pressAsClerk(QApplication::focusWidget(), Qt::Key_Return);
        return true;
    });
    RunningProgram program; // no printer at all
    ASSERT_TRUE(program.start());
    PdfFilePrinter::ForgetRunFolder();
    // In the options the clerk ticks the receipt and the pull ticket.
    options.checks = {{"chkbxreceipt", true}, {"cbxPrintPullTicket", true}};
    printer_clicks::openOptions(program.form());
    ASSERT_EQ(options.answered, 1);
    ASSERT_EQ(options.failed, 0);
    RunningProgram::addDeal({{"Control", "W0000001"}, {"StateCode", "MD01"},   {"TransactionStatus", "V"},
                             {"TransType", "PEND"},     {"PlateTagCode", "N"}, {"RegMonths", "24"},
                             {"VehEmptyWeight", "3200"}, {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},
                             {"VehMake", "TOYT"},       {"VehType", "P"},      {"Lease2Character", "BLK"},
                             {"Own1Type", "I"},         {"OwnNames", "1"},     {"Own1LastName", "WAITE"},
                             {"Own1FirstName", "JANE"}, {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},
                             {"OwnState", "MD"},        {"OwnZIP", "21204"},   {"LienNames", "N"},
                             {"NotaryDate", "20261101"}});
    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list);
    const auto clickRowAndButton = [&](QAction* action) {
        ASSERT_TRUE(clicks::clickRowShowing(list->lvRegListGrid, rcControl, "W0000001"));
        QToolButton* button = nullptr;
        for (QToolButton* b : list->findChildren<QToolButton*>())
            if (b->defaultAction() == action) button = b;
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    QStatusBar* status = program.form().statusBar();
    TMainForm& form = program.form();
    // The files written since the clerk's last action, as announced.
    const auto announcedFiles = [&form] {
        QStringList files;
        for (const QString& line : form.Announcements())
            if (line.startsWith("Print-out written to ")) files << QFileInfo(line.mid(21)).fileName();
        files.sort();
        return files;
    };
    QStringList seen; // every file written, step by step
    const auto newFiles = [&] {
        QStringList files = pdfsIn(folder);
        for (const QString& f : seen) files.removeAll(f);
        seen += files;
        files.sort();
        return files;
    };

    // The first send, from the list: pending with the host.
    const StatusLineWatch firstSend(status);
    ASSERT_NO_FATAL_FAILURE(clickRowAndButton(list->actTransmit));
    ASSERT_TRUE(waitFor([&firstSend] { return firstSend.shownStartingWith("Transmit:"); }, 60000))
        << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; }));
    EXPECT_EQ(status->currentMessage(), "Transmit: 1 sent (W0000001 sent; send again to complete), 0 refused, 0 failed");
    EXPECT_EQ(RunningProgram::regt("W0000001", "TransactionStatus"), "P");
    const QStringList first = newFiles();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(announcedFiles(), first);
    EXPECT_TRUE(form.AnnouncementLbl->isVisible());
    form.grab().save(entry_keys::screenFile("first-send-announced"));

    // The second send, from the entry form (Alt+T): complete.
    ASSERT_NO_FATAL_FAILURE(clickRowAndButton(list->actOpen));
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }));
    RegEntryWindow* entry = RegEntryWindow::Instance();
    EXPECT_TRUE(form.Announcements().isEmpty()) << "the clerk's clicks were the next action";
    const StatusLineWatch secondSend(status);
    clicks::activate(entry->window());
    pressAsClerk(entry->ControlCombo, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&secondSend] { return secondSend.shownStartingWith("Transmit:"); }, 60000))
        << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([] { return RunningProgram::regt("W0000001", "TransactionStatus") == "T"; }));
    EXPECT_EQ(status->currentMessage(), "Transmit: 1 sent, 0 refused, 0 failed");
    const QStringList second = newFiles();
    EXPECT_FALSE(second.isEmpty());
    EXPECT_EQ(announcedFiles(), second);
    form.grab().save(entry_keys::screenFile("second-send-announced"));

    // Print from the list's deal, opened again (the completed deal left the
    // form): its report written.
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; }));
    ASSERT_NO_FATAL_FAILURE(clickRowAndButton(list->actOpen));
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() != nullptr; }));
    entry = RegEntryWindow::Instance();
    ASSERT_TRUE(waitFor([entry] { return entry->activations() >= 1; }));
    QToolButton* print = entry->findChild<QToolButton*>("PrintBtn");
    ASSERT_TRUE(print);
    ASSERT_TRUE(waitFor([print] { return print->isEnabled() && print->isVisible(); }))
        << "Print stays disabled";
    QTest::mouseClick(print, Qt::LeftButton);
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        pressAsClerk(menu, Qt::Key_Return); // the full report, first in its list
    ASSERT_TRUE(waitFor([&] { return pdfsIn(folder).size() > seen.size(); }, 60000))
        << clerk.boxes.join('|').toStdString();
    const QStringList printed = newFiles();
    EXPECT_EQ(announcedFiles(), printed);
    form.grab().save(entry_keys::screenFile("print-announced"));

    EXPECT_EQ(questions, 1);
    EXPECT_EQ(headings.size(), 1);
    EXPECT_TRUE(headings.value(0).contains("until you change it in Tools > Printer Settings"));
    EXPECT_EQ(PdfFilePrinter::RememberedFolder(), QDir(folder).absolutePath());
    EXPECT_EQ(PrintWithoutPrinter::StoredAnswer(1), PrintWithoutPrinter::Output::PdfFile);
    EXPECT_TRUE(clerk.boxes.filter("Exception").isEmpty()) << clerk.boxes.join('|').toStdString();
    PdfFilePrinter::ForgetRunFolder();
}

// Print Reports on a station with a printer, by the clerk's clicks (the
// list's DMV Form, every form ticked by "Select:"): every form shows the
// station's printer, never "PDF file"; Print with the defaults prints them
// there without any question. "PDF file" picked for the first form writes
// it into the station's PDF folder, again without a question.
TEST(PrintingWithoutAPrinterInTheProgram, PrintReportsDefaultsPrintWithoutAQuestion) {
    QTemporaryDir out;
    FolderAnswer folder{out.path()};
    QStringList shownPrinters, tickedForms;
    bool pickPdf = false;
    QPointer<QWidget> answering;
    int answered = 0;
    printer_clicks::OptionsAnswer options;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (options(modal) || folder(modal, boxes)) return true;
        auto* dialog = dynamic_cast<TfrmPrintPDFs*>(modal);
        if (!dialog) return false;
        if (answering == modal) return true;
        answering = modal;
        ++answered;
        shownPrinters.clear(), tickedForms.clear();
        QTimer::singleShot(0, dialog, [&, dialog] {
            QTest::mouseClick(dialog->fraReports1->chkSelectAll, Qt::LeftButton, {},
                              QPoint(6, dialog->fraReports1->chkSelectAll->height() / 2));
            const TFraPrinterSet& rows = dialog->fraReports1->fraList1->Rows();
            for (int i = 0; i < rows.Count(); ++i)
                if (TfraPrinter* row = rows.Items(i); row->chkReport->isChecked()) {
                    tickedForms << row->chkReport->text();
                    shownPrinters << row->cbxPrinter->currentText();
                }
            entry_keys::shoot(dialog, pickPdf ? "print-reports-pdf-file" : "print-reports-defaults");
            if (pickPdf) {
                // The first ticked form's printer: "PDF file", picked by keys.
                const TFraPrinterSet& rows = dialog->fraReports1->fraList1->Rows();
                for (int i = 0; i < rows.Count(); ++i)
                    if (TfraPrinter* row = rows.Items(i); row->chkReport->isChecked()) {
                        QTest::mouseClick(row->cbxPrinter, Qt::LeftButton);
                        pressAsClerk(QApplication::focusWidget(), Qt::Key_End);
                        pressAsClerk(QApplication::focusWidget(), Qt::Key_Return);
                        break;
                    }
            }
            QTest::mouseClick(dialog->cmdPrint, Qt::LeftButton);
        });
        return true;
    });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Tray 1", 1}, {"Auto", 7}});
    ASSERT_TRUE(program.start());
    ASSERT_NE(CfgSetup, nullptr);
    // "Print Reports" shown on print, as the clerk asks for it in the options.
    options.checks = {{"chkDMVFrmselDlg", true}};
    printer_clicks::openOptions(program.form());
    ASSERT_EQ(options.answered, 1);
    ASSERT_EQ(options.failed, 0);
    ASSERT_TRUE(CfgSetup->ShowConfigOnPrint());
    RunningProgram::addDeal({{"Control", "F0000001"}, {"TransactionStatus", "I"}, {"TransType", "REGT"},
                             {"PlateTagCode", "N"}, {"Plate", "1AB0001"}, {"VehVIN", "2T1BURHE0JC012345"},
                             {"Own1Type", "I"}, {"Own1FirstName", "JANE"}, {"Own1LastName", "DOE"}});
    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(clicks::clickRowShowing(list->lvRegListGrid, rcControl, "F0000001"));
    QToolButton* dmvForm = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QToolButton* b : list->findChildren<QToolButton*>())
            if (b->defaultAction() && b->defaultAction()->text().remove('&') == "DMV Form" && b->isVisible())
                dmvForm = b;
        return dmvForm != nullptr;
    }));
    clerk.boxes.clear();
    QTest::mouseClick(dmvForm, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return answered == 1 && !QApplication::activeModalWidget(); }, 60000))
        << clerk.boxes.join('|').toStdString();
    ASSERT_FALSE(tickedForms.isEmpty());
    EXPECT_EQ(shownPrinters, QStringList(tickedForms.size(), "Office")) << tickedForms.join('|').toStdString();
    EXPECT_EQ(folder.asked, 0);
    EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(pdfsIn(out.path()).isEmpty());

    // "PDF file" for the first form: into the station's folder, unasked.
    PdfFilePrinter::RememberFolder(out.path());
    pickPdf = true;
    QTest::mouseClick(dmvForm, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return answered == 2 && !QApplication::activeModalWidget(); }, 60000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(waitFor([&] { return pdfsIn(out.path()).size() == 1; })) << pdfsIn(out.path()).join('|').toStdString();
    EXPECT_EQ(folder.asked, 0);
    EXPECT_EQ(program.form().Announcements().size(), 1) << program.form().Announcements().join('|').toStdString();
    EXPECT_TRUE(clerk.boxes.filter("Exception").isEmpty()) << clerk.boxes.join('|').toStdString();
    PdfFilePrinter::ForgetRunFolder();
}
