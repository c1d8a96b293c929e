#include "companion/PdfToTiff.h"
#include "tests/common/TestSupport.h"
#include "tests/companion/PdfFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

using namespace folvex;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

struct TiffPage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t compression = 0;
    bool hasInk = false; // some dark pixels
};

QList<TiffPage> readTiff(const QString& path) {
    QList<TiffPage> pages;
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return pages;
    do {
        TiffPage page;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height);
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &page.compression);
        std::vector<uint32_t> raster(size_t(page.width) * page.height);
        if (TIFFReadRGBAImage(tif, page.width, page.height, raster.data(), 0)) {
            for (uint32_t px : raster)
                if (TIFFGetR(px) < 64 && TIFFGetG(px) < 64 && TIFFGetB(px) < 64) {
                    page.hasInk = true;
                    break;
                }
        }
        pages.append(page);
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

} // namespace

TEST(PdfToTiffTest, ThreePagePdfBecomesThreeJpegPagesReplacingAnOldFile) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("scan.pdf");
    const QString tiff = dir.filePath("TEMP.TIFF");
    writeFile(pdf, companion_fixtures::plainPdf(3));
    writeFile(tiff, "an older file");

    QString message;
    ASSERT_EQ(ConvertPdfToTiffFile(pdf, tiff, &message), TiffConversion::Written) << message.toStdString();
    const QList<TiffPage> pages = readTiff(tiff);
    ASSERT_EQ(pages.size(), 3);
    for (const TiffPage& page : pages) {
        EXPECT_EQ(page.compression, COMPRESSION_JPEG);
        // A letter page at the conversion's resolution.
        EXPECT_EQ(page.width, uint32_t(8.5 * kTiffPageDpi));
        EXPECT_EQ(page.height, uint32_t(11 * kTiffPageDpi));
        EXPECT_TRUE(page.hasInk);
    }
    EXPECT_FALSE(QFile::exists(tiff + ".part"));
}

TEST(PdfToTiffTest, MissingOrUnreadablePdfWritesNothing) {
    QTemporaryDir dir;
    const QString tiff = dir.filePath("TEMP.TIFF");
    QString message;
    EXPECT_EQ(ConvertPdfToTiffFile(dir.filePath("none.pdf"), tiff, &message), TiffConversion::MissingPdf);
    EXPECT_TRUE(message.contains("none.pdf"));
    EXPECT_FALSE(QFile::exists(tiff));

    // A damaged PDF leaves an existing TIFF as it was and no part file.
    const QString bad = dir.filePath("bad.pdf");
    writeFile(bad, "%PDF-1.4\nnot really a pdf");
    writeFile(tiff, "previous pages");
    EXPECT_EQ(ConvertPdfToTiffFile(bad, tiff, &message), TiffConversion::Failed);
    EXPECT_EQ(readFile(tiff), QByteArray("previous pages"));
    EXPECT_FALSE(QFile::exists(tiff + ".part"));
}

// A page too large to render is refused with an error naming it; no picture
// is written and an earlier TIFF file stays as it was. A large page that can
// be drawn is converted at its full size.
TEST(PdfToTiffTest, APageTooLargeToRenderIsRefused) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("huge.pdf");
    const QString tiff = dir.filePath("out.tif");
    writeFile(tiff, "old");
    writeFile(pdf, companion_fixtures::pageOfSizePdf(14400, 14400));
    QString message;
    EXPECT_EQ(ConvertPdfToTiffFile(pdf, tiff, &message), TiffConversion::Failed);
    EXPECT_TRUE(message.contains("Page 1")) << message.toStdString();
    EXPECT_TRUE(message.contains("14400 x 14400")) << message.toStdString();
    EXPECT_EQ(readFile(tiff), "old");
    EXPECT_FALSE(QFile::exists(tiff + ".part"));

    writeFile(pdf, companion_fixtures::pageOfSizePdf(1224, 792)); // tabloid, landscape
    ASSERT_EQ(ConvertPdfToTiffFile(pdf, tiff, &message), TiffConversion::Written) << message.toStdString();
    const QList<TiffPage> pages = readTiff(tiff);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].width, 2550u);
    EXPECT_EQ(pages[0].height, 1650u);
}
