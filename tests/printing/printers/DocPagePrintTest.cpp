#include "printing/printers/DocPagePrint.h"
#include "tests/common/FakePrinterCatalogue.h"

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
    page.setDotsPerMeterX(qRound(200 / 0.0254));
    page.setDotsPerMeterY(qRound(200 / 0.0254));
    docPagePrinter()->PrintPage(page, "Back Office", "C1001 page 1");
    ASSERT_EQ(printers->jobs().size(), 1);
    const auto& job = printers->jobs()[0];
    EXPECT_EQ(job.job.printer, "Back Office");
    EXPECT_EQ(job.job.pageCount, 1);
    EXPECT_TRUE(job.job.noScaling);
    EXPECT_TRUE(job.pdf.startsWith("%PDF"));

    printers->setFailure("The printer is out of paper.");
    EXPECT_ANY_THROW(docPagePrinter()->PrintPage(page, "Back Office", "x"));
    setDocPagePrinter(nullptr);
}
