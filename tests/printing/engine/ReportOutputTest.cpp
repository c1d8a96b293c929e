/*
 * Sends one prepared three-page report out in several ways and reads the result back: as PDF
 * through poppler, as a PNG image, as a saved report file, as jobs caught by fake printers, and
 * through the preview window. The tests share longSample(), whose numbered rows and red logo give
 * texts, positions and a colour to look up in the output. The last two tests also point the global
 * AppPaths at a temporary data root, because folders and choices kept for the station decide where
 * an export or a print goes, and they put it back at their end.
 */
#include "tests/printing/SampleReport.h"

#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "tests/common/FakePrinterCatalogue.h"
#include "platform/UiServices.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/printers/PrintWithoutPrinter.h"
#include "printing/printers/ReportError.h"
#include "printing/engine/ReportPreview.h"
#include "printing/engine/ReportRenderer.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <poppler-qt6.h>

using namespace rpt;

namespace {

// Builds 70 rows with the keys K0000 to K0069, the first 40 of type T and the rest R. The 250 in
// each row adds up to 17500, which the PDF test finds as 175.00 in the summary. Several tests
// expect three pages, so another row count here changes their numbers too.
PreparedReport longSample() {
    static std::unique_ptr<MemoryDataSource> data;
    // The form gets a bare pointer, so the source has to outlive it. Being static, it also
    // outlives this call; the next call replaces it and destroys the old one.
    data = std::make_unique<MemoryDataSource>(QStringList{"Control", "TransType", "Own1LastName", "Fee3", "Msg2"});
    for (int i = 0; i < 70; ++i)
        data->addRow({QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')), i < 40 ? "T" : "R", "SMITH", "250", ""});
    SampleReport form(data.get());
    // The parentheses after the lambda call it at once, so addImage receives a finished picture.
    // One plain colour can be compared exactly, both in the PNG and after saving and loading.
    form.band("Detail")->addImage("imgLogo", QRectF(500, 0, 20, 10), [] {
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        return img;
    }());
    return form.prepare();
}

// Texts of a PDF page as poppler reads them.
QString pdfPageText(Poppler::Document& doc, int index) {
    // The null rectangle asks poppler for the text of the whole page. A page that cannot be had
    // yields an empty string, so callers need no null check.
    std::unique_ptr<Poppler::Page> page(doc.page(index));
    return page ? page->text(QRectF()) : QString();
}

} // namespace

TEST(ReportOutput, PdfHoldsTheTextsOnTheirPages) {
    QTemporaryDir dir;
    const PreparedReport r = longSample();
    ASSERT_EQ(r.pageCount(), 3);
    const QString pdf = dir.filePath("sample.pdf");
    ReportRenderer::writePdf(r, pdf);
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(pdf));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 3);
    // Poppler measures in points of 1/72 inch: 612 by 792 is a page of 8.5 by 11 inches.
    const QSizeF size = doc->page(0)->pageSizeF();
    EXPECT_NEAR(size.width(), 612, 0.5);
    EXPECT_NEAR(size.height(), 792, 0.5);
    for (int i = 0; i < 3; ++i) {
        // Line breaks and runs of blanks become single blanks, so the position of a break cannot
        // hide "PAGE 1". The index counts from 0, the printed number from 1.
        const QString text = pdfPageText(*doc, i).simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("PAGE %1").arg(i + 1))) << text.toStdString();
        for (const QString& control : r.pages[i].textsOf("txtControl"))
            EXPECT_TRUE(text.contains(control)) << i << control.toStdString();
    }
    // K0069 is the last of the 70 rows, so it belongs on the last page and must be absent from the
    // first.
    EXPECT_FALSE(pdfPageText(*doc, 0).contains("K0069"));
    EXPECT_TRUE(pdfPageText(*doc, 2).contains("K0069"));
    EXPECT_TRUE(pdfPageText(*doc, 2).contains("175.00")); // grand total in the summary

    // Where poppler finds a text matches the prepared position.
    std::unique_ptr<Poppler::Page> first(doc->page(0));
    const auto boxes = first->textList();
    const PreparedItem* item = r.pages[0].item("txtControl");
    // Without this flag a loop that matched no box would check nothing and the test would still
    // pass.
    bool found = false;
    for (const auto& box : boxes) {
        if (box->text() == item->text) {
            found = true;
            EXPECT_NEAR(box->boundingBox().left(), item->rect.left(), 2.0);
            EXPECT_NEAR(box->boundingBox().top(), item->rect.top(), 6.0);
        }
    }
    EXPECT_TRUE(found);
}

TEST(ReportOutput, PngShowsThePage) {
    QTemporaryDir dir;
    const PreparedReport r = longSample();
    const QString png = dir.filePath("p1.png");
    // At 72 dots per inch one pixel is one point, so the prepared rectangles serve below as pixel
    // positions without scaling.
    ReportRenderer::writePng(r, 0, png, 72);
    QImage img(png);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(612, 792));
    // The red logo of the first detail row is drawn where it was placed.
    const PreparedItem* logo = r.pages[0].item("imgLogo");
    ASSERT_TRUE(logo);
    const QPoint at = logo->rect.center().toPoint();
    EXPECT_EQ(QColor(img.pixel(at)), QColor(Qt::red));
    // Some text is drawn in the first row's control column.
    const QRect cell = r.pages[0].item("txtControl")->rect.toRect();
    // Searches the leftmost 40 pixels of the cell and stops at the first one darker than middle
    // grey; the exact shape of the letters does not matter.
    bool dark = false;
    for (int y = cell.top(); y < cell.bottom() && !dark; ++y)
        for (int x = cell.left(); x < cell.left() + 40 && !dark; ++x)
            dark = qGray(img.pixel(x, y)) < 128;
    EXPECT_TRUE(dark);
    // The report has the page indexes 0 to 2, so 7 must end in an exception.
    EXPECT_THROW(ReportRenderer::writePng(r, 7, png), ReportError);
}

TEST(ReportOutput, SavedReportReplaysExactly) {
    QTemporaryDir dir;
    const PreparedReport r = longSample();
    const QString file = dir.filePath("20240105Complete.rpt");
    r.saveToFile(file);
    const PreparedReport back = PreparedReport::loadFromFile(file);
    ASSERT_EQ(back.pageCount(), r.pageCount());
    EXPECT_EQ(back.title, "Sample Log");
    EXPECT_EQ(back.serialize(), r.serialize());
    const PreparedItem* logo = back.pages[0].item("imgLogo");
    ASSERT_TRUE(logo);
    EXPECT_EQ(QColor(logo->image.pixel(3, 3)), QColor(Qt::red));
    // Equal bytes show that the same data came back; equal images show that the loaded page also
    // draws the same, pixel by pixel.
    EXPECT_EQ(ReportRenderer::renderPage(back.pages[1], 50), ReportRenderer::renderPage(r.pages[1], 50));

    // Damaged or foreign files are refused, not half read.
    QByteArray bytes = r.serialize();
    // The first half of a genuine file begins correctly and ends too early, unlike the foreign
    // text below, which is wrong from its first byte.
    testing_support::writeFile(dir.filePath("cut.rpt"), bytes.left(bytes.size() / 2));
    EXPECT_THROW(PreparedReport::loadFromFile(dir.filePath("cut.rpt")), ReportError);
    testing_support::writeFile(dir.filePath("other.rpt"), "not a report file of this program");
    EXPECT_THROW(PreparedReport::loadFromFile(dir.filePath("other.rpt")), ReportError);
    EXPECT_THROW(PreparedReport::loadFromFile(dir.filePath("missing.rpt")), ReportError);
    // Saving does not create missing folders; it reports them as an error.
    EXPECT_THROW(r.saveToFile(dir.filePath("no/such/folder/x.rpt")), ReportError);
}

TEST(ReportOutput, PrintingGoesToTheCataloguesPrinterBinAndCopies) {
    ScopedFakePrinters printers;
    // Office is added first and is the one expected when a target names no printer. The number
    // beside a bin's name is what the target carries, such as 4 for "Manual".
    printers->addPrinter("Office", {{"Tray 1", 1}, {"Tray 2", 258}});
    printers->addPrinter("Tags", {{"Manual", 4}});
    const PreparedReport r = longSample();
    PrintTarget target;
    target.printerName = "Tags";
    target.paperBin = 4;
    target.outputBin = 4;
    target.copies = 3;
    ReportRenderer::print(r, target);
    // The same target is used again: an empty name means the default printer, and 0 copies are
    // printed as 1.
    target.printerName.clear();
    target.copies = 0;
    ReportRenderer::print(r, target);
    ASSERT_EQ(printers->jobs().size(), 2);
    const PrintJob& job = printers->jobs()[0].job;
    EXPECT_EQ(job.printer, "Tags");
    EXPECT_EQ(job.paperBin, 4);
    EXPECT_EQ(job.copies, 3);
    // Counts the pages of one copy: three pages in three copies give 3 here, not 9.
    EXPECT_EQ(job.pageCount, 3);
    EXPECT_TRUE(printers->jobs()[0].pdf.startsWith("%PDF"));
    EXPECT_EQ(printers->jobs()[1].job.printer, "Office"); // the default printer
    EXPECT_EQ(printers->jobs()[1].job.copies, 1);

    printers->setFailure("Printer is out of paper");
    EXPECT_THROW(ReportRenderer::print(r, target), ReportError);
    // The failure has to be cleared first, or the unknown name below would throw for the wrong
    // reason. A name that is not in the catalogue does not fall back to the default printer as an
    // empty one does.
    printers->setFailure(QString());
    target.printerName = "Gone";
    EXPECT_THROW(ReportRenderer::print(r, target), ReportError);
}

TEST(ReportOutput, PreviewWindowNavigatesZoomsAndPrints) {
    ScopedFakePrinters printers;
    printers->addPrinter("Office");
    const PreparedReport r = longSample();
    PrintTarget target;
    ReportPreview preview(r, target);
    EXPECT_EQ(preview.currentPage(), 0);
    // Page numbers out of range are moved to the nearest page: 5 becomes index 2, and -1 becomes
    // 0.
    preview.goToPage(5);
    EXPECT_EQ(preview.currentPage(), 2);
    preview.goToPage(-1);
    EXPECT_EQ(preview.currentPage(), 0);
    preview.setZoom(2.0);
    EXPECT_DOUBLE_EQ(preview.zoom(), 2.0);
    // A print that failed is no print; one that went to the printer is.
    printers->setFailure("Printer is out of paper");
    // The failure does not leave printReport as an exception, as it leaves ReportRenderer::print;
    // printed() tells the outcome. The single job counted below shows that the failed try left
    // none.
    preview.printReport();
    EXPECT_FALSE(preview.printed());
    printers->setFailure(QString());
    preview.printReport();
    EXPECT_EQ(printers->jobs().size(), 1);
    EXPECT_TRUE(preview.printed());
    QTemporaryDir dir;
    preview.exportPdf(dir.filePath("x.pdf"));
    EXPECT_TRUE(testing_support::readFile(dir.filePath("x.pdf")).startsWith("%PDF"));
    preview.saveReportAs(dir.filePath("x.rpt"));
    EXPECT_EQ(PreparedReport::loadFromFile(dir.filePath("x.rpt")).pageCount(), 3);
    // A name typed without its suffix gets it; one typed with it in other
    // capitals keeps it.
    preview.exportPdf(dir.filePath("typed"));
    EXPECT_TRUE(testing_support::readFile(dir.filePath("typed.pdf")).startsWith("%PDF"));
    EXPECT_FALSE(QFile::exists(dir.filePath("typed")));
    preview.exportPdf(dir.filePath("UPPER.PDF"));
    EXPECT_TRUE(QFile::exists(dir.filePath("UPPER.PDF")));
    EXPECT_FALSE(QFile::exists(dir.filePath("UPPER.PDF.pdf")));
    preview.saveReportAs(dir.filePath("saved"));
    EXPECT_EQ(PreparedReport::loadFromFile(dir.filePath("saved.rpt")).pageCount(), 3);
}

// "PDF..." (Export to PDF) of the preview starts in the folder this station
// keeps for its PDF files, proposing the print-out's title as the name; the
// folder the clerk writes into is kept for the next time.
TEST(ReportOutput, ExportToPdfStartsInTheRememberedFolder) {
    testing_support::TempDataRoot root;
    TQELApplication paths("/opt/prog/plovan", root.path());
    TQELApplication* old = AppPaths;
    // The global now points at a local object, so it has to be put back before that object goes
    // away.
    AppPaths = &paths;
    FreeIniFiles();
    QTemporaryDir kept, other;
    PdfFilePrinter::RememberFolder(kept.path());
    PreparedReport r = longSample();
    r.title = "Pull Ticket A0000001";
    PrintTarget target;
    ReportPreview preview(r, target);
    preview.show();
    QPushButton* exportButton = nullptr;
    for (QPushButton* b : preview.findChildren<QPushButton*>())
        if (b->text() == "PDF...") exportButton = b;
    ASSERT_TRUE(exportButton);

    // The clerk reads where the dialog starts and answers with `answer`
    // (the proposed name when empty).
    QStringList started;
    QString answer;
    QTimer clerk;
    // The mouse click does not return while the modal dialog is open, so the answer has to come
    // from a timer running in the dialog's own event loop. Ticks before the dialog is visible do
    // nothing.
    QObject::connect(&clerk, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        started << dialog->directory().absolutePath() + "|" + (name ? name->text() : QString());
        if (!answer.isEmpty()) {
            dialog->setDirectory(QFileInfo(answer).absolutePath());
            name->setText(QFileInfo(answer).fileName());
        }
        // accept() is protected in QFileDialog but public in QDialog; being virtual, it still runs
        // the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
    clerk.start(20);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    EXPECT_EQ(started, QStringList{QDir(kept.path()).absolutePath() + "|Pull Ticket A0000001.pdf"});
    EXPECT_TRUE(testing_support::readFile(QDir(kept.path()).filePath("Pull Ticket A0000001.pdf")).startsWith("%PDF"));

    // Typed without a suffix and in another folder: the file becomes ticket.pdf, and the third
    // click must start in this folder.
    answer = QDir(other.path()).filePath("ticket");
    QTest::mouseClick(exportButton, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(QDir(other.path()).filePath("ticket.pdf")));
    EXPECT_EQ(PdfFilePrinter::RememberedFolder(), QDir(other.path()).absolutePath());
    started.clear();
    answer.clear();
    QTest::mouseClick(exportButton, Qt::LeftButton);
    EXPECT_EQ(started, QStringList{QDir(other.path()).absolutePath() + "|Pull Ticket A0000001.pdf"});
    clerk.stop();
    FreeIniFiles();
    AppPaths = old;
}

// On a station without a printer the preview's Print sends the print-out
// where the station chose for its slot, read at each Print: with "PDF file"
// kept, a PDF file is written into the station's folder; with the screen
// kept, or no choice made yet, the clerk is told why nothing is printed and
// that the choice is changed in Tools > Printer Settings, where the
// question of a station without a printer names it.
TEST(ReportOutput, PreviewPrintOnAStationWithoutAPrinterFollowsItsKeptChoice) {
    testing_support::TempDataRoot root;
    TQELApplication paths("/opt/prog/plovan", root.path());
    TQELApplication* old = AppPaths;
    AppPaths = &paths;
    FreeIniFiles();
    ScopedFakePrinters printers; // none at all
    plat::ScopedScriptedUi ui;
    QTemporaryDir out;
    PreparedReport r = longSample();
    r.title = "60-Day Temp Tag A0000001";
    PrintTarget target;
    target.slot = 5; // the temporary tags
    ReportPreview preview(r, target);
    preview.show();
    QPushButton* print = nullptr;
    for (QPushButton* b : preview.findChildren<QPushButton*>())
        if (b->text() == "Print") print = b;
    ASSERT_TRUE(print);
    // Lists the folder anew at each call, so the same helper shows it empty first and with one
    // file later.
    const auto pdfs = [&] { return QDir(out.path()).entryList({"*.pdf"}, QDir::Files); };

    // No choice is stored for slot 5 yet. The same preview serves all three clicks, so a choice
    // stored after it was built must still take effect.
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_EQ(ui->texts(), QStringList{"No printer is installed on this station. Choose a printer, or \"PDF file\" to "
                                       "write the print-outs as PDF files, in Tools > Printer Settings."});
    PrintWithoutPrinter::StoreAnswer(5, PrintWithoutPrinter::Output::Screen);
    ui->clear();
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_EQ(ui->texts(), QStringList{"This station has no printer for the temporary tags: it shows them on the "
                                       "screen, as it was chosen here. To write them as PDF files, or to print them "
                                       "on a printer, change the choice in Tools > Printer Settings."});
    EXPECT_TRUE(pdfs().isEmpty());

    PrintWithoutPrinter::StoreAnswer(5, PrintWithoutPrinter::Output::PdfFile);
    PdfFilePrinter::RememberFolder(out.path());
    PdfFilePrinter::ForgetRunFolder();
    // Drops the earlier message, which would otherwise break the check that this print says
    // nothing.
    ui->clear();
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join('|').toStdString();
    ASSERT_EQ(pdfs().size(), 1);
    // The blank after the title belongs to the check: the file name goes on after the title.
    EXPECT_TRUE(pdfs().first().startsWith("60-Day Temp Tag A0000001 "));
    EXPECT_TRUE(printers->jobs().isEmpty());
    PdfFilePrinter::ForgetRunFolder();
    FreeIniFiles();
    AppPaths = old;
}
