// Page orientation, the slot's length adjustment, print-job options and the
// fonts a form names.

#include "printing/printers/CupsPrinterCatalogue.h"
#include "tests/common/FakePrinterCatalogue.h"
#include "printing/printers/ReportError.h"
#include "printing/engine/ReportFonts.h"
#include "printing/engine/ReportForm.h"
#include "printing/engine/ReportRenderer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <poppler-qt6.h>

using namespace rpt;

namespace {

// Puts one label in the body and one in the page footer, so a test can look at a position counted
// from the top and at one counted from the bottom of the page.
std::unique_ptr<ReportForm> summaryForm(PageOrientation orientation) {
    auto form = std::make_unique<ReportForm>("qrSummary");
    form->page.orientation = orientation;
    form->setUnbound();
    form->addBand(BandKind::Detail, "Detail", 20)->addLabel("lblTitle", QRectF(0, 0, 300, 14), "SUMMARY REPORT");
    form->addBand(BandKind::PageFooter, "Footer", 20)->addLabel("lblFoot", QRectF(0, 0, 100, 14), "END");
    return form;
}

} // namespace

// Follows the orientation through three stages: the prepared page, the page box of the PDF, and
// the flag on the print job.
TEST(PageAndJob, LandscapeReportHasALandscapePageBoxAndJob) {
    auto form = summaryForm(PageOrientation::Landscape);
    const PreparedReport r = form->prepare();
    // Letter paper in points, 612 x 792, with its sides swapped.
    EXPECT_EQ(r.pages[0].size, QSizeF(792, 612));
    QTemporaryDir dir;
    ReportRenderer::writePdf(r, dir.filePath("summary.pdf"));
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(dir.filePath("summary.pdf")));
    ASSERT_TRUE(doc);
    std::unique_ptr<Poppler::Page> page(doc->page(0));
    EXPECT_NEAR(page->pageSizeF().width(), 792, 0.5);
    EXPECT_NEAR(page->pageSizeF().height(), 612, 0.5);
    // An empty rectangle asks poppler for the text of the whole page.
    EXPECT_TRUE(page->text(QRectF()).contains("SUMMARY REPORT"));

    // The job reaches the print queue with orientation, collation and no
    // scaling besides printer, bin and copies.
    ScopedFakePrinters printers;
    printers->addPrinter("Office");
    PrintTarget target;
    target.printerName = "Office";
    target.paperBin = 2;
    target.copies = 3;
    target.collate = false;
    ReportRenderer::print(r, target);
    ASSERT_EQ(printers->jobs().size(), 1);
    const PrintJob& job = printers->jobs()[0].job;
    EXPECT_TRUE(job.landscape);
    EXPECT_FALSE(job.collate);
    EXPECT_TRUE(job.noScaling);
    EXPECT_EQ(job.copies, 3);
    EXPECT_EQ(job.paperBin, 2);
    EXPECT_TRUE(printers->jobs()[0].pdf.startsWith("%PDF"));

    // The target is the same as before, so the changed flag can only come from the report.
    ReportRenderer::print(summaryForm(PageOrientation::Portrait)->prepare(), target);
    EXPECT_FALSE(printers->jobs()[1].job.landscape);
}

// Checks the translation of a job into queue options without a printer. The two cases differ in
// every option, and the second also shows which options are left out.
TEST(PageAndJob, QueueOptionsOfAJob) {
    using Options = CupsPrinterCatalogue::Options;
    // Apart from the copies this job keeps its defaults, so the first expected list documents them
    // too: collated, and no scaling. The empty slot gives no media-source.
    PrintJob portrait;
    portrait.copies = 0; // at least one copy
    PrintJob landscape;
    // IPP numbers the orientations: 3 is portrait and 4 is landscape.
    landscape.landscape = true;
    landscape.copies = 2;
    landscape.collate = false;
    // With scaling allowed, both print-scaling and fit-to-page disappear from the list; neither is
    // sent with an opposite value.
    landscape.noScaling = false;
    const struct {
        PrintJob job;
        QByteArray slot;
        Options expected;
    } cases[] = {
        {portrait, "", {{"copies", "1"}, {"collate", "true"}, {"orientation-requested", "3"},
                        {"print-scaling", "none"}, {"fit-to-page", "false"}}},
        {landscape, "tray-2", {{"copies", "2"}, {"collate", "false"}, {"orientation-requested", "4"},
                               {"media-source", "tray-2"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CupsPrinterCatalogue::jobOptions(c.job, c.slot), c.expected);
}

TEST(PageAndJob, LengthAdjustmentMovesThePrintoutNotThePaper) {
    auto plain = summaryForm(PageOrientation::Portrait);
    auto adjusted = summaryForm(PageOrientation::Portrait);
    // The third argument is the length, in hundredths of an inch here: -50 is -0.5 inch, or -36
    // points. The footer is placed from the bottom, so it moves up by that amount.
    adjusted->page.adjust(0, 0, -50); // half an inch shorter
    const PreparedReport a = plain->prepare();
    const PreparedReport b = adjusted->prepare();
    EXPECT_EQ(b.pages[0].size, a.pages[0].size);
    EXPECT_DOUBLE_EQ(b.pages[0].item("lblFoot")->rect.top(), a.pages[0].item("lblFoot")->rect.top() - 36);
}

TEST(PageAndJob, FontsResolveToInstalledFamilies) {
    // The name a form asks for and the family installed may differ. For the next two names any
    // family will do, since the substitute depends on the machine; an empty answer means that
    // nothing fits.
    EXPECT_EQ(ReportFonts::installedFamily("OCR A Extended"), "OCRA");
    EXPECT_FALSE(ReportFonts::installedFamily("Arial").isEmpty());
    EXPECT_FALSE(ReportFonts::installedFamily("Courier New").isEmpty());
    EXPECT_TRUE(ReportFonts::installedFamily("No Such Font 7").isEmpty());

    ReportForm form("qrRenewal");
    form.setUnbound();
    ReportBand* detail = form.addBand(BandKind::Detail, "Detail", 40);
    ReportElement* scan = detail->addLabel("lblScanLine", QRectF(0, 0, 400, 14), "1234567890 ABC");
    // The label keeps the requested name, while the prepared item carries the resolved family.
    scan->font = QFont("OCR A Extended", 12);
    const PreparedReport r = form.prepare();
    EXPECT_EQ(r.pages[0].item("lblScanLine")->font.family(), "OCRA");

    // A family that is not installed stops the run, named once.
    for (const char* name : {"lblA", "lblB"})
        detail->addLabel(name, QRectF(0, 20, 100, 14), "X")->font = QFont("No Such Font 7", 10);
    // Both labels ask for the same missing family, yet the message must contain its name once.
    // FAIL is needed because a run that does not throw would otherwise pass.
    try {
        form.prepare();
        FAIL() << "expected a font error";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message().count("No Such Font 7"), 1) << e.message().toStdString();
    }
}
