// A station without any printer, in the running program: the print-outs of
// a transmit, an inquiry's answer and the state forms go to "PDF file" (the
// folder asked once per run, read back from the written files), and the
// "D&MV Form" of two deals whose forms name no printer asks one question for
// the whole run.
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "core/MainWindowServices.h"
#include "host/workflow/THost.h"
#include "host/workflow/TInqEntryForm.h"
#include "host/workflow/TInqListForm.h"
#include "host/workflow/TInqNewForm.h"
#include "host/workflow/TfrmReglist.h"
#include "host/workflow/TransmitDecisions.h"
#include "printing/PdfFilePrinter.h"
#include "printing/TWOXPrinterSetting.h"
#include "printing/dmv/MissingPrinterQuestion.h"
#include "printing/dmv/TCfgSetup.h"
#include "tests/common/HostSeamFakes.h"
#include "tests/shell/ProgramClerk.h"
#include "tests/shell/RunningProgram.h"

#include <QAction>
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
#include <QFileDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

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

void chooseStateFormPrinter(const QString& printer) {
    for (int i = 0; i < CfgSetup->ConfigSet->Count(); ++i) {
        TConfig& config = CfgSetup->ConfigSet->Items(i);
        if (config.DealType.Code != "T") continue;
        for (int k = 0; k < config.Choices.Count(); ++k) {
            TChoiceItem& choice = config.Choices.Items(k);
            choice.Print = choice.FormName == "VR-009";
            choice.PrinterName = printer;
            choice.PaperBin.clear();
            choice.Direct = true;
        }
    }
}

} // namespace

TEST(PrintingWithoutAPrinterInTheProgram, ReceiptAndStateFormsAsPdfFilesAndOneQuestion) {
    QTemporaryDir out;
    FolderAnswer folder{out.path()};
    ProgramClerk clerk([&folder](QWidget* modal, QStringList& boxes) { return folder(modal, boxes); });
    RunningProgram program; // its printer catalogue lists no printer
    ASSERT_TRUE(program.start());
    PdfFilePrinter::ForgetRunFolder();
    ASSERT_NE(CfgSetup, nullptr);
    EXPECT_TRUE(CfgSetup->DefaultPrinter.isEmpty());

    // The reports slot set to "PDF file": the transmit's receipt is written.
    FreePrinterSettings();
    TWOXPrinterSetting(1).SetPrinterName("PDF file");
    FreePrinterSettings();
    Settings->SetReportPrinterPrintReceipt(true);
    RunningProgram::addDeal({{"Control", "P0000001"}, {"StateCode", "MD01"},          {"TransactionStatus", "N"},
                             {"TransType", "REGT"},    {"PlateTagCode", "N"},          {"RegMonths", "24"},
                             {"VehEmptyWeight", "3200"}, {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},
                             {"VehMake", "TOYT"},      {"VehType", "P"},               {"Own1Type", "I"},
                             {"Own1LastName", "DOE"},  {"Own1FirstName", "JANE"},      {"OwnAddress1", "5 ELM ST"},
                             {"OwnCity", "TOWSON"},    {"OwnState", "MD"},             {"OwnZIP", "21204"},
                             {"LienNames", "N"}});
    ScriptedTransmitDecisions decisions;
    decisions.commits = {true};
    setTransmitDecisions(&decisions);
    QStringList controls{"P0000001"};
    EXPECT_TRUE(THost::Transmit(controls));
    setTransmitDecisions(nullptr);
    EXPECT_EQ(folder.asked, 1);
    QStringList receipts;
    for (const QString& file : pdfsIn(out.path()))
        if (pdfText(out.filePath(file)).contains("Title/Reg Receipt")) receipts << file;
    ASSERT_EQ(receipts.size(), 1) << pdfsIn(out.path()).join('|').toStdString();
    EXPECT_TRUE(receipts[0].startsWith("Title_Reg Receipt ")) << receipts[0].toStdString();
    EXPECT_TRUE(pdfText(out.filePath(receipts[0])).contains("JANE DOE"));
    EXPECT_FALSE(clerk.boxes.filter("Exception").size()) << clerk.boxes.join('|').toStdString();

    // The state forms on "PDF file": both deals' VR-009 written, no second
    // folder question in the run.
    CfgSetup->SetShowConfigOnPrint(false);
    chooseStateFormPrinter("PDF file");
    for (const QString control : {"F0000001", "F0000002"})
        RunningProgram::addDeal({{"Control", control}, {"TransactionStatus", "I"}, {"TransType", "REGT"},
                                 {"PlateTagCode", "T"}, {"Plate", "1AB" + control.right(4)},
                                 {"VehVIN", "2T1BURHE0JC012345"}, {"Own1Type", "I"}, {"Own1FirstName", "JANE"},
                                 {"Own1LastName", "DOE " + control}});
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    list->RefreshList();
    list->lvRegListGrid->clearSelection();
    list->SelectControls({"F0000001", "F0000002"});
    clerk.boxes.clear();
    list->actDMVFormPrint->trigger();
    EXPECT_EQ(folder.asked, 1);
    EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
    const QString cmf = ActiveCompany->QELCode;
    for (const QString control : {"F0000001", "F0000002"}) {
        const QStringList written = pdfsIn(out.path()).filter(cmf + "_" + control + "_VR-009 ");
        ASSERT_EQ(written.size(), 1) << pdfsIn(out.path()).join('|').toStdString();
        EXPECT_TRUE(pdfText(out.filePath(written[0])).contains("1AB" + control.right(4)));
    }

    // Forms that name no printer: one question for the run, no box per
    // form, nothing printed or written.
    chooseStateFormPrinter("");
    const int before = pdfsIn(out.path()).size();
    clerk.boxes.clear();
    list->lvRegListGrid->clearSelection();
    list->SelectControls({"F0000001", "F0000002"});
    list->actDMVFormPrint->trigger();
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
    ProgramClerk clerk([&folder](QWidget* modal, QStringList& boxes) {
        if (auto* control = dynamic_cast<TInqNewForm*>(modal)) {
            control->ControlBox->setFocus();
            QTest::keyClicks(control->ControlBox, "Q0000001");
            QTest::keyClick(control->ControlBox, Qt::Key_Return);
            return true;
        }
        return folder(modal, boxes);
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    PdfFilePrinter::ForgetRunFolder();
    FreePrinterSettings();
    TWOXPrinterSetting(1).SetPrinterName("PDF file"); // the reports' slot
    FreePrinterSettings();

    TMainForm& form = program.form();
    form.Command("actShowInqList")->trigger();
    ASSERT_TRUE(waitFor([&form] { return form.ChildWindow(ChildKind::InquiryList) != nullptr; }));
    auto* list = qobject_cast<TInqListForm*>(form.ChildWindow(ChildKind::InquiryList));
    ASSERT_TRUE(list);
    form.showMaximized();
    // The clerk's keys go to `widget` of the main window, the window in front
    // again after a dialog.
    const auto focusIn = [&form](QWidget* widget) {
        QApplication::setActiveWindow(&form);
        widget->setFocus();
        return waitFor([widget] { return widget->hasFocus(); });
    };
    ASSERT_TRUE(focusIn(list->InqListGrid));
    QTest::keyClick(form.windowHandle(), Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return TInqEntryForm::Instance() && TInqEntryForm::Instance()->isVisible(); }))
        << clerk.boxes.join('|').toStdString();
    TInqEntryForm* entry = TInqEntryForm::Instance();
    ASSERT_TRUE(waitFor([entry] { return entry->cbControl->currentText() == "Q0000001"; }));
    ASSERT_TRUE(focusIn(entry->edPlate));
    QTest::keyClicks(entry->edPlate, "2DX4817");
    ASSERT_TRUE(focusIn(entry->PrintBtn));
    QTest::keyClick(entry->PrintBtn, Qt::Key_Space);
    ASSERT_TRUE(entry->PrintBtn->isChecked());
    // Transmit: the tool button taken with the keyboard (Alt+T of the
    // window is also the main menu's "&Tools").
    QToolButton* transmit = nullptr;
    for (QToolButton* button : entry->ToolBar->findChildren<QToolButton*>())
        if (button->defaultAction() == entry->TransmitBtn) transmit = button;
    ASSERT_TRUE(transmit);
    ASSERT_TRUE(focusIn(transmit));
    QTest::keyClick(transmit, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&out] { return !pdfsIn(out.path()).isEmpty(); }, 30000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(folder.asked, 1);
    const QStringList written = pdfsIn(out.path());
    ASSERT_EQ(written.size(), 1) << written.join('|').toStdString();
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
