// Barcodes and images as the print-outs put them on paper: a PDF417 symbol
// and a 1-bit picture in the PDF file (lossless, decodable at printer
// resolution), linear symbols, texts that cannot be encoded, saved reports.

#include "printing/engine/Barcode.h"
#include "printing/printers/ReportError.h"
#include "printing/engine/ReportForm.h"
#include "printing/engine/ReportRenderer.h"

#include <QTemporaryDir>
#include <poppler-qt6.h>
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

using namespace rpt;

namespace {

// An AAMVA-style registration text (the shape of the certificate's symbol).
const QString kRegistrationText = QStringLiteral(
    "@\n\x1e\rANSI 636003040002RG00410198ZM02390021RGRAMABC1234   RGB2T4Y26P5SC123456RGCFORD RGDF150 "
    "RGE2024RGFPK RGH20260131RGISMITH,JOHN Q\rZMZMAA");

// Decodes the symbol of a rendered page.
std::string decode(const QImage& page, ZXing::BarcodeFormat format) {
    // ZXing's Lum format is one brightness byte a pixel, so the page is converted first. ImageView
    // only points into the pixels, which is why the converted copy stays in a local until the read
    // is done. It also needs the stride, because QImage pads its scan lines.
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                          static_cast<int>(gray.bytesPerLine()));
    // The search is limited to the format asked for, so a symbol of another kind on the page
    // counts as none.
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    // The marker text turns a failed read into a readable mismatch in EXPECT_EQ.
    return result.isValid() ? result.text() : std::string("<no symbol>");
}

// A checkerboard of 4 x 4 pixel squares, black where x / 4 + y / 4 is even. Pixel (1, 1) gives 0
// and is black, (5, 1) gives 1 and is white, (5, 5) gives 2 and is black; the first test probes
// these three in the PDF.
QImage monoPicture() {
    QImage img(64, 32, QImage::Format_Mono);
    img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // A new QImage has uninitialised pixels, so the white ground must be filled in; the loop sets
    // only the black squares.
    img.fill(0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x / 4 + y / 4) % 2 == 0)
                img.setPixel(x, y, 1);
    return img;
}

// Depth and first filter of one image. The values 0 and "" mean that the stream's dictionary gives
// none.
struct ImageStream {
    int bits = 0;
    std::string filter;
};

// The image XObjects of every page of a PDF file.
std::vector<ImageStream> imagesOf(const QString& path) {
    QPDF pdf;
    pdf.processFile(path.toLocal8Bit().constData());
    std::vector<ImageStream> out;
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages())
        for (auto& [name, image] : page.getImages()) {
            QPDFObjectHandle dict = image.getDict();
            ImageStream s;
            s.bits = dict.getKey("/BitsPerComponent").isInteger() ? dict.getKey("/BitsPerComponent").getIntValueAsInt()
                                                                  : 0;
            QPDFObjectHandle f = dict.getKey("/Filter");
            // A PDF stream names its filter either as a single name or as an array applied in
            // turn; of an array the first entry is taken.
            s.filter = f.isName() ? f.getName() : (f.isArray() && f.getArrayNItems() ? f.getArrayItem(0).getName() : "");
            out.push_back(s);
        }
    return out;
}

} // namespace

// One prepared report goes out two ways: as a PDF, where the picture's stream and its look are
// checked, and as a 300 dpi page image, from which the symbol is decoded.
TEST(Barcode, Pdf417AndMonoPictureStayLosslessAndDecodeAt300Dpi) {
    ReportForm form("qrCertificate");
    form.setUnbound();
    ReportBand* detail = form.addBand(BandKind::Detail, "Detail", inch(3));
    // The field is 4 inches wide, but the printed item takes its width from the symbol. At 0.010
    // inch a module, 200 modules would come to 2 inches, and a module is 3 dots wide at 300 dpi.
    detail->addBarcode("imgBarCodeTop", QRectF(0, 0, inch(4), inch(1.5)), BarcodeStyle{}, kRegistrationText);
    detail->addImage("imgLogo", QRectF(inch(5), 0, inch(1), inch(0.5)), monoPicture());
    const PreparedReport report = form.prepare();
    ASSERT_EQ(report.pageCount(), 1);
    const PreparedItem* symbol = report.pages[0].item("imgBarCodeTop");
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->type, PreparedItem::Barcode);
    // The symbol has its true size: 0.010 inch a module.
    EXPECT_DOUBLE_EQ(symbol->rect.width(), symbol->image.width() * inch(0.010));

    QTemporaryDir dir;
    const QString pdf = dir.filePath("cert.pdf");
    ReportRenderer::writePdf(report, pdf, 300);
    const auto images = imagesOf(pdf);
    ASSERT_EQ(images.size(), 1u); // the barcode is drawn as vector bars, the picture is the one image
    // One bit shows that the picture was not widened to grey or colour on its way into the file,
    // and Flate compresses without loss.
    EXPECT_EQ(images[0].bits, 1);
    EXPECT_EQ(images[0].filter, "/FlateDecode");

    const QImage page = ReportRenderer::renderPage(report.pages[0], 300);
    EXPECT_EQ(QString::fromStdString(decode(page, ZXing::BarcodeFormat::PDF417)), kRegistrationText);

    // The picture in the file shows its black and white squares in place.
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(pdf));
    ASSERT_TRUE(doc);
    std::unique_ptr<Poppler::Page> pdfPage(doc->page(0));
    const QImage shown = pdfPage->renderToImage(144, 144); // 2 dots a point
    // Picture at (5.5 in, 0.5 in), 1 x 0.5 inch for 64 x 32 pixels: a pixel is 1.125 pt.
    auto dotOf = [&](int px, int py) {
        // Samples the centre of a picture pixel, away from the edges between squares. For px = 1
        // that is 396 + 1.5 x 1.125 = 397.6875 points, which rounds to dot 795 at two dots a
        // point.
        return qGray(shown.pixel(qRound((inch(5.5) + (px + 0.5) * 1.125) * 2), qRound((inch(0.5) + (py + 0.5) * 1.125) * 2)));
    };
    // The limits leave room for smoothing when the page is rendered, so pure black and white are
    // not required.
    EXPECT_LT(dotOf(1, 1), 80);    // a black square
    EXPECT_GT(dotOf(5, 1), 180);   // a white one
    EXPECT_LT(dotOf(5, 5), 80);
}

// DCTDecode is the PDF filter for JPEG data. Which other filter is used stays open here.
TEST(Barcode, ColourPicturesAreNotJpegCompressed) {
    ReportForm form("qrLogo");
    form.setUnbound();
    QImage photo(200, 100, QImage::Format_RGB32);
    // The colour changes from pixel to pixel. x and y * 2 stay below 200, so only the product
    // needs the modulo to fit a colour byte.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            photo.setPixel(x, y, qRgb(x, y * 2, (x * y) % 256));
    form.addBand(BandKind::Detail, "Detail", 200)->addImage("imgPhoto", QRectF(0, 0, 200, 100), photo);
    QTemporaryDir dir;
    ReportRenderer::writePdf(form.prepare(), dir.filePath("logo.pdf"));
    const auto images = imagesOf(dir.filePath("logo.pdf"));
    // With no image in the file the loop below would check nothing and pass.
    ASSERT_FALSE(images.empty());
    for (const auto& i : images)
        EXPECT_NE(i.filter, "/DCTDecode");
}

// Each case gets a form of its own and is read back with the format that belongs to its kind, so
// bars drawn in the wrong symbology fail to decode.
TEST(Barcode, LinearSymbolsDecode) {
    const struct {
        BarcodeKind kind;
        ZXing::BarcodeFormat format;
        const char* text;
    } cases[] = {
        {BarcodeKind::Code39, ZXing::BarcodeFormat::Code39, "T1234567"},
        {BarcodeKind::Code128, ZXing::BarcodeFormat::Code128, "1HGCM82633A004352"},
    };
    for (const auto& c : cases) {
        ReportForm form("qrTag");
        form.setUnbound();
        BarcodeStyle style;
        style.kind = c.kind;
        form.addBand(BandKind::Detail, "Detail", inch(1))
            ->addBarcode("bcTag", QRectF(inch(0.5), inch(0.25), inch(5), inch(0.5)), style, c.text);
        const PreparedReport r = form.prepare();
        const PreparedItem* item = r.pages[0].item("bcTag");
        ASSERT_NE(item, nullptr) << c.text;
        // A linear symbol keeps the height of the field it was placed in.
        EXPECT_DOUBLE_EQ(item->rect.height(), inch(0.5));
        EXPECT_EQ(decode(ReportRenderer::renderPage(r.pages[0], 300), c.format), c.text);
    }
}

TEST(Barcode, TextThatCannotBeEncodedPrintsTheFormWithoutTheSymbol) {
    ReportForm form("qrTag");
    form.setUnbound();
    BarcodeStyle style;
    style.kind = BarcodeKind::Code39;
    ReportBand* detail = form.addBand(BandKind::Detail, "Detail", inch(1));
    // The asterisk is Code 39's start and stop character and cannot stand inside the data. The run
    // still goes on: the barcode item is left out, the label prints, and a warning names the
    // element.
    detail->addBarcode("bcTag", QRectF(0, 0, inch(3), inch(0.5)), style, "T12*34");
    detail->addLabel("lblPlate", QRectF(0, inch(0.6), inch(2), 12), "T1234");
    const PreparedReport r = form.prepare();
    EXPECT_EQ(r.pages[0].item("bcTag"), nullptr);
    EXPECT_EQ(r.pages[0].textsOf("lblPlate"), QStringList{"T1234"});
    // Guards the index into the list on the next line.
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings[0].startsWith("Barcode bcTag not printed")) << r.warnings[0].toStdString();
}

TEST(Barcode, SavedReportKeepsTheSymbol) {
    ReportForm form("qrCertificate");
    form.setUnbound();
    form.addBand(BandKind::Detail, "Detail", inch(2))
        ->addBarcode("imgBarCodeTop", QRectF(0, 0, inch(4), inch(1.5)), BarcodeStyle{}, "RAM123ABC");
    const PreparedReport r = form.prepare();
    const PreparedReport back = PreparedReport::deserialize(r.serialize());
    const PreparedItem* a = r.pages[0].item("imgBarCodeTop");
    const PreparedItem* b = back.pages[0].item("imgBarCodeTop");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->type, PreparedItem::Barcode);
    EXPECT_EQ(b->text, "RAM123ABC");
    EXPECT_EQ(b->rect, a->rect);
    EXPECT_EQ(b->image.format(), QImage::Format_Mono);
    // Both sides are converted so that the colours shown are compared, whatever bit order or
    // colour table either image uses.
    EXPECT_EQ(b->image.convertToFormat(QImage::Format_RGB32), a->image.convertToFormat(QImage::Format_RGB32));
}
