#include "companion/PdfToTiff.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <poppler/qt6/poppler-qt6.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace folvex {

namespace {

constexpr int kJpegQuality = 75;

struct TiffCloser {
    void operator()(TIFF* tif) const {
        if (tif)
            TIFFClose(tif);
    }
};

bool writePage(TIFF* tif, const QImage& page, int index, int count, QString* message) {
    const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
    const uint32_t width = static_cast<uint32_t>(rgb.width());
    const uint32_t height = static_cast<uint32_t>(rgb.height());
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(index), static_cast<uint16_t>(count));
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, kJpegQuality);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16u);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(kTiffPageDpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(kTiffPageDpi));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    for (uint32_t row = 0; row < height; ++row) {
        // libtiff does not change the row it is handed.
        auto* line = const_cast<uchar*>(rgb.constScanLine(static_cast<int>(row)));
        if (TIFFWriteScanline(tif, line, row, 0) < 0) {
            if (message)
                *message = QStringLiteral("Unable to write page %1 of the TIFF file.").arg(index + 1);
            return false;
        }
    }
    if (!TIFFWriteDirectory(tif)) {
        if (message)
            *message = QStringLiteral("Unable to write page %1 of the TIFF file.").arg(index + 1);
        return false;
    }
    return true;
}

// The largest page picture written: 20,000 pixels a side and 150 million in
// all (a page of about 130 by 130 inches at the TIFF resolution).
bool pagePixelsAllowed(const QSize& pixels) {
    return pixels.width() > 0 && pixels.height() > 0 && pixels.width() <= 20000 && pixels.height() <= 20000 &&
           qint64(pixels.width()) * pixels.height() <= 150'000'000;
}

// The rendered picture is the page at the TIFF resolution (either way round,
// for a rotated page; a pixel of rounding either side).
bool sizeMatches(const QSize& image, const QSize& expected) {
    const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
    return (near(image.width(), expected.width()) && near(image.height(), expected.height())) ||
           (near(image.width(), expected.height()) && near(image.height(), expected.width()));
}

} // namespace

TiffConversion ConvertPdfToTiffFile(const QString& pdfFile, const QString& tiffFile, QString* message) {
    if (pdfFile.isEmpty() || !QFileInfo(pdfFile).isFile()) {
        if (message)
            *message = QStringLiteral("The PDF file does not exist: %1").arg(pdfFile);
        return TiffConversion::MissingPdf;
    }
    if (tiffFile.isEmpty()) {
        if (message)
            *message = QStringLiteral("No TIFF file name was given.");
        return TiffConversion::Failed;
    }
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(pdfFile);
    if (!doc || doc->isLocked()) {
        if (message)
            *message = QStringLiteral("Unable to read the PDF file: %1").arg(pdfFile);
        return TiffConversion::Failed;
    }
    doc->setRenderHint(Poppler::Document::Antialiasing);
    doc->setRenderHint(Poppler::Document::TextAntialiasing);
    const int count = doc->numPages();
    if (count <= 0) {
        if (message)
            *message = QStringLiteral("The PDF file has no pages: %1").arg(pdfFile);
        return TiffConversion::Failed;
    }

    // The pages go into a file beside the target, which replaces the target
    // once every page is written.
    const QString partFile = tiffFile + QStringLiteral(".part");
    QFile::remove(partFile);
    bool ok = true;
    {
        std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpen(QFile::encodeName(partFile).constData(), "w"));
        if (!tif) {
            if (message)
                *message = QStringLiteral("Unable to create the TIFF file: %1").arg(tiffFile);
            return TiffConversion::Failed;
        }
        for (int i = 0; i < count && ok; ++i) {
            std::unique_ptr<Poppler::Page> page = doc->page(i);
            // A page too large to render is refused by its size, before the
            // PDF library is asked (it answers a size it cannot draw with a
            // tiny picture, which must never pass for the page).
            const QSizeF points = page ? page->pageSizeF() : QSizeF();
            const QSize expected = (points * kTiffPageDpi / 72.0).toSize();
            if (page && !pagePixelsAllowed(expected)) {
                if (message)
                    *message = QStringLiteral("Page %1 of %2 is too large to convert (%3 x %4 points).")
                                   .arg(i + 1)
                                   .arg(pdfFile)
                                   .arg(qRound(points.width()))
                                   .arg(qRound(points.height()));
                ok = false;
                break;
            }
            const QImage image = page ? page->renderToImage(kTiffPageDpi, kTiffPageDpi) : QImage();
            if (image.isNull() || !sizeMatches(image.size(), expected)) {
                if (message)
                    *message = QStringLiteral("Unable to render page %1 of %2").arg(i + 1).arg(pdfFile);
                ok = false;
                break;
            }
            ok = writePage(tif.get(), image, i, count, message);
        }
    }
    if (ok) {
        // rename() replaces an existing file in one step.
        ok = std::rename(QFile::encodeName(partFile).constData(), QFile::encodeName(tiffFile).constData()) == 0;
        if (!ok && message)
            *message = QStringLiteral("Unable to replace the TIFF file: %1").arg(tiffFile);
    }
    if (!ok) {
        QFile::remove(partFile);
        return TiffConversion::Failed;
    }
    return TiffConversion::Written;
}

} // namespace folvex
