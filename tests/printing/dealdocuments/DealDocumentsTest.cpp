// The deal documents (report kinds 1, 13, 14 and 21) run through the report
// hub over deals of the shared fixture: the registration barcode text against
// bytes written by hand and the symbol decoded back, the row-by-row printing
// of certificates, the sides of the renewal notice, and the values of the pull
// ticket and the MVA receipt by element name in the prepared pages.
#include "tests/printing/DealFixture.h"
#include "tests/printing/PrintoutCheck.h"

#include "platform/Clock.h"
#include "printing/hub/HubReportServices.h"
#include "printing/hub/TVR1BPrintForm.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "printing/dealdocuments/TqrRenewal.h"
#include "printing/engine/ReportFonts.h"
#include "printing/engine/ReportRenderer.h"
#include "printing/engine/TextMetrics.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <ZXing/ReadBarcode.h>
#include <poppler-qt6.h>

using namespace rpt;
using dealfixture::DealBuilder;

namespace {

// Pads the expected barcode fields to their width: "JOHN" and 76 blanks make 80 characters.
QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

// Reads the symbol back from a rendered page. The view only points into the pixels of gray, so
// gray has to live until ReadBarcode is done. The row length is passed on its own because QImage
// pads rows to four bytes: a row 2550 pixels wide takes 2552 bytes. A failed read gives a marker
// text, which then shows up in the comparison.
std::string decodePdf417(const QImage& page) {
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                          static_cast<int>(gray.bytesPerLine()));
    // Looks for PDF417 alone, so no other pattern on the page can be taken for the symbol, and
    // lets the reader spend more time on the search.
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::PDF417);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? std::string(result.bytes().begin(), result.bytes().end()) : std::string("<no symbol>");
}

// Data that is no PDF gives the marker text, while a page index past the end gives an empty
// string. The empty QRectF asks poppler for the text of the whole page.
QString pdfText(const QByteArray& pdf, int pageIndex = 0) {
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::loadFromData(pdf));
    if (!doc)
        return QStringLiteral("<no pdf>");
    std::unique_ptr<Poppler::Page> page(doc->page(pageIndex));
    return page ? page->text(QRectF()) : QString();
}

// Writes the pages to a PDF and reads the first page's text back.
QString renderedText(const PreparedReport& r) {
    // The folder is removed when dir goes out of scope. The file object is declared later, so it
    // is closed first, and the text is already in memory by then.
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.pdf");
    ReportRenderer::writePdf(r, path);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return pdfText(f.readAll());
}

// Gives these tests a suite name of their own. The hub, the recorded prompts, print jobs and
// errors they use come from DealFixture.
class DealDocuments : public DealFixture {};

} // namespace

TEST_F(DealDocuments, RegistrationBarcodeTextMatchesTheHandWrittenBytes) {
    // The row goes in first, then the deals are selected and the query opened, since the barcode
    // text is built from the query's current row.
    DealBuilder("D1").set("Plate", "ABC123").insert();
    selectDeals();
    hub_->Query.open();
    // Written out by hand so that a wrong width or order in the hub's code cannot repeat itself
    // here. The padding shows the widths: plate 6 + 3 = 9, last name 5 + 35 = 40, street 11 + 24 =
    // 35, city 9 + 11 = 20, zip 5 + 6 = 11. The last field ends in a carriage return instead of a
    // line feed.
    const QByteArray expected =
        QString("@\n\x1c\rAAMVA 6360030101RG00290328"
                "RBB20250115\n"
                "RAG20270131\n"
                "RAMABC123" + blanks(3) + "\n"
                "RBDSMITH" + blanks(35) + "\n"
                "RBEJOHN" + blanks(76) + "\n"
                "RBI100 MAIN ST" + blanks(24) + "\n"
                "RBKANNAPOLIS" + blanks(11) + "\n"
                "RBLMD\n"
                "RBM21401" + blanks(6) + "\n"
                "VAD1HGCM82633A004352\n"
                "VAKHONDA\n"
                "VAL2003\n"
                "VAO4D\n"
                "RBT20270131\n"
                "RBU1234567" + blanks(13) + "\r").toLatin1();
    const QByteArray text = hub_->RegistrationBarcodeText();
    EXPECT_EQ(text, expected);
    // The first 30 bytes and the last one are checked again on their own, so a failure tells
    // whether the frame or a field is wrong.
    EXPECT_EQ(text.left(30), QByteArray("@\n\x1c\rAAMVA 6360030101RG00290328"));
    EXPECT_TRUE(text.endsWith('\r'));

    // A first name over 80 characters is carried whole.
    const QString longName = QString(95, QLatin1Char('A'));
    // Swaps the query for one that feeds the long name through a parameter, with the other columns
    // still read from Regt. The expected text holds all 95 letters, the Q right behind them and no
    // padding before the line feed.
    hub_->Query.close();
    hub_->Query.setSql("select Control, PlateIssueDate, PlateExpDate, Plate, Own1LastName, :first as Own1FirstName, "
                       "Own1MiddleName, OwnAddress1, OwnCity, OwnState, OwnZip, VehVin, VehMake, VehYear, VehBody, "
                       "Lien1FirstName from Regt");
    hub_->Query.setParam("first", longName);
    hub_->Query.open();
    EXPECT_TRUE(hub_->RegistrationBarcodeText().contains(("RBE" + longName + "Q\nRBI").toLatin1()));

    // First and middle names typed as 22 characters go whole, without a
    // blank inside a word.
    db::Database::dbCompany().execSql("delete from Regt");
    // D1 has been deleted, so D2 is the row the text is built from. The typed name has 22
    // characters and 58 blanks fill it up to 80.
    DealBuilder("D2").ownerAsTyped("CHRISTOPHER WELLINGTON", "WORTHINGTON-FITZGERALD").insert();
    selectDeals();
    hub_->Query.open();
    EXPECT_TRUE(hub_->RegistrationBarcodeText().contains("RBECHRISTOPHER WELLINGTON" + blanks(58).toLatin1() + "\nRBI"));
}

// Follows the barcode from the hub's text to the printed page: the page is drawn as a picture, the
// symbol is read from it, and the bytes must equal what the hub gave for the same row.
TEST_F(DealDocuments, CertificateSymbolDecodesToTheSameBytes) {
    Settings->SetLaserRegCert(true);
    DealBuilder("D1").set("Plate", "ABC123").insert();
    selectDeals();
    hub_->Query.open();
    const QByteArray text = hub_->RegistrationBarcodeText();
    const PreparedReport r = preview(rkRegCert);
    ASSERT_EQ(r.pageCount(), 1);
    // The item is looked up by name and may be missing, so the pointer and its image are both
    // asserted before the rectangle is used.
    const PreparedItem* code = r.pages[0].item("imgBarCodeTop");
    ASSERT_TRUE(code && !code->image.isNull());
    // The symbol fits its box at the top of the certificate.
    EXPECT_LE(code->rect.width(), inch(3.0));
    EXPECT_LE(code->rect.height(), inch(1.2));
    EXPECT_EQ(decodePdf417(ReportRenderer::renderPage(r.pages[0], 300)), text.toStdString());
    // The stand-in artwork is on the page.
    for (const char* picture : {"imgLogo", "imgPicture1", "imgPicture2"})
        EXPECT_FALSE(r.pages[0].item(picture)->image.isNull()) << picture;
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("; ").toStdString();
}

// A barcode that cannot be drawn must not cost the customer the certificate: the page still prints
// with its plate, and one error names the deal by its control number.
TEST_F(DealDocuments, CertificatePrintsWithoutTheSymbolWhenItCannotBeDrawn) {
    Settings->SetLaserRegCert(true);
    DealBuilder("D7").insert();
    selectDeals();
    // Too much text for a PDF417 symbol: the encoder refuses it.
    hub_->Query.setSql(QStringList{"select :name as Own1FirstName, r.* from Regt r"});
    // The name comes in as an extra column ahead of r.*, which brings the table's own
    // Own1FirstName as well. The other columns stay as inserted, so the plate can still be
    // checked.
    hub_->Query.setParam("name", QString(1500, QLatin1Char('X')));
    hub_->QueryReadsRegt = true;
    const PreparedReport r = preview(rkRegCert);
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(r.pages[0].textsOf("qrdPlate"), QStringList{"2AB1234"});
    const PreparedItem* code = r.pages[0].item("imgBarCodeTop");
    // Both outcomes count as no symbol: the element is not on the page, or it is there without a
    // picture.
    EXPECT_TRUE(!code || code->image.isNull());
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("control number D7")) << errors_[0].toStdString();
}

// Each case names a layout, one element and its exact text. The same deal is previewed on both
// layouts, so differences between them come from the layout and not from the data.
TEST_F(DealDocuments, CertificateValuesOnBothLayouts) {
    struct Case {
        bool laser;
        const char* element;
        QString expected;
    };
    const DealBuilder deal = DealBuilder("D1")
                                 .individual("JOHN", "Q", "SMITH")
                                 .coOwner("MARY", "", "SMITH")
                                 .set("Unsticker", "U1")
                                 .set("PlateEmissionCode", "Y")
                                 .set("VehBody", "AMB")
                                 .regt2("PA PASSENGER");
    // The expected texts show the cuts and formats of each layout: the make HONDA is printed as
    // HOND on the laser form, the year 2003 as 03 on the card, and the card's fee has a colon
    // where the cents begin.
    const Case cases[] = {
        {true, "qrlUnit", "QEL"},
        {true, "qrlSticker", "1234567"}, // preview prints it
        {true, "qrlMake", "HOND"},
        {true, "qrlBody", "AU"},
        {true, "qrlClass", "PA"},
        {true, "qrlExcept", "A"},
        {true, "qrlGVW", "-3700"},
        {true, "qrlGCW", "00N/A"},
        {true, "qrlExpDate", "01/31/2027"},
        {true, "qrlOwner2", "MARY SMITH"},
        {true, "qrlStubClassTag", "PA PASSENGER/2AB1234"},
        {true, "qrlStubMulti", "00"},
        {true, "qrlStubLienName", "FIRST NATIONAL BANK "},
        {true, "qrlStubAddr2", "MARY SMITH"},
        {true, "qrlWebsite", "Visit our MVA Website Motor Vehicle Information and On-Line Services at www.mva.maryland.gov"},
        {false, "qrlSticker", "1234567"},
        {false, "qrlTemporary", "TEMPORARY"},
        {false, "qrlYear", "03"},
        {false, "qrlRegFee", "187:50"},
        {false, "qrlClass", "PA"},
        {false, "qrlOwner4", "ANNAPOLIS MD 21401"},
    };
    for (const Case& c : cases) {
        Settings->SetLaserRegCert(c.laser);
        const PreparedReport r = previewDeal(rkRegCert, deal);
        ASSERT_EQ(r.pageCount(), 1);
        // textsOf gives a list, so comparing it with a list of one also proves that the element is
        // printed exactly once on the page.
        EXPECT_EQ(r.pages[0].textsOf(c.element), QStringList{c.expected}) << c.laser << " " << c.element;
    }
    // The older card prints no sticker without an unsticker, and "00:00"
    // for a fee it cannot read.
    Settings->SetLaserRegCert(false);
    // "12A" is not a number, so the fee falls back to "00:00" and the page still prints.
    const PreparedReport r = previewDeal(rkRegCert, DealBuilder("D2").set("Unsticker", "").amounts("12A"));
    EXPECT_EQ(r.pages[0].textsOf("qrlSticker"), QStringList{""});
    EXPECT_EQ(r.pages[0].textsOf("qrlRegFee"), QStringList{"00:00"});
}

// Printing and preview treat the same rows differently: printing sends one job for each
// certificate after its prompt, while the preview puts all rows in one report.
TEST_F(DealDocuments, CertificatesPrintRowByRowAfterTheirPrompts) {
    Settings->SetLaserRegCert(false);
    TWOXPrinterSetting(2).SetPrinterName("Cards");
    TWOXPrinterSetting(2).SetPaperIndex(4);
    TWOXPrinterSetting(2).SetLeftMargin(10);
    TWOXPrinterSetting(2).SetTopMargin(20);
    // The three deals take different ways. D1 has a sticker and the unsticker "Unassigned", so the
    // sticker is asked for. D2 has a real unsticker, and that is asked for. D3 has neither and
    // gets no prompt and no job, which is why three rows give two jobs.
    DealBuilder("D1").set("Plate", "1AA1111").set("Lien1FirstName", "1111111").set("Unsticker", "Unassigned").insert();
    DealBuilder("D2").set("Plate", "2BB2222").set("Unsticker", "U22").insert();
    DealBuilder("D3").set("Plate", "3CC3333").set("Lien1FirstName", "").set("Unsticker", "").insert();
    selectDeals();
    EXPECT_EQ(hub_->PrintReport(rkRegCert, 1), 0);
    EXPECT_EQ(ui_->texts(), QStringList({"Insert Sticker #1111111", "Insert Unsticker #U22"}));
    ASSERT_EQ(printers_->jobs().size(), 2);
    const QStringList plates = {"1AA1111", "2BB2222"};
    for (int i = 0; i < 2; ++i) {
        const auto& job = printers_->jobs()[i];
        EXPECT_EQ(job.job.printer, "Cards");
        EXPECT_EQ(job.job.paperBin, 4);
        EXPECT_EQ(job.job.pageCount, 1);
        const QString text = pdfText(job.pdf);
        EXPECT_TRUE(text.contains(plates[i])) << text.toStdString();
        // Looks for the other deal's plate, so a job that held both rows would fail: job 0 must
        // not contain 2BB2222, and job 1 must not contain 1AA1111.
        EXPECT_FALSE(text.contains(plates[1 - i])) << text.toStdString();
    }

    // The preview shows every row, moved by the slot's offsets.
    selectDeals();
    const PreparedReport r = preview(rkRegCert);
    ASSERT_EQ(r.pageCount(), 3);
    const PreparedItem* plate = r.pages[0].item("qrdPlate");
    ASSERT_TRUE(plate);
    // The margins are set in hundredths of an inch: 10 adds 0.10 to the left edge, making 0.55
    // inch in all, and 20 adds 0.20 to the top, making 0.50 inch.
    EXPECT_NEAR(plate->rect.left(), inch(0.25 + 0.10 + 0.2), 0.01);
    EXPECT_NEAR(plate->rect.top(), inch(0.20 + 0.3), 0.01);
}

// The same certificate goes out twice. Output 1 uses the printer and bin of slot 4, output 3 goes
// to the printer "Office", and the number of times the sticker appears tells the two apart.
TEST_F(DealDocuments, LaserCertificateGoesToItsSlotWithoutTheStickerWhenPrinting) {
    Settings->SetLaserRegCert(true);
    TWOXPrinterSetting(4).SetPrinterName("Laser");
    TWOXPrinterSetting(4).SetPaperIndex(257);
    DealBuilder("D1").set("Lien1FirstName", "7654321").insert();
    selectDeals();
    hub_->PrintReport(rkRegCert, 1);
    EXPECT_TRUE(ui_->texts().isEmpty());
    ASSERT_EQ(printers_->jobs().size(), 1);
    EXPECT_EQ(printers_->jobs()[0].job.printer, "Laser");
    EXPECT_EQ(printers_->jobs()[0].job.paperBin, 257);
    // Output 1: only the stub carries the sticker; output 3 prints it twice.
    EXPECT_EQ(pdfText(printers_->jobs()[0].pdf).count("7654321"), 1);
    // Empties the recorded jobs, so that job 0 below belongs to the second run.
    printers_->clearJobs();
    selectDeals();
    hub_->PrintReport(rkRegCert, 3);
    ASSERT_EQ(printers_->jobs().size(), 1);
    EXPECT_EQ(printers_->jobs()[0].job.printer, "Office");
    EXPECT_EQ(pdfText(printers_->jobs()[0].pdf).count("7654321"), 2);
}

TEST_F(DealDocuments, RenewalSidesAndValues) {
    // Stops the clock at 7 March 2025, because the back of the notice prints the current date,
    // expected below as 250307.
    plat::ScopedFixedClock clock(QDateTime(QDate(2025, 3, 7), QTime(9, 0)));
    DealBuilder("D1").insert();
    DealBuilder("D2").individual("ANN", "", "LEE").coOwner("BOB", "", "LEE").set("OwnSurvivor", "JOINT").insert();
    struct Case {
        std::uint8_t sides;
        QStringList bands; // per page
    };
    // Two deals are selected, so one side gives two pages and both sides give four, with the back
    // of a deal right after its front and not all fronts first.
    const Case cases[] = {
        {0, {"QRBand1", "QRBand1"}},
        {1, {"ChildBand1", "ChildBand1"}},
        {2, {"QRBand1", "ChildBand1", "QRBand1", "ChildBand1"}},
    };
    for (const Case& c : cases) {
        hub_->RenewalSides = c.sides;
        selectDeals();
        const PreparedReport r = preview(rkRenewal);
        // Names each page by the bands found on it. A page with both bands would read
        // "QRBand1ChildBand1" and one with neither would be empty, so each of these mistakes fails
        // the comparison.
        QStringList bands;
        for (const PreparedPage& p : r.pages)
            bands << (p.bandCount("QRBand1") ? "QRBand1" : "") + QString(p.bandCount("ChildBand1") ? "ChildBand1" : "");
        EXPECT_EQ(bands, c.bands) << int(c.sides);
    }
    hub_->RenewalSides = 2;
    selectDeals();
    const PreparedReport r = preview(rkRenewal);
    ASSERT_EQ(r.pageCount(), 4);
    const PreparedPage& front = r.pages[0];
    // The record has 31 characters and includes the plate 2AB1234, the title number 12345678 and
    // the amount 1839.00 written as 183900. The scan line is six characters and the record twice:
    // 6 + 31 + 31 = 68.
    const QString record = "PA N/A2AB1234123456781839000625";
    EXPECT_EQ(front.textsOf("QRDBText14"), QStringList{"1  0  " + record + record});
    EXPECT_EQ(front.item("QRDBText14")->font.family(), ReportFonts::installedFamily(TqrRenewal::ScanLineFont));
    // Without this check the one above would also pass if the face were missing and both names
    // came back empty.
    EXPECT_FALSE(ReportFonts::installedFamily(TqrRenewal::ScanLineFont).isEmpty());
    // Ten characters an inch: the 68 characters of the line fit the card.
    const PreparedItem* scan = front.item("QRDBText14");
    // Measures the line with the font the item really carries: 68 characters at ten to the inch
    // are 6.8 inches, and a fallback face of another pitch would miss that by more than 0.05.
    EXPECT_NEAR(TextMetrics::textWidth(scan->font, scan->text), inch(6.8), inch(0.05));
    EXPECT_EQ(front.textsOf("qrdRenewal"), QStringList{"1839.00"});
    EXPECT_EQ(front.textsOf("qrdGVW"), QStringList{"-3700"});
    EXPECT_EQ(front.textsOf("qrdExpDate"), QStringList{"06/30/2025"});
    EXPECT_EQ(front.textsOf("qrdOwner"), QStringList{""});
    // A sole owner is printed on the lower of the two name lines and the upper one stays empty.
    // With two owners, as on page 2 below, both lines are filled.
    EXPECT_EQ(front.textsOf("qrdCoOwner"), QStringList{"JOHN Q SMITH"});
    const PreparedPage& back = r.pages[1];
    EXPECT_EQ(back.textsOf("QE9999"), QStringList{"QE234577"});
    EXPECT_EQ(back.textsOf("QRSysData1"), QStringList{"250307"});
    EXPECT_EQ(back.textsOf("QRLabel1"), QStringList{"1839.00"});
    // Two owners: the owner above the co-owner.
    EXPECT_EQ(r.pages[2].textsOf("qrdOwner"), QStringList{"ANN LEE"});
    EXPECT_EQ(r.pages[2].textsOf("qrdCoOwner"), QStringList{"BOB LEE"});
    // The survivor text JOINT is shortened to the code JT on the notice.
    EXPECT_EQ(r.pages[2].textsOf("qrdExceptionCode"), QStringList{"JT"});
    const QString text = renderedText(r);
    EXPECT_TRUE(text.contains("PA N/A2AB1234")) << text.toStdString();
}

// A station whose scan-line face is missing prints no notice: the run fails
// with the dispatcher's error and the log names the font.
TEST_F(DealDocuments, RenewalWithoutTheScanLineFaceFails) {
    // The base constructor has built the elements by the time this body runs, so the scan line can
    // be found by name and given a family that is not installed.
    struct WithoutFace : TqrRenewal {
        explicit WithoutFace(TdmReport& hub) : TqrRenewal(hub) {
            element("QRDBText14")->font.setFamily("OCR Z Not Installed");
        }
    };
    // Takes the place of the usual notice for this kind, so PrintReport builds the broken one by
    // its ordinary path and its own error handling is what gets tested.
    TdmReport::RegisterPrintout(rkRenewal, [](TdmReport& h) { return std::make_unique<WithoutFace>(h); });
    DealBuilder("D1").insert();
    selectDeals();
    hub_->RenewalSides = 0;
    // The return value is 0 even though the run fails. The failure is seen in the missing job, in
    // the second message and in the error log. The paper prompt comes first, so the font is found
    // missing only after it.
    EXPECT_EQ(hub_->PrintReport(rkRenewal, 3), 0);
    EXPECT_TRUE(printers_->jobs().isEmpty());
    EXPECT_EQ(ui_->texts(), QStringList({"Insert Front of VR-1B Renewal Notice",
                                         "Exception occurred during report generation!"}));
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("OCR Z Not Installed")) << errors_[0].toStdString();
}

// Tests the dialog alone first, then the way from the dialog through the hub's services to the
// printer, once with OK and once with Cancel.
TEST_F(DealDocuments, RenewalDialogChoosesTheSides) {
    {
        TVR1BPrintForm dialog;
        EXPECT_EQ(dialog.windowTitle(), "Renewal Notice VR-1B");
        EXPECT_EQ(dialog.PrintOption(), 0);
        dialog.setPrintOption(2);
        EXPECT_EQ(dialog.PrintOption(), 2);
    }
    DealBuilder("D1").insert();
    // Queues the click before the dialog exists. The modal dialog blocks its caller, so the timer
    // can only fire inside the dialog's own event loop, where it is the active modal widget.
    // Calling answer after printNotices would leave the test hanging.
    auto answer = [](bool ok, int option) {
        QTimer::singleShot(0, [ok, option] {
            auto* dialog = qobject_cast<TVR1BPrintForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            dialog->setPrintOption(option);
            (ok ? dialog->btnOK : dialog->btnCancel)->click();
        });
    };
    // The registration list's path: the sides chosen, then the notices printed.
    HubReportServices services(*hub_);
    // The -1 stands for a cancelled dialog. In that case PrintReport is not called at all, so a 0
    // proves that printing was reached.
    auto printNotices = [&] { return services.ChooseRenewalSides(nullptr) ? hub_->PrintReport(rkRenewal, 3) : -1; };
    selectDeals();
    answer(true, 1);
    EXPECT_EQ(printNotices(), 0);
    // The choice made in the dialog must reach the hub, since the notice reads its sides from
    // there; option 1 also decides that the prompt asks for the back.
    EXPECT_EQ(hub_->RenewalSides, 1);
    EXPECT_EQ(ui_->texts(), QStringList{"Insert Back of VR-1B Renewal Notice"});
    EXPECT_EQ(printers_->jobs().size(), 1);
    ui_->clear();
    // Option 2 is chosen and then cancelled. The jobs were not cleared after the first round, so a
    // count still at 1 means that nothing more was printed.
    answer(false, 2);
    EXPECT_EQ(printNotices(), -1);
    EXPECT_TRUE(ui_->texts().isEmpty());
    EXPECT_EQ(printers_->jobs().size(), 1);
}

// The plate tag code decides which tag lines of the pull ticket are filled. A case lists only the
// elements it is about; the others are not compared.
TEST_F(DealDocuments, PullTicketByPlateTagCode) {
    struct Case {
        const char* name;
        DealBuilder deal;
        QHash<QString, QString> texts; // element -> printed text
    };
    // SW fills both tag lines, N only the new one and T only the transferred one. A lease text is
    // split at "#": "ALLY BANK#ACCT 42" fills two lines, while "#ACCT 42" has nothing in front, so
    // its text moves up and the next line stays empty. The month decal is the month's name from
    // the expiry date, and an empty date leaves it blank.
    const Case cases[] = {
        {"title only", DealBuilder("D1").plateTagCode("L"),
         {{"qrsTitle", "Title Only for First Motors"}, {"qrdTitleNum", "12345678"}}},
        {"LD prints the full ticket", DealBuilder("D1").plateTagCode("LD"),
         {{"qrsTitle", "Tag Pull/Transfer Request for First Motors"}, {"qrlXferTag", "2AB1234"}}},
        {"SW", DealBuilder("D1").plateTagCode("SW"),
         {{"qrlXferTag", "9XY8765"}, {"qrlNewTag", "2AB1234"}, {"qrlMonthDecal", "January"}}},
        {"N", DealBuilder("D1").plateTagCode("N"),
         {{"qrlXferTag", ""}, {"qrlNewTag", "2AB1234"}, {"qrlMonthDecal", "January"}, {"qrlTagType", "PA"}}},
        {"T", DealBuilder("D1").plateTagCode("T"), {{"qrlXferTag", "2AB1234"}, {"qrlNewTag", ""}}},
        {"SR", DealBuilder("D1").plateTagCode("SR"), {{"qrlSectionHeading", "RENEWED TAG"}}},
        {"X offline", DealBuilder("D1").plateTagCode("X"),
         {{"qrlTempTagCaption", "Temp Tag"}, {"qrlTempTag", "187.00"}, {"qrlReg", "0.00"}, {"qrlOffline", "OFFLINE"}}},
        {"XI", DealBuilder("D1").plateTagCode("XI"), {{"qrlTempTagCaption", "In-Transit"}, {"qrlTempTag", "0.00"}}},
        {"empty expiry", DealBuilder("D1").plateTagCode("N").set("PlateExpDate", ""), {{"qrlMonthDecal", ""}}},
        {"empty middle name", DealBuilder("D1").individual("JOHN", "", "SMITH"), {{"qrlOwner", "JOHN SMITH"}}},
        {"22 characters of first and middle name",
         DealBuilder("D1").ownerAsTyped("CHRISTOPHER WELLINGTON", "WORTHINGTON-FITZGERALD"),
         {{"qrlOwner", "CHRISTOPHER WELLINGTON WORTHINGTON-FITZGERALD"}}},
        {"lease with #", DealBuilder("D1").lease("ALLY BANK#ACCT 42"),
         {{"qrlOwner2", "ALLY BANK"}, {"qrlOwner3", "ACCT 42"}}},
        {"lease beginning with #", DealBuilder("D1").lease("#ACCT 42"),
         {{"qrlOwner2", "ACCT 42"}, {"qrlOwner3", ""}}},
        {"co-owner", DealBuilder("D1").coOwner("MARY", "", "SMITH"), {{"qrlOwner2", "MARY SMITH"}}},
        {"fees", DealBuilder("D1"),
         {{"qrlSales", "1500.00"}, {"qrlDiscount", "0.00"}, {"qrlNet", "1500.00"}, {"qrlTitleFee", "100.00"},
          {"qrlAdminAmount", "25.00"}, {"qrlTotFees", "1839.00"}, {"qrdMsg2", "ACCEPTED"}}},
        {"empty amounts", DealBuilder("D1").amounts(""), {{"qrlSales", "0.00"}, {"qrlTotFees", "0.00"}}},
    };
    for (const Case& c : cases) {
        const PreparedReport r = previewDeal(rkPullTicket, c.deal);
        ASSERT_EQ(r.pageCount(), 1) << c.name;
        // Runs through all expected elements of the case and names case and element in the
        // message, as one failing line serves the whole table.
        for (auto it = c.texts.cbegin(); it != c.texts.cend(); ++it)
            EXPECT_EQ(r.pages[0].textsOf(it.key()), QStringList{it.value()}) << c.name << " " << it.key().toStdString();
    }
    // A title-only ticket hides the tag section; its rows below keep their places.
    const PreparedReport titleOnly = previewDeal(rkPullTicket, DealBuilder("D1").plateTagCode("L"));
    const PreparedReport full = previewDeal(rkPullTicket, DealBuilder("D1").plateTagCode("LD"));
    // Hidden elements must be missing from the prepared page and not just empty. The full ticket
    // is checked for qrdVR1 below, so a misspelt name there could not pass unnoticed.
    for (const char* name : {"qrlXferTag", "qrlNewTag", "qrlMonthDecal", "qrdVR1", "qrdVR1A", "qrlDecalHeading"})
        EXPECT_FALSE(titleOnly.pages[0].item(name)) << name;
    EXPECT_TRUE(full.pages[0].item("qrdVR1"));
    // Compares the whole rectangles, so a hidden section that let the rows below move up would
    // fail.
    EXPECT_EQ(titleOnly.pages[0].item("qrdTitleNum")->rect, full.pages[0].item("qrdTitleNum")->rect);
    // No page for no rows (the dispatcher answers 2).
    db::Database::dbCompany().execSql("delete from Regt");
    selectDeals();
    EXPECT_EQ(hub_->PrintReport(rkPullTicket, 0), 2);
    EXPECT_TRUE(renderedText(full).contains("Tag Pull/Transfer Request for First Motors"));
}

// The receipt depends on the kind of company as well as on the deal, so each case sets both before
// its preview.
TEST_F(DealDocuments, ReceiptByDealAndCompany) {
    struct Case {
        const char* name;
        dealfixture::CompanyType company;
        DealBuilder deal;
        QHash<QString, QString> texts;
    };
    // The allowance case can be followed by hand: a title service gets 9.05, which makes the tax
    // 1500.00 + 9.05 = 1509.05 and the total 1839.00 + 9.05 = 1848.05. The delivery date line
    // shows for a dealer's N deal, while a title service gets it for class B and not for class A.
    // Empty or lettered amounts print as 0.00.
    const Case cases[] = {
        {"lease", dealfixture::Dealer, DealBuilder("D1").coOwner("MARY", "", "SMITH").lease("ALLY BANK"),
         {{"qrdName2", "C/O ALLY BANK"}}},
        {"UN", dealfixture::Dealer, DealBuilder("D1").plateTagCode("UN"), {{"qrdTitleNum", ""}, {"qrdcntNum", "12345678"}}},
        {"T with UNASSIGNED", dealfixture::Dealer, DealBuilder("D1").plateTagCode("T").set("Unsticker", "UNASSIGNED"),
         {{"qrdSTKR", ""}, {"qrdTRType", "T3"}}},
        {"SR", dealfixture::Dealer, DealBuilder("D1").plateTagCode("SR").set("Unsticker", "U1"),
         {{"qrdSTKR", "1234567"}, {"qrlNotaryDate", ""}, {"qrtNotaryDate", ""}}},
        {"N dealer", dealfixture::Dealer, DealBuilder("D1").plateTagCode("N"),
         {{"qrlNotaryDate", "DLR DELIVERY DATE:"}, {"qrtNotaryDate", "01/14/2025"}, {"qrdTRNumber", ""},
          {"QRLabelDlrNumber", "12345"}, {"QRLabelDlrName", "First Motors"}, {"qrdCLTAG", "PA/2AB1234"},
          {"qrdTRDate", "01/15/2025"}, {"qrdMULTI", "00"}}},
        {"title service, class A", dealfixture::TitleService, DealBuilder("D1").plateTagCode("N"),
         {{"qrlNotaryDate", ""}}},
        {"title service, class B", dealfixture::TitleService, DealBuilder("D1").plateTagCode("N").set("VehicleClass", "B"),
         {{"qrlNotaryDate", "DLR DELIVERY DATE:"}}},
        {"salvage", dealfixture::Salvage,
         DealBuilder("D1").set("Own1TimeCity", "TR77").set("Own1Character", "S99"),
         {{"qrdTRNumber", "TR77"}, {"QRLabelDlrNumber", "S99"}, {"qrlNotaryDate", ""}}},
        {"lienholder cut", dealfixture::Dealer, DealBuilder("D1"), {{"LienHolderName", "FIRST NATIONAL BANK "}}},
        {"amounts", dealfixture::Dealer, DealBuilder("D1"),
         {{"qrdTotTax", "1500.00"}, {"qrdPercent", "0.00"}, {"qrdNetTax", "1500.00"}, {"qrdTitleFee", "100.00"},
          {"qrdLien", "20.00"}, {"qrdTransfer", "10.00"}, {"qrdAdmin", "25.00"}, {"qrdMisc", "0.00"},
          {"qrdRegistration", "187.00"}, {"qrdSurcharge", "17.00"}, {"qrdTotFees", "1839.00"}, {"qrdMVAAmt", "1839.00"}}},
        {"empty amounts", dealfixture::Dealer, DealBuilder("D1").amounts(""), {{"qrdTotTax", "0.00"}, {"qrdMVAAmt", "0.00"}}},
        {"lettered amounts", dealfixture::Dealer, DealBuilder("D1").amounts("12A"), {{"qrdNetTax", "0.00"}}},
        {"title service allowance", dealfixture::TitleService, DealBuilder("D1"),
         {{"qrdPercent", "9.05"}, {"qrdTotTax", "1509.05"}, {"qrdTotFees", "1848.05"}}},
        {"hotline unset: no line", dealfixture::Dealer, DealBuilder("D1"), {{"qrlFraudHotline", ""}}},
    };
    for (const Case& c : cases) {
        // Set anew for every case, or a case would inherit the company of the one before it.
        setCompanyType(c.company);
        const PreparedReport r = previewDeal(rkMVAReceipt, c.deal);
        ASSERT_EQ(r.pageCount(), 1) << c.name;
        for (auto it = c.texts.cbegin(); it != c.texts.cend(); ++it)
            EXPECT_EQ(r.pages[0].textsOf(it.key()), QStringList{it.value()}) << c.name << " " << it.key().toStdString();
    }
    setCompanyType(dealfixture::Dealer);
    // Set only after the table, whose last case needs the hotline unset to show that the line
    // stays empty.
    Settings->SetMVAFraudHotline("1-800-555-0100");
    const PreparedReport r = previewDeal(rkMVAReceipt, DealBuilder("D1"));
    EXPECT_EQ(r.pages[0].textsOf("qrlFraudHotline"), QStringList{"MVA Fraud Hotline: 1-800-555-0100"});
    const QString text = renderedText(r);
    EXPECT_TRUE(text.contains("Title/Reg Receipt"));
    EXPECT_TRUE(text.contains("1839.00"));
}

// A lease of two lessees, kept as LeaseName stores them ("#" between the
// two), on every deal document that names a lessee: a line for one lessee
// names the first, the pull ticket's two lines one each, and no text that
// names a lessee carries the "#".
TEST_F(DealDocuments, TwoLesseesPrintAsTwoNames) {
    // One deal serves every document, so the cases differ only in how each document uses the two
    // names.
    const DealBuilder lease =
        DealBuilder("D1").lease("ANN B LESSEE#BOB LESSEE", "200 BANK PL").set("LeaseNames", "2");
    struct Case {
        const char* name;
        TReportKind kind;
        bool laserRegCert;
        QHash<QString, QString> texts; // element -> printed text
    };
    // The prefix C/O belongs to some documents and not to others: the certificate, the receipt and
    // the tag return print it, the older card, the pull ticket and the full report do not.
    // laserRegCert picks between the two certificate layouts.
    const Case cases[] = {
        {"registration certificate", rkRegCert, true,
         {{"qrlOwner2", "C/O ANN B LESSEE"}, {"qrlStubAddr2", "C/O ANN B LESSEE"}}},
        {"older registration card", rkRegCert, false, {{"qrlOwner2", "ANN B LESSEE"}}},
        {"MVA receipt", rkMVAReceipt, true, {{"qrdName2", "C/O ANN B LESSEE"}}},
        {"pull ticket", rkPullTicket, true, {{"qrlOwner2", "ANN B LESSEE"}, {"qrlOwner3", "BOB LESSEE"}}},
        {"tag return receipt", rkTagReturnReceipt, true,
         {{"qrlAddress2L", "C/O ANN B LESSEE"}, {"qrlAddress2R", "C/O ANN B LESSEE"}}},
        {"full report", rkFull, true, {{"qrdLeaseName", "ANN B LESSEE"}}},
    };
    for (const Case& c : cases) {
        Settings->SetLaserRegCert(c.laserRegCert);
        const PreparedReport r = previewDeal(c.kind, lease);
        // Asks for at least one page and not exactly one, and the sweep below goes over all pages,
        // so a document may run longer.
        ASSERT_GE(r.pageCount(), 1) << c.name;
        for (auto it = c.texts.cbegin(); it != c.texts.cend(); ++it)
            EXPECT_EQ(r.pages[0].textsOf(it.key()), QStringList{it.value()}) << c.name << " " << it.key().toStdString();
        // The table checks the known elements; this sweep also catches a lessee's name printed
        // anywhere else. Only texts with LESSEE are looked at, as a "#" may be right in other
        // places.
        for (const PreparedPage& page : r.pages)
            for (const QString& text : page.texts().filter("LESSEE"))
                EXPECT_FALSE(text.contains('#')) << c.name << ": " << text.toStdString();
    }
}

TEST_F(DealDocuments, ReceiptSavesIntoTheDaysReportFolder) {
    DealBuilder("D1").insert();
    DealBuilder("D2").insert();
    // The file name is joined to this value without a separator, so what stands at its end becomes
    // part of the path read back below. The folder down to Printer is created before the run.
    hub_->ReportFolder = AppPaths->DataDir + "Company 1/Printer/20250115";
    QDir().mkpath(AppPaths->DataDir + "Company 1/Printer");
    selectDeals();
    EXPECT_EQ(hub_->PrintReport(rkMVAReceipt, 2), 0);
    // Loads the file from disk instead of looking at the hub, which proves that the saved report
    // can be read again with both deals in it, D2 on the second page.
    const PreparedReport saved = PreparedReport::loadFromFile(hub_->ReportFolder + "MVAReceipt.rpt");
    ASSERT_EQ(saved.pageCount(), 2);
    EXPECT_EQ(saved.pages[1].textsOf("qrdcntNum"), QStringList{"D2"});
}

// Page 1 of each document as printed, against its reviewed reference (its
// texts are checked by PrintoutValuesTest): the laser certificate (with the
// co-owner), the renewal notice, the pull ticket (its date of printing
// blanked), the MVA receipt and the certificate on pre-printed stock.
TEST_F(DealDocuments, PrintedPagesMatchTheirReferences) {
    Settings->SetLaserRegCert(true);
    // With both sides chosen, page 0 of the renewal is the front, the page compared with the
    // picture.
    hub_->RenewalSides = 2;
    const std::pair<TReportKind, const char*> kinds[] = {
        {rkRegCert, "RegCert2011"}, {rkRenewal, "Renewal"}, {rkPullTicket, "PullTicket"}, {rkMVAReceipt, "MVAReceipt"}};
    for (const auto& [kind, reference] : kinds) {
        SCOPED_TRACE(reference);
        // The pull ticket prints the day it was made, so qrsDate is blanked; otherwise the picture
        // would differ on every other day. The remaining documents are compared with nothing left
        // out.
        const PrintoutCheck check(previewDeal(kind, DealBuilder("D1").coOwner("MARY", "", "SMITH")),
                                  kind == rkPullTicket ? QStringList{"qrsDate"} : QStringList{});
        ASSERT_GE(check.pageCount(), 1);
        EXPECT_TRUE(check.matchesReference(0, reference));
    }
    // The card layout has a reference of its own and is made from a deal without a co-owner, so it
    // stands outside the loop.
    Settings->SetLaserRegCert(false);
    const PrintoutCheck check(previewDeal(rkRegCert, DealBuilder("D1")));
    ASSERT_GE(check.pageCount(), 1);
    EXPECT_TRUE(check.matchesReference(0, "RegCert"));
}
