/*
 * Drives a purchase order from rows in VuroPos to finished pages, by two routes.
 * PoViewModel::PrintOrder gives a preview that the fixture catches in previews_, while
 * TfrmPrintPoDlg sends jobs to printers_, whose PDF bytes are read back with Poppler. Both routes
 * depend on the report services installed in SetUp and taken out again in TearDown. The phone and
 * city formatting rules are checked apart, without the fixture or a database.
 */
#include "tests/printing/DealFixture.h"
#include "tests/printing/PrintoutCheck.h"

#include "core/data/TCompany.h"
#include "host/ReportServices.h"
#include "inventory/orders/PoViewModel.h"
#include "inventory/windows/TfrmPrintPoDlg.h"
#include "platform/db/Database.h"
#include "printing/hub/HubReportServices.h"
#include "printing/reports/TqrPurchaseOrder.h"

#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <poppler-qt6.h>

using namespace rpt;

// An order of three lines in the company's order table, the dealership's
// address block filled, and the report hub installed as the print services.
class PurchaseOrderPrint : public DealFixture {
protected:
    // The base SetUp runs first because the lines after it use hub_ and ActiveCompany.
    void SetUp() override {
        DealFixture::SetUp();
        db::Database::inventory().setPath(TCompany::FolderOf(1));
        InstallHubReportServices(*hub_);
        ActiveCompany->Name1 = "First Motors";
        ActiveCompany->Address1 = "100 Harbor Road";
        ActiveCompany->City = "Baltimore";
        ActiveCompany->State = "MD";
        ActiveCompany->Zip = "21201";
        ActiveCompany->Phone = "4105551234";
        // Orders are looked up by IvPoNumber but print IvDMVPoNumber, so 10000002 appears as 9001.
        // The fourth row belongs to another order, and its count of 99 is there to show up if
        // lines of different orders get mixed.
        db::Database::inventory().execSql(
            "insert into VuroPos (IvPoNumber, IvPoOrderDate, IvTagCode, IvDescription, IvCount, IvDMVPoNumber) "
            "values (10000002, '20260301', '2027', 'STICKER 2027', 1250, 9001), "
            "(10000002, '20260301', 'PASS', 'PASSENGER PLATES', 50, 9001), "
            "(10000002, '20260301', 'VRP', 'TEMPORARY PERMIT', 5, 9001), "
            "(10000003, '20260302', 'PASS', 'PASSENGER PLATES', 99, 9002)");
    }
    // The global services pointer is cleared before the base fixture is torn down, so it does not
    // outlast this test's hub.
    void TearDown() override {
        setReportServices(nullptr);
        TdmReport::UnregisterPrintout(rkPurchaseOrder);
        DealFixture::TearDown();
    }
    // Clearing the earlier previews lets one test call this twice and still expect exactly one.
    // With no preview, value(0) yields a default report instead of reading past the end of the
    // list.
    PreparedReport previewOrder(const QString& po) {
        previews_.shown.clear();
        EXPECT_TRUE(PoViewModel::PrintOrder(po, 0));
        EXPECT_EQ(previews_.shown.size(), 1);
        return previews_.shown.value(0);
    }
};

TEST(PurchaseOrderRules, PhoneAndCityLine) {
    const struct {
        const char *stored, *printed;
    } cases[] = {
        {"5551234", "555-1234"},        // seven characters
        {"55512", "555-  12"},          // short: blanks on the left
        {"410555123", "(410) 555- 123"}, // nine
        {"4105551234", "(410) 555-1234"}, // ten
        {"", ""},                       // empty prints empty
    };
    for (const auto& c : cases)
        EXPECT_EQ(TqrPurchaseOrder::PhoneText(c.stored), c.printed) << c.stored;
    EXPECT_EQ(TqrPurchaseOrder::CityLine("Baltimore", "MD", "21201"), "Baltimore, MD  21201");
}

// The preview is titled by the order number the clerk sees everywhere (the
// state's), not the internal one.
TEST_F(PurchaseOrderPrint, ThePreviewIsTitledByTheStatesOrderNumber) {
    EXPECT_EQ(previewOrder("10000002").title, "Purchase Order 9001");
    EXPECT_EQ(previewOrder("10000003").title, "Purchase Order 9002");
}

TEST_F(PurchaseOrderPrint, OrderFormReadsBackFromThePdf) {
    const PrintoutCheck check(previewOrder("10000002"));
    ASSERT_EQ(check.pageCount(), 1);
    EXPECT_FALSE(check.landscape(0));
    // US Letter upright in points: 8.5 by 11 inches at 72 to the inch.
    EXPECT_NEAR(check.pageSize(0).width(), 612, 1);
    EXPECT_NEAR(check.pageSize(0).height(), 792, 1);
    EXPECT_TRUE(check.layoutRules(0));
    const QString text = check.text(0);
    for (const char* expected :
         {"Qel Order Form for Controlled Inventory Items", "The Great State of Maryland",
          "Department of Motor Vehicles", "Allow 10 Days for Delivery", "Inventory Items Ordered", "Comment:",
          "Signature:", "Title:", "VURO 001-MS.00o"})
        EXPECT_TRUE(text.contains(expected)) << expected << " in " << text.toStdString();
    EXPECT_TRUE(check.valueInBox(0, "qrlPoNumber", "9001"));
    EXPECT_TRUE(check.valueInBox(0, "qrlOrderDate", "03/01/2026"));
    EXPECT_TRUE(check.valueInBox(0, "qrlName", "First Motors"));
    EXPECT_TRUE(check.valueInBox(0, "qrlAddress", "100 Harbor Road"));
    // CityLine puts two blanks before the zip, but the text read from the box is expected with
    // one.
    EXPECT_TRUE(check.valueInBox(0, "qrlCity", "Baltimore, MD 21201"));
    EXPECT_TRUE(check.valueInBox(0, "qrlDealerId", "LIC1"));
    EXPECT_TRUE(check.valueInBox(0, "qrlCmf", "QEL00001"));
    EXPECT_TRUE(check.valueInBox(0, "qrlPhone", "(410) 555-1234"));
    EXPECT_TRUE(check.valueInBox(0, "qrsPage", "Page 1"));
    // Only this order's lines; the counts right-aligned in their column.
    EXPECT_FALSE(text.contains("99"));
    const PreparedPage& page = check.report().pages[0];
    EXPECT_EQ(page.textsOf("qrdTagCode"), (QStringList{"2027", "PASS", "VRP"}));
    // Counts of different widths share a right edge only when right-aligned. Exactly three matches
    // are required, so a stray "5" or "50" elsewhere on the page also fails.
    QList<double> rights;
    for (const PrintoutCheck::TextBox& w : check.textBoxes(0))
        if (w.text == "1250" || w.text == "50" || w.text == "5") rights << w.box.right();
    ASSERT_EQ(rights.size(), 3);
    EXPECT_NEAR(rights[0], rights[1], 0.6);
    EXPECT_NEAR(rights[1], rights[2], 0.6);
    EXPECT_TRUE(check.matchesReference(0, "PurchaseOrder"));
    EXPECT_TRUE(check.matchesValueTable(0, "PurchaseOrder"));
}

TEST_F(PurchaseOrderPrint, DialogPrintsEachCopyAsItsOwnJobAndAnEmptyOrderNone) {
    TfrmPrintPoDlg dialog("10000002");
    EXPECT_EQ(dialog.PONumberCreated->text(), "9001");
    dialog.CopiesBox->setValue(3);
    EXPECT_EQ(dialog.PrintBtnClick(), 3);
    ASSERT_EQ(printers_->jobs().size(), 3);
    for (const auto& job : printers_->jobs()) {
        std::unique_ptr<Poppler::Document> doc(Poppler::Document::loadFromData(job.pdf));
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->numPages(), 1);
        std::unique_ptr<Poppler::Page> p(doc->page(0));
        // A null rectangle makes Poppler return the text of the whole page.
        EXPECT_TRUE(p->text(QRectF()).contains("9001"));
    }
    // The dialog stays open with 3 copies chosen, so the 0 comes from the missing rows alone. The
    // job count stays at the earlier 3, and no error is reported.
    db::Database::inventory().execSql("delete from VuroPos where IvPoNumber = 10000002");
    EXPECT_EQ(dialog.PrintBtnClick(), 0);
    EXPECT_EQ(printers_->jobs().size(), 3);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
}
