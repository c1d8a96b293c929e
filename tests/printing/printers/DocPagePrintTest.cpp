/*
 * Checks page printing against a fake printer catalogue, so no real device is needed. One test
 * prints through the installed global page printer and reads back the recorded job; the other asks
 * its own DocPagePrint for the default printer while the settings of slot 1 change. Both replace
 * process-wide pointers, which they clear or put back at the end.
 */
#include "printing/printers/DocPagePrint.h"
#include "core/config/TQELApplication.h"
#include "printing/printers/PrintWithoutPrinter.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "tests/common/FakePrinterCatalogue.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

TEST(DocPagePrintTest, ThePageGoesToTheChosenQueueAsOnePdfSheet) {
    ScopedFakePrinters printers;
    printers->addPrinter("Front Desk");
    printers->addPrinter("Back Office");
    printers->setDefaultPrinter("Front Desk");
    InstallDocPagePrint();
    ASSERT_NE(docPagePrinter(), nullptr);
    EXPECT_EQ(docPagePrinter()->Printers(), QStringList({"Front Desk", "Back Office", "PDF file"}));
    EXPECT_EQ(docPagePrinter()->DefaultPrinter(), "Front Desk");

    QImage page(1700, 2200, QImage::Format_Mono);
    page.fill(1);
    // QImage keeps its resolution in dots per metre: 200 / 0.0254 rounds to 7874, which makes 1700
    // x 2200 pixels an 8.5 x 11 inch sheet.
    page.setDotsPerMeterX(qRound(200 / 0.0254));
    page.setDotsPerMeterY(qRound(200 / 0.0254));
    docPagePrinter()->PrintPage(page, "Back Office", "C1001 page 1");
    ASSERT_EQ(printers->jobs().size(), 1);
    const auto& job = printers->jobs()[0];
    EXPECT_EQ(job.job.printer, "Back Office");
    EXPECT_EQ(job.job.pageCount, 1);
    EXPECT_TRUE(job.job.noScaling);
    EXPECT_TRUE(job.pdf.startsWith("%PDF"));

    // A failure reported by the catalogue has to reach the caller as an exception.
    printers->setFailure("The printer is out of paper.");
    EXPECT_ANY_THROW(docPagePrinter()->PrintPage(page, "Back Office", "x"));
    setDocPagePrinter(nullptr);
}

// The page is proposed for where the station's reports go: the reports
// slot's printer; "PDF file" on a station without a printer that answered
// so for its reports; else the current printer.
TEST(DocPagePrintTest, TheProposedPrinterIsWhereTheStationsReportsGo) {
    testing_support::TempDataRoot root;
    TQELApplication paths(root.path() + "/prog/plovan", root.path());
    TQELApplication* old = AppPaths;
    AppPaths = &paths;
    ScopedFakePrinters printers;
    printers->addPrinter("Front Desk");
    printers->addPrinter("Back Office");
    printers->setDefaultPrinter("Front Desk");
    DocPagePrint page;
    EXPECT_EQ(page.DefaultPrinter(), "Front Desk");
    TWOXPrinterSetting(1).SetPrinterName("Back Office");
    // The same object gives a new answer, so the setting must be read on each call, not kept from
    // construction.
    EXPECT_EQ(page.DefaultPrinter(), "Back Office");
    TWOXPrinterSetting(1).SetPrinterName("PDF file");
    EXPECT_EQ(page.DefaultPrinter(), "PDF file");

    // With an empty catalogue the stored name matches no printer, so the answer stored for slot 1
    // decides.
    FakePrinterCatalogue none;
    setPrinterCatalogue(&none);
    TWOXPrinterSetting(1).SetPrinterName("Back Office"); // not installed here
    EXPECT_EQ(page.DefaultPrinter(), "");
    PrintWithoutPrinter::StoreAnswer(1, PrintWithoutPrinter::Output::PdfFile);
    EXPECT_EQ(page.DefaultPrinter(), "PDF file");
    PrintWithoutPrinter::StoreAnswer(1, PrintWithoutPrinter::Output::Screen);
    EXPECT_EQ(page.DefaultPrinter(), "");
    // The catalogue and path pointers refer to locals of this test, so both are reset before those
    // go out of scope.
    setPrinterCatalogue(&printers.get());
    AppPaths = old;
}
