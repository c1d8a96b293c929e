// A station without any printer, in the running program: the print-outs of
// a transmit and the state forms go to "PDF file" (the folder asked once
// per run, read back from the written files), and the "D&MV Form" of two
// deals whose forms name no printer asks one question for the whole run.
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "host/THost.h"
#include "host/TfrmReglist.h"
#include "host/TransmitDecisions.h"
#include "printing/PdfFilePrinter.h"
#include "printing/TWOXPrinterSetting.h"
#include "printing/dmv/MissingPrinterQuestion.h"
#include "printing/dmv/TCfgSetup.h"
#include "tests/common/HostSeamFakes.h"
#include "tests/shell/ProgramClerk.h"
#include "tests/shell/RunningProgram.h"

#include <QAction>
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
        dialog->setDirectory(folder);
        dialog->selectFile(folder);
        static_cast<QDialog*>(dialog)->accept();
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
